// Intro files: arbitrary bytes read as an intro database, its scenes, objects and events built by the intro
// screen and played for a while, every scene ended in turn. No graphics or sound: names resolve to nothing.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "cv/DataManager.h"
#include "framework/FrameworkApi.h"
#include "framework/ScreenIntro.h"

namespace
{
int Report(int, const char*, ...)
{
    return 0;
}

ScreenIntro* s_intro = nullptr;
} // namespace

// The screen and the engine stand-in live for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static cv_api_t api = {};
    api.Report = Report;
    Framework_SetEngineApi(&api);
    s_intro = new ScreenIntro();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("intros/fuzz.xml");
    if (!database.LoadFromMemory(data, size))
    {
        return 0;
    }
    s_intro->currentScene = 0;
    s_intro->LoadScenes(&database);
    s_intro->sceneCount = s_intro->scenes.Count();
    s_intro->running = true;
    for (int scene = 0; scene < s_intro->scenes.Count() && scene < 8; ++scene)
    {
        s_intro->currentScene = scene;
        for (int step = 0; step < 200; ++step)
        {
            s_intro->Update(0.05f);
        }
    }
    s_intro->running = false;
    s_intro->FreeScenes();
    return 0;
}
