/*
 * Runs the report editor window: it builds the controls in code, loads lists and captions, and
 * takes one report through editing, saving, printing and deletion. OpenDataRecord makes the single
 * editor; ShowDataRecord shows it and deletes it on closing. Whether the editor is in edit mode is
 * read from Text1's enabled state, while savebj_ and updateId_ decide whether a save inserts or
 * updates. ButtnSave_Click gathers fields and image slots, has them checked and stored, then
 * updates the worklist and locks the editor. Function keys come in through an application-wide
 * event filter.
 */
#include "datarecord.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <functional>

#include "combobox.h"
#include "dicomtree.h"
#include "dictionarystore.h"
#include "dicomviewer.h"
#include "fonts.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "icons.h"
#include "keyimageslots.h"
#include "ini.h"
#include "linecontrol.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "phraselookup.h"
#include "picturebox.h"
#include "reportprinter.h"
#include "templatestore.h"
#include "theme.h"
#include "treeview.h"
#include "twips.h"
#include "useraccountstore.h"
#include "windowparts.h"
#include "vbcolor.h"
#include "workliststore.h"

namespace {
using F = EditorField;

// The one editor. A QPointer turns null when the window is deleted, whoever deletes it, so
// DataRecordLoaded needs no separate flag.
QPointer<DataRecord> g_editor;

constexpr std::uint32_t kInputColor = 0x808000;
constexpr std::uint32_t kRequiredCaption = 0x0000C0;
constexpr std::uint32_t kOptionalCaption = 0xC00000;
constexpr std::uint32_t kThreeDShadow = 0x80000010;
constexpr int kDesignWidth = 15240, kDesignHeight = 10590;

// Pixel measures of the design.
constexpr int kToolHeight = Twips(1020);
constexpr int kPanelTop = Twips(1080);
constexpr int kDataWidth = Twips(2760);
constexpr int kTitleHeight = Twips(330);
constexpr int kSlotWidth = Twips(2390);
constexpr int kBottomHeight = Twips(495);

void SetTextColor(QWidget *w, std::uint32_t color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, VbColor(color));
    pal.setColor(QPalette::Text, VbColor(color));
    w->setPalette(pal);
}

QFont FieldFont() { return SongFont(10.5, true); }

std::uint32_t u32(std::int32_t color) { return static_cast<std::uint32_t>(color); }

// No rows is an ordinary answer for a list: the caller has nothing to read but shows no message.
bool MessageIsError(const QueryResult &r) { return !r.ok() && r.errorNumber != kErrNoRows; }

}  // namespace

// --- creation -------------------------------------------------------------

DataRecord *OpenDataRecord(const DataRecordOpening &opening)
{
    // The earlier editor goes first, so two do not exist side by side. g_editor is set before
    // Form_Load, so code reached during loading finds the new window through DataRecordForm.
    DropDataRecord();
    g_editor = new DataRecord(opening);
    g_editor->Form_Load();
    return g_editor.data();
}

DataRecord *DataRecordForm() { return g_editor.data(); }

bool DataRecordLoaded() { return !g_editor.isNull(); }

void DropDataRecord() { delete g_editor.data(); }

// Blocks until the editor closes, then deletes it: pointers to the form or its controls are dead
// on return. The result is read from the form before the delete and is empty when no editor was
// loaded.
QString ShowDataRecord(QWidget *owner)
{
    DataRecord *form = g_editor.data();
    if (!form)
        return QString();
    // setParent without flags would turn the dialog into a child widget inside the owner, so the
    // flags are passed along with Qt::Dialog.
    if (owner && form->parentWidget() != owner)
        form->setParent(owner, form->windowFlags() | Qt::Dialog);
    form->setWindowModality(Qt::ApplicationModal);
    ShowMaximizedCentred(form);
    form->exec();
    const QString id = form->UpdateIdout();
    delete form;
    return id;
}

