/*
 * Works out which images of one study are missing on disk, fetches them behind a small modal
 * window and then opens the window that was waiting for them. ShowFrmDcmdownload drives this: the
 * constructor reads the settings and builds the list, the first show starts the fetcher, and the
 * different endings meet in end(), which keeps the message until the window is gone. Names passed
 * over while listing and while fetching gather in one list, reported after that message. The next
 * window opens whether or not the download succeeded.
 */
#include "frmdcmdownload.h"

#include "frmjcpzdcm.h"
#include "ini.h"
#include "loginstate.h"
#include "maincommands.h"
#include "makedir.h"
#include "msgbox.h"
#include "numeric.h"
#include "pathrules.h"
#include "studystore.h"
#include "twips.h"
#include "vbcolor.h"
#include "worklistselection.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <cmath>

// "9007199254740993" (2^53 + 1) takes the integer road and stays exact, where a double would turn
// it into ...992. "12.6" fails that parse and is rounded to 13.
std::int64_t StudyIdOfText(const QString &text)
{
    // Whole numbers as they are (a PatientUID may pass 2^31, and a double
    // holds no more than 2^53 exactly); other numeric texts rounded.
    bool whole = false;
    const qlonglong value = text.trimmed().toLongLong(&whole);
    if (whole)
        return value;
    double number = 0;
    // The bound keeps the cast defined: 2^63 is about 9.22e18, and a double beyond the range of
    // int64 must not be converted. Larger numbers, like texts that are no number, become 0.
    return IsNumeric(text, &number) && std::fabs(number) < 9.2e18 ? std::int64_t(std::nearbyint(number)) : 0;
}

FrmDcmdownloadState DownloadStateOfArgs(const WindowArgs &args)
{
    FrmDcmdownloadState state;
    state.studyID = StudyIdOfText(args.value(QStringLiteral("studyID")).toString());
    state.nextForm = args.value(QStringLiteral("nextForm")).toString();
    return state;
}

namespace {

// The bar catches up with the download this often: a progress bar repaints
// itself at once on every change, and pieces arrive thousands of times a second.
constexpr int kProgressShowMs = 50;
// Most names a message lists.
constexpr int kNamesShown = 20;
// Both times are in milliseconds and are read when a download window is built; 0 leaves the
// fetcher's own value in place.
int g_stallMs = 0;
int g_quietMs = 0;
// The fetcher of the download window that is open, for the "still connected" test.
QPointer<ImageFetcher> g_running;

const QString kTitleError = QStringLiteral("错误");

void ShowError(const QString &text, QWidget *owner)
{
    MsgBox(text, Msg::OKOnly | Msg::Critical, kTitleError, owner);
}

// QFileInfo::exists() follows links and says no for a link whose target is gone. The second test
// counts such a link as present, so no folder is made over it.
bool Exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A name from the database as a message can show it: control characters as "?".
QString Shown(QString text)
{
    // The text is passed by value, so the name used for the request and the folder keeps its
    // characters; only the shown copy changes.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return text;
}

} // namespace

// With 25 names the message has 20 name lines and a last line giving the total of 25; with exactly
// 20 there is no such line.
QString SkippedImagesMessage(const QStringList &names)
{
    QString text = QStringLiteral("以下图像文件不能安全写入接收目录（文件名不可用，或已被文件夹或链接占用），未下载：");
    for (int i = 0; i < names.size() && i < kNamesShown; ++i)
        text += QLatin1Char('\n') + names[i];
    if (names.size() > kNamesShown)
        text += QStringLiteral("\n……共%1个文件").arg(names.size());
    return text;
}

