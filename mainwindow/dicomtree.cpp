#include "dicomtree.h"

#include "db.h"
#include "icons.h"
#include "ini.h"
#include "msgbox.h"
#include "pathrules.h"
#include "treeview.h"

#include <QApplication>
#include <QStyle>

QString TrimBlanks(const QString &text)
{
    int begin = 0, end = int(text.size());
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

// A failure other than "no rows" is shown and ends the load.
bool Failed(const QueryResult &r, QWidget *owner)
{
    if (r.errorNumber == 0 || r.errorNumber == kErrNoRows)
        return false;
    MsgBox(r.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"), owner);
    return true;
}

} // namespace

bool LoadDicomTree(TreeView *target, std::int64_t patientUid)
{
    if (!target)
        return false;
    QWidget *owner = target->window();
    TreeNodes &nodes = target->Nodes();
    nodes.Clear();
    const QString topKey = QStringLiteral("top") + QString::number(patientUid);
    if (Node *top = nodes.Add(topKey, QStringLiteral("图象信息"), 1))
        top->SetExpanded(true);
    const QString imageDir =
        ReadIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), ProgramFile(QStringLiteral("options.ini")));

    QString studyUid, patientId;
    {
        const QueryResult r = QueryRecordset(
            QStringLiteral("select StudyInstanceUID,PatientID from Study where PatientUID = ?"),
            {QVariant(qlonglong(patientUid))});
        if (Failed(r, owner))
            return false;
        if (r.ok()) {
            studyUid = r.data->Fields(0).toString();
            patientId = TrimBlanks(r.data->Fields(1).toString());
        }
    }
    {
        const QueryResult r = QueryRecordset(
            QStringLiteral("select SeriesInstanceUID,SeriesNumber from Series where ReferencedStudyComponent = ?"
                           " order by SeriesInstanceUID"),
            {studyUid});
        if (Failed(r, owner))
            return false;
        if (r.ok())
            for (; !r.data->EOF_(); r.data->MoveNext()) {
                Node *series = nodes.Add(topKey, tvwChild, QStringLiteral("root") + r.data->Fields(0).toString(),
                                         QStringLiteral("序列 ") + r.data->Fields(1).toString(), 2);
                if (series)
                    series->SetExpanded(true);
            }
    }
    const QueryResult r = QueryRecordset(
        QStringLiteral("select SeriesInstanceUID,SOPInstanceUID,Modality from dcmImage where StudyInstanceUID = ?"
                       " order by SeriesInstanceUID,SOPInstanceUID"),
        {studyUid});
    if (Failed(r, owner) || !r.ok())
        return false;
    FolderInside folder;
    const bool folderFound = folder.open(imageDir, QStringList{patientId});
    std::int32_t n = 1;
    bool missing = false;
    for (; !r.data->EOF_(); r.data->MoveNext()) {
        const QString sop = r.data->Fields(1).toString();
        const QString modality = r.data->Fields(2).toString();
        const QString fileName = modality + QLatin1Char('.') + sop;
        if (nodes.Add(QStringLiteral("root") + r.data->Fields(0).toString(), tvwChild,
                      patientId + QLatin1Char('\\') + fileName, QStringLiteral("Image") + QString::number(n), 3))
            ++n;
        if (!missing
            && (!folderFound || folder.entry(fileName + QStringLiteral(".dcm")) != FolderEntry::File))
            missing = true;
    }
    return missing;
}

QList<QIcon> DicomTreeImages()
{
    const auto icon = [](const char *themeName, QStyle::StandardPixmap fallback) {
        return CachedIcon(QStringLiteral("tree:") + QLatin1String(themeName), [themeName, fallback] {
            return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
        });
    };
    return {icon("folder-open", QStyle::SP_DirOpenIcon), icon("folder", QStyle::SP_DirIcon),
            icon("image-x-generic", QStyle::SP_FileIcon)};
}
