// The memory graph (stacked bars of the memory estimates over a grid in megabytes) and the frame-time graph
// of the debug switch, with their histories.
#include <cstdio>

#include "OverlayInternal.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"

namespace
{
const uint32_t kMiB = 1048576u;
// Input states the memory estimates are stored in, per category.
const int kEstimateState[CV_MEMORY_CATEGORIES] = {2000, 2002, 2001, 2004, 2005};

// The label is an snprintf format that takes two doubles, the current value and the peak; kBars
// leaves it null because the bars print no text.
struct Category
{
    int index;
    float color[3];
    const char* label;
};

// Stacking order of the bars, bottom first.
const Category kBars[4] = {
    {CV_MEMORY_SOUND, {0.3f, 0.9f, 0.3f}, nullptr},
    {CV_MEMORY_TEXTURE, {0.9f, 0.3f, 0.3f}, nullptr},
    {CV_MEMORY_SYSTEM, {0.3f, 0.3f, 0.9f}, nullptr},
    {CV_MEMORY_VERTEX, {0.9f, 0.9f, 0.3f}, nullptr},
};

// Order of the text lines.
const Category kLines[4] = {
    {CV_MEMORY_SYSTEM, {0.3f, 0.3f, 0.9f}, "System mem %.1f MB (peak %.1f MB)"},
    {CV_MEMORY_TEXTURE, {0.9f, 0.3f, 0.3f}, "GPU %.1f MB (peak %.1f MB)"},
    {CV_MEMORY_SOUND, {0.3f, 0.9f, 0.3f}, "Sound %.1f MB (peak %.1f MB)"},
    {CV_MEMORY_VERTEX, {0.9f, 0.9f, 0.3f}, "Vertex data %.1f MB (peak %.1f MB)"},
};

double Megabytes(uint32_t bytes)
{
    return (double)bytes / (double)kMiB;
}
} // namespace

cv_memory_history_t* CVI_NewMemoryHistory()
{
    cv_memory_history_t* history = new cv_memory_history_t();
    for (uint32_t& peak : history->peaks)
    {
        peak = 0;
    }
    for (Array<uint32_t>& samples : history->samples)
    {
        samples.shrinkOnRemove = true;
    }
    // The grid spans maximum bytes with a line every step bytes, here three whole steps.
    // CVI_DrawMemoryGraph replaces the position, size and step_height at each draw; until then
    // this width is what CVI_RefreshMemoryHistory trims by.
    history->maximum = 32u * kMiB;
    history->bar_width = 2;
    history->step_height = 10;
    history->x = 0;
    history->y = 0;
    history->width = 800;
    history->height = 600;
    history->step = 10u * kMiB;
    history->calls = 0;
    history->font = nullptr;
    history->font_fetched = 0;
    return history;
}

void CVI_PushInt(Array<uint32_t>* array, uint32_t value)
{
    if (array != nullptr)
    {
        array->Add(value);
    }
}

// Takes a sample on each CV_MEMORY_SAMPLE_PERIOD-th call and appends to the arrays of the
// categories together, so that they stay equal in length and one index means the same moment in
// each. The stacking in CVI_DrawMemoryGraphBars relies on that.
void CVI_RefreshMemoryHistory(cv_memory_history_t* history)
{
    if (history == nullptr)
    {
        return;
    }
    history->calls += 1;
    if (history->calls % CV_MEMORY_SAMPLE_PERIOD != 0)
    {
        return;
    }
    CV_Core_CallExtension("RefreshMemUsageEstimates", "");
    uint32_t values[CV_MEMORY_CATEGORIES];
    for (int c = 0; c < CV_MEMORY_CATEGORIES; ++c)
    {
        values[c] = CV_Core_GetKeyState(kEstimateState[c]);
    }
    Array<uint32_t>& total = history->samples[CV_MEMORY_TOTAL];
    // Stops a flat stretch from filling the graph: once the last four stored totals equal the new
    // one, nothing is added. With 50, 50, 50, 50 stored, another 50 is dropped and a 51 is kept.
    if (total.Count() > 3)
    {
        bool unchanged = true;
        for (int i = total.Count() - 4; i < total.Count(); ++i)
        {
            unchanged = unchanged && total[i] == values[CV_MEMORY_TOTAL];
        }
        if (unchanged)
        {
            return;
        }
    }
    for (int c = 0; c < CV_MEMORY_CATEGORIES; ++c)
    {
        CVI_PushInt(&history->samples[c], values[c]);
        history->peaks[c] = values[c] > history->peaks[c] ? values[c] : history->peaks[c];
    }
    // Drops the oldest sample when the bars outgrow three quarters of the width. At width 800 and
    // bar_width 2 the limit is 600, so the 301st sample (602) pushes one out and 300 stay.
    if (0.75f * (float)history->width < (float)(total.Count() * history->bar_width))
    {
        for (Array<uint32_t>& samples : history->samples)
        {
            samples.RemoveAt(0);
        }
    }
}

