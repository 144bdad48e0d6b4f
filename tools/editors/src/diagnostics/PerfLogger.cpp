#include "editors/diagnostics/PerfLogger.h"

#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "editors/diagnostics/ActorAIPerformanceTestRunner.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

const char* const kPerfResultsHostParameter = "perf_results_host";
const char* const kPerfLoggerPath = "/cv-log/perf-logger.php";

String PerfResultsAddressProblem(const char* address)
{
    if (address == nullptr || address[0] == 0)
    {
        return String("no results database is configured");
    }
    if (strncmp(address, "http://", 7) != 0)
    {
        // The engine's HTTP client speaks plain HTTP only.
        return String::Format("the results address '%s' is not an http:// address", address);
    }
    return String();
}

namespace
{
void (*s_startStageGame)(Stage* stage) = nullptr;
void (*s_updateStage)(Stage* stage, float dt) = nullptr;
int (*s_handleInputEvent)(cv_event_t* event) = nullptr;

uint32_t Now()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr && api->GetTime != nullptr ? api->GetTime() : 0;
}

const char* CallExtension(const char* name, const char* parameter)
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
}

void StartStageGame(Stage* stage)
{
    if (s_startStageGame != nullptr)
    {
        s_startStageGame(stage);
    }
    PerfLogger_OnStageGameStart(stage);
}

void UpdateStage(Stage* stage, float dt)
{
    if (s_updateStage != nullptr)
    {
        s_updateStage(stage, dt);
    }
    PerfLogger& logger = GetPerfLogger();
    if (logger.stage == stage)
    {
        logger.Update();
    }
}

int HandleInputEvent(cv_event_t* event)
{
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                          ? screens.GetTopScreenName()
                          : nullptr;
    if (event != nullptr && top != nullptr && strcmp(top, "Stage") == 0)
    {
        PerfLogger_OnLevelInput((int)event->type);
    }
    return s_handleInputEvent != nullptr ? s_handleInputEvent(event) : 0;
}

float SecondsLeft()
{
    return GetPerfLogger().GetTimeLeft();
}

bool IsUrlSafe(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

String UrlEncode(const char* text)
{
    String out;
    for (const char* c = text; *c != 0; ++c)
    {
        if (IsUrlSafe(*c))
        {
            out.Append(c, 1);
        }
        else
        {
            out.AppendFormat("%%%02X", (unsigned)(unsigned char)*c);
        }
    }
    return out;
}
} // namespace

PerfLogger& GetPerfLogger()
{
    static PerfLogger logger;
    return logger;
}

bool& PerfLogger_Requested()
{
    static bool requested = false;
    return requested;
}

void PerfLogger_InstallHooks()
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    if (hooks.world.StartStageGame != StartStageGame)
    {
        s_startStageGame = hooks.world.StartStageGame;
        hooks.world.StartStageGame = StartStageGame;
    }
    if (hooks.world.UpdateStage != UpdateStage)
    {
        s_updateStage = hooks.world.UpdateStage;
        hooks.world.UpdateStage = UpdateStage;
    }
    if (hooks.screens.HandleInputEvent != HandleInputEvent)
    {
        s_handleInputEvent = hooks.screens.HandleInputEvent;
        hooks.screens.HandleInputEvent = HandleInputEvent;
    }
    hooks.screens.GetPerformanceTestSecondsLeft = SecondsLeft;
    // Before the benchmark stage loads its actor types.
    ActorAIPerformanceTestRunner_Register();
}

void PerfLogger_OnStageGameStart(Stage* stage)
{
    bool& requested = PerfLogger_Requested();
    bool wasRequested = requested;
    requested = false;
    if (wasRequested)
    {
        PerfLogger& logger = GetPerfLogger();
        logger.Start("FirstSeconds", 0.5f, 20.0f);
        logger.stage = stage;
    }
}