// Builds the controls; Form_Load must follow for lists, captions and defaults, as OpenDataRecord
// does. The build order matters: BuildPages also sets font, colour and the disabled state on the
// fields of the data panel, so BuildDataPanel has to run before it.
DataRecord::DataRecord(const DataRecordOpening &opening, QWidget *parent)
    : QDialog(parent),
      session_(opening.Session),
      savebj_(opening.Savebj),
      updateId_(opening.UpdateId),
      updateTable_(opening.UpdateTable),
      list_(opening.List),
      page_(opening.ViewSytle),
      sourceAppointmentId_(opening.SourceAppointmentId)
{
    setObjectName(QStringLiteral("DataRecord"));
    setWindowTitle(QStringLiteral("报告信息"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setFont(SongFont(9));
    // The theme's back colour before the children exist: they inherit it as
    // they are made instead of all taking it again when the theme is applied.
    SetWindowBackColor(this, Colors().FormBackColor);
    resize(ClientSizeOfOuterTwips(kDesignWidth, kDesignHeight));
    // Label numbers run up to 34 and serve as indexes; numbers without a label stay null, which is
    // why Label can return null.
    labels_.resize(35);

    BuildToolbar();
    BuildDataPanel();
    BuildPages();
    BuildImagePanel();
    BuildBottom();

    // Tab order: the field map's rows.
    QWidget *order[] = {Text1, Text2, Text3, Text4, ComboAge, Text5, Text6, Text7, Text17, Text8, Text18,
                        Text9, Text10, Text12, Text11, Text13, Combopart, Text19, Text14, Combojs, Text15, Text16};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    new PhraseLookup(this);
    new KeyImageSlots(this);
    // Installed on the application, not on this window: a key press is delivered to the focused
    // child, and a filter on the dialog alone would miss keys the child consumes.
    qApp->installEventFilter(this);
}

DataRecord::~DataRecord()
{
    // Taken off first, so events sent while the child controls are being destroyed do not come
    // back to this object.
    qApp->removeEventFilter(this);
}

// Keeps a stored row for the next save, which passes it to SaveReport. The flag is separate
// because a default ReportRecord is a value too: without it a new report would be saved against an
// empty row.
void DataRecord::SetBaseline(const ReportRecord &row)
{
    baseline_ = row;
    haveBaseline_ = true;
}

// Cuts the tie to the earlier report and appointment. Without this a report begun with New would
// be saved with the old baseline and the old appointment id.
void DataRecord::ForgetSource()
{
    baseline_ = ReportRecord();
    haveBaseline_ = false;
    sourceAppointmentId_.clear();
}

QLabel *DataRecord::Label(int number) const
{
    return (number >= 0 && number < labels_.size()) ? labels_[number] : nullptr;
}

QVector<HvButton *> DataRecord::ToolbarButtons() const
{
    return {ButtnNew, ButtnEnable, ButtnDel, ButtnPrint, ButtnClear, ButtnSave, Buttnmbzr, ButtnSwmb, ButtnBack};
}

void DataRecord::BuildToolbar()
{
    Pictool = new PictureBox(this);
    Pictool->setObjectName(QStringLiteral("Pictool"));
    Pictool->setGeometry(0, 0, width(), kToolHeight);
    Pictool->SetRedrawHandler([this](PictureBox *box) { DrawToolbarLine(box, Colors()); });

    struct Spec {
        HvButton **member;
        const char *name, *caption, *tip, *keys;
        int left;
    };
    // Left edges are in twips: buttons are 870 wide and follow at 885, which leaves 15 between
    // them. The larger steps make room for the dividing lines: Save ends at 4545 + 870 = 5415, the
    // line stands at 5490 and the next button at 5595. Buttons with an empty key have their
    // function key in eventFilter.
    const Spec specs[] = {
        {&ButtnNew, "ButtnNew", "新建报告", "新建报告(F2)", "", 120},
        {&ButtnEnable, "ButtnEnable", "修改报告", "修改报告(E)", "E", 1005},
        {&ButtnDel, "ButtnDel", "删除报告", "删除报告(D)", "D", 1890},
        {&ButtnPrint, "ButtnPrint", "打印报告", "打印报告(P)", "P", 2775},
        {&ButtnClear, "ButtnClear", "清空数据", "清空数据(R)", "R", 3660},
        {&ButtnSave, "ButtnSave", "保存报告", "保存报告(F5)", "", 4545},
        {&Buttnmbzr, "Buttnmbzr", "载入模板", "载入模板(F8)", "", 5595},
        {&ButtnSwmb, "ButtnSwmb", "设为模板", "设为模板(L)", "L", 6480},
        {&ButtnBack, "ButtnBack", "关 闭", "关 闭(Q)", "Q", 7530},
    };
    for (const Spec &s : specs) {
        auto *b = new HvButton(Pictool);
        b->setObjectName(QString::fromLatin1(s.name));
        b->SetCaption(QString::fromUtf8(s.caption));
        b->SetTipText(QString::fromUtf8(s.tip));
        b->SetKeys(QString::fromLatin1(s.keys));
        // The caption is also the lookup name of the icon, so a changed caption needs a matching
        // icon.
        b->SetPicture(MainWindowIcon(QString::fromUtf8(s.caption)));
        b->setIconSize(QSize(32, 32));
        b->setFont(SongFont(9));
        b->setGeometry(TwipsRect(s.left, 75, 870, 870));
        b->SetStyle(1);
        b->SetPictureShare(70);
        *s.member = b;
    }
    Linetool1 = MakeLine(Pictool, QRect(Twips(5490), Twips(150), 1, Twips(750)), Colors().LineColor);
    Linetool1->setObjectName(QStringLiteral("Linetool1"));
    Linetool2 = MakeLine(Pictool, QRect(Twips(7425), Twips(150), 1, Twips(750)), Colors().LineColor);
    Linetool2->setObjectName(QStringLiteral("Linetool2"));

    connect(ButtnNew, &HvButton::Click, this, &DataRecord::ButtnNew_Click);
    connect(ButtnEnable, &HvButton::Click, this, &DataRecord::ButtnEnable_Click);
    connect(ButtnDel, &HvButton::Click, this, &DataRecord::ButtnDel_Click);
    connect(ButtnPrint, &HvButton::Click, this, &DataRecord::ButtnPrint_Click);
    connect(ButtnClear, &HvButton::Click, this, &DataRecord::ButtnClear_Click);
    connect(ButtnSave, &HvButton::Click, this, &DataRecord::ButtnSave_Click);
    connect(Buttnmbzr, &HvButton::Click, this, &DataRecord::Buttnmbzr_Click);
    connect(ButtnSwmb, &HvButton::Click, this, &DataRecord::ButtnSwmb_Click);
    connect(ButtnBack, &HvButton::Click, this, &DataRecord::ButtnBack_Click);
}

void DataRecord::BuildDataPanel()
{
    Picdata = new PictureBox(this);
    Picdata->setObjectName(QStringLiteral("Picdata"));
    Picdata->setGeometry(Twips(60), kPanelTop, kDataWidth, height() - kPanelTop - kBottomHeight);
    PicdataLine = MakeLine(Picdata, QRect(0, Picdata->height() - 1, Picdata->width(), 1), Colors().LineColor);
    PicdataLine->setObjectName(QStringLiteral("PicdataLine"));
    Picdata->SetRedrawHandler([this](PictureBox *box) { DrawPanelSideBorders(box, PicdataLine, Colors()); });

    auto textBox = [this](const char *name) {
        auto *t = new HvTextBox(Picdata);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    auto combo = [this](QWidget *parent, const char *name) {
        auto *c = new ComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    Text1 = textBox("Text1");
    Text2 = textBox("Text2");
    Text3 = combo(Picdata, "Text3");
    Text4 = textBox("Text4");
    ComboAge = combo(Picdata, "ComboAge");
    Text5 = textBox("Text5");
    Text6 = combo(Picdata, "Text6");
    Text7 = combo(Picdata, "Text7");
    Text17 = textBox("Text17");
    Text8 = textBox("Text8");
    Text18 = textBox("Text18");
    Text9 = textBox("Text9");
    Text10 = textBox("Text10");
    Text12 = combo(Picdata, "Text12");
    Text11 = combo(Picdata, "Text11");
    Text13 = textBox("Text13");

    // One row of the panel. The label number is the index in labels_, through which
    // LoadFieldCaptions later replaces the caption; required picks the caption colour and checks
    // nothing.
    struct Row {
        QWidget *field;
        int label;
        const char *caption;
        bool required;
    };
    const Row rows[] = {
        {Text1, 1, "CT   号", true},      {Text2, 2, "病人姓名", true},   {Text3, 3, "性　　别", true},
        {Text4, 4, "年　　龄", true},     {Text5, 5, "联系方式", false},  {Text6, 6, "科　　室", false},
        {Text7, 7, "申请医师", false},    {Text17, 32, "床　　号", false}, {Text8, 8, "住 院 号", false},
        {Text18, 33, "门 诊 号", false},  {Text9, 9, "检查日期", true},   {Text10, 10, "检查次数", true},
        {Text12, 12, "报告医师", true},   {Text11, 11, "复核医师", false}, {Text13, 13, "收费金额", false},
    };
    int top = 30;
    for (const Row &r : rows) {
        auto *label = new QLabel(QString::fromUtf8(r.caption), Picdata);
        label->setObjectName(QStringLiteral("Label%1").arg(r.label));
        label->setFont(FieldFont());
        SetTextColor(label, r.required ? kRequiredCaption : kOptionalCaption);
        label->setGeometry(6, top + 3, Twips(1200) - 6, 18);
        labels_[r.label] = label;
        // The age row holds two controls: the number gets a short box, and ComboAge with the unit
        // follows 2 pixels after it. ComboAge has no label of its own, so it is not in the table.
        const int width = r.field == Text4 ? Twips(660) : Twips(1455);
        r.field->setGeometry(Twips(1200), top, width, 22);
        if (r.field == Text4)
            ComboAge->setGeometry(Twips(1200) + width + 2, top, Twips(735) - 2, 22);
        top += Twips(388);
    }
}

void DataRecord::BuildPages()
{
    Pictitle = new PictureBox(this);
    Pictitle->setObjectName(QStringLiteral("Pictitle"));
    const int pageLeft = Twips(60) + kDataWidth + 4;
    Pictitle->setGeometry(pageLeft, kPanelTop, 650, kTitleHeight);
    Buttninfo = new HvButton(Pictitle);
    Buttninfo->setObjectName(QStringLiteral("Buttninfo"));
    Buttninfo->SetCaption(QStringLiteral("报告信息"));
    Buttninfo->setGeometry(0, 0, 200, Twips(360));
    Buttnpic = new HvButton(Pictitle);
    Buttnpic->setObjectName(QStringLiteral("Buttnpic"));
    Buttnpic->SetCaption(QStringLiteral("图像信息"));
    Buttnpic->setGeometry(200, 0, 200, Twips(360));
    for (HvButton *b : {Buttninfo, Buttnpic}) {
        b->setFont(SongFont(10.5, true));
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(Buttninfo, &HvButton::Click, this, &DataRecord::Buttninfo_Click);
    connect(Buttnpic, &HvButton::Click, this, &DataRecord::Buttnpic_Click);

    const int pageTop = kPanelTop + kTitleHeight;
    // Page 0: report texts and the phrase panel.
    Picdata2 = new PictureBox(this);
    Picdata2->setObjectName(QStringLiteral("Picdata2"));
    Picdata2->setGeometry(pageLeft, pageTop, 650, height() - pageTop - kBottomHeight);
    Picdata2->SetRedrawHandler([this](PictureBox *) { ResizePicdata2(); });
    auto pageLabel = [this](int number, const char *caption, bool required) {
        auto *label = new QLabel(QString::fromUtf8(caption), Picdata2);
        label->setObjectName(QStringLiteral("Label%1").arg(number));
        label->setFont(FieldFont());
        SetTextColor(label, required ? kRequiredCaption : kOptionalCaption);
        labels_[number] = label;
        return label;
    };
    // Exactly one of combo and box is set in a row; it decides which kind of control is made and
    // receives the pointer to it.
    const struct {
        int label;
        const char *caption;
        bool required;
        ComboBox **combo;
        MultiLineTextBox **box;
        const char *name;
    } pageFields[] = {
        {18, "检查部位", true, &Combopart, nullptr, "Combopart"}, {34, "造 影 剂", false, &Text19, nullptr, "Text19"},
        {16, "序   列", false, &Text14, nullptr, "Text14"},       {14, "扫描方式", false, &Combojs, nullptr, "Combojs"},
        {15, "MR 征象", true, nullptr, &Text15, "Text15"},       {17, "诊断意见", true, nullptr, &Text16, "Text16"},
    };
    for (const auto &f : pageFields) {
        pageLabel(f.label, f.caption, f.required);
        QWidget *w = f.combo ? static_cast<QWidget *>(*f.combo = new ComboBox(Picdata2))
                             : static_cast<QWidget *>(*f.box = new MultiLineTextBox(Picdata2));
        w->setObjectName(QString::fromLatin1(f.name));
    }
    for (MultiLineTextBox *t : {Text15, Text16})
        t->SetScrollBars(MultiLineTextBox::vbVertical);

    PicmcRect = new PictureBox(Picdata2);
    PicmcRect->setObjectName(QStringLiteral("PicmcRect"));
    PicmcRect->setGeometry(1, 430, 648, 120);
    PicmcRect->SetRedrawHandler([this](PictureBox *) { ResizePicmcRect(); });
    Picmc = new QWidget(PicmcRect);
    Picmc->setObjectName(QStringLiteral("Picmc"));
    Picmc->setGeometry(0, 22, PicmcRect->width(), PicmcRect->height() - 22);
    Picmc->setAutoFillBackground(true);
    Piczymc = new QWidget(Picmc);
    Piczymc->setObjectName(QStringLiteral("Piczymc"));
    // Height 0 means no phrases are shown; LockAfterSave returns the panel to this state.
    Piczymc->setGeometry(0, 0, Picmc->width(), 0);
    for (int k = 0; k < int(Labelzych.size()); ++k) {
        auto *l = new QLabel(Piczymc);
        l->setObjectName(QStringLiteral("Labelzych%1").arg(k));
        l->setCursor(Qt::PointingHandCursor);
        Labelzych[k] = l;
    }
    butnCKup = new HvButton(PicmcRect);
    butnCKup->setObjectName(QStringLiteral("butnCKup"));
    butnCKup->SetCaption(QStringLiteral("▲"));
    butnCKdown = new HvButton(PicmcRect);
    butnCKdown->setObjectName(QStringLiteral("butnCKdown"));
    butnCKdown->SetCaption(QStringLiteral("▼"));
    for (HvButton *b : {butnCKup, butnCKdown}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }

    // Page 1: the series tree and the capture button; the viewer sits left.
    Picpic = new PictureBox(this);
    Picpic->setObjectName(QStringLiteral("Picpic"));
    Picpic->setGeometry(pageLeft, pageTop, 650, height() - pageTop - kBottomHeight);
    Picpic->SetRedrawHandler([this](PictureBox *) { ResizePicpic(); });
    // The viewer panel may be missing. Then a bare tree and tool box stand in, so TreeView1 and
    // Picdcmtool exist either way. ViewerPanelClear is set in the first branch alone and has to be
    // tested before a call, as EmptyImagePart does.
    ViewerPanel = CreateDicomViewerPanel(Picpic);
    if (ViewerPanel) {
        ViewerPanel->setGeometry(Picpic->rect());
        TreeView1 = ViewerPanel->TreeView1();
        Picdcmtool = ViewerPanel->Picdcmtool();
        ezDICOMX1 = ViewerPanel->ezDICOMX1();
        buttnbz = ViewerPanel->buttnbz();
        ezDICOMX1->setGeometry(1, 1, 541, 541);
        // The capture button stands above the panel's own tools.
        ViewerPanel->SetToolTop(40);
        ViewerPanelClear = [this] {
            ezDICOMX1->SetDicomFileName(QString());
            ClearBadge(buttnbz);
        };
    } else {
        TreeView1 = new TreeView(Picpic);
        TreeView1->setObjectName(QStringLiteral("TreeView1"));
        TreeView1->SetImageList(DicomTreeImages());
        Picdcmtool = new PictureBox(Picpic);
        Picdcmtool->setObjectName(QStringLiteral("Picdcmtool"));
    }
    TreeView1->setGeometry(547, 4, 100, 262);
    Picdcmtool->setGeometry(547, 270, 100, 268);
    Addpic = new HvButton(Picdcmtool);
    Addpic->setObjectName(QStringLiteral("Addpic"));
    Addpic->SetCaption(QStringLiteral("截图(F9)"));
    Addpic->SetKeys(QStringLiteral("C"));
    Addpic->setFont(SongFont(9));
    Addpic->setGeometry(8, 8, 84, 26);
    connect(Addpic, &HvButton::Click, this, &DataRecord::Addpic_Click);
    PicpicLine2 = MakeLine(Picpic, QRect(545, 1, 1, 540), Colors().LineColor);
    PicpicLine2->setObjectName(QStringLiteral("PicpicLine2"));
    PicpicLine3 = MakeLine(Picpic, QRect(547, 267, 100, 1), Colors().LineColor);
    PicpicLine3->setObjectName(QStringLiteral("PicpicLine3"));
    PicpicLine4 = MakeLine(Picpic, QRect(1, 542, 544, 1), Colors().LineColor);
    PicpicLine4->setObjectName(QStringLiteral("PicpicLine4"));
    Picpic->hide();

    // The editor starts locked. As EditMode looks at Text1, this loop also sets the starting mode:
    // saving, clearing and capturing are refused until the fields are enabled.
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Text2, Text3, Text4, ComboAge, Text5, Text6, Text7,
                                                       Text17, Text8, Text18, Text9, Text10, Text12, Text11, Text13,
                                                       Combopart, Text19, Text14, Combojs, Text15, Text16}) {
        w->setFont(FieldFont());
        if (qobject_cast<HvTextBox *>(w))
            SetTextColor(w, kInputColor);
        w->setEnabled(false);
    }
    for (ComboBox *c : {Text3, ComboAge, Text6, Text7, Text11, Text12, Text14, Text19, Combopart, Combojs})
        c->SetForeColor(kInputColor);
    for (MultiLineTextBox *t : {Text15, Text16})
        t->SetForeColor(kInputColor);
}

void DataRecord::BuildImagePanel()
{
    RptPictureBox = new PictureBox(this);
    RptPictureBox->setObjectName(QStringLiteral("RptPictureBox"));
    RptPictureBox->setGeometry(width() - kSlotWidth - 4, kPanelTop, kSlotWidth, height() - kPanelTop - kBottomHeight);
    RptPictureBoxLine =
        MakeLine(RptPictureBox, QRect(0, RptPictureBox->height() - 1, RptPictureBox->width(), 1), Colors().LineColor);
    RptPictureBoxLine->setObjectName(QStringLiteral("RptPictureBoxLine"));
    RptPictureBox->SetRedrawHandler([this](PictureBox *box) { DrawPanelSideBorders(box, RptPictureBoxLine, Colors()); });

    ButtnPicDel = new HvButton(RptPictureBox);
    ButtnPicDel->setObjectName(QStringLiteral("ButtnPicDel"));
    ButtnPicDel->SetCaption(QStringLiteral("删除"));
    ButtnPicDel->SetTipText(QStringLiteral("删除"));
    ButtnPicDel->setGeometry(Twips(210), 23, Twips(900), 19);
    ButtnPicDcm = new HvButton(RptPictureBox);
    ButtnPicDcm->setObjectName(QStringLiteral("ButtnPicDcm"));
    ButtnPicDcm->SetCaption(QStringLiteral("DCM"));
    ButtnPicDcm->SetTipText(QStringLiteral("查看相关DCM文件"));
    ButtnPicDcm->setGeometry(Twips(1230), 23, Twips(900), 19);
    for (HvButton *b : {ButtnPicDel, ButtnPicDcm}) {
        b->setFont(SongFont(9));
        b->setEnabled(false);
    }
    const int slotLeft = (kSlotWidth - Twips(1980)) / 2;
    for (int i = 0; i < ReportPos::kImageSlots; ++i) {
        // Slots follow at steps of 2040 twips and are 1980 high, so 60 twips stay free between two
        // of them for the frames.
        const int top = 49 + i * Twips(2040);
        auto *frame = new QFrame(RptPictureBox);
        frame->setObjectName(QStringLiteral("ShapeSelR%1").arg(i));
        frame->setGeometry(slotLeft - 2, top - 2, Twips(2025) + 1, Twips(2025) + 1);
        frame->setFrameShape(QFrame::Box);
        frame->setLineWidth(2);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        frame->setPalette(pal);
        frame->hide();
        ShapeSelR[i] = frame;
        // The slot's sunken edge, as the designed picture box has.
        auto *edge = new QFrame(RptPictureBox);
        edge->setGeometry(slotLeft - 1, top - 1, Twips(1980) + 2, Twips(1980) + 2);
        edge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        edge->setLineWidth(1);
        // Made after the edge: later siblings lie on top, so the picture covers the inside of the
        // edge and leaves its border showing.
        auto *pic = new PictureBox(RptPictureBox);
        pic->setObjectName(QStringLiteral("Picload%1").arg(i));
        pic->setGeometry(slotLeft, top, Twips(1980), Twips(1980));
        pic->setProperty("Tag", QString());
        Picload[i] = pic;
        // Two hidden line edits hold the slot's DICOM path and frame; ButtnSave_Click reads both
        // into the save request.
        for (auto *box : {&Txtdicompic[i], &Txtdicomxh[i]}) {
            *box = new QLineEdit(RptPictureBox);
            (*box)->hide();
        }
        Txtdicompic[i]->setObjectName(QStringLiteral("Txtdicompic%1").arg(i));
        Txtdicomxh[i]->setObjectName(QStringLiteral("Txtdicomxh%1").arg(i));
        frame->raise();   // the selection frame lies over the slot's edge
    }
}

void DataRecord::BuildBottom()
{
    Picbottom = new PictureBox(this);
    Picbottom->setObjectName(QStringLiteral("Picbottom"));
    Picbottom->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
    Picbottom->SetRedrawHandler([this](PictureBox *) { PaintBottomBar(); });
}

// --- fields ---------------------------------------------------------------

QWidget *DataRecord::FieldWidget(EditorField field) const
{
    // The one place that ties a field number to its control. FieldText, SetFieldText, Fields and
    // SetFieldsEnabled go through it, so a new field needs a case here; SetFieldsEnabled uses the
    // result without a null test.
    switch (field) {
    case F::Text1: return Text1;
    case F::Text2: return Text2;
    case F::Text3: return Text3;
    case F::Text4: return Text4;
    case F::ComboAge: return ComboAge;
    case F::Text5: return Text5;
    case F::Text6: return Text6;
    case F::Text7: return Text7;
    case F::Text17: return Text17;
    case F::Text8: return Text8;
    case F::Text18: return Text18;
    case F::Text9: return Text9;
    case F::Text10: return Text10;
    case F::Text12: return Text12;
    case F::Text11: return Text11;
    case F::Text13: return Text13;
    case F::Combopart: return Combopart;
    case F::Text19: return Text19;
    case F::Text14: return Text14;
    case F::Combojs: return Combojs;
    case F::Text15: return Text15;
    case F::Text16: return Text16;
    default: return nullptr;
    }
}

// qobject_cast gives null for another type and for a null widget, so a field with no control reads
// as empty text.
QString DataRecord::FieldText(EditorField field) const
{
    QWidget *w = FieldWidget(field);
    if (auto *t = qobject_cast<HvTextBox *>(w))
        return t->Text();
    if (auto *c = qobject_cast<ComboBox *>(w))
        return c->Text();
    if (auto *m = qobject_cast<MultiLineTextBox *>(w))
        return m->Text();
    return QString();
}

void DataRecord::SetFieldText(EditorField field, const QString &text)
{
    QWidget *w = FieldWidget(field);
    if (auto *t = qobject_cast<HvTextBox *>(w))
        t->SetText(text);
    else if (auto *c = qobject_cast<ComboBox *>(w))
        c->SetText(text);
    else if (auto *m = qobject_cast<MultiLineTextBox *>(w))
        m->SetText(text);
}

// A snapshot by field number. ButtnSave_Click takes it once, so the check, the stored report and
// the worklist row work from the same texts.
ReportFields DataRecord::Fields() const
{
    ReportFields f;
    for (int i = 0; i < kEditorFieldCount; ++i)
        f.values[i] = FieldText(EditorField(i));
    return f;
}

void DataRecord::SetFieldsEnabled(bool enabled)
{
    // Text12, the report doctor, stays disabled as BuildPages left it, so the user cannot change
    // the name that Modify and Delete compare with the session's user.
    for (int i = 0; i < kEditorFieldCount; ++i)
        if (EditorField(i) != F::Text12)
            FieldWidget(EditorField(i))->setEnabled(enabled);
}

// Text1 stands for the other fields, since they are switched together; enabling or disabling it on
// its own would change the mode of the whole editor.
bool DataRecord::EditMode() const { return Text1->isEnabled(); }

// --- load -----------------------------------------------------------------

void DataRecord::Form_Load()
{
    ApplyTheme();
    for (const char *unit : {"岁", "月", "天"})
        ComboAge->AddItem(QString::fromUtf8(unit));
    ComboAge->SetText(QStringLiteral("岁"));   // the design's text
    Text3->AddItem(QStringLiteral("男"));
    Text3->AddItem(QStringLiteral("女"));
    Text3->SetText(QStringLiteral("男"));
    for (QLabel *l : Labelzych)
        l->clear();
    // Without right 5 the command is off from the start; SetEditingButtons asks for the same right
    // when it turns the buttons on.
    if (!Session().UserRights[5])
        ButtnSwmb->setEnabled(false);
    const QString options = ProgramFile(QStringLiteral("options.ini"));
    dicomFolder_ = ReadIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), options);
    if (ViewerPanel)
        ViewerPanel->SetReceiveDir(dicomFolder_);
    LoadFieldCaptions();
    LoadLists();
    // The defaults apply whatever the lists did: without them no report
    // could be saved (Text12 cannot be typed in).
    Text12->SetText(Session().CurrentUserName);
    Text9->SetText(TodayText());
    Text10->SetText(QStringLiteral("1"));
    machineName_ = ReadIniString(QStringLiteral("system"), QStringLiteral("machine"), QString(), options);

    // The editor's own change rules.
    connect(Text6, &ComboBox::Change, this, [this] { FillDoctors(QString(), true); });
    // Choosing a department narrows the doctors to it by the id stored as item data, whereas a
    // change of the text brings back the full list, as typed text has no id. The rules are
    // connected after the lists and defaults are set, so that filling them does not run the rules.
    connect(Text6, &ComboBox::Click, this, [this] {
        const int i = Text6->ListIndex();
        if (i >= 0)
            FillDoctors(QString::number(Text6->ItemData(i)), false);
    });
    // The tag follows the text of the box, so a later choice from the list is added to what was
    // typed.
    connect(Combopart, &ComboBox::Change, this, [this] { Combopart->SetTag(Combopart->Text()); });
    connect(Combopart, &ComboBox::Click, this, [this] {
        const int i = Combopart->ListIndex();
        if (i < 0)
            return;
        const QString chosen = Combopart->List(i);
        // Choosing adds to the parts already there: with "A" in the tag, picking "B" puts "A,B"
        // into box and tag, and with an empty tag both get "B" alone.
        const QString remembered = Combopart->Tag();
        const QString text = remembered.isEmpty() ? chosen : remembered + QLatin1Char(',') + chosen;
        Combopart->SetText(text);
        Combopart->SetTag(text);
    });
    // Enter moves on from each single-line field.
    for (HvTextBox *t : {Text1, Text2, Text4, Text5, Text8, Text9, Text10, Text13, Text17, Text18})
        connect(t, &HvTextBox::KeyPress, this, [this](int key) {
            if (key == 13)
                focusNextChild();
        });
    for (ComboBox *c : {Text3, ComboAge, Text6, Text7, Text11, Text12, Text19, Combopart, Combojs})
        connect(c, &ComboBox::KeyPress, this, [this](int key) {
            if (key == 13)
                focusNextChild();
        });
    connect(Text14, &ComboBox::GotFocus, this, [this] { SetPhraseTarget(QStringLiteral("Text14")); });
    connect(Text15, &MultiLineTextBox::GotFocus, this, [this] { SetPhraseTarget(QStringLiteral("Text15")); });
    connect(Text16, &MultiLineTextBox::GotFocus, this, [this] { SetPhraseTarget(QStringLiteral("Text16")); });
}

void DataRecord::LoadFieldCaptions()
{
    // An empty table keeps the built-in captions in silence; a failed read or a wrong row count
    // keeps them with a message.
    const QueryResult r = ListTableStore(ItemCaptionsTable()).ReadRows();
    if (r.errorNumber == kErrNoRows)
        return;
    if (!r.ok()) {
        MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
        return;
    }
    if (r.data->RecordCount() != ReportPos::kReportItems) {
        MsgBox(QStringLiteral("打印项目设置错误"), Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
        return;
    }
    // The label number that gets the caption of each row: the eighth row goes to label 32, the
    // ninth to label 8. Matching is by position alone, so this order must agree with the order of
    // the table.
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 32, 8, 33, 9, 10, 12, 11, 13, 34, 18, 14, 15, 17, 16};
    r.data->MoveFirst();
    for (int label : order) {
        if (r.data->EOF_())
            break;
        if (QLabel *l = Label(label))
            l->setText(r.data->Fields(1).toString());
        r.data->MoveNext();
    }
}

void DataRecord::LoadLists()
{
    // Field 1 of each row is an entry; field 0 of a department its item data.
    struct List {
        std::function<QueryResult()> read;
        QVector<ComboBox *> boxes;
        bool itemData;
    };
    const auto dictionary = [](Dictionary which) { return [which] { return DictionaryStore(which)->ReadRows(); }; };
    const List lists[] = {
        {dictionary(Dictionary::Departments), {Text6}, true},
        {[] { return UserAccountStore()->ReadRows(); }, {Text11, Text12}, false},
        {ReadDoctors, {Text7}, false},
        {dictionary(Dictionary::ScanTechniques), {Combojs}, false},
        {dictionary(Dictionary::ScanSequences), {Text14}, false},
        {[] { return ListTableStore(BodyPartsTable()).ReadRows(); }, {Combopart}, false},
        {dictionary(Dictionary::ContrastAgents), {Text19}, false},
    };
    // Each list loads on its own; only the first failure is shown.
    bool shown = false;
    for (const List &l : lists) {
        const QueryResult r = l.read();
        if (!r.ok()) {
            // A list with no rows is skipped without a message. A real failure leaves its boxes
            // unfilled, and the next list is still read.
            if (MessageIsError(r) && !shown) {
                MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
                shown = true;
            }
            continue;
        }
        for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext()) {
            const QString item = r.data->Fields(1).toString();
            for (ComboBox *box : l.boxes) {
                box->AddItem(item);
                // The id belongs to the entry just added, hence ListCount() - 1. Text that is no
                // number is stored as 0.
                if (l.itemData)
                    box->SetItemData(box->ListCount() - 1, r.data->Fields(0).toString().trimmed().toInt());
            }
        }
    }
}