void CVI_DrawMemoryGraphGrid(cv_memory_history_t* history)
{
    const cv_overlay_draw_hooks_t* d = CVI_GetOverlayDrawHooks();
    if (history == nullptr || d == nullptr)
    {
        return;
    }
    const float x = (float)history->x;
    const float y = (float)history->y;
    const float width = (float)history->width;
    const float height = (float)history->height;
    d->SetBlendMode(1);
    d->SetAlpha(0.6f);
    d->SetColor(0.0f, 0.0f, 0.0f);
    d->DrawRect(x, y, width, height);
    d->SetColor(0.9f, 0.9f, 0.9f);
    d->SetAlpha(1.0f);
    d->DrawRect(x, y + height, width, 4.0f);
    d->SetTextAlign(4);
    d->SetTextTransform(0.7f, 0.7f, 0.0f);
    if (history->step == 0 || history->step > history->maximum)
    {
        return;
    }
    const uint32_t lines = history->maximum / history->step;
    char label[32];
    for (uint32_t i = 0; i == 0 || i < lines; ++i)
    {
        const float lineY = y + height - (float)i * (float)history->step_height;
        d->SetColor(0.4f, 0.4f, 0.4f);
        d->DrawRect(x, lineY, width, 1.0f);
        d->SetColor(0.7f, 0.7f, 0.7f);
        const uint64_t bytes = (uint64_t)i * history->step;
        if (bytes >= kMiB && history->font != nullptr)
        {
            snprintf(label, sizeof(label), "%d MB", (int)(bytes / kMiB));
            d->DrawText(history->font, x + 5.0f, lineY, label);
        }
    }
}

// Draws one category on top of those drawn before it. history->sums holds, per sample, the bytes
// stacked so far; each call starts its bars there and then adds its own values, so the order of
// calls is the stacking order.
void CVI_DrawMemoryGraphBars(cv_memory_history_t* history, const Array<uint32_t>* samples,
                             const float color[3])
{
    const cv_overlay_draw_hooks_t* d = CVI_GetOverlayDrawHooks();
    if (history == nullptr || samples == nullptr || samples->Count() < 2 || history->step == 0)
    {
        return;
    }
    const int count = samples->Count();
    // Pixels per byte. With step_height 160 and a step of 10 MiB, a 20 MiB sample over a sum of 10
    // MiB becomes a bar 320 high, and with the graph's bottom edge at 530 its top lies at 530 -
    // 480 = 50.
    const float scale = (float)history->step_height / (float)history->step;
    // Bars move closer together than bar_width once they would not fit: 400 pixels for 300 samples
    // give a spacing of 1.
    int spacing = history->width / count;
    spacing = spacing < history->bar_width ? spacing : history->bar_width;
    if (d != nullptr)
    {
        d->SetColor(color[0], color[1], color[2]);
    }
    const bool sums = history->sums.Count() >= count;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t v = (*samples)[i];
        const uint32_t s = sums ? history->sums[i] : 0;
        if (d != nullptr)
        {
            const float top =
                (float)(int)((float)(history->y + history->height) - scale * ((float)v + (float)s));
            d->DrawRect((float)(history->x + 50 + i * spacing), top, (float)history->bar_width,
                        (float)(int)(scale * (float)v));
        }
        if (sums)
        {
            history->sums[i] = s + v;
        }
    }
}

