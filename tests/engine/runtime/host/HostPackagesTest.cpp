// Package lists: item conditions, the resulting search-path order, removal, and the graphics package for the
// display height.
#include "../HostTestSupport.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"

namespace
{
// Each test gets its own temporary bundle directory. SetUp names it before the file systems start,
// and TearDown undoes the steps in reverse, so the directory is removed after the file systems
// have shut down.
class PackagesTest : public cvtest::HostFixture
{
  protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        bundle = cvtest::MakeTempDirectory();
        CVI_SetBundleDirectory(bundle.c_str());
        CVI_InitializeFileSystems();
        Window(1280, 720);
    }
    void TearDown() override
    {
        CVI_ShutdownFileSystems();
        // SetUp passed a pointer into the bundle member, so it is cleared while that string and
        // its directory still exist.
        CVI_SetBundleDirectory(nullptr);
        cvtest::RemoveDirectory(bundle);
        HostFixture::TearDown();
    }
    // Changes just the two size parameters, so a test can try many window sizes without opening a
    // window.
    void Window(int width, int height)
    {
        program->parameters.width = width;
        program->parameters.height = height;
    }
    // Copies each path into a std::string before the engine's list is freed, so the result stays
    // valid after later package calls.
    std::vector<std::string> SearchPaths()
    {
        std::vector<std::string> paths;
        cv_string_list_t* list = CV_File_GetSearchPaths();
        for (int i = 0; i < list->count; ++i)
        {
            paths.push_back(list->items[i]);
        }
        CV_Core_FreeStringList(list);
        return paths;
    }
    std::string bundle;
};
} // namespace

TEST_F(PackagesTest, ItemConditions)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "HD_ART");
    // "res" conditions compare both sides, so 1280x720 fails "res==1280x721" by one pixel of
    // height, while "*" accepts any value. The "resolution" form also matches with the sides
    // swapped: a 720x1280 window meets 1280x720. A condition that starts with "open" holds
    // whatever follows it, while "tablet" is false.
    const struct
    {
        int width;
        int height;
        const char* condition;
        bool expected;
    } cases[] = {
        {1280, 720, "res>=1024x*", true},
        {800, 600, "res>=1024x*", false},
        {1280, 720, "res<=1280x720", true},
        {1280, 720, "res1280x720", true},
        {1280, 720, "res==1280x721", false},
        {1280, 720, "res=*x720", true},
        {1280, 720, "res>1000x700", true}, // reported, then read as >=
        {1280, 720, "res>=1024", true},    // a missing height is 0
        {720, 1280, "resolution=1280x720", true},
        {1280, 720, "resolution1280x720", true},
        {1024, 768, "resolution=1280x720", false},
        {1280, 720, "feature=HD_ART", true},
        {1280, 720, "feature=SD_ART", false},
        {1280, 720, "open", true},
        {1280, 720, "openanything", true},
        {1280, 720, "tablet", false},
    };
    for (const auto& c : cases)
    {
        Window(c.width, c.height);
        EXPECT_EQ(CVI_EvaluatePackageCondition(c.condition), c.expected) << c.condition;
    }
    EXPECT_EQ(
        CountLines("prog.xml: res comparison needs to be ==, >=, or <=. 'res>1000x700' is not supported."),
        1);
}

TEST_F(PackagesTest, FrontInsertionsGiveLaterItemsPriority)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "HD_ART");
    // With true, each accepted item goes in front of the earlier ones: data, then data-hd,
    // data-open and base end up as base, data-open, data-hd, data. SD_ART is not in the feature
    // list, so data-sd is left out.
    CVI_AddPackages(
        "data,x,@feature=HD_ART:data-hd,@feature=SD_ART:data-sd,@open:data-open,@nocolon,base.pak", true);
    // With false the item goes behind the existing paths, so dev is searched last.
    CVI_AddPackages("dev", false);
    const std::vector<std::string> expected = {"res://base/", "res://data-open/", "res://data-hd/",
                                               "res://data/", "res://dev/"};
    EXPECT_EQ(SearchPaths(), expected);
    EXPECT_EQ(CountLines("Adding search path with .pak extension! Remove it from 'base.pak'"), 1);

    // Adding again moves an item to the front; removal ignores conditions.
    CVI_AddPackages("data", true);
    EXPECT_EQ(SearchPaths()[0], "res://data/");
    // Before this call the order is data, base, data-open, data-hd, dev. Two entries go, and the
    // name that is not mounted changes nothing.
    CVI_RemovePackages("@feature=SD_ART:data-hd,data,missing");
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://base/", "res://data-open/", "res://dev/"}));
}

TEST_F(PackagesTest, ListsStopAtThirtyTwoItems)
{
    std::string list;
    for (int i = 0; i < 40; ++i)
    {
        // Builds "p0,p1,...,p39" with no leading comma: 40 items, 8 more than a list takes.
        list += (i > 0 ? "," : "") + std::string("p") + std::to_string(i);
    }
    CVI_AddPackages(list.c_str(), false);
    EXPECT_EQ(SearchPaths().size(), 32u);
    // A null list and an empty one are both accepted and leave the 32 paths as they are.
    CVI_AddPackages(nullptr, true);
    CVI_AddPackages("", true);
    EXPECT_EQ(SearchPaths().size(), 32u);
}

TEST_F(PackagesTest, GraphicsPackageClosestToTheWindowHeight)
{
    // The nearest height wins: for a 1400 window gfx_1440 is 40 off and gfx-1080 is 320 off. At
    // 720 nothing is mounted although gfx-720 is listed, because the reference height already
    // matches exactly.
    const struct
    {
        int windowHeight;
        int basePackageHeight;
        const char* mounted; // null: none
    } cases[] = {
        {1080, 0, "res://gfx-1080/"},
        {720, 0, nullptr},     // the reference height fits best
        {1080, 1080, nullptr}, // the base data fits as well as any package
        {1400, 0, "res://gfx_1440/"},
    };
    // The cases share one set of search paths. The first mounts gfx-1080 and the second expects
    // none, so selecting again must also drop the package chosen before.
    for (const auto& c : cases)
    {
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "");
        g_cvState.gfx_packages.Assign("gfx-720,gfx-1080,gfx_1440");
        g_cvState.base_package_height = c.basePackageHeight;
        program->parameters.reference_height = 720;
        Window(1280, c.windowHeight);
        CVI_SelectGfxPackage();
        std::vector<std::string> paths = SearchPaths();
        if (c.mounted == nullptr)
        {
            EXPECT_TRUE(paths.empty()) << c.windowHeight;
        }
        else
        {
            EXPECT_EQ(paths, std::vector<std::string>{c.mounted}) << c.windowHeight;
        }
    }
}