// The read comes before the Clear: on an error the old choices remain, while a department without
// doctors empties the list. departmentId is not used when allDoctors is true.
void DataRecord::FillDoctors(const QString &departmentId, bool allDoctors)
{
    const QueryResult r = allDoctors ? ReadDoctors() : ReadDoctorsOfDepartment(departmentId);
    if (MessageIsError(r)) {
        MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
        return;
    }
    Text7->Clear();
    if (!r.ok())
        return;
    for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext())
        Text7->AddItem(r.data->Fields(1).toString());
}

// --- theme and panels -----------------------------------------------------

void DataRecord::ApplyTheme()
{
    SetWindowBackColor(this, Colors().FormBackColor);
    Pictitle->SetBackColor(u32(Colors().FormBackColor));
    Pictool->SetBackColor(u32(Colors().ToolbarBackColor));
    for (PictureBox *p : {Picpic, Picdata, Picdata2, RptPictureBox})
        p->SetBackColor(u32(Colors().PanelBackColor));
    SetWindowBackColor(Picmc, Colors().PanelBackColor);
    SetLineColor(Linetool1, u32(Colors().LineColor));
    SetLineColor(Linetool2, u32(Colors().LineColor));
    for (PictureBox *p : Picload)
        p->SetBackColor(u32(Colors().PanelBackColor));
    DrawToolbarLine(Pictool, Colors());
    PaintDataHeader();
    SetLineColor(PicdataLine, u32(Colors().LineColor));
    PaintImageHeader();
    SetLineColor(RptPictureBoxLine, u32(Colors().LineColor));
    PaintBottomBar();
    for (QWidget *line : {PicpicLine2, PicpicLine3, PicpicLine4})
        SetLineColor(line, u32(Colors().LineColor));
    for (HvButton *b : ToolbarButtons())
        ApplyToolbarButtonColors(b, Colors());
    for (HvButton *b : {Addpic, ButtnPicDel, ButtnPicDcm})
        ApplyDialogButtonColors(b, Colors());
    for (HvButton *b : {Buttninfo, Buttnpic}) {
        b->setBordercolor(Colors().LineColor);
        b->setColorfdown(Colors().ButtonTextColor);
        b->setColorfmove(Colors().ButtonTextColor);
        b->setColorfnormal(Colors().ButtonTextColor);
    }
    // Both pages paint their borders in redraw handlers, ResizePicdata2 and ResizePicpic; asking
    // for a redraw brings in the new line colour.
    Picdata2->Redraw();
    Picpic->Redraw();
}

