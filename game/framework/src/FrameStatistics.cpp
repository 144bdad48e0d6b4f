// Frame statistics: frame rate windows, phase timing, per-frame counters and the developer overlay.
#include "framework/FrameStatistics.h"

#include <cstdio>
#include <cstring>

#include "cv/Clock.h"
#include "cv/Input.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"

namespace
{
// Measures frame rate, phase times and event counts, and draws them over the game as text and
// graphs. One shared FrameStatistics object holds the state, and the installed service hooks
// forward the framework's calls to it. CountFrame feeds the rate, BeginPhase and EndPhase bracket
// timed work, and ResetFrameCounters clears the phase totals and counters. DrawOverlay decides
// from the settings and the key toggle what to show, then hands over to two graphs that read the
// frame history.
constexpr int kKeyO = 79;
constexpr int kKeyLowerP = 112;
constexpr int kStageObjectTypes = 7;
// A window shorter than this gives too noisy a rate.
constexpr float kWindowSeconds = 0.35f;

cv_api_t* Api()
{
    return Framework_GetEngineApi();
}

cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Api();
    return api != nullptr ? api->graphics : nullptr;
}

// The engine's setters take addresses, so this lets callers pass plain values. Colour and alpha
// stay in force until changed, and later Text and Line calls draw with whatever was set last.
void SetColor(cv_graphics_api_t* g, float r, float gr, float b, float a)
{
    g->SetColor(&r, &gr, &b);
    g->SetAlpha(&a);
}

void FillRect(cv_graphics_api_t* g, float x, float y, float w, float h)
{
    g->DrawRect(&x, &y, &w, &h);
}

void Text(cv_graphics_api_t* g, cv_font_t* font, float x, float y, const char* text)
{
    if (font != nullptr)
    {
        g->DrawText(font, &x, &y, "%s", text);
    }
}

void Line(cv_graphics_api_t* g, float x0, float y0, float x1, float y1)
{
    g->DrawLine(&x0, &y0, &x1, &y1);
}

void ScreenSize(float* width, float* height)
{
    *width = 0;
    *height = 0;
    // The framework's screen size takes precedence over the viewport. With neither available the
    // result stays 0 by 0.
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.GetScreenSize, "EmberlineScreenHooks.GetScreenSize"))
    {
        screens.GetScreenSize(width, height);
        return;
    }
    cv_graphics_api_t* g = Graphics();
    if (g != nullptr && g->GetViewportSize != nullptr)
    {
        int w = 0;
        int h = 0;
        g->GetViewportSize(&w, &h);
        *width = (float)w;
        *height = (float)h;
    }
}

// The core's small font (the engine keeps it once loaded).
cv_font_t* SmallFont()
{
    cv_graphics_api_t* g = Graphics();
    return g != nullptr && g->GetFont != nullptr ? g->GetFont("editor/ui/fonts/small.qfn") : nullptr;
}

// The context is the caller's int, raised by one for each actor visited.
void CountVisibleActor(SOActor*, void* context)
{
    ++*static_cast<int*>(context);
}

void DrawStatisticsOverlay()
{
    GetFrameStatistics().DrawOverlay();
}
} // namespace

// Built before any program table may exist: the engine's own clock.
FrameStatistics::FrameStatistics() : lastTime(CV_Core_GetTime()) {}

FrameStatistics& GetFrameStatistics()
{
    // Built on the first call, so the constructor reads the clock at that moment.
    static FrameStatistics statistics;
    return statistics;
}

void FrameStatistics::Init()
{
    cv_api_t* api = Api();
    if (api == nullptr)
    {
        return;
    }
    if (api->GetLocalDateTime != nullptr)
    {
        startDate = api->GetLocalDateTime();
    }
    // Read once here; while it is set, DrawOverlay draws nothing.
    stopAtLoadingScreen = api->IsFeatureEnabled != nullptr && api->IsFeatureEnabled("STOP_AT_LOADING_SCREEN");
}