void PerfLogger_OnLevelInput(int eventType)
{
    PerfLogger& logger = GetPerfLogger();
    if ((logger.state == PERF_WARMING_UP || logger.state == PERF_MEASURING) &&
        (eventType == CV_EVENT_POINTER_PRESSED || eventType == CV_EVENT_KEY_DOWN ||
         eventType == CV_EVENT_FOCUS))
    {
        logger.interfered = true;
    }
}

// ---------------------------------------------------------------------------------------------------------

void PerfLogger::Start(const char* measurementName, float warmUpSeconds, float durationSeconds)
{
    if (state != PERF_IDLE)
    {
        return;
    }
    interfered = false;
    name = measurementName;
    phase_start = Now();
    warm_up = (int)(warmUpSeconds * 1000.0f);
    duration = (int)(durationSeconds * 1000.0f);
    frames = 0;
    state = PERF_WARMING_UP;
}

void PerfLogger::Update()
{
    uint32_t now = Now();
    if (state == PERF_WARMING_UP)
    {
        if ((int64_t)now - (int64_t)phase_start >= warm_up)
        {
            state = PERF_MEASURING;
            phase_start = now;
            frames = 0;
        }
    }
    else if (state == PERF_MEASURING)
    {
        ++frames;
        if ((int64_t)now - (int64_t)phase_start > duration)
        {
            Finish();
        }
    }
}

float PerfLogger::GetTimeLeft() const
{
    float left = (float)((int64_t)duration + (int64_t)phase_start - (int64_t)Now()) * 0.001f;
    return left > 0.0f ? left : 0.0f;
}

int PerfLogger::GetFrameRate() const
{
    int64_t span = (int64_t)end - (int64_t)phase_start;
    return span > 0 ? (int)((double)frames * 1000.0 / (double)span) : 0;
}

String PerfLogger::GetResultText(const char* gpu, int width, int height) const
{
    String text;
    if (interfered)
    {
        text.Append("Result compromised, try not interfere with the testing.\n\n");
        text.AppendFormat("RESULT: %d FPS\n\n", GetFrameRate());
        text.Append("Not sending result to database.");
    }
    else
    {
        text.AppendFormat("RESULT: %d FPS\n\n", GetFrameRate());
        text.AppendFormat("Resolution: %dx%d\n", width, height);
        text.AppendFormat("GPU: '%s'\n\n", gpu != nullptr ? gpu : "");
        text.Append("Send the result to Vexlor online database?");
    }
    return text;
}

void PerfLogger::Finish()
{
    if (state != PERF_MEASURING)
    {
        return;
    }
    state = PERF_FINISHED;
    end = Now();
    if (stage != nullptr)
    {
        stage->SetPaused(true);
    }
    const char* gpu = CallExtension("PlatformInfo", "GPUDesc");
    cv_program_t* program = Framework_GetProgram();
    String text = GetResultText(gpu, program != nullptr ? program->parameters.width : 0,
                                program != nullptr ? program->parameters.height : 0);
    GetEmberlineCore().ShowPopup("Measurement", text.CStr(), GetResultButtons(),
                                 Screen::FindScreen("PerformanceTests"), "SubmitResultsOnline");
}

void PerfLogger::SendResult()
{
    if (state != PERF_FINISHED)
    {
        return;
    }
    state = PERF_IDLE;
    int fps = GetFrameRate();
    String text = String::Format("RESULT: %d FPS\n\n", fps);
    // The popup says what happened: the request's own outcome comes later, on the console.
    text.Append(StartUpload(fps).CStr());
    GetEmberlineCore().ShowPopup("Measurement", text.CStr(), "OK", Screen::FindScreen("PerformanceTests"),
                                 "TestRan");
}

