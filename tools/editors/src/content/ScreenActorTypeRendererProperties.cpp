/*
 * Shows the render settings of one actor type and writes the user's choices back into it. A click
 * either applies the switches at once or opens a picker, whose answer comes back later through
 * OnScreenMessage under the key that was given at the click. Both paths end in Refresh, which
 * makes the preview stage again and fills the widgets from the type. The preview's stage is held
 * while the screen is on top: it is made on entering, freed when the screen is covered or left,
 * and made again when the screen returns to the top.
 */
#include <cstdlib>
#include <cstring>

#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "cv/BitmapTable.h"
#include "cv/BlendMode.h"
#include "cv/KeyValue.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"

namespace
{
// These strings are both the list shown to the user and the value that comes back, which
// CV_BlendModeFromString then parses. Their spelling therefore has to agree with that function and
// with CV_BlendModeToString, which names the current entry.
const char* const kBlendModeNames[9] = {"NULL",     "NORMAL",      "ADDITIVE",     "REPLACE", "SUBTRACTIVE",
                                        "MULTIPLY", "MULTIPLY_2X", "MULTIPLY_ADD", "MIX_ADD"};
const char* const kBitmapWildcard = "*.png;*.jpg;*.tga;*.bms";

// A missing bitmap and a bitmap without a name give the same text, so the result can go straight
// to a "%s".
const char* BitmapName(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->name != nullptr ? bitmap->name : "<none>";
}

// A bitmap of the name (taken from the graphics layer), or none without a name.
cv_bitmap_t* BitmapByName(const char* name)
{
    return name != nullptr && name[0] != 0 ? CV_Graphics_GetBitmap(name) : nullptr;
}

// The slot owns the bitmap it points to: the one it held is released before the pointer is
// overwritten, and the slot takes over the reference of the new one. A null bitmap empties the
// slot.
void ReplaceBitmap(cv_bitmap_t** slot, cv_bitmap_t* bitmap)
{
    if (*slot != nullptr && *slot != bitmap)
    {
        CV_Graphics_ReleaseBitmap(*slot);
    }
    *slot = bitmap;
}
} // namespace

ScreenActorTypeRendererProperties::ScreenActorTypeRendererProperties()
{
    SetName("ActorTypeRendererProperties");
    preview.Init();
}

bool ScreenActorTypeRendererProperties::Preload()
{
    LoadUISet("editor/ui");
    ScreenManager::SetCompVisible(GetComp("ActorTypeInfo"), false);
    // Gives the screen a type to show before any message has chosen one. The other methods still
    // allow for null here.
    actor_type = ActorTypeRegistry::Global().GetByIndex(0);
    selectorDisabled = true;
    // A paused preview steps its stage by zero, so the actor stands still while the camera can be
    // moved.
    preview.paused = true;
    return true;
}

void ScreenActorTypeRendererProperties::OnEnter()
{
    Refresh();
    // Refresh has already made a stage, but Create is the call that records this screen as the
    // preview's owner; ShowActorType only passes the stored owner on. Create also starts from the
    // default camera.
    preview.Create(kActorTypePreviewStage, actor_type, this);
}

void ScreenActorTypeRendererProperties::OnLeave()
{
    preview.Release();
}

void ScreenActorTypeRendererProperties::OnScreenPushedOnTop(Screen*)
{
    // The stage and its render targets are not kept while a picker covers the screen;
    // OnBecomeTopScreen makes them again.
    preview.Release();
}

void ScreenActorTypeRendererProperties::OnBecomeTopScreen()
{
    // The type is normally the one shown before, and for the same type ShowActorType keeps the
    // camera, so the view survives a visit to a picker.
    preview.ShowActorType(actor_type);
}

void ScreenActorTypeRendererProperties::Update(float dt)
{
    draw_bounds = ScreenManager::IsChecked(GetComp("draw_bounds"));
    preview.Update(dt);
}

void ScreenActorTypeRendererProperties::OnDrawComponent(UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Preview") && actor_type != nullptr)
    {
        // The setting is shared with other drawing code, so the checkbox value is put in just for
        // this draw and the old value goes back right after it.
        bool saved = ContentEditor_SwapBooleanSetting(SETTING_DRAW_STAGE_OBJECT_BOUNDS, draw_bounds);
        preview.DrawToComponent(comp);
        ContentEditor_SwapBooleanSetting(SETTING_DRAW_STAGE_OBJECT_BOUNDS, saved);
    }
}

