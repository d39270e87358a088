/*
 * Shows the images of one study in a modal window, kept to a single instance by FrmDcmviewForm.
 * Reaching its tree builds and loads the window unseen, so BrowseImages can fill the tree first,
 * let the download window run when files are missing, and have that same instance shown afterwards
 * through the registered opener. Closing the window deletes it, and the next use builds a new one.
 */
#include "frmdcmview.h"

#include "dicomtree.h"
#include "ini.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "picturebox.h"
#include "theme.h"
#include "twips.h"
#include "vbcolor.h"
#include "viewerpanel.h"
#include "worklistselection.h"

#include <QPointer>

namespace {
// The guarded pointer turns null by itself when closing deletes the window, which is how
// FrmDcmviewForm knows to build another; a plain pointer would be left dangling.
QPointer<FrmDcmview> &Instance()
{
    static QPointer<FrmDcmview> form;
    return form;
}

void SetLineColor(QWidget *line, std::int32_t color)
{
    // A plain widget does not paint its palette's background unless this is on, and the line would
    // stay invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, VbColor(std::uint32_t(color)));
    line->setPalette(pal);
}
} // namespace

FrmDcmview::FrmDcmview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDcmview"));
    setWindowTitle(QStringLiteral("图像浏览"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientSizeOfOuterTwips(10440, 8460));

    Picdata = new PictureBox(this);
    Picdata->setObjectName(QStringLiteral("Picdata"));
    Picdata->SetBackColor(0xE5E5E5);
    Picdata->setGeometry(4, 4, width() - 8, height() - 8);
    Panel = new DicomViewPanel(Picdata);
    Panel->setGeometry(Picdata->rect());
    PicpicLine4 = new QWidget(Picdata);
    PicpicLine4->setObjectName(QStringLiteral("PicpicLine4"));
    PicpicLine4->setGeometry(531, 3, 1, 525);
    PicpicLine2 = new QWidget(Picdata);
    PicpicLine2->setObjectName(QStringLiteral("PicpicLine2"));
    PicpicLine2->setGeometry(535, 232, 144, 1);
    Picdata->SetRedrawHandler([this](PictureBox *) { DrawViewerFrame(); });
    // Comes last because loading draws the frame, which needs the picture box, both line widgets
    // and the panel to exist.
    Form_Load();
}

FrmDcmview::~FrmDcmview() = default;

void FrmDcmview::Form_Load()
{
    ReceiveDir = ReadIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(),
                               ProgramFile(QStringLiteral("options.ini")));
    Panel->SetReceiveDir(ReceiveDir);
    DrawViewerFrame();
}

void FrmDcmview::DrawViewerFrame()
{
    PictureBox *p = Picdata;
    const int w = p->ScaleWidth(), h = p->ScaleHeight();
    p->Cls();
    const SkinColors &colors = *colors_;
    p->SetForeColor(std::uint32_t(colors.LineColor));
    p->Line(0, 0, w, 0);
    p->Line(0, 0, 0, h - 1);
    // The last visible row and column are h - 1 and w - 1: at a width of 680 the right edge is
    // drawn at x = 679.
    p->Line(0, h - 1, w, h - 1);
    p->Line(w - 1, 0, w - 1, h);
    p->update();
    SetLineColor(PicpicLine2, colors.LineColor);
    SetLineColor(PicpicLine4, colors.LineColor);
    SetWindowBackColor(this, colors.PanelBackColor);
}

// Keeps the address and copies nothing, so the colours passed in must live as long as the window
// or until the next call; each redraw reads them again.
void FrmDcmview::SetColors(const SkinColors &colors)
{
    colors_ = &colors;
    DrawViewerFrame();
}

FrmDcmview *FrmDcmviewForm(QWidget *parent)
{
    if (!Instance())
        Instance() = new FrmDcmview(parent);
    return Instance();
}

bool FrmDcmviewLoaded()
{
    return !Instance().isNull();
}

TreeView *FrmDcmviewTree()
{
    return FrmDcmviewForm()->Panel->TreeView1();
}

void ShowFrmDcmview(QWidget *owner, const SkinColors &colors)
{
    FrmDcmview *form = FrmDcmviewForm();
    form->SetColors(colors);
    // The window may have been created without a parent, or over another one. The flags are passed
    // along because setParent() alone clears them and would embed the dialog in its owner.
    if (owner && form->parentWidget() != owner)
        form->setParent(owner, form->windowFlags());
    CenterOnScreen(form);
    // The window is deleted once it closes, so `form` must not be used after this call.
    form->exec();
}

void BrowseImages(WorklistSelection &list)
{
    QWidget *owner = list.Window();
    std::int64_t patientUid = 0;
    if (!ReceivedStudySelected(list, QStringLiteral("错误")) || !SelectedPatientUid(list, &patientUid))
        return;
    // The tree is filled before anything is shown, and the result says whether files are missing
    // on disk.
    const bool downloadNeeded = LoadDicomTree(FrmDcmviewForm(owner)->Panel->TreeView1(), patientUid);
    // Without the download window the viewer opens at once and names what is missing.
    WindowArgs args{{QStringLiteral("studyID"), QString::number(patientUid)},
                    {QStringLiteral("nextForm"), QStringLiteral("FrmDcmview")}};
    SetSessionArg(&args, list.Session());
    // When the download window opened, it has already shown the viewer through nextForm, so
    // showing it here would open it a second time.
    if (downloadNeeded && OpenWindowByName(QStringLiteral("FrmDcmdownload"), owner, args))
        return;
    ShowFrmDcmview(owner, list.Session().Colors());
}

void InstallImageClientCommands()
{
    InstallDicomViewerPanel();
    SetWindowOpener(QStringLiteral("FrmDcmview"), [](QWidget *owner, const WindowArgs &args) {
        const Mmain::Session *session = SessionArg(args);
        // Without a session in the args the window falls back to the colours of skin 0.
        ShowFrmDcmview(owner, session ? session->Colors() : ColorsOfSkin(0));
    });
    SetMainCommandHandler(MainCommand::BrowseImages, BrowseImages);
}
