/*
 * Offers stored phrases while the user types in one of three report fields and puts a clicked
 * phrase into the text. A change signal leads to Lookup, which searches for the character before
 * the caret, fills the labels and lays them out on a strip that the two scroll buttons move. A
 * click on a label reaches Insert through eventFilter and goes to the field named by the editor's
 * PhraseTarget. Lookup and Insert share inserted_, which decides whether the character before the
 * caret is replaced. Layout, height_ and top_ are in twips and become pixels only when widgets are
 * placed.
 */
#include "phraselookup.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

#include "combobox.h"
#include "datarecord.h"
#include "hvbutton.h"
#include "multilinetextbox.h"
#include "templatestore.h"

namespace {
constexpr int kTwipsPerPixel = 15;
constexpr int kGap = 120;      // between phrases of a row
constexpr int kRowGap = 30;    // between rows, and above the first

// Rounds up for either sign: 16 twips give 2 pixels, -16 give -1.
int ToPixels(int twips) { return twips >= 0 ? (twips + kTwipsPerPixel - 1) / kTwipsPerPixel : -((-twips) / kTwipsPerPixel); }

// Length of the character ending at `pos`: a surrogate pair and a CR LF line
// end count as one, so that replacing it never leaves half of it behind.
int CharLengthBefore(const QString &text, int pos)
{
    if (pos >= 2 && pos <= text.size()
        && ((text.at(pos - 1).isLowSurrogate() && text.at(pos - 2).isHighSurrogate())
            || (text.at(pos - 1) == QLatin1Char('\n') && text.at(pos - 2) == QLatin1Char('\r'))))
        return 2;
    return 1;
}
}  // namespace

// With a strip of 3000, text height 240, widths 1200, 1200, 600 and heights of 240, the first two
// phrases land at left 0 and 1320, top 30. After them x is 2640, and 2640 + 600 + 120 exceeds
// 3000, so the third starts a row at top 300 and the height ends at 540. Without phrases the
// height is still one line plus the gap.
PhraseLayout LayoutPhrases(const QVector<int> &widths, const QVector<int> &heights, int stripWidth, int textHeight)
{
    PhraseLayout out;
    const int n = int(widths.size());
    out.left.resize(n);
    out.top.resize(n);
    int x = 0, y = kRowGap;
    out.height = textHeight + kRowGap;
    for (int k = 0; k < n; ++k) {
        out.left[k] = x;
        out.top[k] = y;
        const int w = widths[k];
        const int w2 = k + 1 < n ? widths[k + 1] : 0;
        bool newRow = true;
        if (x + w + kGap <= stripWidth) {
            x += w + kGap;
            // Looking ahead to the next width breaks the row before a phrase that would not fit,
            // so a phrase wider than the strip always starts at left 0 and has its row to itself.
            newRow = x + w2 + kGap > stripWidth;
        }
        if (newRow) {
            y += heights[k] + kRowGap;
            out.height = y + textHeight;
            x = 0;
        }
    }
    return out;
}

// Returns false when there is nothing to search for, which includes a caret at 0; Insert relies on
// that to change a field without starting a search. For "ab" with the caret at 2 the search text
// is "b".
bool PhraseSearchText(const QString &field, const QString &text, int caret, QString *typed)
{
    if (text.isEmpty() || caret <= 0 || caret > text.size())
        return false;
    if (field == QLatin1String("Text14") && text == QLatin1String(" ")) {
        *typed = QStringLiteral("建议");
        return true;
    }
    const int len = CharLengthBefore(text, caret);
    *typed = text.mid(caret - len, len);
    return true;
}

PhraseLookup::PhraseLookup(DataRecord *editor) : QObject(editor), e_(editor)
{
    setObjectName(QStringLiteral("PhraseLookup"));
    connect(e_->Text14, &ComboBox::Change, this, [this] { Lookup(QStringLiteral("Text14")); });
    connect(e_->Text15, &MultiLineTextBox::Change, this, [this] { Lookup(QStringLiteral("Text15")); });
    connect(e_->Text16, &MultiLineTextBox::Change, this, [this] { Lookup(QStringLiteral("Text16")); });
    connect(e_->butnCKdown, &HvButton::Click, this, &PhraseLookup::ScrollDown);
    connect(e_->butnCKup, &HvButton::Click, this, &PhraseLookup::ScrollUp);
    for (QLabel *l : e_->Labelzych)
        l->installEventFilter(this);
}

QWidget *PhraseLookup::Field(const QString &name) const
{
    if (name == QLatin1String("Text14"))
        return e_->Text14;
    if (name == QLatin1String("Text15"))
        return e_->Text15;
    if (name == QLatin1String("Text16"))
        return e_->Text16;
    return nullptr;
}

QString PhraseLookup::FieldText(const QString &name) const
{
    QWidget *w = Field(name);
    if (auto *c = qobject_cast<ComboBox *>(w))
        return c->Text();
    if (auto *m = qobject_cast<MultiLineTextBox *>(w))
        return m->Text();
    return QString();
}

int PhraseLookup::StripHeight() const
{
    // The save empties the strip directly.
    return e_->Piczymc->height() == 0 ? 0 : height_;
}

void PhraseLookup::HideList()
{
    height_ = 0;
    e_->Piczymc->resize(e_->Piczymc->width(), 0);
}