void FrameStatistics::CountFrame()
{
    ++frames;
    uint32_t now = Api()->GetTime();
    // Milliseconds become seconds, added up until the window is long enough.
    windowSeconds += (float)(now - lastTime) * 0.001f;
    lastTime = now;
    // The small margins keep float rounding of whole milliseconds from deciding the window or the rate.
    if (windowSeconds > kWindowSeconds + 1e-5f)
    {
        // With 16 ms frames the window closes at the 22nd frame, at 0.352 seconds, and 22 / 0.352
        // = 62.5 is cut to 62. Until the next window closes, the old rate stays on display.
        fps = (int32_t)((double)frames / (double)windowSeconds + 1e-4);
        frames = 0;
        windowSeconds = 0;
    }
}

void FrameStatistics::ResetFrameCounters()
{
    cv_api_t* api = Api();
    if (api != nullptr && api->GetTime != nullptr)
    {
        // Moves the frame clock up to the present, so that the time before the reset does not
        // enter the rate. The frames and seconds already in the window are kept.
        lastTime = api->GetTime();
    }
    for (FramePhase& phase : phases)
    {
        phase.total = 0;
        phase.active = false;
        phase.start = 0;
    }
    memset(counters, 0, sizeof(counters));
}

void FrameStatistics::BeginPhase(int phase)
{
    if (phase < 0 || phase >= FRAME_PHASE_COUNT)
    {
        return;
    }
    phases[phase].active = true;
    // Beginning a phase again before it has ended moves its start, and the time up to then is not
    // added.
    phases[phase].start = Api()->GetTime();
}

void FrameStatistics::EndPhase(int phase)
{
    if (phase < 0 || phase >= FRAME_PHASE_COUNT)
    {
        return;
    }
    FramePhase& record = phases[phase];
    record.end = Api()->GetTime();
    // Times add up until the next reset: a phase entered twice, for 3 ms and 5 ms, reports 8 ms.
    record.total += record.end - record.start;
    record.active = false;
}

// A counter index out of range is ignored, so it cannot write past the array.
void FrameStatistics::AddToCounter(int counter, int32_t amount)
{
    if (counter >= 0 && counter < FRAME_COUNTER_COUNT)
    {
        counters[counter] += amount;
    }
}