void DataRecord::PaintDataHeader() { PaintCaptionBand(Picdata, QStringLiteral("基本信息"), true, Colors()); }

void DataRecord::PaintImageHeader()
{
    PaintCaptionBand(RptPictureBox, QStringLiteral("报告图像"), true, Colors());
    const int w = RptPictureBox->ScaleWidth();
    RptPictureBox->Line(0, 2 * Colors().BarHeight + 1, w, 2 * Colors().BarHeight + 1, 0xC0C0C0);
    RptPictureBox->Line(0, 2 * Colors().BarHeight + 2, w, 2 * Colors().BarHeight + 2, 0xFFFFFF);
}

void DataRecord::PaintBottomBar()
{
    PictureBox *box = Picbottom;
    const int w = box->ScaleWidth(), h = box->ScaleHeight();
    box->SetForeColor(u32(Colors().FormBackColor));
    // Rows 0 to 3 take the form's colour, so the bar seems to begin at the line on row 4; the
    // gradient is given the remaining h - 5 rows.
    for (int y = 0; y <= 3; ++y)
        box->Line(0, y, w, y);
    box->SetForeColor(u32(Colors().LineColor));
    box->Line(0, 4, w, 4);
    PaintBandGradient(box, Colors().StatusColorB, Colors().StatusColorA, 0, h - 5, 5);
    box->update();
}

