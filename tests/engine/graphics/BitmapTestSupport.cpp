/*
 * Builds the engine state that bitmap-table tests run on, takes it down again, and gives tests log
 * queries and a maker of image files. SetUp brings up threading and mutexes first, then
 * directories, file systems and the bitmap table, and last notes the length of the console history
 * in firstLine. CountLines and AllLines read from that index on, so lines logged during set-up are
 * left out. TearDown empties the table while the file systems still run and removes the temporary
 * directory at the end.
 */
#include "BitmapTestSupport.h"

#include "TempDirTestSupport.h"

namespace
{
std::vector<std::string> s_popups;

// Answers each popup with cancel, so no test waits for a user. Null text is kept as an empty
// string, because a std::string cannot be built from null.
int RecordPopup(int, int, const char* text)
{
    s_popups.push_back(text != nullptr ? text : "");
    return CV_POPUP_CANCEL;
}
} // namespace

namespace cvtest
{
void InstallDataManagerConfigDatabase()
{
    CVI_Data_InstallConfigDatabase();
}

void BitmapTableTest::SetUp()
{
    root = cvtest::MakeTempDir("cv_bitmaps");
    ASSERT_FALSE(root.empty());
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_SetBundleDirectory((std::string(CV_TEST_DATA_DIR) + "/images/bitmaps").c_str());
    CVI_SetUserBaseDirectory((root + "/user").c_str());
    CVI_InitializeFileSystems();
    CVI_InitializeUserPaths("Developer", "Game");
    CV_File_AddSearchPath("res://", false);
    CVI_GetConsole()->enabled = 1;
    // These two globals outlive the test, so their values are kept here for TearDown to put back.
    savedVerbose = g_cvState.logging_verbose_level;
    savedDeveloper = g_cvState.developer_mode;
    g_cvState.logging_verbose_level = 0;
    g_cvState.developer_mode = 1;
    s_popups.clear();
    CVI_SetMessageBoxHandler(RecordPopup);
    InstallDataManagerConfigDatabase();
    CVI_ResetBitmapTable();
    CVI_InitializeBitmapTable();
    firstLine = CVI_GetConsole()->history.Count();
}

void BitmapTableTest::TearDown()
{
    CVI_ResetBitmapTable();
    CVI_ClearManifests();
    CV_File_RemoveSearchPath("res://");
    DataManager::GetEngineInstance()->ReleaseAll();
    CVI_SetConfigDatabaseApi(nullptr);
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, nullptr);
    CVI_SetMessageBoxHandler(nullptr);
    CVI_ShutdownFileSystems();
    CVI_SetUserBaseDirectory(nullptr);
    CVI_SetBundleDirectory(nullptr);
    g_cvState.logging_verbose_level = savedVerbose;
    g_cvState.developer_mode = savedDeveloper;
    CVI_FreeLogHistory(CVI_GetConsole());
    CVI_DestroyEngineMutexes();
    cvtest::RemoveTempDir(root);
}

int BitmapTableTest::CountLines(const std::string& text) const
{
    cv_console_t* console = CVI_GetConsole();
    int count = 0;
    for (int i = firstLine; i < console->history.Count(); ++i)
    {
        const char* line = console->history[i].text;
        // Counts lines, not occurrences: a line that holds the text twice adds one.
        if (line != nullptr && strstr(line, text.c_str()) != nullptr)
        {
            ++count;
        }
    }
    return count;
}

std::string BitmapTableTest::AllLines() const
{
    std::string all;
    cv_console_t* console = CVI_GetConsole();
    for (int i = firstLine; i < console->history.Count(); ++i)
    {
        all += std::string(console->history[i].text != nullptr ? console->history[i].text : "") + "\n";
    }
    return all;
}

void BitmapTableTest::WriteImage(const std::string& path, int width, int height, int seed)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, width, height, 1, 0};
    // The prefix keeps the source bitmap's name apart from the path it is saved to.
    std::string name = "made:" + path;
    cv_bitmap_t* bitmap = CV_Graphics_CreateBitmap(name.c_str(), &desc);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->pixels, nullptr);
    bitmap->flags |= CV_BITMAP_FLAG_ALPHA;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Four bytes a pixel, rows without gaps: with width 4, pixel (1, 2) starts at byte (2
            // * 4 + 1) * 4 = 36.
            BitmapFixturePixel(seed, x, y, bitmap->pixels + ((size_t)y * width + x) * 4);
        }
    }
    EXPECT_EQ(CV_Graphics_SaveBitmap(bitmap, path.c_str(), 100), 1) << path;
    CV_Graphics_ReleaseBitmap(bitmap);
}
} // namespace cvtest
