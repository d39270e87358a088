#pragma once
// The multi-line text box. Its text is the stored form, with CR LF line ends;
// the box shows plain line breaks. Every position (SelStart, SelLength,
// MaxLength) counts characters of the stored form, so a line end counts two,
// as in the classic box; a position between CR and LF means the end of the
// line.
//
// Setting Text in code puts the caret at the start. Change runs on every change
// of the text, typed or set by code (not when the text set equals the text
// held). MaxLength (0 no limit) stops typing and pasting beyond that many
// characters; text set by code is not cut. A locked box can be read, selected
// and copied but not changed by the user.
#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <cstdint>

class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    enum ScrollBarsSetting { vbSBNone = 0, vbHorizontal = 1, vbVertical = 2, vbBoth = 3 };

    explicit MultiLineTextBox(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);

    int SelStart() const;
    // Places the caret (no selection); beyond the end means the end.
    void SetSelStart(int start);
    int SelLength() const;
    // Selects from SelStart on.
    void SetSelLength(int length);
    QString SelText() const;
    // Replaces the selection; the caret goes after the new text.
    void SetSelText(const QString &text);

    bool Locked() const { return isReadOnly(); }
    void SetLocked(bool locked);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = length < 0 ? 0 : length; }
    // 0 none, 1 horizontal, 2 vertical, 3 both. Without a horizontal bar long
    // lines wrap at the box's edge.
    int ScrollBars() const { return scrollBars_; }
    void SetScrollBars(int setting);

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

    // Stored form (CR LF) and shown form (LF) of a text.
    static QString ToShown(const QString &stored);
    static QString ToStored(const QString &shown);

signals:
    void Change();
    // The typed character's code (13 Enter, 8 Backspace, 27 Escape, else the
    // character's); Enter still starts a new line.
    void KeyPress(int keyAscii);
    void GotFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Shown position (LF counted once) to stored position (CR LF twice) and back.
    int ToStoredPos(int shownPos) const;
    int ToShownPos(int storedPos) const;
    // How many stored characters may still be typed in place of the selection.
    int Room() const;
    void OnContentsChanged();
    void ApplyColors();

    QString lastShown_;   // the shown text as last reported
    int maxLength_ = 0;
    int scrollBars_ = vbVertical;
    bool quiet_ = false;
    std::uint32_t foreColor_ = 0x80000008;
    std::uint32_t backColor_ = 0x80000005;
};
