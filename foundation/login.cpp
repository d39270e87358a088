/*
 * Builds the log-in window and turns an attempt into what the user sees. The login button and
 * Enter in the password box both reach DoLogin, which hands the session's rules and the two boxes
 * to RunLogin; AttemptLogin decides, and RunLogin shows the message or opens the main window.
 * RunLogin, ConnectLoginKeys and ShowLoginWindow take plain widgets, so they do not depend on this
 * class. The title band is painted from the session's colours, both directly and through a redraw
 * handler.
 */
#include "login.h"

#include "hvbutton.h"
#include "loginstate.h"
#include "hvtextbox.h"
#include "msgbox.h"
#include "picturebox.h"
#include "startup.h"
#include "theme.h"
#include "twips.h"
#include "vbcolor.h"

#include <QLabel>

namespace {
QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, const QRect &rect)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    // Classic labels draw their text from the top-left corner.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the painted title band show through behind the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

void setTextColor(QWidget *w, std::int32_t color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, VbColor(std::uint32_t(color)));
    w->setPalette(pal);
}
} // namespace

login::login(Mmain::Session &session, QWidget *parent) : QWidget(parent, Qt::Window), session_(session)
{
    setObjectName(QStringLiteral("login"));
    // Closing the window also deletes it, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    // Has to come before the title band is laid out, which takes its width from width().
    setFixedSize(ClientSizeOfOuterTwips(4365, 2880));

    Pictitle = new PictureBox(this);
    Pictitle->setObjectName(QStringLiteral("Pictitle"));
    Pictitle->setGeometry(0, 0, width(), Twips(690));

    Label3 = makeLabel(Pictitle, "Label3", QStringLiteral("Radmira"), TwipsRect(120, 360, 2055, 315));
    QFont arial12(QStringLiteral("Arial"), 12);
    arial12.setBold(true);
    Label3->setFont(arial12);
    setTextColor(Label3, 0x404040);
    Label4 = makeLabel(Pictitle, "Label4", QStringLiteral("网络版  V3.9"), TwipsRect(3300, 405, 1215, 255));
    Label4->setFont(QFont(QStringLiteral("Arial"), 9));
    setTextColor(Label4, 0);
    // The label reaches past the window's right edge, which the classic font
    // left clear; with wider fonts its text would be cut off, so it moves left
    // to end where "Radmira" begins from the other edge.
    const int textRight = Label4->x() + Label4->fontMetrics().horizontalAdvance(Label4->text());
    // The right margin equals the left one of Label3. If the window is 285 wide, Label3 starts at
    // 8 and the text runs from 220 to 295, the limit is 277 and the label moves 18 left, to 202.
    if (textRight > width() - Label3->x())
        Label4->move(Label4->x() - (textRight - (width() - Label3->x())), Label4->y());

    Label1 = makeLabel(this, "Label1", QStringLiteral("代  号："), TwipsRect(840, 1020, 975, 255));
    Label2 = makeLabel(this, "Label2", QStringLiteral("密  码："), TwipsRect(840, 1455, 1095, 255));

    QFont song105(QStringLiteral("宋体"));
    song105.setPointSizeF(10.5);
    Text1 = new HvTextBox(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(TwipsRect(1680, 960, 1935, 330));
    Text1->setFont(song105);
    Text2 = new HvTextBox(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(TwipsRect(1680, 1395, 1935, 330));
    Text2->setFont(song105);
    Text2->SetPasswordChar(QStringLiteral("*"));

    buttonquit = new HvButton(this);
    buttonquit->setObjectName(QStringLiteral("buttonquit"));
    buttonquit->setGeometry(TwipsRect(720, 1920, 1335, 530));
    buttonquit->SetCaption(QStringLiteral("退 出"));
    buttonquit->setFont(QFont(QStringLiteral("宋体"), 9));
    buttonlogin = new HvButton(this);
    buttonlogin->setObjectName(QStringLiteral("buttonlogin"));
    buttonlogin->setGeometry(TwipsRect(2280, 1920, 1335, 530));
    buttonlogin->SetCaption(QStringLiteral("登 录"));
    buttonlogin->setFont(QFont(QStringLiteral("宋体"), 9));

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, buttonlogin);
    setTabOrder(buttonlogin, buttonquit);

    ConnectLoginKeys(this, Text1, Text2, [this] { DoLogin(); });
    connect(buttonlogin, &HvButton::Click, this, &login::DoLogin);
    connect(buttonquit, &HvButton::Click, this, &QWidget::close);
    // The handler reads the session's colours each time it runs, so a repaint after a skin change
    // uses the new ones.
    Pictitle->SetRedrawHandler([this](PictureBox *) { PaintTitle(); });

    // Needs the title band and both buttons to exist, as it colours them all.
    ApplyTheme();
    Text1->SetFocus();
}

void login::ApplyTheme()
{
    const SkinColors &colors = session_.Colors();
    SetWindowBackColor(this, colors.ToolbarBackColor);
    ApplyDialogButtonColors(buttonquit, colors);
    ApplyDialogButtonColors(buttonlogin, colors);
    PaintTitle();
}

void login::PaintTitle()
{
    const SkinColors &colors = session_.Colors();
    const int h = Pictitle->ScaleHeight();
    // The last row is left to the dividing line: at a height of 46 the gradient is given 1 and 44,
    // and the line lies on row 45.
    PaintBandGradient(Pictitle, colors.BandColorB, colors.BandColorA, 1, h - 2, 0);
    Pictitle->Line(0, h - 1, Pictitle->ScaleWidth(), h - 1, std::uint32_t(colors.LineColor));
}

void login::DoLogin()
{
    RunLogin(this, RadmiraLoginRules(session_), Text1, Text2);
}

void RunLogin(QWidget *dialog, const LoginRules &rules, HvTextBox *codeBox, HvTextBox *passwordBox)
{
    const LoginAttempt attempt = AttemptLogin(rules, codeBox->Text(), passwordBox->Text());
    switch (attempt.outcome) {
    case LoginAttempt::EmptyCode:
        MsgBox(attempt.message, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), dialog);
        // This case returns before the shared clearing at the end, so the password is emptied only
        // when the rules ask for it.
        if (rules.emptyCodeClearsPassword)
            passwordBox->SetText(QString());
        codeBox->SetFocus();
        return;
    case LoginAttempt::LoggedIn:
        // The main window opens before the dialog closes. Under Qt's default of quitting when the
        // last window closes, the other order could end the program.
        ShowMainWindow();
        dialog->close();
        return;
    case LoginAttempt::Refused:
        MsgBox(attempt.message, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), dialog);
        break;
    case LoginAttempt::DatabaseError:
        MsgBox(attempt.message, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"), dialog);
        break;
    }
    // Reached only after a refusal or a database error; both start over with empty boxes.
    codeBox->SetText(QString());
    passwordBox->SetText(QString());
    codeBox->SetFocus();
}

void ConnectLoginKeys(QWidget *dialog, HvTextBox *codeBox, HvTextBox *passwordBox, const std::function<void()> &logIn)
{
    // The dialog is the context object, so these connections end with it. Key 13 is the carriage
    // return that Enter sends.
    QObject::connect(codeBox, &HvTextBox::KeyPress, dialog, [passwordBox](int key) {
        if (key == 13)
            passwordBox->SetFocus();
    });
    // The callback is captured by value: the parameter is a reference to a temporary that is gone
    // when the key is pressed.
    QObject::connect(passwordBox, &HvTextBox::KeyPress, dialog, [logIn](int key) {
        if (key == 13)
            logIn();
    });
}

void ShowLoginWindow(QWidget *dialog)
{
    // Centred before it is shown, so the window does not appear elsewhere and jump.
    CenterOnScreen(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

login *ShowLoginDialog(Mmain::Session &session)
{
    // Created without a parent; it frees itself on close, so the caller must not delete it after
    // that.
    auto *dialog = new login(session);
    ShowLoginWindow(dialog);
    return dialog;
}
