/*
 * Lays out the print settings dialog, fills its controls from options.ini and writes them back in
 * a single save. The constructor only builds the controls, so Form_Load has to run before the
 * dialog is shown; ShowFrmprintset does both. Between load and save the widgets themselves hold
 * the settings, except the fonts and the rule colour, which live in Fonts and LineColor and are
 * changed through their own dialogs. Save validates first, then turns the controls into a list of
 * ini entries, and sets a file-wide flag that outlives the window and is what the caller gets
 * back.
 */
#include "frmprintset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "codepage.h"
#include "combobox.h"
#include "fonts.h"
#include "fontcolordialogs.h"
#include "hvbutton.h"
#include "icons.h"
#include "ini.h"
#include "msgbox.h"
#include "numeric.h"
#include "picturebox.h"
#include "reportprinter.h"
#include "reportrecord.h"
#include "smalldialog.h"
#include "templatestore.h"
#include "theme.h"
#include "twips.h"
#include "textcolors.h"

namespace {
// Kept outside the dialog because the window is deleted when it closes, while ShowFrmprintset
// still has to return the answer afterwards.
bool g_bset = false;
// Empty in normal use, which makes ShowFrmprintset wait in exec.
std::function<void(Frmprintset *)> g_runner;

// Row 0 of a picker is the "none" entry, so item k sits at row k and the usable rows are 1 to 23.
constexpr int kPickerItems = 23;     // the report items a picker lists
constexpr int kFootBytes = 143;      // what options.ini gives back of a value
const QString kNone = QStringLiteral("<无>");

// The shortest text that reads back as the same single value (10.5).
QString singleText(float v)
{
    // to_chars without a precision gives the shortest exact form and writes no terminating zero,
    // so the length comes from r.ptr: 10.5 fills four characters.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// Used for the font flags only; the print-images flag is stored as 1 or 0 instead.
QString truth(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// Puts the user back in a refused field with its text marked for overtyping. Focus given with
// OtherFocusReason does not select a line edit's text, hence the explicit call; a combo box
// without an edit field just gets the focus.
void selectAll(QWidget *w)
{
    w->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// Cuts a text to the bytes options.ini keeps of a value.
QString fitBytes(QString text, int bytes)
{
    // The limit counts code page 936 bytes, not characters, so the text is encoded again after
    // each cut. With a limit of 143, 72 Chinese characters of two bytes each make 144 bytes; one
    // is dropped and 142 remain.
    while (!text.isEmpty() && ToCodePage936(text).size() > bytes) {
        text.chop(1);
        // A character outside the basic plane takes two QChars. When the cut removed its low half,
        // the high half left at the end has to go as well.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}
} // namespace

bool Frmprintset::Bset() { return g_bset; }
void Frmprintset::ResetBset() { g_bset = false; }

// Installing an empty function brings back the normal modal run.
void SetFrmprintsetRunner(std::function<void(Frmprintset *)> runner) { g_runner = std::move(runner); }

// The colours are kept by reference and read again whenever a panel redraws, so the caller's
// SkinColors must outlive the dialog.
Frmprintset::Frmprintset(const SkinColors &colors, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      colors_(colors)
{
    BuildWindow();
}

// Loading and saving both take the path from here, so they work on the same file.
QString Frmprintset::IniFile() const { return ProgramFile(QStringLiteral("options.ini")); }

// Creates the controls at fixed twip positions and connects their clicks. No setting is read here;
// the connections are in place before Form_Load, which relies on the printer list's Click.
void Frmprintset::BuildWindow()
{
    setObjectName(QStringLiteral("Frmprintset"));
    setWindowTitle(QStringLiteral("打印设置"));
    setFont(SongFont(9));
    // Tall enough that the tool bar leaves the panels whole (they end at 7770 twips).
    QSize client = ClientSizeOfOuterTwips(10275, 8865);
    // The taller panels end at 120 + 7650 = 7770 twips. Reserving 7830 plus 975 for the tool bar
    // leaves a gap of 60 twips even where the window frame takes more of the outer height.
    client.setHeight(std::max(client.height(), Twips(7830) + Twips(975)));
    setFixedSize(client);

    auto box = [](const char *name, QWidget *parent, const QRect &r) {
        auto *b = new PictureBox(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(r);
        return b;
    };
    auto label = [](const QString &text, QWidget *parent, int x, int y) {
        auto *l = new QLabel(text, parent);
        l->move(Twips(x), Twips(y));
        // Only a position is given, so the label takes its size from its text.
        l->adjustSize();
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    auto edit = [](const char *name, QWidget *parent, const QRect &r) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(r);
        return e;
    };

    // Fonts.
    Picfont = box("Picfont", this, TwipsRect(120, 120, 3495, 3135));
    Picfont->SetBackColor(0x80000005);
    // The order is the font number: row n - 1 belongs to Fonts[n] and to section "font n" of the
    // ini file. Moving a row would make its button edit another font.
    const struct {
        const char *name;
        const char *caption;
        int x, y;
    } fontButtons[kReportFonts] = {
        {"A1Fontset", "医院名称字体", 120, 480}, {"B1Fontset", "报告名称字体", 120, 840},
        {"C1Fontset", "基本信息标题", 120, 1200}, {"C2Fontset", "基本信息    ", 1680, 1200},
        {"D1Fontset", "报告信息标题", 120, 1560}, {"D2Fontset", "报告信息    ", 1680, 1560},
        {"E1Fontset", "报告署名标题", 120, 1920}, {"E2Fontset", "报告署名    ", 1680, 1920},
        {"F1Fontset", "报告尾部注释", 120, 2280},
    };
    auto fontButton = [this](const char *name, const QString &caption, int x, int y) {
        auto *b = new HvButton(Picfont);
        b->setObjectName(QString::fromLatin1(name));
        b->SetCaption(caption);
        b->setFont(SongFont(9));
        b->setGeometry(TwipsRect(x, y, 1455, 300));
        b->setColorpnormal(0xFFFFFF);
        b->setColortnormal(0xFFFFFF);
        b->setColorpmove(0xE0E0E0);
        b->setColortmove(0xE0E0E0);
        b->setColorpdown(0xE0E0E0);
        b->setColortdown(0xE0E0E0);
        b->setBorderstyleout(0);
        b->setBorderstylemove(1);
        b->setBorderstyledown(1);
        return b;
    };
    // Fonts count from 1, so FontButtons[0] stays null. The lambda copies n, which gives each
    // button its own number.
    for (int n = 1; n <= kReportFonts; ++n) {
        const auto &f = fontButtons[n - 1];
        FontButtons[n] = fontButton(f.name, QString::fromUtf8(f.caption), f.x, f.y);
        connect(FontButtons[n], &HvButton::Click, this, [this, n] { ChooseFont(n); });
    }
    LineSet = fontButton("LineSet", QStringLiteral("报告横线颜色"), 120, 2640);
    connect(LineSet, &HvButton::Click, this, [this] { LineSet_Click(); });
    // A thin strip that shows the current LineColor; LoadSettingsIntoForm and LineSet_Click both
    // repaint it.
    Tlinecolor = new QLabel(Picfont);
    Tlinecolor->setObjectName(QStringLiteral("Tlinecolor"));
    Tlinecolor->setGeometry(TwipsRect(1800, 2760, 855, 30));
    Tlinecolor->setAutoFillBackground(true);

    // Printer.
    Picprinter = box("Picprinter", this, TwipsRect(120, 3315, 3495, 4455));
    Picprinter->SetBackColor(0x80000005);
    auto list = [this, label](const char *name, const QString &caption, int labelY, int y) {
        label(caption, Picprinter, 240, labelY);
        auto *c = new ComboBox(Picprinter, ComboBox::DropdownCombo);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(TwipsRect(1200, y, 2175, 300));
        c->SetBackColor(0xE0E0E0);
        return c;
    };
    cboPrinter = list("cboPrinter", QStringLiteral("打 印 机："), 525, 480);
    ComboPaper = list("ComboPaper", QStringLiteral("打印纸张："), 855, 817);
    ComboColor = list("ComboColor", QStringLiteral("颜色模式："), 1200, 1154);
    ComboDirection = list("ComboDirection", QStringLiteral("打印方向："), 1530, 1491);
    ComboQuality = list("ComboQuality", QStringLiteral("打印质量："), 1875, 1830);
    // The paper list depends on the printer, so a change of printer refills it. Code that selects
    // a paper must therefore select the printer first.
    connect(cboPrinter, &ComboBox::Click, this, [this] { PrinterListClick(cboPrinter, ComboPaper); });

    auto number = [&](const char *name, const QString &caption, int labelX, int labelY, int x, int y, int h) {
        label(caption, Picprinter, labelX, labelY);
        QLineEdit *e = edit(name, Picprinter, TwipsRect(x, y, 615, h));
        SetTextColors(e, 0x80000008, 0xE0E0E0);
        return e;
    };
    Ttop = number("Ttop", QStringLiteral("上边距："), 480, 2340, 1200, 2280, 300);
    Tleft = number("Tleft", QStringLiteral("左边距："), 1920, 2340, 2640, 2280, 300);
    Tbotton = number("Tbotton", QStringLiteral("下边距："), 480, 2670, 1200, 2617, 300);
    Tright = number("Tright", QStringLiteral("右边距："), 1920, 2670, 2640, 2617, 300);
    Thjj = number("Thjj", QStringLiteral("行距一："), 480, 3000, 1200, 2955, 300);
    Thjj2 = number("Thjj2", QStringLiteral("行距二："), 1920, 3000, 2640, 2955, 300);
    Tpicwidth = number("Tpicwidth", QStringLiteral("图像大小："), 1725, 3480, 2640, 3435, 270);
    Tzoom = number("Tzoom", QStringLiteral("预览倍数："), 1725, 3780, 2640, 3735, 270);
    Chkpic = new QCheckBox(QStringLiteral("是否打印图像"), Picprinter);
    Chkpic->setObjectName(QStringLiteral("Chkpic"));
    Chkpic->setGeometry(TwipsRect(240, 3450, 1455, 255));

    // The miniature sheet.
    Picrpt = box("Picrpt", this, TwipsRect(3670, 120, 6495, 7650));
    Picrpt->SetBackColor(0xFFFFFF);
    auto *hospital = new QLabel(QStringLiteral("XXXXXXXXXXXXXXXXXXXXXXXXX"), Picrpt);
    hospital->setFont(SongFont(15.75, true));
    hospital->setGeometry(TwipsRect(960, 120, 4695, 375));
    auto *title = new QLabel(QStringLiteral("MRI 检 查 报 告 单"), Picrpt);
    title->setFont(SongFont(14.25, true));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(TwipsRect(1320, 480, 3855, 375));
    // Never shown, yet loaded and saved like the other boxes: it carries the stored rpthead value
    // through a save unchanged.
    Txthead = edit("Txthead", Picrpt, TwipsRect(240, 120, 600, 300));
    Txthead->hide();

    auto picker = [this](int index, const QRect &r) {
        auto *c = new ComboBox(Picrpt, ComboBox::DropdownList);
        c->setObjectName(QStringLiteral("Comboxm%1").arg(index));
        c->setGeometry(r);
        // Picking the "none" row turns into no selection at all, which the save writes as an empty
        // value. Setting -1 cannot loop, because a further Click would no longer find row 0.
        connect(c, &ComboBox::Click, this, [c] {
            if (c->ListIndex() == 0)
                c->SetListIndex(-1);
        });
        Comboxm[index] = c;
    };
    // The first row sits above the rule with slightly different columns than the four rows below
    // it. Together they fill indexes 0 to 19, row by row: row 2, column 3 is index 11, which is
    // slot 12.
    const int gridX1[] = {240, 1760, 3280, 4800};
    const int gridX[] = {240, 1755, 3285, 4800};
    const int gridY[] = {960, 1440, 1800, 2160, 2520};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            picker(row * 4 + col, TwipsRect(row == 0 ? gridX1[col] : gridX[col], gridY[row], 1455, 300));
    // Indexes 20 to 24 are the full-width body pickers. They stand 720 twips apart to leave room
    // for a gap box between each two: the first ends at 3300, its gap box runs from 3360 to 3660,
    // and the next picker starts at 3720.
    const int bodyY[] = {3000, 3720, 4440, 5160, 5880};
    for (int i = 0; i < 5; ++i)
        picker(20 + i, TwipsRect(240, bodyY[i], 6015, 300));
    const struct {
        const char *name;
        const char *caption;
        int y;
    } gaps[] = {{"Tdjj1", "段距一", 3360}, {"Tdjj2", "段距二", 4080}, {"Tdjj3", "段距三", 4800},
                {"Tdjj4", "段距四", 5520}};
    // Addresses of the members, so that the loop can store each new box in its own one.
    QLineEdit **gapBoxes[] = {&Tdjj1, &Tdjj2, &Tdjj3, &Tdjj4};
    for (int i = 0; i < 4; ++i) {
        label(QString::fromUtf8(gaps[i].caption), Picrpt, 5160, gaps[i].y + 45);
        *gapBoxes[i] = edit(gaps[i].name, Picrpt, TwipsRect(5760, gaps[i].y, 495, 300));
    }
    // The last three indexes, 25 to 27, complete the 28 slots. Loading, filling and saving go
    // through the whole array without null checks, so no index may be left without a picker.
    picker(25, TwipsRect(4800, 6360, 1455, 300));
    picker(26, TwipsRect(3000, 6720, 1455, 300));
    picker(27, TwipsRect(4800, 6720, 1455, 300));
    Txtfoot = edit("Txtfoot", Picrpt, TwipsRect(240, 7200, 6015, 270));
    // textEdited reports the user's typing but not setText, so the correction below does not call
    // this handler again. For the same reason a text loaded from the file is not cut here.
    connect(Txtfoot, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString fitted = fitBytes(text, kFootBytes);
        if (fitted != text) {
            // setText moves the cursor to the end. The old position is put back, limited to the
            // shortened text, so that typing in the middle can go on.
            const int cursor = std::min(Txtfoot->cursorPosition(), int(fitted.size()));
            Txtfoot->setText(fitted);
            Txtfoot->setCursorPosition(cursor);
        }
    });

    // Tool bar at the bottom.
    const int toolHeight = Twips(975);
    // Placed from the bottom edge up, so it follows the client height worked out above.
    Pictool = box("Pictool", this, QRect(0, client.height() - toolHeight, client.width(), toolHeight));
    label(QStringLiteral("行距一： 指报告基本信息项目间距"), Pictool, 120, 120);
    label(QStringLiteral("行距二： 指报告内容的行距"), Pictool, 120, 330);
    label(QStringLiteral("  单位： 毫米"), Pictool, 120, 540);
    auto toolButton = [this](const char *name, const QString &caption, int x) {
        auto *b = new HvButton(Pictool);
        b->setObjectName(QString::fromLatin1(name));
        b->SetCaption(caption);
        // The icon is looked up by the caption, inner space included, so changing a caption also
        // changes the lookup.
        b->SetPicture(MainWindowIcon(caption));
        b->setIconSize(QSize(32, 32));
        b->setGeometry(TwipsRect(x, 180, 1455, 540));
        return b;
    };
    ButtnQuit = toolButton("ButtnQuit", QStringLiteral("退 出"), 6720);
    ButtnSave = toolButton("ButtnSave", QStringLiteral("保 存"), 8640);
    connect(ButtnQuit, &HvButton::Click, this, [this] { ButtnQuit_Click(); });
    connect(ButtnSave, &HvButton::Click, this, [this] { ButtnSave_Click(); });
}

// The handlers paint on every redraw, so they must be installed before the Redraw calls at the end
// for the captions, borders and rules to appear.
void Frmprintset::ApplyTheme()
{
    SetWindowBackColor(this, colors_.FormBackColor);
    Pictool->SetBackColor(std::uint32_t(colors_.ToolbarBackColor));
    // The line along the top edge: the tool bar sits at the bottom of the form.
    Pictool->SetRedrawHandler([this](PictureBox *b) { b->Line(0, 0, b->ScaleWidth(), 0, std::uint32_t(colors_.LineColor)); });
    Picfont->SetRedrawHandler([this](PictureBox *b) { DrawPanelCaption(b, QStringLiteral("打印字体设置"), colors_); });
    Picprinter->SetRedrawHandler([this](PictureBox *b) { DrawPanelCaption(b, QStringLiteral("打印机设置"), colors_); });
    Picrpt->SetRedrawHandler([this](PictureBox *b) {
        DrawPanelBorder(b, colors_);
        // The rules of the miniature sheet, two pixels wide.
        for (int y : {Twips(1335), Twips(2895), Twips(7095)})
            for (int k = 0; k < 2; ++k)
                b->Line(Twips(240), y + k, Twips(6240), y + k, 0);
    });
    for (PictureBox *b : {Pictool, Picfont, Picprinter, Picrpt})
        b->Redraw();
    ApplyButtonColorsFacesSwapped(ButtnSave, ButtonColorSet::Dialog, colors_);
    ApplyButtonColorsFacesSwapped(ButtnQuit, ButtonColorSet::Dialog, colors_);
}

// The order matters: a stored layout item can be selected only in a filled picker, and the colour,
// direction and quality lists are matched against the value tables.
void Frmprintset::Form_Load()
{
    ApplyTheme();
    FillItemCombos();
    InitPrintValueTables(Tables);
    LoadSettingsIntoForm();
}

void Frmprintset::FillItemCombos()
{
    QStringList captions;
    // Read once and shared, since the pickers all offer the same items. The outcome is remembered
    // so that a save after a failed read leaves the stored layout alone.
    const QueryResult r = LoadReportItemCaptions(&captions);
    captionsRead_ = r.ok();
    for (ComboBox *c : Comboxm)
        c->Clear();
    if (!r.ok()) {
        // An empty item table is passed over in silence; other errors are shown. Either way the
        // pickers stay empty and the rest of the dialog can still be used.
        if (r.errorNumber != kErrNoRows)
            MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), this);
        return;
    }
    for (ComboBox *c : Comboxm) {
        c->AddItem(kNone);
        c->SetItemData(0, 0);
        // The row number is what the save stores as "xm", and the mapped field in the item data is
        // what it stores as "id". With only 10 captions the list ends at row 10.
        for (int k = 1; k <= kPickerItems && k <= captions.size(); ++k) {
            c->AddItem(captions[k - 1]);
            c->SetItemData(k, ItemFieldMap(k));
        }
    }
}

// Copies options.ini into the controls, Fonts and LineColor. Stored choices that are not on offer
// are passed over without a message; ValidateSettings catches a list left without a selection when
// the user saves.
void Frmprintset::LoadSettingsIntoForm()
{
    const QString file = IniFile();
    auto read = [&](const char *section, const QString &key) {
        return ReadIniString(QString::fromLatin1(section), key, QString(), file);
    };
    const QString mPrinter = read("printer", QStringLiteral("mPrinter"));
    const std::int32_t mPaper = ReadIniLong(file, QStringLiteral("printer"), QStringLiteral("mPaper"));
    const std::int32_t mColor = ReadIniLong(file, QStringLiteral("printer"), QStringLiteral("mColor"));
    const std::int32_t mDirection = ReadIniLong(file, QStringLiteral("printer"), QStringLiteral("mDirection"));
    const std::int32_t mQuality = ReadIniLong(file, QStringLiteral("printer"), QStringLiteral("mQuality"));

    const std::pair<QLineEdit *, const char *> boxes[] = {
        {Ttop, "bTop"}, {Tbotton, "bBotton"}, {Tleft, "bLeft"}, {Tright, "bRight"}, {Thjj, "hjj"},
        {Thjj2, "hjj2"}, {Tdjj1, "djj1"}, {Tdjj2, "djj2"}, {Tdjj3, "djj3"}, {Tdjj4, "djj4"},
        {Tpicwidth, "PicWidth"}, {Tzoom, "Zoom"}};
    // The values are shown as the text they were stored as, so one that is not a number stays
    // visible and is refused at the next save.
    for (const auto &[box, key] : boxes)
        box->setText(read("parameter", QString::fromLatin1(key)));
    Chkpic->setChecked(ReadTruth(read("parameter", QStringLiteral("bpic"))));
    LineColor = ReadIniLong(file, QStringLiteral("parameter"), QStringLiteral("LineColor"));
    SetWindowBackColor(Tlinecolor, LineColor);
    Txthead->setText(read("parameter", QStringLiteral("rpthead")));
    Txtfoot->setText(read("parameter", QStringLiteral("rptfoot")));
    for (int n = 1; n <= kReportFonts; ++n)
        Fonts[n] = ReadPrintFont(file, n);

    for (int s = 1; s <= kLayoutSlots; ++s) {
        ComboBox *c = Comboxm[s - 1];
        double v = 0;
        if (IsNumeric(read("rptxm", QStringLiteral("xm%1").arg(s)), &v)) {
            // Fractions are dropped, so 5.7 selects row 5, while 0 or 24 leaves the slot empty.
            // The ListCount test covers a picker with fewer captions than the stored row, and one
            // that could not be filled at all.
            const double k = std::floor(v);
            if (k >= 1 && k <= kPickerItems && k < c->ListCount()) {
                c->SetListIndex(int(k));
                continue;
            }
        }
        c->SetListIndex(-1);
    }

    FillPrinterList(cboPrinter);
    const QString current = CurrentPrinterName();
    // The current printer is selected first and the stored one second, so the stored one wins when
    // it is in the list and the current one remains when it is not.
    for (const QString &name : {current, mPrinter}) {
        for (int i = 0; i < cboPrinter->ListCount(); ++i) {
            if (cboPrinter->List(i) == name) {
                cboPrinter->SetListIndex(i);   // its Click makes it current and lists its papers
                break;
            }
        }
    }
    // Has to follow the printer selection, which lists the papers. The match is on the paper code,
    // not on its name or position.
    for (int i = 0; i < ComboPaper->ListCount(); ++i) {
        if (ComboPaper->ItemData(i) == mPaper) {
            ComboPaper->SetListIndex(i);
            break;
        }
    }

    // Row i of the list stands for values[i], and the save turns the row back into a value the
    // same way. The captions must therefore stay in the order of the table, with one caption for
    // each value.
    auto fill = [](ComboBox *c, const QStringList &entries, const auto &values, std::int32_t stored) {
        c->Clear();
        for (const QString &e : entries)
            c->AddItem(e);
        for (int i = 0; i < int(values.size()); ++i) {
            if (values[i] == stored) {
                c->SetListIndex(i);
                break;
            }
        }
    };
    fill(ComboColor, {QStringLiteral("单色输出"), QStringLiteral("彩色输出")}, Tables.ColourModeValues, mColor);
    fill(ComboDirection, {QStringLiteral("纵向打印"), QStringLiteral("横向打印")}, Tables.OrientationValues,
         mDirection);
    fill(ComboQuality,
         {QStringLiteral("草稿打印质量"), QStringLiteral("低级打印质量"), QStringLiteral("中等打印质量"),
          QStringLiteral("高级打印质量")},
         Tables.QualityValues, mQuality);
}

void Frmprintset::ChooseFont(int n)
{
    if (n < 1 || n > kReportFonts)
        return;
    const PrintFont &f = Fonts[n];
    // The dialog edits this copy, so cancelling leaves Fonts[n] as it was. An accepted font
    // reaches the file only with Save.
    FontChoice choice;
    choice.name = f.mFontname;
    choice.size = f.mFontsize;
    choice.color = f.mforecolor;
    choice.bold = f.mFontBold;
    choice.italic = f.mFontItalic;
    choice.strikethru = f.mFontStrikethru;
    choice.underline = f.mFontUnderline;
    if (!ChooseFontDialog(&choice, true, this))
        return;
    PrintFont &out = Fonts[n];
    out.mFontname = choice.name;
    out.mFontsize = float(choice.size);
    out.mforecolor = choice.color;
    out.mFontBold = choice.bold;
    out.mFontItalic = choice.italic;
    out.mFontStrikethru = choice.strikethru;
    out.mFontUnderline = choice.underline;
}

void Frmprintset::LineSet_Click()
{
    // The swatch is repainted from LineColor whether or not a colour was picked.
    ChooseColorDialog(&LineColor, this);
    SetWindowBackColor(Tlinecolor, LineColor);
}

// Stops at the first bad field, shows its message and moves the focus there. A true result
// guarantees that the five lists have a selection, which ButtnSave_Click needs because it uses
// their ListIndex as a subscript.
bool Frmprintset::ValidateSettings()
{
    auto refuse = [this](QWidget *control, const QString &message, const QString &title) {
        MsgBox(message, Msg::OKOnly | Msg::Critical, title, this);
        selectAll(control);
        return false;
    };
    const QString setting = QStringLiteral("设置错误");
    const QString error = QStringLiteral("错误");
    const std::pair<ComboBox *, const char *> lists[] = {
        {cboPrinter, "请选择正确的打印机"},
        {ComboPaper, "请选择正确的打印纸张"},
        {ComboColor, "请选择正确的打印颜色模式设置"},
        {ComboDirection, "请选择正确的打印方向设置"},
        {ComboQuality, "请选择正确的打印质量设置"}};
    for (const auto &[list, message] : lists)
        if (list->ListIndex() < 0)
            return refuse(list, QString::fromUtf8(message), setting);
    const std::pair<QLineEdit *, const char *> boxes[] = {
        {Ttop, "上边距应该为数字"},     {Tbotton, "下边距应该为数字"}, {Tleft, "左边距应该为数字"},
        {Tright, "右边距应该为数字"},   {Thjj, "行间距应该为数字"},    {Thjj2, "行间距应该为数字"},
        {Tdjj1, "段距一应该为数字"},    {Tdjj2, "段距二应该为数字"},   {Tdjj3, "段距三应该为数字"},
        {Tdjj4, "段距四应该为数字"},    {Tpicwidth, "图片大小应该为数字"}, {Tzoom, "预览倍数应该为数字"}};
    for (const auto &[box, message] : boxes)
        if (!IsNumeric(box->text()))
            return refuse(box, QString::fromUtf8(message), error);
    // The preview makes a page image of this size: keep it drawable.
    double zoom = 0;
    IsNumeric(Tzoom->text(), &zoom);
    // Written as a negated range so that a value that compares false with everything is refused
    // too. 5 passes; 0 and 5.5 do not.
    if (!(zoom > 0 && zoom <= 5))
        return refuse(Tzoom, QStringLiteral("预览倍数应该为大于0且不大于5的数字"), error);
    return true;
}

void Frmprintset::ButtnSave_Click()
{
    if (!ValidateSettings())
        return;
    // Every section is gathered here and handed over in one call, so that a failure cannot leave
    // the file with half of the settings.
    QList<IniEntry> e;
    const QString par = QStringLiteral("parameter");
    const std::pair<const char *, QLineEdit *> boxes[] = {
        {"bTop", Ttop}, {"bBotton", Tbotton}, {"bLeft", Tleft}, {"bRight", Tright}, {"hjj", Thjj},
        {"hjj2", Thjj2}, {"djj1", Tdjj1}, {"djj2", Tdjj2}, {"djj3", Tdjj3}, {"djj4", Tdjj4},
        {"PicWidth", Tpicwidth}, {"Zoom", Tzoom}};
    for (const auto &[key, box] : boxes)
        e.append({par, QString::fromLatin1(key), box->text()});
    e.append({par, QStringLiteral("bpic"), Chkpic->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    e.append({par, QStringLiteral("LineColor"), QString::number(LineColor)});
    e.append({par, QStringLiteral("rpthead"), Txthead->text()});
    e.append({par, QStringLiteral("rptfoot"), Txtfoot->text()});

    const QString pr = QStringLiteral("printer");
    // The printer is stored by name and the paper by code, since their positions in the lists can
    // change from one run to the next.
    e.append({pr, QStringLiteral("mPrinter"), cboPrinter->List(cboPrinter->ListIndex())});
    e.append({pr, QStringLiteral("mPaper"), QString::number(ComboPaper->ItemData(ComboPaper->ListIndex()))});
    // What is stored is the table's value for the selected row, not the row number; the loading
    // compares against the same table.
    e.append({pr, QStringLiteral("mColor"), QString::number(Tables.ColourModeValues[ComboColor->ListIndex()])});
    e.append({pr, QStringLiteral("mDirection"),
              QString::number(Tables.OrientationValues[ComboDirection->ListIndex()])});
    e.append({pr, QStringLiteral("mQuality"), QString::number(Tables.QualityValues[ComboQuality->ListIndex()])});

    for (int n = 1; n <= kReportFonts; ++n) {
        const QString sec = QStringLiteral("font%1").arg(n);
        const PrintFont &f = Fonts[n];
        e.append({sec, QStringLiteral("mFontname"), f.mFontname});
        e.append({sec, QStringLiteral("mFontsize"), singleText(f.mFontsize)});
        e.append({sec, QStringLiteral("mforecolor"), QString::number(f.mforecolor)});
        e.append({sec, QStringLiteral("mFontBold"), truth(f.mFontBold)});
        e.append({sec, QStringLiteral("mFontItalic"), truth(f.mFontItalic)});
        e.append({sec, QStringLiteral("mFontStrikethru"), truth(f.mFontStrikethru)});
        e.append({sec, QStringLiteral("mFontUnderline"), truth(f.mFontUnderline)});
    }

    // Pickers that could not be filled say nothing of the layout: it stays.
    if (captionsRead_) {
        const QString xm = QStringLiteral("rptxm");
        for (int s = 1; s <= kLayoutSlots; ++s) {
            const ComboBox *c = Comboxm[s - 1];
            // An empty slot is written as two empty values instead of being left out, so that
            // clearing a picker overwrites what was stored. Slot 3 with row 5 selected writes 5 to
            // xm3 and that row's item data to id3.
            const int k = c->ListIndex();
            e.append({xm, QStringLiteral("xm%1").arg(s), k < 0 ? QString() : QString::number(k)});
            e.append({xm, QStringLiteral("id%1").arg(s), k < 0 ? QString() : QString::number(c->ItemData(k))});
        }
    }

    // A failed save keeps the dialog open with the user's input and leaves the flag untouched.
    if (!SettingsSaved(SaveIniSettings(IniFile(), e), this))
        return;
    g_bset = true;
    close();
}

// Closes without writing anything: changed fonts and colours are lost with the dialog.
void Frmprintset::ButtnQuit_Click()
{
    g_bset = false;
    close();
}

// Loads the form before showing it, so the user never sees it half filled. The result is read from
// the static flag, since the dialog object may already be gone by then.
bool ShowFrmprintset(QWidget *owner, const SkinColors &colors)
{
    auto *dialog = new Frmprintset(colors, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->Form_Load();
    CenterOnScreen(dialog);
    if (g_runner) {
        // The runner may close the dialog, which also deletes it. The guarded pointer turns null
        // once that has happened, so the close below cannot touch a dead object.
        QPointer<Frmprintset> guard(dialog);
        dialog->show();
        g_runner(dialog);
        if (guard)
            guard->close();
    } else {
        // Blocks until the window closes. With WA_DeleteOnClose set, exec also deletes the dialog
        // before returning, so the pointer must not be used after this.
        dialog->exec();
    }
    return Frmprintset::Bset();
}

void Frmprintset::keyPressEvent(QKeyEvent *event)
{
    // The window closes by its buttons and its close box only, not by Escape.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would treat Escape as a reject and end the dialog, so it is not
        // called for this key.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
