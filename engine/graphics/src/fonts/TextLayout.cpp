// Text settings per thread, mark-up, line breaking, measurement and drawing of text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/Memory.h"
#include "cv/State.h"
#include "cv/UnsetHook.h"

namespace
{
thread_local cv_text_state_t t_foreignState = {0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0, 0};
cv_shader_t* s_textShader = nullptr;
cv_text_draw_hooks_t s_hooks = {};

// Text after formatting: a stack buffer, or the heap for longer results.
struct FormattedText
{
    char local[4096];
    std::vector<char> heap;
    const char* text = local;

    FormattedText(const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int length = vsnprintf(local, sizeof(local), format, args);
        if (length < 0)
        {
            local[0] = 0;
        }
        else if (length >= (int)sizeof(local))
        {
            heap.resize((size_t)length + 1);
            vsnprintf(heap.data(), heap.size(), format, copy);
            text = heap.data();
        }
        va_end(copy);
    }
};

// Text as code points: UTF-8 decoded for UTF-8 fonts, bytes otherwise.
bool ToCodes(const cv_font_t* font, const char* text, std::vector<uint32_t>* codes)
{
    const size_t length = strlen(text);
    codes->resize(length + 1);
    if (font->utf8)
    {
        codes->resize((size_t)CVI_ConvertUTF8ToUTF32(text, codes->data(), (int)length));
    }
    else
    {
        for (size_t i = 0; i < length; ++i)
        {
            (*codes)[i] = (uint8_t)text[i];
        }
        codes->resize(length);
    }
    return true;
}

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int Kerning(const cv_glyph_t* glyph, uint32_t prev)
{
    return glyph->kerning != nullptr && prev < 256 ? glyph->kerning[prev] : 0;
}

// A tag's text as bytes, cut to 511 characters.
struct TagText
{
    char text[512];
    int length = 0;
    TagText(const uint32_t* from, const uint32_t* to)
    {
        for (const uint32_t* c = from; c < to && length < 511; ++c)
        {
            text[length++] = *c < 256 ? (char)*c : '?';
        }
        text[length] = 0;
    }
};

int FindClosingBar(const uint32_t* codes, int count, int from)
{
    for (int i = from; i < count; ++i)
    {
        if (codes[i] == '|')
        {
            return i;
        }
    }
    return -1;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return 0;
}

// The value after key inside the tag: up to a space, or quoted when it starts with a quote.
bool FindAttribute(const char* tag, const char* key, char* out, size_t size)
{
    const char* at = strstr(tag, key);
    if (at == nullptr)
    {
        return false;
    }
    size_t keyLength = strlen(key);
    at += keyLength;
    // A quoted value ends at its closing quote, whether the key carries the opening quote or not.
    char end = ' ';
    if (keyLength > 0 && key[keyLength - 1] == '\'')
    {
        end = '\'';
    }
    else if (*at == '\'')
    {
        end = '\'';
        ++at;
    }
    size_t n = 0;
    while (at[n] != 0 && at[n] != end && n + 1 < size)
    {
        out[n] = at[n];
        ++n;
    }
    out[n] = 0;
    return true;
}

struct Layout
{
    std::vector<uint32_t> codes;
    cv_text_line_t lines[kCVTextMaxLines];
    int count = 0;
};

float WordWidth(cv_font_t* font, const uint32_t* codes, int length, float d, bool markup)
{
    const bool utf8 = font->utf8 != 0;
    float w = 0.0f;
    uint32_t prev = 0;
    for (int k = 0; k < length; ++k)
    {
        const uint32_t ch = codes[k];
        if (ch == 0 || ch == 9 || ch == 10 || ch == 13 || ch == 32)
        {
            break;
        }
        if (ch == '|' && markup)
        {
            if (k + 1 < length && codes[k + 1] == '|')
            {
                const cv_glyph_t* bar = CV_Graphics_GetFontGlyph(font, '|');
                if (bar != nullptr)
                {
                    w += d + bar->advance + (utf8 ? 0 : Kerning(bar, prev));
                    prev = '|';
                }
                ++k;
                continue;
            }
            const int close = FindClosingBar(codes, length, k + 1);
            if (close < 0)
            {
                break;
            }
            TagText tag(codes + k + 1, codes + close);
            if (StartsWith(tag.text, "img"))
            {
                cv_text_tag_t parsed;
                cv_bitmap_t* image = CVI_ParseTextTag(font, tag.text, tag.text + tag.length, &parsed);
                if (image != nullptr)
                {
                    w += d + (float)image->width * parsed.scale;
                }
            }
            k = close;
            continue;
        }
        const cv_glyph_t* glyph = CV_Graphics_GetFontGlyph(font, ch);
        if (utf8 && ch >= (uint32_t)kCVFontDirectGlyphs && glyph == nullptr)
        {
            break;
        }
        if (glyph != nullptr)
        {
            w += d + glyph->advance + (utf8 ? 0 : Kerning(glyph, prev));
            prev = ch;
        }
        if (utf8 && ch > 1536)
        {
            break;
        }
    }
    return w;
}

int BreakLines(cv_font_t* font, int wrap, const uint32_t* codes, int length, cv_text_line_t* lines,
               int maxLines)
{
    const cv_text_state_t* state = CVI_GetTextState();
    const bool utf8 = font->utf8 != 0;
    const bool markup = state->markup_disabled == 0;
    const float d = state->character_spacing * state->x_scale;
    const cv_glyph_t* space = CV_Graphics_GetFontGlyph(font, 32);
    const float spaceAdvance = space != nullptr ? (float)space->advance : (utf8 ? 4.0f : 0.0f);
    float w = 0.0f;
    uint32_t prev = 0;
    int lineStart = 0;
    int count = 0;
    bool stopped = false;
    auto endLine = [&](int end, int next)
    {
        if (count < maxLines)
        {
            lines[count].start = lineStart;
            lines[count].end = end;
            lines[count].width = w == 0.0f ? 0.0f : w - d;
            ++count;
        }
        else
        {
            stopped = true;
        }
        w = 0.0f;
        prev = 0;
        lineStart = next;
    };
    int i = 0;
    while (i < length && !stopped)
    {
        const uint32_t ch = codes[i];
        if (ch == 0)
        {
            break;
        }
        const bool soft = utf8 ? ch == 32 : (ch == 9 || ch == 13 || ch == 32);
        if (ch == 10 || soft)
        {
            if (ch == 10 ||
                WordWidth(font, codes + i + 1, length - i - 1, d, markup) + w + spaceAdvance >= wrap)
            {
                endLine(i, i + 1);
                ++i;
                continue;
            }
        }
        if (ch == '|' && markup)
        {
            if (i + 1 < length && codes[i + 1] == '|')
            {
                const cv_glyph_t* bar = CV_Graphics_GetFontGlyph(font, '|');
                if (bar != nullptr)
                {
                    w += d + bar->advance + (utf8 ? 0 : Kerning(bar, prev));
                    prev = '|';
                }
                i += 2;
                continue;
            }
            const int close = FindClosingBar(codes, length, i + 1);
            if (close < 0)
            {
                // Text that ends inside a tag ends the layout.
                break;
            }
            TagText tag(codes + i + 1, codes + close);
            if (StartsWith(tag.text, "img"))
            {
                cv_text_tag_t parsed;
                cv_bitmap_t* image = CVI_ParseTextTag(font, tag.text, tag.text + tag.length, &parsed);
                if (image != nullptr)
                {
                    w += d + (float)image->width * parsed.scale;
                    prev = 0;
                }
            }
            else if (StartsWith(tag.text, "scale"))
            {
                if (g_cvState.developer_mode)
                {
                    CV_Core_Report(CV_LOG_WARNING,
                                   "|scale=x| tag is deprecated. Remove all references to it.");
                }
                const char* value = strstr(tag.text, "scale=");
                if (!utf8 && value != nullptr)
                {
                    char number[16] = {};
                    strncpy(number, value + 6, 15);
                    const double factor = atof(number);
                    // A zero or negative factor would make every width meaningless.
                    if (factor > 0.0)
                    {
                        wrap = (int)(wrap / factor);
                    }
                }
            }
            i = close + 1;
            continue;
        }
        const cv_glyph_t* glyph = CV_Graphics_GetFontGlyph(font, ch);
        if (glyph != nullptr && utf8 && ch > 1536 && w > 0.0f && ch != 12290 && ch != 65292 &&
            w + d + glyph->advance >= wrap)
        {
            // An ideograph that does not fit starts the next line itself.
            endLine(i, i);
            continue;
        }
        if (glyph != nullptr)
        {
            w += d + glyph->advance + (utf8 ? 0 : Kerning(glyph, prev));
            prev = ch;
        }
        ++i;
    }
    if (!stopped && (lineStart < i || count == 0))
    {
        endLine(i, i);
    }
    return count;
}

void DoLayout(cv_font_t* font, const char* text, Layout* layout, int wrap)
{
    ToCodes(font, text, &layout->codes);
    layout->count = BreakLines(font, wrap, layout->codes.data(), (int)layout->codes.size(), layout->lines,
                               kCVTextMaxLines);
}

bool Usable(const cv_font_t* font, const char* text)
{
    return font != nullptr && text != nullptr && font->size > 0 && font->glyphs != nullptr;
}

int WrapInFontPixels(const cv_font_t* font, const cv_text_state_t* state)
{
    const float sx = font->display_scale * state->x_scale;
    const double wrap = (double)state->wrap_width / (double)sx;
    return wrap > 2e9 ? 2000000000 : (int)wrap;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Text state.

cv_text_state_t* CVI_GetTextState()
{
    cv_thread_block_t* block = CVI_GetCurrentThreadBlock();
    return block != nullptr ? &block->text : &t_foreignState;
}

void CVI_InitTextState(cv_text_state_t* state)
{
    memset(state, 0, sizeof(*state));
    state->x_scale = 1.0f;
    state->y_scale = 1.0f;
}

void CVI_ResetTextState(cv_text_state_t* state)
{
    CVI_InitTextState(state);
    state->wrap_width = kCVTextNoWrap;
}

void CVI_ResetTextRendering()
{
    CVI_ResetTextState(CVI_GetTextState());
    s_textShader = nullptr;
}

int CV_Graphics_GetTextAlign()
{
    return CVI_GetTextState()->align;
}

void CV_Graphics_SetTextAlign(const int32_t* flags)
{
    if (flags != nullptr)
    {
        CVI_GetTextState()->align = *flags;
    }
}

void CV_Graphics_SetTextCharacterSpacing(const float* spacing)
{
    if (spacing != nullptr)
    {
        CVI_GetTextState()->character_spacing = *spacing;
    }
}

void CV_Graphics_SetTextWrapWidth(const float* width)
{
    if (width != nullptr)
    {
        CVI_GetTextState()->wrap_width = *width < 0.1f ? kCVTextNoWrap : *width;
    }
}

void CV_Graphics_SetTextFixedWidth(bool fixed)
{
    CVI_GetTextState()->fixed_width = fixed ? 1 : 0;
}

void CV_Graphics_SetTextTransform(const float* x_scale, const float* y_scale, const float* angle)
{
    cv_text_state_t* state = CVI_GetTextState();
    if (x_scale != nullptr)
    {
        state->x_scale = *x_scale < 1e-6f ? 1e-6f : *x_scale;
    }
    if (y_scale != nullptr)
    {
        state->y_scale = *y_scale < 1e-6f ? 1e-6f : *y_scale;
    }
    if (angle != nullptr)
    {
        state->angle = *angle;
    }
}

void CV_Graphics_SetTextLineSpacing(const float* spacing)
{
    if (spacing != nullptr)
    {
        CVI_GetTextState()->line_spacing = *spacing;
    }
}

void CV_Graphics_SetTextMarkupDisabled(bool disabled)
{
    CVI_GetTextState()->markup_disabled = disabled ? 1 : 0;
}

void CV_Graphics_SetTextShader(cv_shader_t* shader)
{
    if (shader != nullptr)
    {
        cv_api_t* api = CVI_GetApi();
        if (api != nullptr && api->graphics != nullptr && api->graphics->IsShaderReady != nullptr &&
            !api->graphics->IsShaderReady(shader))
        {
            return;
        }
    }
    s_textShader = shader;
}

void CVI_SetTextDrawHooks(const cv_text_draw_hooks_t* hooks)
{
    if (hooks != nullptr)
    {
        s_hooks = *hooks;
    }
    else
    {
        memset(&s_hooks, 0, sizeof(s_hooks));
    }
}

const cv_text_draw_hooks_t* CVI_GetTextDrawHooks()
{
    return &s_hooks;
}

// ---------------------------------------------------------------------------------------------------------
// Code points and tags.

int CVI_ConvertUTF8ToUTF32(const char* text, uint32_t* out, int capacity)
{
    int count = 0;
    const uint8_t* p = (const uint8_t*)text;
    while (*p != 0 && count < capacity)
    {
        const uint8_t lead = *p++;
        int follow = 0;
        uint32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF7)
        {
            follow = 3;
            code = lead & 7;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            follow = 2;
            code = lead & 15;
        }
        else if (lead >= 0xC0 && lead <= 0xDF)
        {
            follow = 1;
            code = lead & 31;
        }
        for (int k = 0; k < follow; ++k)
        {
            if (*p == 0)
            {
                return count;
            }
            code = (code << 6) | (uint32_t)(*p++ ^ 0x80);
        }
        out[count++] = code;
    }
    return count;
}

bool CVI_ParseTagColor(const char* text, const char* end, float color[4], bool* has_alpha)
{
    if (text < end && *text == '#')
    {
        ++text;
    }
    int digits = 0;
    while (text + digits < end && digits < 8 && text[digits] != ' ' && text[digits] != '|' &&
           text[digits] != 0)
    {
        ++digits;
    }
    if (has_alpha != nullptr)
    {
        *has_alpha = false;
    }
    // Fewer than six digits: nothing past the end of the text is read.
    if (digits < 6)
    {
        return false;
    }
    for (int c = 0; c < 3; ++c)
    {
        color[c] = (float)(HexDigit(text[c * 2]) * 16 + HexDigit(text[c * 2 + 1])) / 255.0f;
    }
    if (digits >= 8)
    {
        color[3] = (float)(HexDigit(text[6]) * 16 + HexDigit(text[7])) / 255.0f;
        if (has_alpha != nullptr)
        {
            *has_alpha = true;
        }
    }
    return true;
}

cv_bitmap_t* CVI_ParseTextTag(cv_font_t* font, const char* tag, const char* tag_end, cv_text_tag_t* out)
{
    char value[512];
    const size_t length =
        (size_t)(tag_end - tag) < sizeof(value) - 1 ? (size_t)(tag_end - tag) : sizeof(value) - 1;
    char copy[512];
    memcpy(copy, tag, length);
    copy[length] = 0;
    const float displayScale = font != nullptr && font->display_scale > 0.0f ? font->display_scale : 1.0f;
    if (out != nullptr)
    {
        memset(out, 0, sizeof(*out));
        out->scale = 1.0f / displayScale;
        if (FindAttribute(copy, "scale=", value, sizeof(value)))
        {
            out->scale = (float)atof(value) / displayScale;
        }
        if (FindAttribute(copy, "angle=", value, sizeof(value)))
        {
            out->angle = (float)(atof(value) / 180.0 * M_PI);
        }
        if (FindAttribute(copy, "offset=", value, sizeof(value)))
        {
            out->offset = atoi(value);
        }
        if (FindAttribute(copy, "color=", value, sizeof(value)))
        {
            out->hasColor = CVI_ParseTagColor(value, value + strlen(value), out->color, &out->hasAlpha);
        }
        if (FindAttribute(copy, "shader='", value, sizeof(value)))
        {
            out->hasShader = true;
            cv_api_t* api = CVI_GetApi();
            if (strcmp(value, "NULL") != 0 && api != nullptr && api->graphics != nullptr &&
                api->graphics->GetShader != nullptr)
            {
                out->shader = api->graphics->GetShader(value);
            }
        }
    }
    if (!FindAttribute(copy, "src='", value, sizeof(value)) || value[0] == 0)
    {
        return nullptr;
    }
    cv_api_t* api = CVI_GetApi();
    if (api == nullptr || api->graphics == nullptr || api->graphics->GetBitmap == nullptr)
    {
        return nullptr;
    }
    return api->graphics->GetBitmap(value);
}

// ---------------------------------------------------------------------------------------------------------
// Breaking and measuring.

int CVI_BreakTextLines(cv_font_t* font, int wrap_width, const char* text, cv_text_line_t* lines,
                       int max_lines)
{
    if (font == nullptr || text == nullptr)
    {
        return 0;
    }
    std::vector<uint32_t> codes(strlen(text));
    for (size_t i = 0; i < codes.size(); ++i)
    {
        codes[i] = (uint8_t)text[i];
    }
    return BreakLines(font, wrap_width, codes.data(), (int)codes.size(), lines, max_lines);
}

int CVI_BreakTextLinesUTF32(cv_font_t* font, int wrap_width, const uint32_t* text, int length,
                            cv_text_line_t* lines, int max_lines)
{
    return font != nullptr && text != nullptr ? BreakLines(font, wrap_width, text, length, lines, max_lines)
                                              : 0;
}

int CVI_MeasureWord(cv_font_t* font, const char* text, float spacing)
{
    if (font == nullptr || text == nullptr)
    {
        return 0;
    }
    std::vector<uint32_t> codes(strlen(text));
    for (size_t i = 0; i < codes.size(); ++i)
    {
        codes[i] = (uint8_t)text[i];
    }
    return (int)WordWidth(font, codes.data(), (int)codes.size(), spacing,
                          CVI_GetTextState()->markup_disabled == 0);
}

int CVI_MeasureWordUTF32(cv_font_t* font, const uint32_t* text, int length, float spacing)
{
    if (font == nullptr || text == nullptr)
    {
        return 0;
    }
    return (int)WordWidth(font, text, length, spacing, CVI_GetTextState()->markup_disabled == 0);
}

void CVI_MeasureText(cv_font_t* font, const char* text, float* width, float* height)
{
    float w = 0.0f;
    float h = 0.0f;
    if (Usable(font, text) && text[0] != 0)
    {
        const cv_text_state_t* state = CVI_GetTextState();
        Layout* layout = new Layout;
        DoLayout(font, text, layout, WrapInFontPixels(font, state));
        const int n = layout->count;
        float widest = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            widest = layout->lines[i].width > widest ? layout->lines[i].width : widest;
        }
        w = font->display_scale * state->x_scale * widest;
        if (state->fixed_width && n > 1 && state->wrap_width < kCVTextNoWrap)
        {
            w = state->wrap_width;
        }
        if (n > 0)
        {
            const float first = (float)(font->line_height > font->size ? font->line_height : font->size);
            h = state->y_scale * (first + (float)(n - 1) * (float)font->line_height) +
                (float)(n - 1) * state->y_scale * state->line_spacing;
        }
        delete layout;
    }
    if (width != nullptr)
    {
        *width = w;
    }
    if (height != nullptr)
    {
        *height = h;
    }
}

