/*
 * Edits the print settings of a grid and keeps them in the "gridprint" section of options.ini. The
 * constructor builds the controls, connects them, fills the value tables and then calls
 * LoadGridPrintDialog, which needs both the connections and the tables. Saving goes the other way:
 * ValidateGridPrintDialog must pass first, because SaveGridPrintDialog uses the list positions as
 * indexes without testing them again. The file holds printer names and setting values, not list
 * positions.
 */
#include "frmfindgrid.h"

#include <QLabel>
#include <cmath>
#include <optional>

#include "combobox.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "msgbox.h"
#include "numeric.h"
#include "picturebox.h"
#include "reportprinter.h"
#include "theme.h"
#include "twips.h"
#include "vbcolor.h"

namespace {
constexpr std::uint32_t kFieldBack = 0xE0E0E0;

QString optionsFile() { return ProgramFile(QStringLiteral("options.ini")); }
QString readKey(const char *key)
{
    return ReadIniString(QStringLiteral("gridprint"), QString::fromLatin1(key), QString(), optionsFile());
}

// A stored whole number; none when the text is no number of 32 bits.
std::optional<std::int32_t> storedWhole(const QString &text)
{
    // The limits are those that still round into 32 bits. With the default rounding, halves go to
    // the even neighbour: 2147483647.5 would become 2147483648 and overflow, so it is refused,
    // while -2147483648.5 becomes -2147483648 and fits. In the same way 2.5 gives 2 and 3.5 gives
    // 4.
    double v = 0;
    if (!IsNumeric(text, &v) || v < -2147483648.5 || v >= 2147483647.5)
        return std::nullopt;
    return std::int32_t(std::nearbyint(v));
}

QLabel *panelLabel(QWidget *panel, const QString &caption, int left, int top)
{
    auto *label = new QLabel(caption, panel);
    label->move(Twips(left), Twips(top));
    label->adjustSize();
    return label;
}

// Pairs texts and values by position, so both must have the same order and length. With values {1,
// 2} and a stored 2, entry 1 is chosen. A missing or unknown stored value chooses nothing here,
// and ValidateGridPrintDialog refuses to save while a list has no choice.
template <typename Values>
void fillValueList(ComboBox *list, const QStringList &texts, const Values &values,
                   std::optional<std::int32_t> stored)
{
    list->Clear();
    for (const QString &t : texts)
        list->AddItem(t);
    if (!stored)
        return;
    for (int i = 0; i < int(values.size()); ++i)
        if (values[i] == *stored) {
            list->SetListIndex(i);
            return;
        }
}

// Chooses the first entry with exactly this text. Without a match the present choice stays, which
// LoadGridPrintDialog relies on when the stored printer is gone.
void chooseEntry(ComboBox *list, const QString &text)
{
    for (int i = 0; i < list->ListCount(); ++i)
        if (list->List(i) == text) {
            list->SetListIndex(i);
            return;
        }
}

// The colours of the buttons as designed (Tavolo keeps them).
void designButtonColors(HvButton *b)
{
    b->setColorpnormal(0xD0D0D0);
    b->setColorpmove(0xFFFFFF);
    b->setColorpdown(0xFFFFFF);
    b->setColortmove(0xD0D0D0);
    b->setColortdown(0xD0D0D0);
    b->setBordercolor(0x404040);
    b->setColorfmove(0x80);
    b->setColorfdown(0x80);
}
} // namespace

