// The component classes through UI files: the factory makes each class, class properties load, and a
// written file loads back to the same values.
#include <string>

#include "../UITestSupport.h"
#include "ui/UICompAligner.h"
#include "ui/UICompButton.h"
#include "ui/UICompCheckbox.h"
#include "ui/UICompListbox.h"
#include "ui/UICompNinePatch.h"
#include "ui/UICompSlider.h"
#include "ui/UICompSoundSource.h"
#include "ui/UICompTextbox.h"

namespace
{
class UICompFileTest : public UIFixture
{
};

// Each property here has its value checked in CheckValues, so a change to one needs the same
// change there. Node ok names grid as its parent, which tests that the name is resolved to the
// loaded component.
const char* kNodes =
    "<node name=\"grid\" type=\"ALIGNER\" aligner.layout=\"STACK\" aligner.min_padding=\"3\"/>\n"
    "<node name=\"ok\" type=\"BUTTON\" parent=\"grid\" button.text=\"OK\" "
    "button.draw_mode=\"NINEPATCH\" button.ninepatch_margin=\"9\"/>\n"
    "<node name=\"music\" type=\"CHECKBOX\" checkbox.value=\"1\" checkbox.text=\"Music\"/>\n"
    "<node name=\"list\" type=\"LISTBOX\" listbox.padding_top=\"4\"/>\n"
    "<node name=\"panel\" type=\"NINEPATCH\" ninepatch.rectangle_width=\"90\"/>\n"
    "<node name=\"volume\" type=\"SLIDER\" slider.value=\"0.75\" slider.padding_end=\"3\"/>\n"
    "<node name=\"loop\" type=\"SOUNDSOURCE\" soundsource.volume=\"0.5\"/>\n"
    "<node name=\"title\" type=\"TEXTBOX\" textbox.text=\"Options\" textbox.textbox_width=\"300\"/>\n";

// Runs on the set read from kNodes and again on the set read from the written text, so both must
// hold the same values. A failed ASSERT leaves only this function and the calling test carries on.
// Each dynamic_cast gives null for a component of another class, so the ASSERT_NE after it tests
// both the name and the class.
void CheckValues(UISet& set)
{
    ASSERT_EQ(set.GetNumComps(), 8);
    UICompAligner* grid = dynamic_cast<UICompAligner*>(set.GetComp("grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->layout, UIALIGNER_STACK);
    EXPECT_EQ(grid->minPadding, 3.0f);
    UICompButton* ok = dynamic_cast<UICompButton*>(set.GetComp("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->text.CStr(), "OK");
    EXPECT_EQ(ok->drawMode, UIBUTTON_NINEPATCH);
    // The node gives a margin of 9 and no width, so the width comes out as 9 + 9 = 18.
    EXPECT_EQ(ok->ninePatchWidth, 18); // at least both margins
    EXPECT_EQ(ok->parent, grid);
    UICompCheckbox* music = dynamic_cast<UICompCheckbox*>(set.GetComp("music"));
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsChecked());
    EXPECT_STREQ(music->text.CStr(), "Music");
    UICompListbox* list = dynamic_cast<UICompListbox*>(set.GetComp("list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->paddingTop, 4);
    UICompNinePatch* panel = dynamic_cast<UICompNinePatch*>(set.GetComp("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rectangleWidth, 90);
    UICompSlider* volume = dynamic_cast<UICompSlider*>(set.GetComp("volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->value, 0.75f);
    EXPECT_FLOAT_EQ(volume->paddingEnd, 3.0f);
    UICompSoundSource* loop = dynamic_cast<UICompSoundSource*>(set.GetComp("loop"));
    ASSERT_NE(loop, nullptr);
    EXPECT_FLOAT_EQ(loop->volume, 0.5f);
    UICompTextbox* title = dynamic_cast<UICompTextbox*>(set.GetComp("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->text.CStr(), "Options");
    EXPECT_EQ(title->textboxWidth, 300);
}
} // namespace

TEST_F(UICompFileTest, EveryClassLoadsAndWritesItsOwnProperties)
{
    UISet set("ui/options.xml");
    ASSERT_TRUE(set.LoadFromText(UIFile(kNodes).c_str()));
    CheckValues(set);
    // The streamed message is evaluated only when the check fails, so lines[0] is read only if
    // there is a report.
    EXPECT_TRUE(reports.lines.empty()) << reports.lines[0];

    std::string text = UIWrittenText(set);
    ASSERT_FALSE(text.empty());
    // Looks at the text itself: a reload would accept 0.75 written in other ways too.
    EXPECT_NE(text.find("slider.value=\"0.75\""), std::string::npos);
    // A fresh set, so no value left from the first load can hide a property missing from the text.
    UISet again("ui/options.xml");
    ASSERT_TRUE(again.LoadFromText(text.c_str()));
    CheckValues(again);
}
