/*
 * Two editor screens cooperate here: one starts benchmark runs and fetches stored results, the
 * other draws those results as a bar chart. Component names act as commands, so a click either
 * starts a timeline event under a temporary listener and window size, or asks for a chart. A chart
 * request runs on a worker thread and hands its answer over through an atomic flag that the main
 * thread polls each update. The answer is then parsed, filtered by stage, grouped, sorted and
 * turned into interface components. A benchmark ends through a screen message, which sends or
 * drops the measurement and restores the earlier listener and display.
 */
#include "editors/EditorCommon.h"
#include "editors/diagnostics/ScreenPerformanceTests.h"

#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Memory.h"
#include "editors/diagnostics/PerfLogger.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkApi.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"

namespace
{
// Both pointers stay null until Diagnostics_CreatePerformanceScreens runs, so callers of the two
// getters must expect null before that.
ScreenPerformanceTests* s_tests = nullptr;
ScreenPerformanceChart* s_chart = nullptr;

// Bytes of one results line and of the whole answer we are willing to look at.
const int kResultLineLimit = 512;
const int kResultsTextLimit = 16 * 1024 * 1024;

// Takes upper and lower case digits. Any other character counts as 0, so malformed input is not
// reported to the caller.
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

// Field n (0 = first) of a text split at the separator; missing fields are empty.
String SplitField(const char* text, char separator, int index)
{
    // With "a,b,c" and index 1, start moves past the first comma to "b,c" and end finds the second
    // comma, which leaves "b".
    const char* start = text;
    for (int i = 0; i < index; ++i)
    {
        const char* next = strchr(start, separator);
        if (next == nullptr)
        {
            // A missing field and one that is present but empty look the same to the caller.
            return String();
        }
        start = next + 1;
    }
    const char* end = strchr(start, separator);
    return String(start, end != nullptr ? (int)(end - start) : (int)strlen(start));
}

// Counts separators plus one, so an empty text still has one field and "a;b;c" has three.
int CountFields(const char* text, char separator)
{
    int count = 1;
    for (const char* c = text; *c != 0; ++c)
    {
        count += *c == separator ? 1 : 0;
    }
    return count;
}

// Copies through the text form of the property, so it works for whatever type the property has. It
// does nothing if either component is missing, which lets FillChart pass lookups on unchecked.
void CopyProperty(UIComp* to, UIComp* from, const char* property)
{
    if (to != nullptr && from != nullptr)
    {
        to->SetPropertyValueFromString(property, from->GetPropertyValueAsString(property).CStr());
    }
}
} // namespace

ScreenPerformanceTests* GetScreenPerformanceTests()
{
    return s_tests;
}

ScreenPerformanceChart* GetScreenPerformanceChart()
{
    return s_chart;
}

// ---------------------------------------------------------------------------------------------------------

void PerformanceChart::Clear()
{
    // The chart owns its entries, which AddValue allocates with new, so they must be deleted
    // before the array of pointers is dropped.
    for (PerformanceChartEntry* entry : entries)
    {
        delete entry;
    }
    entries.Free();
    minimum = average = maximum = 0;
}

// Values with an equal label are collected in one entry, which later becomes one bar. The
// statistics are not touched here, so ComputeStatistics has to run after the last value is added.
void PerformanceChart::AddValue(const char* label, int value)
{
    for (PerformanceChartEntry* entry : entries)
    {
        if (entry->label.Equals(label))
        {
            entry->values.Add(value);
            return;
        }
    }
    PerformanceChartEntry* entry = new PerformanceChartEntry();
    entry->label = label;
    entry->values.Add(value);
    entries.Add(entry);
}

// The chart's average is the mean of the entry averages, not of all values. Entries {60, 62} and
// {30} average 61 and 30, so the chart gets 91 / 2 = 45 in whole numbers, with minimum 30 and
// maximum 62.
void PerformanceChart::ComputeStatistics()
{
    int64_t sumOfAverages = 0;
    for (int i = 0; i < entries.Count(); ++i)
    {
        PerformanceChartEntry* entry = entries[i];
        // Summed in 64 bits, since adding up many int values could overflow an int.
        int64_t sum = 0;
        for (int k = 0; k < entry->values.Count(); ++k)
        {
            int v = entry->values[k];
            sum += v;
            // The first value replaces whatever was stored, so results of an earlier computation
            // do not leak into a new one.
            entry->minimum = k == 0 || v < entry->minimum ? v : entry->minimum;
            entry->maximum = k == 0 || v > entry->maximum ? v : entry->maximum;
        }
        entry->average = entry->values.Count() > 0 ? (int)(sum / entry->values.Count()) : 0;
        minimum = i == 0 || entry->minimum < minimum ? entry->minimum : minimum;
        maximum = i == 0 || entry->maximum > maximum ? entry->maximum : maximum;
        sumOfAverages += entry->average;
    }
    average = entries.Count() > 0 ? (int)(sumOfAverages / entries.Count()) : 0;
}

