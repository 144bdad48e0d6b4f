// Blend-mode names both ways.
#include "ImageTestSupport.h"
#include "cv/BlendMode.h"

using namespace cvtest;

namespace
{
class BlendModeTest : public ImageTest
{
};

TEST_F(BlendModeTest, NamesAndValuesMapBothWays)
{
    // The values are written as numbers, not enum names, so renumbering the enum makes the test
    // fail.
    const std::pair<const char*, int> table[] = {{"NORMAL", 1},       {"ADDITIVE", 2}, {"REPLACE", 3},
                                                 {"SUBTRACTIVE", 4},  {"MULTIPLY", 5}, {"MULTIPLY_2X", 6},
                                                 {"MULTIPLY_ADD", 7}, {"MIX_ADD", 8}};
    for (const auto& entry : table)
    {
        EXPECT_EQ(CV_BlendModeFromString(entry.first), entry.second) << entry.first;
        EXPECT_STREQ(CV_BlendModeToString((cv_blend_mode_t)entry.second), entry.first);
    }
    EXPECT_STREQ(CV_BlendModeToString(CV_BLEND_MODE_NULL), "NULL");
    // A value outside the table gives "NULL" quietly; the count of 0 below shows that this
    // direction logs no warning.
    EXPECT_STREQ(CV_BlendModeToString((cv_blend_mode_t)42), "NULL");
    EXPECT_EQ(CountLines("unknown blend mode"), 0);
}

TEST_F(BlendModeTest, UnknownNamesGiveNormalWithAWarning)
{
    const char* kList =
        ". Blend modes: NULL,NORMAL,ADDITIVE,REPLACE,SUBTRACTIVE,MULTIPLY,MULTIPLY_2X,MULTIPLY_ADD,MIX_ADD";
    // Matching is exact: case and a trailing space count. "NULL" is refused too, although the
    // warning lists it and CV_BlendModeToString returns it, so that name does not survive the way
    // back.
    for (const char* name : {"normal", "NULL", "", "ADDITIVE "})
    {
        EXPECT_EQ(CV_BlendModeFromString(name), CV_BLEND_MODE_NORMAL) << name;
        std::string line = std::string("[WARNING] [POPUP] CV_BlendModeFromString: unknown blend mode '") +
                           name + "'" + kList;
        EXPECT_EQ(CountLines(line), 1) << line << "\n" << AllLines();
    }
    EXPECT_EQ(CV_BlendModeFromString(nullptr), CV_BLEND_MODE_NORMAL);
    // Four names from the loop and the null pointer make five warnings.
    EXPECT_EQ(CountLines("unknown blend mode"), 5);
}
} // namespace
