#pragma once
// The grid print settings dialog "打印设置": printer, paper, colour mode,
// orientation, print quality and margins of grid printing, saved to the
// [gridprint] section of options.ini that LoadGridPrintSettings reads. The
// printer chosen in its list becomes the program's current printer at once,
// also when the dialog is then left without saving. Radmira's dialog takes the
// skin colours it is handed; Tavolo's keeps the colours of its design.
//
// Callers only show it: ShowFrmfindGrid(this, GridPrintStyle::Radmira, colours)
// from the query and statistics windows, ShowFrmfindGrid(this,
// GridPrintStyle::Tavolo, colours) from Tavolo; the next print reads the
// settings again.
#include "gridprint.h"
#include "printerlists.h"
#include "skincolors.h"
#include "smalldialog.h"

class ComboBox;

class FrmfindGrid : public SmallDialog {
    Q_OBJECT
public:
    // `colors`: the skin of Radmira's dialog; Tavolo's does not use them.
    FrmfindGrid(QWidget *parent, GridPrintStyle style, const SkinColors &colors);

    PictureBox *Picdata;
    ComboBox *cboPrinter, *ComboPaper, *ComboColor, *ComboDirection, *ComboQuality;
    HvTextBox *Ttop, *Tbotton, *Tleft, *Tright;
    HvButton *buttonBack, *buttonSave;
    PrintValueTables tables;

    // Fills the controls from [gridprint]: the margins as stored, the printer
    // list (the current printer chosen, then the stored one when installed),
    // the stored paper when that printer offers it, and the three value lists.
    void LoadGridPrintDialog();
    // The save check: the first of the nine failures is shown, its control
    // gets the focus with its whole text selected, and false comes back.
    bool ValidateGridPrintDialog();
    // buttonSave: the check, then the nine keys (margins exactly as typed); a
    // file that cannot be written is reported and the dialog stays open.
    void SaveGridPrintDialog();
};

void ShowFrmfindGrid(QWidget *owner, GridPrintStyle style, const SkinColors &colors);