// Redraw handler of page 0: draws the border, then places the phrase panel and the fields.
// Positions are worked out from the present width and height, not from the previous layout, so
// repeated calls do not drift.
void DataRecord::ResizePicdata2()
{
    PictureBox *box = Picdata2;
    const int w = box->ScaleWidth(), h = box->ScaleHeight();
    box->Cls();
    box->SetForeColor(u32(Colors().LineColor));
    // The top border starts at 198, which leaves it open under the first tab, 200 wide, so tab and
    // page look joined. ResizePicpic leaves its gap from 203 to 400, under the second tab.
    box->Line(198, 0, w, 0);
    box->Line(0, 0, 0, h - 1);
    box->Line(0, h - 1, w, h - 1);
    box->Line(w - 1, 0, w - 1, h);
    if (w > 1) {
        PicmcRect->resize(w - 2, PicmcRect->height());
        Picmc->resize(PicmcRect->width(), Picmc->height());
        Piczymc->resize(PicmcRect->width(), Piczymc->height());
    }
    // Skipped when the page is too low, which would give a tiny or negative height. With the panel
    // at y 430 and h = 600 the height becomes 169, so it ends at row 598 and the border on row 599
    // stays visible.
    if (PicmcRect->y() + 24 < h) {
        PicmcRect->resize(PicmcRect->width(), h - PicmcRect->y() - 1);
        Picmc->resize(Picmc->width(), std::max(0, PicmcRect->height() - Twips(330)));
    }
    // The text fields follow the page's width.
    const int labelWidth = 76, gap = 8;
    // At w = 650, half is (650 - 16) / 2 = 317 and a field is 317 - 76 - 8 = 233 wide; the second
    // column starts at 8 + 317 = 325. The minimums keep the widths positive on a narrow page,
    // where fields may then run past its edge.
    const int half = std::max(120, (w - 2 * gap) / 2);
    const int fieldWidth = std::max(60, half - labelWidth - gap);
    struct Line {
        int label;
        QWidget *field;
        int x, y;
    };
    const Line lines[] = {{18, Combopart, gap, 8}, {34, Text19, gap + half, 8},
                          {16, Text14, gap, 36},   {14, Combojs, gap + half, 36}};
    for (const Line &l : lines) {
        Label(l.label)->setGeometry(l.x, l.y + 3, labelWidth, 18);
        l.field->setGeometry(l.x + labelWidth, l.y, fieldWidth, 22);
    }
    const int boxWidth = std::max(60, w - labelWidth - 2 * gap);
    Label(15)->setGeometry(gap, 66, labelWidth, 18);
    Text15->setGeometry(gap + labelWidth, 64, boxWidth, Twips(3420));
    Label(17)->setGeometry(gap, 64 + Twips(3420) + 8, labelWidth, 18);
    Text16->setGeometry(gap + labelWidth, 64 + Twips(3420) + 6, boxWidth, Twips(1860));
    butnCKdown->setGeometry(PicmcRect->width() - 22, 2, 18, 18);
    butnCKup->setGeometry(PicmcRect->width() - 42, 2, 18, 18);
}

