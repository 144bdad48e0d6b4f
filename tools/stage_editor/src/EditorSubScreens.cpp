#include "stage_editor/EditorSubScreens.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/EditorCommands.h"
#include "stage_editor/EditorEditPath.h"
#include "stage_editor/EditorResizeStage.h"
#include "stage_editor/EditorSelectStageObject.h"
#include "stage_editor/ScreenStageEditor.h"
#include "stage_editor/StageEditorResources.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
bool Is(const char* a, const char* b)
{
    return a != nullptr && strcmp(a, b) == 0;
}
bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}
bool KeyHeld(int key)
{
    return CV_Core_GetKeyState(key) != 0;
}
float ClampPitch(float p)
{
    return p < -kEditorPitchLimit ? -kEditorPitchLimit : (p > kEditorPitchLimit ? kEditorPitchLimit : p);
}
UIComp* Comp(Screen* screen, const char* name)
{
    return screen->uiSet != nullptr ? screen->GetComp(name) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Fly camera

ScreenEditorFlyMode::ScreenEditorFlyMode()
{
    savedCamera.SetDefaults();
    SetName("EditorFlyMode");
}

bool ScreenEditorFlyMode::Preload()
{
    LoadUISet("editor/ui");
    return true;
}

void ScreenEditorFlyMode::Draw()
{
    GetScreenManager().SetMouseCursor(nullptr);
    DrawComponents();
}

void ScreenEditorFlyMode::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

void ScreenEditorFlyMode::OnEnter()
{
    CV_Core_CallExtension("ReadMouseDelta", nullptr);
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_X, 0);
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_Y, 0);
    heading = 0.0f;
    pitch = 0.0f;
    SOCamera* camera = GetEditorMainCamera();
    if (camera == nullptr)
    {
        return;
    }
    savedCamera.CopyFrom(camera);
    heading = camera->transform.angles.z;
    pitch = camera->transform.angles.y;
    camera->SetAngles(Vector3{});
}

void ScreenEditorFlyMode::Turn(float dx, float dy)
{
    if (fabsf(dx) <= kEditorMaxMouseDelta)
    {
        heading += 0.002f * dx;
    }
    if (fabsf(dy) <= kEditorMaxMouseDelta)
    {
        pitch += 0.002f * dy;
    }
    pitch = ClampPitch(pitch);
}

void ScreenEditorFlyMode::Fly(float dt)
{
    Stage* stage = GetCurrentStage();
    SOCamera* camera = GetEditorMainCamera();
    if (stage == nullptr || camera == nullptr)
    {
        return;
    }
    float r = (KeyHeld(EDITOR_KEY_SHIFT) ? 1000.0f : 200.0f) * dt;
    Vector3 d{cosf(heading) * cosf(pitch), sinf(heading) * cosf(pitch), sinf(pitch)};
    Vector3 p = camera->transform.position;
    if (KeyHeld('W'))
    {
        p = Vector3{p.x + r * d.x, p.y + r * d.y, p.z + r * d.z};
    }
    if (KeyHeld('S'))
    {
        p = Vector3{p.x - r * d.x, p.y - r * d.y, p.z - r * d.z};
    }
    if (KeyHeld('A'))
    {
        p.x += r * d.y;
        p.y -= r * d.x;
    }
    if (KeyHeld('D'))
    {
        p.x -= r * d.y;
        p.y += r * d.x;
    }
    if (KeyHeld(34)) // PAGEDOWN
    {
        p.z += r;
    }
    if (KeyHeld(33)) // PAGEUP
    {
        p.z -= r;
    }
    stage->SetObjectPosition(camera, p);
    camera->LookAt(p, Vector3{p.x + 10.0f * d.x, p.y + 10.0f * d.y, p.z + 10.0f * d.z},
                   Vector3{0.0f, 0.0f, -1.0f});
    if (KeyHeld('J'))
    {
        camera->SetAngles(camera->GetFlyAngles());
    }
    if (KeyHeld('K'))
    {
        camera->SetAngles(Vector3{});
    }
}

void ScreenEditorFlyMode::Update(float dt)
{
    ScreenManager& manager = GetScreenManager();
    if (manager.GetTopScreen() == this && manager.applicationActive)
    {
        manager.SetMouseCursor(nullptr);
        CV_Core_CallExtension("ReadMouseDelta", nullptr);
        Turn((float)(int32_t)CV_Core_GetKeyState(EDITOR_KEY_MOUSE_DELTA_X),
             (float)(int32_t)CV_Core_GetKeyState(EDITOR_KEY_MOUSE_DELTA_Y));
    }
    Fly(dt);
}