// Reads the study's key, prepares the patient folder, then sorts each image into present, passed
// over or to be fetched. requestNames and fileNames grow together, so the same index in both means
// the same image; the fetcher is handed the two lists side by side.
DownloadList BuildDownloadList(std::int64_t studyId, const QString &receiveDir, QWidget *owner)
{
    DownloadList list;
    list.fetchNeeded = true;
    // Empties the list as well as showing the text, so a failure halfway returns neither a folder
    // nor a few collected names, and fetchNeeded falls back to false.
    const auto refuse = [&](const QString &text) {
        ShowError(text, owner);
        list = DownloadList();
        return list;
    };
    StudyImagesKey study;
    bool studyFound = false;
    {
        const QueryResult r = ReadStudyImagesKey(studyId, &study);
        // A study without a row is not an error: the folder work is skipped, the list stays empty
        // and the download ends without a message.
        if (!r.ok() && r.errorNumber != kErrNoRows)
            return refuse(r.errorText);
        studyFound = r.ok();
    }
    const QString &patientId = study.patientId;
    FolderInside folder;
    if (studyFound) {
        // Names from the database become folder and file names only inside
        // the receive folder.
        if (!IsSafePathPart(patientId))
            return refuse(QStringLiteral("病人编号“%1”不能用作接收目录中的文件夹名，取消下载").arg(Shown(patientId)));
        const QString patientFolder = receiveDir + QLatin1Char('/') + patientId;
        // The empty test has to come first: with no receive folder set, patientFolder would be "/"
        // plus the patient number, a folder at the root of the drive.
        if (!receiveDir.isEmpty() && !Exists(patientFolder))
            MakeDir(patientFolder);
        // Asked again after MakeDir, because this catches both a folder that could not be made and
        // a plain file already standing under that name.
        if (receiveDir.isEmpty() || !QFileInfo(patientFolder).isDir())
            return refuse(QStringLiteral("接收目录设置不正确，取消操作"));
        // Resolved once for the whole study.
        if (!folder.open(receiveDir, QStringList{patientId}))
            return refuse(QStringLiteral("病人文件夹不在接收目录内，取消下载：") + patientFolder);
        list.folder = folder.path();
        list.shownFolder = patientFolder;
        // (The series' UID orders the rows; nothing else of it is needed.)
        QList<StudyImage> images;
        const QueryResult r = ReadStudyImages(study.studyUid, ImageSeriesUid::Left, &images);
        if (!r.ok() && r.errorNumber != kErrNoRows)
            return refuse(r.errorText);
        for (const StudyImage &image : images) {
            // Two safe parts joined by a dot make a safe name.
            const QString fileName = image.fileStem() + QStringLiteral(".dcm");
            // Checked before the folder is asked about the name, so an unusable part never reaches
            // the disk; the image is only named in the closing message and the rest of the study
            // goes on.
            if (!IsSafePathPart(image.modality) || !IsSafePathPart(image.sopUid)) {
                list.skipped << Shown(patientId + QLatin1Char('\\') + fileName);
                continue;
            }
            // A file already there is left alone and not reported, which lets a repeated download
            // take up just what an earlier one did not finish. A name taken by something else is
            // reported, since fetching could not put the image there.
            switch (folder.entry(fileName)) {
            case FolderEntry::File:
                continue;
            case FolderEntry::Taken:
                list.skipped << QDir::toNativeSeparators(patientFolder + QLatin1Char('/') + fileName);
                continue;
            case FolderEntry::Missing:
                break;
            }
            list.requestNames.append(patientId + QLatin1Char('\\') + fileName);
            list.fileNames.append(fileName);
        }
    }
    // Also reached when the study is unknown or has all its files: the caller then goes straight
    // on to the next window.
    if (list.requestNames.isEmpty())
        list.fetchNeeded = false;
    if (g_running && g_running->isConnected()) {
        MsgBox(QStringLiteral("正在连接中,请稍后再试"), Msg::OKOnly | Msg::Information, QStringLiteral("提示"), owner);
        list.fetchNeeded = false;
    }
    return list;
}

