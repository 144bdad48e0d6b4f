// The program the engine hosts. Until the game's own descriptor is linked in, this one stands in for it
// and behaves like the engine's default program: a plain green screen.
#include <cstring>

#include "EmberlineHost.h"
#include "cv/Core.h"
#include "cv/cv_api.h"

namespace
{
cv_program_t s_program;

int ProgramInit()
{
    return 1;
}

void ProgramShutdown() {}

void ProgramUpdate(float) {}

void ProgramDraw(float)
{
    cv_graphics_api_t* graphics = CVI_GetApi()->graphics;
    if (graphics == nullptr || graphics->ClearRGB == nullptr)
    {
        return;
    }
    graphics->ClearRGB(0.0f, 1.0f, 0.0f);
}

int ProgramEvent(cv_event_t*)
{
    return 0;
}
} // namespace

cv_program_t* EmberlineGetProgram()
{
    memset(&s_program, 0, sizeof(s_program));
    s_program.interface_version = CV_INTERFACE_VERSION;
    s_program.Init = ProgramInit;
    s_program.Shutdown = ProgramShutdown;
    s_program.Update = ProgramUpdate;
    s_program.Draw = ProgramDraw;
    s_program.Event = ProgramEvent;
    return &s_program;
}
