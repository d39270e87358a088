#pragma once
// The print settings dialog "打印设置": the report printer, its paper, colour
// mode, orientation and quality; margins, spacings, image size, preview zoom,
// images on or off, rule colour and footer note; the nine report fonts; and
// the item of each of the 28 layout slots, picked on a miniature sheet. Save
// writes every key of options.ini at once or none.
#include <QDialog>
#include <array>
#include <functional>

#include "printerlists.h"
#include "printsettings.h"
#include "skincolors.h"

class ComboBox;
class HvButton;
class PictureBox;
class QCheckBox;
class QLabel;
class QLineEdit;

class Frmprintset;

// Shows the dialog modal (over `owner`, centred on the screen) and unloads it
// when it closes, in the skin colours handed to it. Returns Bset: true when it
// was closed with Save.
bool ShowFrmprintset(QWidget *owner, const SkinColors &colors);
// Tests: while installed, ShowFrmprintset shows the loaded dialog without
// waiting and hands it to `runner`, which clicks what the user would; a
// dialog the runner left open is closed with its close box.
void SetFrmprintsetRunner(std::function<void(Frmprintset *)> runner);

class Frmprintset : public QDialog {
public:
    explicit Frmprintset(const SkinColors &colors, QWidget *parent = nullptr);

    // True when the dialog was last closed with Save, false with Quit; kept
    // after the window is unloaded, unchanged by the close box.
    static bool Bset();
    static void ResetBset();   // tests: as at program start

    // The loading: theme, item pickers, value tables, settings into the form.
    void Form_Load();

    void ChooseFont(int n);
    void LineSet_Click();
    bool ValidateSettings();
    void ButtnSave_Click();
    void ButtnQuit_Click();

    // The dialog's fonts (index 1..9) and rule colour.
    std::array<PrintFont, kReportFonts + 1> Fonts;
    std::int32_t LineColor = 0;
    PrintValueTables Tables;

    PictureBox *Picfont = nullptr;
    PictureBox *Picprinter = nullptr;
    PictureBox *Picrpt = nullptr;
    PictureBox *Pictool = nullptr;
    std::array<HvButton *, kReportFonts + 1> FontButtons{};   // A1Fontset .. F1Fontset, index 1..9
    HvButton *LineSet = nullptr;
    QLabel *Tlinecolor = nullptr;
    ComboBox *cboPrinter = nullptr;
    ComboBox *ComboPaper = nullptr;
    ComboBox *ComboColor = nullptr;
    ComboBox *ComboDirection = nullptr;
    ComboBox *ComboQuality = nullptr;
    QLineEdit *Ttop = nullptr, *Tleft = nullptr, *Tbotton = nullptr, *Tright = nullptr;
    QLineEdit *Thjj = nullptr, *Thjj2 = nullptr, *Tpicwidth = nullptr, *Tzoom = nullptr;
    QLineEdit *Tdjj1 = nullptr, *Tdjj2 = nullptr, *Tdjj3 = nullptr, *Tdjj4 = nullptr;
    QLineEdit *Txthead = nullptr, *Txtfoot = nullptr;
    QCheckBox *Chkpic = nullptr;
    std::array<ComboBox *, kLayoutSlots> Comboxm{};   // slot s is Comboxm[s - 1]
    HvButton *ButtnSave = nullptr;
    HvButton *ButtnQuit = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildWindow();
    void ApplyTheme();
    void FillItemCombos();
    void LoadSettingsIntoForm();
    QString IniFile() const;

    const SkinColors &colors_;
    bool captionsRead_ = false;
};
