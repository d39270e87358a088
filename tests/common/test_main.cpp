#include "clock.h"
#include "msgbox.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Test binaries must start without a display (test discovery runs them too).
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As in the programs: what the logic asks goes to the message boxes,
    // which the tests answer.
    InstallMsgBoxPrompt();
    // The program's clock stands still at the moment the tests start, so a
    // run across midnight sees one day throughout.
    const QDateTime start = QDateTime::currentDateTime();
    SetClock([start] { return start; });
    return RUN_ALL_TESTS();
}
