/*
 * Describes four maintenance windows as data and ties each to a main-window command. A command
 * handler creates the dialog, whose constructor passes its description to ListEditDialog; from
 * then on the base class reads, shows and saves the rows through the store named there. The
 * windows differ only in their descriptions, as none overrides a hook here.
 */
#include "templatedialogs.h"

#include "frmmbmanager.h"
#include "maincommands.h"
#include "templatestore.h"
#include "worklistselection.h"

namespace {
// The simplest of the descriptions: one required box that shows grid column 1 and writes partname.
// The key in column 0 has no box, so it appears only in the grid and in the delete question.
ListEditDescription PartDescription()
{
    ListEditDescription s;
    s.formName = QStringLiteral("FrmMBpart");
    s.caption = QStringLiteral("检查部位设置");
    s.store = std::make_shared<ListTableStore>(BodyPartsTable());
    // Each entry is header, width in twips and cell alignment. The order must match the fields of
    // the store's query, since field c fills column c.
    s.columns = {{QStringLiteral("自动编号"), 1000, 4}, {QStringLiteral("检查部位名称"), 2000, 4}};
    EditBoxDescription name = EditBox("Text1", "Label1", QStringLiteral("检查部位："), 240, 1, QStringLiteral("partname"));
    name.emptyMessage = QStringLiteral("检查部位名称不能为空,请输入");
    s.boxes = {name};
    s.deleteNoSelection = QStringLiteral("请选择你要删除的检查部位");
    // The lambda captures nothing, so it stays valid after this function's locals are gone; the
    // key arrives as text when the question is asked.
    s.deleteConfirmation = [](const QString &key) {
        return QStringLiteral("你将删除自动编号为 ") + key
               + QStringLiteral(" 的检查部位,删除后将不能恢复.\r\n并且这个检查部位所对应的模板将成为不可使用的模板,请确认是否删除?");
    };
    return s;
}

// A class belongs to a body part, so this window pairs a name box with a list box. The grid shows
// the part's name in column 2, while the row's link to the part is the id in column 3.
ListEditDescription ClassDescription()
{
    ListEditDescription s;
    s.formName = QStringLiteral("FrmMBassort");
    s.caption = QStringLiteral("检查部位分类设置");
    s.store = std::make_shared<ListTableStore>(PartClassesTable());
    // Column 3, hidden, keeps the class's partid: its part is chosen by id.
    s.columns = {{QStringLiteral("自编号"), 650, 4}, {QStringLiteral("分类名称"), 1820, 1},
                 {QStringLiteral("所属部位"), 1200, 1}, {QStringLiteral("partid"), 0, 1}};
    EditBoxDescription name = EditBox("Text1", "Label2", QStringLiteral("分类名称:"), 240, 1, QStringLiteral("assortname"));
    name.width = 2175;
    name.emptyMessage = QStringLiteral("分类名称不能为空,请输入");
    // Shown and stored values differ here: the box displays the text of column 2, but Save writes
    // the chosen entry's id to partid.
    EditBoxDescription part = EditBox("Text2", "Label1", QStringLiteral("所属部位："), 720, 2, QStringLiteral("partid"));
    part.width = 2175;
    part.height = 330;
    part.kind = BoxKind::List;
    part.listEntries = ReadBodyPartEntries;
    // This is the index of the zero-width partid column above. Adding or moving a column before it
    // means changing this number too, or the part would be looked up by the wrong cell.
    part.idGridColumn = 3;
    part.emptyMessage = QStringLiteral("请在部位列表中选择所属检查部位");
    // One text answers both refusals, an empty box and a typed name that no chosen entry backs; in
    // the second case the typed text is also cleared.
    part.notChosenMessage = part.emptyMessage;
    part.clearWhenNotChosen = true;
    s.boxes = {name, part};
    s.deleteNoSelection = QStringLiteral("请选择你要删除的部位分类");
    s.deleteConfirmation = [](const QString &key) {
        return QStringLiteral("你将删除自动编号为 ") + key
               + QStringLiteral(" 的分类名称,删除后将不能恢复.\r\n并且这个部位分类所对应的模板将成为不可使用的模板,请确认是否删除?");
    };
    return s;
}

// Two plain text boxes, of which only the phrase is required.
ListEditDescription PhraseDescription()
{
    ListEditDescription s;
    s.formName = QStringLiteral("Frmck");
    s.caption = QStringLiteral("词库维护");
    s.store = std::make_shared<ListTableStore>(PhrasesTable());
    s.columns = {{QStringLiteral("编号"), 650, 4}, {QStringLiteral("专业词汇"), 2030, 1}, {QStringLiteral("关键词"), 1000, 1}};
    EditBoxDescription phrase = EditBox("Text1", "Label2", QStringLiteral("专业词汇:"), 360, 1, QStringLiteral("name"));
    phrase.left = 1080;
    phrase.labelLeft = 120;
    phrase.labelTop = 450;
    phrase.labelWidth = 975;
    phrase.emptyMessage = QStringLiteral("专业名词不能为空,请输入");
    // No emptyMessage is set for the keyword, so it may be left blank and is then stored as Null.
    EditBoxDescription keyword = EditBox("Text2", "Label1", QStringLiteral("关键词："), 840, 2, QStringLiteral("fl"));
    keyword.left = 1080;
    keyword.height = 375;
    // EditBox sets the label 60 below the box's top, here 840 + 60 = 900; this moves it down
    // another 15.
    keyword.labelTop = 915;
    s.boxes = {phrase, keyword};
    s.deleteNoSelection = QStringLiteral("请选择你要删除的专业词汇");
    s.deleteConfirmation = [](const QString &key) {
        return QStringLiteral("你将删除编号为 ") + key + QStringLiteral(" 的专业词汇,删除后将不能恢复,请确认是否删除?");
    };
    return s;
}

// An update-only window: rows can be neither added nor deleted, and of the three boxes only the
// caption can be edited. No delete texts are set because there is no Delete button to use them.
ListEditDescription CaptionDescription()
{
    ListEditDescription s;
    s.formName = QStringLiteral("Frmbgxm");
    s.caption = QStringLiteral("报告项目名称设置");
    s.widthTwips = 8085;
    s.gridHeightTwips = 4065;
    s.store = std::make_shared<ListTableStore>(ItemCaptionsTable());
    s.columns = {{QStringLiteral("项目代号"), 1000, 4}, {QStringLiteral("项目名称"), 1670, 1},
                 {QStringLiteral("数据类型"), 1000, 4}};
    // Box 0 shows the key column itself. Its empty column name keeps it out of the statement, so
    // an update sets xmmc alone; the type box below works the same way.
    EditBoxDescription code = EditBox("Text1", "Label1", QStringLiteral("项目代号："), 240, 0, QString());
    code.editable = false;
    EditBoxDescription caption = EditBox("Text2", "Label2", QStringLiteral("项目名称："), 720, 1, QStringLiteral("xmmc"));
    caption.emptyMessage = QStringLiteral("请输入项目名称");
    caption.emptyStyle = InformationHint();
    EditBoxDescription type = EditBox("Comboks", "Label3", QStringLiteral("数据类型："), 1200, 2, QString());
    type.editable = false;
    type.songFont = false;
    s.boxes = {code, caption, type};
    // A negative left edge leaves the button out. Update and Save then move into the first two
    // places, 120 and 1005, which New and Update hold by default.
    s.newLeft = -1;
    s.deleteLeft = -1;
    s.updateLeft = 120;
    s.saveLeft = 1005;
    s.quitLeft = 7080;
    return s;
}
}  // namespace

