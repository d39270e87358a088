#pragma once
// Commands of the main window that open the windows of other subsystems. The
// subsystem that owns a window installs its opener here (usually from the
// program's start-up); a command without an opener does nothing. The main
// window has already applied its own checks (rights, enabling) when it runs
// one, and hands it its list: the selected row, and the window to show over.
#include <QString>
#include <QVariantHash>
#include <functional>

class QWidget;
class WorklistSelection;
namespace Mmain {
struct Session;
}

enum class MainCommand {
    NewReport,                 // NewReport: empty new report in the editor
    ViewReport,                // ViewReport
    ModifyReport,              // ModifyReport
    DeleteReport,              // DeleteReport
    PrintReport,               // PrintReport
    BrowseImages,              // buttnPicview_Click
    DeleteImage,               // DeleteImage
    ReportFromStudy,           // buttnPicreport_Click
    NewReportFromAppointment,  // NewReportFromAppointment
    ReportQuery,               // Frmfind
    Statistics,                // FrmHv
    ImageServerSettings,       // FrmJCpzdcm
    UserAccounts,              // FrmJCdoctor
    Departments,               // FrmJCsection
    RequestingDoctors,         // FrmJCbgdc
    ScanTechniques,            // FrmJCsmjs
    ScanSequences,             // FrmJCsmxl
    ContrastAgents,            // FrmJCzyj
    ReportItemCaptions,        // Frmbgxm
    PrintSettings,             // Frmprintset (after the printer check)
    ExaminationParts,          // FrmMBpart
    PartClasses,               // FrmMBassort
    TemplateManager,           // FrmMBmanager for maintenance: ButtnNew off without qx6,
                               // ButtnDel/ButtnUpdate/ButtnSave/ButtnLoad off, OpenStatus ""
    PhraseBank,                // Frmck
    Count
};

using MainCommandHandler = std::function<void(WorklistSelection &list)>;

// Installs (or with an empty function removes) the opener of a command.
void SetMainCommandHandler(MainCommand command, MainCommandHandler handler);
bool HasMainCommandHandler(MainCommand command);
// Runs the opener on `list`; false when none is installed.
bool RunMainCommand(MainCommand command, WorklistSelection &list);

// Windows handed on by their design name, exact case: "DataRecord" (the report
// editor), "FrmDcmview" (the viewer), "FrmDcmdownload" (the download window).
// The subsystem that owns a window installs its opener (usually from the
// program's start-up); a window that hands on to the next one (the download
// window's next form) opens it here by name. `args` carries the members the
// caller sets before showing, by their names (the download window: "studyID",
// "nextForm"); `owner` is the window it is shown over. Tests install
// recorders.
using WindowArgs = QVariantHash;
using WindowOpener = std::function<void(QWidget *owner, const WindowArgs &args)>;

// Installs (or with an empty function removes) the opener of a window name.
void SetWindowOpener(const QString &designName, WindowOpener opener);
bool HasWindowOpener(const QString &designName);
// Runs the opener of the name; false, and nothing opens, when no opener is
// installed under exactly that name.
bool OpenWindowByName(const QString &designName, QWidget *owner = nullptr, const WindowArgs &args = {});

// The list a window is opened from, handed on in its `args` ("Worklist").
void SetWorklistArg(WindowArgs *args, WorklistSelection *list);
// That list; null when none was handed on or it is gone.
WorklistSelection *WorklistArg(const WindowArgs &args);

// The session a window is opened in (its user, rights and skin), handed on in
// its `args` ("Session"). The session must outlive the window.
void SetSessionArg(WindowArgs *args, const Mmain::Session &session);
// That session; null when none was handed on.
const Mmain::Session *SessionArg(const WindowArgs &args);
