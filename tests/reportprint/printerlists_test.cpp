// The printer and paper lists of the print settings dialogs on test printers,
// and the value tables behind the colour, orientation and quality lists.
#include <gtest/gtest.h>

#include <QApplication>

#include "combobox.h"
#include "msgbox.h"
#include "printerlists.h"
#include "reportprinter.h"
#include "testprinters.h"

namespace {
struct ListEntry {
    QString text;
    int code;
    bool operator==(const ListEntry &o) const { return text == o.text && code == o.code; }
};
void PrintTo(const ListEntry &e, std::ostream *os) { *os << e.text.toStdString() << "=" << e.code; }

QList<ListEntry> entries(const ComboBox &list)
{
    QList<ListEntry> out;
    for (int i = 0; i < list.ListCount(); ++i)
        out.append({list.List(i), list.ItemData(i)});
    return out;
}

// Office: A4, Letter, A5 (current), two of its driver's own papers.
// Ward: the same code twice. Clinic: its current paper is not among its papers.
// Raw: no papers. Broken: asking for papers fails.
class PrinterLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestPrinter broken = MakeTestPrinter(QStringLiteral("Broken"), {StandardPaper(QPageSize::A4)}, 9);
        broken.paperQueryFails = true;
        SetTestPrinters({
            MakeTestPrinter(QStringLiteral("Office"),
                    {StandardPaper(QPageSize::A4, 4), StandardPaper(QPageSize::Letter, 4),
                     StandardPaper(QPageSize::A5, 4), OwnPaper(QStringLiteral("胶片 14x17"), 355.6, 431.8),
                     OwnPaper(QStringLiteral("标签"), 100, 50)},
                    11),
            MakeTestPrinter(QStringLiteral("Ward"),
                    {StandardPaper(QPageSize::A3), StandardPaper(QPageSize::A4, 0, QStringLiteral("A4 无边距")),
                     StandardPaper(QPageSize::A4, 5)},
                    9),
            MakeTestPrinter(QStringLiteral("Clinic"), {StandardPaper(QPageSize::A4), StandardPaper(QPageSize::A5)}, 8),
            MakeTestPrinter(QStringLiteral("Raw"), {}, 0),
            broken,
        });
    }
    void TearDown() override { ClearTestPrinters(); }

    // The dialogs' wiring: a choice in the printer list runs its Click.
    void wire() { QObject::connect(&printers, &ComboBox::Click, [this] { PrinterListClick(&printers, &papers); }); }

    ComboBox printers{nullptr, ComboBox::DropdownCombo};
    ComboBox papers{nullptr, ComboBox::DropdownCombo};
    ScopedMsgBoxAnswers answers;
};
} // namespace

TEST_F(PrinterLists, PapersWithTheirCodes)
{
    FillPaperList(&papers);   // Office, the default
    EXPECT_EQ(entries(papers), (QList<ListEntry>{{QStringLiteral("A4"), 9},
                                                  {QStringLiteral("Letter / ANSI A"), 1},
                                                  {QStringLiteral("A5"), 11},
                                                  {QStringLiteral("胶片 14x17"), 257},
                                                  {QStringLiteral("标签"), 258}}));
    EXPECT_EQ(papers.ListIndex(), 2);   // its current paper
    // Saving the code and choosing it again finds the same paper.
    ASSERT_TRUE(SetCurrentPaperCode(258));
    FillPaperList(&papers);
    EXPECT_EQ(papers.ListIndex(), 4);
    EXPECT_TRUE(answers.requests().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrinterLists, WhichPaperIsChosen)
{
    struct Case { const char *printer; int index; };
    // Ward lists code 9 twice: the first. Clinic's current paper is not listed: none.
    for (const Case &c : {Case{"Ward", 1}, Case{"Clinic", -1}, Case{"Office", 2}}) {
        ASSERT_TRUE(SetCurrentPrinterName(QString::fromLatin1(c.printer)));
        FillPaperList(&papers);
        EXPECT_EQ(papers.ListIndex(), c.index) << c.printer;
    }
}

TEST_F(PrinterLists, PrinterWithoutPapersOrUnreadable)
{
    FillPaperList(&papers);
    const QList<ListEntry> office = entries(papers);

    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Raw")));
    FillPaperList(&papers);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests().first().text, QStringLiteral("该打印机无有效的打印纸张大小"));
    EXPECT_EQ(answers.requests().first().title, QStringLiteral("打印"));
    EXPECT_EQ(answers.requests().first().icon(), int(Msg::Information));
    EXPECT_EQ(entries(papers), office);   // the previous printer's list stays
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A query that fails empties the list without a message.
    ASSERT_TRUE(SetCurrentPrinterName(QStringLiteral("Broken")));
    FillPaperList(&papers);
    EXPECT_EQ(papers.ListCount(), 0);
    EXPECT_EQ(papers.ListIndex(), -1);
    EXPECT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrinterLists, PrinterListAndItsClick)
{
    printers.AddItem(QStringLiteral("stale"));
    FillPrinterList(&printers);
    EXPECT_EQ(entries(printers), (QList<ListEntry>{{QStringLiteral("Office"), 0},
                                                    {QStringLiteral("Ward"), 0},
                                                    {QStringLiteral("Clinic"), 0},
                                                    {QStringLiteral("Raw"), 0},
                                                    {QStringLiteral("Broken"), 0}}));
    wire();
    // Choosing a printer makes it current at once and lists its papers.
    printers.SetListIndex(1);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    EXPECT_EQ(papers.ListCount(), 3);
    EXPECT_EQ(papers.ListIndex(), 1);
    printers.SetListIndex(0);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
    EXPECT_EQ(papers.ListCount(), 5);

    // A printer removed while the list is open: the current printer stays, no papers.
    SetTestPrinters({MakeTestPrinter(QStringLiteral("Office"), {StandardPaper(QPageSize::A4)}, 9)});
    printers.SetListIndex(1);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
    EXPECT_EQ(papers.ListCount(), 0);
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST(PrintValueTables, AsTheListsStoreThem)
{
    PrintValueTables t;
    InitPrintValueTables(t);
    EXPECT_EQ(t.ColourModeValues, (std::array<std::int16_t, 2>{1, 2}));
    EXPECT_EQ(t.OrientationValues, (std::array<std::int16_t, 2>{1, 2}));
    EXPECT_EQ(t.QualityValues, (std::array<std::int16_t, 4>{-1, -2, -3, -4}));
}
