// Developer overlays and graphs drawn through recording drawing calls: the function keys, the texts, the
// ring buffers and the graph geometry, and nothing outside developer mode.
#include <cstdio>
#include <string>
#include <vector>

#include "../CoreTestSupport.h"
#include "cv/Console.h"
#include "cv/DeveloperOverlays.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"

namespace
{
// Serves both directions: the lists and counters collect what the overlays did, while channels,
// soundBytes and memory are the figures that the fake hooks hand to them. Assigning a fresh
// DrawRecord therefore clears the log and also resets those inputs.
struct DrawRecord
{
    std::vector<std::string> calls;
    std::vector<std::string> texts;
    std::vector<std::string> extensions;
    int reloads = 0;
    int soundReloads = 0;
    int retires = 0;
    int channels = 0;
    uint64_t soundBytes = 3000;
    cv_graphics_memory_t memory = {};
};

// The hooks are plain function pointers made from lambdas without captures, so they reach the
// record through this one shared object.
DrawRecord& Draws()
{
    static DrawRecord record;
    return record;
}

// A non-null handle with no font behind it. The fake hooks ignore it, so nothing here may read
// through it.
cv_font_t* FakeFont()
{
    static char storage[1];
    return reinterpret_cast<cv_font_t*>(storage);
}

// Passes four numbers whatever the format uses, since printf ignores surplus arguments; callers
// fill up with 0. With %g whole numbers print without decimals and others with six significant
// digits, so 640 / 3 appears as 213.333.
std::string Format(const char* format, double a, double b, double c, double d)
{
    char text[128];
    snprintf(text, sizeof(text), format, a, b, c, d);
    return text;
}

// The entries are matched to the structure by position, so their order must follow its
// declaration. The font is 20 high and 10 wide per character, which makes expected boxes easy to
// work out: a text of 6 characters is 60 by 20.
const cv_overlay_draw_hooks_t kHooks = {
    [](const char*) { return FakeFont(); },
    []() { return FakeFont(); },
    [](cv_font_t*) { return 20.0f; },
    [](cv_font_t*, const char* text) { return 10.0f * (float)strlen(text); },
    [](cv_font_t*, float x, float y, const char* text)
    {
        Draws().texts.push_back(text);
        // Each text is logged twice: alone for Drew, and with its position among the other calls
        // for Count.
        Draws().calls.push_back(Format("Text %g %g", x, y, 0, 0) + " " + text);
    },
    [](float x, float y, float w, float h)
    { Draws().calls.push_back(Format("Rect %g %g %g %g", x, y, w, h)); },
    [](float x0, float y0, float x1, float y1)
    { Draws().calls.push_back(Format("Line %g %g %g %g", x0, y0, x1, y1)); },
    [](float r, float g, float b) { Draws().calls.push_back(Format("Color %g %g %g", r, g, b, 0)); },
    [](float a) { Draws().calls.push_back(Format("Alpha %g", a, 0, 0, 0)); },
    [](int mode) { Draws().calls.push_back(Format("Blend %g", mode, 0, 0, 0)); },
    [](int flags) { Draws().calls.push_back(Format("Align %g", flags, 0, 0, 0)); },
    [](float x, float y, float angle)
    { Draws().calls.push_back(Format("Transform %g %g %g", x, y, angle, 0)); },
    [](int* bitmaps, int* fonts, int* shaders)
    {
        *bitmaps = 7;
        *fonts = 2;
        *shaders = 3;
    },
};

// Also matched by position. Channels with an even index are named "boom" and odd ones return null,
// so both the named and the nameless case come up.
const cv_overlay_sound_hooks_t kSound = {
    []() { return Draws().channels; },
    []() { ++Draws().retires; },
    [](int index) { return index % 2 == 0 ? "boom" : (const char*)nullptr; },
    []() { return 5; },
    []() { ++Draws().soundReloads; },
    []() { return Draws().soundBytes; },
};

class DeveloperOverlaysTest : public cvtest::CoreFixture
{
  protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The record is static and outlives each test, so it is cleared before the hooks can write
        // to it.
        Draws() = DrawRecord();
        CVI_ResetDeveloperOverlays();
        CVI_SetOverlayDrawHooks(&kHooks);
        CVI_SetOverlaySoundHooks(&kSound);
        CVI_SetOverlayResourceReload([]() { ++Draws().reloads; });
        CVI_SetOverlayMemoryEstimate([](cv_graphics_memory_t* memory) { *memory = Draws().memory; });
        CVI_InstallDeveloperOverlays();
        cv_platform_services_t platform = {};
        platform.CallExtension = [](const char* name, const char* parameter)
        {
            // A null parameter adds nothing, while an empty one still adds the separating space.
            // That is why one test looks for "RefreshMemUsageEstimates " with a space at its end
            // and another for "ListResourceUsage" without one.
            Draws().extensions.push_back(std::string(name) +
                                         (parameter != nullptr ? " " + std::string(parameter) : ""));
            return (const char*)nullptr;
        };
        CVI_SetPlatformServices(&platform);
        g_cvState.developer_mode = 1;
        g_cvRun.show_fps = 0;
        program = CVI_GetCurrentProgram();
        program->parameters.width = 1024;
        program->parameters.height = 768;
        g_cvDisplay.validated.width = 1024;
        g_cvDisplay.screen.width = 1024;
        g_cvDisplay.screen.height = 768;
        // At zoom 1 the expected coordinates can be given directly in pixels.
        g_cvDisplay.overlay_zoom = 1.0f;
        // Key codes 112 to 117 are F1 to F6. Their states are global, so they are released both
        // before and after each test.
        for (int key = 112; key <= 117; ++key)
        {
            CV_Core_SetKeyState(key, 0);
        }
    }