// The description is a temporary, which is enough because the base class keeps its own copy in
// desc_.
FrmMBpart::FrmMBpart(const WindowSkin &skin, QWidget *parent) : ListEditDialog(PartDescription(), skin, parent) {}

FrmMBassort::FrmMBassort(const WindowSkin &skin, QWidget *parent) : ListEditDialog(ClassDescription(), skin, parent) {}

Frmck::Frmck(const WindowSkin &skin, QWidget *parent) : ListEditDialog(PhraseDescription(), skin, parent) {}

Frmbgxm::Frmbgxm(const WindowSkin &skin, QWidget *parent) : ListEditDialog(CaptionDescription(), skin, parent) {}

// Registers the handlers only; no window is created until a command runs.
void InstallTemplateCommands()
{
    // Each run makes a new dialog, so the table is read afresh and the session's skin at that
    // moment is used. ShowListEditDialog deletes the dialog on close, so the handler keeps no
    // pointer to it.
    SetMainCommandHandler(MainCommand::ExaminationParts,
                          [](WorklistSelection &list) { ShowListEditDialog(new FrmMBpart(list.Session().Skin(), list.Window())); });
    SetMainCommandHandler(MainCommand::PartClasses,
                          [](WorklistSelection &list) { ShowListEditDialog(new FrmMBassort(list.Session().Skin(), list.Window())); });
    SetMainCommandHandler(MainCommand::PhraseBank,
                          [](WorklistSelection &list) { ShowListEditDialog(new Frmck(list.Session().Skin(), list.Window())); });
    SetMainCommandHandler(MainCommand::ReportItemCaptions,
                          [](WorklistSelection &list) { ShowListEditDialog(new Frmbgxm(list.Session().Skin(), list.Window())); });
    InstallTemplateManagerOpeners();
}
