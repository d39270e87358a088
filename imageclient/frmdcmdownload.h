#pragma once
// The image download window: fetches the DICOM files of one received study
// that are missing below the receive folder from Seridan, then hands on to
// the window that needed them ("DataRecord" or "FrmDcmview") through the
// window hand-off. A small borderless modal status window that closes itself.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "imagefetch.h"

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

// The members a caller sets before showing the window; they outlive it.
namespace FrmDcmdownloadState {
extern std::int32_t studyID;   // PatientUID of the study
extern QString nextForm;       // "DataRecord", "FrmDcmview" or anything (nothing follows)
// Sets studyID from the caller's decimal text (0 when it is no number).
void SetStudyID(const QString &text);
} // namespace FrmDcmdownloadState

// The study's files to fetch, in fetch order (SeriesInstanceUID, SOPInstanceUID).
struct DownloadList {
    QStringList requestNames;   // PatientID "\" Modality "." SOPInstanceUID ".dcm"
    QStringList localPaths;     // the same file below the receive folder
    bool fetchNeeded = false;
};

// Lists the study's files missing below `receiveDir`, making the patient
// folder when it is missing. Query failures and a receive folder that is
// empty or cannot be made are shown (error icon, "错误", over `owner`) and
// leave nothing to fetch. A PatientID that is no safe folder name, or whose
// folder or files lead out of the receive folder, leaves the list empty; an
// image row whose Modality or SOPInstanceUID is no safe name is passed over.
DownloadList BuildDownloadList(std::int32_t studyId, const QString &receiveDir, QWidget *owner = nullptr);

class FrmDcmdownload : public QDialog {
    Q_OBJECT
public:
    explicit FrmDcmdownload(QWidget *parent = nullptr);
    ~FrmDcmdownload() override;

    QFrame *Frame1;
    QProgressBar *ProgressBar;
    QLabel *Label4;
    QLabel *lblStatus;

    QString ReceiveDir, ServerHost, ServerPortText;
    DownloadList List;
    ImageFetcher *tcpClient;

    // The message of the road the download ended on, shown after the window
    // has gone (empty: none). Critical icon, title "错误".
    QString EndMessage() const { return endMessage_; }

    // Starts the connection; a port that is no number in 1..65535 ends the
    // download at once with "连接失败，端口号不正确".
    void ConnectToServer();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onArrival(qint64 bytes);
    void showProgress();
    void onFinished(ImageFetcher::Outcome outcome, const QString &text);
    void end(const QString &status, const QString &message);

    bool activated_ = false;
    QString endMessage_;
    qint64 progress_ = 0;              // the bar's value, shown by showProgress
    QTimer *progressShow_ = nullptr;
};

// The caller's show: loads the window (settings and list), fetches what is
// missing while it is shown modal, unloads it, shows its road's message and
// then, exactly once, ShowNextForm. Returns after the next window has closed.
void ShowFrmDcmdownload(QWidget *owner);

// Opens FrmDcmdownloadState::nextForm through the window hand-off when it is
// exactly "DataRecord" or "FrmDcmview"; any other text opens nothing.
void ShowNextForm(QWidget *owner);

// Tests shorten the stall time of the next downloads (0: the default).
void SetDownloadStallTimeout(int ms);

// Installs the window hand-off's "FrmDcmdownload" (args "studyID",
// "nextForm") and the main window's image server settings command.
void InstallImageDownloadCommands();
