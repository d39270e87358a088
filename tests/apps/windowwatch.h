#pragma once
// What a command shows: every window that opens while it runs, named by its
// design name (its object name, else its class) and its caption. Modal
// windows are closed as soon as they show, so a command that opens one runs
// to its end; none blocks the test.
#include "msgbox.h"
#include "reportprinter.h"

#include <QApplication>
#include <QList>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <string>

class WindowWatch : public QObject {
public:
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    // The windows shown since the last clear(), in order: "name 「caption」".
    QStringList seen;
    void clear() { seen.clear(); }
    // The same as one text, " + " between windows (readable in a failure).
    std::string Seen() const { return seen.join(QStringLiteral(" + ")).toStdString(); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(object);
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        QString name = w->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1);
        seen << name + QStringLiteral(" 「") + w->windowTitle() + QStringLiteral("」");
        if (w->isModal()) {
            QPointer<QWidget> guard(w);
            QTimer::singleShot(0, w, [guard] {
                if (!guard)
                    return;
                guard->close();
                // A window that refuses to close still ends its modal loop.
                if (guard && guard->isVisible())
                    guard->hide();
            });
        }
        return false;
    }
};

// The assembled programs' tests: one printer that writes PDF files into
// `folder`, and a user who declines every question and acknowledges every
// message; every box asked is recorded in `asked`.
inline void InstallPdfPrinterAndDecline(const QString &folder, QList<MsgBoxRequest> *asked)
{
    TestPrinter pdf;
    pdf.name = QStringLiteral("PDF");
    pdf.papers = {StandardPaper(QPageSize::A4, 5)};
    pdf.outputFolder = folder;
    SetTestPrinters({pdf});
    SetMsgBoxResponder([asked](const MsgBoxRequest &r) {
        *asked << r;
        switch (r.buttons()) {
        case Msg::OKOnly: return int(Msg::OK);
        case Msg::YesNo:
        case Msg::YesNoCancel: return int(Msg::No);
        default: return int(Msg::Cancel);
        }
    });
}
