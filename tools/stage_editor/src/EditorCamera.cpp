// The editor camera eases the stage's main camera toward a target that drags, keys, the wheel and orbits
// move.
#include "stage_editor/EditorCamera.h"

#include <cmath>
#include <cstring>

#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
bool KeyHeld(int index)
{
    return CV_Core_GetKeyState(index) != 0;
}

// A delta from the platform's mouse reader; warps count as no motion.
float MouseDelta(int key)
{
    // The key slot holds a signed count here rather than a held state, hence the cast before the
    // conversion to float.
    float delta = (float)(int32_t)CV_Core_GetKeyState(key);
    return fabsf(delta) > kEditorMaxMouseDelta ? 0.0f : delta;
}
} // namespace

// Null without a stage, or when its main camera is not an SOCamera; callers have to check.
SOCamera* GetEditorMainCamera()
{
    Stage* stage = GetCurrentStage();
    return stage != nullptr ? dynamic_cast<SOCamera*>(stage->GetMainCamera()) : nullptr;
}

// Ends any drag or orbit and makes the camera's present position the target, so Update has nothing
// left to ease toward.
void EditorCamera::Stop()
{
    dragging = false;
    orbiting = false;
    SOCamera* camera = GetEditorMainCamera();
    targetPosition = camera != nullptr ? camera->transform.position : Vector3{};
}

void EditorCamera::Update(float dt)
{
    // While SPACE is held only the target and the angles are set; the glide to the centre starts
    // once the key is up.
    if (KeyHeld(EDITOR_KEY_SPACE))
    {
        CenterStage();
        return;
    }
    Stage* stage = GetCurrentStage();
    SOCamera* camera = GetEditorMainCamera();
    if (stage == nullptr || camera == nullptr)
    {
        return;
    }
    // The share of the old position that is kept, halving about every 0.043 seconds whatever the
    // frame rate. At 60 frames a second k is about 0.76, so each frame covers some 24% of the
    // remaining way. With dt 0 it is 1 and the camera stays put.
    float k = powf(2.0f, -23.253496f * dt);
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    Vector3 current = camera->transform.position;
    if (k < 1.0f)
    {
        stage->SetObjectPosition(camera, V3Add(V3Scale(current, k), V3Scale(targetPosition, 1.0f - k)));
    }
    UpdateOrbit(dt);

    if (dragging)
    {
        // The target is worked out from where the drag began, not added up move by move, so errors
        // do not build up. Start minus current moves the camera against the pointer, which makes
        // the stage follow it.
        Vector3 p0 = camera->ScreenToWorld(dragStartScreen[0], dragStartScreen[1]);
        Vector3 p1 = camera->ScreenToWorld(dragCurrentScreen[0], dragCurrentScreen[1]);
        targetPosition = V3Add(dragStartCamera, V3Scale(V3Sub(p0, p1), 3.55f));
        return;
    }
    // Height above the ground is negative z, so this comes out positive and grows with height: at
    // z -1600 the keys move the target 800 units per second.
    float a = -0.5f * dt * targetPosition.z;
    if (KeyHeld(EDITOR_KEY_RIGHT))
    {
        targetPosition.x += a;
    }
    if (KeyHeld(EDITOR_KEY_LEFT))
    {
        targetPosition.x -= a;
    }
    if (KeyHeld(EDITOR_KEY_UP))
    {
        targetPosition.y -= a;
    }
    if (KeyHeld(EDITOR_KEY_DOWN))
    {
        targetPosition.y += a;
    }
}

// Turns the camera around the focus point while SHIFT and the middle button are held, by moving
// the target that Update eases toward. While the application is inactive the orbit is neither
// advanced nor ended.
void EditorCamera::UpdateOrbit(float)
{
    bool active = GetScreenManager().applicationActive;
    if (!KeyHeld(EDITOR_KEY_MOUSE_MIDDLE))
    {
        if (active)
        {
            orbiting = false;
        }
        return;
    }
    if (!active)
    {
        return;
    }
    if (!KeyHeld(EDITOR_KEY_SHIFT))
    {
        orbiting = false;
        return;
    }
    Stage* stage = GetCurrentStage();
    SOCamera* camera = GetEditorMainCamera();
    if (stage == nullptr || camera == nullptr)
    {
        return;
    }
    if (orbiting)
    {
        CV_Core_CallExtension("ReadMouseDelta", nullptr);
    }
    else
    {
        orbiting = true;
        orbitPivot = GetStageEditorFocusPoint();
        orbitStartCamera = camera->transform.position;
        orbitYaw = 0.0f;
        orbitPitch = 0.0f;
        // This first reading is thrown away by zeroing both slots, so motion from before the orbit
        // does not make the camera jump.
        CV_Core_CallExtension("ReadMouseDelta", nullptr);
        CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_X, 0);
        CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_Y, 0);
    }
    orbitYaw += 0.002f * MouseDelta(EDITOR_KEY_MOUSE_DELTA_X);
    orbitPitch += 0.002f * MouseDelta(EDITOR_KEY_MOUSE_DELTA_Y);
    orbitPitch = orbitPitch < -kEditorPitchLimit
                     ? -kEditorPitchLimit
                     : (orbitPitch > kEditorPitchLimit ? kEditorPitchLimit : orbitPitch);
    // The offset is taken from the camera's position at the start of the orbit and turned by the
    // total yaw, so the easing in between does not distort the circle.
    Vector3 o = V3Sub(orbitStartCamera, orbitPivot);
    float c = cosf(orbitYaw);
    float s = sinf(orbitYaw);
    Vector3 p{orbitPivot.x + c * o.x - s * o.y, orbitPivot.y + s * o.x + c * o.y, orbitPivot.z + o.z};
    // Pitch does not rotate the offset but shifts the height: 0.1 raises the camera by 100 units,
    // as up is negative z.
    p.z += -1000.0f * orbitPitch;
    targetPosition = p;
    camera->LookAt(p, orbitPivot, Vector3{0.0f, 0.0f, -1.0f});
}