FrmDcmdownload::FrmDcmdownload(std::int64_t studyId, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmDcmdownload"));
    setFixedSize(Twips(4815), Twips(780));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setGeometry(0, 0, width(), height());

    ProgressBar = new QProgressBar(Frame1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, ImageFetcher::kProgressMax);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(TwipsRect(120, 105, 4575, 255));
    progressShow_ = new QTimer(this);
    progressShow_->setInterval(kProgressShowMs);
    connect(progressShow_, &QTimer::timeout, this, &FrmDcmdownload::showProgress);

    Label4 = new QLabel(QStringLiteral("状态："), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(TwipsRect(120, 435, 600, 240));
    QPalette green = Label4->palette();
    green.setColor(QPalette::WindowText, VbColor(0x4000));
    Label4->setPalette(green);

    lblStatus = new QLabel(QStringLiteral("No Connection"), Frame1);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(TwipsRect(720, 435, 3975, 240));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    lblStatus->setFont(tahoma);
    QPalette red = lblStatus->palette();
    red.setColor(QPalette::WindowText, VbColor(0x80));
    lblStatus->setPalette(red);

    // The timeouts must be set before start(), and the signals connected before it too, or an
    // ending reported early would leave the window open.
    tcpClient = new ImageFetcher(this);
    if (g_stallMs > 0)
        tcpClient->setStallTimeout(g_stallMs);
    if (g_quietMs > 0)
        tcpClient->setQuietTime(g_quietMs);
    connect(tcpClient, &ImageFetcher::statusChanged, lblStatus, &QLabel::setText);
    connect(tcpClient, &ImageFetcher::finished, this, &FrmDcmdownload::onFinished);
    g_running = tcpClient;

    CenterOnScreen(this);

    // Load: the three settings, then the list.
    const QString options = ProgramFile(QStringLiteral("options.ini"));
    const QString input = QStringLiteral("input");
    ReceiveDir = ReadIniString(input, QStringLiteral("dir"), QString(), options);
    ServerHost = ReadIniString(input, QStringLiteral("sevrip"), QString(), options);
    ServerPortText = ReadIniString(input, QStringLiteral("sevrport"), QString(), options);
    // Built here and not on show, because ShowFrmDcmdownload looks at fetchNeeded to decide
    // whether to show the window at all. Messages go over the parent, as this window is not
    // visible yet.
    List = BuildDownloadList(studyId, ReceiveDir, parent);
    // Starts with the images passed over while listing; onFinished appends those the fetcher
    // passed over.
    skipped_ = List.skipped;
}

// The fetcher is a child object, deleted by the base class only after this class's own members are
// gone, so it is stopped here while they still exist.
FrmDcmdownload::~FrmDcmdownload()
{
    // Unload: the connection closes, a cut file goes.
    tcpClient->abort();
}

// A window can be shown more than once, but the download may start only the first time; activated_
// sees to that.
void FrmDcmdownload::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    // Put off until the event loop runs: ending the dialog from inside the show that exec() makes
    // would come before exec() has a loop to quit, and the call would never return.
    QTimer::singleShot(0, this, [this] {
        // Escape may have ended the window between the show and this call; no connection may be
        // started then.
        if (ended_)
            return;
        if (List.fetchNeeded)
            ConnectToServer();
        else
            end(QString(), QString());
    });
}

// With no transfer running there is no fetcher signal to wait for, so the handler is called
// directly and the window ends with the same texts as a cancelled transfer.
void FrmDcmdownload::reject()
{
    if (ended_)
        return;
    if (tcpClient->isRunning()) {
        tcpClient->cancel();   // ends the window through onFinished
        return;
    }
    onFinished(ImageFetcher::Outcome::Cancelled, QString());
}

void FrmDcmdownload::closeEvent(QCloseEvent *event)
{
    // The close is refused so that the window stays until end() calls done(); a running transfer
    // is thus wound up first.
    event->ignore();
    reject();
}

void FrmDcmdownload::ConnectToServer()
{
    if (tcpClient->isRunning())
        return;
    double value = 0;
    // The fraction is cut off, not rounded: "8080.7" connects to 8080, while "0.5" becomes 0 and
    // is refused. The range is tested on the double, because 65536 converted to quint16 first
    // would wrap to 0.
    const double port = IsNumeric(ServerPortText, &value) ? std::trunc(value) : 0;
    if (port < 1 || port > 65535) {
        const QString text = QStringLiteral("连接失败，端口号不正确");
        end(text, text);
        return;
    }
    ImageFetcher::Job job;
    job.host = ServerHost;
    job.port = quint16(port);
    job.folder = List.folder;
    job.requests = List.requestNames;
    job.names = List.fileNames;
    job.shownFolder = List.shownFolder;
    // Started before the fetcher: should start() report an ending at once, onFinished must find
    // the timer running to stop it.
    progressShow_->start();
    tcpClient->start(job);
}

