// The developer overlays drawn after the program and the letterbox: the FPS line, the function-key views,
// the information panel, the sound channel list and the console's frame step.
#include "cv/DeveloperOverlays.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "OverlayInternal.h"
#include "cv/Console.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "cv/UnsetHook.h"

namespace
{
// Filled only while s_drawInstalled is true; otherwise the members are zero.
cv_overlay_draw_hooks_t s_draw;
bool s_drawInstalled = false;
// Unlike the drawing hooks, these may be set in part, so each one is tested where it is used.
cv_overlay_sound_hooks_t s_sound;
void (*s_resourceReload)() = nullptr;
void (*s_memoryEstimate)(cv_graphics_memory_t* memory) = nullptr;
// The order is bitmaps, sounds, fonts; CVI_ListResourceUsage pairs it by index with its headings
// and totals.
cv_usage_lister_t s_listers[3] = {nullptr, nullptr, nullptr};
bool (*s_zoomBegin)() = nullptr;
void (*s_zoomEnd)() = nullptr;
// Set by the first installation, so that later zoom hooks know they must install the table again.
bool s_installed = false;
cv_overlay_state_t s_state;

// Key state index of the first function key; the other views count up from it, as far as kF1 + 5 =
// 117.
const int kF1 = 112;
// Frame time in seconds at the upper edge of the 100-pixel graph, so a frame of 0.05 s is drawn 50
// pixels high.
const float kFrameGraphTop = 0.1f;
const float kPanelColumn = 200.0f;

// Stops at the first unset hook. GetResourceCounts is not required here, because the information
// panel tests it before its call. A new hook that is called without a test must be added to this
// chain.
bool IsComplete(const cv_overlay_draw_hooks_t& h)
{
    return CV_HookSet(h.GetFont, "cv_overlay_draw_hooks_t.GetFont") &&
           CV_HookSet(h.GetFirstFont, "cv_overlay_draw_hooks_t.GetFirstFont") &&
           CV_HookSet(h.GetLineHeight, "cv_overlay_draw_hooks_t.GetLineHeight") &&
           CV_HookSet(h.GetTextWidth, "cv_overlay_draw_hooks_t.GetTextWidth") &&
           CV_HookSet(h.DrawText, "cv_overlay_draw_hooks_t.DrawText") &&
           CV_HookSet(h.DrawRect, "cv_overlay_draw_hooks_t.DrawRect") &&
           CV_HookSet(h.DrawLine, "cv_overlay_draw_hooks_t.DrawLine") &&
           CV_HookSet(h.SetColor, "cv_overlay_draw_hooks_t.SetColor") &&
           CV_HookSet(h.SetAlpha, "cv_overlay_draw_hooks_t.SetAlpha") &&
           CV_HookSet(h.SetBlendMode, "cv_overlay_draw_hooks_t.SetBlendMode") &&
           CV_HookSet(h.SetTextAlign, "cv_overlay_draw_hooks_t.SetTextAlign") &&
           CV_HookSet(h.SetTextTransform, "cv_overlay_draw_hooks_t.SetTextTransform");
}

// Deleting null does nothing, so this may run before a history exists.
void FreeHistory(cv_memory_history_t* history)
{
    delete history;
}

void DrawFpsLine(const cv_overlay_draw_hooks_t* d)
{
    cv_font_t* font = d->GetFirstFont();
    if (font == nullptr)
    {
        return;
    }
    const float lineHeight = d->GetLineHeight(font);
    char text[64];
    float y = 2.0f;
    for (int i = 0; i < 2; ++i)
    {
        if (i == 0)
        {
            snprintf(text, sizeof(text), "%.0f fps", (double)s_state.fps);
        }
        else
        {
            snprintf(text, sizeof(text), "%.3f ms", (double)s_state.ms_per_frame);
        }
        const float width = d->GetTextWidth(font, text);
        d->SetColor(0.0f, 0.0f, 0.0f);
        d->SetAlpha(0.8f);
        // The backing box reaches one pixel beyond the text on each side: a text 40 pixels wide at
        // x = 2 gets a box 42 wide from x = 1.
        d->DrawRect(1.0f, y - 1.0f, width + 2.0f, lineHeight + 2.0f);
        d->SetColor(1.0f, 1.0f, 1.0f);
        d->SetAlpha(1.0f);
        d->DrawText(font, 2.0f, y, text);
        y += lineHeight;
    }
}

// Stores the frame time in a ring and plots the ring as a line, one pixel column per frame. The
// number of columns is also the length at which the index wraps, so both follow the validated
// screen width.
void DrawFrameTimeRing(const cv_overlay_draw_hooks_t* d, float dt)
{
    int screenWidth = g_cvDisplay.validated.width;
    // Leaves 10 pixels free on either side and stops at 2048 columns: a screen 1920 wide gives
    // 1900, one of 2068 or more gives 2048.
    const int w = (screenWidth < 2068 ? screenWidth : 2068) - 20;
    if (w < 1)
    {
        // Too narrow a screen leaves no column to draw, and no ring length to wrap the index at.
        return;
    }
    s_state.ring[s_state.ring_index] = dt;
    d->SetColor(0.0f, 0.0f, 0.0f);
    d->SetAlpha(0.8f);
    d->DrawRect(10.0f, 10.0f, (float)w, 100.0f);
    cv_font_t* font = d->GetFirstFont();
    d->SetColor(0.0f, 1.0f, 0.0f);
    d->SetAlpha(1.0f);
    if (font != nullptr)
    {
        char text[32];
        // Adding 0.5 before the cast rounds to the nearest millisecond, so float error cannot turn
        // 100 into 99.
        snprintf(text, sizeof(text), "High: %dms", (int)(kFrameGraphTop * 1000.0f + 0.5f));
        d->DrawText(font, 10.0f, 10.0f, text);
    }
    d->SetColor(1.0f, 0.0f, 0.0f);
    d->SetAlpha(0.5f);
    // Marks the frame time of 30 frames per second: 33.3 ms is a third of the scale, which puts
    // the line at about y = 76.7, measured up from the bottom edge at 110.
    const float mark = 110.0f - (1.0f / 30.0f) / kFrameGraphTop * 100.0f;
    d->DrawLine(10.0f, mark, 10.0f + (float)w, mark);
    d->SetColor(0.0f, 1.0f, 0.0f);
    d->SetAlpha(1.0f);
    float px = 10.0f;
    float py = 110.0f - s_state.ring[s_state.ring_index % w] / kFrameGraphTop * 100.0f;
    for (int i = 1; i < w; ++i)
    {
        const float x = 10.0f + (float)i;
        // The modulo joins the end of the ring to its start: with w = 4 and an index of 2, the
        // columns read slots 2, 3, 0 and 1.
        const float y = 110.0f - s_state.ring[(s_state.ring_index + i) % w] / kFrameGraphTop * 100.0f;
        d->DrawLine(px, py, x, y);
        px = x;
        py = y;
    }
    d->SetColor(1.0f, 1.0f, 1.0f);
    // Moves on only after drawing, because the plot above starts at the slot that was just
    // written.
    s_state.ring_index = (s_state.ring_index + 1) % w;
}

// The information panel's text cursor: columns 200 pixels apart, each after a vertical rule.
struct PanelWriter
{
    const cv_overlay_draw_hooks_t* d;
    cv_font_t* font;
    float lineHeight;
    float x = 5.0f;
    float y = 5.0f;
    // Keeps the first column at its starting place and without a rule before it.
    bool first = true;

