// Tavolo: opens the database, reads the appointment type and shows the log-in
// dialog; lives as long as one of its windows is open. Several copies may run.
#include "fonts.h"
#include "frmyy.h"
#include "guiapp.h"
#include "startup.h"
#include "tavolologin.h"
#include "theme.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {
QIcon programIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("x-office-calendar"));
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0x2E, 0x7D, 0x32));
    QPainter p(&pixmap);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"), 16);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("T"));
    return QIcon(pixmap);
}
} // namespace

int main(int argc, char **argv)
{
    const auto app = CreateGuiApplication(argc, argv, "tavolo");
    // The program's title: message boxes without a title of their own show it,
    // the connection failure among them.
    QCoreApplication::setApplicationName(QStringLiteral("Tavolo"));
    QApplication::setWindowIcon(programIcon());
    InstallFontSubstitutions();
    // No skins: the shared about box draws in the first skin's colours.
    SetSkinColors(1);

    SetMainWindowOpener([] { Tavolo::OpenAppointmentWindow(); });
    if (!Tavolo::RunStartup())
        return 1;
    return app->exec();
}