void ScreenEditorFlyMode::OnLeave()
{
    Stage* stage = GetCurrentStage();
    SOCamera* camera = GetEditorMainCamera();
    if (stage == nullptr || camera == nullptr)
    {
        return;
    }
    Vector3 angles = camera->GetFlyAngles();
    Vector3 p = camera->transform.position;
    camera->CopyFrom(&savedCamera);
    camera->UpdateTransform();
    if (GetScreenManager().IsScreenInStackByName("StageEditor"))
    {
        camera->SetAngles(angles);
        stage->SetObjectPosition(camera, p);
        GetStageEditorCamera().targetPosition = p;
    }
}

bool ScreenEditorFlyMode::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN)
    {
        return true;
    }
    int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    if (key == 'O')
    {
        GetScreenManager().PushScreenByName("EngineSettings", 0);
    }
    else if (key == 'F')
    {
        GetScreenManager().PushScreenByName("EditorStageObjectSelectionFilters", 0);
    }
    else if (key == 'H')
    {
        UIComp* message = Comp(this, "MessageText");
        if (message != nullptr)
        {
            ScreenManager::SetCompVisibleWithAnimation(message, false);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// New stage

ScreenStageEditorNewStage::ScreenStageEditorNewStage()
{
    SetName("StageEditorNewStage");
}

bool ScreenStageEditorNewStage::Preload()
{
    LoadUISet("editor/ui");
    return true;
}

void ScreenStageEditorNewStage::OnEnter()
{
    UIComp* w = Comp(this, "StageWidth");
    UIComp* h = Comp(this, "StageHeight");
    if (w != nullptr)
    {
        ScreenManager::SetCompText(w, "16");
    }
    if (h != nullptr)
    {
        ScreenManager::SetCompText(h, "16");
    }
}

void ScreenStageEditorNewStage::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenStageEditorNewStage::CreateStage(int width, int height)
{
    if (width < 1 || height < 1)
    {
        CV_Core_Report(1, "Invalid dimensions %dx%d.", width, height);
        return false;
    }
    if (width > kMaxSide || height > kMaxSide)
    {
        CV_Core_Report(1, "Invalid dimensions %dx%d (at most %d cells a side).", width, height, kMaxSide);
        return false;
    }
    Stage* stage = GetCurrentStage();
    if (stage == nullptr || !stage->Init(width, height, 60, 2))
    {
        return false;
    }
    Screen* editor = Screen::FindScreen("StageEditor");
    if (editor != nullptr)
    {
        GetScreenManager().SendScreenMessage(editor, "EnterMode", "RESTART_STAGE");
        GetScreenManager().SendScreenMessage(editor, "CenterStage", "");
        RefreshStageEditorObjectList();
    }
    return true;
}

bool ScreenStageEditorNewStage::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (Is(name, "Create"))
    {
        UIComp* w = Comp(this, "StageWidth");
        UIComp* h = Comp(this, "StageHeight");
        int width = w != nullptr ? atoi(ScreenManager::GetCompText(w).CStr()) : 0;
        int height = h != nullptr ? atoi(ScreenManager::GetCompText(h).CStr()) : 0;
        if (CreateStage(width, height))
        {
            GetScreenManager().PopScreen(this, true);
        }
    }
    else if (Is(name, "Back"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Selection filters

ScreenEditorStageObjectSelectionFilters::ScreenEditorStageObjectSelectionFilters()
{
    SetName("EditorStageObjectSelectionFilters");
}

bool ScreenEditorStageObjectSelectionFilters::Preload()
{
    LoadUISet("editor/ui");
    if (uiSet == nullptr)
    {
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    EditorSelection& selection = GetStageEditorSelection();
    for (uint32_t id = 1; id <= 7; ++id)
    {
        char name[64];
        snprintf(name, sizeof(name), "SO_%s", StageObject::GetTypeName(id));
        if (GetComp(name) != nullptr)
        {
            continue;
        }
        UIComp* box = manager.CreateComponentAtPosition(this, "CHECKBOX", 0.0f, 0.0f);
        if (box == nullptr)
        {
            continue;
        }
        UIComp* templateComp = manager.GetTemplate("EditorCheckbox");
        if (templateComp != nullptr)
        {
            manager.ChangeComponentInheritTemplate(box, templateComp);
        }
        box->name.Assign(name);
        UIComp* aligner = GetComp("CheckboxAligner");
        if (aligner != nullptr)
        {
            manager.ChangeComponentParent(box, aligner);
        }
        ScreenManager::SetCompText(box, "%s", StageObject::GetTypeName(id));
        ScreenManager::SetChecked(box, selection.typeFilter[id]);
    }
    return true;
}

void ScreenEditorStageObjectSelectionFilters::OnEnter()
{
    fadeInSpeed = 10.0f;
    fadeOutSpeed = 10.0f;
    UIComp* snap = Comp(this, "Toggle:editor_snap_moved_actors_on_ground");
    if (snap != nullptr)
    {
        KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
        ScreenManager::SetChecked(snap, settings.GetBoolean("editor_snap_moved_actors_on_ground", false));
    }
}

void ScreenEditorStageObjectSelectionFilters::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

void ScreenEditorStageObjectSelectionFilters::SetAll(bool value)
{
    EditorSelection& selection = GetStageEditorSelection();
    for (uint32_t id = 1; id <= 7; ++id)
    {
        char name[64];
        snprintf(name, sizeof(name), "SO_%s", StageObject::GetTypeName(id));
        UIComp* box = Comp(this, name);
        if (box != nullptr && box->type == UICOMP_CHECKBOX)
        {
            ScreenManager::SetChecked(box, value);
            selection.typeFilter[id] = value;
        }
    }
}

void ScreenEditorStageObjectSelectionFilters::ToggleType(uint32_t typeId)
{
    if (typeId < 1 || typeId > 7)
    {
        return;
    }
    EditorSelection& selection = GetStageEditorSelection();
    selection.typeFilter[typeId] = !selection.typeFilter[typeId];
    char name[64];
    snprintf(name, sizeof(name), "SO_%s", StageObject::GetTypeName(typeId));
    UIComp* box = Comp(this, name);
    if (box != nullptr)
    {
        ScreenManager::SetChecked(box, selection.typeFilter[typeId]);
    }
}

uint32_t ScreenEditorStageObjectSelectionFilters::GetTypeForKey(int key)
{
    switch (key)
    {
    case 'L':
        return SO_KIND_LIGHT;
    case 'M':
        return SO_KIND_MARKER;
    case 'A':
        return SO_KIND_ACTOR;
    case 'S':
        return SO_KIND_SOUND_SOURCE;
    case 'D':
        return SO_KIND_DECAL;
    case 'P':
        return SO_KIND_PARTICLE_EMITTER;
    case 'C':
        return SO_KIND_CAMERA;
    default:
        return 0;
    }
}

bool ScreenEditorStageObjectSelectionFilters::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (StartsWith(name, "SO_"))
    {
        uint32_t id = StageObject::GetTypeIdByName(name + 3);
        if (id >= 1 && id <= 7)
        {
            GetStageEditorSelection().typeFilter[id] = ScreenManager::IsChecked(comp);
        }
    }
    else if (StartsWith(name, "Toggle:"))
    {
        const char* start = name + 7;
        const char* end = strchr(start, ':');
        size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
        if (length < 512)
        {
            String setting(start, (int)length);
            KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
            if (settings.GetKeyValueBoolean(setting.CStr()) != nullptr)
            {
                settings.SetBoolean(setting.CStr(), ScreenManager::IsChecked(comp));
            }
        }
    }
    else if (Is(name, "Back"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (Is(name, "SelectNone"))
    {
        SetAll(false);
    }
    else if (Is(name, "SelectAll"))
    {
        SetAll(true);
    }
    return true;
}

bool ScreenEditorStageObjectSelectionFilters::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN)
    {
        return true;
    }
    int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    if (key == 'F')
    {
        OnBackAction();
    }
    else
    {
        ToggleType(GetTypeForKey(key));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Set position

ScreenStageEditorSetPosition::ScreenStageEditorSetPosition()
{
    SOCamera* main = GetEditorMainCamera();
    camera.targetPosition = main != nullptr ? main->transform.position : Vector3{};
    SetName("StageEditorSetPosition");
}

ScreenStageEditorSetPosition::~ScreenStageEditorSetPosition()
{
    // The first set loaded becomes the manager's template set; it goes with this screen, so the manager
    // must not keep pointing at it.
    if (uiSet != nullptr)
    {
        ScreenManager& manager = GetScreenManager();
        if (manager.templateSet == uiSet)
        {
            manager.templateSet = nullptr;
        }
        if (UI_GetContext()->templateSet == uiSet)
        {
            UI_GetContext()->templateSet = nullptr;
        }
        delete uiSet;
        uiSet = nullptr;
    }
}

bool ScreenStageEditorSetPosition::Preload()
{
    position = Vector3{};
    returnMessageKey.Assign("SelectedStageObject");
    LoadUISet("editor/ui");
    return true;
}

void ScreenStageEditorSetPosition::OnEnter()
{
    SOCamera* main = GetEditorMainCamera();
    camera.targetPosition = main != nullptr ? main->transform.position : Vector3{};
}

void ScreenStageEditorSetPosition::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

void ScreenStageEditorSetPosition::Update(float dt)
{
    camera.Update(dt);
    selection.UpdateHover();
}

void ScreenStageEditorSetPosition::OnScreenMessage(const char* key, const char* value)
{
    if (Is(key, "ReturnMessageKey"))
    {
        returnMessageKey.Assign(value != nullptr ? value : "");
    }
    else if (Is(key, "Message"))
    {
        UIComp* message = Comp(this, "Message");
        if (message != nullptr)
        {
            ScreenManager::SetCompText(message, "%s", value != nullptr ? value : "");
        }
    }
    else if (Is(key, "Value"))
    {
        position = EditorCommands::ParsePosition(value);
    }
}

void ScreenStageEditorSetPosition::ReadFields()
{
    UIComp* x = Comp(this, "Position_x");
    UIComp* y = Comp(this, "Position_y");
    UIComp* z = Comp(this, "Position_z");
    position = Vector3{x != nullptr ? (float)atoi(ScreenManager::GetCompText(x).CStr()) : 0.0f,
                       y != nullptr ? (float)atoi(ScreenManager::GetCompText(y).CStr()) : 0.0f,
                       z != nullptr ? (float)atoi(ScreenManager::GetCompText(z).CStr()) : 0.0f};
}

void ScreenStageEditorSetPosition::SendResult()
{
    char text[128];
    snprintf(text, sizeof(text), "%.0f,%.0f,%.0f", position.x, position.y, position.z);
    Screen* below = GetScreenManager().PeekScreen(1);
    if (below != nullptr)
    {
        GetScreenManager().SendScreenMessage(below, returnMessageKey.CStr(), text);
    }
}

void ScreenStageEditorSetPosition::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_EDITBOX)
    {
        ReadFields();
    }
}

bool ScreenStageEditorSetPosition::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (StartsWith(name, "Position_"))
    {
        ReadFields();
    }
    if (Is(name, "Cancel"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (Is(name, "SelectNone"))
    {
        position = Vector3{};
        SendResult();
        GetScreenManager().PopScreen(this, true);
    }
    else if (Is(name, "Select"))
    {
        SendResult();
        GetScreenManager().PopScreen(this, true);
    }
    return true;
}

bool ScreenStageEditorSetPosition::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return false;
    }
    if (camera.OnInputEvent(event, false))
    {
        return true;
    }
    if (event->type != CV_EVENT_POINTER_PRESSED ||
        CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) != EDITOR_KEY_MOUSE_LEFT)
    {
        return false;
    }
    ScreenManager& manager = GetScreenManager();
    UIComp* under = manager.GetCursorComp();
    if (under != nullptr && under->type != UICOMP_UNKNOWN)
    {
        return true;
    }
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return true;
    }
    PointerState& pointer = manager.pointers[0];
    position = stage->ScreenToWorld(pointer.x, pointer.y, 0.0f);
    const char* names[3] = {"Position_x", "Position_y", "Position_z"};
    float values[3] = {position.x, position.y, position.z};
    for (int i = 0; i < 3; ++i)
    {
        UIComp* field = Comp(this, names[i]);
        if (field != nullptr)
        {
            ScreenManager::SetCompText(field, "%d", (int)values[i]);
        }
    }
    return true;
}

void ScreenStageEditorSetPosition::Draw()
{
    DrawComponents();
    float one = 1.0f, zero = 0.0f;
    int32_t align = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
    SOCamera* main = GetEditorMainCamera();
    if (main == nullptr)
    {
        return;
    }
    main->PushTransforms();
    CV_Graphics_SetDepth(&zero);
    float t = (float)GetScreenManager().GetTime() * 0.001f;
    float m = 9.0f + 4.0f * cosf(2.0f * 3.14159265f * t);
    float x = position.x - m / 2, y = position.y - m / 2;
    CV_Graphics_DrawRect(&x, &y, &m, &m);
    cv_font_t* font = GetStageEditorResources().smallFont;
    if (font != nullptr)
    {
        int32_t centre = 12;
        CV_Graphics_SetTextAlign(&centre);
        float tx = position.x, ty = position.y + 20.0f;
        CV_Graphics_DrawText(font, &tx, &ty, "(%.0f,%.0f,%.0f)", position.x, position.y, position.z);
    }
    main->PopTransforms();
    GetScreenManager().SetDefaultDrawDepth();
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
}

// ---------------------------------------------------------------------------------------------------------

void StageEditor_RegisterScreens()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    GetStageEditor();
    // Singletons for the whole run, like every screen.
    new ScreenEditorFlyMode();
    new ScreenStageEditorNewStage();
    new ScreenEditorStageObjectSelectionFilters();
    new ScreenStageEditorSetPosition();
    new ScreenStageEditorResizeStage();
    new ScreenStageEditorEditPath();
    new ScreenStageEditorSelectStageObject();
}