void DataRecord::ResizePicmcRect()
{
    PicmcRect->SetBackColor(u32(Colors().FormBackColor));
    PaintCaptionBand(PicmcRect, QStringLiteral("智能词库"), false, Colors());
}

void DataRecord::ResizePicpic()
{
    PictureBox *box = Picpic;
    const int w = box->ScaleWidth(), h = box->ScaleHeight();
    box->Cls();
    box->SetForeColor(u32(Colors().LineColor));
    box->Line(0, 0, 203, 0);
    box->Line(400, 0, w, 0);
    box->Line(0, 0, 0, h - 1);
    box->Line(0, h - 1, w, h - 1);
    box->Line(w - 1, 0, w - 1, h - 1);
    if (ViewerPanel)
        ViewerPanel->resize(box->size());
    // The tree and the tools start at x 547; w - 548 lets them end just before the right border.
    // At w = 650 they are 102 wide and cover 547 to 648.
    if (w > 549) {
        Picdcmtool->resize(w - 548, Picdcmtool->height());
        TreeView1->resize(w - 548, TreeView1->height());
        PicpicLine3->resize(w - 548, 1);
    }
}

void DataRecord::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void DataRecord::Form_Resize()
{
    // A resize can arrive before the panels exist. Picbottom is the last panel made, so once it is
    // set the others are there too.
    if (!Picbottom)
        return;
    const int w = width(), h = height();
    Pictool->resize(w, Pictool->height());
    Picbottom->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    // Up to 9000 twips of width or 8000 of height the panels keep their last size rather than
    // shrink further. Above that the data and image panels keep their width, the page in the
    // middle takes what is left, and the image panel moves with its right edge.
    if (w > Twips(9000)) {
        const int pw = w - Picdata->width() - RptPictureBox->width() - Twips(230);
        Picpic->resize(pw, Picpic->height());
        Picdata2->resize(pw, Picdata2->height());
        Pictitle->resize(pw, Pictitle->height());
        RptPictureBox->move(Picpic->x() + pw + Twips(60), RptPictureBox->y());
    }
    if (h > Twips(8000)) {
        const int bottom = h - Picbottom->height();
        Picpic->resize(Picpic->width(), bottom - Picpic->y());
        Picdata2->resize(Picdata2->width(), bottom - Picpic->y());
        Picdata->resize(Picdata->width(), bottom - Picdata->y());
        RptPictureBox->resize(RptPictureBox->width(), bottom - RptPictureBox->y());
    }
}

// --- pages ----------------------------------------------------------------

void DataRecord::ShowPage()
{
    // Values of page_ other than 0 and 1 change nothing: the pages stay as they are and the tabs
    // keep their colours.
    if (page_ == 0) {
        Picdata2->show();
        Picpic->hide();
    } else if (page_ == 1) {
        Picpic->show();
        Picdata2->hide();
    } else {
        return;
    }
    ApplyTabColors();
}

void DataRecord::ApplyTabColors()
{
    HvButton *active = page_ == 1 ? Buttnpic : Buttninfo;
    HvButton *inactive = page_ == 1 ? Buttninfo : Buttnpic;
    // Normal, hover and pressed get the same colours, so a tab looks the same under the mouse; the
    // chosen page alone sets the two apart.
    const std::int32_t ap = ShiftColor(Colors().PanelBackColor, 10), at = ShiftColor(Colors().BandColorA, -20);
    const std::int32_t ip = ShiftColor(Colors().BandColorA, 60), it = ShiftColor(Colors().BandColorA, 5);
    active->setColorpnormal(ap);
    active->setColorpmove(ap);
    active->setColorpdown(ap);
    active->setColortnormal(at);
    active->setColortmove(at);
    active->setColortdown(at);
    inactive->setColorpnormal(ip);
    inactive->setColorpmove(ip);
    inactive->setColorpdown(ip);
    inactive->setColortnormal(it);
    inactive->setColortmove(it);
    inactive->setColortdown(it);
}

void DataRecord::Buttninfo_Click()
{
    if (page_ == 0)
        return;
    page_ = 0;
    ShowPage();
}

void DataRecord::Buttnpic_Click()
{
    if (page_ == 1)
        return;
    page_ = 1;
    ShowPage();
}

void DataRecord::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The starting page comes from the opening, so it has to be applied when the window is shown.
    ShowPage();
}

bool DataRecord::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ShowPage();
    return QDialog::event(event);
}

// Function keys are seen before the focused control, which still gets them.
bool DataRecord::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // The filter sees the whole application, so keys for other windows, such as a dialog opened
    // over the editor, are passed by.
    if (w->window() != this || !isVisible())
        return false;
    // A key a control ignores travels on to its parents as the same event:
    // it runs its command once, at the first of them.
    if (event->type() == QEvent::KeyRelease) {
        // A release ends the press. The mark has to go, because a later event object can be made
        // at the same address and would be taken for the one already handled.
        handledKey_ = nullptr;
        return false;
    }
    if (event == handledKey_)
        return false;
    handledKey_ = event;
    auto *key = static_cast<QKeyEvent *>(event);
    // Holding a key down runs its command once, not once per repeat.
    if (key->isAutoRepeat())
        return false;
    switch (key->key()) {
    case Qt::Key_F9:
        // F9 depends on the page, not on the button: outside edit mode Addpic_Click shows its
        // message. The other keys follow their button, so a disabled command cannot be reached by
        // its key.
        if (page_ == 1)
            Addpic_Click();
        break;
    case Qt::Key_F5:
        if (ButtnSave->isEnabled())
            ButtnSave_Click();
        break;
    case Qt::Key_F8:
        if (Buttnmbzr->isEnabled())
            Buttnmbzr_Click();
        break;
    case Qt::Key_F2:
        if (ButtnNew->isEnabled())
            ButtnNew_Click();
        break;
    default:
        break;
    }
    return false;
}

// --- slots ----------------------------------------------------------------

