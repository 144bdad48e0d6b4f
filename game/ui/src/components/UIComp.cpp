/*
 * Gives UI components their shared behaviour: a table of named properties bound to member
 * addresses, and the visibility, parent and template logic that works on those members. The
 * constructor registers the base properties, loading looks up each attribute in that table and
 * ends in Initialize, and the free functions at the end create components and move them between
 * templates and parents. Activity, visibility, alpha and ancestor searches all walk the parent
 * links upwards, so that chain must stay free of loops. Releasing bitmaps depends on two pieces of
 * shared state, the owning set's entered flag and featuresSatisfied.
 */
#include "ui/UIComp.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "cv/KeyValueStore.h"
#include "cv/UnsetHook.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
// Two spellings of one type: typeName is the word matched when reading, displayName the form for
// people. They differ only in case.
struct TypeNames
{
    const char* typeName;
    const char* displayName;
};

// The row index is the type number, so row 2 makes type 2 "BUTTON". Inserting a row in the middle
// renumbers every type after it. If the list were shorter than UICOMP_TYPE_COUNT, the remaining
// rows would hold null pointers and the string comparison below would read them.
const TypeNames kTypeNames[UICOMP_TYPE_COUNT] = {
    {"UNKNOWN", "Unknown"},
    {"ALIGNER", "Aligner"},
    {"BUTTON", "Button"},
    {"CHECKBOX", "Checkbox"},
    {"EDITBOX", "Editbox"},
    {"EMITTER", "Emitter"},
    {"IMAGE", "Image"},
    {"LIGHT", "Light"},
    {"LISTBOX", "Listbox"},
    {"MARKER", "Marker"},
    {"MODEL", "Model"},
    {"NINEPATCH", "NinePatch"},
    {"PATH", "Path"},
    {"RECTANGLE", "Rectangle"},
    {"SCRIPTABLE", "Scriptable"},
    {"SLIDER", "Slider"},
    {"TEXTBOX", "Textbox"},
    {"TOUCHFIELD", "TouchField"},
    {"TOUCHGRID", "TouchGrid"},
    {"WARPGRID", "WarpGrid"},
    {"DROPDOWNLIST", "DropDownList"},
    {"SOUNDSOURCE", "SoundSource"},
    {"SHADERFILTER", "ShaderFilter"},
};

// The same words in the same order as kTypeNames, for the "type" property. A new type needs an
// entry in both places. The property keeps this pointer, so the text must exist as long as any
// component does.
const char* kTypeWords =
    "UNKNOWN,ALIGNER,BUTTON,CHECKBOX,EDITBOX,EMITTER,IMAGE,LIGHT,LISTBOX,MARKER,MODEL,NINEPATCH,"
    "PATH,RECTANGLE,SCRIPTABLE,SLIDER,TEXTBOX,TOUCHFIELD,TOUCHGRID,WARPGRID,DROPDOWNLIST,"
    "SOUNDSOURCE,SHADERFILTER";
} // namespace

// Case is ignored, so "button", "Button" and "BUTTON" all give type 2. Null, an unmatched word and
// "UNKNOWN" itself share the result UICOMP_UNKNOWN; a caller that must tell them apart has to look
// at the text, as UI_CreateComponent does.
int UICompTypeFromString(const char* text)
{
    if (text == nullptr)
    {
        return UICOMP_UNKNOWN;
    }
    for (int i = 0; i < UICOMP_TYPE_COUNT; ++i)
    {
        if (strcasecmp(text, kTypeNames[i].typeName) == 0)
        {
            return i;
        }
    }
    return UICOMP_UNKNOWN;
}

// Type 11 gives "NinePatch" here and "NINEPATCH" from UICompTypeName. UICompTypeFromString reads
// either form back. A number out of range gives a fallback word instead of null, so the result can
// go straight into a format string.
const char* UICompTypeToString(int type)
{
    return type >= 0 && type < UICOMP_TYPE_COUNT ? kTypeNames[type].displayName : "Unknown";
}

const char* UICompTypeName(int type)
{
    return type >= 0 && type < UICOMP_TYPE_COUNT ? kTypeNames[type].typeName : "UNKNOWN";
}

// ---------------------------------------------------------------------------------------------------------

UIComp::UIComp()
{
    // A base constructor runs before the derived ones, so these entries precede whatever a derived
    // class adds. FindProperty returns the first match, so a derived property that reuses a base
    // name would not be found by that name.
    RegisterBaseProperties();
}

// Deletes the property objects only. Their targets are members of this component, and the
// resources behind pointer members are not released here.
UIComp::~UIComp()
{
    for (UIValue* value : properties)
    {
        delete value;
    }
    properties.Free();
}