float CV_Graphics_GetTextWidth(cv_font_t* font, const char* format, ...)
{
    if (font == nullptr || format == nullptr || font->size <= 0)
    {
        return 0.0f;
    }
    va_list args;
    va_start(args, format);
    FormattedText text(format, args);
    va_end(args);
    float width = 0.0f;
    CVI_MeasureText(font, text.text, &width, nullptr);
    return width;
}

float CV_Graphics_GetTextHeight(cv_font_t* font, const char* format, ...)
{
    if (font == nullptr || format == nullptr || font->size <= 0)
    {
        return 0.0f;
    }
    va_list args;
    va_start(args, format);
    FormattedText text(format, args);
    va_end(args);
    float height = 0.0f;
    CVI_MeasureText(font, text.text, nullptr, &height);
    return height;
}

void CV_Graphics_GetTextSize(cv_font_t* font, float* width, float* height, const char* format, ...)
{
    if (font == nullptr || format == nullptr || font->size <= 0)
    {
        if (width != nullptr)
        {
            *width = 0.0f;
        }
        if (height != nullptr)
        {
            *height = 0.0f;
        }
        return;
    }
    va_list args;
    va_start(args, format);
    FormattedText text(format, args);
    va_end(args);
    CVI_MeasureText(font, text.text, width, height);
}

