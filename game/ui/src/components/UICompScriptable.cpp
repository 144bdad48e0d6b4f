/*
 * Runs a UI component whose behaviour lives in a script file, and turns numeric key codes into the
 * names such a script receives. LoadScript builds a VM, runs the file and records in hooks which
 * of the known functions it defines; later events call into the VM only where the matching flag is
 * set. Custom properties are key and value strings kept in a list beside the registered properties
 * and reached through a name prefix. They outlive a script reload, while the VM and the flags are
 * rebuilt.
 */
#include "ui/UICompScriptable.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "UICompSupport.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Matrix4.h"
#include "cv/UnsetHook.h"
#include "ui/UISet.h"

namespace
{
// LoadScript fills hooks[i] from entry i, so the order must match the UISCRIPT_ON_* indices. The
// event methods spell the names again as literals, so a renamed hook changes in both places.
const char* const kHookNames[UISCRIPT_HOOK_COUNT] = {"OnEnter",
                                                     "OnLeave",
                                                     "OnClick",
                                                     "OnKeyDown",
                                                     "OnUpdate",
                                                     "OnDraw",
                                                     "OnCustomPropertySet",
                                                     "OnUpdateLocalizations",
                                                     "OnDrawSelector"};

const char kCustomPrefix[] = "scriptable.custom.";
const int kCustomPrefixLength = (int)sizeof(kCustomPrefix) - 1;

// Returns a pointer into the caller's string, so the key lives only as long as propertyName.
// "scriptable.custom.title" gives "title"; a null name or one without the prefix gives nullptr,
// which marks an ordinary property.
const char* CustomKey(const char* propertyName)
{
    if (propertyName != nullptr && strncmp(propertyName, kCustomPrefix, (size_t)kCustomPrefixLength) == 0)
    {
        return propertyName + kCustomPrefixLength;
    }
    return nullptr;
}

// Indexed by code - 8, so the slots must stay in place, gaps included: code 13 reads slot 5,
// "RETURN". A nullptr slot comes out of KeyCodeToName as "UNKNOWN".
const char* const kKeys8To20[] = {"BACKSPACE", "TAB",   nullptr,   nullptr, "CLEAR", "RETURN", nullptr,
                                  nullptr,     "SHIFT", "CONTROL", "ALT",   "PAUSE", "CAPITAL"};
const char* const kKeys33To47[] = {"PAGEUP",  "PAGEDOWN", "END",    "HOME",   "LEFT",
                                   "UP",      "RIGHT",    "DOWN",   "SELECT", "PRINT",
                                   "EXECUTE", nullptr,    "INSERT", "DELETE", "HELP"};
const char* const kKeys106To111[] = {"MULTIPLY", "ADD", "SEPARATOR", "SUBTRACT", "DECIMAL", "DIVIDE"};
const char* const kKeys160To165[] = {"LEFT_SHIFT",    "RIGHT_SHIFT", "LEFT_CONTROL",
                                     "RIGHT_CONTROL", "LEFT_ALT",    "RIGHT_ALT"};
const char* const kMouse504To507[] = {"MOUSE_X", "MOUSE_Y", "MOUSE_Z", "MOUSE_WHEEL"};
const char* const kGamepadControls[] = {"LEFT_TRIGGER",
                                        "RIGHT_TRIGGER",
                                        nullptr,
                                        "LEFT_THUMB_X",
                                        "LEFT_THUMB_Y",
                                        "RIGHT_THUMB_X",
                                        "RIGHT_THUMB_Y",
                                        nullptr,
                                        nullptr,
                                        "DPAD_UP",
                                        "DPAD_DOWN",
                                        "DPAD_LEFT",
                                        "DPAD_RIGHT",
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        "BUTTON_START",
                                        "BUTTON_BACK",
                                        "BUTTON_LEFT_THUMB",
                                        "BUTTON_RIGHT_THUMB",
                                        "BUTTON_LEFT_SHOULDER",
                                        "BUTTON_RIGHT_SHOULDER",
                                        "BUTTON_A",
                                        "BUTTON_B",
                                        "BUTTON_X",
                                        "BUTTON_Y"};
} // namespace

