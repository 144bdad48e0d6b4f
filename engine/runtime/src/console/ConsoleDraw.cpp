// The console's drop-down view over the log history, drawn through the text and rectangle calls that the
// graphics layer installs; the line under a pointer uses the same layout.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ConsoleInternal.h"
#include "core/ApiStub.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/State.h"
#include "cv/UnsetHook.h"

namespace
{
cv_console_draw_hooks_t s_hooks;
bool s_hooksInstalled = false;

const char* const kFilterMarkOpen = "|#1199ff|";
const char* const kMarkClose = "|#ffffff|";

bool IsComplete(const cv_console_draw_hooks_t& hooks)
{
    return CV_HookSet(hooks.GetFont, "cv_console_draw_hooks_t.GetFont") &&
           CV_HookSet(hooks.GetLineHeight, "cv_console_draw_hooks_t.GetLineHeight") &&
           CV_HookSet(hooks.GetFontSize, "cv_console_draw_hooks_t.GetFontSize") &&
           CV_HookSet(hooks.GetTextWidth, "cv_console_draw_hooks_t.GetTextWidth") &&
           CV_HookSet(hooks.DrawText, "cv_console_draw_hooks_t.DrawText") &&
           CV_HookSet(hooks.DrawRect, "cv_console_draw_hooks_t.DrawRect") &&
           CV_HookSet(hooks.SetColor, "cv_console_draw_hooks_t.SetColor") &&
           CV_HookSet(hooks.SetAlpha, "cv_console_draw_hooks_t.SetAlpha") &&
           CV_HookSet(hooks.SetBlendMode, "cv_console_draw_hooks_t.SetBlendMode") &&
           CV_HookSet(hooks.SetTextAlign, "cv_console_draw_hooks_t.SetTextAlign") &&
           CV_HookSet(hooks.SetTextWrapWidth, "cv_console_draw_hooks_t.SetTextWrapWidth") &&
           CV_HookSet(hooks.SetTextTransform, "cv_console_draw_hooks_t.SetTextTransform");
}

cv_font_t* ConsoleFont(const cv_console_draw_hooks_t* hooks)
{
    cv_console_state_t* state = CVI_GetConsoleState();
    if (!state->font_fetched)
    {
        state->font_fetched = 1;
        state->font = hooks->GetFont("core/console.qfn");
    }
    return state->font;
}

bool PassesFilter(const cv_log_line_t& line, const char* filter)
{
    return filter[0] == 0 || CVI_TextContainsNoCase(line.text != nullptr ? line.text : "", filter);
}

// The newest line shown: the history's newest less the lines scrolled back.
int NewestShown(cv_console_t* console)
{
    const int count = console->history.Count();
    int offset = console->scroll_offset < 0 ? 0 : console->scroll_offset;
    if (offset > count)
    {
        offset = count;
    }
    return count - 1 - offset;
}

bool EqualsNoCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        char x = (a[i] >= 'A' && a[i] <= 'Z') ? (char)(a[i] - 'A' + 'a') : a[i];
        char y = (b[i] >= 'A' && b[i] <= 'Z') ? (char)(b[i] - 'A' + 'a') : b[i];
        if (x != y)
        {
            return false;
        }
    }
    return true;
}

// The text with each occurrence of the filter marked, while the 511 characters hold the marks.
std::string MarkFilter(const char* text, const char* filter)
{
    const size_t length = strlen(text);
    const size_t filterLength = strlen(filter);
    if (length >= 512 || filterLength == 0)
    {
        return std::string(text);
    }
    const size_t markLength = strlen(kFilterMarkOpen) + strlen(kMarkClose);
    std::string marked;
    size_t position = 0;
    while (position < length)
    {
        size_t found = std::string::npos;
        for (size_t i = position; i + filterLength <= length; ++i)
        {
            if (EqualsNoCase(text + i, filter, filterLength))
            {
                found = i;
                break;
            }
        }
        if (found == std::string::npos || marked.size() + (length - position) + markLength > 511)
        {
            break;
        }
        marked.append(text + position, found - position);
        marked += kFilterMarkOpen;
        marked.append(text + found, filterLength);
        marked += kMarkClose;
        position = found + filterLength;
    }
    marked.append(text + position);
    return marked;
}

void SetLevelColor(const cv_console_draw_hooks_t* hooks, int level)
{
    switch (level)
    {
    case CV_LOG_WARNING:
        hooks->SetColor(1.0f, 1.0f, 0.0f);
        break;
    case CV_LOG_ERROR:
        hooks->SetColor(1.0f, 0.0f, 0.0f);
        break;
    case CV_LOG_SYSTEM:
        hooks->SetColor(0.0f, 1.0f, 0.0f);
        break;
    default:
        hooks->SetColor(1.0f, 1.0f, 1.0f);
        break;
    }
}