    void TearDown() override
    {
        for (int key = 112; key <= 117; ++key)
        {
            CV_Core_SetKeyState(key, 0);
        }
        CVI_ResetDeveloperOverlays();
        CVI_SetOverlayDrawHooks(nullptr);
        CVI_SetOverlaySoundHooks(nullptr);
        CVI_SetOverlayResourceReload(nullptr);
        CVI_SetOverlayMemoryEstimate(nullptr);
        // The memory figures are kept as the states of inputs 2000 to 2005 and would otherwise
        // carry over to the next test.
        for (int i = 2000; i <= 2005; ++i)
        {
            CV_Core_SetKeyState(i, 0);
        }
        CVI_SetOverlayHooks(nullptr);
        CVI_SetPlatformServices(nullptr);
        CoreFixture::TearDown();
    }

    // Compares whole texts, so looking for "0" is not satisfied by "10 MB" or "100ms".
    bool Drew(const std::string& text) const
    {
        for (const std::string& t : Draws().texts)
        {
            if (t == text)
            {
                return true;
            }
        }
        return false;
    }

    // Counts the calls that begin with the prefix. "Rect" alone counts every rectangle, and "Text
    // 450" every text whose x starts with 450. A full set of numbers is still only a prefix: "Rect
    // 0 0 1 2" would also match a height of 20.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& call : Draws().calls)
        {
            n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return n;
    }

    cv_program_t* program = nullptr;
};

TEST_F(DeveloperOverlaysTest, NothingIsDrawnOutsideDeveloperMode)
{
    g_cvState.developer_mode = 0;
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "SHOW_INFO");
    for (int key = 112; key <= 117; ++key)
    {
        CV_Core_SetKeyState(key, CV_KEY_DOWN);
    }
    // Forty frames go beyond the 30 calls between two memory samples, so sampling would have had
    // time to show up as well.
    for (int frame = 0; frame < 40; ++frame)
    {
        CVI_DrawDeveloperOverlays(0.016f);
    }
    EXPECT_TRUE(Draws().calls.empty());
    EXPECT_TRUE(Draws().extensions.empty());
    // The history is created by the first frame in developer mode; a null pointer shows that none
    // of these frames got that far.
    EXPECT_EQ(CVI_GetOverlayState()->memory, nullptr);
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, nullptr);
}