bool EditorCamera::OnInputEvent(const cv_event_t* event, bool handled)
{
    if (event == nullptr)
    {
        return false;
    }
    SOCamera* camera = GetEditorMainCamera();
    if (event->type == CV_EVENT_MOUSE_WHEEL)
    {
        // With SHIFT the wheel resizes the ground brush instead, so the camera leaves it alone.
        if (handled || KeyHeld(EDITOR_KEY_SHIFT) || camera == nullptr)
        {
            return false;
        }
        float w = (float)CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA);
        float z = camera->transform.position.z;
        // A notch moves a tenth of the camera's height along its view, 160 units at z -1600, and
        // at least 10, so zooming does not stall close to the ground.
        float step = w / 120.0f * fmaxf(fabsf(0.1f * z), 10.0f);
        targetPosition = V3Add(targetPosition, V3Scale(camera->GetForwardVector(), step));
        return false;
    }
    if (KeyHeld(EDITOR_KEY_SHIFT))
    {
        // SHIFT ends a pan, since SHIFT with the middle button is the orbit.
        dragging = false;
        return false;
    }
    float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    uint16_t button = CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON);
    if (event->type == CV_EVENT_POINTER_PRESSED && button == EDITOR_KEY_MOUSE_MIDDLE)
    {
        dragging = true;
        dragStartCamera = camera != nullptr ? camera->transform.position : Vector3{};
        dragStartScreen[0] = dragCurrentScreen[0] = x;
        dragStartScreen[1] = dragCurrentScreen[1] = y;
        return true;
    }
    if (event->type == CV_EVENT_POINTER_MOVED && dragging)
    {
        dragCurrentScreen[0] = x;
        dragCurrentScreen[1] = y;
        // A time step of zero refreshes the drag target at once without easing the camera or
        // adding key movement.
        Update(0.0f);
        return true;
    }
    if (event->type == CV_EVENT_POINTER_RELEASED && button == EDITOR_KEY_MOUSE_MIDDLE)
    {
        dragCurrentScreen[0] = x;
        dragCurrentScreen[1] = y;
        // Must run before the drag flag is cleared, or the release position would not reach the
        // target.
        Update(0.0f);
        dragging = false;
        return true;
    }
    return false;
}

void EditorCamera::CenterStage()
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return;
    }
    // Multiplied before halving, so an odd count keeps its half cell: 41 cells of 50 give 1025.
    float x = (float)(stage->GetWidth() * stage->GetCellSize() / 2);
    float y = (float)(stage->GetHeight() * stage->GetCellSize() / 2);
    Screen* editor = Screen::FindScreen("StageEditor");
    UIComp* panel =
        editor != nullptr && editor->uiSet != nullptr ? editor->GetComp("EditorSidePanel") : nullptr;
    if (panel != nullptr)
    {
        ScreenManager& manager = GetScreenManager();
        // The panel's place is used only while the editor is the top screen, and a scale of zero
        // would divide by zero. The covered width moves the target to the right, so the stage
        // appears further left, clear of the panel. The fixed 184.8 equals a covered width of 275
        // at scale 1.
        if (manager.GetTopScreen() == editor && manager.scaleX != 0.0f)
        {
            float left = panel->GetTopLeft().x;
            x += (manager.offsetX + (float)manager.width - left) * 0.672f / manager.scaleX;
        }
        else
        {
            x += 184.8f;
        }
    }
    SOCamera* camera = GetEditorMainCamera();
    if (camera != nullptr)
    {
        // The angles change at once, while the position below is only a target that Update eases
        // toward.
        camera->SetEulerAngles(0.0f, -0.01f, 0.0f);
        camera->SetAngles(camera->GetFlyAngles());
    }
    targetPosition = Vector3{x, y, -1600.0f};
}
