#pragma once
// The workload statistics "统计报表": six statistics over a range of report
// days in a three-column grid (title, date, header, result and total rows),
// printed through grid printing. Opened modal and maximised, unloaded when
// closed (ShowFrmHv).
#include <array>

#include "gridprint.h"
#include "querywindow.h"
#include "workstats.h"

class DTPicker;
class HvButton;
class MSHFlexGrid;
class PictureBox;
class QLabel;

class FrmHv : public QueryDialog {
    Q_OBJECT
public:
    // Drawn in the skin of `session`, which must outlive the window.
    explicit FrmHv(const Mmain::Session &session, QWidget *parent = nullptr);
    ~FrmHv() override;

    // The chosen statistic, the index of its button (0 at open).
    int ReportType = 0;

    PictureBox *Pictool = nullptr, *Picrptsel = nullptr, *Pichv = nullptr, *Pictitle = nullptr, *Picgrid = nullptr;
    QWidget *Linetool1 = nullptr, *Pichvline = nullptr;
    HvButton *CmdHv = nullptr, *CmdPrintSet = nullptr, *CmdPrint = nullptr, *ButtnQuit = nullptr;
    std::array<HvButton *, kReportTypes> BtnList{};
    DTPicker *DTPicker1 = nullptr, *DTPicker2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    MSHFlexGrid *MGrid = nullptr;
    GridPrintSettings gridPrint;

    // Loading: theme, today's days, statistic 0 marked, grid print settings.
    void Form_Load();
    void ApplyTheme();
    void SelectReportType(int n);
    void DrawReportListBand();
    void DrawConditionBand();
    void DrawBrowseBand();

    void CmdHv_Click();
    void CmdPrint_Click();
    void CmdPrintSet_Click();
    void BtnList_Click(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildToolbar();
    void BuildLeftColumn();
    void ShowResult(StatisticResult &&result, const QDate &first, const QDate &last);

    const Mmain::Session &session_;
    bool loaded_ = false;
};

void ShowFrmHv(QWidget *owner, const Mmain::Session &session);