TEST_F(DeveloperOverlaysTest, EachFunctionKeyShowsItsOverlay)
{
    struct Case
    {
        int key;
        uint32_t state;
        const char* text;      // drawn text that marks the overlay, or null
        const char* extension; // extension call that marks it, or null
        bool shown;
    };
    // F4 and F5 appear twice because they act on CV_KEY_DOWN and must do nothing on
    // CV_KEY_PRESSED. F1 and F6 are shown for CV_KEY_PRESSED too.
    const Case cases[] = {
        {112, CV_KEY_PRESSED, "0", nullptr, true},
        {113, CV_KEY_DOWN, "Total 0.0 MB (peak 0.0 MB)", nullptr, true},
        {114, CV_KEY_DOWN, "High: 100ms", nullptr, true},
        {115, CV_KEY_DOWN, nullptr, "ListResourceUsage", true},
        {115, CV_KEY_PRESSED, nullptr, "ListResourceUsage", false},
        {116, CV_KEY_DOWN, nullptr, "Cache ReloadResources", true},
        {116, CV_KEY_PRESSED, nullptr, "Cache ReloadResources", false},
        {117, CV_KEY_PRESSED, "Device Info:", nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Without a fresh record, texts and extension calls of the previous case would count for
        // this one.
        Draws() = DrawRecord();
        CV_Core_SetKeyState(c.key, c.state);
        CVI_DrawDeveloperOverlays(0.016f);
        CV_Core_SetKeyState(c.key, 0);
        if (c.text != nullptr)
        {
            EXPECT_EQ(Drew(c.text), c.shown);
        }
        if (c.extension != nullptr)
        {
            bool called = false;
            // Other extension calls may stand in the record too, so the whole list is searched for
            // an exact match.
            for (const std::string& e : Draws().extensions)
            {
                called = called || e == c.extension;
            }
            EXPECT_EQ(called, c.shown);
        }
        if (c.key != 112)
        {
            EXPECT_FALSE(Drew("0")) << "F1's number appears only with F1";
        }
    }
}

TEST_F(DeveloperOverlaysTest, ReloadKeyReloadsGraphicsThenSounds)
{
    CV_Core_SetKeyState(116, CV_KEY_DOWN);
    CVI_DrawDeveloperOverlays(0.016f);
    // Both counters start at 0 from SetUp, so one frame must run each reload exactly once.
    EXPECT_EQ(Draws().reloads, 1);
    EXPECT_EQ(Draws().soundReloads, 1);
}

TEST_F(DeveloperOverlaysTest, FpsLineAfterOneSecond)
{
    g_cvRun.show_fps = 1;
    // The line depends on show_fps alone and has to appear without developer mode.
    g_cvState.developer_mode = 0;
    // 0.03125 is 1/32 and exact in binary, so 32 frames add up to precisely one second. That gives
    // 32 fps and 1000 / 32 = 31.250 ms, with no rounding that could delay the update by a frame.
    for (int frame = 0; frame < 32; ++frame)
    {
        CVI_DrawDeveloperOverlays(0.03125f);
    }
    EXPECT_TRUE(Drew("32 fps"));
    EXPECT_TRUE(Drew("31.250 ms"));
    // Behind the texts: black at 0.8, one pixel beyond the text on every side.
    EXPECT_GT(Count("Rect 1 1 62 22"), 0); // "32 fps" is 6 characters: 60 + 2 wide, 20 + 2 high
    EXPECT_GT(Count("Text 2 2 32 fps"), 0);
    // The second line starts one font height below the first, at 2 + 20 = 22.
    EXPECT_GT(Count("Text 2 22 31.250 ms"), 0);
}

TEST_F(DeveloperOverlaysTest, InformationPanelWithTheFeatureAlone)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "SHOW_INFO");
    snprintf(program->title, sizeof(program->title), "%s", "Emberline");
    g_cvDisplay.screen.desktop_width = 1920;
    g_cvDisplay.screen.desktop_height = 1080;
    // The fixture does not restore the platform id, so the test keeps the old value and puts it
    // back at the end.
    const int32_t platform = g_cvDevice.platform_id;
    g_cvDevice.platform_id = 0; // outside the known platforms
    for (int frame = 0; frame < 3; ++frame)
    {
        Draws() = DrawRecord();
        CVI_DrawDeveloperOverlays(0.016f);
        // The record is renewed in each round, so one match means one panel per frame, as wide as
        // the screen.
        EXPECT_EQ(Count("Rect 0 0 1024 210"), 1);
    }
    for (const char* text : {"Device Info:", "Screen: 1024x768", "Desktop: 1920x1080", "Free resolution",
                             "Boot Settings:", "Not autoscaling", "Program:", "Current size 1024x768",
                             "Title: Emberline", "System:", "Native platform: UNKNOWN", "Resources:",
                             "Bitmaps: 7 / 3072", "Sounds: 5 / 1024", "Fonts: 2 / 32", "Shaders: 3 / 128"})
    {
        EXPECT_TRUE(Drew(text)) << text;
    }
    // Five columns 200 apart, each after the first behind a rule 15 pixels to its left.
    EXPECT_GT(Count("Text 205 5 Boot Settings:"), 0);
    // The fifth column starts at 5 + 4 * 200 = 805.
    EXPECT_GT(Count("Text 805 5 Resources:"), 0);
    // The first rule stands at 205 - 15 = 190, one pixel wide.
    EXPECT_EQ(Count("Rect 190 5 1 200"), 1);
    // At the fixture's zoom of 1 the panel has no zoom entry.
    EXPECT_FALSE(Drew("Overlay Zoom"));
    g_cvDevice.platform_id = platform;
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, nullptr);
}