    // Starts a column at the top and prints its heading at full alpha, then leaves alpha at 0.7
    // for the lines that follow. Whoever finishes with the writer has to restore it. The second
    // column starts at x = 205 with its rule at 190.
    void Column(const char* heading)
    {
        if (!first)
        {
            x += kPanelColumn;
            y = 5.0f;
            d->SetAlpha(1.0f);
            d->SetColor(1.0f, 1.0f, 1.0f);
            d->DrawRect(x - 15.0f, y, 1.0f, 200.0f);
        }
        first = false;
        d->SetAlpha(1.0f);
        Put("%s", heading);
        d->SetAlpha(0.7f);
    }

    // Prints one line and moves the cursor down by the line height. Text beyond 255 characters is
    // cut off. In the attribute the format is argument 2 because the hidden this pointer counts as
    // the first.
    void Put(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        d->DrawText(font, x, y, text);
        y += lineHeight;
    }
};

// Draws the backing box even when no font is available, then fills it column by column through one
// PanelWriter. Both ways out set alpha back to 1.
void DrawInformationPanel(const cv_overlay_draw_hooks_t* d)
{
    cv_font_t* font = d->GetFont("core/console.qfn");
    if (font == nullptr)
    {
        font = d->GetFirstFont();
    }
    const cv_screen_record_t& screen = g_cvDisplay.screen;
    d->SetColor(0.0f, 0.0f, 0.0f);
    d->SetAlpha(0.8f);
    d->DrawRect(0.0f, 0.0f, (float)screen.width, 210.0f);
    d->SetColor(1.0f, 1.0f, 1.0f);
    if (font == nullptr)
    {
        d->SetAlpha(1.0f);
        return;
    }
    PanelWriter p{d, font, d->GetLineHeight(font)};
    p.Column("Device Info:");
    p.Put("Screen: %dx%d", screen.width, screen.height);
    p.Put("Desktop: %dx%d", screen.desktop_width, screen.desktop_height);
    p.Put("%s", screen.fixed_size ? "Fixed resolution" : "Free resolution");
    const char* orientation = CVI_GetOrientationName(screen.native_orientation);
    p.Put("Orientation: %s", orientation != nullptr ? orientation : "");

    p.Column("Boot Settings:");
    p.Put("Screen: %dx%d (%s)", g_cvDisplay.boot_width, g_cvDisplay.boot_height,
          g_cvDisplay.boot_windowed ? "window" : "fullscreen");
    if (g_cvState.autoscale)
    {
        p.Put("Autoscaling");
        p.Put("Scale X %.3f", (double)g_cvDisplay.scale_x);
        p.Put("Scale Y %.3f", (double)g_cvDisplay.scale_y);
        p.Put("Offset X %.3f", (double)g_cvDisplay.offset_x);
        p.Put("Offset Y %.3f", (double)g_cvDisplay.offset_y);
    }
    else
    {
        p.Put("Not autoscaling");
    }
    if (g_cvDisplay.overlay_zoom != 1.0f)
    {
        p.Put("%s", "");
        p.Put("Overlay Zoom");
        p.Put("Zoom %.3f", (double)g_cvDisplay.overlay_zoom);
        p.Put("Offset X %.3f", (double)g_cvDisplay.zoom_offset_x);
        p.Put("Offset Y %.3f", (double)g_cvDisplay.zoom_offset_y);
    }

    p.Column("Program:");
    const cv_program_t* program = CVI_GetCurrentProgram();
    if (program != nullptr)
    {
        const cv_parameters_t& parameters = program->parameters;
        p.Put("Current size %dx%d", parameters.width, parameters.height);
        p.Put("Ref size %dx%d", parameters.reference_width, parameters.reference_height);
        p.Put("Validated size %dx%d", g_cvDisplay.validated.width, g_cvDisplay.validated.height);
        // The precision limits how far the text is read, so a field filled to its last byte needs
        // no terminator. This depends on the fields being char arrays, whose sizeof is their
        // length.
        p.Put("Title: %.*s", (int)sizeof(program->title), program->title);
        p.Put("User dir name: %.*s", (int)sizeof(program->user_dir_name), program->user_dir_name);
        p.Put("Version: %.*s", (int)sizeof(program->version), program->version);
    }

    p.Column("System:");
    p.Put("Native platform: %s", CVI_GetPlatformName(g_cvDevice.platform_id));
    const cv_mouse_position_t mouse = CV_Core_GetMousePosition(0);
    p.Put("Mouse %d, %d", (int)mouse.x, (int)mouse.y);

    p.Column("Resources:");
    int bitmaps = 0;
    int fonts = 0;
    int shaders = 0;
    // Without this hook the three counts stay at zero, and the panel is still drawn.
    if (CV_HookSet(d->GetResourceCounts, "cv_overlay_draw_hooks_t.GetResourceCounts"))
    {
        d->GetResourceCounts(&bitmaps, &fonts, &shaders);
    }
    const int sounds = CV_HookSet(s_sound.GetSoundCount, "cv_overlay_sound_hooks_t.GetSoundCount")
                           ? s_sound.GetSoundCount()
                           : 0;
    // The figures after the slash in these four lines are written out here, so they do not follow
    // a limit that is changed elsewhere.
    p.Put("Bitmaps: %d / %d", bitmaps, 3072);
    p.Put("Sounds: %d / %d", sounds, 1024);
    p.Put("Fonts: %d / %d", fonts, 32);
    p.Put("Shaders: %d / %d", shaders, 128);
    // Undoes the 0.7 left behind by the last column.
    d->SetAlpha(1.0f);
}

void HookDrawOverlays(float dt)
{
    CVI_DrawDeveloperOverlays(dt);
}

// The hook passes only the frame time, so this adds the sample state kept in s_state.
void HookFrameTimeGraph(float dt)
{
    CVI_DrawFrameTimeGraph(&s_state.frame_times, dt);
}

void HookCloseConsole()
{
    CVI_DestroyConsole();
}

// Runs the general reload callback before the one for sounds; either may be missing without
// stopping the other.
void HookReloadResources()
{
    if (s_resourceReload != nullptr)
    {
        s_resourceReload();
    }
    if (CV_HookSet(s_sound.ReloadChangedSounds, "cv_overlay_sound_hooks_t.ReloadChangedSounds"))
    {
        s_sound.ReloadChangedSounds();
    }
}
} // namespace

