#pragma once
// The report editor's four key-image slots: capture of the image the viewer
// shows, selection, showing a slot's picture in the viewer, reopening the
// DICOM file and frame it was taken from, and emptying a slot.
#include <QObject>
#include <QString>

class DataRecord;

// How a captured DICOM file's path is stored: below `dicomFolder` (cut off
// only at a folder boundary) as "\" and its parts joined by "\", otherwise
// whole.
QString StoredDicomPath(const QString &fileName, const QString &dicomFolder);

// The file a stored slot path names: a "\" path below `dicomFolder` after the
// path rules (empty when they refuse it), a full path as stored.
QString SlotDicomFile(const QString &stored, const QString &dicomFolder);

class KeyImageSlots : public QObject {
    Q_OBJECT
public:
    // Attaches to the editor's slots, slot buttons and capture.
    explicit KeyImageSlots(DataRecord *editor);

    // Addpic and F9 in edit mode (the editor has refused view mode).
    void Capture();
    // Mouse button pressed on slot i's picture.
    void Press(int slot, Qt::MouseButton button);
    // Click on slot i's picture.
    void Show(int slot);
    void ButtnPicDcm_Click();
    void ButtnPicDel_Click();

    // The selected slot, -1 none.
    int Selected() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Filled(int slot) const;
    DataRecord *e_;
};

KeyImageSlots *KeyImageSlotsOf(DataRecord *editor);