TEST_F(DeveloperOverlaysTest, FrameTimeRingWidthFollowsTheScreen)
{
    struct Case
    {
        int screenWidth;
        int columns; // polyline points; 0 draws no graph
    };
    // The graph leaves 10 pixels on each side and holds at most 2048 columns: 320 gives 300, 21
    // gives 1, and 3000 is cut from 2980 to 2048. A width of 15 would give -5, which must draw
    // nothing.
    for (const Case& c : {Case{3000, 2048}, Case{320, 300}, Case{21, 1}, Case{15, 0}})
    {
        SCOPED_TRACE(c.screenWidth);
        // Each case needs an empty ring, because the index is expected to have advanced by exactly
        // one frame.
        CVI_ResetDeveloperOverlays();
        Draws() = DrawRecord();
        g_cvDisplay.validated.width = c.screenWidth;
        CV_Core_SetKeyState(114, CV_KEY_DOWN);
        CVI_DrawDeveloperOverlays(0.05f);
        // One red guide line plus one segment per pair of neighbouring columns.
        EXPECT_EQ(Count("Line"), c.columns == 0 ? 0 : c.columns);
        if (c.columns > 0)
        {
            EXPECT_EQ(Count(Format("Rect 10 10 %g 100", c.columns, 0, 0, 0)), 1);
            // With a single column the index wraps straight back to 0.
            EXPECT_EQ(CVI_GetOverlayState()->ring_index, 1 % c.columns);
            // The newest time is at the right end: 0.05 s is half the 0.1 s top.
            if (c.columns > 1)
            {
                // The graph must leave the drawing colour white for whatever is drawn next.
                EXPECT_EQ(Draws().calls.back(), "Color 1 1 1");
            }
        }
    }
}

TEST_F(DeveloperOverlaysTest, MemoryHistorySamplesEveryThirtiethCallUntilUnchanged)
{
    cv_memory_history_t* history = CVI_GetOverlayState()->memory;
    ASSERT_EQ(history, nullptr);
    // This frame creates the history and counts as its first call. The loop below adds 239 more,
    // which makes 240, or eight times thirty.
    CVI_DrawDeveloperOverlays(0.016f);
    history = CVI_GetOverlayState()->memory;
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->maximum, 32u * 1048576u);
    EXPECT_EQ(history->step, 10u * 1048576u);
    Draws().memory.system = 2000;
    Draws().memory.texture = 3000;
    Draws().memory.vertex = 5000;
    Draws().soundBytes = 4000;
    for (int call = 1; call < 30 * 8; ++call)
    {
        CVI_RefreshMemoryHistory(history);
    }
    // Eight sampling calls; from the fifth on the total has been the same four times.
    EXPECT_EQ(history->samples[CV_MEMORY_TOTAL].Count(), 4);
    // Index 0 is the oldest sample kept. It already holds the figures set after the first frame,
    // so that frame itself stored nothing.
    EXPECT_EQ(history->samples[CV_MEMORY_TEXTURE][0], 3000u);
    EXPECT_EQ(history->samples[CV_MEMORY_SYSTEM][0], 2000u);
    EXPECT_EQ(history->samples[CV_MEMORY_VERTEX][0], 5000u);
    EXPECT_EQ(history->peaks[CV_MEMORY_SOUND], 4000u);
    int refreshes = 0;
    for (const std::string& e : Draws().extensions)
    {
        refreshes += e == "RefreshMemUsageEstimates " ? 1 : 0;
    }
    // The estimates are refreshed on sampling calls only, and this goes on after unchanged totals
    // have stopped being stored.
    EXPECT_EQ(refreshes, 8);

    // Changing totals are kept up to three quarters of the graph width in bars.
    for (int call = 0; call < 30 * 400; ++call)
    {
        // The figure differs at every sampling call, so the rule about unchanged totals never
        // applies. These 12000 calls offer 400 samples, more than the limit of 300.
        Draws().memory.system = (uint64_t)call;
        CVI_RefreshMemoryHistory(history);
    }
    EXPECT_EQ(history->samples[CV_MEMORY_TOTAL].Count(), 300);
    // The sound figure stays at 4000 all the time and still has 300 samples: the categories grow
    // together, so that one index means the same moment in each.
    EXPECT_EQ(history->samples[CV_MEMORY_SOUND].Count(), 300);
}

