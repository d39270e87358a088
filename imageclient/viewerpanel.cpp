/*
 * Builds a panel of tree, image view and tools, and turns clicks into calls on the view. Tree
 * clicks and paging end in LoadImage, which opens the file below the receive folder and gives the
 * view a descriptor, or falls back to LoadFile with a path; the open dialog goes straight to
 * LoadFile. Either way the badge is set after the view has been given the file. Most combo
 * handlers work by list position, so the text lists and the value tables in the handlers must keep
 * the same order.
 */
#include "viewerpanel.h"

#include "combobox.h"
#include "dicomtree.h"
#include "dicomview.h"
#include "hvbutton.h"
#include "ini.h"
#include "msgbox.h"
#include "pathrules.h"
#include "picturebox.h"
#include "treeview.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

// Matched by position with the modes table in dcmCombo1_Click, so both must be reordered together.
const QStringList kPalettes{QStringLiteral("黑白"), QStringLiteral("增强"), QStringLiteral("黑白[反]"),
                            QStringLiteral("增强[反]")};
// Entry 0 turns fitting on; the others are matched by position with the zooms table in
// dcmCombo2_Click, the text itself is not parsed.
const QStringList kZooms{QStringLiteral("合适"), QStringLiteral("50%"),  QStringLiteral("100%"),
                         QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%")};
// dcmCombo3_Click sends the position plus one as the mouse mode, so the last entry stands for mode
// 5, the one dcmbutn5_Click sets.
const QStringList kMouseTools{QStringLiteral("对照"), QStringLiteral("区域对照"), QStringLiteral("放大镜"),
                              QStringLiteral("拖动"), QStringLiteral("测量")};
// Unlike the other lists, these texts are parsed by dcmCombo4_Click, so an entry needs the form
// number, x, number and no table beside it.
const QStringList kTiles{QStringLiteral("1x1"), QStringLiteral("2x2"), QStringLiteral("2x3"),
                         QStringLiteral("3x3"), QStringLiteral("3x4"), QStringLiteral("4x4"),
                         QStringLiteral("4x5"), QStringLiteral("5x5"), QStringLiteral("5x6")};

// The button pictures: the theme's icon, else a small drawing.
QIcon DrawnIcon(int which)
{
    QPixmap pm(24, 24);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen red(QColor(200, 0, 0), 1.6);
    switch (which) {
    case 3:   // a dashed and a solid diagonal with curved red arrows
        p.setPen(QPen(Qt::black, 1.4, Qt::DashLine));
        p.drawLine(3, 20, 11, 4);
        p.setPen(QPen(Qt::black, 1.4));
        p.drawLine(13, 20, 21, 4);
        p.setPen(red);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this one runs from 30 to 150 degrees, over the top, and the next from 210 to 330, under
        // the bottom.
        p.drawArc(5, 2, 14, 10, 30 * 16, 120 * 16);
        p.drawArc(5, 12, 14, 10, 210 * 16, 120 * 16);
        break;
    case 4:   // a table and an image with curved red arrows
        p.setPen(Qt::black);
        p.drawRect(2, 3, 9, 11);
        p.drawLine(2, 7, 11, 7);
        p.drawLine(2, 10, 11, 10);
        p.fillRect(13, 10, 9, 11, QColor(90, 90, 90));
        p.setPen(red);
        p.drawArc(8, 0, 14, 10, 0, 150 * 16);
        p.drawArc(2, 14, 14, 10, 180 * 16, 150 * 16);
        break;
    case 5:   // a measuring line
        p.setPen(QPen(Qt::black, 1.4));
        p.drawLine(3, 20, 21, 4);
        p.drawLine(1, 18, 5, 22);
        p.drawLine(19, 2, 23, 6);
        break;
    case 6:   // a disk with a red arrow
        p.fillRect(3, 3, 16, 16, QColor(40, 60, 130));
        p.fillRect(6, 3, 10, 6, Qt::white);
        p.setPen(red);
        p.drawLine(20, 12, 20, 22);
        p.drawLine(16, 18, 20, 22);
        p.drawLine(24, 18, 20, 22);
        break;
    default:
        break;
    }
    return QIcon(pm);
}

// Numbers run from 1 to 7 like the dcmbutn names; any other gives an empty icon. The fallback is
// an argument of fromTheme, so it is built even when the theme has the icon.
QIcon ButtonIcon(int i)
{
    QStyle *style = QApplication::style();
    switch (i) {
    case 1: return QIcon::fromTheme(QStringLiteral("go-previous"), style->standardIcon(QStyle::SP_ArrowLeft));
    case 2: return QIcon::fromTheme(QStringLiteral("go-next"), style->standardIcon(QStyle::SP_ArrowRight));
    case 3: return DrawnIcon(3);
    case 4: return DrawnIcon(4);
    case 5: return DrawnIcon(5);
    case 6: return QIcon::fromTheme(QStringLiteral("document-save-as"), DrawnIcon(6));
    case 7: return QIcon::fromTheme(QStringLiteral("document-open"), style->standardIcon(QStyle::SP_DirOpenIcon));
    }
    return QIcon();
}

// Tells by the key's prefix the nodes that have no image file of their own. Step uses it to keep
// paging among images; TreeView1_NodeClick treats the two prefixes differently.
bool IsStudyOrSeries(const Node *node)
{
    return node->Key().startsWith(QStringLiteral("top")) || node->Key().startsWith(QStringLiteral("root"));
}

} // namespace

