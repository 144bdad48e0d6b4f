// Bitmap fonts: the font table with its reference counts, .qfn files, atlases, generation from a source
// image, and text layout, measurement and drawing.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "cv/Bitmap.h"
#include "cv/Threading.h"
#include "cv/cv_api.h"

const int kCVFontTableSize = 32;
const int kCVFontDirectGlyphs = 2048;
const int kCVFontAtlasGlyphLimit = 4096;
const int kCVTextMaxLines = 1024;
const float kCVTextNoWrap = 64000.0f;

enum
{
    CV_FONT_FLAG_GET_FONT = 1,
    CV_FONT_FLAG_DISTANCE_FIELD = 2,
};

// Alignment flags of the text state.
enum
{
    CV_ALIGN_LEFT = 0,
    CV_ALIGN_TOP = 0,
    CV_ALIGN_RIGHT = 1,
    CV_ALIGN_BOTTOM = 2,
    CV_ALIGN_VCENTER = 4,
    CV_ALIGN_HCENTER = 8,
    CV_ALIGN_CENTER = 12,
};

struct cv_glyph_t
{
    float y_offset;   // line top to image top, font pixels
    int16_t x_offset; // pen to image left edge
    int16_t advance;
    int8_t* kerning; // 256 entries indexed by the previous code, or null
    // image.owner is set on a copy (lower-case fill, non-breaking space) that shares the pixels and the
    // atlas place of another glyph's image.
    cv_bitmap_t image;
};

struct cv_glyph_table_t;
class DMArray;
class DMNode;

struct cv_font_t
{
    char* name; // null marks a free slot
    uint32_t name_hash;
    uint32_t kind; // 3
    uint32_t slot;
    int16_t reference_count;
    uint8_t cache_mode;
    uint8_t busy;
    uint32_t file_time;
    uint8_t flags;
    uint8_t utf8;
    int32_t baseline;
    int32_t size;
    int32_t line_height;
    cv_glyph_table_t* glyphs;
    cv_bitmap_t atlas;
    float display_scale;
    float df_smoothing;
    float df_spread;
};

// ---------------------------------------------------------------------------------------------------------
// Graphics sub-table slots.

cv_font_t* CV_Graphics_GetFont(const char* name);
cv_font_t* CV_Graphics_LoadFont(const char* name);
void CV_Graphics_RefreshFont(cv_font_t* font);
void CV_Graphics_ReleaseFont(cv_font_t* font);
bool CV_Graphics_SaveFont(cv_font_t* font, const char* file_name);
cv_glyph_t* CV_Graphics_GetFontGlyph(cv_font_t* font, uint32_t code_point);
bool CV_Graphics_FontHasGlyphsForText(cv_font_t* font, const char* text);

float CV_Graphics_DrawText(cv_font_t* font, const float* x, const float* y, const char* format, ...);
int CV_Graphics_GetTextAlign();
float CV_Graphics_GetTextHeight(cv_font_t* font, const char* format, ...);
void CV_Graphics_GetTextSize(cv_font_t* font, float* width, float* height, const char* format, ...);
float CV_Graphics_GetTextWidth(cv_font_t* font, const char* format, ...);
void CV_Graphics_SetTextShader(cv_shader_t* shader);
void CV_Graphics_SetTextAlign(const int32_t* flags);
void CV_Graphics_SetTextCharacterSpacing(const float* spacing);
void CV_Graphics_SetTextWrapWidth(const float* width);
void CV_Graphics_SetTextFixedWidth(bool fixed);
void CV_Graphics_SetTextTransform(const float* x_scale, const float* y_scale, const float* angle);
void CV_Graphics_SetTextLineSpacing(const float* spacing);
void CV_Graphics_SetTextMarkupDisabled(bool disabled);

// Fills the font and text slots of the graphics sub-table.
void CVI_FillFontApi(cv_graphics_api_t* graphics);

// ---------------------------------------------------------------------------------------------------------
// The font table.

enum
{
    CV_FONT_MODE_GET = 0,
    CV_FONT_MODE_LOAD = 1,
};

cv_font_t* CVI_GetOrLoadFont(const char* name, int mode);
cv_font_t* CVI_AllocateFontSlot(const char* name);
bool CVI_LoadFont(cv_font_t* font);
void CVI_FONTS_ReleaseFont(cv_font_t* font);
cv_font_t* CVI_GetFontSlot(int index);
// Frees every font (shutdown, tests).
void CVI_ResetFontTable();
void CVI_ApplyFontDisplayHeight(cv_font_t* font);
bool CVI_RecreateFontAtlas(cv_font_t* font);
// Main thread: the atlas texture from its pixels; elsewhere the font is queued for the frame.
void CVI_UploadFontAtlas(cv_font_t* font);
// Renderer start and stop: every named font's atlas built again, and every atlas texture released.
void CVI_RebuildFontAtlases();
void CVI_ReleaseFontAtlasTextures();

// Glyph table.
cv_glyph_table_t* CVI_CreateGlyphTable();
void CVI_FreeGlyphTable(cv_glyph_table_t* table);
int CVI_GetGlyphCount(const cv_glyph_table_t* table);
// Entry by position in insertion (file) order.
cv_glyph_t* CVI_GetGlyphByIndex(const cv_glyph_table_t* table, int index, uint32_t* code);
cv_glyph_t* CVI_FindGlyph(const cv_glyph_table_t* table, uint32_t code);
// Takes ownership of the glyph; false (glyph untouched) when the code is already there.
bool CVI_InsertGlyph(cv_glyph_table_t* table, uint32_t code, cv_glyph_t* glyph);
void CVI_RebuildDirectGlyphTable(cv_glyph_table_t* table);
// A new zeroed glyph (root allocator); freed with CVI_FreeGlyph.
cv_glyph_t* CVI_NewGlyph();
void CVI_FreeGlyph(cv_glyph_t* glyph);
void CVI_AddNonBreakingSpaceGlyph(cv_glyph_table_t* table);