void DataRecord::ShowSlotPicture(int slot, const QString &path)
{
    PictureBox *box = Picload[slot];
    box->Cls();
    // The path is kept in Tag even if the file cannot be read as a picture; the slot then stays
    // blank.
    box->setProperty("Tag", path);
    if (!path.isEmpty()) {
        const QImage picture(path);
        if (!picture.isNull()) {
            QPainter p(&box->Image());
            p.drawImage(QRect(0, 0, box->ScaleWidth(), box->ScaleHeight()), picture);
        }
    }
    box->update();
}

// Brings each slot back to unused: picture, path, selection, DICOM reference and both flags. The
// flags go into the next save request, so leaving one set would pass an emptied slot as used or
// kept.
void DataRecord::ClearSlots()
{
    for (int i = 0; i < ReportPos::kImageSlots; ++i) {
        ShowSlotPicture(i, QString());
        ShapeSelR[i]->hide();
        Txtdicompic[i]->clear();
        Txtdicomxh[i]->clear();
        ImageSlotUsed[i] = false;
        KeepStoredImage[i] = false;
    }
    ButtnPicDel->setEnabled(false);
    ButtnPicDcm->setEnabled(false);
}

// Used by New and Delete to drop the images together with the study. The tree goes too, because
// ButtnSave_Click takes patientUid from its first node.
void DataRecord::EmptyImagePart()
{
    ClearSlots();
    TreeView1->Nodes().Clear();
    if (ViewerPanelClear)
        ViewerPanelClear();
}

void DataRecord::Addpic_Click()
{
    if (!EditMode()) {
        MsgBox(QStringLiteral("请在编辑状态下进行此操作"), Msg::OKOnly | Msg::Information, QStringLiteral("提示"));
        return;
    }
    if (CaptureToSlot)
        CaptureToSlot();
}

// --- commands -------------------------------------------------------------

void DataRecord::SetDefaults()
{
    for (int i = 0; i < kEditorFieldCount; ++i)
        SetFieldText(EditorField(i), QString());
    Text3->SetText(QStringLiteral("男"));
    ComboAge->SetText(QStringLiteral("岁"));
    Text9->SetText(TodayText());
    Text10->SetText(QStringLiteral("1"));
    Text12->SetText(Session().CurrentUserName);
    // With an old tag left, a part chosen next would be added to the text of the earlier report.
    Combopart->SetTag(QString());
}

// The tool bar of both editing states (after New report and Modify report).
void DataRecord::SetEditingButtons()
{
    // New, Modify, Delete and Print stay off until LockAfterSave turns them back on, Print by
    // right 0 and New by the kind of list.
    ButtnNew->setEnabled(false);
    ButtnEnable->setEnabled(false);
    ButtnDel->setEnabled(false);
    ButtnPrint->setEnabled(false);
    ButtnSave->setEnabled(true);
    Buttnmbzr->setEnabled(true);
    ButtnSwmb->setEnabled(Session().UserRights[5]);
    ButtnClear->setEnabled(true);
    Addpic->setEnabled(true);
}

// Starts an empty report: insert mode, no id, no baseline, no appointment. The fields are enabled
// before Text1 gets the focus, since Qt gives a disabled widget none.
void DataRecord::ButtnNew_Click()
{
    savebj_ = QStringLiteral("insert");
    updateId_.clear();
    ForgetSource();
    SetFieldsEnabled(true);
    SetDefaults();
    Text1->setFocus();
    EmptyImagePart();
    SetEditingButtons();
}

void DataRecord::ButtnEnable_Click()
{
    // Right 2 allows work on other users' reports; without it the report doctor shown in Text12
    // must be the session's user. ButtnDel_Click has the same test.
    if (!Session().UserRights[2] && Text12->Text() != Session().CurrentUserName) {
        MsgBox(QStringLiteral("你没有修改其他人所建报告的权限，操作取消"), Msg::OKOnly | Msg::Information,
               QStringLiteral("提示"));
        return;
    }
    SetFieldsEnabled(true);
    SetEditingButtons();
    savebj_ = QStringLiteral("update");
}

// Puts the fields back to their defaults but leaves the images, savebj_ and updateId_ alone, so a
// save afterwards still goes to the same report.
void DataRecord::ButtnClear_Click()
{
    if (!EditMode())
        return;
    SetDefaults();
    Text1->setFocus();
}