// Takes ownership of the value, which must come from new because the destructor deletes it.
// Duplicate names are not detected. The target must live as long as the component. A memberwise
// copy of a component would leave its properties pointing into the source, so duplicates are built
// with new and CopyFromTemplate.
UIValue* UIComp::AddProperty(UIValue* value, const char* propertyName, int kind, int flags, void* target)
{
    value->name = propertyName;
    value->kind = kind;
    value->flags = flags;
    value->target = target;
    properties.Add(value);
    return value;
}

void UIComp::AddBoolean(const char* n, int flags, bool* target)
{
    AddProperty(new UIValueBoolean(), n, UIVALUE_BOOLEAN, flags, target);
}

void UIComp::AddInteger(const char* n, int flags, int* target)
{
    AddProperty(new UIValueInteger(), n, UIVALUE_INTEGER, flags, target);
}

void UIComp::AddInteger2(const char* n, int flags, int* target)
{
    AddProperty(new UIValueInteger2(), n, UIVALUE_INTEGER2, flags, target);
}

void UIComp::AddFloat(const char* n, int flags, float* target)
{
    AddProperty(new UIValueFloat(), n, UIVALUE_FLOAT, flags, target);
}

void UIComp::AddFloat2(const char* n, int flags, float* target)
{
    AddProperty(new UIValueFloat2(), n, UIVALUE_FLOAT2, flags, target);
}

void UIComp::AddDouble(const char* n, int flags, double* target)
{
    AddProperty(new UIValueDouble(), n, UIVALUE_DOUBLE, flags, target);
}

void UIComp::AddColor(const char* n, int flags, Color* target)
{
    AddProperty(new UIValueColor(), n, UIVALUE_COLOR, flags, target);
}

void UIComp::AddString(const char* n, int flags, String* target)
{
    AddProperty(new UIValueString(), n, UIVALUE_STRING, flags, target);
}

void UIComp::AddFile(const char* n, int flags, String* target)
{
    AddProperty(new UIValueFile(), n, UIVALUE_FILE, flags, target);
}

// The word list is not part of the common fields that AddProperty fills in, so it is set on the
// concrete type first. AddFlags works the same way.
void UIComp::AddEnumeration(const char* n, int flags, int* target, const char* names)
{
    UIValueEnumeration* value = new UIValueEnumeration();
    value->names = names;
    AddProperty(value, n, UIVALUE_ENUMERATION, flags, target);
}

void UIComp::AddFlags(const char* n, int flags, int* target, const char* names)
{
    UIValueFlags* value = new UIValueFlags();
    value->names = names;
    AddProperty(value, n, UIVALUE_FLAGS, flags, target);
}

void UIComp::AddBitmap(const char* n, int flags, cv_bitmap_t** target)
{
    UIValueBitmap* value = new UIValueBitmap();
    value->owner = this;
    AddProperty(value, n, UIVALUE_BITMAP, flags, target);
}

void UIComp::AddFont(const char* n, int flags, cv_font_t** target)
{
    AddProperty(new UIValueFont(), n, UIVALUE_FONT, flags, target);
}

void UIComp::AddSound(const char* n, int flags, cv_sound_t** target)
{
    UIValueSound* value = new UIValueSound();
    value->owner = this;
    AddProperty(value, n, UIVALUE_SOUND, flags, target);
}

void UIComp::AddFX(const char* n, int flags, ParticleEffect** target)
{
    AddProperty(new UIValueFX(), n, UIVALUE_FX, flags, target);
}

void UIComp::AddModel(const char* n, int flags, Model** target)
{
    UIValueModel* value = new UIValueModel();
    value->owner = this;
    AddProperty(value, n, UIVALUE_MODEL, flags, target);
}

void UIComp::AddUIComponent(const char* n, int flags, UIComp** target)
{
    UIValueUIComponent* value = new UIValueUIComponent();
    value->ownerScreenRef = &ownerScreen;
    value->owner = this;
    AddProperty(value, n, UIVALUE_UICOMPONENT, flags, target);
}

void UIComp::AddShaderEffect(const char* n, int flags, ShaderEffect** target)
{
    AddProperty(new UIValueShaderEffect(), n, UIVALUE_SHADEREFFECT, flags, target);
}