void FrmDcmdownload::showProgress()
{
    ProgressBar->setValue(tcpClient->progress());
}

// Turns each outcome into two texts, the status line, which goes with the window, and the message,
// which is shown after it. Done leaves the message empty, so a complete download closes silently.
void FrmDcmdownload::onFinished(ImageFetcher::Outcome outcome, const QString &text)
{
    progressShow_->stop();
    skipped_ << tcpClient->skipped();
    switch (outcome) {
    case ImageFetcher::Outcome::Done:
        end(QStringLiteral("No Connection"), QString());
        break;
    case ImageFetcher::Outcome::ClosedByServer: {
        // A file cut off in the middle is named in the status line only; the message says in
        // general that some files failed.
        const QString cut = tcpClient->cutFile();
        end(cut.isEmpty() ? QStringLiteral("连接被服务器断开")
                          : QStringLiteral("服务器断开导致传输来的文件不完整：") + cut,
            QStringLiteral("连接被服务器断开,部分文件下载失败"));
        break;
    }
    case ImageFetcher::Outcome::SocketError:
        end(QStringLiteral("连接失败，") + text, QStringLiteral("连接失败，") + text);
        break;
    case ImageFetcher::Outcome::WriteFailed:
        end(QStringLiteral("文件写入失败：") + text, QStringLiteral("文件写入失败：") + text);
        break;
    case ImageFetcher::Outcome::Cancelled:
        end(QStringLiteral("下载已取消"), QStringLiteral("下载已取消,部分文件未下载"));
        break;
    }
}

// The first ending wins: a later call changes neither the status nor the message already kept. The
// dialog result is Accepted even after a failure, so success has to be read from EndMessage(), not
// from the result.
void FrmDcmdownload::end(const QString &status, const QString &message)
{
    if (ended_)
        return;
    ended_ = true;
    if (!status.isEmpty())
        lblStatus->setText(status);
    endMessage_ = message;
    done(QDialog::Accepted);
}

void ShowNextForm(QWidget *owner, const QString &nextForm, const WindowArgs &handOn)
{
    if (nextForm == QLatin1String("DataRecord") || nextForm == QLatin1String("FrmDcmview"))
        OpenWindowByName(nextForm, owner, handOn);
}

// The inner block destroys the window before any message box or the next window opens, so its
// connection is closed by then and the texts have to be copied out first.
FrmDcmdownloadState ShowFrmDcmdownload(QWidget *owner, const FrmDcmdownloadState &state, const WindowArgs &handOn)
{
    QString message;
    QStringList skipped;
    {
        FrmDcmdownload window(state.studyID, owner);
        // With nothing to fetch the window is built but never shown, and its end message is still
        // empty.
        if (window.List.fetchNeeded)
            window.exec();
        message = window.EndMessage();
        skipped = window.Skipped();
    }   // unloaded here, whatever ended the modal loop
    if (!message.isEmpty())
        ShowError(message, owner);
    if (!skipped.isEmpty())
        ShowError(SkippedImagesMessage(skipped), owner);
    // Runs after a failed or cancelled download too, so the next window opens with the files that
    // are there.
    ShowNextForm(owner, state.nextForm, handOn);
    return state;
}

// Affects windows built after the call; a fetcher already created keeps its time.
void SetDownloadStallTimeout(int ms) { g_stallMs = ms; }

void SetDownloadQuietTime(int ms) { g_quietMs = ms; }

void InstallImageDownloadCommands()
{
    SetWindowOpener(QStringLiteral("FrmDcmdownload"), [](QWidget *owner, const WindowArgs &args) {
        // Only the session goes on to the next window; the study number and nextForm are used up
        // here.
        WindowArgs handOn;
        if (const Mmain::Session *session = SessionArg(args))
            SetSessionArg(&handOn, *session);
        ShowFrmDcmdownload(owner, DownloadStateOfArgs(args), handOn);
    });
    SetMainCommandHandler(MainCommand::ImageServerSettings,
                          [](WorklistSelection &list) { ShowFrmJCpzdcm(list.Window(), list.Session().Colors()); });
}