// Returns a literal or a slot of the shared ring, never nullptr, and the caller must not free it.
// The ring moves on with each call, so a built name survives the next three calls and may be
// overwritten by the fourth.
const char* KeyCodeToName(int code)
{
    // Names made of parts live in a small ring of buffers, so that a few may be held at once.
    static char ring[4][40];
    static int next = 0;
    char* out = ring[next];
    next = (next + 1) % 4;
    const char* name = nullptr;
    if (code >= 8 && code <= 20)
    {
        name = kKeys8To20[code - 8];
    }
    else if (code == 27)
    {
        name = "ESCAPE";
    }
    else if (code == 32)
    {
        name = "SPACE";
    }
    else if (code >= 33 && code <= 47)
    {
        name = kKeys33To47[code - 33];
    }
    else if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
    {
        snprintf(out, sizeof(ring[0]), "%c", (char)code);
        return out;
    }
    else if (code >= 96 && code <= 105)
    {
        snprintf(out, sizeof(ring[0]), "NUMPAD%d", code - 96);
        return out;
    }
    else if (code >= 106 && code <= 111)
    {
        name = kKeys106To111[code - 106];
    }
    else if (code >= 160 && code <= 165)
    {
        name = kKeys160To165[code - 160];
    }
    else if (code == 300)
    {
        name = "MENU";
    }
    else if (code >= 504 && code <= 507)
    {
        name = kMouse504To507[code - 504];
    }
    else if (code >= 510 && code <= 517)
    {
        snprintf(out, sizeof(ring[0]), "MOUSE_BUTTON_%d", code - 510);
        return out;
    }
    else if (code == 1632)
    {
        name = "VOLUME_UP";
    }
    else if (code == 1633)
    {
        name = "VOLUME_DOWN";
    }
    else if (code >= 801 && code < 801 + 4 * 64)
    {
        // Each of four gamepads has 64 codes, from 801 to 1056 in all. Code 890 is 89 past the
        // start, so g is 1 and k is 25, which gives "GAMEPAD_1_BUTTON_A".
        int g = (code - 801) / 64;
        int k = (code - 801) % 64;
        int count = (int)(sizeof(kGamepadControls) / sizeof(kGamepadControls[0]));
        // k can reach 63 but the table is shorter, so the bound is tested before the slot is read.
        if (k < count && kGamepadControls[k] != nullptr)
        {
            snprintf(out, sizeof(ring[0]), "GAMEPAD_%d_%s", g, kGamepadControls[k]);
            return out;
        }
    }
    return name != nullptr ? name : "UNKNOWN";
}

UICompScriptable::UICompScriptable()
{
    type = UICOMP_SCRIPTABLE;
    align = UIALIGN_VCENTER | UIALIGN_HCENTER;
    interactive = false;
    const int S = UIVALUE_SAVED;
    AddString("scriptable.script", S, &script);
    AddFloat("scriptable.area_width", S, &areaWidth);
    AddFloat("scriptable.area_height", S, &areaHeight);
}

UICompScriptable::~UICompScriptable()
{
    ReleaseScript();
    for (UICustomProperty* p : customProperties)
    {
        delete p;
    }
    customProperties.Free();
}

void UICompScriptable::ReleaseScript()
{
    if (vm != nullptr)
    {
        if (UIScriptRunner* runner = UI_GetScriptRunner())
        {
            runner->ReleaseVM(vm);
        }
        vm = nullptr;
    }
    // Clearing the flags keeps a later script from inheriting hooks that only the previous one
    // defined; LoadScript's early returns rely on it.
    memset(hooks, 0, sizeof(hooks));
}

// Replaces any running script. If there is no runner or no VM, the path is still stored and the
// flags stay zero, so events do nothing until a later load succeeds.
void UICompScriptable::LoadScript(const char* path)
{
    // path may point into script itself, so it is copied before script is assigned.
    String file(path != nullptr ? path : "");
    script = file;
    ReleaseScript();
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (runner == nullptr)
    {
        return;
    }
    vm = runner->CreateVM();
    if (vm == nullptr)
    {
        return;
    }
    const UIHooks& uiHooks = UI_GetHooks();
    if (ownerScreen != nullptr && CV_HookSet(uiHooks.getScreenUISet, "UIHooks.getScreenUISet"))
    {
        runner->SetForeignPointer(vm, uiHooks.getScreenUISet(ownerScreen));
    }
    // The root strings are set before the file runs, so that its top-level code can already read
    // them.
    runner->SetRootString(vm, "self_name", name.CStr());
    if (ownerScreen != nullptr)
    {
        const char* screenName = CV_HookSet(uiHooks.getScreenName, "UIHooks.getScreenName")
                                     ? uiHooks.getScreenName(ownerScreen)
                                     : nullptr;
        runner->SetRootString(vm, "self_screen", screenName != nullptr ? screenName : "");
    }
    runner->ExecFile(vm, script.CStr());
    // Asked after the file has run, since running it is what defines the functions. One defined
    // later is not noticed until the next load.
    for (int i = 0; i < UISCRIPT_HOOK_COUNT; ++i)
    {
        hooks[i] = runner->FunctionExists(vm, kHookNames[i]);
    }
}