// The names are the attribute keys of the UI files: renaming one makes the loader report the
// attribute as unknown in files already written. Values without UIVALUE_NOT_LOADED are accepted
// from a file even when they lack UIVALUE_SAVED, as with "alpha".
void UIComp::RegisterBaseProperties()
{
    const int S = UIVALUE_SAVED;
    AddString("name", S | UIVALUE_NOT_LOADED, &name);
    // A component's type is fixed when UI_CreateComponent makes it. The attribute is therefore
    // passed over during loading, since changing the number later would not change the C++ class
    // of the object.
    AddEnumeration("type", UIVALUE_READ_ONLY | S | UIVALUE_ALWAYS_SAVED | UIVALUE_NOT_LOADED, &type,
                   kTypeWords);
    // This link is written by CopyFromTemplate and UI_ChangeComponentInheritTemplate, along with
    // the template's values. Taking it from an attribute here would set the link without those
    // values.
    AddUIComponent("inherit", UIVALUE_READ_ONLY | S | UIVALUE_NOT_LOADED, &inherit);
    AddUIComponent("parent", S | UIVALUE_NOT_LOADED, &parent);
    AddFloat("position.x", S, &position.x);
    AddFloat("position.y", S, &position.y);
    AddFloat("position.z", S, &position.z);
    AddFloat("angle.x", S, &angle.x);
    AddFloat("angle.y", S, &angle.y);
    AddFloat("angle.z", S, &angle.z);
    // A second name for angle.z. Code can set it by name, while an "angle" attribute in a file is
    // skipped without a report, leaving "angle.z" as the loaded form.
    AddFloat("angle", UIVALUE_NOT_LOADED | UIVALUE_HIDDEN, &angle.z);
    AddFloat("position_offset.x", 0, &position_offset.x);
    AddFloat("position_offset.y", 0, &position_offset.y);
    AddFloat("position_offset.z", 0, &position_offset.z);
    AddFloat("angle_offset.x", 0, &angle_offset.x);
    AddFloat("angle_offset.y", 0, &angle_offset.y);
    AddFloat("angle_offset.z", 0, &angle_offset.z);
    AddBoolean("save_to_ui_xml", S, &save_to_ui_xml);
    AddBoolean("visible", S, &visible);
    AddBoolean("active", S, &active);
    AddBoolean("localize", S, &localize);
    AddBoolean("custom_draw", S, &custom_draw);
    AddString("required_features", S, &required_features);
    AddString("required_control_interfaces", S, &required_control_interfaces);
    AddString("on_click_script_call", S, &on_click_script_call);
    AddBoolean("inherit_scale", S, &inherit_scale);
    AddBoolean("inherit_angle", S, &inherit_angle);
    AddEnumeration("draw_mode", S, &draw_mode, "DRAW_NORMAL,DRAW_MIRRORED_VERTICAL,DRAW_MIRRORED_HORIZONTAL");
    AddFloat("width", UIVALUE_READ_ONLY, &width);
    AddFloat("height", UIVALUE_READ_ONLY, &height);
    AddFloat("width_before_scaling", UIVALUE_READ_ONLY, &width_before_scaling);
    AddFloat("height_before_scaling", UIVALUE_READ_ONLY, &height_before_scaling);
    AddBoolean("can_be_accessed_with_gamepads", S, &can_be_accessed_with_gamepads);
    AddColor("color", S, &color);
    // The four channel entries address the same memory as "color" above, so setting "color.a" to
    // 0.5 changes one float and leaves red, green and blue as they were.
    AddFloat("color.r", UIVALUE_HIDDEN, &color.r);
    AddFloat("color.g", UIVALUE_HIDDEN, &color.g);
    AddFloat("color.b", UIVALUE_HIDDEN, &color.b);
    AddFloat("color.a", UIVALUE_HIDDEN, &color.a);
    AddFloat("scale", S | UIVALUE_REINIT_ON_SET, &scale);
    AddFloat("scale_multiplier", UIVALUE_REINIT_ON_SET, &scale_multiplier);
    AddFloat("alpha", 0, &alpha);
    AddFloat("visibility_animation_time_multiplier", S, &visibility_animation_time_multiplier);
    AddFloat("expanded_hit_area", S, &expanded_hit_area);
    AddEnumeration("control_mask", S, &control_mask,
                   "PLAYER_1,PLAYER_2,PLAYER_3,PLAYER_4,PLAYER_ANY,PLAYER_NONE");
    AddEnumeration("scale_type", S, &scale_type,
                   "UNKNOWN,ACTUAL_SIZE,FIT_INSIDE_SCREEN,FIT_TO_COVER_SCREEN,FIT_TO_SCREEN_HEIGHT,"
                   "STRETCH_TO_COVER_SCREEN,RELATIVE_TO_SCREEN_WIDTH,RELATIVE_TO_SCREEN_HEIGHT,"
                   "RELATIVE_TO_SCREEN_SIZE");
    // Registered as flags, not as an enumeration, because several of these words can hold at once.
    AddFlags("align", S, &align, "RIGHT,BOTTOM,VCENTER,HCENTER");
    AddEnumeration("blend_mode", S, &blend_mode,
                   "NULL,NORMAL,ADDITIVE,REPLACE,SUBTRACTIVE,MULTIPLY,MULTIPLY_2X,MULTIPLY_ADD,MIX_ADD");
    AddEnumeration("pixel_filter", S, &pixel_filter, "NULL,POINT,LINEAR,ANISOTROPIC");
    AddShaderEffect("shader_effect", S, &shader_effect);
    AddSound("snd_over", S, &snd_over);
    AddSound("snd_press", S, &snd_press);
    AddSound("snd_release", S, &snd_release);
    AddBitmap("bm_selector", S, &bm_selector);
    AddString("user_string", S, &user_string);
}

