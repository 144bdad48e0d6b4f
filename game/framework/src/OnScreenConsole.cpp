// The on-screen developer console of the framework core.
#include "framework/OnScreenConsole.h"

#include "framework/FrameworkApi.h"

namespace
{
const float kLineHeight = 14.0f;
const float kMargin = 8.0f;
} // namespace

void OnScreenConsole::Initialize()
{
    cv_threading_api_t* threading = Framework_GetEngineApi()->threading;
    if (mutex == nullptr && threading != nullptr)
    {
        mutex = threading->GetMutex("EB_Console");
    }
}

void OnScreenConsole::Lock()
{
    if (mutex != nullptr)
    {
        Framework_GetEngineApi()->threading->LockMutex(mutex);
    }
}

void OnScreenConsole::Unlock()
{
    if (mutex != nullptr)
    {
        Framework_GetEngineApi()->threading->UnlockMutex(mutex);
    }
}

void OnScreenConsole::AddLine(const char* text, float seconds)
{
    Line line;
    line.text.Assign(text != nullptr ? text : "");
    line.secondsLeft = seconds;
    Lock();
    lines.Add(line);
    Unlock();
}

void OnScreenConsole::Update(float dt)
{
    Lock();
    for (int i = lines.Count() - 1; i >= 0; --i)
    {
        lines[i].secondsLeft -= dt;
        if (lines[i].secondsLeft <= 0.0f)
        {
            lines.RemoveAt(i);
        }
    }
    Unlock();
}

void OnScreenConsole::Draw()
{
    cv_graphics_api_t* graphics = Framework_GetEngineApi()->graphics;
    if (graphics == nullptr)
    {
        return;
    }
    Lock();
    // Asked once: a missing font would otherwise be reported every frame.
    if (lines.Count() > 0 && !fontRequested)
    {
        fontRequested = true;
        font = graphics->GetFont("editor/ui/fonts/small.qfn");
    }
    for (int i = 0; i < lines.Count() && font != nullptr; ++i)
    {
        float x = kMargin;
        float y = kMargin + kLineHeight * (float)i;
        graphics->DrawText(font, &x, &y, "%s", lines[i].text.CStr());
    }
    Unlock();
}

void OnScreenConsole::Clear()
{
    Lock();
    lines.Free();
    Unlock();
}

const char* OnScreenConsole::GetLineText(int index) const
{
    return index >= 0 && index < lines.Count() ? lines[index].text.CStr() : nullptr;
}
