// Performance measurement of a benchmark stage: after a test was requested from the performance tests
// screen, the stage's game start begins a warm-up, then frames are counted for the duration; the result
// goes to a popup, and on "Yes" a thread named "PerfLogger" posts it, hex-encoded, to the results endpoint.
// Input that reaches the level's screen during the test marks the result compromised; it is never sent.
#pragma once

#include <cstdint>

#include "cv/String.h"

class Stage;
struct cv_program_t;

// The program parameter holding the results endpoint's base address ("http://host[:port]").
extern const char* const kPerfResultsHostParameter;
extern const char* const kPerfLoggerPath;

// Why the results address (perf_results_host) cannot be used, as the end of a sentence; empty when it can.
String PerfResultsAddressProblem(const char* address);

enum
{
    PERF_IDLE = 0,
    PERF_WARMING_UP = 1,
    PERF_MEASURING = 2,
    PERF_FINISHED = 3,
};

// What a finished measurement hands to the upload thread: everything it needs, copied on the main thread.
struct PerfUploadRecord
{
    String stage;
    int fps = 0;
    String gpu;
    String programId;
    String programTitle;
    String programVersion;
    int width = 0;
    int height = 0;
    String baseAddress;
};

class PerfLogger
{
  public:
    void Reset() { state = PERF_IDLE; }
    // Ignored unless idle.
    void Start(const char* measurementName, float warmUpSeconds, float durationSeconds);
    void Update();
    float GetTimeLeft() const;
    // Only while measuring: the stage pauses and the result popup opens.
    void Finish();
    // Only when finished: starts the upload thread and shows whether the result is on its way or why not.
    void SendResult();
    // frames x 1000 / (end - phase start), truncated; 0 without a measured span.
    int GetFrameRate() const;
    // The text of the result popup and its buttons.
    String GetResultText(const char* gpu, int width, int height) const;
    const char* GetResultButtons() const { return interfered ? "Ok sorry" : "Yes,No"; }

    // The upload: the line, its hex form, the URL, and the request itself (run by the "PerfLogger" thread).
    static String CleanGpuText(const char* text);
    static String BuildResultLine(const PerfUploadRecord& record);
    static String HexEncode(const char* text);
    static String BuildUploadUrl(const PerfUploadRecord& record);
    static void UploadThread(void* record);
    // Hands the result to the upload thread; the sentence for the user saying so, or why it is not sent.
    String StartUpload(int fps);

    String name;
    int state = PERF_IDLE;
    uint32_t phase_start = 0;
    uint32_t end = 0;
    int frames = 0;
    int warm_up = 0;
    int duration = 0;
    bool interfered = false;
    // The stage being measured (paused when the measurement ends).
    Stage* stage = nullptr;
};

// The current stage's measurement (one at a time).
PerfLogger& GetPerfLogger();
// Set by the performance tests screen; the next stage game start takes it.
bool& PerfLogger_Requested();
// The stage's game start, frame and the level screen's input reach the measurement through the framework's
// hook tables; installed once, when a test starts (after every layer filled its members).
void PerfLogger_InstallHooks();
// The game start of a stage: consumes the request and starts "FirstSeconds" (0.5 s warm-up, 20 s).
void PerfLogger_OnStageGameStart(Stage* stage);
// Input that reaches the level's screen: presses, clicks, button or key downs and focus changes.
void PerfLogger_OnLevelInput(int eventType);