// ---------------------------------------------------------------------------------------------------------

UIValue* UIComp::FindProperty(const char* propertyName) const
{
    if (propertyName == nullptr)
    {
        return nullptr;
    }
    // Case counts here, unlike in the type and template lookups: "Visible" does not find
    // "visible". The search is linear and runs in registration order.
    for (UIValue* value : properties)
    {
        if (strcmp(value->name, propertyName) == 0)
        {
            return value;
        }
    }
    return nullptr;
}

void UIComp::SetPropertyValueFromString(const char* propertyName, const char* text)
{
    UIValue* value = FindProperty(propertyName);
    if (value == nullptr)
    {
        // Null names are replaced before formatting, because passing null for %s is undefined. An
        // unknown property is only reported; the component stays unchanged.
        UI_Report(1, "UIComp::SetPropertyValueFromString Unknown UI Value '%s' for component '%s'.",
                  propertyName != nullptr ? propertyName : "", name.IsEmpty() ? "NULL" : name.CStr());
        return;
    }
    value->SetFromString(text);
}

// An unknown property yields an empty string, which a known text property may also hold. Use
// FindProperty when the difference matters.
String UIComp::GetPropertyValueAsString(const char* propertyName)
{
    UIValue* value = FindProperty(propertyName);
    if (value == nullptr)
    {
        UI_Report(1, "UIComp::GetPropertyValueAsString Unknown UI Value '%s' for component '%s'.",
                  propertyName != nullptr ? propertyName : "", name.IsEmpty() ? "NULL" : name.CStr());
        return String();
    }
    return value->ToString();
}

// Reports the call but still returns a component, which the caller owns. The copy's type is
// UICOMP_UNKNOWN and CopyFromTemplate refuses differing types, so cloning a source of another type
// yields a default component with only the name set.
UIComp* UIComp::Clone(const char* newName)
{
    UI_Report(1, "Trying to clone '%s' as UIComp base class. It makes no sense.",
              newName != nullptr ? newName : "");
    UIComp* copy = new UIComp();
    copy->name.Assign(newName);
    copy->type = UICOMP_UNKNOWN;
    copy->CopyFromTemplate(this);
    return copy;
}

bool UIComp::AcceptsPlayer(int player)
{
    // Equality is tested first, so a mask of UIPLAYER_NONE accepts UIPLAYER_NONE. After that NONE
    // refuses everything, even UIPLAYER_ANY, and ANY on either side matches any remaining player.
    // Moving the NONE test to the top would change the first result.
    int m = control_mask;
    if (m == player)
    {
        return true;
    }
    if (m == UIPLAYER_NONE || player == UIPLAYER_NONE)
    {
        return false;
    }
    return m == UIPLAYER_ANY || player == UIPLAYER_ANY;
}

// Source 1 is accepted whatever the component says; every other number depends on the component's
// flag.
bool UIComp::IsAccessibleWithInterface(int inputSource)
{
    return inputSource == 1 ? true : can_be_accessed_with_gamepads;
}

void UIComp::Initialize()
{
    // Comes first because IsVisible and the bitmap methods read featuresSatisfied, and the update
    // steps below may lead to them.
    featuresSatisfied = UI_AreRequirementsMet(required_features.CStr(), required_control_interfaces.CStr());
    // Alpha is set outright only when no fade is running. In state 1 or 2 the current alpha is
    // kept, so initializing again does not make a fade jump.
    if (visibilityState == 0)
    {
        visibilityAlpha = visible ? 1.0f : 0.0f;
    }
    UpdateLayout();
    UpdateScale();
    Refresh();
    UpdateLocalization();
}

