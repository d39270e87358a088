// The font and colour choosers answered by a test: requests recorded with
// what was handed in; a cancel leaves the font or colour as it was.
#include <gtest/gtest.h>

#include "fontcolordialogs.h"

TEST(FontColorDialogs, AnsweredChoicesAndCancels)
{
    FontChoice font;
    font.name = QStringLiteral("宋体");
    font.size = 10.5;
    font.bold = true;
    std::int32_t color = 0x00FF00;

    FontChoice chosen = font;
    chosen.size = 12;
    chosen.strikethru = true;
    ScopedChooserAnswers answers({ChooserAnswer::Cancel(), ChooserAnswer::ChooseFont(chosen),
                                  ChooserAnswer::Cancel(), ChooserAnswer::ChooseColor(0x0000FF)});
    const FontChoice original = font;
    EXPECT_FALSE(ChooseFontDialog(&font));
    EXPECT_EQ(font, original);
    EXPECT_TRUE(ChooseFontDialog(&font));
    EXPECT_EQ(font, chosen);
    EXPECT_FALSE(ChooseColorDialog(&color));
    EXPECT_EQ(color, 0x00FF00);
    EXPECT_TRUE(ChooseColorDialog(&color));
    EXPECT_EQ(color, 0x0000FF);
    EXPECT_FALSE(ChooseColorDialog(&color));   // the queue ran dry: a cancel

    ASSERT_EQ(answers.requests().size(), 5);
    EXPECT_EQ(answers.requests()[0].kind, ChooserRequest::Font);
    EXPECT_EQ(answers.requests()[0].font, original);
    EXPECT_EQ(answers.requests()[2].kind, ChooserRequest::Color);
    EXPECT_EQ(answers.requests()[2].color, 0x00FF00);
}
