// Touch fields, touch grids, edit boxes, drop-down lists and scriptables through UI files: each class is made
// by the factory, its properties load (custom script properties included), and a written file loads back
// to the same values; the touch field's limits are laid out, never written.
#include <string>

#include "../UITestSupport.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompEditbox.h"
#include "ui/UICompScriptable.h"
#include "ui/UICompTouchField.h"
#include "ui/UICompTouchGrid.h"

namespace
{
class UIScrollEntryFileTest : public UIFixture
{
};

const char* kNodes =
    "<node name=\"field\" type=\"TOUCHFIELD\" touchfield.content_height=\"900\" "
    "touchfield.area_height=\"300\" "
    "touchfield.clip_children=\"true\" touchfield.max_zoom_factor=\"2\" touchfield.value_y=\"40\"/>\n"
    "<node name=\"pages\" type=\"TOUCHGRID\" touchgrid.num_steps_axis_x=\"3\" "
    "touchgrid.step_size_axis_x=\"320\" "
    "touchgrid.selected_step_axis_x=\"2\"/>\n"
    "<node name=\"name\" type=\"EDITBOX\" parent=\"field\" editbox.max_chars=\"12\" editbox.text=\"Ada\" "
    "editbox.caps_only=\"true\"/>\n"
    "<node name=\"detail\" type=\"DROPDOWNLIST\" drop_down_list.padding_left=\"9\" "
    "drop_down_list.ninepatch_width=\"240\"/>\n"
    "<node name=\"dial\" type=\"SCRIPTABLE\" scriptable.area_width=\"48\" scriptable.custom.speed=\"3\"/>\n";

void CheckValues(UISet& set)
{
    ASSERT_EQ(set.GetNumComps(), 5);
    UICompTouchField* field = dynamic_cast<UICompTouchField*>(set.GetComp("field"));
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(field->contentHeight, 900);
    EXPECT_FLOAT_EQ(field->areaHeight, 300);
    EXPECT_TRUE(field->clipChildren);
    EXPECT_FLOAT_EQ(field->maxZoom, 2);
    EXPECT_FLOAT_EQ(field->GetValueY(), 40);
    EXPECT_FLOAT_EQ(field->yAxis.max, 600); // laid out from the sizes
    UICompTouchGrid* pages = dynamic_cast<UICompTouchGrid*>(set.GetComp("pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->xAxis.stepCount, 3);
    EXPECT_FLOAT_EQ(pages->xAxis.targetOffset, 640);
    UICompEditbox* name = dynamic_cast<UICompEditbox*>(set.GetComp("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->maxChars, 12);
    EXPECT_STREQ(name->text.CStr(), "Ada");
    EXPECT_TRUE(name->capsOnly);
    EXPECT_EQ(name->parent, field);
    EXPECT_EQ(name->FindClippingTouchField(), field);
    UICompDropDownList* detail = dynamic_cast<UICompDropDownList*>(set.GetComp("detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->paddingLeft, 9);
    EXPECT_EQ(detail->boxWidth, 240);
    UICompScriptable* dial = dynamic_cast<UICompScriptable*>(set.GetComp("dial"));
    ASSERT_NE(dial, nullptr);
    EXPECT_FLOAT_EQ(dial->areaWidth, 48);
    EXPECT_STREQ(dial->GetCustomProperty("speed"), "3");
}
} // namespace

TEST_F(UIScrollEntryFileTest, EveryClassLoadsAndWritesItsOwnProperties)
{
    UISet set("ui/profile.xml");
    ASSERT_TRUE(set.LoadFromText(UIFile(kNodes).c_str()));
    CheckValues(set);
    EXPECT_TRUE(reports.lines.empty()) << reports.lines[0];

    std::string text = UIWrittenText(set);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("touchfield.limits_y"), std::string::npos);
    EXPECT_NE(text.find("editbox.text=\"Ada\""), std::string::npos);
    UISet again("ui/profile.xml");
    ASSERT_TRUE(again.LoadFromText(text.c_str()));
    // Custom script properties are not registered properties, so files keep them only as written by hand.
    UICompScriptable* dial = dynamic_cast<UICompScriptable*>(again.GetComp("dial"));
    ASSERT_NE(dial, nullptr);
    EXPECT_FLOAT_EQ(dial->areaWidth, 48);
    EXPECT_FLOAT_EQ(dynamic_cast<UICompTouchField*>(again.GetComp("field"))->GetValueY(), 40);
}