DicomViewPanel::DicomViewPanel(QWidget *parent) : DicomViewerPanel(parent)
{
    setObjectName(QStringLiteral("DicomViewerPanel"));
    view_ = new DicomView(this);
    treeView1_ = new TreeView(this);
    treeView1_->setObjectName(QStringLiteral("TreeView1"));
    treeView1_->SetImageList(DicomTreeImages());   // ImageList1
    picdcmtool_ = new PictureBox(this);
    picdcmtool_->setObjectName(QStringLiteral("Picdcmtool"));
    picdcmtool_->SetBackColor(0xFFFFFF);

    // The tool panel: buttons in rows, the four lists, the badge at the bottom.
    for (int i = 0; i < 7; ++i) {
        auto *b = new HvButton(picdcmtool_);
        b->setObjectName(QStringLiteral("dcmbutn%1").arg(i + 1));
        b->SetPicture(ButtonIcon(i + 1));
        b->setIconSize(QSize(20, 20));
        buttons_[i] = b;
    }
    // The order ties each list to its combo: lists[i] gives the placeholder and, further down, the
    // entries of combos_[i].
    const QStringList *lists[4] = {&kPalettes, &kZooms, &kMouseTools, &kTiles};
    for (int i = 0; i < 4; ++i) {
        auto *c = new ComboBox(picdcmtool_, ComboBox::DropdownList);
        c->setObjectName(QStringLiteral("dcmCombo%1").arg(i + 1));
        // The first text shows before anything is chosen.
        c->setPlaceholderText(lists[i]->first());
        combos_[i] = c;
    }
    buttnbz_ = new HvButton(picdcmtool_);
    buttnbz_->setObjectName(QStringLiteral("buttnbz"));
    // Keeps the badge from taking the keyboard focus by click or tab.
    buttnbz_->setFocusPolicy(Qt::NoFocus);
    ClearBadge(buttnbz_);

    view_->setGeometry(3, 3, 525, 525);
    treeView1_->setGeometry(535, 3, 144, 228);
    picdcmtool_->setGeometry(535, 235, 144, 293);
    // Connected only once all buttons, combos and the badge exist, because LayoutTools uses every
    // one of them. The direct call after it does the first layout.
    connect(picdcmtool_, &PictureBox::Resize, this, &DicomViewPanel::LayoutTools);
    LayoutTools();

    // The load step.
    commonDialog1_.SetCancelError(true);
    commonDialog1_.SetMaxFileSize(255);
    commonDialog1_.SetInitDir(ProgramFolder());
    commonDialog1_.SetFlags(CommonDialog::cdlOFNExplorer | CommonDialog::cdlOFNHideReadOnly);
    view_->SetStartupSettings(1, false, true);
    view_->SetFitToWindow(true);
    view_->SetTableViewFlag(false);
    for (int i = 0; i < 4; ++i)
        for (const QString &item : *lists[i])
            combos_[i]->AddItem(item);

    // The handlers are connected last, after the view's settings and the list entries, so nothing
    // signalled during that set-up can reach them.
    connect(treeView1_, &TreeView::NodeClick, this, &DicomViewPanel::TreeView1_NodeClick);
    connect(combos_[0], &ComboBox::Click, this, &DicomViewPanel::dcmCombo1_Click);
    connect(combos_[1], &ComboBox::Click, this, &DicomViewPanel::dcmCombo2_Click);
    connect(combos_[2], &ComboBox::Click, this, &DicomViewPanel::dcmCombo3_Click);
    connect(combos_[3], &ComboBox::Click, this, &DicomViewPanel::dcmCombo4_Click);
    // Lets one loop pair buttons_[i] with its handler; the order must stay that of the button
    // numbers.
    void (DicomViewPanel::*handlers[7])() = {
        &DicomViewPanel::dcmbutn1_Click, &DicomViewPanel::dcmbutn2_Click, &DicomViewPanel::dcmbutn3_Click,
        &DicomViewPanel::dcmbutn4_Click, &DicomViewPanel::dcmbutn5_Click, &DicomViewPanel::dcmbutn6_Click,
        &DicomViewPanel::dcmbutn7_Click};
    for (int i = 0; i < 7; ++i)
        connect(buttons_[i], &HvButton::Click, this, handlers[i]);
}

