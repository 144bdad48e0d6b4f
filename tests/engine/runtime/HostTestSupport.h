// Fixture of the engine host tests: a recording program and a fake renderer whose stack depths the
// program's draw can move, on top of the core fixture.
#pragma once

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/Input.h"

namespace cvtest
{
// Lets a test drive engine frames and see which program callbacks ran, in what order and with
// which time steps. The program and renderer callbacks are plain functions without captures, so
// they share one HostRecord reached through Record(): tests set its inputs, and the callbacks
// append to its lists. HostFixture renews the record for each test, installs the fake renderer and
// the program, and marks the engine as initialised so that Frame can run at once.
struct HostRecord
{
    std::vector<std::string> calls;
    std::vector<float> updates;
    std::vector<float> draws;
    int initResult = 1;
    int depths[4] = {0, 0, 0, 0};
    int drawPushes = -1; // stack index the draw pushes onto; -1 none
    int paused = 0;      // the test module pauses the program
    std::vector<std::string> moduleCalls;
};

inline HostRecord& Record()
{
    // The static outlives a single test, so HostFixture assigns a fresh record in SetUp.
    static HostRecord record;
    return record;
}

inline cv_program_t* RecordingProgram()
{
    static cv_program_t program;
    // Every call returns the same object, wiped first: earlier pointers see the reset, and
    // callbacks not assigned below stay null.
    memset(&program, 0, sizeof(program));
    program.interface_version = CV_INTERFACE_VERSION;
    snprintf(program.title, sizeof(program.title), "%s", "Test");
    snprintf(program.version, sizeof(program.version), "%s", "1.2");
    program.Init = []()
    {
        Record().calls.push_back("Init");
        // A test chooses what Init reports by changing initResult before the engine calls it.
        return Record().initResult;
    };
    program.Update = [](float dt)
    {
        Record().calls.push_back("Update");
        Record().updates.push_back(dt);
    };
    program.Draw = [](float dt)
    {
        Record().calls.push_back("Draw");
        Record().draws.push_back(dt);
        if (Record().drawPushes >= 0)
        {
            // With drawPushes at 2, the first draw raises depths[2] from 0 to 1, and the fake
            // renderer then reports that depth. The index must be 0 to 3, as nothing checks it
            // here.
            ++Record().depths[Record().drawPushes];
        }
    };
    program.Event = [](cv_event_t* event)
    {
        // The type number is part of the entry, so an event of type 3 is recorded as "Event 3".
        Record().calls.push_back("Event " + std::to_string(event->type));
        return 0;
    };
    program.Shutdown = []() { Record().calls.push_back("Shutdown"); };
    return &program;
}

inline void InstallFakeRenderer()
{
    cv_renderer_hooks_t renderer = {};
    renderer.Create = []() { return true; };
    renderer.Initialize = []() { return true; };
    renderer.IsReady = []() { return true; };
    renderer.GetStackDepths = [](int depths[4])
    {
        for (int i = 0; i < 4; ++i)
        {
            depths[i] = Record().depths[i];
        }
    };
    CVI_SetRendererHooks(&renderer);
}

// The engine as after window and graphics initialisation, with the recording program current and the log
// recording lines in memory.
class HostFixture : public CoreFixture
{
  protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        Record() = HostRecord();
        memset(&g_cvRun, 0, sizeof(g_cvRun));
        CVI_ResetDisplayState();
        InstallFakeRenderer();
        CVI_CreateRendererImplementation();
        OpenLog(false, 0, false);
        program = RecordingProgram();
        CVI_SetCurrentProgram(program);
        g_cvRun.engine_initialized = 1;
        g_cvRun.platform_supplies_step = 1;
        CVI_SetInputEngineInitialized(true);
    }

    void TearDown() override
    {
        CVI_ShutdownExtensionModules();
        CVI_ClearExtensionModuleFactories();
        CVI_DestroyRendererImplementation();
        CVI_SetRendererHooks(nullptr);
        CVI_SetServiceHooks(nullptr);
        CVI_SetPlatformServices(nullptr);
        CVI_SetInputEngineInitialized(false);
        CVI_ResetInputState();
        memset(&g_cvRun, 0, sizeof(g_cvRun));
        CVI_ResetDisplayState();
        // The base goes last, so the calls above still run with the engine's mutexes and threading
        // in place.
        CoreFixture::TearDown();
    }

    void Frame(float step)
    {
        // CVI_RunFrame takes no argument, so the step is handed over through the shared run state.
        g_cvRun.frame_step = step;
        CVI_RunFrame();
    }

    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : HistoryTexts())
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    cv_program_t* program = nullptr;
};
} // namespace cvtest
