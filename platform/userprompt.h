#pragma once
// How logic without windows asks the user: a request in the classic message
// box style (buttons + icon + default button), answered by the prompt the
// program installs. The windowed programs install their message boxes
// (InstallMsgBoxPrompt, msgbox.h) at start-up; where none is installed nobody
// could answer, and the request is written to standard error and takes its
// default button. Tests answer requests with a responder (below), with or
// without windows.
#include <QList>
#include <QString>
#include <functional>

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

// The answers (Msg::Result) of a button set, in the order the buttons stand.
QList<int> ButtonResults(int buttons);
// The result of pressing the default button of a request.
int DefaultAnswer(const MsgBoxRequest &request);

// What the program installs. `ask` shows the request and returns the button
// pressed; `windowOpen` tells whether one of the program's windows shows,
// i.e. whether anybody still works with the program.
struct UserPrompt {
    std::function<int(const MsgBoxRequest &request)> ask;
    std::function<bool()> windowOpen;
};
void SetUserPrompt(UserPrompt prompt);

// Asks the user through the installed prompt and returns the answer
// (Msg::Result). An empty title shows the program's title.
int AskUser(const QString &text, int style = Msg::OKOnly, const QString &title = QString());
// Whether a window of the program shows; false where no prompt tells.
bool ProgramWindowOpen();

// Tests answer requests instead of showing them. While a responder is
// installed no dialog opens; every request is handed to it and recorded.
using MsgBoxResponder = std::function<int(const MsgBoxRequest &)>;
void SetMsgBoxResponder(MsgBoxResponder responder);
bool MsgBoxResponderInstalled();

// The answer of a request that no window shows: the responder's when one is
// installed, else the default button's, the request written to standard
// error. An empty title becomes the program's name.
int AnswerWithoutWindow(MsgBoxRequest request);

// Answers requests from a queue (the default button when it runs dry) and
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