void CVI_DrawMemoryGraph(cv_memory_history_t* history)
{
    const cv_overlay_draw_hooks_t* d = CVI_GetOverlayDrawHooks();
    const cv_program_t* program = CVI_GetCurrentProgram();
    if (history == nullptr || d == nullptr || program == nullptr)
    {
        return;
    }
    if (!history->font_fetched)
    {
        // Set before the lookup, so a search that finds no font is not repeated at each draw.
        history->font_fetched = 1;
        history->font = CV_File_FileExists("core/console.qfn") ? d->GetFont("core/console.qfn") : nullptr;
        if (history->font == nullptr)
        {
            history->font = d->GetFirstFont();
        }
    }
    history->x = 50;
    history->y = 50;
    history->width = program->parameters.width - 100;
    history->height = program->parameters.height - 100;
    const uint32_t steps = history->step != 0 ? history->maximum / history->step : 0;
    int spacing = steps != 0 ? history->height / (int)steps : 0;
    if (spacing < 2)
    {
        spacing = 2;
    }
    history->step_height = spacing;
    const Array<uint32_t>& total = history->samples[CV_MEMORY_TOTAL];
    for (int i = 0; i < total.Count(); ++i)
    {
        // Each sample above the maximum raises it by two steps, and it is not lowered again here.
        // A single 60 MiB sample takes a maximum of 32 MiB to 52 at one draw and to 72 at the
        // next.
        if (total[i] > history->maximum && history->maximum <= UINT32_MAX - 2 * history->step)
        {
            history->maximum += 2 * history->step;
        }
    }
    CVI_DrawMemoryGraphGrid(history);

    // The sums restart from zero at each draw, one per stored total; if they were kept, the stacks
    // would grow from frame to frame.
    history->sums.count = 0;
    for (int i = 0; i < total.Count(); ++i)
    {
        history->sums.Add(0);
    }
    for (const Category& bar : kBars)
    {
        CVI_DrawMemoryGraphBars(history, &history->samples[bar.index], bar.color);
    }

    d->SetTextAlign(0);
    d->SetTextTransform(1.0f, 1.0f, 0.0f);
    const float left = (float)history->x + 0.6f * (float)history->width;
    const float top = (float)history->y + 0.4f * (float)history->height;
    const float step = (history->font != nullptr ? d->GetLineHeight(history->font) : 0.0f) + 3.0f;
    d->SetColor(0.0f, 0.0f, 0.0f);
    d->SetAlpha(0.5f);
    d->DrawRect(left - 5.0f, top - 5.0f, 300.0f, 5.0f * step + 5.0f);
    d->SetAlpha(1.0f);
    if (history->font == nullptr)
    {
        d->SetColor(1.0f, 1.0f, 1.0f);
        return;
    }
    char text[96];
    float y = top;
    for (const Category& line : kLines)
    {
        d->SetColor(line.color[0], line.color[1], line.color[2]);
        snprintf(text, sizeof(text), line.label, Megabytes(CV_Core_GetKeyState(kEstimateState[line.index])),
                 Megabytes(history->peaks[line.index]));
        d->DrawText(history->font, left, y, text);
        y += step;
    }
    y += step;
    d->SetColor(1.0f, 1.0f, 1.0f);
    snprintf(text, sizeof(text), "Total %.1f MB (peak %.1f MB)", Megabytes(CV_Core_GetKeyState(2000)),
             Megabytes(history->peaks[CV_MEMORY_TOTAL]));
    d->DrawText(history->font, left, y, text);
}

// Records dt and draws the history with the newest sample at the left edge, one pixel column per
// sample. Recording comes before the check for drawing calls, so the history goes on filling while
// none are installed.
void CVI_DrawFrameTimeGraph(cv_frame_time_history_t* history, float dt)
{
    const cv_overlay_draw_hooks_t* d = CVI_GetOverlayDrawHooks();
    const cv_program_t* program = CVI_GetCurrentProgram();
    if (history == nullptr || program == nullptr)
    {
        return;
    }
    history->sweep += dt;
    if (history->sweep > 3.0)
    {
        history->sweep = 0.0;
    }
    const int windowWidth = program->parameters.width;
    history->samples.Insert(0, dt);
    // Cuts the history to one sample per window pixel, the oldest being last; the test for a
    // non-empty array ends the loop if the width is negative.
    while (history->samples.Count() > 0 && history->samples.Count() > windowWidth)
    {
        history->samples.RemoveLast();
    }
    if (d == nullptr)
    {
        return;
    }
    d->SetTextTransform(1.0f, 1.0f, 0.0f);
    d->SetTextAlign(0);
    d->SetAlpha(1.0f);
    d->SetColor(1.0f, 1.0f, 1.0f);
    d->SetBlendMode(1);
    d->SetAlpha(0.8f);
    for (int i = 0; i < history->samples.Count(); ++i)
    {
        // A dt of 0.01 gives 30 pixels. The two lines drawn below stand 50 and 100 pixels from the
        // same start, which a dt of 1/60 and 1/30 reach.
        d->DrawRect((float)i, 5.0f, 1.0f, history->samples[i] * 3000.0f);
    }
    d->SetColor(0.0f, 1.0f, 0.0f);
    d->DrawRect(0.0f, 5.0f + 100.0f, (float)windowWidth, 1.0f);
    d->DrawRect(0.0f, 5.0f + 50.0f, (float)windowWidth, 1.0f);
    // Marker that crosses the window as sweep goes from 0 to 3: at 1.5 in a window 1200 wide it
    // stands at 600.
    d->DrawRect((float)(history->sweep / 3.0 * (double)windowWidth),
                0.75f * (float)program->parameters.height, 23.0f, 23.0f);
}
