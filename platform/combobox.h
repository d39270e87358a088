#pragma once
// The classic combo box in its two drop-down styles: an editable drop-down
// combo (the text can be typed or chosen from the list) and a drop-down list
// (an entry can only be chosen). Entries are numbered from 0; ListIndex -1
// means no entry is chosen.
//
// Events are raised by this class, not by Qt, so their counts are the classic
// control's whatever Qt emits underneath:
// - Click on every choice: the user picks an entry (mouse or keyboard, also
//   the entry already chosen) or code sets ListIndex (every set, -1 included).
// - Change (editable style only) on every change of the text, typed or set by
//   code; a choice changes the text without Change, and setting the text it
//   already holds raises nothing.
// Typing chooses nothing: no completion, no insertion into the list, and the
// typed text leaves the box without a chosen entry (ListIndex -1), even when it
// equals an entry and the box is left by Tab, Enter or a click elsewhere.
#include <QComboBox>
#include <QFont>
#include <QString>
#include <cstdint>

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    enum Style { DropdownCombo = 0, DropdownList = 2 };

    explicit ComboBox(QWidget *parent = nullptr, int style = DropdownCombo);

    int Style() const { return style_; }
    // Switches the style; the text of an editable box that is no entry is lost.
    void SetStyle(int style);

    // Appends an entry (index -1) or inserts it before `index`; its item data
    // is 0. The chosen entry, if any, stays chosen.
    void AddItem(const QString &item, int index = -1);
    // Removes every entry; the text becomes empty and no entry is chosen
    // (Change when the editable box's text was not empty).
    void Clear();
    int ListCount() const { return count(); }
    // Entry i's text; empty outside the list.
    QString List(int i) const;
    // The whole number kept with entry i (0 outside the list).
    int ItemData(int i) const;
    void SetItemData(int i, int data);

    int ListIndex() const { return listIndex_; }
    // Chooses entry `index` (-1 none, which empties the editable text) and
    // raises Click. An index outside -1 to
    // ListCount() - 1 is refused: false, nothing changes and nothing is raised.
    bool SetListIndex(int index);

    // The editable box's text, or the chosen entry's text in a drop-down list.
    QString Text() const;
    // Editable style: sets the text (Change when it differs; no entry chosen).
    // Drop-down list: chooses the first entry equal to `text` as SetListIndex
    // does; a text that is no entry is refused (false).
    bool SetText(const QString &text);

    // Selection in the editable text, in characters (0 in a drop-down list).
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    // Replaces the selection (Change when the text changes).
    void SetSelText(const QString &text);

    QString Tag() const { return tag_; }
    void SetTag(const QString &tag) { tag_ = tag; }

    // A locked box shows its text and list but the user can change neither.
    bool Locked() const { return locked_; }
    void SetLocked(bool locked);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // Colour values (&HBBGGRR, system colours allowed).
    std::uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::uint32_t color);
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t color);
    QFont Font() const { return font(); }
    void SetFont(const QFont &f) { setFont(f); }

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Click();
    void Change();
    // The typed character's code (13 Enter, 8 Backspace, 27 Escape). Enter is
    // handed to this event only.
    void KeyPress(int keyAscii);
    void GotFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool ListBuilt() const;
    void Choose(int index);
    void ShowIndex(int index);
    void OnEdited();
    void ApplyColors();

    int style_ = DropdownCombo;
    int listIndex_ = -1;
    QString tag_;
    QString lastText_;   // the editable text as last reported
    bool locked_ = false;
    bool quiet_ = false;  // set while this class moves Qt's own state
    mutable bool sizeAsked_ = false;   // Qt keeps the size hints once asked
    std::uint32_t foreColor_ = 0x80000008;
    std::uint32_t backColor_ = 0x80000005;   // the system window colour
};