// Keeps one entry per key: a known key has its value replaced, a new one is appended and owned by
// the list until the destructor. A null value is stored as empty, a null key is ignored, and the
// script is not told.
void UICompScriptable::StoreCustomProperty(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    for (UICustomProperty* p : customProperties)
    {
        if (p->key.Equals(key))
        {
            p->value.Assign(value != nullptr ? value : "");
            return;
        }
    }
    UICustomProperty* p = new UICustomProperty();
    p->key.Assign(key);
    p->value.Assign(value != nullptr ? value : "");
    customProperties.Add(p);
}

// nullptr means the key is absent, while a stored empty value gives "". The pointer belongs to the
// entry, so copy the text before setting the key again.
const char* UICompScriptable::GetCustomProperty(const char* key) const
{
    for (const UICustomProperty* p : customProperties)
    {
        if (key != nullptr && p->key.Equals(key))
        {
            return p->value.CStr();
        }
    }
    return nullptr;
}

// The hook runs before the store, so a lookup made during it still finds the old value. The store
// afterwards also wins over anything the hook stored under the same key.
void UICompScriptable::SetCustomProperty(const char* key, const char* value)
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (vm != nullptr && runner != nullptr && hooks[UISCRIPT_ON_CUSTOM_PROPERTY_SET])
    {
        runner->CallFunctionWithStrings(vm, "OnCustomPropertySet", key, value);
    }
    StoreCustomProperty(key, value);
}

// Custom text goes straight to the list without OnCustomPropertySet; the script hears of values
// through SetCustomProperty and CopyFromTemplate.
void UICompScriptable::SetPropertyValueFromString(const char* propertyName, const char* text)
{
    if (const char* key = CustomKey(propertyName))
    {
        StoreCustomProperty(key, text);
        return;
    }
    UIComp::SetPropertyValueFromString(propertyName, text);
}

String UICompScriptable::GetPropertyValueAsString(const char* propertyName)
{
    if (const char* key = CustomKey(propertyName))
    {
        const char* value = GetCustomProperty(key);
        return String(value != nullptr ? value : "");
    }
    return UIComp::GetPropertyValueAsString(propertyName);
}

// The name must be set before the copy, because CopyFromTemplate loads the script and LoadScript
// hands the name over as self_name. The copy does not share this component's VM.
UIComp* UICompScriptable::Clone(const char* newName)
{
    UICompScriptable* copy = new UICompScriptable();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    copy->parent = parent;
    return copy;
}

// Loads the template's script afresh and merges its custom properties: keys found only in this
// component stay, equal keys take the template's value. A template of another type brings only the
// base part and a new layout.
bool UICompScriptable::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompScriptable* t = dynamic_cast<UICompScriptable*>(templateComp))
    {
        String path = t->script;
        LoadScript(path.CStr());
        areaWidth = t->areaWidth;
        areaHeight = t->areaHeight;
        if (t != this)
        {
            for (const UICustomProperty* p : t->customProperties)
            {
                StoreCustomProperty(p->key.CStr(), p->value.CStr());
            }
        }
        UIScriptRunner* runner = UI_GetScriptRunner();
        // count is read again on each pass, so entries appended by the hook are visited too.
        for (int i = 0; i < customProperties.count; ++i)
        {
            // Copies: the hook may change the list.
            String key = customProperties[i]->key;
            String value = customProperties[i]->value;
            if (vm != nullptr && runner != nullptr && hooks[UISCRIPT_ON_CUSTOM_PROPERTY_SET])
            {
                runner->CallFunctionWithStrings(vm, "OnCustomPropertySet", key.CStr(), value.CStr());
            }
            // Stores the copied value again, so a change the hook made to this key does not last.
            StoreCustomProperty(key.CStr(), value.CStr());
        }
    }
    UpdateLayout();
    return true;
}

// A side that is zero, negative or not a number keeps its old value, so SetSize(200, 0) changes
// the width only.
void UICompScriptable::SetSize(float w, float h)
{
    if (w > 0.0f)
    {
        areaWidth = w;
    }
    if (h > 0.0f)
    {
        areaHeight = h;
    }
    UpdateLayout();
}

// A centred side grows both ways from the position, so the distance to the cursor counts twice: 60
// units away gives 120 when centred and 60 otherwise.
void UICompScriptable::ResizeToCursor()
{
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    float dx = fabsf(ui->cursorX - p.x);
    float dy = fabsf(ui->cursorY - p.y);
    areaWidth = (align & UIALIGN_HCENTER) ? 2.0f * dx : dx;
    areaHeight = (align & UIALIGN_VCENTER) ? 2.0f * dy : dy;
    UpdateLayout();
}

void UICompScriptable::Initialize()
{
    UIComp::Initialize();
    String path = script;
    LoadScript(path.CStr());
}