void UIComp::LoadFromXMLAttributes(const DMNode* node)
{
    if (node != nullptr)
    {
        // Attributes are applied in file order, which matters where two address the same memory:
        // "color" followed by "color.a" keeps the separate alpha, while the reverse order
        // overwrites it.
        for (int i = 0; i < node->GetNumberOfValues(); ++i)
        {
            const char* key = node->GetValueKeyByIndex(i);
            const char* text = node->GetValueByIndex(i);
            if (key == nullptr)
            {
                continue;
            }
            UIValue* value = FindProperty(key);
            // A known key that carries UIVALUE_NOT_LOADED matches neither inner branch and is
            // dropped without a report.
            if (value != nullptr)
            {
                if ((value->flags & UIVALUE_NOT_LOADED) == 0 &&
                    (value->kind == UIVALUE_STRING || value->kind == UIVALUE_FILE))
                {
                    // The file reader has already turned the backslash sequences into characters; the text
                    // value's own unescaping must not take a second pass over them.
                    char* escaped = EscapeText(text);
                    SetPropertyValueFromString(key, escaped);
                    // The escaped buffer belongs to this loop and is released with free, so
                    // EscapeText must keep allocating it the C way.
                    free(escaped);
                }
                else if ((value->flags & UIVALUE_NOT_LOADED) == 0)
                {
                    SetPropertyValueFromString(key, text);
                }
            }
            else if (type == UICOMP_SCRIPTABLE && strncmp(key, "scriptable.custom.", 18) == 0)
            {
                // The compared prefix is 18 characters long, both dots included, so
                // "scriptable.custom.speed" gets here. The text is passed on as read, without the
                // escaping that registered string values receive.
                SetPropertyValueFromString(key, text);
            }
            else
            {
                const UIHooks& hooks = UI_GetHooks();
                // A component without an owning screen is reported under this name. If the hook is
                // absent or returns null, the name becomes empty, so the format string never
                // receives null.
                const char* screenName = "templates";
                if (ownerScreen != nullptr)
                {
                    const char* n = CV_HookSet(hooks.getScreenName, "UIHooks.getScreenName")
                                        ? hooks.getScreenName(ownerScreen)
                                        : nullptr;
                    screenName = n != nullptr ? n : "";
                }
                UI_Report(1, "Unknown UI property '%s' for component '%s' in screen '%s'", key, name.CStr(),
                          screenName);
            }
        }
    }
    // Runs once after all attributes, so layout and scale are computed from the final values. It
    // also runs for a null node, which leaves the component initialized with the values it already
    // had.
    Initialize();
}

bool UIComp::IsInteractive()
{
    return interactive && IsVisible() && IsActive();
}

// A component that fades out (state 2) stops being active at once, although it is still drawn. One
// inactive ancestor makes the whole branch below it inactive.
bool UIComp::IsActive()
{
    if (!active || visibilityState == 2)
    {
        return false;
    }
    return parent != nullptr ? parent->IsActive() : true;
}

// During a fade-out the component counts as visible until its alpha reaches zero: in state 2 with
// alpha 0.4 this returns true while IsActive returns false. Unmet requirements hide it whatever
// its flag says, and a hidden ancestor hides its children.
bool UIComp::IsVisible()
{
    if (!visible || (visibilityState == 2 && visibilityAlpha <= 0.0f))
    {
        return false;
    }
    if (!featuresSatisfied)
    {
        return false;
    }
    return parent != nullptr ? parent->IsVisible() : true;
}