// Null means that nothing may be drawn. A caller that gets a pointer can use the hooks checked by
// IsComplete without testing them again.
const cv_overlay_draw_hooks_t* CVI_GetOverlayDrawHooks()
{
    return s_drawInstalled ? &s_draw : nullptr;
}

void CVI_SetOverlayDrawHooks(const cv_overlay_draw_hooks_t* hooks)
{
    s_drawInstalled = hooks != nullptr && IsComplete(*hooks);
    // An incomplete set is treated like null: none of it is kept, so a half-filled table cannot be
    // drawn with.
    s_draw = s_drawInstalled ? *hooks : cv_overlay_draw_hooks_t();
    if (s_state.memory != nullptr)
    {
        // The cached font belongs to the previous hooks. Forgetting it, together with its fetched
        // mark, lets it be looked up again through the new ones.
        s_state.memory->font = nullptr;
        s_state.memory->font_fetched = 0;
    }
}

void CVI_SetOverlaySoundHooks(const cv_overlay_sound_hooks_t* hooks)
{
    s_sound = hooks != nullptr ? *hooks : cv_overlay_sound_hooks_t();
}

// Never returns null, unlike the getter for the drawing hooks, but single members may be unset.
const cv_overlay_sound_hooks_t* CVI_GetOverlaySoundHooks()
{
    return &s_sound;
}

