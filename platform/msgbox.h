#pragma once
#include <QString>
#include <QList>
#include <functional>

class QWidget;

// Message boxes with the classic style flags: buttons + icon + default button.
namespace Msg {
enum Buttons { OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum Icon { Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum Default { DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512 };
enum Result { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}

struct MsgBoxRequest {
    QString text;
    int style = 0;   // Msg::Buttons | Msg::Icon | Msg::Default
    QString title;   // as shown (the program's title when the caller gave none)
    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
    int defaultButton() const { return style & 0x300; }
};

// Shows a modal message box and returns the button pressed (Msg::Result).
// An empty title shows the program's title.
int MsgBox(const QString &text, int style = Msg::OKOnly, const QString &title = QString(),
           QWidget *parent = nullptr);

// The box MsgBox shows for a request, built but not shown (MsgBox runs it
// modal; tests look at it). Each button holds its Msg::Result in the property
// "msgResult". Escape and the window's close button answer Cancel, or the only
// button; a box with more buttons and no Cancel has neither.
class QMessageBox;
QMessageBox *BuildMsgBox(const MsgBoxRequest &request, QWidget *parent = nullptr);

// The result of pressing the default button of a request.
int DefaultAnswer(const MsgBoxRequest &request);

// Tests answer message boxes instead of showing them. While a responder is
// installed no dialog opens; every request is handed to it and recorded.
using MsgBoxResponder = std::function<int(const MsgBoxRequest &)>;
void SetMsgBoxResponder(MsgBoxResponder responder);

// Answers message boxes from a queue (the default button when it runs dry) and
// records every request, for the lifetime of the object.
class ScopedMsgBoxAnswers {
public:
    explicit ScopedMsgBoxAnswers(QList<int> answers = {});
    ~ScopedMsgBoxAnswers();
    void push(int answer) { answers_.append(answer); }
    const QList<MsgBoxRequest> &requests() const { return requests_; }
    void clear() { requests_.clear(); }
private:
    QList<int> answers_;
    QList<MsgBoxRequest> requests_;
};
