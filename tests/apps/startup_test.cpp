// The programs started where no graphical desktop is (e.g. over ssh).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct ProgramRun {
    // -1 stands for a run without an exit code of its own: not started, timed out or crashed.
    int code = -1;
    QString err;
};

ProgramRun StartWithout(const QString &program, const QString &display)
{
    // Declared before the process and so destroyed after it: the folder that TMPDIR and
    // XDG_RUNTIME_DIR point to outlasts the program.
    QTemporaryDir own;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    // An empty `display` leaves DISPLAY unset, not set to an empty value.
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("TMPDIR"), own.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), own.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {});
    // False after 60 seconds, and also when the program could not be started; both give the
    // default result, code -1 and an empty err, which fails the test's check for 1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(ProgramStart, WithoutADisplaySaysSoAndEndsWithCodeOne)
{
    // No display named at all, and one that cannot be reached.
    for (const QString &program :
         {QStringLiteral(RADMIRA_PROGRAM), QStringLiteral(SERIDAN_PROGRAM), QStringLiteral(TAVOLO_PROGRAM)}) {
        for (const QString &display : {QString(), QStringLiteral(":4711")}) {
            const ProgramRun r = StartWithout(program, display);
            EXPECT_EQ(r.code, 1) << program.toStdString() << " " << display.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("a graphical desktop is needed"))) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("Reinstalling"))) << r.err.toStdString();
        }
    }
}

} // namespace