void PhraseLookup::PlaceStrip()
{
    e_->Piczymc->setGeometry(0, ToPixels(top_), e_->Picmc->width(), ToPixels(height_));
}

void PhraseLookup::Lookup(const QString &field)
{
    QWidget *w = Field(field);
    if (!w)
        return;
    const QString text = FieldText(field);
    // Tested before the enabled check, so emptying a locked field hides the list as well.
    if (text.isEmpty()) {
        HideList();
        return;
    }
    // Text filled into a locked field starts no search and leaves the strip as it is.
    if (!w->isEnabled())
        return;
    int caret = 0;
    if (auto *c = qobject_cast<ComboBox *>(w))
        caret = c->SelStart();
    else
        caret = static_cast<MultiLineTextBox *>(w)->SelStart();
    QString typed;
    if (!PhraseSearchText(field, text, caret, &typed))
        return;
    // The character before the caret is now a typed one, so the next insertion replaces it.
    inserted_ = false;
    // All labels are emptied first, because a shorter result would otherwise leave old phrases
    // that could still be clicked.
    for (QLabel *l : e_->Labelzych)
        l->clear();

    QStringList phrases;
    if (!ReadPhrasesContaining(typed, kMaxPhrases, &phrases).ok()) {
        HideList();
        return;
    }

    const QFontMetrics fm(e_->Piczymc->font());
    QVector<int> widths, heights;
    // Phrases index the labels directly, so kMaxPhrases must not exceed the size of Labelzych.
    for (int k = 0; k < phrases.size(); ++k) {
        QLabel *l = e_->Labelzych[k];
        l->setText(phrases[k]);
        l->adjustSize();
        const QSize size = fm.size(0, phrases[k]);
        widths << size.width() * kTwipsPerPixel;
        heights << size.height() * kTwipsPerPixel;
    }
    const int stripWidth = e_->Piczymc->width() * kTwipsPerPixel;
    const int textHeight = fm.size(0, QStringLiteral("#")).height() * kTwipsPerPixel;
    const PhraseLayout layout = LayoutPhrases(widths, heights, stripWidth, textHeight);
    for (int k = 0; k < phrases.size(); ++k)
        e_->Labelzych[k]->move(ToPixels(layout.left[k]), ToPixels(layout.top[k]));
    height_ = layout.height;
    top_ = 0;
    PlaceStrip();
    // Both sides are in twips: a panel 100 pixels high holds 1500, and a taller strip brings up
    // the scroll buttons.
    const bool scroll = height_ > e_->Picmc->height() * kTwipsPerPixel;
    e_->butnCKup->setVisible(scroll);
    e_->butnCKdown->setVisible(scroll);
}

void PhraseLookup::Insert(int k)
{
    if (k < 0 || k >= int(e_->Labelzych.size()))
        return;
    QWidget *w = Field(e_->PhraseTarget());
    const QString phrase = e_->Labelzych[k]->text();
    // An emptied label keeps its place: a click there, or into a locked
    // field, must not eat the character before the caret.
    if (!w || !w->isEnabled() || phrase.isEmpty())
        return;
    w->setFocus(Qt::OtherFocusReason);
    auto *combo = qobject_cast<ComboBox *>(w);
    auto *box = qobject_cast<MultiLineTextBox *>(w);
    const QString text = combo ? combo->Text() : box->Text();
    const int s = combo ? combo->SelStart() : box->SelStart();
    const int sel = combo ? combo->SelLength() : box->SelLength();
    QString next;
    int caret = 0;
    // With no character before the caret nothing is replaced, and the phrase goes in front of the
    // whole text.
    if (s == 0) {
        next = phrase + text;
        caret = int(phrase.size());
    } else {
        // Right after an insertion the character before the caret is the
        // phrase's own: keep it.
        const int keep = inserted_ ? s : s - CharLengthBefore(text, s);
        next = text.left(keep) + phrase + text.mid(s + sel);
        caret = keep + int(phrase.size());
    }
    // Set with the caret at the start, so the change runs no look-up.
    if (combo) {
        combo->SetText(next);
        combo->SetSelStart(caret);
    } else {
        box->SetText(next);
        box->SetSelStart(caret);
    }
    // Stays set until Lookup next runs a search, so several phrases can be clicked one after
    // another.
    inserted_ = true;
}

void PhraseLookup::ScrollDown()
{
    // A strip height of 0 stops the scroll here; PlaceStrip would otherwise bring an emptied strip
    // back at its old height_.
    if (-top_ < StripHeight()) {
        top_ -= kScrollStep;
        PlaceStrip();
    }
}

void PhraseLookup::ScrollUp()
{
    // Moves only when a full step is left, so top_ never rises above 0.
    if (-top_ >= kScrollStep) {
        top_ += kScrollStep;
        PlaceStrip();
    }
}

bool PhraseLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *label = qobject_cast<QLabel *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            // The label's index is what Insert needs; a release outside the label or with another
            // button inserts nothing.
            for (int k = 0; k < int(e_->Labelzych.size()); ++k)
                if (e_->Labelzych[k] == label) {
                    Insert(k);
                    break;
                }
        }
    }
    return QObject::eventFilter(watched, event);
}

PhraseLookup *PhraseLookupOf(DataRecord *editor)
{
    return editor ? editor->findChild<PhraseLookup *>(QStringLiteral("PhraseLookup"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}