DicomViewer *DicomViewPanel::ezDICOMX1()
{
    return view_;
}

void DicomViewPanel::SetToolTop(int top)
{
    toolTop_ = top;
    LayoutTools();
}

// Buttons three to a row (dcmbutn1, 2; 3, 4, 5; 6, 7), then dcmCombo1, 2, 4, 3
// and the badge, across the tool panel's width.
void DicomViewPanel::LayoutTools()
{
    const int margin = 6, gap = 4;
    // The floor of 30 keeps the button width positive in a very narrow panel: (30 - 8) / 3 = 7. At
    // the initial width of 144, w is 132 and a button is 41 wide.
    const int w = std::max(30, picdcmtool_->width() - 2 * margin);
    const int bw = (w - 2 * gap) / 3, bh = 26;
    // Row and column of each button by index: dcmbutn6 is index 5, so row 2, column 0, and with
    // toolTop_ at 6 its top is 6 + 2 * 30 = 66.
    const int rowOf[7] = {0, 0, 1, 1, 1, 2, 2}, colOf[7] = {0, 1, 0, 1, 2, 0, 1};
    for (int i = 0; i < 7; ++i)
        buttons_[i]->setGeometry(margin + colOf[i] * (bw + gap), toolTop_ + rowOf[i] * (bh + gap), bw, bh);
    // Below the three button rows: with toolTop_ at 6 the first list is at 98, the following ones
    // at 124, 150 and 176, and the badge at 202.
    int y = toolTop_ + 3 * (bh + gap) + 2;
    for (int i : {0, 1, 3, 2}) {
        combos_[i]->setGeometry(margin, y, w, 22);
        y += 26;
    }
    buttnbz_->setGeometry(margin, y, w, 22);
}

namespace {
// The path of an image file below the receive folder as the host read it, so
// callers can tell files below it; `parts` were checked by the path rules.
QString ShownPath(const QString &receiveDir, const QStringList &parts)
{
    QString base = QDir::fromNativeSeparators(receiveDir);
    // Trailing slashes are dropped before the join: "/in//" with the parts a and b.dcm gives
    // "/in/a/b.dcm". The size test keeps a folder that is just "/" from becoming empty.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QDir::toNativeSeparators(base + QLatin1Char('/') + parts.join(QLatin1Char('/')));
}

// The parts of an image node's file (".dcm" added), false when a part fails
// the path rules or the folder is empty.
bool ImageFileParts(const QString &receiveDir, const QString &key, QStringList *parts)
{
    // A blank folder is refused before the key is split, so a key is not resolved against no
    // folder at all.
    if (receiveDir.trimmed().isEmpty() || !SplitRelativePath(key, parts))
        return false;
    // The suffix is added after the split, to the last part only: the key s1\i7 gives the parts s1
    // and i7.dcm.
    parts->last() += QStringLiteral(".dcm");
    return true;
}
} // namespace