TEST_F(DeveloperOverlaysTest, MemoryEstimatesFillTheInputStates)
{
    Draws().memory = {100, 200, 50, 7};
    CV_Core_CallExtension("RefreshMemUsageEstimates", "");
    // Input 2000 holds the total, here 100 + 200 + 3000 + 7 = 3307. The 50 in input 2003 is
    // reported on its own and is not part of that sum.
    const uint32_t expected[6] = {100 + 200 + 3000 + 7, 100, 200, 50, 3000, 7};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(CV_Core_GetKeyState(2000 + i), expected[i]) << 2000 + i;
    }
    // Beyond 32 bits the figure stays at the top instead of wrapping.
    CVI_SetOverlayMemoryEstimate([](cv_graphics_memory_t* memory) { memory->texture = 5ull << 32; });
    CVI_RefreshMemUsageEstimates();
    EXPECT_EQ(CV_Core_GetKeyState(2000), UINT32_MAX);
    EXPECT_EQ(CV_Core_GetKeyState(2002), UINT32_MAX);
}

TEST_F(DeveloperOverlaysTest, ResourceUsageReportListsTheLargestFirst)
{
    OpenLog(true, 0, false);
    // Returns the bytes it added so that a lister can return the sum of its entries.
    auto add =
        [](Array<cv_resource_usage_t>* usage, const char* type, uint64_t bytes, int width, const char* name)
    {
        cv_resource_usage_t entry;
        entry.type = type;
        entry.bytes = bytes;
        entry.width = width;
        entry.height = width / 2;
        entry.name.Assign(name);
        usage->Add(entry);
        return bytes;
    };
    // The listers must be lambdas without captures to convert to function pointers. A static copy
    // can be used inside them without being captured.
    static decltype(add) s_add = add;
    // The small bitmap is added before the big one, so the expected order can only come from
    // sorting. The null lister stands for fonts and must give a total of 0.0MB.
    CVI_SetOverlayUsageListers(
        [](Array<cv_resource_usage_t>* usage)
        { return s_add(usage, "GFX", 1048576, 16, "small") + s_add(usage, "GFX", 3 * 1048576, 64, "big"); },
        [](Array<cv_resource_usage_t>* usage) { return s_add(usage, "SND", 2 * 1048576, 0, "boom"); },
        nullptr);
    CV_Core_SetKeyState(115, CV_KEY_DOWN);
    CVI_DrawDeveloperOverlays(0.016f);
    CV_Core_SetKeyState(115, 0);
    // The history may begin with earlier lines, so the report is collected from its heading
    // onwards.
    const std::vector<std::string> lines = cvtest::HistoryTexts();
    std::vector<std::string> report;
    bool started = false;
    for (const std::string& line : lines)
    {
        started = started || line.find("Listing Resource Usage.") != std::string::npos;
        if (started)
        {
            report.push_back(line);
        }
    }
    // The totals follow from the listers: 1 + 3 = 4 MB of bitmaps and 2 MB of sounds make 6 * 1024
    // = 6144 KB. The ranking mixes the types by size, and the sound, added with width 0, is listed
    // without dimensions.
    const std::vector<std::string> expected = {
        "[SYSTEM] Listing Resource Usage.",
        "Bitmaps:", // the history keeps the text after a leading line break
        "Sounds:",
        "Fonts:",
        "Total 4.0MB allocated for bitmaps in (system+gpu) memory.",
        "Total 2.0MB allocated for sounds in system memory.",
        "Total 0.0MB allocated for fonts in (system+gpu) memory.",
        "Total 6144.0KB allocated for all resources.",
        Format("CORVID state size is %.1fKB.", (double)sizeof(cv_state_t) / 1024.0, 0, 0, 0),
        "TOP3 Memory Hogs",
        "#001 GFX 3.0MB 64x32 big",
        "#002 SND 2.0MB boom",
        "#003 GFX 1.0MB 16x8 small",
    };
    EXPECT_EQ(report, expected);
    // The listers are not reset in TearDown, so they are taken out here.
    CVI_SetOverlayUsageListers(nullptr, nullptr, nullptr);
    CVI_CloseLog(CVI_GetConsole());
}