// .qfn files.
bool CVI_ReadFontFile(cv_font_t* font);
// Reads from memory (the fuzz target and the file reader share it).
bool CVI_ReadFontFromMemory(cv_font_t* font, const uint8_t* data, uint64_t size);
bool CVI_WriteFontFile(cv_font_t* font, const char* file_name);

// Generation from a source description and image.
bool CVI_GenerateFontFromSource(cv_font_t* font, float scale);
float CVI_ParseFontInputScale(const char* input_id);
// Id of the input node for the wanted scale: an exact match (within 0.01), else the closest larger one.
const char* CVI_SelectFontBitmapInput(DMArray* settings, float wanted);
bool CVI_ExtractGlyphsFromBitmap(cv_font_t* font, cv_bitmap_t* source, DMArray* glyphs, int spacing,
                                 float scale);
void CVI_DetermineKernPairs(cv_font_t* font, int padding, int safe_zone, float threshold);
void CVI_ApplyFontGradient(cv_font_t* font, DMNode* effect);
int CVI_MeasureKernDistance(const cv_glyph_t* left, const cv_glyph_t* right, int safe_zone, float threshold);
bool ColorFromHexString(float color[4], const char* text);

// ---------------------------------------------------------------------------------------------------------
// Text layout.

// The caller's text settings (a thread outside the engine gets a state of its own).
cv_text_state_t* CVI_GetTextState();
// New-thread values, and the values every frame starts with.
void CVI_InitTextState(cv_text_state_t* state);
void CVI_ResetTextState(cv_text_state_t* state);
// Frame start: the main thread's text state and the text shader.
void CVI_ResetTextRendering();

// One laid-out line: [start, end) into the text (bytes, or code points for UTF-8 fonts), width in font
// pixels.
struct cv_text_line_t
{
    int start;
    int end;
    float width;
};

int CVI_BreakTextLines(cv_font_t* font, int wrap_width, const char* text, cv_text_line_t* lines,
                       int max_lines);
int CVI_BreakTextLinesUTF32(cv_font_t* font, int wrap_width, const uint32_t* text, int length,
                            cv_text_line_t* lines, int max_lines);
int CVI_MeasureWord(cv_font_t* font, const char* text, float spacing);
int CVI_MeasureWordUTF32(cv_font_t* font, const uint32_t* text, int length, float spacing);
// UTF-8 to code points; returns the count written (at most capacity), cut sequences end the text.
int CVI_ConvertUTF8ToUTF32(const char* text, uint32_t* out, int capacity);
void CVI_MeasureText(cv_font_t* font, const char* text, float* width, float* height);
float CVI_DrawText(cv_font_t* font, const char* text, float x, float y);

// Parsed tag attributes (null outputs are skipped). Returns the image bitmap or null.
struct cv_text_tag_t
{
    int offset;
    float angle;
    float scale;
    float color[4];
    bool hasColor;
    bool hasAlpha;
    cv_shader_t* shader;
    bool hasShader;
};
cv_bitmap_t* CVI_ParseTextTag(cv_font_t* font, const char* tag, const char* tag_end, cv_text_tag_t* out);
// A colour tag's value: true when six digits were there; alpha set when eight.
bool CVI_ParseTagColor(const char* text, const char* end, float color[4], bool* has_alpha);

// Where glyph quads go: the drawing layer's batch when installed, a test's recorder otherwise. Corners in
// the order top-left, top-right, bottom-left, bottom-right; uv in the same order.
struct cv_text_quad_t
{
    cv_bitmap_t* texture_owner; // the atlas
    float x[4];
    float y[4];
    float u[4];
    float v[4];
    uint32_t code;
};
struct cv_text_draw_hooks_t
{
    void (*AddQuad)(const cv_text_quad_t* quad);
    void (*SetColor)(const float rgb[3]);
    void (*SetAlpha)(float alpha);
    void (*GetColor)(float rgba[4]);
    // Null: the built-in default program.
    void (*UseShader)(cv_shader_t* shader);
    cv_shader_t* (*GetCurrentShader)();
    void (*DrawImage)(cv_bitmap_t* bitmap, float x, float y, float angle, float scale);
    // The built-in distance-field program, and its smoothing constant for text drawn at (x, y).
    cv_shader_t* (*GetDistanceFieldProgram)();
    void (*SetDistanceFieldConstants)(cv_font_t* font, cv_shader_t* program, float x, float y);
};
void CVI_SetTextDrawHooks(const cv_text_draw_hooks_t* hooks);
const cv_text_draw_hooks_t* CVI_GetTextDrawHooks();
// The drawing layer's hooks (batch, colour, shaders, images, distance-field constants).
void CVI_SetDefaultTextDrawHooks();
void CVI_SetDistanceFieldConstants(cv_font_t* font, cv_shader_t* program, float x, float y);
// Fonts in the engine: the graphics sub-table's font slots, the frame's text reset, atlases rebuilt and
// released with the renderer, and drawing through the batch. Call after CVI_InstallGraphics.
void CVI_InstallFonts();