QString DicomViewPanel::ImageFilePath(const QString &receiveDir, const QString &key)
{
    QStringList parts;
    // The result of PathInsideFolder serves only as a yes or no; the path handed back is built by
    // ShownPath and keeps the folder as it was given.
    if (!ImageFileParts(receiveDir, key, &parts) || PathInsideFolder(receiveDir, parts).isEmpty())
        return QString();
    return ShownPath(receiveDir, parts);
}

// Takes the path as it comes, without the folder rules: LoadImage's fallback has applied them
// already, and a file picked in the open dialog may lie anywhere.
void DicomViewPanel::LoadFile(const QString &path)
{
    view_->SetDicomFileName(path);
    SetDicomBadge(buttnbz_, path);
}

// An image node's file, opened once below the receive folder held for its
// series (the kernel keeps the lookup inside the folder) and read by the
// viewer through that descriptor. What cannot be opened so takes the full
// path rules: a refused key loads nothing, a missing or unreadable file is
// left to the viewer to tell.
void DicomViewPanel::LoadImage(const Node *image)
{
    QStringList parts;
    if (!ImageFileParts(receiveDir_, image->Key(), &parts))
        return;
    // An image node without a parent counts as belonging to the series with the empty key.
    const QString series = image->Parent() ? image->Parent()->Key() : QString();
    // The held folder serves one series only. On a change it is let go, so the open below looks it
    // up afresh; SetReceiveDir lets it go as well, which covers the same series key under a new
    // folder.
    if (series != heldSeries_) {
        held_.release();
        heldSeries_ = series;
    }
    qint64 size = 0;
    int error = 0;
    const int fd = OpenRegularFileInsideFolder(receiveDir_, parts, &size, &error, &held_);
    if (fd < 0) {
        // An empty path means the key was refused; then neither the view nor the badge is touched
        // and the earlier image stays.
        const QString path = ImageFilePath(receiveDir_, image->Key());
        if (!path.isEmpty())
            LoadFile(path);
        return;
    }
    const QString path = ShownPath(receiveDir_, parts);
    // The view gets the descriptor together with the path, and this method does not close the
    // descriptor afterwards. The badge works from the path alone.
    view_->SetDicomFile(path, fd);
    SetDicomBadge(buttnbz_, path);
}

// Runs the click handler directly and does not itself move the tree's selection, from which Step
// pages. A null node from the look-up is stopped by the handler's first test.
void DicomViewPanel::ClickNode(const QString &key)
{
    TreeView1_NodeClick(treeView1_->Nodes().Item(key));
}

void DicomViewPanel::TreeView1_NodeClick(Node *node)
{
    if (!node || node->Key().startsWith(QStringLiteral("top")))
        return;
    const Node *image = node;
    if (node->Key().startsWith(QStringLiteral("root"))) {
        // A series stands for its first image; a series without one loads nothing.
        image = node->Child();
        if (!image)
            return;
    }
    LoadImage(image);
}

void DicomViewPanel::dcmCombo1_Click()
{
    // Palette mode by list position: the third entry, index 2, sends 255. An index outside the
    // table, as with nothing chosen, changes nothing.
    static const int modes[4] = {1, 2, 255, 254};
    const int i = combos_[0]->ListIndex();
    if (i >= 0 && i < 4)
        view_->SetPaletteMode(modes[i]);
}

void DicomViewPanel::dcmCombo2_Click()
{
    // The leading 0 is not sent to the view; it only keeps the table in step with the list, so
    // that index 3 gives 200.
    static const int zooms[6] = {0, 50, 100, 200, 300, 400};
    const int i = combos_[1]->ListIndex();
    if (i == 0) {
        view_->SetFitToWindow(true);
    } else if (i > 0 && i < 6) {
        // Fitting is switched off before the fixed zoom is set, the reverse of entry 0.
        view_->SetFitToWindow(false);
        view_->SetZoomPercent(zooms[i]);
    }
}

void DicomViewPanel::dcmCombo3_Click()
{
    const int i = combos_[2]->ListIndex();
    if (i >= 0 && i < 5)
        view_->SetMouseMode(i + 1);
}

void DicomViewPanel::dcmCombo4_Click()
{
    const int i = combos_[3]->ListIndex();
    if (i < 0)
        return;
    // "3x4" splits into 3 and 4, passed on in that order; a text that does not split into two
    // parts is ignored.
    const QStringList rc = combos_[3]->List(i).split(QLatin1Char('x'));
    if (rc.size() == 2)
        view_->SetTileLayout(rc[0].toInt(), rc[1].toInt(), 1, 0);
}