FrmfindGrid::FrmfindGrid(QWidget *parent, GridPrintStyle style, const SkinColors &colors)
    : SmallDialog(parent, "FrmfindGrid", QStringLiteral("打印设置"), 3975, 4215)
{
    Picdata = MakePanel(120, 120, 3735, 3135);
    Picdata->SetBackColor(0xFFFFFF);

    // Label and list share one top value, with the label 60 twips lower to line up with the text.
    // The DropdownList style lets the user pick entries but not type one.
    auto makeList = [this](const char *name, const QString &caption, int top) {
        panelLabel(Picdata, caption, 240, top + 60);
        auto *list = new ComboBox(Picdata, ComboBox::DropdownList);
        list->setObjectName(QString::fromLatin1(name));
        list->setGeometry(TwipsRect(1200, top, 2175, 300));
        list->SetBackColor(kFieldBack);
        return list;
    };
    cboPrinter = makeList("cboPrinter", QStringLiteral("打 印 机："), 240);
    ComboPaper = makeList("ComboPaper", QStringLiteral("打印纸张："), 600);
    ComboColor = makeList("ComboColor", QStringLiteral("颜色模式："), 930);
    ComboDirection = makeList("ComboDirection", QStringLiteral("打印方向："), 1260);
    ComboQuality = makeList("ComboQuality", QStringLiteral("打印质量："), 1590);

    auto makeMargin = [this](const char *name, const QString &caption, int left, int top) {
        // The label starts 840 twips left of its box: 360 for the left pair of margins (1200) and
        // 1800 for the right pair (2640).
        panelLabel(Picdata, caption, left - 840, top + 60);
        HvTextBox *box = MakeTextBox(Picdata, name, left, top, 495, 300);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, VbColor(kFieldBack));
        box->setPalette(pal);
        return box;
    };
    Ttop = makeMargin("Ttop", QStringLiteral("上边距："), 1200, 2160);
    Tbotton = makeMargin("Tbotton", QStringLiteral("下边距："), 1200, 2475);
    Tleft = makeMargin("Tleft", QStringLiteral("左边距："), 2640, 2160);
    Tright = makeMargin("Tright", QStringLiteral("右边距："), 2640, 2475);
    panelLabel(Picdata, QStringLiteral("  单位： 毫米"), 1920, 2880);

    buttonBack = MakeButton("buttonBack", QStringLiteral("退 出"), 240, 3480);
    buttonBack->SetTipText(QStringLiteral("退 出(Q)"));
    buttonBack->SetKeys(QStringLiteral("Q"));
    buttonSave = MakeButton("buttonSave", QStringLiteral("保 存"), 2280, 3480);
    buttonSave->SetTipText(QStringLiteral("保存(S)"));
    buttonSave->SetKeys(QStringLiteral("S"));
    for (HvButton *b : {buttonBack, buttonSave}) {
        b->resize(Twips(1455), Twips(525));
        designButtonColors(b);
    }
    // Each call links one control to the next, so the calls must follow the chain from start to
    // end. Save comes before the exit button here, although it is created after it.
    setTabOrder(cboPrinter, ComboPaper);
    setTabOrder(ComboPaper, ComboColor);
    setTabOrder(ComboColor, ComboDirection);
    setTabOrder(ComboDirection, ComboQuality);
    setTabOrder(ComboQuality, Ttop);
    setTabOrder(Ttop, Tbotton);
    setTabOrder(Tbotton, Tleft);
    setTabOrder(Tleft, Tright);
    setTabOrder(Tright, buttonSave);
    setTabOrder(buttonSave, buttonBack);

    // Connected before LoadGridPrintDialog runs, so that choosing the stored printer there already
    // fills the paper list.
    connect(cboPrinter, &ComboBox::Click, this, [this] { PrinterListClick(cboPrinter, ComboPaper); });
    connect(buttonSave, &HvButton::Click, this, &FrmfindGrid::SaveGridPrintDialog);
    connect(buttonBack, &HvButton::Click, this, &QWidget::close);

    if (style == GridPrintStyle::Radmira)
        ApplyDialogTheme(this, Picdata, buttonSave, buttonBack, colors);
    // Must come before loading, which looks up the stored colour, direction and quality in these
    // tables.
    InitPrintValueTables(tables);
    LoadGridPrintDialog();
}

void FrmfindGrid::LoadGridPrintDialog()
{
    // The margins are shown as stored, even when they are not numbers; they are tested when the
    // user saves.
    Ttop->SetText(readKey("bTop"));
    Tbotton->SetText(readKey("bBotton"));
    Tleft->SetText(readKey("bLeft"));
    Tright->SetText(readKey("bRight"));

    const QString printer = readKey("mPrinter");
    const auto paper = storedWhole(readKey("mPaper"));
    const auto colour = storedWhole(readKey("mColor"));
    const auto direction = storedWhole(readKey("mDirection"));
    const auto quality = storedWhole(readKey("mQuality"));

    // Each choice makes its printer current and lists its papers, so the
    // stored printer wins when installed, else the current one stays.
    FillPrinterList(cboPrinter);
    chooseEntry(cboPrinter, CurrentPrinterName());
    chooseEntry(cboPrinter, printer);

    // Has to follow the printer choice, because the papers listed belong to that printer. The
    // stored number is compared with the entry's data, not its position: a stored 9 chooses the
    // entry whose data is 9, wherever it stands.
    if (paper)
        for (int i = 0; i < ComboPaper->ListCount(); ++i)
            if (ComboPaper->ItemData(i) == *paper) {
                ComboPaper->SetListIndex(i);
                break;
            }

    fillValueList(ComboColor, {QStringLiteral("单色输出"), QStringLiteral("彩色输出")}, tables.ColourModeValues,
                  colour);
    fillValueList(ComboDirection, {QStringLiteral("纵向打印"), QStringLiteral("横向打印")},
                  tables.OrientationValues, direction);
    fillValueList(ComboQuality,
                  {QStringLiteral("草稿打印质量"), QStringLiteral("低级打印质量"), QStringLiteral("中等打印质量"),
                   QStringLiteral("高级打印质量")},
                  tables.QualityValues, quality);
}

