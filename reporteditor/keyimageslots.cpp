/*
 * Fills, selects, shows and empties the editor's key-image slots. It keeps no slot state of its
 * own: a picture's Tag holds the working file's path, a ShapeSelR frame left showing marks the
 * selection, and two text fields hold the DICOM path and frame number. Mouse events on the
 * pictures arrive through eventFilter, where a press selects and a release shows the picture in
 * the viewer, while captures come in through the editor's CaptureToSlot callback. The editor's
 * slot widgets must exist before this object is made, because its constructor hooks into them.
 */
#include "keyimageslots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>

#include "datarecord.h"
#include "dicomviewer.h"
#include "hvbutton.h"
#include "msgbox.h"
#include "pathrules.h"
#include "picturebox.h"
#include "reportrecord.h"

namespace {
constexpr int kSlots = ReportPos::kImageSlots;

void Inform(const QString &text, const QString &title = QStringLiteral("提示"))
{
    MsgBox(text, Msg::OKOnly | Msg::Information, title);
}

// Last three characters in upper case, so "scan.dcm" gives "DCM".
QString Suffix3(const QString &path) { return path.right(3).toUpper(); }
}  // namespace

// With the folder "/data/dicom", "/data/dicom/a/b.dcm" becomes "\a\b.dcm", while
// "/data/dicom2/b.dcm" fails the prefix test and stays whole.
QString StoredDicomPath(const QString &fileName, const QString &dicomFolder)
{
    QString folder = dicomFolder;
    // Trailing slashes go so that exactly one can be added back below; a lone "/" is kept, or the
    // root would look like no folder at all.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty())
        return fileName;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!fileName.startsWith(prefix))
        return fileName;
    const QStringList parts = fileName.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return fileName;
    return QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
}

QString SlotDicomFile(const QString &stored, const QString &dicomFolder)
{
    // The leading "\" is the mark StoredDicomPath sets; a path without it was stored whole.
    if (stored.startsWith(QLatin1Char('\\')))
        return PathInsideFolder(dicomFolder, stored.mid(1));
    return stored;
}

KeyImageSlots::KeyImageSlots(DataRecord *editor) : QObject(editor), e_(editor)
{
    setObjectName(QStringLiteral("KeyImageSlots"));
    for (PictureBox *p : e_->Picload)
        p->installEventFilter(this);
    connect(e_->ButtnPicDel, &HvButton::Click, this, &KeyImageSlots::ButtnPicDel_Click);
    connect(e_->ButtnPicDcm, &HvButton::Click, this, &KeyImageSlots::ButtnPicDcm_Click);
    e_->CaptureToSlot = [this] { Capture(); };
}

bool KeyImageSlots::Filled(int slot) const
{
    return !e_->Picload[slot]->property("Tag").toString().isEmpty();
}

int KeyImageSlots::Selected() const
{
    // isHidden() asks whether the frame itself was hidden, so a selection is still found while the
    // page around it is off screen.
    for (int i = 0; i < kSlots; ++i)
        if (!e_->ShapeSelR[i]->isHidden())
            return i;
    return -1;
}

void KeyImageSlots::Capture()
{
    DicomViewer *viewer = e_->ezDICOMX1;
    const QString shown = viewer ? viewer->DicomFileName() : QString();
    if (shown.isEmpty()) {
        Inform(QStringLiteral("请先选择图像，再进行对图象的操作"));
        return;
    }
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (!Filled(i))
            slot = i;
    if (slot < 0) {
        Inform(QStringLiteral("图片已经加满，请删除后再进行添加操作"));
        return;
    }
    const int frame = viewer->CurrentFrame();
    // Slots count from 0 but working files from 1: slot 0 uses ImageWorkingFile(1).
    const QString file = ImageWorkingFile(slot + 1);

    // Nothing is marked before the picture exists: an old working file left
    // by another report must never be taken for this capture.
    const QFileInfo old(file);
    // exists() follows a link and is false when the target is gone, hence the separate link test.
    // An old file that cannot be removed ends the capture.
    bool ok = !(old.exists() || old.isSymLink()) || QFile::remove(file);
    if (ok) {
        QDir().mkpath(ImageFolder());
        // The export has to report success, leave a regular file and produce a readable image; a
        // file that falls short is removed again.
        ok = viewer->SetExportFileName(file) && QFileInfo(file).isFile() && !QImage(file).isNull();
        if (!ok && QFileInfo(file).isFile())
            QFile::remove(file);
    }
    if (!ok) {
        Inform(QStringLiteral("截图失败，图像未能保存"));
        return;
    }
    if (Suffix3(shown) == QLatin1String("DCM")) {
        e_->Txtdicompic[slot]->setText(StoredDicomPath(shown, e_->DicomFolder()));
        e_->Txtdicomxh[slot]->setText(QString::number(frame));
    } else {
        // A picture has no DICOM source: the reference is stored as "|".
        e_->Txtdicompic[slot]->clear();
        e_->Txtdicomxh[slot]->clear();
    }
    e_->ImageSlotUsed[slot] = true;
    e_->KeepStoredImage[slot] = false;
    e_->ShowSlotPicture(slot, file);
}