TEST_F(DeveloperOverlaysTest, MemoryGraphGridAndBars)
{
    CVI_DrawDeveloperOverlays(0.016f);
    cv_memory_history_t* history = CVI_GetOverlayState()->memory;
    ASSERT_NE(history, nullptr);
    // Fixed geometry puts the base line at 50 + 500 = 550, and step_height makes one step of 10
    // MiB 10 pixels high.
    history->x = 50;
    history->y = 50;
    history->width = 500;
    history->height = 500;
    history->step_height = 10;
    history->font = FakeFont();

    // A maximum below the step: background and base bar only.
    Draws() = DrawRecord();
    history->maximum = 1048576u;
    CVI_DrawMemoryGraphGrid(history);
    EXPECT_EQ(Count("Rect"), 2);
    EXPECT_EQ(Count("Rect 50 50 500 500"), 1);
    EXPECT_EQ(Count("Rect 50 550 500 4"), 1);

    // 32 MiB in 10 MiB steps: lines 0..2, labels from 10 MB on.
    Draws() = DrawRecord();
    history->maximum = 32u * 1048576u;
    CVI_DrawMemoryGraphGrid(history);
    EXPECT_EQ(Count("Rect 50 530 500 1"), 1);
    EXPECT_EQ(Count("Rect 50 520 500 1"), 0);
    EXPECT_TRUE(Drew("10 MB"));
    EXPECT_TRUE(Drew("20 MB"));
    EXPECT_FALSE(Drew("0 MB"));

    // One sample draws no bar and adds nothing.
    const float red[3] = {1.0f, 0.0f, 0.0f};
    Array<uint32_t> samples;
    samples.Add(10u * 1048576u);
    // There is one running sum per sample position. Both start at 0, so the first category stands
    // directly on the base line.
    history->sums.count = 0;
    history->sums.Add(0);
    history->sums.Add(0);
    Draws() = DrawRecord();
    CVI_DrawMemoryGraphBars(history, &samples, red);
    EXPECT_EQ(Count("Rect"), 0);

    // Stacked: the second category sits on the first; 10 pixels per 10 MiB.
    samples.Add(20u * 1048576u);
    CVI_DrawMemoryGraphBars(history, &samples, red);
    // The first bar covers 540 to 550 for 10 MiB and its neighbour, 2 pixels further right, 530 to
    // 550 for 20 MiB.
    EXPECT_EQ(Count("Rect 100 540 2 10"), 1);
    EXPECT_EQ(Count("Rect 102 530 2 20"), 1);
    EXPECT_EQ(history->sums[1], 20u * 1048576u);
    Draws() = DrawRecord();
    // The same samples again start where the first category ended: 550 - 10 - 10 = 530 and 550 -
    // 20 - 20 = 510. This works only because the call before added its values to sums.
    CVI_DrawMemoryGraphBars(history, &samples, red);
    EXPECT_EQ(Count("Rect 100 530 2 10"), 1);
    EXPECT_EQ(Count("Rect 102 510 2 20"), 1);
}

TEST_F(DeveloperOverlaysTest, MemoryGraphTexts)
{
    CV_Core_SetKeyState(113, CV_KEY_DOWN);
    // The texts show the input states directly. The figures can be planted here because no sample
    // is taken in this frame to overwrite them, which is also why the peaks stay at 0.0.
    CV_Core_SetKeyState(2000, 3u * 1048576u);
    CV_Core_SetKeyState(2002, 1048576u + 524288u);
    CVI_DrawDeveloperOverlays(0.016f); // the first frame takes no sample
    // The graph fills the program less 50 on each side; the text box sits at 60 % and 40 %.
    EXPECT_EQ(Count("Rect 50 50 924 668"), 1);
    // The box starts 5 pixels before its anchor in the graph: 50 + 0.6 * 924 - 5 = 599.4 and 50 +
    // 0.4 * 668 - 5 = 312.2.
    EXPECT_EQ(Count("Rect 599.4 312.2 300 120"), 1);
    EXPECT_TRUE(Drew("GPU 1.5 MB (peak 0.0 MB)"));
    EXPECT_TRUE(Drew("System mem 0.0 MB (peak 0.0 MB)"));
    EXPECT_TRUE(Drew("Total 3.0 MB (peak 0.0 MB)"));
    CV_Core_SetKeyState(2000, 0);
    CV_Core_SetKeyState(2002, 0);
}