void CVI_SetOverlayResourceReload(void (*reload)())
{
    s_resourceReload = reload;
}

void CVI_SetOverlayMemoryEstimate(void (*estimate)(cv_graphics_memory_t* memory))
{
    s_memoryEstimate = estimate;
}

// Publishes the memory figures as key states: the total in 2000 and its parts behind it. A source
// that is not set counts as zero bytes.
void CVI_RefreshMemUsageEstimates()
{
    cv_graphics_memory_t memory = {};
    if (s_memoryEstimate != nullptr)
    {
        s_memoryEstimate(&memory);
    }
    const uint64_t sound = CV_HookSet(s_sound.GetSoundMemory, "cv_overlay_sound_hooks_t.GetSoundMemory")
                               ? s_sound.GetSoundMemory()
                               : 0;
    // Image memory is not part of this sum; it is only reported by itself in state 2003.
    const uint64_t total = memory.system + memory.texture + sound + memory.vertex;
    // The states hold 32 bits; a larger figure stays at the top rather than wrapping to a small one.
    auto store = [](int index, uint64_t bytes)
    { CV_Core_SetKeyState(index, bytes > UINT32_MAX ? UINT32_MAX : (uint32_t)bytes); };
    store(2000, total);
    store(2001, memory.system);
    store(2002, memory.texture);
    store(2003, memory.image);
    store(2004, sound);
    store(2005, memory.vertex);
}

// A null lister is allowed; its heading is still printed and its total stays zero.
void CVI_SetOverlayUsageListers(cv_usage_lister_t bitmaps, cv_usage_lister_t sounds, cv_usage_lister_t fonts)
{
    s_listers[0] = bitmaps;
    s_listers[1] = sounds;
    s_listers[2] = fonts;
}

