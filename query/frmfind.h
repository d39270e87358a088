#pragma once
// The report query "请输入查询条件": up to 15 conditions, a 22-column result
// grid whose visible columns 21 boxes choose, the grid's print and its print
// settings, and the view of the chosen report in the report editor. Opened
// modal and maximised, unloaded when closed (ShowFrmfind).
#include <array>

#include "gridprint.h"
#include "querywindow.h"
#include "reportquery.h"

class ComboBox;
class DTPicker;
class HvButton;
class HvTextBox;
class MSHFlexGrid;
class PictureBox;
class QCheckBox;
class QLabel;

class Frmfind : public QueryDialog {
    Q_OBJECT
public:
    explicit Frmfind(Mmain::Session &session, QWidget *parent = nullptr);
    ~Frmfind() override;

    // The condition part of the last query; "" before it and after a query
    // without conditions.
    QString Sql;

    PictureBox *Pictool = nullptr, *Pictiaojian = nullptr, *Picturexm = nullptr;
    QWidget *Linetool = nullptr;
    HvButton *buttonYes = nullptr, *CmdPrintSet = nullptr, *CmdPrint = nullptr, *buttnview = nullptr,
             *ButtnQuit = nullptr, *Buttnhv = nullptr, *Buttnxm = nullptr;
    DTPicker *DT1 = nullptr, *DT2 = nullptr;
    HvTextBox *Text5 = nullptr, *Text6 = nullptr, *Text7 = nullptr, *Text8 = nullptr, *Text9 = nullptr,
              *Text10 = nullptr, *Text12 = nullptr, *Text14 = nullptr, *Text15 = nullptr;
    ComboBox *Text3 = nullptr, *Text4 = nullptr, *Text11 = nullptr, *Text13 = nullptr;
    std::array<QCheckBox *, kReportItemBoxes> xm{};   // xm[k] is box xm(k + 1), for column k
    MSHFlexGrid *MGrid = nullptr;
    GridPrintSettings gridPrint;

    // Loading: theme, tab 1, header height, form skin, today's days, the sex
    // items, the three lists (a failure other than "no rows" ends loading
    // with its message), the grid print settings. Runs once.
    void Form_Load();
    void ApplyTheme();
    void ShowTab(int n);
    void ResetResultGrid();
    ReportQueryConditions Conditions() const;

    void buttonYes_Click();
    void CmdPrint_Click();
    void CmdPrintSet_Click();
    void buttnview_Click();
    void xm_Click(int column);
    void MGrid_MouseUp();
    // Whether the grid holds results (highlight on): the view's test.
    bool HasResults() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Mmain::Session &session_;
    void BuildToolbar();
    void BuildConditions();
    void BuildReportItems();
    void DrawPanelFrame(PictureBox *panel, bool gapAtLeft);
    void FillResultGrid(Recordset &rows);

    bool loaded_ = false;
};

// Creates the window, loads it, shows it modal and maximised over `owner` and
// unloads it when it closes.
void ShowFrmfind(QWidget *owner, Mmain::Session &session);
