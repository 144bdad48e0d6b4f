// The performance tests screen: its buttons start benchmark runs ("TimelineEvent,<listener>,<event>") and
// show result charts ("ShowChart,<stage>"); the results come from the results endpoint on a worker thread
// and are averaged per graphics chip, resolution and day into a bar chart on the chart screen.
#pragma once

#include <atomic>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/cv_api.h"
#include "framework/screens/Screen.h"

struct PerformanceResult
{
    String name;
    String program_version;
    String stage;
    String time;
    String gpu;
    String resolution;
    int fps = 0;
};

struct PerformanceChartEntry
{
    String label;
    Array<int> values;
    int minimum = 0;
    int average = 0;
    int maximum = 0;
};

class PerformanceChart
{
  public:
    PerformanceChart() = default;
    PerformanceChart(const PerformanceChart&) = delete;
    PerformanceChart& operator=(const PerformanceChart&) = delete;
    ~PerformanceChart() { Clear(); }

    void Clear();
    // The first entry with an equal label, else a new one appended.
    void AddValue(const char* label, int value);
    void ComputeStatistics();
    // Highest average first.
    void SortByAverage();

    String title;
    String value_title;
    String label_title;
    Array<PerformanceChartEntry*> entries;
    int minimum = 0;
    int average = 0;
    int maximum = 0;
};

class ScreenPerformanceTests : public Screen
{
  public:
    ScreenPerformanceTests();
    bool Preload() override;
    void OnDrawComponent(UIComp*) override {}
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override {}
    void OnLeave() override {}
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Back" button does.
    void OnBackAction() override;
    void OnScreenMessage(const char* key, const char* value) override;

    // The value of "key=" among the ";" fields of a decoded line; empty when missing.
    static String GetLineValue(const char* line, const char* key);
    // Two hex digits per byte, either case, other characters count as 0; zero bytes dropped.
    static String HexDecode(const char* text);
    // The endpoint's answer ("stamp;name;hexline" lines) into results; bad lines skipped.
    static void ParseResults(const char* text, Array<PerformanceResult>* results);
    static void BuildChart(const char* stage, const Array<PerformanceResult>& results,
                           PerformanceChart* chart);
    // Field n of a comma-separated component name (0 = the first word); fields of 512 characters or more
    // count as empty.
    static String GetNameField(const char* name, int index);

    // Starts a run: the request flag, the listener, the display at 1600 x 900 windowed, the timeline event.
    void StartTest(const char* listener, const char* eventId);
    // Downloads the results on a worker thread; the chart is built when they arrive (Update).
    void ShowChart(const char* stage);
    // The download's answer (status and text) on the main thread.
    void OnResultsDownloaded(const char* stage, int status, const char* text);

  private:
    struct Download;
    static void DownloadThread(void* download);
    // Puts back what a test changed: the listener that was active and the display.
    void EndTest();
    Download* pending = nullptr;
    // The listener active before the running test; empty when no test runs.
    String listenerBeforeTest;
    cv_parameters_t displayBeforeTest = {};
};

class ScreenPerformanceChart : public Screen
{
  public:
    ScreenPerformanceChart();
    bool Preload() override;
    void OnDrawComponent(UIComp*) override {}
    void Draw() override;
    void Update(float) override;
    void OnEnter() override {}
    void OnLeave() override {}
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    void OnScreenObjectMessage(const char*, void*) override {}

    void FillChart(const PerformanceChart& chart);
};

// Builds the two screens once (later calls find them made).
void Diagnostics_CreatePerformanceScreens();
ScreenPerformanceTests* GetScreenPerformanceTests();
ScreenPerformanceChart* GetScreenPerformanceChart();
