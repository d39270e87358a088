#pragma once
// The font and colour choosers of the common dialog: the caller hands in the
// font (face, size, colour, four styles) or the colour it has, the user
// chooses or cancels. Tests answer them instead of showing them, as they
// answer message boxes, and see every request.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

struct FontChoice {
    QString name;
    double size = 10;
    std::int32_t color = 0;   // &HBBGGRR
    bool bold = false;
    bool italic = false;
    bool strikethru = false;
    bool underline = false;
    bool operator==(const FontChoice &o) const
    {
        return name == o.name && size == o.size && color == o.color && bold == o.bold
               && italic == o.italic && strikethru == o.strikethru && underline == o.underline;
    }
};

// Shows the font chooser with `font` (and, with `withEffects`, its colour,
// strike-through and underline). True with `font` replaced by the choice;
// false when the user cancelled (`font` unchanged).
bool ChooseFontDialog(FontChoice *font, bool withEffects = true, QWidget *parent = nullptr);
// Shows the colour chooser starting from `color`. True with the choice in
// `color`; false when the user cancelled (`color` unchanged).
bool ChooseColorDialog(std::int32_t *color, QWidget *parent = nullptr);

// Tests: one request of either chooser and its answer.
struct ChooserRequest {
    enum Kind { Font, Color };
    Kind kind = Font;
    FontChoice font;          // Font: the font handed in
    std::int32_t color = 0;   // Color: the colour handed in
};
struct ChooserAnswer {
    bool cancelled = true;
    FontChoice font;
    std::int32_t color = 0;
    static ChooserAnswer ChooseFont(const FontChoice &f) { return ChooserAnswer{false, f, 0}; }
    static ChooserAnswer ChooseColor(std::int32_t c) { return ChooserAnswer{false, FontChoice(), c}; }
    static ChooserAnswer Cancel() { return ChooserAnswer{}; }
};
using ChooserResponder = std::function<ChooserAnswer(const ChooserRequest &)>;
void SetChooserResponder(ChooserResponder responder);

// Answers both choosers from one queue (cancel when it runs dry) and records
// every request, for the lifetime of the object.
class ScopedChooserAnswers {
public:
    explicit ScopedChooserAnswers(QList<ChooserAnswer> answers = {});
    ~ScopedChooserAnswers();
    void push(const ChooserAnswer &answer) { answers_.append(answer); }
    const QList<ChooserRequest> &requests() const { return requests_; }
private:
    QList<ChooserAnswer> answers_;
    QList<ChooserRequest> requests_;
};
