// The root table slots the shell answers, and the screen clears it offers before the graphics layer does.
#include "cv/ContextImpLinux.h"
#include "cv/PlatformLinux.h"
#include "cv/cv_api.h"

namespace
{
void ClearRGB(float r, float g, float b)
{
    CVI_GetContextImpLinux()->ClearColor(r, g, b, 1.0f);
}

void ClearRGBA(float r, float g, float b, float a)
{
    CVI_GetContextImpLinux()->ClearColor(r, g, b, a);
}
} // namespace

void CVI_PlatformFillApi(cv_api_t* api)
{
    if (api == nullptr)
    {
        return;
    }
    api->GetRandomSeed = CV_Core_GetRandomSeed;
    api->SetMouseCursor = CV_Core_SetMouseCursor;
}

void CVI_PlatformFillGraphicsPlaceholders(cv_graphics_api_t* graphics)
{
    if (graphics == nullptr)
    {
        return;
    }
    graphics->ClearRGB = ClearRGB;
    graphics->ClearRGBA = ClearRGBA;
}