// Pages by one, back with -1 and forward with +1. An image of two or more frames is paged within
// itself and these calls do not leave it; otherwise the neighbouring image in the tree is loaded.
void DicomViewPanel::Step(int direction)
{
    const int frames = view_->FrameCount();
    if (frames >= 2) {
        const int cur = view_->CurrentFrame();
        // Frames count from 1 and wrap around: of 5 frames, back from 1 goes to 5 and forward from
        // 5 goes to 1.
        if (direction < 0)
            view_->SetCurrentFrame(cur < 2 ? frames : cur - 1);
        else
            view_->SetCurrentFrame(cur >= frames ? 1 : cur + 1);
        return;
    }
    Node *s = treeView1_->SelectedItem();
    if (!s || IsStudyOrSeries(s))
        return;
    // The neighbour is taken by node index, not by parent and child, so paging relies on the
    // images of a series having consecutive indexes.
    Node *n = treeView1_->Nodes().Item(s->Index() + direction);
    if (!n)
        return;
    treeView1_->SetSelectedItem(n);
    // A neighbour that is no image marks the edge of the series: the selection goes back to where
    // it was and nothing is loaded, so tree paging does not wrap.
    if (IsStudyOrSeries(n)) {
        treeView1_->SetSelectedItem(s);
        return;
    }
    LoadImage(n);
}

void DicomViewPanel::dcmbutn1_Click()
{
    Step(-1);
}

void DicomViewPanel::dcmbutn2_Click()
{
    Step(+1);
}

void DicomViewPanel::dcmbutn3_Click()
{
    // The state is read back from the view and not kept here, so the button cannot get out of step
    // with it. dcmbutn4_Click does the same.
    view_->SetLineStyleFlag(!view_->LineStyleFlag());
}

void DicomViewPanel::dcmbutn4_Click()
{
    view_->SetTableViewFlag(!view_->TableViewFlag());
}

void DicomViewPanel::dcmbutn5_Click()
{
    view_->SetMouseMode(5);
    // Shows the tool in the list too. Index 4 is mode 5 in dcmCombo3_Click, so the mode stays the
    // same even if setting the index runs that handler.
    combos_[2]->SetListIndex(4);
}

void DicomViewPanel::dcmbutn6_Click()
{
    if (view_->DicomFileName().isEmpty()) {
        MsgBox(QStringLiteral("请先选择图像，再进行对图象的操作"), Msg::OKOnly, QString(), window());
        return;
    }
    // The dialog object is shared with dcmbutn7_Click, so each of the two sets name, filter,
    // extension and title before showing it; one left out would carry over from the other.
    commonDialog1_.SetFileName(QString());
    commonDialog1_.SetFilter(QStringLiteral("*.bmp|*.bmp|*.jpg|*.jpg|All Files (*.*)|*.*"));
    commonDialog1_.SetDefaultExt(QStringLiteral("jpg"));
    commonDialog1_.SetDialogTitle(QStringLiteral("图像另存为"));
    if (commonDialog1_.ShowSave(window()) != CommonDialog::Chosen)
        return;
    const QString name = commonDialog1_.FileName();
    // Setting the export name is what writes the image; its false result is the only sign of
    // failure, reported with the chosen name.
    if (!view_->SetExportFileName(name))
        MsgBox(QStringLiteral("图像另存失败：") + name, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), window());
}

void DicomViewPanel::dcmbutn7_Click()
{
    commonDialog1_.SetFileName(QString());
    commonDialog1_.SetFilter(QStringLiteral("*.dcm|*.dcm|All Files (*.*)|*.*"));
    // Clears the jpg that an earlier save may have left as the default extension.
    commonDialog1_.SetDefaultExt(QString());
    commonDialog1_.SetDialogTitle(QStringLiteral("打开图像"));
    if (commonDialog1_.ShowOpen(window()) != CommonDialog::Chosen)
        return;
    LoadFile(commonDialog1_.FileName());
}

void InstallDicomViewerPanel()
{
    // Only registers how to make a panel; none is built until the maker is called with a parent.
    SetDicomViewerPanelMaker([](QWidget *parent) { return new DicomViewPanel(parent); });
}
