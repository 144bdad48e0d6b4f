// Fixture of the bitmap-table tests: threading and engine locks as after start-up, res:// on the bitmap
// fixtures, a fresh user base (user://, cache://) per test, captured log lines and popups, and the bitmap
// table emptied around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Features.h"
#include "cv/File.h"
#include "cv/Log.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace cvtest
{
// The fixture formula of tests/data/images/bitmaps/make_bitmaps.py, red first.
inline void BitmapFixturePixel(int seed, int x, int y, uint8_t out[4])
{
    out[0] = (uint8_t)((seed * 40 + x * 30) & 255);
    out[1] = (uint8_t)((y * 50) & 255);
    out[2] = (uint8_t)((200 - seed * 30) & 255);
    out[3] = (uint8_t)((255 - x * 10) & 255);
}

// The configuration-database view of the data manager's databases, as the platform installs it.
void InstallDataManagerConfigDatabase();

class BitmapTableTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Log lines since set-up that hold the text.
    int CountLines(const std::string& text) const;
    std::string AllLines() const;

    // A created bitmap whose pixels are the fixture formula with the seed, saved to the path; released after.
    void WriteImage(const std::string& path, int width, int height, int seed);

    std::string root;
    int firstLine = 0;
    uint8_t savedDeveloper = 0;
    int32_t savedVerbose = 0;
};
} // namespace cvtest
