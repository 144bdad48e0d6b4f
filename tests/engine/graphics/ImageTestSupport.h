// Helpers of the image tests: a fresh user folder per test, captured log lines, fixture bytes, bitmaps made
// from the fixtures' pixel formula, and whole-file reads and writes through the image factories.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDirTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/ImageLoader.h"
#include "cv/Log.h"
#include "cv/Memory.h"
#include "cv/State.h"

namespace cvtest
{

// The pixel formula of tests/data/images/make_images.py, red first.
inline void ExpectedPixel(int x, int y, uint8_t out[4])
{
    out[0] = (uint8_t)((x * 50 + y * 7) & 255);
    out[1] = (uint8_t)((y * 60 + 3) & 255);
    out[2] = (uint8_t)((x * y * 11 + 9) & 255);
    out[3] = (uint8_t)((200 - x * 10 - y * 20) & 255);
}

inline std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/images/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A decoded image, red first unless asked otherwise.
struct Decoded
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool alpha = false;
    std::vector<uint8_t> pixels;

    const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(y * width + x) * 4]; }
};

// Runs a loader the way the bitmap loader does: Initialize, dimensions, rows, ReadPixels.
inline bool RunLoader(ImageLoaderImplementation* loader, Decoded* out, bool rgba)
{
    cv_bitmap_t bitmap = {};
    if (!loader->Initialize(&bitmap))
    {
        return false;
    }
    uint64_t dimensions = loader->GetDimensions();
    out->width = ImageLoaderImplementation::WidthOf(dimensions);
    out->height = ImageLoaderImplementation::HeightOf(dimensions);
    out->alpha = loader->HasAlpha();
    out->pixels.assign((size_t)out->width * out->height * 4 + 4, 0xEE);
    std::vector<uint8_t*> rows(out->height + 1);
    for (uint32_t i = 0; i < out->height; ++i)
    {
        rows[i] = out->pixels.data() + (size_t)i * out->width * 4;
    }
    return loader->ReadPixels(rows.data(), rgba);
}

inline bool DecodeMemory(const char* extension, const std::string& bytes, Decoded* out, bool rgba = true)
{
    ImageLoaderImplementation* loader = nullptr;
    if (!ImageLoader::Create(&loader, extension, nullptr, bytes.data(), bytes.size()))
    {
        return false;
    }
    bool decoded = RunLoader(loader, out, rgba);
    delete loader;
    return decoded;
}

// The extension after the path's last '.'.
inline bool DecodeFile(const std::string& path, Decoded* out, bool rgba = true)
{
    cv_file_t* file = CV_File_OpenFile(path.c_str(), "rb");
    if (file == nullptr)
    {
        return false;
    }
    ImageLoaderImplementation* loader = nullptr;
    bool decoded = false;
    if (ImageLoader::Create(&loader, path.substr(path.rfind('.') + 1).c_str(), file, nullptr, 0))
    {
        decoded = RunLoader(loader, out, rgba);
    }
    delete loader;
    CV_File_CloseFile(file);
    return decoded;
}

// A bitmap whose pixels follow the fixture formula; free with FreeBitmap.
inline cv_bitmap_t* MakeBitmap(int width, int height)
{
    cv_bitmap_t* bitmap = (cv_bitmap_t*)calloc(1, sizeof(cv_bitmap_t));
    bitmap->width = bitmap->pixel_width = width;
    bitmap->height = bitmap->pixel_height = height;
    bitmap->pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(width * height * 4));
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            ExpectedPixel(x, y, bitmap->pixels + (y * width + x) * 4);
        }
    }
    return bitmap;
}

// Frees what the loaders hang off a record: pixels, frames, the atlas and its name.
inline void FreeBitmapData(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr)
    {
        return;
    }
    CV_Core_Free(bitmap->pixels);
    bitmap->pixels = nullptr;
    CV_Core_Free(bitmap->frames);
    bitmap->frames = nullptr;
    if (bitmap->atlas != nullptr)
    {
        CV_Core_Free(bitmap->atlas->pixels);
        CV_Core_Free(bitmap->atlas->name);
        CV_Core_Free(bitmap->atlas);
        bitmap->atlas = nullptr;
    }
}

inline void FreeBitmap(cv_bitmap_t* bitmap)
{
    FreeBitmapData(bitmap);
    free(bitmap);
}

// Opens the destination, picks the writer by its name and writes the bitmap; the file is closed either way.
inline bool WriteBitmapFile(const std::string& path, cv_bitmap_t* bitmap, int quality)
{
    cv_file_t* file = CV_File_OpenFile(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    ImageWriterImplementation* writer = nullptr;
    bool written = ImageWriter::Create(&writer, file) && ImageWriter::WriteBitmap(writer, bitmap, quality);
    delete writer;
    CV_File_CloseFile(file);
    return written;
}

// A fresh user folder (user://) for each test; log lines from set-up on can be searched.
class ImageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = cvtest::MakeTempDir("cv_image");
        ASSERT_FALSE(root.empty());
        std::string command = "mkdir -p '" + root + "/bundle'";
        ASSERT_EQ(system(command.c_str()), 0);
        CVI_SetBundleDirectory((root + "/bundle").c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CVI_GetConsole()->enabled = 1;
        savedVerbose = g_cvState.logging_verbose_level;
        g_cvState.logging_verbose_level = 0;
        firstLine = CVI_GetConsole()->history.Count();
    }

    void TearDown() override
    {
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        g_cvState.logging_verbose_level = savedVerbose;
        CVI_FreeLogHistory(CVI_GetConsole());
        cvtest::RemoveTempDir(root);
    }

    // Log lines since set-up that contain the text.
    int CountLines(const std::string& text) const
    {
        cv_console_t* console = CVI_GetConsole();
        int count = 0;
        for (int i = firstLine; i < console->history.Count(); ++i)
        {
            const char* line = console->history[i].text;
            if (line != nullptr && strstr(line, text.c_str()) != nullptr)
            {
                ++count;
            }
        }
        return count;
    }

    std::string AllLines() const
    {
        std::string all;
        cv_console_t* console = CVI_GetConsole();
        for (int i = firstLine; i < console->history.Count(); ++i)
        {
            all += std::string(console->history[i].text != nullptr ? console->history[i].text : "") + "\n";
        }
        return all;
    }

    // Bytes of a written file, through its place on the disk.
    std::string ReadBack(const std::string& path) const
    {
        std::ifstream in(CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    void WriteRaw(const std::string& path, const std::string& bytes) const
    {
        std::ofstream out(CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr(), std::ios::binary);
        out << bytes;
    }

    std::string root;
    int32_t savedVerbose = 0;
    int firstLine = 0;
};

} // namespace cvtest