// Collects the entries of all three kinds in one array, so that the ranking at the end compares
// bitmaps, sounds and fonts with each other. The totals come from the values the listers return,
// not from the array, so the limits on the ranking do not change them.
void CVI_ListResourceUsage()
{
    CV_Core_Log(CV_LOG_SYSTEM, "Listing Resource Usage.");
    Array<cv_resource_usage_t> usage;
    const char* const headings[3] = {"\nBitmaps:", "\nSounds:", "\nFonts:"};
    uint64_t totals[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        CV_Core_DeveloperPrint("%s", headings[i]);
        if (s_listers[i] != nullptr)
        {
            totals[i] = s_listers[i](&usage);
        }
    }
    const double mib = 1048576.0;
    CV_Core_DeveloperPrint("Total %.1fMB allocated for bitmaps in (system+gpu) memory.",
                           (double)totals[0] / mib);
    CV_Core_DeveloperPrint("Total %.1fMB allocated for sounds in system memory.", (double)totals[1] / mib);
    CV_Core_DeveloperPrint("Total %.1fMB allocated for fonts in (system+gpu) memory.",
                           (double)totals[2] / mib);
    CV_Core_DeveloperPrint("Total %.1fKB allocated for all resources.",
                           (double)(totals[0] + totals[1] + totals[2]) / 1024.0);
    CV_Core_DeveloperPrint("CORVID state size is %.1fKB.", (double)sizeof(cv_state_t) / 1024.0);

    // Largest first; equal sizes keep their listing order.
    const int count = usage.Count() < CV_RESOURCE_USAGE_LIMIT ? usage.Count() : CV_RESOURCE_USAGE_LIMIT;
    for (int i = 1; i < count; ++i)
    {
        // Insertion sort: an entry moves forward only past strictly smaller ones, so sizes 3, 5, 5
        // become 5, 5, 3 with the two fives in their first order.
        for (int j = i; j > 0 && usage[j].bytes > usage[j - 1].bytes; --j)
        {
            cv_resource_usage_t swap = usage[j];
            usage[j] = usage[j - 1];
            usage[j - 1] = swap;
        }
    }
    const int shown = count < 80 ? count : 80;
    CV_Core_DeveloperPrint("TOP%d Memory Hogs", shown);
    for (int i = 0; i < shown; ++i)
    {
        const cv_resource_usage_t& entry = usage[i];
        // A width of zero marks an entry without dimensions, so they are left out of its line.
        if (entry.width != 0)
        {
            CV_Core_DeveloperPrint("#%.3d %s %.1fMB %dx%d %s", i + 1, entry.type, (double)entry.bytes / mib,
                                   entry.width, entry.height, entry.name.CStr());
        }
        else
        {
            CV_Core_DeveloperPrint("#%.3d %s %.1fMB %s", i + 1, entry.type, (double)entry.bytes / mib,
                                   entry.name.CStr());
        }
    }
}

void CVI_SetOverlayZoomHooks(bool (*begin)(), void (*end)())
{
    s_zoomBegin = begin;
    s_zoomEnd = end;
    if (s_installed)
    {
        // The installed table holds the zoom pointers as they were at that moment, so it has to be
        // built again for the new pair to take effect.
        CVI_InstallDeveloperOverlays();
    }
}

// Builds the whole hook table from this file's functions and the current zoom pair, which may be
// null. It can be called again at any time to replace the table.
void CVI_InstallDeveloperOverlays()
{
    cv_overlay_hooks_t hooks = {};
    hooks.DrawDeveloperOverlays = HookDrawOverlays;
    hooks.DrawSoundChannels = CVI_DrawSoundChannels;
    hooks.FreeMemoryHistory = CVI_FreeMemoryHistory;
    hooks.CloseConsole = HookCloseConsole;
    hooks.DrawFrameTimeGraph = HookFrameTimeGraph;
    hooks.ReloadChangedResources = HookReloadResources;
    hooks.RefreshMemUsageEstimates = CVI_RefreshMemUsageEstimates;
    hooks.ListResourceUsage = CVI_ListResourceUsage;
    hooks.BeginOverlayZoom = s_zoomBegin;
    hooks.EndOverlayZoom = s_zoomEnd;
    CVI_SetOverlayHooks(&hooks);
    s_installed = true;
}

cv_overlay_state_t* CVI_GetOverlayState()
{
    return &s_state;
}

// Clears measurements and histories but keeps the installed hooks, callbacks and listers.
void CVI_ResetDeveloperOverlays()
{
    CVI_FreeMemoryHistory();
    s_state.fps_time = 0.0f;
    s_state.fps_frames = 0;
    s_state.fps = 0.0f;
    s_state.ms_per_frame = 0.0f;
    for (float& t : s_state.ring)
    {
        t = 0.0f;
    }
    s_state.ring_index = 0;
    s_state.frame_times.samples.Free();
    s_state.frame_times.sweep = 0.0;
}

void CVI_FreeMemoryHistory()
{
    FreeHistory(s_state.memory);
    // Clearing the pointer lets the next frame in developer mode create a fresh history instead of
    // using the freed one.
    s_state.memory = nullptr;
}

