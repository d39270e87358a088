#pragma once
// The phrase panel of the report editor: every change of the sequence,
// findings or diagnosis field looks up the phrase bank (MR_zymc) for the
// character just typed and lays out up to 50 matching phrases as clickable
// words; a click puts the phrase into the field that last had the focus.
#include <QObject>
#include <QString>
#include <QVector>
#include <array>

class ComboBox;
class DataRecord;
class HvButton;
class MultiLineTextBox;
class QLabel;
class QWidget;

// Where the phrases of one look-up go, in twips. `widths` and `heights` are
// the captions' extents (label k+1's width is 0 past the last phrase).
struct PhraseLayout {
    QVector<int> left, top;   // per phrase
    int height = 0;           // the strip's height
};
PhraseLayout LayoutPhrases(const QVector<int> &widths, const QVector<int> &heights, int stripWidth, int textHeight);

// What the look-up searches the phrase bank for, by a field's text and
// caret: the character before the caret, or "建议" for a sequence field
// holding one blank; false when no look-up runs (empty text or caret at the
// start).
bool PhraseSearchText(const QString &field, const QString &text, int caret, QString *typed);

class PhraseLookup : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPhrases = 50;
    static constexpr int kScrollStep = 250;   // twips

    // Attaches to the editor's phrase fields, labels and scroll buttons.
    explicit PhraseLookup(DataRecord *editor);

    // The look-up for one field ("Text14", "Text15" or "Text16").
    void Lookup(const QString &field);
    // A click on Labelzych(k).
    void Insert(int k);
    void ScrollDown();   // butnCKdown
    void ScrollUp();     // butnCKup
    // Hides the list (strip height 0).
    void HideList();

    // The strip's top and height in twips.
    int StripTop() const { return top_; }
    int StripHeight() const;
    // Set by an insertion, cleared by each look-up: the next click inserts at
    // the caret instead of replacing the character before it.
    bool JustInserted() const { return inserted_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *Field(const QString &name) const;
    QString FieldText(const QString &name) const;
    void PlaceStrip();

    DataRecord *e_;
    int top_ = 0;          // twips
    int height_ = 0;       // twips
    bool inserted_ = false;
};

// The editor's phrase look-up (created with the editor).
PhraseLookup *PhraseLookupOf(DataRecord *editor);