// Tests the five lists and then the four margins, and stops at the first fault, so the user sees
// one message at a time with the focus on the control concerned.
bool FrmfindGrid::ValidateGridPrintDialog()
{
    const QString setting = QStringLiteral("设置错误"), error = QStringLiteral("错误");
    auto refuse = [this](QWidget *control, const QString &message, const QString &title) {
        MsgBox(message, Msg::OKOnly | Msg::Critical, title, this);
        control->setFocus(Qt::OtherFocusReason);
        // The cast gives null for the lists. In a text box the wrong entry is selected, so typing
        // replaces it.
        if (auto *box = qobject_cast<HvTextBox *>(control))
            box->selectAll();
        return false;
    };
    const struct {
        ComboBox *list;
        const char *message;
    } lists[] = {{cboPrinter, "请选择正确的打印机"},
                 {ComboPaper, "请选择正确的打印纸张"},
                 {ComboColor, "请选择正确的打印颜色模式设置"},
                 {ComboDirection, "请选择正确的打印方向设置"},
                 {ComboQuality, "请选择正确的打印质量设置"}};
    // An index below 0 means no choice. Letting it through would make SaveGridPrintDialog index
    // the value tables with size_t(-1), far outside them.
    for (const auto &l : lists)
        if (l.list->ListIndex() < 0)
            return refuse(l.list, QString::fromUtf8(l.message), setting);
    const struct {
        HvTextBox *box;
        const char *message;
    } margins[] = {{Ttop, "上边距应该为数字"},
                   {Tbotton, "下边距应该为数字"},
                   {Tleft, "左边距应该为数字"},
                   {Tright, "右边距应该为数字"}};
    for (const auto &m : margins)
        if (!IsNumeric(m.box->Text()))
            return refuse(m.box, QString::fromUtf8(m.message), error);
    return true;
}

void FrmfindGrid::SaveGridPrintDialog()
{
    if (!ValidateGridPrintDialog())
        return;
    const QString section = QStringLiteral("gridprint");
    auto value = [](int v) { return QString::number(v); };
    // Positions are turned back into what loading compares with: the printer's name, the paper's
    // data and the table values. The margins go in as typed.
    const QList<IniEntry> entries = {
        {section, QStringLiteral("bTop"), Ttop->Text()},
        {section, QStringLiteral("bBotton"), Tbotton->Text()},
        {section, QStringLiteral("bLeft"), Tleft->Text()},
        {section, QStringLiteral("bRight"), Tright->Text()},
        {section, QStringLiteral("mPrinter"), cboPrinter->List(cboPrinter->ListIndex())},
        {section, QStringLiteral("mPaper"), value(ComboPaper->ItemData(ComboPaper->ListIndex()))},
        {section, QStringLiteral("mColor"), value(tables.ColourModeValues[size_t(ComboColor->ListIndex())])},
        {section, QStringLiteral("mDirection"), value(tables.OrientationValues[size_t(ComboDirection->ListIndex())])},
        {section, QStringLiteral("mQuality"), value(tables.QualityValues[size_t(ComboQuality->ListIndex())])},
    };
    // When saving fails the dialog stays open with its entries, so the user can try again.
    if (!SettingsSaved(SaveIniSettings(optionsFile(), entries), this))
        return;
    close();
}

void ShowFrmfindGrid(QWidget *owner, GridPrintStyle style, const SkinColors &colors)
{
    auto *dialog = new FrmfindGrid(owner, style, colors);
    // exec() returns only once the dialog is closed, so a caller that reads the settings
    // afterwards finds the saved ones.
    dialog->exec();
}