bool ScreenActorTypeRendererProperties::OnInputEvent(cv_event_t* event)
{
    preview.HandleInput(event);
    return true;
}

void ScreenActorTypeRendererProperties::Refresh()
{
    // The private stage is made again so that the preview shows the current parameters.
    preview.ShowActorType(actor_type);
    // Without a type the preview has been made without an actor, and the labels keep their last
    // text.
    if (actor_type == nullptr)
    {
        return;
    }
    ActorType* t = actor_type;
    ContentEditor_SetText(this, "ActorRenderer", "%s",
                          t->renderer != nullptr ? t->renderer->name.CStr() : "<none>");
    ContentEditor_SetText(this, "ActorModel", "%s", t->model != nullptr ? t->model->name.CStr() : "<none>");
    ContentEditor_SetText(this, "ActorBitmap_a", "%s", BitmapName(t->initialBitmapA));
    ContentEditor_SetText(this, "ActorBitmap_b", "%s", BitmapName(t->initialBitmapB));
    ContentEditor_SetText(this, "ShadowBitmap", "%s", BitmapName(t->shadowBitmap));
    ContentEditor_SetText(this, "BlendMode", "%s", CV_BlendModeToString(t->blendMode));
    ScreenManager::SetChecked(GetComp("Actor_casts_shadow"), t->castsShadow);
    ScreenManager::SetChecked(GetComp("Actor_receives_shadow"), t->receivesShadow);
    ScreenManager::SetChecked(GetComp("Actor_has_reflection"), t->hasReflection);
    ContentEditor_SetText(this, "Actor_shadow_scale", "%g", (double)t->shadowScale);
    ContentEditor_SetText(this, "Actor_render_scale", "%g", (double)t->renderScale);
    const Color& c = t->properties.color;
    // Each component is scaled by 255 and cut to an integer, so 1.0 gives ff and 0.5 gives 7f. The
    // two digits per component hold for values from 0 to 1.
    ContentEditor_SetText(this, "ActorColor",
                          "Color|#%.2x%.2x%.2x%.2x||img src='editor/ui/gfx/tab-decals.png'|",
                          (unsigned)(c.r * 255.0f), (unsigned)(c.g * 255.0f), (unsigned)(c.b * 255.0f),
                          (unsigned)(c.a * 255.0f));
    // A type without a renderer counts as kind 0, which hides both option groups.
    int kind = t->renderer != nullptr ? t->renderer->kind : 0;
    ScreenManager::SetCompVisible(GetComp("ActorBitmapOptions"), kind == 3);
    ScreenManager::SetCompVisible(GetComp("ActorModelOptions"), kind == 1 || kind == 2);
}

// Reads all the switches and both scales, whichever widget was clicked. The closing Refresh writes
// the stored values back, so the fields show what the type really holds.
void ScreenActorTypeRendererProperties::ApplySwitches()
{
    if (actor_type == nullptr)
    {
        return;
    }
    actor_type->castsShadow = ScreenManager::IsChecked(GetComp("Actor_casts_shadow"));
    actor_type->receivesShadow = ScreenManager::IsChecked(GetComp("Actor_receives_shadow"));
    actor_type->hasReflection = ScreenManager::IsChecked(GetComp("Actor_has_reflection"));
    ContentEditor_ReadFloat(this, "Actor_shadow_scale", &actor_type->shadowScale);
    ContentEditor_ReadFloat(this, "Actor_render_scale", &actor_type->renderScale);
    Refresh();
}