bool CV_Graphics_FontHasGlyphsForText(cv_font_t* font, const char* text)
{
    if (font == nullptr)
    {
        return false;
    }
    if (text == nullptr)
    {
        return true;
    }
    if (font->utf8)
    {
        std::vector<uint32_t> codes(strlen(text) + 1);
        const int n = CVI_ConvertUTF8ToUTF32(text, codes.data(), (int)codes.size());
        const bool markup = CVI_GetTextState()->markup_disabled == 0;
        for (int i = 0; i < n; ++i)
        {
            uint32_t ch = codes[(size_t)i];
            if (ch == '|' && markup)
            {
                if (i + 1 < n && codes[(size_t)i + 1] == '|')
                {
                    ++i;
                }
                else
                {
                    const int close = FindClosingBar(codes.data(), n, i + 1);
                    if (close < 0)
                    {
                        return true;
                    }
                    i = close;
                    continue;
                }
            }
            if (ch == 9 || ch == 10 || ch == 13 || ch == 32)
            {
                continue;
            }
            if (CVI_FindGlyph(font->glyphs, ch) == nullptr)
            {
                return false;
            }
        }
        return true;
    }
    for (const uint8_t* p = (const uint8_t*)text; *p != 0; ++p)
    {
        uint8_t ch = *p;
        if (ch < 33)
        {
            continue;
        }
        if (ch == '|')
        {
            if (p[1] != '|')
            {
                const char* close = strchr((const char*)p + 1, '|');
                if (close == nullptr)
                {
                    return true;
                }
                p = (const uint8_t*)close;
                continue;
            }
            ++p;
        }
        const cv_glyph_t* glyph = CV_Graphics_GetFontGlyph(font, ch);
        if (glyph == nullptr || glyph->image.width <= 0)
        {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing.

namespace
{
struct Placement
{
    float ox, oy; // origin
    float m[4];   // 2x2 matrix: screen = origin + m * local
    bool transform;

    void Map(float lx, float ly, float* x, float* y) const
    {
        *x = ox + m[0] * lx + m[1] * ly;
        *y = oy + m[2] * lx + m[3] * ly;
    }
};

void EmitGlyph(const Placement& place, const cv_font_t* font, const cv_glyph_t* glyph, uint32_t code,
               float left, float top)
{
    if (!CV_HookSet(s_hooks.AddQuad, "cv_text_draw_hooks_t.AddQuad"))
    {
        return;
    }
    const cv_bitmap_t& image = glyph->image;
    cv_text_quad_t quad;
    quad.texture_owner = const_cast<cv_bitmap_t*>(&font->atlas);
    quad.code = code;
    const float lx[4] = {left, left + image.width, left, left + image.width};
    const float ly[4] = {top, top, top + image.height, top + image.height};
    const float u[4] = {image.uv_left, image.uv_right, image.uv_left, image.uv_right};
    const float v[4] = {image.uv_top, image.uv_top, image.uv_bottom, image.uv_bottom};
    for (int k = 0; k < 4; ++k)
    {
        place.Map(lx[k], ly[k], &quad.x[k], &quad.y[k]);
        quad.u[k] = u[k];
        quad.v[k] = v[k];
    }
    s_hooks.AddQuad(&quad);
}

// The text shader; a distance-field font drawn with the default program takes the distance-field program.
void UseTextShader(cv_font_t* font, float x, float y)
{
    if (!CV_HookSet(s_hooks.UseShader, "cv_text_draw_hooks_t.UseShader"))
    {
        return;
    }
    cv_shader_t* program = s_textShader;
    if ((font->flags & CV_FONT_FLAG_DISTANCE_FIELD) != 0 && program == nullptr &&
        CV_HookSet(s_hooks.GetDistanceFieldProgram, "cv_text_draw_hooks_t.GetDistanceFieldProgram"))
    {
        program = s_hooks.GetDistanceFieldProgram();
        if (program != nullptr &&
            CV_HookSet(s_hooks.SetDistanceFieldConstants, "cv_text_draw_hooks_t.SetDistanceFieldConstants"))
        {
            s_hooks.SetDistanceFieldConstants(font, program, x, y);
        }
    }
    s_hooks.UseShader(program);
}
} // namespace

float CVI_DrawText(cv_font_t* font, const char* text, float x, float y)
{
    if (!Usable(font, text) || text[0] == 0)
    {
        return 0.0f;
    }
    const cv_text_state_t* state = CVI_GetTextState();
    const bool utf8 = font->utf8 != 0;
    const bool distanceField = (font->flags & CV_FONT_FLAG_DISTANCE_FIELD) != 0;
    const bool markup = state->markup_disabled == 0;
    const float s = font->display_scale;
    const float sx = s * state->x_scale;
    const float sy = s * state->y_scale;
    const float d = state->character_spacing * state->x_scale;
    cv_shader_t* previous = CV_HookSet(s_hooks.GetCurrentShader, "cv_text_draw_hooks_t.GetCurrentShader")
                                ? s_hooks.GetCurrentShader()
                                : nullptr;
    UseTextShader(font, x, y);

    Layout* layout = new Layout;
    DoLayout(font, text, layout, WrapInFontPixels(font, state));
    const int n = layout->count;
    const uint32_t* codes = layout->codes.data();

    Placement place;
    place.ox = x;
    place.oy = distanceField || utf8 ? y : y - 2.0f * state->y_scale;
    place.transform = state->angle != 0.0f || fabsf(sx - 1.0f) > 1e-4f || fabsf(sy - 1.0f) > 1e-4f;
    float lineSpacing = state->line_spacing * state->y_scale;
    if (place.transform)
    {
        const float c = cosf(state->angle);
        const float sn = sinf(state->angle);
        place.m[0] = c * sx;
        place.m[1] = -sn * sy;
        place.m[2] = sn * sx;
        place.m[3] = c * sy;
        lineSpacing /= sy;
    }
    else
    {
        place.m[0] = 1.0f;
        place.m[1] = 0.0f;
        place.m[2] = 0.0f;
        place.m[3] = 1.0f;
    }
    const float lineHeight = (float)font->line_height / s;
    const bool justify = state->fixed_width && n > 1 && state->wrap_width < kCVTextNoWrap;
    float lineY = 0.0f;
    if (!justify)
    {
        const float blockHeight = (float)(n - 1) * lineSpacing + (float)n * lineHeight;
        if ((state->align & CV_ALIGN_BOTTOM) != 0)
        {
            lineY = -blockHeight;
        }
        else if ((state->align & CV_ALIGN_VCENTER) != 0)
        {
            lineY = -blockHeight / 2.0f;
        }
    }
    // Image tags sit on the middle of the glyph 'a' (half a line without one).
    const cv_glyph_t* a = CV_Graphics_GetFontGlyph(font, 'a');
    float imageMiddle = a != nullptr ? (a->y_offset + (float)a->image.height) / 2.0f : lineHeight / 2.0f;
    if (!distanceField)
    {
        imageMiddle += 3.0f / s;
    }

    float widest = 0.0f;
    for (int li = 0; li < n; ++li)
    {
        const cv_text_line_t& line = layout->lines[li];
        widest = line.width > widest ? line.width : widest;
        float pen = 0.0f;
        float extra = 0.0f;
        if (justify && li < n - 1)
        {
            int spaces = 0;
            for (int k = line.start; k < line.end; ++k)
            {
                spaces += codes[k] == ' ' ? 1 : 0;
            }
            if (spaces > 0)
            {
                extra = (float)((state->wrap_width / sx - line.width) / spaces);
            }
        }
        else if (!justify)
        {
            if ((state->align & CV_ALIGN_RIGHT) != 0)
            {
                pen = -line.width;
            }
            else if ((state->align & CV_ALIGN_HCENTER) != 0)
            {
                pen = -line.width / 2.0f;
            }
        }
        uint32_t prev = 0;
        for (int k = line.start; k < line.end; ++k)
        {
            const uint32_t ch = codes[k];
            if (ch == '|' && markup)
            {
                if (k + 1 < line.end && codes[k + 1] == '|')
                {
                    ++k;
                }
                else
                {
                    int close = FindClosingBar(codes, line.end, k + 1);
                    if (close < 0)
                    {
                        break;
                    }
                    TagText tag(codes + k + 1, codes + close);
                    k = close;
                    if (StartsWith(tag.text, "shader"))
                    {
                        char name[512] = {};
                        if (FindAttribute(tag.text, "shader='", name, sizeof(name)) &&
                            strcmp(name, "NULL") != 0 &&
                            CV_HookSet(s_hooks.UseShader, "cv_text_draw_hooks_t.UseShader"))
                        {
                            cv_api_t* api = CVI_GetApi();
                            cv_shader_t* shader = api != nullptr && api->graphics != nullptr &&
                                                          api->graphics->GetShader != nullptr
                                                      ? api->graphics->GetShader(name)
                                                      : nullptr;
                            if (shader != nullptr && api->graphics->ShaderHasTag != nullptr &&
                                api->graphics->ShaderHasTag(shader, "DISTANCE_FIELD") &&
                                CV_HookSet(s_hooks.SetDistanceFieldConstants,
                                           "cv_text_draw_hooks_t.SetDistanceFieldConstants"))
                            {
                                float px;
                                float py;
                                place.Map(pen, lineY, &px, &py);
                                s_hooks.SetDistanceFieldConstants(font, shader, px, py);
                            }
                            if (shader != nullptr)
                            {
                                s_hooks.UseShader(shader);
                            }
                            else
                            {
                                UseTextShader(font, x, y);
                            }
                        }
                        else
                        {
                            UseTextShader(font, x, y);
                        }
                    }
                    else if (StartsWith(tag.text, "img"))
                    {
                        cv_text_tag_t parsed;
                        cv_bitmap_t* image = CVI_ParseTextTag(font, tag.text, tag.text + tag.length, &parsed);
                        if (image != nullptr)
                        {
                            float saved[4] = {1.0f, 1.0f, 1.0f, 1.0f};
                            if (CV_HookSet(s_hooks.GetColor, "cv_text_draw_hooks_t.GetColor"))
                            {
                                s_hooks.GetColor(saved);
                            }
                            if (parsed.hasColor &&
                                CV_HookSet(s_hooks.SetColor, "cv_text_draw_hooks_t.SetColor"))
                            {
                                s_hooks.SetColor(parsed.color);
                                if (parsed.hasAlpha &&
                                    CV_HookSet(s_hooks.SetAlpha, "cv_text_draw_hooks_t.SetAlpha"))
                                {
                                    s_hooks.SetAlpha(parsed.color[3]);
                                }
                            }
                            // Images draw with their own shader, else with the program current before the
                            // text.
                            if (CV_HookSet(s_hooks.UseShader, "cv_text_draw_hooks_t.UseShader"))
                            {
                                s_hooks.UseShader(parsed.shader != nullptr ? parsed.shader : previous);
                            }
                            const float width = (float)image->width * parsed.scale;
                            float cx;
                            float cy;
                            place.Map(pen + width / 2.0f, lineY + (float)(int)(imageMiddle + parsed.offset),
                                      &cx, &cy);
                            float angle = parsed.angle;
                            float scale = parsed.scale;
                            if (place.transform)
                            {
                                angle += state->angle;
                                scale *= sx < sy ? sx : sy;
                            }
                            if (CV_HookSet(s_hooks.DrawImage, "cv_text_draw_hooks_t.DrawImage"))
                            {
                                s_hooks.DrawImage(image, cx, cy, angle, scale);
                            }
                            if (parsed.hasColor &&
                                CV_HookSet(s_hooks.SetColor, "cv_text_draw_hooks_t.SetColor"))
                            {
                                s_hooks.SetColor(saved);
                                if (CV_HookSet(s_hooks.SetAlpha, "cv_text_draw_hooks_t.SetAlpha"))
                                {
                                    s_hooks.SetAlpha(saved[3]);
                                }
                            }
                            UseTextShader(font, x, y);
                            pen += d + width;
                            prev = 0;
                        }
                    }
                    else if (StartsWith(tag.text, "scale"))
                    {
                        if (utf8 && g_cvState.developer_mode)
                        {
                            CV_Core_Report(CV_LOG_WARNING,
                                           "|scale=x| tag is deprecated. Remove all references to it.");
                        }
                    }
                    else if (!utf8 && (tag.text[0] == 'i' || tag.text[0] == 'I'))
                    {
                        // Not an image tag: nothing.
                    }
                    else
                    {
                        float color[4];
                        bool hasAlpha = false;
                        if (CVI_ParseTagColor(tag.text, tag.text + tag.length, color, &hasAlpha))
                        {
                            if (hasAlpha && CV_HookSet(s_hooks.SetAlpha, "cv_text_draw_hooks_t.SetAlpha"))
                            {
                                s_hooks.SetAlpha(color[3]);
                            }
                            if (CV_HookSet(s_hooks.SetColor, "cv_text_draw_hooks_t.SetColor"))
                            {
                                s_hooks.SetColor(color);
                            }
                        }
                    }
                    continue;
                }
            }
            const cv_glyph_t* glyph = CV_Graphics_GetFontGlyph(font, ch);
            if (glyph != nullptr)
            {
                if (!utf8)
                {
                    pen += Kerning(glyph, prev);
                }
                if (glyph->image.width > 0)
                {
                    EmitGlyph(place, font, glyph, ch, pen + glyph->x_offset, glyph->y_offset + lineY);
                }
                pen += d + glyph->advance + (ch == ' ' ? extra : 0.0f);
            }
            prev = ch;
        }
        lineY += lineSpacing + lineHeight;
    }
    delete layout;
    if (CV_HookSet(s_hooks.UseShader, "cv_text_draw_hooks_t.UseShader"))
    {
        s_hooks.UseShader(previous);
    }
    return sx * widest;
}

float CV_Graphics_DrawText(cv_font_t* font, const float* x, const float* y, const char* format, ...)
{
    if (font == nullptr || format == nullptr || font->size <= 0)
    {
        return 0.0f;
    }
    va_list args;
    va_start(args, format);
    FormattedText text(format, args);
    va_end(args);
    return CVI_DrawText(font, text.text, x != nullptr ? *x : 0.0f, y != nullptr ? *y : 0.0f);
}

void CVI_FillFontApi(cv_graphics_api_t* graphics)
{
    graphics->GetFont = CV_Graphics_GetFont;
    graphics->LoadFont = CV_Graphics_LoadFont;
    graphics->RefreshFont = CV_Graphics_RefreshFont;
    graphics->ReleaseFont = CV_Graphics_ReleaseFont;
    graphics->SaveFont = CV_Graphics_SaveFont;
    graphics->GetFontGlyph = CV_Graphics_GetFontGlyph;
    graphics->FontHasGlyphsForText = CV_Graphics_FontHasGlyphsForText;
    graphics->DrawText = CV_Graphics_DrawText;
    graphics->GetTextAlign = CV_Graphics_GetTextAlign;
    graphics->GetTextHeight = CV_Graphics_GetTextHeight;
    graphics->GetTextSize = CV_Graphics_GetTextSize;
    graphics->GetTextWidth = CV_Graphics_GetTextWidth;
    graphics->SetTextShader = CV_Graphics_SetTextShader;
    graphics->SetTextAlign = CV_Graphics_SetTextAlign;
    graphics->SetTextCharacterSpacing = CV_Graphics_SetTextCharacterSpacing;
    graphics->SetTextWrapWidth = CV_Graphics_SetTextWrapWidth;
    graphics->SetTextFixedWidth = CV_Graphics_SetTextFixedWidth;
    graphics->SetTextTransform = CV_Graphics_SetTextTransform;
    graphics->SetTextLineSpacing = CV_Graphics_SetTextLineSpacing;
    graphics->SetTextMarkupDisabled = CV_Graphics_SetTextMarkupDisabled;
}