// Sorts from highest to lowest by exchanging pointers. It reads the averages, so ComputeStatistics
// must have run first. The pairwise comparison takes quadratic time, which matters only with very
// many entries.
void PerformanceChart::SortByAverage()
{
    for (int i = 0; i < entries.Count(); ++i)
    {
        for (int k = i + 1; k < entries.Count(); ++k)
        {
            if (entries[k]->average > entries[i]->average)
            {
                PerformanceChartEntry* swap = entries[i];
                entries[i] = entries[k];
                entries[k] = swap;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

struct ScreenPerformanceTests::Download
{
    // One request shared by two threads. The main thread fills url and stage before the worker
    // starts; the worker then writes status and text, and the main thread leaves those alone until
    // done is set.
    String url;
    String stage;
    // Raised last by the worker. Being atomic, it also guarantees that the status and text written
    // before it are visible to the thread that reads it as true.
    std::atomic<bool> done{false};
    // Stays 0 if the engine offers no way to send the request, which OnResultsDownloaded treats as
    // a failure like any other status but 200.
    int status = 0;
    String text;
};

ScreenPerformanceTests::ScreenPerformanceTests()
{
    SetName("PerformanceTests");
}

bool ScreenPerformanceTests::Preload()
{
    Editor_PreloadScreen(this);
    return true;
}

// Reads arguments out of a component name such as "TimelineEvent,listener,event", where field 0 is
// the command word. A null name, a missing field and a field of 512 or more characters all give an
// empty string.
String ScreenPerformanceTests::GetNameField(const char* name, int index)
{
    String field = SplitField(name != nullptr ? name : "", ',', index);
    return field.Length() >= 512 ? String() : field;
}

bool ScreenPerformanceTests::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    // The 14 compared characters include the comma, so a name that merely begins with the same
    // word does not match.
    if (strncmp(name, "TimelineEvent,", 14) == 0)
    {
        // The temporary strings live until the end of the full expression, so both pointers stay
        // valid for the whole call but must not be kept afterwards.
        StartTest(GetNameField(name, 1).CStr(), GetNameField(name, 2).CStr());
        return true;
    }
    if (strncmp(name, "ShowChart,", 10) == 0)
    {
        ShowChart(GetNameField(name, 1).CStr());
        return true;
    }
    if (strcmp(name, "Back") == 0)
    {
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    return false;
}

void ScreenPerformanceTests::StartTest(const char* listener, const char* eventId)
{
    // A test whose stage cannot start changes nothing: the next level played is no measurement.
    if (GetTimeline().FindEvent(eventId) == nullptr)
    {
        GetEmberlineCore().ShowPopup("Performance Tests",
                                     String::Format("The test cannot start: there is no timeline event '%s'.",
                                                    eventId != nullptr ? eventId : "")
                                         .CStr(),
                                     "OK", nullptr, nullptr);
        return;
    }
    // From here on global state changes: the logging request, the active listener and the display.
    // The event lookup above therefore has to come first, and EndTest is what puts things back.
    PerfLogger_InstallHooks();
    PerfLogger_Requested() = true;
    EmberlineListener* active = GetEmberlineCore().GetActiveListener();
    listenerBeforeTest = active != nullptr ? active->GetName() : "";
    GetEmberlineCore().SetActiveListener(listener);
    cv_api_t* api = Framework_GetEngineApi();
    cv_program_t* program = Framework_GetProgram();
    if (api != nullptr && api->ReinitializeWithParameters != nullptr && program != nullptr)
    {
        // The full parameter set is saved before the engine is reinitialised. The changes below go
        // into a separate copy, so EndTest can hand the saved set back unchanged.
        displayBeforeTest = program->parameters;
        cv_parameters_t parameters = program->parameters;
        parameters.width = 1600;
        parameters.height = 900;
        parameters.windowed = 1;
        api->ReinitializeWithParameters(&parameters);
    }
    TimelineStartParameters start;
    start.resume = false;
    start.request = 3;
    // The benchmark is never the event a later start resumes.
    start.store = false;
    // If the event is refused even though it exists, the listener and the display have already
    // been switched, so EndTest undoes that at once.
    if (!GetTimeline().StartEvent(eventId, start))
    {
        EndTest();
    }
}

// Reached both from a start that failed and from the answer to the submit question. It lowers the
// logging request in either case.
void ScreenPerformanceTests::EndTest()
{
    PerfLogger_Requested() = false;
    if (!listenerBeforeTest.IsEmpty())
    {
        GetEmberlineCore().SetActiveListener(listenerBeforeTest.CStr());
        // Clearing the name makes a second call skip the restore, so a listener or display chosen
        // later is not overwritten.
        listenerBeforeTest = String();
        cv_api_t* api = Framework_GetEngineApi();
        // A width above 0 is taken as the sign that StartTest really saved a display.
        if (api != nullptr && api->ReinitializeWithParameters != nullptr && displayBeforeTest.width > 0)
        {
            api->ReinitializeWithParameters(&displayBeforeTest);
        }
    }
}

void ScreenPerformanceTests::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr || strcmp(key, "SubmitResultsOnline") != 0)
    {
        return;
    }
    PerfLogger& logger = GetPerfLogger();
    // Any other answer, null included, sends nothing. The logger is reset either way, and only
    // after sending, because the reset comes at the cost of the recorded run.
    if (value != nullptr && strcmp(value, "Yes") == 0)
    {
        logger.SendResult();
    }
    logger.Reset();
    EndTest();
    // Back where the test was started, the benchmark stage left.
    GetScreenManager().SwitchScreen("MainMenu,Editors,PerformanceTests");
}

// Turns each pair of digits into one byte: "4142" becomes "AB". An odd last digit counts as the
// high half, so "414" gives the bytes 0x41 and 0x40, which is "A@". Null text gives an empty
// string.
String ScreenPerformanceTests::HexDecode(const char* text)
{
    String decoded;
    size_t length = text != nullptr ? strlen(text) : 0;
    for (size_t i = 0; i < length; i += 2)
    {
        char c = (char)(HexDigit(text[i]) * 16 + (i + 1 < length ? HexDigit(text[i + 1]) : 0));
        // Zero bytes are dropped because callers read the result as a C string, which would end at
        // the first one. A pair without any valid digit decodes to 0 and vanishes too.
        if (c != 0)
        {
            decoded.Append(&c, 1);
        }
    }
    return decoded;
}

// Looks through "key=value" fields separated by semicolons and returns the value of the first
// match. The key must match the whole text before the first equals sign. An absent key gives an
// empty string.
String ScreenPerformanceTests::GetLineValue(const char* line, const char* key)
{
    int fields = CountFields(line, ';');
    for (int i = 0; i < fields; ++i)
    {
        String field = SplitField(line, ';', i);
        int equals = field.Find("=");
        // Fields without an equals sign, such as the START and END marks, are passed over.
        if (equals < 0 || !field.Substring(0, equals).Equals(key))
        {
            continue;
        }
        String rest = field.Substring(equals + 1, field.Length());
        // A value ends at a further equals sign: for "gpu=A=B" the result is "A".
        int next = rest.Find("=");
        return next >= 0 ? rest.Substring(0, next) : rest;
    }
    return String();
}

// Reads one result per line, laid out as stamp;name;hex text, where the hex text decodes to
// START;key=value fields;END. Lines that do not fit are skipped without a message and the rest are
// still read. Results are appended, so whatever the array already holds stays.
void ScreenPerformanceTests::ParseResults(const char* text, Array<PerformanceResult>* results)
{
    if (text == nullptr || results == nullptr)
    {
        return;
    }
    const char* line = text;
    while (*line != 0)
    {
        const char* newline = strchr(line, '\n');
        size_t length = newline != nullptr ? (size_t)(newline - line) : strlen(line);
        // A line of 512 or more characters is skipped whole instead of being cut, since a
        // shortened record could not be decoded completely.
        if (length < (size_t)kResultLineLimit)
        {
            String record(line, (int)length);
            // Semicolons inside the encoded part appear as hex digits, so a well-formed raw line
            // has exactly two separators.
            if (CountFields(record.CStr(), ';') == 3)
            {
                String stamp = SplitField(record.CStr(), ';', 0);
                String decoded = HexDecode(SplitField(record.CStr(), ';', 2).CStr());
                int n = decoded.Length();
                // Requiring both marks rejects a payload that was cut off. The length test must
                // come before strcmp, which would otherwise start reading before the beginning of
                // a short string.
                if (SplitField(decoded.CStr(), ';', 0).Equals("START") && n >= 4 &&
                    strcmp(decoded.CStr() + n - 4, ";END") == 0)
                {
                    String fpsText = GetLineValue(decoded.CStr(), "fps");
                    // A missing value becomes -1 and text that is no number becomes 0, so both
                    // fail the test below. A fraction is cut off: "59.8" counts as 59.
                    int fps = fpsText.IsEmpty() ? -1 : atoi(fpsText.CStr());
                    if (fps > 0)
                    {
                        PerformanceResult result;
                        result.name = SplitField(record.CStr(), ';', 1);
                        result.program_version = GetLineValue(decoded.CStr(), "program_version");
                        result.gpu = GetLineValue(decoded.CStr(), "gpu");
                        result.stage = GetLineValue(decoded.CStr(), "stage");
                        result.resolution = GetLineValue(decoded.CStr(), "resolution");
                        result.fps = fps;
                        // Drops the last nine characters of the stamp: one of 19 characters keeps
                        // its first 10, while one of nine or fewer is kept whole. Results whose
                        // shortened stamps agree can then share a bar.
                        result.time = stamp.Length() > 9 ? stamp.Substring(0, stamp.Length() - 9) : stamp;
                        results->Add(result);
                    }
                }
            }
        }
        // Steps over the newline, or lands on the terminating zero after a last line without one,
        // which ends the loop.
        line += length + (newline != nullptr ? 1 : 0);
    }
}

// Keeps the results of one stage and groups them by GPU, resolution and shortened stamp. Repeated
// runs with the same label thus end up averaged in a single bar.
void ScreenPerformanceTests::BuildChart(const char* stage, const Array<PerformanceResult>& results,
                                        PerformanceChart* chart)
{
    chart->Clear();
    chart->title = stage;
    chart->value_title = "Average FPS";
    chart->label_title = "GPU";
    for (const PerformanceResult& result : results)
    {
        // The stage is compared with the chart's title, so the title has to be set before this
        // loop.
        if (result.name.Equals("Emberline") && result.stage.Equals(chart->title.CStr()))
        {
            String label = String::Format("%s @ %s (%s)", result.gpu.CStr(), result.resolution.CStr(),
                                          result.time.CStr());
            chart->AddValue(label.CStr(), result.fps);
        }
    }
    // The order matters: sorting compares averages that exist only after the statistics are
    // computed.
    chart->ComputeStatistics();
    chart->SortByAverage();
}

// Runs on the worker thread. It works only on its own download and the engine's function table and
// leaves screens and popups to the main thread.
void ScreenPerformanceTests::DownloadThread(void* argument)
{
    Download* download = static_cast<Download*>(argument);
    cv_api_t* api = Framework_GetEngineApi();
    cv_byte_buffer_t* response = nullptr;
    if (api != nullptr && api->SendHTTPRequest != nullptr)
    {
        download->status = api->SendHTTPRequest(1, download->url.CStr(), "application/x-www-form-urlencoded",
                                                "", 0, &response, nullptr);
    }
    if (response != nullptr)
    {
        if (download->status == 200 && response->data != nullptr && response->size > 0 &&
            response->size < kResultsTextLimit)
        {
            // The bytes are copied out because the response buffer is given back to the engine
            // just below.
            download->text.Assign(reinterpret_cast<const char*>(response->data), (int)response->size);
        }
        if (api->FreeByteBuffer != nullptr)
        {
            api->FreeByteBuffer(response);
        }
    }
    // This must stay the last access to download: once the flag is set, Update may delete the
    // object at any moment.
    download->done = true;
}

void ScreenPerformanceTests::ShowChart(const char* stage)
{
    // One download at a time. Further clicks are ignored until Update has taken the current one.
    if (pending != nullptr)
    {
        return;
    }
    cv_api_t* api = Framework_GetEngineApi();
    cv_program_t* program = Framework_GetProgram();
    const char* base = api != nullptr && api->GetProgramParameter != nullptr
                           ? api->GetProgramParameter(kPerfResultsHostParameter)
                           : nullptr;
    String problem = program != nullptr ? PerfResultsAddressProblem(base) : String("no program is running");
    if (!problem.IsEmpty())
    {
        CV_Core_Log(CV_LOG_WARNING, "No usable performance results address ('%s').", kPerfResultsHostParameter);
        GetEmberlineCore().ShowPopup(
            "Results Chart",
            String::Format("There are no results to show: %s ('%s' in prog.xml).", problem.CStr(),
                           kPerfResultsHostParameter)
                .CStr(),
            "OK", nullptr, nullptr);
        return;
    }
    String address(base);
    // Removes every trailing slash before the path is appended, so "base//" becomes "base".
    while (address.Length() > 0 && address[address.Length() - 1] == '/')
    {
        address = address.Substring(0, address.Length() - 1);
    }
    Download* download = new Download();
    download->stage = stage;
    download->url =
        String::Format("%s%s?command=access&program_id=%s", address.CStr(), kPerfLoggerPath, program->id);
    // The answer may take long: the main thread goes on and Update builds the chart once it is in.
    if (api->threading == nullptr || api->threading->CreateThread == nullptr ||
        api->threading->CreateThread("PerfResults", DownloadThread, download, 0) == 0)
    {
        // No worker took over the object, so it is still owned here. As pending stays null, the
        // next click can try again.
        delete download;
        return;
    }
    // The worker gets the object as its argument and does not read pending, so setting it after
    // the thread has started is early enough for the next Update.
    pending = download;
}

void ScreenPerformanceTests::Update(float)
{
    Editor_UpdateHidesScreensBelow(this);
    if (pending != nullptr && pending->done.load())
    {
        Download* download = pending;
        // Cleared before the result is handled, so that the screen is ready for a new request
        // while the old object is finished off through the local pointer.
        pending = nullptr;
        OnResultsDownloaded(download->stage.CStr(), download->status, download->text.CStr());
        // Deleted only now because the handler was given pointers into the strings of this object.
        delete download;
    }
}

// Runs on the main thread, called by Update, so it may open popups and screens. It ends in exactly
// one of a failure popup, a popup saying there is nothing for this stage, or the chart screen.
void ScreenPerformanceTests::OnResultsDownloaded(const char* stage, int status, const char* text)
{
    if (status != 200)
    {
        GetEmberlineCore().ShowPopup(
            "Results Chart",
            String::Format("There are no results to show: the results database could not be read (status %d).",
                           status)
                .CStr(),
            "OK", nullptr, nullptr);
        return;
    }
    Array<PerformanceResult> results;
    results.SetCapacity(32);
    ParseResults(text, &results);
    PerformanceChart chart;
    BuildChart(stage, results, &chart);
    if (chart.entries.Count() == 0)
    {
        GetEmberlineCore().ShowPopup(
            "Results Chart",
            String::Format("There are no results for '%s' yet.", stage != nullptr ? stage : "").CStr(), "OK",
            nullptr, nullptr);
        return;
    }
    if (s_chart != nullptr)
    {
        // The chart is a local object, so its contents must be turned into components before this
        // function returns.
        s_chart->FillChart(chart);
        GetScreenManager().PushScreen(s_chart, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------

ScreenPerformanceChart::ScreenPerformanceChart()
{
    SetName("PerformanceChart");
}

bool ScreenPerformanceChart::Preload()
{
    Editor_PreloadScreen(this);
    return true;
}

void ScreenPerformanceTests::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenPerformanceChart::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenPerformanceChart::Update(float)
{
    Editor_UpdateHidesScreensBelow(this);
}

void ScreenPerformanceChart::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenPerformanceChart::OnClick(UIComp* comp)
{
    // A click on the component named "fader" closes the chart just as the Back button does.
    if (comp != nullptr && (comp->name.Equals("Back") || comp->name.Equals("fader")))
    {
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    return false;
}

// Builds one row per entry: a marker under ValueAligner holds the label text and the bar, and the
// bar in turn holds the number. It expects a chart whose statistics are computed, in the order the
// rows should appear.
void ScreenPerformanceChart::FillChart(const PerformanceChart& chart)
{
    if (uiSet == nullptr)
    {
        return;
    }
    // Takes away the rows of the chart shown before; without this, new rows would be added to the
    // old ones.
    uiSet->RemoveDynamicComps();
    ScreenManager& manager = GetScreenManager();
    ScreenManager::SetCompText(GetComp("ChartTitle"), "%s", chart.title.CStr());
    ScreenManager::SetCompText(GetComp("TitleId"), "%s", chart.label_title.CStr());
    ScreenManager::SetCompText(GetComp("TitleValue"), "%s", chart.value_title.CStr());
    UIComp* group = GetComp("TitleGroup");
    UIComp* titleId = GetComp("TitleId");
    UIComp* titleValue = GetComp("TitleValue");
    UIComp* aligner = GetComp("ValueAligner");
    UIComp* textTemplate = manager.GetTemplate("EditorSmallTextbox");
    for (int i = 0; i < chart.entries.Count(); ++i)
    {
        const PerformanceChartEntry* entry = chart.entries[i];
        UIComp* marker = manager.CreateComponentAtPosition(this, "MARKER", 0, 0);
        if (marker == nullptr)
        {
            // Without a marker the row has no parent, so filling stops here. A missing label or
            // number only leaves out that text, and a missing bar skips the rest of its row.
            break;
        }
        marker->name = String::Format("value_%d", i);
        marker->save_to_ui_xml = false;
        marker->parent = aligner;
        marker->align = 4;
        // Rows take their size from the title group, so that they match the heading laid out in
        // the screen.
        CopyProperty(marker, group, "marker.area_width");
        CopyProperty(marker, group, "marker.area_height");

        UIComp* id = manager.CreateComponentAtPosition(this, "TEXTBOX", 0, 0);
        if (id != nullptr)
        {
            if (textTemplate != nullptr)
            {
                // The template is applied first so that the position, alignment and scale set
                // below have the last word.
                manager.ChangeComponentInheritTemplate(id, textTemplate);
            }
            id->name = String::Format("value_%d_id", i);
            id->save_to_ui_xml = false;
            if (titleId != nullptr)
            {
                id->position.x = titleId->position.x;
                id->position.y = titleId->position.y;
                id->align = titleId->align;
            }
            CopyProperty(id, titleId, "textbox.textbox_width");
            CopyProperty(id, titleId, "textbox.text_align");
            CopyProperty(id, titleId, "textbox.fit_inside_textbox");
            id->localize = false;
            id->scale = 1;
            id->parent = marker;
            ScreenManager::SetCompText(id, "%s", entry->label.CStr());
        }

        UIComp* bar = manager.CreateComponentAtPosition(this, "RECTANGLE", 0, 0);
        if (bar == nullptr)
        {
            continue;
        }
        bar->save_to_ui_xml = false;
        if (titleValue != nullptr)
        {
            bar->position = titleValue->position;
        }
        bar->localize = false;
        bar->parent = marker;
        bar->align = 4;
        float full = titleValue != nullptr ? titleValue->width_before_scaling : 0.0f;
        // Bars are scaled by the highest single value, not the highest average. With a full width
        // of 300, a maximum of 120 and an average of 60 the bar is 150 wide. A maximum of 0 gives
        // width 0 instead of a division by zero.
        float width = chart.maximum > 0 ? full * (float)entry->average / (float)chart.maximum : 0.0f;
        bar->SetPropertyValueFromString("rectangle.width", String::Format("%g", (double)width).CStr());
        bar->SetPropertyValueFromString("rectangle.height", "16");
        // The layout has to be brought up to date here because the number below is placed using
        // the bar's measured width and height.
        bar->UpdateLayout();

        UIComp* value = manager.CreateComponentAtPosition(this, "TEXTBOX", 0, 0);
        if (value != nullptr)
        {
            if (textTemplate != nullptr)
            {
                manager.ChangeComponentInheritTemplate(value, textTemplate);
            }
            value->name = String::Format("value_%d_value", i);
            value->save_to_ui_xml = false;
            // The position is a fraction of the bar's size, so 1.0 is its right edge. For a width
            // of 200, 5 / 200 + 1 = 1.025 puts the number 5 units past the end. A bar without
            // width uses 1.0 and avoids the division.
            value->position.x =
                bar->width_before_scaling > 0 ? 5.0f / bar->width_before_scaling + 1.0f : 1.0f;
            value->position.y = bar->height_before_scaling > 0 ? 2.0f / bar->height_before_scaling : 0.0f;
            value->localize = false;
            value->align = 4;
            value->scale = 1;
            value->parent = bar;
            ScreenManager::SetCompText(value, "%d", entry->average);
        }
    }
    uiSet->RefreshComps();
}

// ---------------------------------------------------------------------------------------------------------

void Diagnostics_CreatePerformanceScreens()
{
    // Both screens are created together, so testing one pointer is enough, and a repeated call
    // keeps the existing pair.
    if (s_tests == nullptr)
    {
        s_tests = new ScreenPerformanceTests();
        s_chart = new ScreenPerformanceChart();
    }
}

void ScreenPerformanceTests::OnBackAction()
{
    // Goes through the Back component instead of popping the screen here, so that leaving is
    // handled in one place, OnClick.
    Editor_ClickComp(this, "Back");
}