// Overwrites look, placement and behaviour with the template's values and records the link. Name,
// parent, control_mask, user_string, save_to_ui_xml and the position and angle offsets stay as
// they are. With a null template or one of another type it returns false before anything changes.
bool UIComp::CopyFromTemplate(UIComp* t)
{
    if (t == nullptr || t->type != type)
    {
        return false;
    }
    inherit = t;
    // Requirements are taken over only when the template has some, so an empty template field does
    // not erase the component's own. The template's result comes along and holds until Initialize
    // evaluates the requirements again.
    if (!t->required_features.IsEmpty())
    {
        required_features = t->required_features;
        featuresSatisfied = t->featuresSatisfied;
    }
    if (!t->required_control_interfaces.IsEmpty())
    {
        required_control_interfaces = t->required_control_interfaces;
        featuresSatisfied = t->featuresSatisfied;
    }
    custom_draw = t->custom_draw;
    inherit_scale = t->inherit_scale;
    inherit_angle = t->inherit_angle;
    expanded_hit_area = t->expanded_hit_area;
    alpha = t->alpha;
    scale = t->scale;
    scale_multiplier = t->scale_multiplier;
    align = t->align;
    active = t->active;
    interactive = t->interactive;
    visible = t->visible;
    width = t->width;
    height = t->height;
    color = t->color;
    blend_mode = t->blend_mode;
    pixel_filter = t->pixel_filter;
    shader_effect = t->shader_effect;
    draw_mode = t->draw_mode;
    // These four are not among the base properties, so attributes cannot reach them through the
    // base table; the template's values arrive by this copy.
    hoverRate = t->hoverRate;
    pressRate = t->pressRate;
    selectorLayer = t->selectorLayer;
    cacheMode = t->cacheMode;
    // The fade state is copied too: a copy taken from a template in the middle of a fade continues
    // from the same alpha.
    visibilityState = t->visibilityState;
    visibilityAlpha = t->visibilityAlpha;
    visibility_animation_time_multiplier = t->visibility_animation_time_multiplier;
    position = t->position;
    angle = t->angle;
    localize = t->localize;
    scale_type = t->scale_type;
    // Only the pointers are copied. Component and template then refer to the same sounds and the
    // same selector bitmap, and the previous pointers are overwritten without being released.
    snd_over = t->snd_over;
    snd_press = t->snd_press;
    snd_release = t->snd_release;
    bm_selector = t->bm_selector;
    hotkey = t->hotkey;
    can_be_accessed_with_gamepads = t->can_be_accessed_with_gamepads;
    on_click_script_call = t->on_click_script_call;
    // Position, scale, alignment and scale type have just changed, so the layout derived from them
    // is recomputed.
    UpdateLayout();
    return true;
}