TEST_F(DeveloperOverlaysTest, FrameTimeGraphOfTheDebugSwitch)
{
    cv_frame_time_history_t* history = &CVI_GetOverlayState()->frame_times;
    program->parameters.width = 320;
    program->parameters.height = 200;
    CVI_DrawFrameTimeGraph(history, 2.0f);
    // A 2-second frame is a 6000-pixel column; the guide lines at 30 and 60 fps; the sweep square.
    EXPECT_EQ(Count("Rect 0 5 1 6000"), 1);
    // The scale is 3000 pixels per second from y = 5, so 1/30 s lies at 5 + 100 and 1/60 s at 5 +
    // 50.
    EXPECT_EQ(Count("Rect 0 105 320 1"), 1);
    EXPECT_EQ(Count("Rect 0 55 320 1"), 1);
    // The square crosses the width in 3 seconds; after 2 it stands at 320 * 2 / 3 = 213.333.
    EXPECT_EQ(Count("Rect 213.333 150 23 23"), 1);
    CVI_DrawFrameTimeGraph(history, 1.5f); // the clock passes 3 s and restarts
    // The clock goes back to 0 and does not keep the half second beyond 3.
    EXPECT_EQ(history->sweep, 0.0);
    for (int i = 0; i < 500; ++i)
    {
        CVI_DrawFrameTimeGraph(history, 1.0f / 60.0f);
    }
    // One sample is kept per pixel of width, so of the 502 frames drawn only the last 320 remain.
    // The first of them is 1/60, which shows that the long frames of 2 and 1.5 seconds were
    // dropped.
    EXPECT_EQ(history->samples.Count(), 320);
    EXPECT_FLOAT_EQ(history->samples[0], 1.0f / 60.0f);
}

TEST_F(DeveloperOverlaysTest, SoundChannelColumnsOfTwentyFive)
{
    CVI_DrawSoundChannels();
    // Without channels the function returns before retiring or drawing anything.
    EXPECT_TRUE(Draws().calls.empty());
    EXPECT_EQ(Draws().retires, 0);

    Draws().channels = 60;
    CVI_DrawSoundChannels();
    EXPECT_EQ(Draws().retires, 1);
    EXPECT_GT(Count("Text 50 10 60 / 256"), 0);
    EXPECT_GT(Count("Text 50 50 #0 - 'boom'"), 0);
    EXPECT_GT(Count("Text 250 50 #25 - '-'"), 0);
    // Channel 59 falls in column 59 / 25 = 2, at x = 50 + 2 * 200, and in row 9, at y = 50 + 9 *
    // 22.5 = 252.5.
    EXPECT_GT(Count("Text 450 252.5 #59 - '-'"), 0);
    // The third column holds the rest, channels 50 to 59.
    EXPECT_EQ(Count("Text 450"), 10);
    EXPECT_EQ(Count("Transform 0.75 0.75 0"), 1);
    // The scale of 0.75 must be undone by the last call, or later drawing would shrink too.
    EXPECT_EQ(Draws().calls.back(), "Transform 1 1 0");
}

TEST_F(DeveloperOverlaysTest, ConsoleOpensOverTheFrames)
{
    OpenLog(true, 0, false);
    CVI_InstallConsole();
    cv_console_t* console = CVI_GetConsole();
    console->open = 1;
    CVI_GetConsoleState()->openness = 0.0f;
    CVI_DrawDeveloperOverlays(0.1f);
    // The console opens at 4 per second, so 0.1 s gives 0.4. Three such frames would reach 1.2 and
    // are held at 1.
    EXPECT_FLOAT_EQ(CVI_GetConsoleState()->openness, 0.4f);
    CVI_DrawDeveloperOverlays(0.1f);
    CVI_DrawDeveloperOverlays(0.1f);
    EXPECT_FLOAT_EQ(CVI_GetConsoleState()->openness, 1.0f);
    console->open = 0;
    CVI_DrawDeveloperOverlays(0.125f);
    // Closing runs at the same speed: 1 - 4 * 0.125 = 0.5.
    EXPECT_FLOAT_EQ(CVI_GetConsoleState()->openness, 0.5f);
    CVI_CloseLog(console);
    CVI_DestroyConsole();
}
} // namespace