// Works in two halves: the checks and the question come first and can leave with nothing changed,
// then the rows are deleted and the worklist and editor follow. If DeleteReportRows fails, the
// editor keeps showing the report.
void DataRecord::ButtnDel_Click()
{
    if (updateId_.isEmpty()) {
        MsgBox(QStringLiteral("新建状态下不能删除报告记录"), Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"));
        return;
    }
    if (!Session().UserRights[2] && Text12->Text() != Session().CurrentUserName) {
        MsgBox(QStringLiteral("你没有删除其他人所建报告的权限，操作取消"), Msg::OKOnly | Msg::Information,
               QStringLiteral("提示"));
        return;
    }
    if (MsgBox(QStringLiteral("你将删除本报告,删除后将不能恢复,请确认是否删除?"), Msg::OKCancel,
               QStringLiteral("提示")) != Msg::OK)
        return;
    QStringList appointments;
    if (!DeleteReportRows(updateId_, &appointments))
        return;

    // The list is touched when the editor was opened to update it and a list was given. What
    // changes depends on the kind of list: the report's row goes, the selected study gets an empty
    // report id, or the appointments handed back by the delete are updated.
    if (updateTable_ && list_) {
        switch (Session().ListMode) {
        case Worklist::Reports:
            list_->RemoveSelectedRow();
            break;
        case Worklist::ReceivedStudies:
            list_->ShowSelectedStudyReport(QString());
            break;
        case Worklist::Appointments:
            // The appointment is open again.
            list_->ShowAppointmentsReported(appointments, false);
            break;
        default:
            break;
        }
    }

    // The window stays open but empty and locked. With updateId_ cleared a second delete stops at
    // the first check, and Modify, Delete and Print go off as no report is left to work on.
    SetFieldsEnabled(false);
    SetDefaults();
    Addpic->setEnabled(false);
    EmptyImagePart();
    updateId_.clear();
    ForgetSource();
    ButtnNew->setEnabled(Session().ListMode != Worklist::ReceivedStudies);
    ButtnEnable->setEnabled(false);
    ButtnDel->setEnabled(false);
    ButtnPrint->setEnabled(false);
}

void DataRecord::ButtnPrint_Click()
{
    if (InstalledPrinters().isEmpty()) {
        // A printing service that does not answer lists no printer either.
        MsgBox(NoPrinterText(QStringLiteral("未打印机，安装打印机后才能使用打印设置功能。")), Msg::OKOnly | Msg::Critical,
               QStringLiteral("错误"));
        return;
    }
    if (Text1->Text().isEmpty() || EditMode()) {
        MsgBox(QStringLiteral("新建状态或修改状态下不能进行此操作，请保存报告后打印"), Msg::OKOnly | Msg::Critical,
               QStringLiteral("错误"));
        return;
    }
    WindowArgs args{{QStringLiteral("OpenStatus"), QStringLiteral("datarecord")},
                    {QStringLiteral("HospitalName"), Session().HospitalName}};
    SetSessionArg(&args, Session());
    OpenWindowByName(QStringLiteral("Frmreport"), this, args);
}

void DataRecord::Buttnmbzr_Click()
{
    if (!EditMode()) {
        MsgBox(QStringLiteral("请在可编辑状态载入模板"), Msg::OKOnly | Msg::Information, QStringLiteral("提示"));
        return;
    }
    // Turns to page 0, where the fields stand that a template can fill.
    Buttninfo_Click();
    WindowArgs args{{QStringLiteral("OpenStatus"), QStringLiteral("load")}};
    SetSessionArg(&args, Session());
    OpenWindowByName(QStringLiteral("FrmMBmanager"), this, args);
}

void DataRecord::ButtnSwmb_Click()
{
    Buttninfo_Click();
    // The names here are arguments of the other window, not fields of this one: its Text1, Text2
    // and Text3 get the texts of Text14, Text15 and Text16. No edit mode is needed, as the fields
    // are just read.
    WindowArgs args{{QStringLiteral("OpenStatus"), QString()},
                    {QStringLiteral("Savebj"), QStringLiteral("insert")},
                    {QStringLiteral("Text1"), Text14->Text()},
                    {QStringLiteral("Text2"), Text15->Text()},
                    {QStringLiteral("Text3"), Text16->Text()}};
    SetSessionArg(&args, Session());
    OpenWindowByName(QStringLiteral("FrmMBmanager"), this, args);
}

namespace {
EditorField TemplateField(TemplateTargetControl control)
{
    switch (control) {
    case TemplateTargetControl::Combopart: return F::Combopart;
    case TemplateTargetControl::Text14: return F::Text14;
    case TemplateTargetControl::Text15: return F::Text15;
    case TemplateTargetControl::Text16: return F::Text16;
    }
    // A value outside the enum gives F::Count, for which FieldWidget has no control: reading then
    // gives an empty text and writing does nothing.
    return F::Count;
}
}  // namespace

QString DataRecord::TemplateTargetText(TemplateTargetControl control) const
{
    return FieldText(TemplateField(control));
}

void DataRecord::SetTemplateTargetText(TemplateTargetControl control, const QString &text)
{
    SetFieldText(TemplateField(control), text);
}

void DataRecord::ButtnBack_Click() { close(); }

// Check, store, then follow up. A failed check or a failed save leaves the editor in edit mode
// with the texts as typed; on success the id and baseline are updated before the worklist and the
// lock.
void DataRecord::ButtnSave_Click()
{
    if (!EditMode())
        return;
    const ReportFields fields = Fields();
    const ValidationFault fault = ValidateReportFields(fields);
    if (fault.check != 0) {
        MsgBox(fault.message, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
        // The page is turned before the focus is set, so the field in question is visible. Where
        // selectAll is set, the content is selected and can be typed over.
        if (fault.infoPage)
            Buttninfo_Click();
        if (fault.moveFocus) {
            QWidget *w = FieldWidget(fault.focus);
            w->setFocus(Qt::OtherFocusReason);
            if (fault.selectAll) {
                if (auto *t = qobject_cast<HvTextBox *>(w))
                    t->selectAll();
                else if (auto *c = qobject_cast<ComboBox *>(w)) {
                    c->SetSelStart(0);
                    c->SetSelLength(c->Text().size());
                }
            }
        }
        return;
    }

    SaveRequest r;
    r.fields = fields;
    // Anything but "update" counts as an insert, an empty savebj_ included.
    r.insert = savebj_ != QLatin1String("update");
    r.updateId = updateId_;
    r.machineName = machineName_;
    if (TreeView1->Nodes().Count() > 0) {
        // The first three characters of the key are a prefix and the rest is the number: "abc42"
        // gives 42. A key of three characters or fewer leaves patientUid as it was, and a rest
        // that is no number gives 0.
        const QString key = TreeView1->Nodes().Item(1)->Key();
        if (key.size() > 3)
            r.patientUid = key.mid(3).trimmed().toLongLong();
    }
    r.appointmentId = sourceAppointmentId_;
    r.updateTable = updateTable_;
    r.listMode = Session().ListMode;
    for (int i = 0; i < ReportPos::kImageSlots; ++i) {
        r.slotUsed[i] = ImageSlotUsed[i];
        r.keepStored[i] = KeepStoredImage[i];
        r.dicomPath[i] = Txtdicompic[i]->text();
        r.dicomFrame[i] = Txtdicomxh[i]->text();
    }
    // Points into this object, so it describes the old row for the call to SaveReport and not
    // beyond the SetBaseline below, which replaces that row.
    r.baseline = haveBaseline_ ? &baseline_ : nullptr;
    const SaveOutcome out = SaveReport(r);
    if (!out.saved)
        return;

    // A new report now has an id. savebj_ still says insert, but LockAfterSave ends edit mode and
    // Modify sets it to update, so the next save of this report does not insert it again.
    if (r.insert)
        updateId_ = QString::number(out.ctid);
    SetBaseline(out.stored);
    ApplyGridAfterSave(r.insert, out, fields);
    LockAfterSave();
}

// Carries the saved report over to the worklist, if one was given and is to be updated. A new
// report adds a row or is linked to its study or appointment there; a changed one refreshes its
// row, and that in the report list alone.
void DataRecord::ApplyGridAfterSave(bool inserted, const SaveOutcome &out, const ReportFields &f)
{
    WorklistSelection *list = list_;
    if (!updateTable_ || !list)
        return;
    // The report list's cells that the editor's fields give; the report date
    // and the id are set once, when the row joins the list.
    namespace R = Worklist::ReportColumn;
    // The age cell joins number and unit: "35" and "岁" give "35岁".
    const struct {
        int column;
        QString text;
    } fieldCells[] = {
        {R::ExamNumber, f[F::Text1]},       {R::PatientName, f[F::Text2]},
        {R::Sex, f[F::Text3]},              {R::Age, f[F::Text4] + f[F::ComboAge]},
        {R::Department, f[F::Text6]},       {R::ReportDoctor, f[F::Text12]},
        {R::Conclusion, f[F::Text16]},      {R::RequestingDoctor, f[F::Text7]},
        {R::InpatientNumber, f[F::Text8]},
    };
    if (inserted) {
        switch (Session().ListMode) {
        case Worklist::Reports: {
            QStringList cells(R::Count);
            for (const auto &cell : fieldCells)
                cells[cell.column] = cell.text;
            cells[R::ReportDate] = TodayText();
            cells[R::ReportId] = QString::number(out.ctid);
            list->AppendReport(cells);
            break;
        }
        case Worklist::ReceivedStudies:
            // The row is marked when the save says the link was made; the report itself is stored
            // either way.
            if (out.studyLinked)
                list->ShowSelectedStudyReport(QString::number(out.ctid));
            break;
        case Worklist::Appointments:
            if (out.appointmentLinked)
                list->ShowAppointmentsReported({sourceAppointmentId_.trimmed()}, true);
            break;
        default:
            break;
        }
    } else if (Session().ListMode == Worklist::Reports) {
        QMap<int, QString> refreshed;
        for (const auto &cell : fieldCells)
            refreshed.insert(cell.column, cell.text);
        list->RefreshSelectedRow(refreshed);
    }
}

// The state after a save: fields closed, Modify and Delete on. Print is turned on for right 0;
// without it the button keeps the off state from SetEditingButtons.
void DataRecord::LockAfterSave()
{
    SetFieldsEnabled(false);
    Addpic->setEnabled(false);
    ButtnNew->setEnabled(Session().ListMode != Worklist::ReceivedStudies);
    ButtnEnable->setEnabled(true);
    ButtnDel->setEnabled(true);
    if (Session().UserRights[0])
        ButtnPrint->setEnabled(true);
    ButtnSave->setEnabled(false);
    Buttnmbzr->setEnabled(false);
    ButtnSwmb->setEnabled(false);
    ButtnClear->setEnabled(false);
    for (QLabel *l : Labelzych)
        l->clear();
    Piczymc->resize(Piczymc->width(), 0);
}

// --- closing --------------------------------------------------------------

bool DataRecord::ConfirmClose()
{
    // An enabled save button stands for unsaved work. No comparison with the stored texts is made,
    // so opening a report for editing and changing nothing also asks. LockAfterSave switches the
    // button off.
    if (!ButtnSave->isEnabled())
        return true;
    if (MsgBox(QStringLiteral("报告未保存，是否保存？"), Msg::YesNo | Msg::Information, QStringLiteral("提示")) != Msg::Yes)
        return true;
    // Yes: stay open and save; the user closes again once it is saved.
    ButtnSave_Click();
    return false;
}

void DataRecord::closeEvent(QCloseEvent *event)
{
    // closing_ keeps the question from coming twice: QDialog::closeEvent calls reject on a visible
    // dialog, which would otherwise ask again.
    if (!closing_ && !ConfirmClose()) {
        event->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(event);
}

void DataRecord::reject()
{
    // Escape and the close box take the same road as the tool bar's close.
    if (!closing_ && !ConfirmClose())
        return;
    // Set before the base call, so a closeEvent that follows from it does not ask again.
    closing_ = true;
    QDialog::reject();
}
