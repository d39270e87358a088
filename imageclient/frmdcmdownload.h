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
#include "maincommands.h"

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

// The members a caller sets before showing the window; the show hands them
// back, so they outlive it.
struct FrmDcmdownloadState {
    std::int64_t studyID = 0;   // PatientUID of the study
    QString nextForm;           // "DataRecord", "FrmDcmview" or anything (nothing follows)
};
// studyID of the caller's decimal text (0 when it is no number).
std::int64_t StudyIdOfText(const QString &text);
// The members as the window hand-off's args give them ("studyID" as text,
// "nextForm"; a missing one stays empty).
FrmDcmdownloadState DownloadStateOfArgs(const WindowArgs &args);

// The study's files to fetch, in fetch order (SeriesInstanceUID, SOPInstanceUID).
struct DownloadList {
    QStringList requestNames;   // PatientID "\" Modality "." SOPInstanceUID ".dcm"
    QStringList fileNames;      // the same file's name in the patient folder
    QString folder;             // the patient folder, canonical
    QString shownFolder;        // the patient folder as messages name it: receive folder "/" PatientID
    QStringList skipped;        // images that cannot be written safely, named after the download
    bool fetchNeeded = false;
};

// Lists the study's files missing below `receiveDir`, making the patient
// folder when it is missing. Query failures, a receive folder that is empty
// or cannot be made, a PatientID that is no safe folder name and a patient
// folder that leads out of the receive folder are shown (error icon, "错误",
// over `owner`) and leave nothing to fetch. An image whose Modality or
// SOPInstanceUID is no safe name, or whose local name is taken by something
// other than a file (a folder, a link leading out or nowhere), is passed over
// and listed in `skipped`.
DownloadList BuildDownloadList(std::int64_t studyId, const QString &receiveDir, QWidget *owner = nullptr);

// The message naming images that were not fetched because they could not be
// written safely.
QString SkippedImagesMessage(const QStringList &names);

class FrmDcmdownload : public QDialog {
    Q_OBJECT
public:
    // Loads the settings and the list of study `studyId`.
    explicit FrmDcmdownload(std::int64_t studyId = 0, QWidget *parent = nullptr);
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
    // The images passed over, from the list and from the download.
    QStringList Skipped() const { return skipped_; }

    // Starts the connection; a port that is no number in 1..65535 ends the
    // download at once with "连接失败，端口号不正确".
    void ConnectToServer();

public slots:
    // Escape, or closing the window: the download is given up. The file on
    // its way is removed, the files already fetched stay, and the window ends
    // as after a failed download.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showProgress();
    void onFinished(ImageFetcher::Outcome outcome, const QString &text);
    void end(const QString &status, const QString &message);

    bool activated_ = false;
    bool ended_ = false;
    QString endMessage_;
    QStringList skipped_;
    QTimer *progressShow_ = nullptr;
};

// The caller's show: loads the window (settings and list of `state.studyID`),
// fetches what is missing while it is shown modal, unloads it, shows its
// road's message and then, exactly once, ShowNextForm with `handOn`. Returns
// the members after the next window has closed.
FrmDcmdownloadState ShowFrmDcmdownload(QWidget *owner, const FrmDcmdownloadState &state,
                                       const WindowArgs &handOn = {});

// Opens `nextForm` through the window hand-off, with the args `handOn` (the
// session the download was opened in), when it is exactly "DataRecord" or
// "FrmDcmview"; any other text opens nothing.
void ShowNextForm(QWidget *owner, const QString &nextForm, const WindowArgs &handOn = {});

// Tests shorten the stall time and the quiet time after a marker inside a
// DICOM file of the next downloads (0: the defaults).
void SetDownloadStallTimeout(int ms);
void SetDownloadQuietTime(int ms);

// Installs the window hand-off's "FrmDcmdownload" (args "studyID",
// "nextForm", and the session it hands on to the next window) and the main
// window's image server settings command.
void InstallImageDownloadCommands();
