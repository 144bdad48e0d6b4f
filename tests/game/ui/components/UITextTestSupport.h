// Helpers of the UI text tests: a small in-memory font, glyph quads caught instead of drawn, and bitmap
// records as the bitmap table would hand them out.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../UITestSupport.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/Memory.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"

namespace uitest
{
// 'a'..'z' and 'A'..'Z' 10 pixels wide, space 5, '|' 2; size 10, line height 12.
struct TestFont
{
    explicit TestFont(const char* fontName = "test")
    {
        font.name = (char*)fontName;
        font.kind = 3;
        font.size = 10;
        font.line_height = 12;
        font.baseline = 9;
        font.display_scale = 1.0f;
        font.glyphs = CVI_CreateGlyphTable();
        for (uint32_t c = 'a'; c <= 'z'; ++c)
        {
            Add(c, 10, 8, 8);
            Add(c - 32, 10, 8, 8);
        }
        Add(' ', 5, 0, 0);
        Add('|', 2, 1, 8);
    }
    ~TestFont()
    {
        CVI_FreeGlyphTable(font.glyphs);
        CV_Core_Free(font.atlas.pixels);
        CV_Core_Free(font.atlas.name);
    }
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;

    void Add(uint32_t code, int advance, int width, int height)
    {
        cv_glyph_t* glyph = CVI_NewGlyph();
        glyph->advance = (int16_t)advance;
        glyph->y_offset = 2.0f;
        glyph->kerning = (int8_t*)CV_Core_Allocate(256);
        memset(glyph->kerning, 0, 256);
        glyph->image.width = glyph->image.pixel_width = width;
        glyph->image.height = glyph->image.pixel_height = height;
        if (width > 0 && height > 0)
        {
            glyph->image.pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(width * height * 4));
            memset(glyph->image.pixels, 255, (size_t)width * height * 4);
        }
        if (!CVI_InsertGlyph(font.glyphs, code, glyph))
        {
            CVI_FreeGlyph(glyph);
        }
        CVI_RebuildDirectGlyphTable(font.glyphs);
    }

    cv_font_t font = {};
};

// Glyph quads drawn since the last Clear, with the alpha each was drawn at.
struct TextRecorder
{
    struct Quad
    {
        cv_text_quad_t quad;
        float alpha; // the renderer's alpha and red channel while the glyph was drawn
        float red;
    };
    std::vector<Quad> quads;

    static TextRecorder*& Current()
    {
        static TextRecorder* current = nullptr;
        return current;
    }
    static void AddQuad(const cv_text_quad_t* quad)
    {
        float r, g, b, a;
        CV_Graphics_GetColor(&r, &g, &b, &a);
        Current()->quads.push_back({*quad, CV_Graphics_GetAlpha(), r});
    }

    TextRecorder()
    {
        Current() = this;
        CVI_ResetTextRendering();
        cv_text_draw_hooks_t hooks = {};
        hooks.AddQuad = &TextRecorder::AddQuad;
        CVI_SetTextDrawHooks(&hooks);
    }
    ~TextRecorder()
    {
        CVI_SetTextDrawHooks(nullptr);
        CVI_ResetTextRendering();
        Current() = nullptr;
    }
    void Clear() { quads.clear(); }
    std::string Codes() const
    {
        std::string codes;
        for (const Quad& q : quads)
        {
            codes += (char)q.quad.code;
        }
        return codes;
    }
    // Horizontal extent of everything drawn.
    float MinX() const
    {
        float v = 1e9f;
        for (const Quad& q : quads)
        {
            for (float x : q.quad.x)
            {
                v = x < v ? x : v;
            }
        }
        return v;
    }
    float MaxX() const
    {
        float v = -1e9f;
        for (const Quad& q : quads)
        {
            for (float x : q.quad.x)
            {
                v = x > v ? x : v;
            }
        }
        return v;
    }
};

// A bitmap record as the bitmap table would hand it out (not loaded, so nothing is really drawn).
struct FakeBitmap
{
    FakeBitmap(int w, int h, const char* bitmapName = "fake")
    {
        strncpy(name, bitmapName, sizeof(name) - 1);
        record.name = name;
        record.width = w;
        record.height = h;
        record.uv_left = 0;
        record.uv_right = 1;
        record.uv_top = 0;
        record.uv_bottom = 1;
    }
    char name[32] = {};
    cv_bitmap_t record = {};
};
} // namespace uitest