void FrameStatistics::OnKeyDown(int key)
{
    if (!Framework_IsDeveloperMode())
    {
        return;
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    cv_program_t* program = Framework_GetProgram();
    bool consoleOpen = program != nullptr && program->parameters.console_open != 0;
    bool editor =
        CV_HookSet(screens.IsEditorMode, "EmberlineScreenHooks.IsEditorMode") && screens.IsEditorMode();
    // Keys typed into an editor or the console must not trigger these shortcuts.
    if (editor || consoleOpen)
    {
        return;
    }
    if (key == kKeyO)
    {
        const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                              ? screens.GetTopScreenName()
                              : nullptr;
        bool open = CV_HookSet(screens.IsScreenInStack, "EmberlineScreenHooks.IsScreenInStack") &&
                    screens.IsScreenInStack("EngineSettings");
        // The settings open only over the stage itself and only when not already in the stack, so
        // repeated presses do not pile up copies.
        if (top != nullptr && strcmp(top, "Stage") == 0 && !open &&
            CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
        {
            screens.PushScreen("EngineSettings", 0);
        }
    }
    else if (key == kKeyLowerP)
    {
        // Switches the object counts and both graphs on or off; the frame rate follows its own
        // setting.
        detailsShown = !detailsShown;
    }
}

void FrameStatistics::DrawOverlay()
{
    EmberlineCore& core = GetEmberlineCore();
    cv_graphics_api_t* g = Graphics();
    if (stopAtLoadingScreen || !core.IsInitialized() || g == nullptr)
    {
        return;
    }
    float width = 0;
    float height = 0;
    ScreenSize(&width, &height);
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t left = 0;
    g->SetTextTransform(&one, &one, &zero);
    g->SetTextAlign(&left);
    SetColor(g, 1, 1, 1, 1);
    g->SetBlendMode(1);
    float x = 20;
    float y = height - 80 - 200;
    cv_font_t* font = SmallFont();
    if (core.GetSettingBool(SETTING_SHOW_FPS))
    {
        if (!detailsShown)
        {
            y = height - 24;
        }
        const float small = 0.85f;
        g->SetTextTransform(&small, &small, &zero);
        char text[32];
        snprintf(text, sizeof(text), "%d", fps);
        Text(g, font, 4, 2, text);
        g->SetTextTransform(&one, &one, &zero);
        y += 20;
    }
    Stage* stage = core.GetStage();
    EmberlineHooks& hooks = GetEmberlineHooks();
    // The core's own stage comes first; the world hook is asked only when the core has none.
    if (stage == nullptr && CV_HookSet(hooks.world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage"))
    {
        stage = hooks.world.GetCurrentStage();
    }
    if (!detailsShown || stage == nullptr)
    {
        return;
    }
    String total("Total: ");
    String visible("Visible: ");
    // One update per frame is normal, so the notice starts at two.
    if (counters[FRAME_COUNTER_CATCH_UP_UPDATES] > 1)
    {
        char text[96];
        snprintf(text, sizeof(text), "%d internal updates because of low framerate.",
                 counters[FRAME_COUNTER_CATCH_UP_UPDATES]);
        Text(g, font, x, y - 20, text);
    }
    // The hook is tested in the loop condition: without it the loop ends at once, and both lines
    // show just their labels.
    for (int type = 1; type <= kStageObjectTypes &&
                       CV_HookSet(hooks.world.CountStageObjects, "EmberlineWorldHooks.CountStageObjects");
         ++type)
    {
        int count = hooks.world.CountStageObjects(stage, type);
        if (count <= 0)
        {
            continue;
        }
        const char* name =
            CV_HookSet(hooks.world.GetStageObjectTypeName, "EmberlineWorldHooks.GetStageObjectTypeName")
                ? hooks.world.GetStageObjectTypeName(type)
                : nullptr;
        // Only the actors keep a visible list (the last drawn frame's).
        int shown = 0;
        if (type == 3 &&
            CV_HookSet(hooks.actors.ForEachVisibleActor, "EmberlineActorHooks.ForEachVisibleActor"))
        {
            hooks.actors.ForEachVisibleActor(stage, CountVisibleActor, &shown);
        }
        char part[96];
        // A type named "Actor" with 12 objects adds "ActorS=12 " to the totals. In the visible
        // line, types other than 3 read 0.
        snprintf(part, sizeof(part), "%sS=%d ", name != nullptr ? name : "?", count);
        total.Append(part);
        snprintf(part, sizeof(part), "%sS=%d ", name != nullptr ? name : "?", shown);
        visible.Append(part);
    }
    Text(g, font, x, y, total.CStr());
    y += 20;
    Text(g, font, x, y, visible.CStr());
    y += 20;
    if (core.GetSettingBool(SETTING_ENABLED_THREADS))
    {
        char text[64];
        snprintf(text, sizeof(text), "Thread wait msecs: %d", counters[FRAME_COUNTER_THREAD_WAIT_MSECS]);
        Text(g, font, x, y, text);
        y += 20;
        snprintf(text, sizeof(text), "Drawn while waiting: %d", counters[FRAME_COUNTER_DRAWN_WHILE_WAITING]);
        Text(g, font, x, y, text);
        y += 20;
    }
    // By now y lies below the text lines. The second graph starts 480 to the right, which leaves
    // 80 beyond the first one's width of 400 for its rate labels.
    DrawFrameTimeGraph(x, y, 400, 200);
    DrawParticleGraph(x + 480, y, 600, 200);
}

void FrameStatistics::DrawFrameTimeGraph(float x, float y, float width, float height)
{
    cv_graphics_api_t* g = Graphics();
    // Each frame takes a column 4 wide, so a width of 400 shows the newest 100 frames at most.
    int shown = (int)(width / 4.0f);
    shown = shown < history.Count() ? shown : history.Count();
    if (g == nullptr || shown <= 0 || !(height > 0))
    {
        return;
    }
    int first = history.Count() - shown;
    // These starting values keep the later divisions finite: even if every total is 0, `largest`
    // stays at 0.001 and `smallest` at 1000.
    double largest = 0.001;
    double smallest = 1000.0;
    double sum = 0;
    for (int i = first; i < history.Count(); ++i)
    {
        double t = history[i].total;
        largest = t > largest ? t : largest;
        // Frames of zero length are left out, as they would make the maximum rate infinite.
        smallest = t > 0 && t < smallest ? t : smallest;
        sum += t;
    }
    float bottom = y + height;
    // The slowest frame fills the full height. With a height of 200 and a largest total of 0.02
    // seconds, a 10 ms frame becomes a bar of 100.
    float scale = (float)(height / largest);
    for (int i = 0; i < shown; ++i)
    {
        const FrameHistoryRecord& record = history[first + i];
        float column = x + 4.0f * (float)i;
        float h = (float)record.total * scale;
        // A white bar for the whole frame goes down first. The coloured parts are stacked over it,
        // so white left at the top is time that none of them accounts for.
        SetColor(g, 1, 1, 1, 1);
        FillRect(g, column, bottom - h, 4, h);
        // Move and think time get bands of their own, so they are taken out of the update band to
        // avoid stacking them twice. The same goes for the renderer's two parts and the draw time
        // below.
        double update = record.update - record.move - record.onThink;
        double rest = record.draw - record.rendererUpdate - record.rendererDraw;
        const struct
        {
            double seconds;
            float r, g, b;
        } parts[] = {{update, 1, 0.2f, 0.2f},           {record.move, 0.2f, 1, 0.2f},
                     {record.onThink, 0.2f, 0.2f, 1},   {record.rendererUpdate, 0.2f, 1, 1},
                     {record.rendererDraw, 1, 0.2f, 1}, {rest, 1, 1, 0.2f}};
        float top = bottom;
        for (const auto& part : parts)
        {
            // A remainder can come out negative; it then takes no height, so the stack never turns
            // downwards.
            float ph = part.seconds > 0 ? (float)part.seconds * scale : 0.0f;
            SetColor(g, part.r, part.g, part.b, 0.75f);
            FillRect(g, column, top - ph, 4, ph);
            top -= ph;
        }
    }
    const int rates[] = {960, 480, 240, 120, 60, 30};
    for (int rate : rates)
    {
        // The line sits where a frame of 1/rate seconds would end. With a height of 200 and a
        // slowest frame of 1/30 second, the 60 fps line is 100 above the bottom.
        float lineY = bottom - (float)(height / (largest * rate));
        // Lines may rise half a graph above the top but are dropped in the lowest fifth, where
        // high rates crowd together. In the same example 120 fps, at 50 above the bottom, is drawn
        // and 240 fps, at 25, is not.
        if (lineY > y - 0.5f * height && lineY < y + 0.8f * height)
        {
            SetColor(g, 1, 1, 1, 0.5f);
            Line(g, x, lineY, x + width, lineY);
            char label[16];
            snprintf(label, sizeof(label), "%dfps", rate);
            Text(g, SmallFont(), x + width + 4, lineY - 8, label);
        }
    }
    SetColor(g, 0, 0, 0, 0.8f);
    FillRect(g, x, bottom, width, 30);
    // The slowest frame gives the minimum rate and the shortest the maximum. The average is frames
    // over total time, not a mean of rates: frames of 10 ms and 30 ms give 2 / 0.04 = 50.
    int minimum = (int)(1.0 / largest);
    int average = sum > 0 ? (int)((double)shown / sum) : 0;
    int maximum = (int)(1.0 / smallest);
    char text[96];
    snprintf(text, sizeof(text), "FPS (MIN/AVG/MAX): %d/%d/%d", minimum, average, maximum);
    SetColor(g, 1, 1, 1, 0.9f);
    cv_font_t* font = SmallFont();
    Text(g, font, x + 4, bottom + 6, text);
    const struct
    {
        const char* name;
        float r, g, b;
    } legend[] = {{"Update", 1, 0.2f, 0.2f},
                  {"Move", 0.2f, 1, 0.2f},
                  {"OnThink", 0.2f, 0.2f, 1},
                  {"RendererUpdate", 0.2f, 1, 1},
                  {"RendererDraw", 1, 0.2f, 1}};
    float lx = x + 190;
    for (const auto& entry : legend)
    {
        SetColor(g, entry.r, entry.g, entry.b, 0.9f);
        Text(g, font, lx, bottom + 6, entry.name);
        // Each name starts 10 after the measured end of the one before. If the width cannot be
        // measured it counts as 0.
        lx += (font != nullptr && g->GetTextWidth != nullptr ? g->GetTextWidth(font, "%s", entry.name) : 0) +
              10;
    }
}

void FrameStatistics::DrawParticleGraph(float x, float y, float width, float height)
{
    cv_graphics_api_t* g = Graphics();
    if (g == nullptr)
    {
        return;
    }
    cv_font_t* font = SmallFont();
    SetColor(g, 0, 0, 0, 0.5f);
    FillRect(g, x, y, width, height);
    const float small = 0.8f;
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t centred = 8;
    const int32_t left = 0;
    g->SetTextTransform(&small, &small, &zero);
    g->SetTextAlign(&centred);
    SetColor(g, 1, 1, 1, 1);
    Text(g, font, x + 0.5f * width, y - 16, "Particles Updated");
    g->SetTextAlign(&left);
    // Here each frame takes a single unit of width, so a width of 600 covers up to 600 frames.
    int shown = (int)width < history.Count() ? (int)width : history.Count();
    int first = history.Count() - shown;
    int32_t largest = 0;
    for (int i = first; i < history.Count(); ++i)
    {
        largest = history[i].particlesUpdated > largest ? history[i].particlesUpdated : largest;
    }
    // If no particles were updated in the frames shown, only the panel and its title appear.
    if (largest > 0)
    {
        char label[32];
        snprintf(label, sizeof(label), "%d", largest);
        Text(g, font, x + 2, y + 2, label);
        Text(g, font, x + 2, y + height - 16, "0");
        // The added 10 and the extra tenth keep the peak below the top edge. With a height of 200
        // and a largest count of 90, the scale is 200 / 110 and the peak reaches about 164.
        float scale = height / (((float)largest + 10.0f) * 1.1f);
        // Starts at 1 because each segment joins a frame to the one before it; a single frame
        // draws no line.
        for (int i = 1; i < shown; ++i)
        {
            float y0 = y + height - (float)history[first + i - 1].particlesUpdated * scale;
            float y1 = y + height - (float)history[first + i].particlesUpdated * scale;
            Line(g, x + (float)(i - 1), y0, x + (float)i, y1);
        }
    }
    // Text scale is shared graphics state, so the full size is put back for whatever draws next.
    g->SetTextTransform(&one, &one, &zero);
}

// The hooks look up the shared object when they are called, so installing them does not yet
// construct it.
void FrameStatistics_InstallHooks()
{
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.InitializeFrameStatistics = [] { GetFrameStatistics().Init(); };
    services.CountFrame = [] { GetFrameStatistics().CountFrame(); };
    services.DrawStatisticsOverlay = DrawStatisticsOverlay;
    services.ResetFrameCounters = [] { GetFrameStatistics().ResetFrameCounters(); };
    services.StatisticsKeyDown = [](cv_event_t* event)
    {
        // The type is checked first, because the key index is read only from a key-down event.
        if (event != nullptr && event->type == CV_EVENT_KEY_DOWN)
        {
            GetFrameStatistics().OnKeyDown(CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX));
        }
    };
}