// Runs once per frame. The frame rate is counted even while it is hidden, and the history and the
// two key commands need no drawing hooks; only the drawn views depend on them.
void CVI_DrawDeveloperOverlays(float dt)
{
    s_state.fps_time += dt;
    s_state.fps_frames += 1;
    // Averages over at least one second, so the figures stay readable: 50 frames in 1.25 s give 40
    // fps and 25 ms per frame. Both counters then start again from zero.
    if (s_state.fps_time >= 1.0f)
    {
        s_state.fps = (float)s_state.fps_frames / s_state.fps_time;
        s_state.ms_per_frame = s_state.fps_time * 1000.0f / (float)s_state.fps_frames;
        s_state.fps_time = 0.0f;
        s_state.fps_frames = 0;
    }
    const cv_overlay_draw_hooks_t* d = CVI_GetOverlayDrawHooks();
    if (d != nullptr && g_cvRun.show_fps)
    {
        DrawFpsLine(d);
    }
    if (g_cvState.developer_mode)
    {
        // The history is created on first use, so a program that is never in developer mode does
        // not allocate one here.
        if (s_state.memory == nullptr)
        {
            s_state.memory = CVI_NewMemoryHistory();
        }
        CVI_RefreshMemoryHistory(s_state.memory);
        if (d != nullptr && CV_Core_GetKeyState(kF1) != 0)
        {
            cv_font_t* font = d->GetFirstFont();
            if (font != nullptr)
            {
                char text[32];
                snprintf(text, sizeof(text), "%.0f", (double)s_state.fps);
                d->DrawText(font, 100.0f, 50.0f, text);
            }
        }
        if (d != nullptr && CV_Core_GetKeyState(kF1 + 1) != 0)
        {
            CVI_DrawMemoryGraph(s_state.memory);
        }
        if (d != nullptr && CV_Core_GetKeyState(kF1 + 2) != 0)
        {
            DrawFrameTimeRing(d, dt);
        }
        // The two commands test the CV_KEY_DOWN bit alone, while the views above accept any
        // nonzero key state.
        if ((CV_Core_GetKeyState(kF1 + 3) & CV_KEY_DOWN) != 0)
        {
            CV_Core_CallExtension("ListResourceUsage", nullptr);
        }
        if ((CV_Core_GetKeyState(kF1 + 4) & CV_KEY_DOWN) != 0)
        {
            CV_Core_CallExtension("Cache", "ReloadResources");
        }
        // The feature switch shows the panel without the key, but still only in developer mode.
        if (d != nullptr && (CV_Core_GetKeyState(kF1 + 5) != 0 || CVI_HasFeature("SHOW_INFO")))
        {
            DrawInformationPanel(d);
        }
    }
    // Stands outside the developer mode test, so the console is updated in every frame.
    CVI_UpdateConsole(CVI_GetConsole(), dt);
}

// Lists the active sound channels by number and sound name. It also retires finished channels, and
// does so before testing for drawing hooks, so that this happens even when nothing can be drawn.
void CVI_DrawSoundChannels()
{
    const cv_overlay_draw_hooks_t* d = CVI_GetOverlayDrawHooks();
    if (!CV_HookSet(s_sound.GetActiveChannelCount, "cv_overlay_sound_hooks_t.GetActiveChannelCount") ||
        s_sound.GetActiveChannelCount() <= 0)
    {
        return;
    }
    if (CV_HookSet(s_sound.RetireFinishedChannels, "cv_overlay_sound_hooks_t.RetireFinishedChannels"))
    {
        s_sound.RetireFinishedChannels();
    }
    if (d == nullptr)
    {
        return;
    }
    cv_font_t* font = d->GetFont("core/console.qfn");
    if (font == nullptr)
    {
        return;
    }
    // Read again because retiring channels may have lowered the count since the first test.
    const int count = s_sound.GetActiveChannelCount();
    char text[600];
    snprintf(text, sizeof(text), "%d / %d", count, 256);
    d->DrawText(font, 50.0f, 10.0f, text);
    d->SetTextTransform(0.75f, 0.75f, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const char* name =
            CV_HookSet(s_sound.GetChannelSoundName, "cv_overlay_sound_hooks_t.GetChannelSoundName")
                ? s_sound.GetChannelSoundName(i)
                : nullptr;
        snprintf(text, sizeof(text), "#%d - '%s'", i, name != nullptr ? name : "-");
        // Each column holds 25 channels: channel 30 falls in column 1, row 5, and is drawn at x =
        // 250, y = 162.5.
        d->DrawText(font, 50.0f + 200.0f * (float)(i / 25), 50.0f + 22.5f * (float)(i % 25), text);
    }
    // Ends the reduced text transform used for the list, so that it does not affect text drawn
    // later.
    d->SetTextTransform(1.0f, 1.0f, 0.0f);
}
