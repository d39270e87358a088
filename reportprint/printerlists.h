#pragma once
// The printer and paper lists of the print settings dialogs (the report's
// and the grid's), on the printer service, and the value tables behind their
// colour, orientation and quality lists.
#include <array>
#include <cstdint>

class ComboBox;

// Empties `list` and adds the device name of every installed printer, in the
// system's order. An empty list says why: "无法连接打印服务" (critical,
// "错误") when the printing service does not answer, else that no printer is
// installed (information, "提示").
void FillPrinterList(ComboBox *list);

// Lists the current printer's papers in its driver's order: the paper name,
// with its paper code as the entry's data, and chooses the first entry of the
// printer's current paper (none when it is not listed). A printer without
// papers shows "该打印机无有效的打印纸张大小" and keeps the list as it was; a
// printer that cannot be asked leaves the list empty without a message. The
// wait cursor shows meanwhile.
void FillPaperList(ComboBox *list);

// Click of the printer list: the chosen printer becomes the program's current
// printer at once, then its papers fill `paperList`. A chosen name that is no
// longer installed leaves the current printer and empties `paperList`.
void PrinterListClick(ComboBox *printerList, ComboBox *paperList);

// Stored values behind the entries of the colour mode, orientation and
// quality lists: entry i of a list stores entry i of its table.
struct PrintValueTables {
    std::array<std::int16_t, 2> ColourModeValues{};   // "单色输出", "彩色输出"
    std::array<std::int16_t, 2> OrientationValues{};  // "纵向打印", "横向打印"
    std::array<std::int16_t, 4> QualityValues{};      // draft, low, medium, high
};
void InitPrintValueTables(PrintValueTables &tables);
