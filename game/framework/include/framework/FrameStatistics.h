// The one frame statistics record: the frame rate over short windows, the timed phases of a frame, the
// per-frame work counters the stage, render and particle code add to, and the developer overlay that shows
// them.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/cv_api.h"

// One timed phase of the frame, in milliseconds of the engine clock.
struct FramePhase
{
    bool active = false;
    uint32_t start = 0;
    uint32_t end = 0;
    uint64_t total = 0;
};

enum
{
    FRAME_PHASE_UPDATE = 0,
    FRAME_PHASE_DRAW = 1,
    // Timed by the stage and the renderer.
    FRAME_PHASE_RENDERER_UPDATE = 2,
    FRAME_PHASE_RENDERER_DRAW = 3,
    FRAME_PHASE_ON_THINK = 4,
    FRAME_PHASE_MOVE = 5,
    FRAME_PHASE_OTHER = 6,
    FRAME_PHASE_COUNT = 7,
};

enum
{
    FRAME_COUNTER_CATCH_UP_UPDATES = 0,
    FRAME_COUNTER_RAY_CASTS = 1,
    FRAME_COUNTER_THREAD_WAIT_MSECS = 2,
    FRAME_COUNTER_DRAWN_WHILE_WAITING = 3,
    FRAME_COUNTER_COUNT = 18,
};

// One frame of the history the graphs show: times in seconds.
struct FrameHistoryRecord
{
    double total = 0;
    double update = 0;
    double draw = 0;
    double rendererUpdate = 0;
    double rendererDraw = 0;
    double onThink = 0;
    double move = 0;
    int32_t particlesUpdated = 0;
};

class FrameStatistics
{
  public:
    FrameStatistics();
    FrameStatistics(const FrameStatistics&) = delete;
    FrameStatistics& operator=(const FrameStatistics&) = delete;

    // The start date and the STOP_AT_LOADING_SCREEN feature.
    void Init();
    // Once per drawn frame; publishes a frame rate once more than 0.35 s have gathered.
    void CountFrame();
    void BeginDraw() {}
    void EndDraw() {}
    void DrawOverlay();
    void ResetFrameCounters();
    // Developer keys: 'O' opens the engine settings over the stage, 'p' toggles the details.
    void OnKeyDown(int key);

    void BeginPhase(int phase);
    void EndPhase(int phase);
    void AddToCounter(int counter, int32_t amount);

    // The graphs; public so that a build can feed them.
    void DrawFrameTimeGraph(float x, float y, float width, float height);
    void DrawParticleGraph(float x, float y, float width, float height);

    int32_t frames = 0;
    float windowSeconds = 0;
    int32_t fps = 0;
    int32_t counters[FRAME_COUNTER_COUNT] = {};
    cv_local_date_time_t startDate = {};
    uint32_t lastTime = 0;
    bool detailsShown = false;
    FramePhase phases[FRAME_PHASE_COUNT];
    int32_t particlesUpdated = 0;
    Array<FrameHistoryRecord> history;
    bool stopAtLoadingScreen = false;
};

FrameStatistics& GetFrameStatistics();

// Fills the framework's frame statistics service hooks with the global record.
void FrameStatistics_InstallHooks();
