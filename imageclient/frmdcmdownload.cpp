#include "frmdcmdownload.h"

#include "db.h"
#include "dicomtree.h"
#include "frmmain.h"
#include "frmjcpzdcm.h"
#include "ini.h"
#include "maincommands.h"
#include "makedir.h"
#include "msgbox.h"
#include "numeric.h"
#include "pathrules.h"
#include "twips.h"
#include "vbcolor.h"

#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <cmath>

namespace FrmDcmdownloadState {
std::int32_t studyID = 0;
QString nextForm;

void SetStudyID(const QString &text)
{
    double value = 0;
    studyID = IsNumeric(text, &value) && std::fabs(value) < 2147483647.5
        ? static_cast<std::int32_t>(std::nearbyint(value))
        : 0;
}
} // namespace FrmDcmdownloadState

namespace {

constexpr int kProgressMax = 300000;
// A progress bar repaints itself at once on every change it shows, and pieces
// arrive thousands of times a second: the bar catches up at most this often.
constexpr int kProgressShowMs = 50;
int g_stallMs = 0;
// The fetcher of the download window that is open, for the "still connected" test.
QPointer<ImageFetcher> g_running;

const QString kTitleError = QStringLiteral("错误");

void ShowError(const QString &text, QWidget *owner)
{
    MsgBox(text, Msg::OKOnly | Msg::Critical, kTitleError, owner);
}

bool Exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

DownloadList BuildDownloadList(std::int32_t studyId, const QString &receiveDir, QWidget *owner)
{
    DownloadList list;
    list.fetchNeeded = true;
    QString studyUid, patientId;
    {
        const QueryResult r = QueryRecordset(
            QStringLiteral("select StudyInstanceUID,PatientID from Study where PatientUID = ?"), {studyId});
        if (!r.ok() && r.errorNumber != kErrNoRows) {
            ShowError(r.errorText, owner);
            list.fetchNeeded = false;
            return list;
        }
        if (r.ok()) {
            studyUid = r.data->Fields(0).toString();
            patientId = TrimBlanks(r.data->Fields(1).toString());
        }
    }
    // Names from the database become folder and file names only inside the
    // receive folder.
    if (IsSafePathPart(patientId)) {
        const QString patientFolder = receiveDir + QLatin1Char('/') + patientId;
        if (!receiveDir.isEmpty() && !Exists(patientFolder))
            MakeDir(patientFolder);
        if (receiveDir.isEmpty() || !QFileInfo(patientFolder).isDir()) {
            ShowError(QStringLiteral("接收目录设置不正确，取消操作"), owner);
            list.fetchNeeded = false;
            return list;
        }
        if (!PathInsideFolder(receiveDir, QStringList{patientId}).isEmpty()) {
            const QueryResult r = QueryRecordset(
                QStringLiteral("select SeriesInstanceUID,SOPInstanceUID,Modality from dcmImage"
                               " where StudyInstanceUID = ? order by SeriesInstanceUID,SOPInstanceUID"),
                {studyUid});
            if (!r.ok() && r.errorNumber != kErrNoRows) {
                ShowError(r.errorText, owner);
                list.fetchNeeded = false;
                return list;
            }
            for (; r.ok() && !r.data->EOF_(); r.data->MoveNext()) {
                const QString sop = r.data->Fields(1).toString();
                const QString modality = r.data->Fields(2).toString();
                const QString fileName = modality + QLatin1Char('.') + sop + QStringLiteral(".dcm");
                if (!IsSafePathPart(modality) || !IsSafePathPart(sop) || !IsSafePathPart(fileName))
                    continue;
                const QString local = PathInsideFolder(receiveDir, QStringList{patientId, fileName});
                if (local.isEmpty()) {   // a link out of the receive folder: the whole study is refused
                    list.requestNames.clear();
                    list.localPaths.clear();
                    break;
                }
                if (QFileInfo(local).isFile())
                    continue;
                list.requestNames.append(patientId + QLatin1Char('\\') + fileName);
                list.localPaths.append(local);
            }
        }
    }
    if (list.requestNames.isEmpty())
        list.fetchNeeded = false;
    if (g_running && g_running->isConnected()) {
        MsgBox(QStringLiteral("正在连接中,请稍后再试"), Msg::OKOnly | Msg::Information, QStringLiteral("提示"), owner);
        list.fetchNeeded = false;
    }
    return list;
}

FrmDcmdownload::FrmDcmdownload(QWidget *parent)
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
    ProgressBar->setRange(0, kProgressMax);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(TwipsRect(120, 105, 4575, 255));
    progressShow_ = new QTimer(this);
    progressShow_->setSingleShot(true);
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