// False for a component without a screen, such as one held only as a template, and also when the
// hook or the set is absent. Callers then treat the component as not entered and release nothing.
bool UIComp::IsOwnerSetEntered() const
{
    const UIHooks& hooks = UI_GetHooks();
    if (ownerScreen == nullptr || !CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet"))
    {
        return false;
    }
    UISet* set = hooks.getScreenUISet(ownerScreen);
    return set != nullptr && set->entered;
}

// Releases under the same two conditions as the release in ChangeBitmap. Outside an entered set,
// or with unmet requirements, the call does nothing and the bitmap stays loaded.
void UIComp::ReleaseBitmap(cv_bitmap_t* bitmap)
{
    if (bitmap != nullptr && featuresSatisfied && IsOwnerSetEntered())
    {
        CV_Graphics_ReleaseBitmap(bitmap);
    }
}

void UIComp::ChangeBitmap(cv_bitmap_t** slot, const char* fileName)
{
    if (slot == nullptr)
    {
        return;
    }
    // Asking for the file already in the slot returns early, so this cannot be used to force a
    // reload. A null or empty file name skips the load and clears the slot.
    cv_bitmap_t* old = *slot;
    if (old != nullptr && old->name != nullptr && fileName != nullptr && strcmp(old->name, fileName) == 0)
    {
        return;
    }
    bool entered = IsOwnerSetEntered();
    cv_bitmap_t* next = nullptr;
    if (fileName != nullptr && fileName[0] != 0)
    {
        // The context's cache mode applies when the requirements are met and either cacheMode is 0
        // or the set is entered; otherwise mode 0 is used. With cacheMode 1, a component loads
        // with mode 0 before entry and with the context's mode after it.
        int mode = (featuresSatisfied && (cacheMode == 0 || entered)) ? UI_GetContext()->bitmapCacheMode : 0;
        next = CV_Graphics_LoadBitmap(fileName, mode);
    }
    // The load has already happened, and its result replaces the old bitmap even if it is null;
    // the old one is not put back.
    if (entered && featuresSatisfied && old != nullptr)
    {
        CV_Graphics_ReleaseBitmap(old);
    }
    *slot = next;
}

// Ends any running fade and sets flag and alpha together. Changing visible alone would leave an
// old alpha behind, which GetEffectiveAlpha still multiplies in.
void UIComp::SetVisible(bool value)
{
    visible = value;
    visibilityState = 0;
    visibilityAlpha = value ? 1.0f : 0.0f;
}

// Only starts the fade; UpdateVisibilityAnimation carries it out. When showing, visible is set at
// once so the component is drawn while it fades in. When hiding, it stays true until the fade has
// finished. Alpha is left alone, so reversing halfway continues from the current level.
void UIComp::SetVisibleWithAnimation(bool value)
{
    visibilityState = value ? 1 : 2;
    if (value)
    {
        visible = true;
    }
}

void UIComp::UpdateVisibilityAnimation(float dt)
{
    if (visibilityState == 1)
    {
        // The multiplier is the alpha change per unit of dt. With 4 and steps of 0.1, alpha goes
        // from 0 to 0.4, 0.8 and 1.2; the third step passes the limit, and SetVisible sets it to
        // exactly 1 and ends the fade. A multiplier of 0 would never finish.
        visibilityAlpha += visibility_animation_time_multiplier * dt;
        if (visibilityAlpha >= 1.0f)
        {
            SetVisible(true);
        }
    }
    else if (visibilityState == 2)
    {
        visibilityAlpha -= visibility_animation_time_multiplier * dt;
        if (visibilityAlpha <= 0.0f)
        {
            SetVisible(false);
        }
    }
}

// Multiplies both alphas along the whole parent chain: a component with alpha 0.5 under a parent
// that is half faded in gives 0.25. The visible flag is not consulted.
float UIComp::GetEffectiveAlpha()
{
    float result = 1.0f;
    for (UIComp* c = this; c != nullptr; c = c->parent)
    {
        result *= c->alpha * c->visibilityAlpha;
    }
    return result;
}

UIComp* UIComp::FindParentOfType(int componentType)
{
    // Starts at the parent, so a component never finds itself, even when its own type matches.
    for (UIComp* c = parent; c != nullptr; c = c->parent)
    {
        if (c->type == componentType)
        {
            return c;
        }
    }
    return nullptr;
}

namespace
{
// Reads the setting by property name, so no touch field class is needed here. The kind is checked
// before the cast because target is untyped; a missing property counts as not clipping.
bool ClipsChildren(UIComp* field)
{
    UIValue* clip = field->FindProperty("touchfield.clip_children");
    return clip != nullptr && clip->kind == UIVALUE_BOOLEAN && *(bool*)clip->target;
}
} // namespace

// Finds the nearest ancestor that really clips. A touch field with clipping off is passed over and
// the search goes on above it.
UIComp* UIComp::FindClippingTouchField()
{
    for (UIComp* c = parent; c != nullptr; c = c->parent)
    {
        if (c->type == UICOMP_TOUCHFIELD && ClipsChildren(c))
        {
            return c;
        }
    }
    return nullptr;
}

// A component is not its own ancestor, and null gives false, so code that guards against loops
// must compare for equality separately.
bool UIComp::IsAncestorOf(const UIComp* comp) const
{
    for (const UIComp* c = comp != nullptr ? comp->parent : nullptr; c != nullptr; c = c->parent)
    {
        if (c == this)
        {
            return true;
        }
    }
    return false;
}

void UIComp::CopyLayoutFrom(UIComp* source, UIComp* newParent)
{
    // Both flags and the parent are set even when source is null. Only x and y of the position are
    // copied afterwards; z and the angles keep their values.
    localize = false;
    save_to_ui_xml = false;
    parent = newParent;
    if (source == nullptr)
    {
        return;
    }
    blend_mode = source->blend_mode;
    position.x = source->position.x;
    position.y = source->position.y;
    scale = source->scale;
    active = source->active;
    align = source->align;
    scale_type = source->scale_type;
    alpha = source->alpha;
    color = source->color;
}

// ---------------------------------------------------------------------------------------------------------
// The screen manager's component operations that the UI files need.

UIComp* UI_GetTemplate(const char* templateName)
{
    const UIHooks& hooks = UI_GetHooks();
    // A set hook replaces the search completely and also receives a null name. Otherwise the first
    // template whose name matches without regard to case is returned.
    if (hooks.getTemplate != nullptr)
    {
        return hooks.getTemplate(templateName);
    }
    UISet* set = UI_GetContext()->templateSet;
    if (templateName == nullptr || set == nullptr)
    {
        return nullptr;
    }
    for (UIComp* comp : set->comps)
    {
        if (comp->name.EqualsNoCase(templateName))
        {
            return comp;
        }
    }
    return nullptr;
}

// With several templates of one type, the first in the set's order wins, so reordering the
// template set can change the result. A set hook takes over here too.
UIComp* UI_GetTemplateForType(int componentType)
{
    const UIHooks& hooks = UI_GetHooks();
    if (hooks.getTemplateForType != nullptr)
    {
        return hooks.getTemplateForType(componentType);
    }
    UISet* set = UI_GetContext()->templateSet;
    if (set == nullptr)
    {
        return nullptr;
    }
    for (UIComp* comp : set->comps)
    {
        if (comp->type == componentType)
        {
            return comp;
        }
    }
    return nullptr;
}

UIComp* UI_CreateComponent(const char* compName, const char* typeName)
{
    int componentType = UICompTypeFromString(typeName);
    UIComp* comp = UI_NewComponentOfType(componentType);
    // A component is made even for an unknown type; the problem is only reported. Type text
    // containing "Unknown" in exactly that case is taken as intended and not reported.
    if (componentType == UICOMP_UNKNOWN && (typeName == nullptr || strstr(typeName, "Unknown") == nullptr))
    {
        UI_Report(1, "Unknown component type '%s' for component '%s'.", typeName != nullptr ? typeName : "",
                  compName != nullptr ? compName : "");
    }
    comp->name.Assign(compName);
    // Must be set before the template is applied, because CopyFromTemplate refuses a component
    // whose type differs.
    comp->type = componentType;
    UISet* templates = UI_GetContext()->templateSet;
    if (templates != nullptr)
    {
        for (UIComp* t : templates->comps)
        {
            if (t->type == componentType && t != comp)
            {
                // The first template of the type supplies the defaults and becomes the inherit
                // link. Values loaded from attributes afterwards override it.
                comp->CopyFromTemplate(t);
                break;
            }
        }
    }
    return comp;
}

void UI_ChangeComponentInheritTemplate(UIComp* comp, UIComp* templateComp)
{
    const UIHooks& hooks = UI_GetHooks();
    if (hooks.changeComponentInheritTemplate != nullptr)
    {
        hooks.changeComponentInheritTemplate(comp, templateComp);
        return;
    }
    if (comp == nullptr)
    {
        UI_Report(1, "ScreenManager::ChangeComponentInheritTemplate trying edit null component.");
        return;
    }
    if (templateComp == nullptr)
    {
        UI_Report(1, "ScreenManager::ChangeComponentInheritTemplate trying to inherit null template.");
        return;
    }
    if (comp->inherit == templateComp)
    {
        return;
    }
    // CopyFromTemplate overwrites everything saved here. These values belong to the individual
    // component, so they are put back after the copy; z and the angles are taken from the new
    // template.
    float x = comp->position.x;
    float y = comp->position.y;
    int align = comp->align;
    int scaleType = comp->scale_type;
    bool localize = comp->localize;
    String onClick = comp->on_click_script_call;
    String text = CV_HookSet(hooks.getCompText, "UIHooks.getCompText") ? hooks.getCompText(comp) : String();
    bool entered = comp->IsOwnerSetEntered();
    // The copy replaces resource pointers, so an entered component gets one call while it still
    // refers to the old resources and a second after it refers to the new ones. Moving the copy
    // outside this pair would make both calls act on the same resources.
    if (entered)
    {
        comp->ApplyCacheMode(3);
    }
    comp->CopyFromTemplate(templateComp);
    comp->position.x = x;
    comp->position.y = y;
    comp->align = align;
    comp->scale_type = scaleType;
    comp->localize = localize;
    comp->on_click_script_call = onClick;
    if (CV_HookSet(hooks.setCompText, "UIHooks.setCompText"))
    {
        hooks.setCompText(comp, text.CStr());
    }
    if (entered)
    {
        comp->ApplyCacheMode(2);
    }
    // A template of another type is refused by the copy, but the link is kept.
    comp->inherit = templateComp;
}

void UI_ChangeComponentParent(UIComp* comp, UIComp* newParent)
{
    const UIHooks& hooks = UI_GetHooks();
    if (hooks.changeComponentParent != nullptr)
    {
        hooks.changeComponentParent(comp, newParent);
        return;
    }
    if (comp == nullptr || comp->parent == newParent)
    {
        return;
    }
    // IsAncestorOf leaves out the component itself, hence the separate comparison. If A is the
    // parent of B, moving A under B is refused: the loop would keep every walk along the parent
    // links from ending.
    if (newParent == comp || comp->IsAncestorOf(newParent))
    {
        UI_Report(1, "ScreenManager::ChangeComponentParent trying to set component itself as its parent. "
                     "That's crazy.");
        return;
    }
    // The position is read before and after the link changes, and the difference is worked back
    // into the component so that it stays in place on screen.
    UIPoint before = comp->GetPosition();
    comp->parent = newParent;
    UIPoint after = comp->GetPosition();
    const UIContext* context = UI_GetContext();
    // Positions are fractions of the parent's size, or of the context's size without a parent. If
    // x moves from 300 to 500 under a parent 400 wide, position.x changes by (300 - 500) / 400 =
    // -0.5.
    float w = newParent != nullptr ? newParent->width : (float)context->width;
    float h = newParent != nullptr ? newParent->height : (float)context->height;
    // A parent without width or height cannot be divided by, so that axis keeps its old fraction
    // and the component may shift.
    if (w != 0.0f)
    {
        comp->position.x += (before.x - after.x) / w;
    }
    if (h != 0.0f)
    {
        comp->position.y += (before.y - after.y) / h;
    }
}