String PerfLogger::StartUpload(int fps)
{
    // A compromised result is never sent.
    if (interfered)
    {
        return "The result was not sent: the test was interfered with.";
    }
    cv_api_t* api = Framework_GetEngineApi();
    cv_program_t* program = Framework_GetProgram();
    PerfUploadRecord* record = new PerfUploadRecord();
    record->stage = stage != nullptr ? stage->name : String();
    record->fps = fps;
    record->gpu = CallExtension("PlatformInfo", "GPUDesc");
    if (program != nullptr)
    {
        record->programId = program->id;
        record->programTitle = program->title;
        record->programVersion = program->version;
        record->width = program->parameters.width;
        record->height = program->parameters.height;
    }
    record->baseAddress = api != nullptr && api->GetProgramParameter != nullptr
                              ? api->GetProgramParameter(kPerfResultsHostParameter)
                              : nullptr;
    String problem = PerfResultsAddressProblem(record->baseAddress.CStr());
    if (!problem.IsEmpty())
    {
        CV_Core_Log(CV_LOG_WARNING, "No usable performance results address ('%s'); the result is not sent.",
                    kPerfResultsHostParameter);
        delete record;
        return String::Format("The result was not sent: %s.", problem.CStr());
    }
    // The request waits on the network: never on the main thread.
    if (api == nullptr || api->threading == nullptr || api->threading->CreateThread == nullptr ||
        api->threading->CreateThread("PerfLogger", UploadThread, record, 0) == 0)
    {
        CV_Core_Log(CV_LOG_WARNING, "Unable to start the PerfLogger thread; the result is not sent.");
        delete record;
        return "The result was not sent: the upload could not be started.";
    }
    return "The result is being sent to Vexlor online database. You can browse the results in Performance "
           "Tests screen.";
}

String PerfLogger::CleanGpuText(const char* text)
{
    String clean;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c)
    {
        if (strchr("\"'?:;&", *c) == nullptr)
        {
            clean.Append(c, 1);
        }
    }
    return clean;
}

String PerfLogger::BuildResultLine(const PerfUploadRecord& record)
{
    String line("START;");
    line.AppendFormat("program_title=%s;", record.programTitle.CStr());
    line.AppendFormat("program_version=%s;", record.programVersion.CStr());
    line.AppendFormat("gpu=%s;", CleanGpuText(record.gpu.CStr()).CStr());
    line.AppendFormat("stage=%s;", record.stage.CStr());
    line.AppendFormat("fps=%d;", record.fps);
    line.AppendFormat("resolution=%dx%d;", record.width, record.height);
    line.Append("END");
    return line;
}

String PerfLogger::HexEncode(const char* text)
{
    String hex;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c)
    {
        hex.AppendFormat("%02x", (unsigned)(unsigned char)*c);
    }
    return hex;
}

String PerfLogger::BuildUploadUrl(const PerfUploadRecord& record)
{
    String base = record.baseAddress;
    while (base.Length() > 0 && base[base.Length() - 1] == '/')
    {
        base = base.Substring(0, base.Length() - 1);
    }
    String line = BuildResultLine(record);
    return String::Format("%s%s?command=log&program_id=%s&line=%s", base.CStr(), kPerfLoggerPath,
                          UrlEncode(record.programId.CStr()).CStr(), HexEncode(line.CStr()).CStr());
}

void PerfLogger::UploadThread(void* argument)
{
    PerfUploadRecord* record = static_cast<PerfUploadRecord*>(argument);
    if (record == nullptr)
    {
        return;
    }
    String url = BuildUploadUrl(*record);
    cv_api_t* api = Framework_GetEngineApi();
    cv_byte_buffer_t* response = nullptr;
    int status = 0;
    if (api != nullptr && api->SendHTTPRequest != nullptr)
    {
        status = api->SendHTTPRequest(1, url.CStr(), "application/x-www-form-urlencoded", "", 0, &response,
                                      nullptr);
    }
    CV_Core_DeveloperPrint("Logger result %d", status);
    // The console takes lines from any thread.
    String outcome =
        status >= 200 && status < 300
            ? String("The performance result has been sent.")
            : String::Format("The performance result could not be sent (HTTP status %d).", status);
    GetEmberlineCore().GetConsole().AddLine(0, outcome.CStr(), 4.0f);
    if (response != nullptr && api->FreeByteBuffer != nullptr)
    {
        api->FreeByteBuffer(response);
    }
    delete record;
}