void KeyImageSlots::Press(int slot, Qt::MouseButton button)
{
    if (slot < 0 || slot >= kSlots || !Filled(slot))
        return;
    // Hiding every frame first keeps at most one slot selected; a right press stops there and so
    // just drops the selection.
    for (QFrame *f : e_->ShapeSelR)
        f->hide();
    if (button == Qt::LeftButton) {
        e_->ShapeSelR[slot]->show();
        e_->ButtnPicDel->setEnabled(true);
        e_->ButtnPicDcm->setEnabled(true);
    } else if (button == Qt::RightButton) {
        e_->ButtnPicDel->setEnabled(false);
        e_->ButtnPicDcm->setEnabled(false);
    }
}

void KeyImageSlots::Show(int slot)
{
    if (slot < 0 || slot >= kSlots || !e_->ezDICOMX1)
        return;
    const QString path = e_->Picload[slot]->property("Tag").toString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    e_->ezDICOMX1->SetDicomFileName(path);
    const QString kind = Suffix3(path);
    if (kind == QLatin1String("JPG") || kind == QLatin1String("BMP"))
        SetPictureBadge(e_->buttnbz, kind, path);
}

void KeyImageSlots::ButtnPicDcm_Click()
{
    const int slot = Selected();
    if (slot < 0)
        return;
    e_->Buttnpic_Click();
    const QString stored = e_->Txtdicompic[slot]->text();
    if (stored.isEmpty()) {
        Inform(QStringLiteral("没有相关的DICOM图象，创建报告时就没有使用DICOM图象"));
        return;
    }
    const QString path = SlotDicomFile(stored, e_->DicomFolder());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Inform(QStringLiteral("没有相关的DICOM图象，文件丢失或移动"));
        return;
    }
    if (!e_->ezDICOMX1)
        return;
    bool ok = false;
    // Text that is no number, or a number below 1, opens frame 1: "" and "0" both give 1, "12"
    // gives 12.
    const int frame = e_->Txtdicomxh[slot]->text().trimmed().toInt(&ok);
    e_->ezDICOMX1->SetDicomFileName(path);
    e_->ezDICOMX1->SetCurrentFrame(ok && frame >= 1 ? frame : 1);
    SetDicomBadge(e_->buttnbz, path);
}

void KeyImageSlots::ButtnPicDel_Click()
{
    if (!e_->EditMode()) {
        Inform(QStringLiteral("请在编辑状态下对报告图片进行删除"), QStringLiteral("操作取消"));
        return;
    }
    const int slot = Selected();
    if (slot < 0)
        return;
    if (MsgBox(QStringLiteral("请确认是否删除当前被选中的报告图片"), Msg::OKCancel | Msg::Information,
               QStringLiteral("提示"))
        != Msg::OK)
        return;
    // Read before the slot is blanked, since the path is needed afterwards to remove the working
    // file.
    const QString file = e_->Picload[slot]->property("Tag").toString();
    e_->ShowSlotPicture(slot, QString());
    e_->ShapeSelR[slot]->hide();
    if (!file.isEmpty() && QFileInfo::exists(file))
        QFile::remove(file);
    e_->Txtdicompic[slot]->clear();
    e_->Txtdicomxh[slot]->clear();
    // Otherwise the emptied slot would still be marked as holding an image for the next save.
    e_->ImageSlotUsed[slot] = false;
    e_->ButtnPicDcm->setEnabled(false);
    e_->ButtnPicDel->setEnabled(false);
}

bool KeyImageSlots::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        for (int i = 0; i < kSlots; ++i) {
            if (e_->Picload[i] != watched)
                continue;
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A release counts as a click only with the left button and inside the picture, so
            // dragging off it leaves the viewer alone. The base filter then lets the picture
            // handle the event too.
            if (type == QEvent::MouseButtonPress)
                Press(i, mouse->button());
            else if (mouse->button() == Qt::LeftButton && e_->Picload[i]->rect().contains(mouse->position().toPoint()))
                Show(i);
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Finds the object by the name its constructor sets, among the editor's direct children; null for
// a null editor.
KeyImageSlots *KeyImageSlotsOf(DataRecord *editor)
{
    return editor ? editor->findChild<KeyImageSlots *>(QStringLiteral("KeyImageSlots"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}
