// The engine's developer overlays drawn over the program each frame: the FPS line, the function-key views
// (FPS number, memory graph, frame-time graph, resource listing and reload, information panel), the sound
// channel list and the console. The runtime cannot reach the renderer or the sound table itself, so the
// graphics and audio layers install the calls the overlays draw and read through.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/cv_api.h"

// Drawing calls of the graphics layer; until they are installed the overlays draw nothing.
struct cv_overlay_draw_hooks_t
{
    cv_font_t* (*GetFont)(const char* name); // a loaded font by name, or null
    cv_font_t* (*GetFirstFont)();            // the first font of the font table, or null
    float (*GetLineHeight)(cv_font_t* font);
    float (*GetTextWidth)(cv_font_t* font, const char* text);
    void (*DrawText)(cv_font_t* font, float x, float y, const char* text);
    void (*DrawRect)(float x, float y, float width, float height);
    void (*DrawLine)(float x0, float y0, float x1, float y1);
    void (*SetColor)(float r, float g, float b);
    void (*SetAlpha)(float alpha);
    void (*SetBlendMode)(int mode);
    void (*SetTextAlign)(int flags);
    void (*SetTextTransform)(float x_scale, float y_scale, float angle);
    // Bitmaps, fonts and shaders in use.
    void (*GetResourceCounts)(int* bitmaps, int* fonts, int* shaders);
};

// What the overlays need of the audio layer.
struct cv_overlay_sound_hooks_t
{
    int (*GetActiveChannelCount)();
    // Drops the channels whose sound has finished playing.
    void (*RetireFinishedChannels)();
    // The sound name of an active channel, or null.
    const char* (*GetChannelSoundName)(int index);
    int (*GetSoundCount)();
    // Developer reload of sounds whose file changed.
    void (*ReloadChangedSounds)();
    // Bytes of the loaded sounds' data, music streams left out.
    uint64_t (*GetSoundMemory)();
};

// Null removes them.
void CVI_SetOverlayDrawHooks(const cv_overlay_draw_hooks_t* hooks);
const cv_overlay_draw_hooks_t* CVI_GetOverlayDrawHooks();
void CVI_SetOverlaySoundHooks(const cv_overlay_sound_hooks_t* hooks);
const cv_overlay_sound_hooks_t* CVI_GetOverlaySoundHooks();
// Resource reload of the graphics layer ("Cache" "ReloadResources"), run before the sounds'.
void CVI_SetOverlayResourceReload(void (*reload)());
// Memory of the graphics layer's bitmaps and fonts in bytes: pixels kept in memory, textures, and the
// same counted at image size; and the vertex and index data.
struct cv_graphics_memory_t
{
    uint64_t system;
    uint64_t texture;
    uint64_t image;
    uint64_t vertex;
};
void CVI_SetOverlayMemoryEstimate(void (*estimate)(cv_graphics_memory_t* memory));
// "RefreshMemUsageEstimates": the estimates stored in the input states 2000 to 2005.
void CVI_RefreshMemUsageEstimates();

// One entry of the resource usage report's list of memory hogs; a width of 0 means no size.
struct cv_resource_usage_t
{
    const char* type; // "GFX", "SND", "FNT"
    uint64_t bytes;
    int width;
    int height;
    String name;
};
// Lists one kind of resource with the developer print, adds its entries (the list holds at most 4096) and
// returns its bytes.
typedef uint64_t (*cv_usage_lister_t)(Array<cv_resource_usage_t>* usage);
void CVI_SetOverlayUsageListers(cv_usage_lister_t bitmaps, cv_usage_lister_t sounds, cv_usage_lister_t fonts);
// "ListResourceUsage": the report of bitmaps, sounds and fonts and the largest of them.
void CVI_ListResourceUsage();
enum
{
    CV_RESOURCE_USAGE_LIMIT = 4096,
};

// The overlay zoom's render targets of the graphics layer: pushed before the program draws (false when
// they cannot be made), then popped and the zoomed picture drawn.
void CVI_SetOverlayZoomHooks(bool (*begin)(), void (*end)());

// Fills the engine's overlay hook set with the overlays, the console's frame step and destruction, and the
// resource reload.
void CVI_InstallDeveloperOverlays();

enum
{
    CV_FRAME_TIME_RING = 2048,
    CV_MEMORY_CATEGORIES = 5, // total, texture, system, sound, vertex data
    CV_MEMORY_SAMPLE_PERIOD = 30,
};

// The memory overlay's history and layout.
struct cv_memory_history_t
{
    Array<uint32_t> samples[CV_MEMORY_CATEGORIES];
    uint32_t peaks[CV_MEMORY_CATEGORIES];
    uint32_t maximum; // bytes at the top of the scale
    int bar_width;
    int step_height;
    int x;
    int y;
    int width;
    int height;
    uint32_t step; // bytes per grid line
    Array<uint32_t> sums;
    int calls;
    cv_font_t* font;
    uint8_t font_fetched;
};

enum
{
    CV_MEMORY_TOTAL = 0,
    CV_MEMORY_TEXTURE = 1,
    CV_MEMORY_SYSTEM = 2,
    CV_MEMORY_SOUND = 3,
    CV_MEMORY_VERTEX = 4,
};

// The frame-time history of the debug switch's graph: newest first.
struct cv_frame_time_history_t
{
    Array<float> samples;
    double sweep;
};

struct cv_overlay_state_t
{
    float fps_time;
    int fps_frames;
    float fps;
    float ms_per_frame;
    float ring[CV_FRAME_TIME_RING];
    int ring_index;
    cv_memory_history_t* memory; // made on the first developer-mode frame
    cv_frame_time_history_t frame_times;
};

cv_overlay_state_t* CVI_GetOverlayState();
// Forgets every counter and history (tests, shutdown).
void CVI_ResetDeveloperOverlays();

void CVI_DrawDeveloperOverlays(float dt);
void CVI_RefreshMemoryHistory(cv_memory_history_t* history);
void CVI_DrawMemoryGraph(cv_memory_history_t* history);
void CVI_DrawSoundChannels();
void CVI_FreeMemoryHistory();

// Graphs.
void CVI_PushInt(Array<uint32_t>* array, uint32_t value);
void CVI_DrawMemoryGraphGrid(cv_memory_history_t* history);
void CVI_DrawMemoryGraphBars(cv_memory_history_t* history, const Array<uint32_t>* samples,
                             const float color[3]);
void CVI_DrawFrameTimeGraph(cv_frame_time_history_t* history, float dt);