    tcpClient = new ImageFetcher(this);
    if (g_stallMs > 0)
        tcpClient->setStallTimeout(g_stallMs);
    connect(tcpClient, &ImageFetcher::statusChanged, lblStatus, &QLabel::setText);
    connect(tcpClient, &ImageFetcher::arrival, this, &FrmDcmdownload::onArrival);
    connect(tcpClient, &ImageFetcher::finished, this, &FrmDcmdownload::onFinished);
    g_running = tcpClient;

    CenterOnScreen(this);

    // Load: the three settings, then the list.
    const QString options = ProgramFile(QStringLiteral("options.ini"));
    const QString input = QStringLiteral("input");
    ReceiveDir = ReadIniString(input, QStringLiteral("dir"), QString(), options);
    ServerHost = ReadIniString(input, QStringLiteral("sevrip"), QString(), options);
    ServerPortText = ReadIniString(input, QStringLiteral("sevrport"), QString(), options);
    List = BuildDownloadList(FrmDcmdownloadState::studyID, ReceiveDir, parent);
}

FrmDcmdownload::~FrmDcmdownload()
{
    // Unload: the connection closes, a cut file goes.
    tcpClient->abort();
}

void FrmDcmdownload::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    QTimer::singleShot(0, this, [this] {
        if (List.fetchNeeded)
            ConnectToServer();
        else
            end(QString(), QString());
    });
}

void FrmDcmdownload::keyPressEvent(QKeyEvent *event)
{
    // No cancel button and no close box: Escape closes nothing. A server that
    // stops or drips ends the download by the fetcher's stall time instead.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmDcmdownload::ConnectToServer()
{
    if (tcpClient->isRunning())
        return;
    double value = 0;
    const double port = IsNumeric(ServerPortText, &value) ? std::trunc(value) : 0;
    if (port < 1 || port > 65535) {
        const QString text = QStringLiteral("连接失败，端口号不正确");
        end(text, text);
        return;
    }
    tcpClient->start(ServerHost, quint16(port), List.requestNames, List.localPaths);
}

void FrmDcmdownload::onArrival(qint64 bytes)
{
    // The bar fills up to its maximum and starts again from 0 on the next arrival.
    if (progress_ >= kProgressMax)
        progress_ = 0;
    progress_ = qMin<qint64>(progress_ + bytes, kProgressMax);
    if (!progressShow_->isActive())
        progressShow_->start(kProgressShowMs);
}

void FrmDcmdownload::showProgress()
{
    ProgressBar->setValue(int(progress_));
}

void FrmDcmdownload::onFinished(ImageFetcher::Outcome outcome, const QString &text)
{
    switch (outcome) {
    case ImageFetcher::Outcome::Done:
        end(QStringLiteral("No Connection"), QString());
        break;
    case ImageFetcher::Outcome::ClosedByServer: {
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
    }
}

void FrmDcmdownload::end(const QString &status, const QString &message)
{
    if (!status.isEmpty())
        lblStatus->setText(status);
    endMessage_ = message;
    done(QDialog::Accepted);
}

void ShowNextForm(QWidget *owner)
{
    const QString &next = FrmDcmdownloadState::nextForm;
    if (next == QLatin1String("DataRecord") || next == QLatin1String("FrmDcmview"))
        OpenWindowByName(next, owner);
}

void ShowFrmDcmdownload(QWidget *owner)
{
    QString message;
    {
        FrmDcmdownload window(owner);
        if (window.List.fetchNeeded) {
            window.exec();
            message = window.EndMessage();
        }
    }   // unloaded here, whatever ended the modal loop
    if (!message.isEmpty())
        ShowError(message, owner);
    ShowNextForm(owner);
}

void SetDownloadStallTimeout(int ms) { g_stallMs = ms; }

void InstallImageDownloadCommands()
{
    SetWindowOpener(QStringLiteral("FrmDcmdownload"), [](QWidget *owner, const WindowArgs &args) {
        if (args.contains(QStringLiteral("studyID")))
            FrmDcmdownloadState::SetStudyID(args.value(QStringLiteral("studyID")).toString());
        if (args.contains(QStringLiteral("nextForm")))
            FrmDcmdownloadState::nextForm = args.value(QStringLiteral("nextForm")).toString();
        ShowFrmDcmdownload(owner);
    });
    SetMainCommandHandler(MainCommand::ImageServerSettings, [] { ShowFrmJCpzdcm(MainForm()); });
}
