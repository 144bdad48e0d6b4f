// On-screen control layouts: the input split at the first NUL into "virtual-controls.xml" of a temporary
// content folder and a touch script (4 bytes a touch: kind, finger, x, y). The layout is loaded, the touches
// are played over its controls on a 1280x720 screen with the clock running, and every control is asked
// whether it is held and how far its stick is pushed, then moved, scaled, disabled and reset.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "../TempContent.h"
#include "cv/DataManager.h"
#include "cv/Input.h"
#include "ui/UIContext.h"
#include "ui/input/VirtualControls.h"

namespace
{
const char kFile[] = "virtual-controls.xml";
std::string s_path;
uint32_t s_now = 1000;

uint32_t Clock()
{
    return s_now;
}

void Touch(VirtualControls& controls, const uint8_t* touch)
{
    static const uint32_t kinds[] = {CV_EVENT_POINTER_PRESSED, CV_EVENT_POINTER_MOVED,
                                     CV_EVENT_POINTER_RELEASED};
    cv_event_t event;
    memset(&event, 0, sizeof(event));
    event.type = kinds[touch[0] % 3];
    CV_EventSet<int8_t>(&event, CV_EVENT_AT_POINTER_INDEX, (int8_t)(touch[1] % 10 - 1));
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, touch[2] * 1280 / 255);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, touch[3] * 720 / 255);
    controls.HandleInputEvent(&event);
    s_now += (touch[0] >> 2) * 16;
    controls.Update(0.016f);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("virtual_controls");
    s_path = tempcontent::Native((std::string("res://") + kFile).c_str());
    UI_SetArea(1280, 720, 0.0f, 0.0f, 1280, 720);
    VirtualControls_SetClock(Clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t layoutSize = split != nullptr ? (size_t)(split - data) : size;
    tempcontent::Write(s_path, data, layoutSize);
    VirtualControls controls;
    controls.Load(kFile);
    controls.SetVisible(true, true);
    const uint8_t* script = split != nullptr ? split + 1 : nullptr;
    const size_t scriptSize = split != nullptr ? size - layoutSize - 1 : 0;
    for (size_t at = 0; script != nullptr && at + 4 <= scriptSize && at < 4 * 256; at += 4)
    {
        Touch(controls, script + at);
    }
    for (int i = 0; i < controls.GetNumberOfControls(); ++i)
    {
        const std::string name = controls.GetControl(i)->name.CStr();
        if (controls.FindControl(name.c_str()) == nullptr)
        {
            __builtin_trap();
        }
        controls.IsControlPressed(name.c_str());
        float x = 0.0f, y = 0.0f;
        controls.GetStickVector(name.c_str(), &x, &y);
        controls.GetControlPosition(name.c_str(), &x, &y);
        controls.SetStickDeadZone(name.c_str(), 0.5f);
        controls.SetControlHighlighted(name.c_str(), true);
        controls.SetControlDoubleClickEnabled(name.c_str(), false);
        controls.SetControlEnabled(name.c_str(), false);
    }
    controls.SetButtonScale(1.5f);
    controls.SetMovableSticks(false);
    const uint8_t release[4] = {2, 1, 128, 128};
    Touch(controls, release);
    controls.ResetControlPositions();
    controls.Reset();
    controls.Clear();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    return 0;
}