// The final size must follow UpdateScale, so that it uses the totalScale of this layout. An area
// width of 100 at a totalScale of 1.5 gives a width of 150 and leaves width_before_scaling at 100.
void UICompScriptable::UpdateLayout()
{
    width_before_scaling = areaWidth;
    height_before_scaling = areaHeight;
    width = areaWidth * scale;
    height = areaHeight * scale;
    UpdateScale();
    width = areaWidth * totalScale;
    height = areaHeight * totalScale;
}

void UICompScriptable::Update(float dt)
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (vm != nullptr && runner != nullptr && hooks[UISCRIPT_ON_UPDATE])
    {
        runner->CallFunctionWithFloat(vm, "OnUpdate", dt);
    }
}

void UICompScriptable::ApplyCacheMode(int mode)
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (vm == nullptr || runner == nullptr)
    {
        return;
    }
    if (mode == 2 && hooks[UISCRIPT_ON_ENTER])
    {
        runner->CallFunction(vm, "OnEnter");
    }
    else if (mode == 3 && hooks[UISCRIPT_ON_LEAVE])
    {
        runner->CallFunction(vm, "OnLeave");
    }
}

void UICompScriptable::UpdateLocalization()
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (vm != nullptr && runner != nullptr && hooks[UISCRIPT_ON_UPDATE_LOCALIZATIONS])
    {
        runner->CallFunction(vm, "OnUpdateLocalizations");
    }
}

// hook and function must name the same event, as only the flag is checked. While the call runs,
// the owner screen's set points to this component, and the pointer is cleared straight after. A
// null text picks the call without an argument.
void UICompScriptable::CallAsCurrent(int hook, const char* function, const char* text)
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (vm == nullptr || runner == nullptr || !hooks[hook])
    {
        return;
    }
    const UIHooks& uiHooks = UI_GetHooks();
    UISet* set = ownerScreen != nullptr && CV_HookSet(uiHooks.getScreenUISet, "UIHooks.getScreenUISet")
                     ? uiHooks.getScreenUISet(ownerScreen)
                     : nullptr;
    if (set != nullptr)
    {
        set->currentScriptComp = this;
    }
    if (text != nullptr)
    {
        runner->CallFunctionWithString(vm, function, text);
    }
    else
    {
        runner->CallFunction(vm, function);
    }
    if (set != nullptr)
    {
        set->currentScriptComp = nullptr;
    }
}

bool UICompScriptable::OnClick()
{
    CallAsCurrent(UISCRIPT_ON_CLICK, "OnClick", nullptr);
    return true;
}

// The conditions repeat those in CallAsCurrent, so that true means the script was called. What the
// script makes of the key does not change the result.
bool UICompScriptable::OnKeyDown(int key)
{
    if (vm == nullptr || !hooks[UISCRIPT_ON_KEY_DOWN] || UI_GetScriptRunner() == nullptr)
    {
        return false;
    }
    CallAsCurrent(UISCRIPT_ON_KEY_DOWN, "OnKeyDown", KeyCodeToName(key));
    return true;
}

void UICompScriptable::Draw()
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (vm == nullptr || runner == nullptr || !hooks[UISCRIPT_ON_DRAW])
    {
        return;
    }
    float effective = GetEffectiveAlpha();
    CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    UI_SetAlpha(color.a * effective);
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);
    Matrix4 centre;
    // Moves the origin to the middle of the component in unscaled units, (100, 50) for a size of
    // 200 by 100, so the script draws relative to the centre.
    centre.At(0, 3) = width_before_scaling * 0.5f;
    centre.At(1, 3) = height_before_scaling * 0.5f;
    HighLevelRenderer::PushWorldTransform(&centre);
    // The value passed leaves out color.a, which is already in the alpha set above. The pop must
    // follow, or later drawing would stay shifted.
    runner->CallFunctionWithFloat(vm, "OnDraw", effective);
    HighLevelRenderer::PopWorldTransform();
}

void UICompScriptable::DrawSelector(float selectorAlpha)
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (vm == nullptr || runner == nullptr || !hooks[UISCRIPT_ON_DRAW_SELECTOR])
    {
        return;
    }
    float a = color.a * selectorAlpha * GetEffectiveAlpha();
    float r = color.r, g = color.g, b = color.b;
    // With these blend modes the colour is scaled down along with the alpha: red 0.8 at alpha 0.5
    // becomes 0.4.
    if (UI_IsMultiplyingBlendMode(blend_mode))
    {
        r *= a;
        g *= a;
        b *= a;
    }
    UI_SetColorAlpha(r, g, b, a);
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);
    Matrix4 centre;
    centre.At(0, 3) = width_before_scaling * 0.5f;
    centre.At(1, 3) = height_before_scaling * 0.5f;
    HighLevelRenderer::PushWorldTransform(&centre);
    // Unlike OnDraw, this hook receives the full alpha, with color.a included.
    runner->CallFunctionWithFloat(vm, "OnDrawSelector", a);
    HighLevelRenderer::PopWorldTransform();
}