bool ScreenActorTypeRendererProperties::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const String& name = comp->name;
    LeaveOnBackClick(name);
    // The underscore matters: "Actor_casts_shadow" is a switch, while "ActorModel" and
    // "ActorBitmap_a" do not match and go on to their pickers below.
    if (Editor_StartsWith(name.CStr(), "Actor_"))
    {
        ApplySwitches();
    }
    if (actor_type == nullptr)
    {
        return true;
    }
    if (name.Equals("OpenModelViewer") && actor_type->model != nullptr)
    {
        requests.sendMessage("ModelViewer", "LoadModel", actor_type->model->name.CStr());
        requests.pushScreen("ModelViewer", 0);
    }
    if (name.Equals("ActorColor"))
    {
        requests.openColorPicker("Select Color", "SelectedColor", actor_type->properties.color);
    }
    if (name.Equals("ActorRenderer"))
    {
        Array<String> names;
        ActorRendererRegistry& registry = ActorRendererRegistry::Global();
        for (int i = 0; i < registry.GetCount(); ++i)
        {
            names.Add(registry.GetByIndex(i)->name);
        }
        // The answer arrives as "SelectedActorRenderer" with the chosen name, which is looked up
        // in the same registry that filled this list.
        requests.openValueSelector(
            "Select Renderer", this, "SelectedActorRenderer", names,
            actor_type->renderer != nullptr ? actor_type->renderer->name.CStr() : nullptr, false);
    }
    if (name.Equals("BlendMode"))
    {
        Array<String> names;
        for (const char* mode : kBlendModeNames)
        {
            names.Add(String(mode));
        }
        requests.openValueSelector("Select Blend Mode", this, "SelectedBlendMode", names,
                                   CV_BlendModeToString(actor_type->blendMode), false);
    }
    if (name.Equals("ActorModel"))
    {
        requests.openFilePicker("SelectedModel", "models", "*.model", true, true);
    }
    if (Editor_StartsWith(name.CStr(), "ShadowBitmap"))
    {
        requests.openFilePicker("SelectedShadowBitmap", "", kBitmapWildcard, true, true);
    }
    if (Editor_StartsWith(name.CStr(), "ActorBitmap_"))
    {
        // The widget's suffix travels in the key: "ActorBitmap_a" asks for "SelectedBitmap_a", and
        // OnScreenMessage cuts the suffix off again to find the slot.
        String key = String::Format("SelectedBitmap_%s", name.CStr() + strlen("ActorBitmap_"));
        requests.openFilePicker(key.CStr(), "", kBitmapWildcard, true, true);
    }
    return true;
}

void ScreenActorTypeRendererProperties::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    bool hasValue = value != nullptr && value[0] != 0;
    // Asked before the null check below, so a message it accepts is handled even while no type is
    // set.
    if (TakeActorType(key, value))
    {
        Refresh();
        return;
    }
    if (actor_type == nullptr)
    {
        return;
    }
    if (strcmp(key, "SelectedColor") == 0)
    {
        actor_type->properties.color = ParseColorComponents(value);
    }
    else if (strcmp(key, "SelectedActorRenderer") == 0)
    {
        actor_type->renderer = hasValue ? ActorRendererRegistry::Global().Find(value) : nullptr;
    }
    else if (strcmp(key, "SelectedBlendMode") == 0)
    {
        actor_type->blendMode = CV_BlendModeFromString(value != nullptr ? value : "");
    }
    else if (strcmp(key, "SelectedModel") == 0)
    {
        ModelManager* models = ModelManager::GetInstance();
        Model* chosen = hasValue ? models->GetModel(value) : nullptr;
        // The type holds one reference to its model. For a different choice the reference from
        // GetModel passes to the type and the old model's reference is given back.
        if (chosen != actor_type->model)
        {
            models->ReleaseModel(actor_type->model);
            actor_type->model = chosen;
        }
        else if (chosen != nullptr)
        {
            // GetModel took a reference the type already holds.
            models->ReleaseModel(chosen);
        }
    }
    else if (Editor_StartsWith(key, "SelectedBitmap_"))
    {
        const char* which = key + strlen("SelectedBitmap_");
        cv_bitmap_t* bitmap = BitmapByName(hasValue ? value : nullptr);
        if (strcmp(which, "a") == 0)
        {
            ReplaceBitmap(&actor_type->initialBitmapA, bitmap);
        }
        else if (strcmp(which, "b") == 0)
        {
            ReplaceBitmap(&actor_type->initialBitmapB, bitmap);
        }
        else if (bitmap != nullptr)
        {
            // A suffix other than a or b has no slot to own the bitmap, so the reference just
            // taken is given back.
            CV_Graphics_ReleaseBitmap(bitmap);
        }
    }
    else if (Editor_StartsWith(key, "SelectedShadowBitmap"))
    {
        ReplaceBitmap(&actor_type->shadowBitmap, BitmapByName(hasValue ? value : nullptr));
    }
    else
    {
        // An unknown key has changed nothing, so the costly rebuild of the preview is skipped.
        return;
    }
    Refresh();
}