void DrawHistory(cv_console_t* console, const cv_console_draw_hooks_t* hooks, cv_font_t* font, float top,
                 float lineHeight, const char* filter)
{
    float y = top;
    char column[64];
    for (int i = NewestShown(console); i >= 0; --i)
    {
        const cv_log_line_t& line = console->history[i];
        if (!PassesFilter(line, filter))
        {
            continue;
        }
        if (y < 0.0f)
        {
            break;
        }
        SetLevelColor(hooks, line.level);
        hooks->SetTextTransform(0.9f, 0.9f, 0.0f);
        snprintf(column, sizeof(column), "#%.4d: ", (int)line.line_number);
        hooks->DrawText(font, 10.0f, y + 2.0f, column);
        snprintf(column, sizeof(column), "[%.2d:%.2d]", (int)((line.date.first >> 32) & 0xFF),
                 (int)((line.date.first >> 40) & 0xFF));
        hooks->DrawText(font, 60.0f, y + 2.0f, column);
        std::string thread = std::string("[") + (line.thread_name != nullptr ? line.thread_name : "") + "]>";
        hooks->DrawText(font, 110.0f, y + 2.0f, thread.c_str());
        hooks->SetTextTransform(1.0f, 1.0f, 0.0f);
        const float x = std::trunc(0.9f * hooks->GetTextWidth(font, thread.c_str()) + 110.0f) + 10.0f;
        const char* text = line.text != nullptr ? line.text : "";
        if (filter[0] != 0)
        {
            hooks->DrawText(font, x, y, MarkFilter(text, filter).c_str());
        }
        else
        {
            hooks->DrawText(font, x, y, text);
        }
        y -= lineHeight;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

void CVI_SetConsoleDrawHooks(const cv_console_draw_hooks_t* hooks)
{
    s_hooksInstalled = hooks != nullptr && IsComplete(*hooks);
    s_hooks = s_hooksInstalled ? *hooks : cv_console_draw_hooks_t();
    cv_console_state_t* state = CVI_GetConsoleState();
    state->font = nullptr;
    state->font_fetched = 0;
}

const cv_console_draw_hooks_t* CVI_GetConsoleDrawHooks()
{
    return s_hooksInstalled ? &s_hooks : nullptr;
}

int CVI_GetConsoleLineAt(cv_console_t* console, float y)
{
    cv_console_state_t* state = CVI_GetConsoleState();
    const cv_console_draw_hooks_t* hooks = CVI_GetConsoleDrawHooks();
    if (console == nullptr || !console->enabled || state->openness < 0.99f || hooks == nullptr ||
        state->font == nullptr)
    {
        return -1;
    }
    const float lineHeight = hooks->GetLineHeight(state->font);
    if (!(lineHeight > 0.0f))
    {
        return -1;
    }
    ConsoleGuard guard(console);
    char filter[512];
    memcpy(filter, console->input_line, sizeof(filter));
    filter[sizeof(filter) - 1] = 0;
    float top = std::trunc(0.8f * (float)g_cvDisplay.screen.height) - 2.0f * lineHeight - 2.0f;
    for (int i = NewestShown(console); i >= 0 && top + lineHeight >= 0.0f; --i)
    {
        if (!PassesFilter(console->history[i], filter))
        {
            continue;
        }
        if (y > top && y <= top + lineHeight)
        {
            return i;
        }
        top -= lineHeight;
    }
    return -1;
}

void CVI_UpdateConsole(cv_console_t* console, float dt)
{
    if (console == nullptr || !console->enabled)
    {
        return;
    }
    cv_console_state_t* state = CVI_GetConsoleState();
    if (std::isfinite(dt))
    {
        const bool shown = console->open || console->overlay;
        float openness = state->openness + (shown ? 4.0f : -4.0f) * dt;
        state->openness = openness < 0.0f ? 0.0f : (openness > 1.0f ? 1.0f : openness);
        float phase = console->caret_phase + dt;
        phase -= std::floor(phase);
        console->caret_phase = phase;
    }
    CVI_DrawConsole(console);
}

void CVI_DrawConsole(cv_console_t* console)
{
    cv_console_state_t* state = CVI_GetConsoleState();
    if (console == nullptr || !console->enabled || !g_cvState.developer_mode || !(state->openness > 0.0f))
    {
        return;
    }
    const cv_console_draw_hooks_t* hooks = CVI_GetConsoleDrawHooks();
    if (hooks == nullptr)
    {
        CVI_ReportUnavailableSlot("CVI_DrawConsole");
        return;
    }
    cv_font_t* font = ConsoleFont(hooks);

    float a = std::sin(state->openness * 3.14159265f / 2.0f);
    if (console->overlay)
    {
        a *= 0.5f;
    }
    const float W = (float)g_cvDisplay.screen.width;
    const float H = (float)g_cvDisplay.screen.height;
    const float P = std::trunc(0.8f * H);
    int L = font != nullptr ? (int)hooks->GetFontSize(font) : 0;
    if (L <= 0)
    {
        L = 16;
    }
    const int V = (int)std::trunc(a * (P - (float)L - 2.0f));

    hooks->SetTextAlign(0);
    hooks->SetTextWrapWidth(0.0f);
    hooks->SetTextTransform(1.0f, 1.0f, 0.0f);
    hooks->SetColor(1.0f, 1.0f, 1.0f);

    CVI_LockEngineMutex(CV_LOCK_PRINT);
    {
        ConsoleGuard guard(console);
        char filter[512];
        memcpy(filter, console->input_line, sizeof(filter));
        filter[sizeof(filter) - 1] = 0;

        int T = 0;
        for (const cv_log_line_t& line : console->history)
        {
            T += PassesFilter(line, filter) ? 1 : 0;
        }
        int n = V / L;
        n = n < T ? n : T;
        n = n < 0 ? 0 : n;

        // Dragging the scroll bar with the left button.
        if ((CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT) & CV_KEY_DOWN) != 0 &&
            (float)(int32_t)CV_Core_GetKeyState(CV_INPUT_MOUSE_X) >= W - 58.0f && V > 0)
        {
            const float mouseY = (float)(int32_t)CV_Core_GetKeyState(CV_INPUT_MOUSE_Y);
            const float offset = (float)T - (float)T * (mouseY / (float)V);
            console->scroll_offset = offset > (float)T ? T : (offset < 0.0f ? 0 : (int)offset);
        }
        if (console->scroll_offset > T - n)
        {
            console->scroll_offset = T - n;
        }
        if (console->scroll_offset < 0)
        {
            console->scroll_offset = 0;
        }

        hooks->SetBlendMode(1);
        hooks->SetAlpha(0.6f * a);
        hooks->SetColor(0.2f, 0.3f, 0.5f);
        hooks->DrawRect(0.0f, 0.0f, W, a * P);
        if (!state->suggestions.IsEmpty())
        {
            hooks->SetAlpha(0.6f * a);
            hooks->SetColor(0.0f, 0.0f, 0.0f);
            hooks->DrawRect(0.0f, a * P, W, H);
        }
        hooks->SetColor(0.2f, 0.3f, 0.5f);
        hooks->SetAlpha(0.9f * a);
        hooks->DrawRect(W - 8.0f, 0.0f, 8.0f, (float)V);
        hooks->SetAlpha(a);
        hooks->SetColor(1.0f, 1.0f, 1.0f);
        hooks->DrawRect(0.0f, a * P, W, 2.0f);
        hooks->DrawRect(W - 8.0f, 0.0f, 1.0f, (float)V);

        hooks->SetColor(0.5f, 0.6f, 0.9f);
        if (T > 0)
        {
            float share = (float)n / (float)T;
            share = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
            const float k = share * (float)V;
            hooks->DrawRect(W - 7.0f,
                            (float)V - k - 1.0f - (float)console->scroll_offset * (float)V / (float)T, 7.0f,
                            k + 1.0f);
        }
        hooks->SetColor(1.0f, 1.0f, 1.0f);

        if (font != nullptr)
        {
            const float lineHeight = hooks->GetLineHeight(font);
            const float y0 = std::trunc(a * P) - lineHeight;
            hooks->SetAlpha(a);
            hooks->DrawText(font, 10.0f, y0 + 1.0f, filter);
            if (!state->suggestions.IsEmpty())
            {
                hooks->SetAlpha(0.95f * a);
                hooks->SetTextWrapWidth(W - 20.0f);
                hooks->DrawText(font, 10.0f, y0 + lineHeight + 9.0f, state->suggestions.CStr());
                hooks->SetAlpha(a);
                hooks->SetTextWrapWidth(0.0f);
                hooks->SetTextTransform(1.0f, 1.0f, 0.0f);
            }

            int cursor = console->cursor;
            const int length = (int)strlen(filter);
            cursor = cursor < 0 ? 0 : (cursor > length ? length : cursor);
            const std::string before(filter, (size_t)cursor);
            hooks->SetColor(1.0f, 1.0f, 1.0f);
            hooks->SetAlpha(a - a * console->caret_phase);
            hooks->DrawRect(std::trunc(hooks->GetTextWidth(font, before.c_str()) + 10.0f), y0, 2.0f,
                            (float)(L - 3));
            hooks->SetAlpha(0.75f * a);
            hooks->DrawRect(0.0f, y0 - 2.0f, W, 1.0f);
            hooks->SetAlpha(a);

            if (lineHeight > 0.0f)
            {
                DrawHistory(console, hooks, font, y0 - lineHeight - 2.0f, lineHeight, filter);
            }
        }
    }
    CVI_UnlockEngineMutex(CV_LOCK_PRINT);
}
