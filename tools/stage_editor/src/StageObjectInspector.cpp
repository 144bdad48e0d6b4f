/*
 * Shows the selected stage object's values in the editor's property panels and writes edited
 * fields back to it. Show fills the common panel and the one for the object's kind and hides the
 * others. Apply reads the same named components, stores their values and calls Show again, so the
 * fields display what was really kept. OnClick turns a component name into an action: open a
 * picker or selector, revert, or apply. Answers from pickers arrive in OnScreenMessage under a key
 * and change the object directly, without going through Apply.
 */
#include "stage_editor/StageObjectInspector.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/Audio.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/BlendMode.h"
#include "cv/Core.h"
#include "cv/Font.h"
#include "content/ParticleEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/EditorContentPalettes.h"
#include "ui/UICompDropDownList.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Objects hold angles in radians and the panels show degrees. A stored 1.5708 is displayed as
// 90.0, and Apply multiplies by the second constant to get back.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;

// The position in this array is the value stored in playType, and the text is both the id and the
// label of the list line. Reordering the entries would change the meaning of stored values.
const char* const kPlayTypes[] = {"POSITIONAL_SOUND", "AMBIENT_SOUND", "CHANGE_MUSIC_TRACK"};
// Indexed by the decal's sortLayer, so BACK is 0, MIDDLE is 1 and FORE is 2.
const char* const kSortLayers[] = {"BACK", "MIDDLE", "FORE"};

// Null equals nothing, not even another null. OnScreenMessage relies on this when it compares a
// value that may be null.
bool Is(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}
bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

// Prefers the stage the object belongs to and falls back to the current stage, also for a null
// object. The result can still be null, so callers test it.
Stage* StageOf(StageObject* object)
{
    Stage* stage = object != nullptr ? object->GetStage() : nullptr;
    return stage != nullptr ? stage : GetCurrentStage();
}

// The marker's collider kind through the actor layer: 3 cylinder, 4 box (mesh), 1 another shape, 0 none.
int MarkerColliderKind(const SOMarker* marker, float* radius, float* height, Vector3* box)
{
    *radius = 0.0f;
    *height = 0.0f;
    *box = Vector3{};
    StageActorServices* actors = GetStageActorServices();
    // The three outputs are already zeroed here, so callers may read them even when the result is
    // 0.
    if (marker == nullptr || marker->GetCollider() == nullptr || actors == nullptr)
    {
        return 0;
    }
    int shape = actors->GetColliderShape(marker->GetCollider(), radius, height, box);
    // A result of 3 or 4 implies that the actor services and the marker's collider exist.
    // ApplyMarkerProperties uses both without another test because of this.
    return shape == 3 || shape == 4 ? shape : 1;
}
} // namespace

// Has to be called before the object is changed, since it asks the editor screen to record the
// state for undo. Without a StageEditor screen it does nothing.
void StageObjectInspector_PushUndo()
{
    Screen* editor = Screen::FindScreen("StageEditor");
    if (editor != nullptr)
    {
        GetScreenManager().SendScreenMessage(editor, "PushUndo", "");
    }
}

// Gives display names only. They are not the words the collider selector sends back: kind 4 is
// shown as MESH but is chosen as BOX. Kind 0 and unknown kinds give NULL.
const char* StageObjectInspector::GetColliderKindName(int kind)
{
    switch (kind)
    {
    case 1:
        return "NONE";
    case 2:
        return "SPHERE";
    case 3:
        return "CYLINDER";
    case 4:
        return "MESH";
    default:
        return "NULL";
    }
}

// Returns null while there is no screen or the screen has no UI set, so the panel code can run
// before the layout exists.
UIComp* StageObjectInspector::GetComp(const char* name) const
{
    return screen != nullptr && screen->uiSet != nullptr ? screen->GetComp(name) : nullptr;
}

// Writes to value only when it returns true. Callers use this by preloading value with the present
// setting, so that a missing component or an empty field keeps it.
bool StageObjectInspector::ReadNumber(const char* name, float* value) const
{
    UIComp* comp = GetComp(name);
    if (comp == nullptr)
    {
        return false;
    }
    String text = ScreenManager::GetCompText(comp);
    // Only empty text counts as no number. Other text goes through atof, which reads the leading
    // number, so "12.5m" gives 12.5 and "abc" gives 0 with a result of true.
    if (text.IsEmpty())
    {
        return false;
    }
    *value = (float)atof(text.CStr());
    return true;
}

namespace
{
// Null-safe component writes of the panels.
class Panel
{
  public:
    explicit Panel(const StageObjectInspector* inspector) : inspector(inspector) {}

    UIComp* Get(const char* name) const { return inspector->GetComp(name); }
    void Visible(const char* name, bool value) const { ScreenManager::SetCompVisible(Get(name), value); }
    // The text is built from a format, so names and other free text are passed as arguments to %s.
    // A percent sign in an object's name is then shown as it is.
    template <typename... Args> void Text(const char* name, const char* format, Args... args) const
    {
        UIComp* comp = Get(name);
        if (comp != nullptr)
        {
            ScreenManager::SetCompText(comp, format, args...);
        }
    }
    void Checked(const char* name, bool value) const { ScreenManager::SetChecked(Get(name), value); }
    // The fallback is returned when the component is missing or is not a checkbox. Passing the
    // object's present flag as the fallback turns a missing box into no change.
    bool IsChecked(const char* name, bool fallback) const
    {
        UIComp* comp = Get(name);
        return comp != nullptr && comp->type == UICOMP_CHECKBOX ? ScreenManager::IsChecked(comp) : fallback;
    }
    void Slider(const char* name, float value) const { ScreenManager::SetSliderValue(Get(name), value); }
    // Works like IsChecked: without a real slider of that name the caller gets its own value back.
    float SliderValue(const char* name, float fallback) const
    {
        UIComp* comp = Get(name);
        return comp != nullptr && comp->type == UICOMP_SLIDER ? ScreenManager::GetSliderValue(comp)
                                                              : fallback;
    }
    // The type is tested before the cast, so a component of another type with this name gives null
    // instead of a wrong pointer.
    UICompDropDownList* List(const char* name) const
    {
        UIComp* comp = Get(name);
        return comp != nullptr && comp->type == UICOMP_DROPDOWNLIST ? static_cast<UICompDropDownList*>(comp)
                                                                    : nullptr;
    }
    // A missing component and an empty field both give an empty string. Callers for which empty
    // text has a meaning test Get first, so that a missing field does not erase a value.
    String EditText(const char* name) const
    {
        UIComp* comp = Get(name);
        return comp != nullptr ? ScreenManager::GetCompText(comp) : String();
    }

  private:
    const StageObjectInspector* inspector;
};
} // namespace

// Refreshes everything from the object and reads nothing from the fields, so edits that were not
// applied are overwritten. With no object selected only the hint is shown.
void StageObjectInspector::Show()
{
    Panel panel(this);
    panel.Visible("StageObjectProperties", object != nullptr);
    panel.Visible("StageObjectPropertyHint", object == nullptr);
    if (object == nullptr)
    {
        return;
    }
    ShowStageObjectProperties(object);
    uint32_t kind = object->GetKind();
    // The object is passed only to the method that matches its kind. The others get null, which
    // makes them hide their panel and return, so panels left from an earlier selection disappear.
    ShowActorProperties(kind == SO_KIND_ACTOR ? object : nullptr);
    ShowLightProperties(kind == SO_KIND_LIGHT ? object : nullptr);
    ShowMarkerProperties(kind == SO_KIND_MARKER ? object : nullptr);
    ShowSoundSourceProperties(kind == SO_KIND_SOUND_SOURCE ? object : nullptr);
    ShowParticleEmitterProperties(kind == SO_KIND_PARTICLE_EMITTER ? object : nullptr);
    ShowDecalProperties(kind == SO_KIND_DECAL ? object : nullptr);
    ShowCameraProperties(kind == SO_KIND_CAMERA ? object : nullptr);
}

void StageObjectInspector::ShowStageObjectProperties(StageObject* target)
{
    if (target == nullptr)
    {
        return;
    }
    Panel panel(this);
    panel.Text("StageObject_id", "%s", target->GetName());
    panel.Text("StageObject_KeyValues", "Edit Key Values.. (%d)", target->keyValues.GetNumberOfKeyValues());
    panel.Text("StageObject_reference", "Ref #%d", target->refNumber);
    if (target->GetParent() != nullptr)
    {
        panel.Text("StageObject_parent", "Parent: #%d", target->GetParent()->refNumber);
    }
    else
    {
        // The text is cleared explicitly, or the parent of the previously shown object would stay
        // visible.
        panel.Text("StageObject_parent", "%s", "");
    }
    const StageObjectTransform& t = target->transform;
    panel.Text("StageObject_position_x", "%.0f", t.position.x);
    panel.Text("StageObject_position_y", "%.0f", t.position.y);
    panel.Text("StageObject_position_z", "%.0f", t.position.z);
    panel.Text("StageObject_angle_x", "%.1f", t.angles.x * kRadiansToDegrees);
    panel.Text("StageObject_angle_y", "%.1f", t.angles.y * kRadiansToDegrees);
    // The z angle goes through GetAngle here and SetAngle in Apply, while x and y are read and
    // written as plain fields.
    panel.Text("StageObject_angle_z", "%.1f", t.GetAngle() * kRadiansToDegrees);
    panel.Text("StageObject_scale", "%.2f", t.scale);
    StageActorServices* actors = GetStageActorServices();
    // Without actor services the tags are shown as empty. ApplyStageObjectProperties skips the
    // tags in that case, so the blank text does not wipe them.
    String tags = actors != nullptr ? actors->FormatTags(target->tags) : String();
    panel.Text("StageObject_tags", "%s", tags.CStr());
    panel.Text("StageObject_type", "%s", StageObject::GetTypeName(target->GetKind()));
}

void StageObjectInspector::ShowActorProperties(StageObject* target)
{
    Panel panel(this);
    panel.Visible("ActorProperties", target != nullptr);
    // A dynamic_cast of null gives null, so this one test covers both the hidden panel and an
    // object of another class.
    SOActor* actor = dynamic_cast<SOActor*>(target);
    if (actor == nullptr || actor->GetActorType() == nullptr)
    {
        return;
    }
    // The folder and the extension are stripped for display: "actors/orc.xml" becomes "orc.xml"
    // and then "orc".
    String name = EditorReplaceAll(actor->GetActorType()->name.CStr(), "actors/", "");
    name = EditorReplaceAll(name.CStr(), ".xml", "");
    panel.Text("Actor_type", "%s", name.CStr());
}

void StageObjectInspector::ShowLightProperties(StageObject* target)
{
    Panel panel(this);
    panel.Visible("LightProperties", target != nullptr);
    SOLight* light = dynamic_cast<SOLight*>(target);
    if (light == nullptr)
    {
        return;
    }
    panel.Text("Light_colorvalue_r", "%.2f", light->colorR);
    panel.Text("Light_colorvalue_g", "%.2f", light->colorG);
    panel.Text("Light_colorvalue_b", "%.2f", light->colorB);
    const char* glow = light->glowBitmap != nullptr ? light->glowBitmap->name : nullptr;
    // The placeholder is for display only. Apply does not read this field; the bitmap is changed
    // through the picker's message.
    panel.Text("Light_bm_glow", "%s", glow != nullptr ? glow : "<none>");
    // Light colours run from -1 to 1 while the slider runs from 0 to 1. A colour of 0 sits at 0.5,
    // 1 at 1.0 and -1 at 0. ApplyLightProperties holds the inverse, so the two formulas must
    // change together.
    panel.Slider("Light_color_r", light->colorR * 0.5f + 0.5f);
    panel.Slider("Light_color_g", light->colorG * 0.5f + 0.5f);
    panel.Slider("Light_color_b", light->colorB * 0.5f + 0.5f);
    panel.Text("Light_radius", "%d", (int)light->GetRadius());
    panel.Text("Light_type", "%s Light", light->GetLightTypeName());
    panel.Checked("Light_cast_shadows", light->castShadows);
    panel.Checked("Light_draw_hilight", light->drawHilight);
    panel.Checked("Light_dynamic", light->dynamic);
    panel.Checked("Light_affects_dynamic_actors", light->affectsDynamicActors);
    panel.Checked("Light_affects_static_actors", light->affectsStaticActors);
    panel.Text("Light_intensity", "%.2f", light->intensity);
}

void StageObjectInspector::ShowMarkerProperties(StageObject* target)
{
    Panel panel(this);
    panel.Visible("MarkerProperties", target != nullptr);
    SOMarker* marker = dynamic_cast<SOMarker*>(target);
    if (marker == nullptr)
    {
        return;
    }
    float radius = 0.0f, height = 0.0f;
    Vector3 box;
    int kind = MarkerColliderKind(marker, &radius, &height, &box);
    panel.Text("Marker_radius", "%d", (int)radius);
    panel.Text("Marker_width", "%d", (int)box.x);
    // The height field shows the y side of the box, the depth of its footprint. The vertical size
    // is box.z, which has no field here.
    panel.Text("Marker_height", "%d", (int)box.y);
    if (kind == 3 || kind == 4)
    {
        // A cylinder is edited by its radius and a box by its two sides, so only the fields that
        // fit the present shape are visible.
        panel.Visible("Marker_radius", kind == 3);
        panel.Visible("Marker_width", kind == 4);
        panel.Visible("Marker_height", kind == 4);
    }
    panel.Text("Marker_collider_type", "%s", GetColliderKindName(kind));
    const char* script = marker->GetScriptFileName();
    panel.Text("Marker_script", "%s", script != nullptr && script[0] != 0 ? script : "<none>");
    StageActorServices* actors = GetStageActorServices();
    // The marker stores command words as numbers. The name is looked up for display and is blank
    // when the services or the name are missing.
    const char* enter = actors != nullptr ? actors->GetCommandWordName(marker->enterCommand) : nullptr;
    const char* leave = actors != nullptr ? actors->GetCommandWordName(marker->leaveCommand) : nullptr;
    panel.Text("Marker_command_word_to_send_on_actor_enter", "%s", enter != nullptr ? enter : "");
    panel.Text("Marker_command_word_to_send_on_actor_leave", "%s", leave != nullptr ? leave : "");
    String tags = actors != nullptr ? actors->FormatTags(marker->requiredTags) : String();
    panel.Text("Marker_only_trigger_actors_with_tags", "%s", tags.CStr());
}

void StageObjectInspector::ShowSoundSourceProperties(StageObject* target)
{
    Panel panel(this);
    panel.Visible("SoundSourceProperties", target != nullptr);
    SOSoundSource* source = dynamic_cast<SOSoundSource*>(target);
    if (source == nullptr)
    {
        return;
    }
    const char* sound = source->GetSound() != nullptr ? source->GetSound()->name : nullptr;
    panel.Text("SetSoundSourceSound", "%s", sound != nullptr ? sound : "");
    panel.Checked("SoundSource_looping", source->looping);
    panel.Text("SoundSource_volume", "%.2f", source->volume);
    panel.Text("SoundSource_radius_inner", "%d", (int)source->innerRadius);
    panel.Text("SoundSource_radius_outer", "%d", (int)source->outerRadius);
    panel.Checked("SoundSource_trigger_playing_once_per_level", source->triggerPlayingOncePerLevel);
    panel.Checked("SoundSource_trigger_on_game_start", source->triggerOnGameStart);
    panel.Checked("SoundSource_trigger_on_enter_radius", source->triggerOnEnterRadius);
    panel.Checked("SoundSource_trigger_end_on_leave_radius", source->triggerEndOnLeaveRadius);
    UICompDropDownList* list = panel.List("SoundSource_play_type");
    if (list != nullptr)
    {
        // Show runs again after each Apply, so the lines are rebuilt from nothing; otherwise every
        // refresh would add the same three again.
        list->RemoveAllLines();
        for (const char* type : kPlayTypes)
        {
            list->AddLine(type, type);
        }
        // A stored value outside 0 to 2 is shown as entry 0, which keeps the array access in
        // range.
        int type = source->playType >= 0 && source->playType <= 2 ? source->playType : 0;
        list->SelectLineById(kPlayTypes[type]);
    }
}

void StageObjectInspector::ShowParticleEmitterProperties(StageObject* target)
{
    Panel panel(this);
    panel.Visible("ParticleEmitterProperties", target != nullptr);
    SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(target);
    if (emitter == nullptr)
    {
        return;
    }
    // Only the core's settings are read here. The effect itself is changed through the file
    // picker, so its name is not read back by Apply.
    const ParticleEmitterCore& core = emitter->GetCore();
    panel.Text("SetParticleEmitterEffect", "%s", core.effect != nullptr ? core.effect->GetName().CStr() : "");
    panel.Text("ParticleEmitter_emit_interval", "%.2f", core.emit_interval);
    panel.Text("ParticleEmitter_number_of_times_to_emit", "%d", core.number_of_times_to_emit);
    panel.Text("ParticleEmitter_particle_spawn_alpha", "%.2f", core.particle_spawn_alpha);
}

void StageObjectInspector::ShowDecalProperties(StageObject* target)
{
    Panel panel(this);
    panel.Visible("DecalProperties", target != nullptr);
    SODecal* decal = dynamic_cast<SODecal*>(target);
    if (decal == nullptr)
    {
        return;
    }
    // Decal channels are handed to the sliders unchanged, unlike light colours, which need to be
    // shifted into the slider's range.
    panel.Slider("Decal_color_r", decal->color[0]);
    panel.Slider("Decal_color_g", decal->color[1]);
    panel.Slider("Decal_color_b", decal->color[2]);
    panel.Slider("Decal_color_a", decal->color[3]);
    UICompDropDownList* blend = panel.List("Decal_blend");
    if (blend != nullptr)
    {
        blend->RemoveAllLines();
        // The mode's name serves as id and label, and ApplyDecalProperties turns the id back into
        // a mode. The names must therefore survive the trip through CV_BlendModeToString and
        // CV_BlendModeFromString.
        for (int mode = 1; mode <= 8; ++mode)
        {
            const char* modeName = CV_BlendModeToString((cv_blend_mode_t)mode);
            blend->AddLine(modeName, modeName);
        }
        blend->SelectLineById(CV_BlendModeToString((cv_blend_mode_t)decal->blendMode));
    }
    panel.Text("Decal_text", "%s", decal->GetText());
    const char* font = decal->font != nullptr ? decal->font->name : nullptr;
    panel.Text("Decal_SetFont", "%s", font != nullptr ? font : "Set Font...");
    UICompDropDownList* layer = panel.List("Decal_sort_layer");
    if (layer != nullptr)
    {
        layer->RemoveAllLines();
        for (int i = 0; i < 3; ++i)
        {
            // Builds the one-character ids "0", "1" and "2". Selection goes by line index, which
            // equals the layer number because the lines are added in that order.
            char id[2] = {(char)('0' + i), 0};
            layer->AddLine(id, kSortLayers[i]);
        }
        layer->SetSelectedLineIndex(decal->sortLayer);
    }
}

void StageObjectInspector::ShowCameraProperties(StageObject* target)
{
    Panel panel(this);
    panel.Visible("CameraProperties", target != nullptr);
    SOCamera* camera = dynamic_cast<SOCamera*>(target);
    if (camera == nullptr)
    {
        return;
    }
    // The field of view is held in radians and shown in degrees; 1.0472 comes out as about 60.
    panel.Text("Camera_fov", "%g", camera->GetFieldOfView() * kRadiansToDegrees);
    panel.Text("Camera_near_z", "%g", camera->GetNearZ());
    panel.Text("Camera_far_z", "%g", camera->GetFarZ());
}

// Writes all fields of the common panel and then those of the object's kind. It records no undo
// step itself, so a caller that wants one has to send it first.
void StageObjectInspector::Apply()
{
    if (object == nullptr || !object->IsLive())
    {
        return;
    }
    ApplyStageObjectProperties(object);
    switch (object->GetKind())
    {
    case SO_KIND_LIGHT:
        ApplyLightProperties(object);
        break;
    case SO_KIND_DECAL:
        ApplyDecalProperties(object);
        break;
    case SO_KIND_SOUND_SOURCE:
        ApplySoundSourceProperties(object);
        break;
    case SO_KIND_MARKER:
        ApplyMarkerProperties(object);
        break;
    case SO_KIND_PARTICLE_EMITTER:
        ApplyParticleEmitterProperties(object);
        break;
    case SO_KIND_CAMERA:
        ApplyCameraProperties(object);
        break;
    // Actors and other kinds have no editable fields of their own here, so only the common
    // properties are stored for them.
    default:
        break;
    }
    // Fills the fields again, so that limited or rejected input is replaced by the value the
    // object now holds. A typed scale of 0, for example, turns into 0.01.
    Show();
}

void StageObjectInspector::ApplyStageObjectProperties(StageObject* target)
{
    Panel panel(this);
    // Without this test a layout that lacks the name field would rename the object to an empty
    // string.
    if (panel.Get("StageObject_id") != nullptr)
    {
        target->SetName(panel.EditText("StageObject_id").CStr());
    }
    // The position is collected in a copy and handed over at the end. An empty axis keeps its
    // present coordinate.
    Vector3 position = target->transform.position;
    ReadNumber("StageObject_position_x", &position.x);
    ReadNumber("StageObject_position_y", &position.y);
    ReadNumber("StageObject_position_z", &position.z);
    float scale = target->transform.scale;
    ReadNumber("StageObject_scale", &scale);
    // The scale is held between 0.01 and 100000, so it can become neither zero nor negative.
    target->SetScale(fminf(fmaxf(scale, 0.01f), 100000.0f));
    float degrees = 0.0f;
    // An angle is written only when its field holds text. The shared variable would otherwise
    // carry the previous axis into this one.
    if (ReadNumber("StageObject_angle_x", &degrees))
    {
        target->transform.angles.x = (float)(degrees * kDegreesToRadians);
    }
    if (ReadNumber("StageObject_angle_y", &degrees))
    {
        target->transform.angles.y = (float)(degrees * kDegreesToRadians);
    }
    if (ReadNumber("StageObject_angle_z", &degrees))
    {
        target->transform.SetAngle((float)(degrees * kDegreesToRadians));
    }
    StageActorServices* actors = GetStageActorServices();
    if (panel.Get("StageObject_tags") != nullptr && actors != nullptr)
    {
        // The old tags are dropped first, so that removing a tag from the text also removes it
        // from the object.
        target->tags.Clear();
        actors->ParseTags(panel.EditText("StageObject_tags").CStr(), &target->tags);
    }
    Stage* stage = StageOf(target);
    if (stage != nullptr)
    {
        // Done last, after scale and angles are stored. The stage places the object when there is
        // one; without a stage the position is written directly and the transform is updated by
        // hand.
        stage->SetObjectPosition(target, position);
    }
    else
    {
        target->transform.position = position;
        target->UpdateTransform();
    }
}

void StageObjectInspector::ApplyLightProperties(StageObject* target)
{
    SOLight* light = dynamic_cast<SOLight*>(target);
    if (light == nullptr)
    {
        return;
    }
    Panel panel(this);
    // What decides whether the stage's lighting must be rebuilt.
    const float oldColor[3] = {light->colorR, light->colorG, light->colorB};
    // The old values have to be taken before anything below is written, since the comparison at
    // the end works against them.
    const float oldRadius = light->GetRadius();
    const bool oldShadows = light->castShadows, oldHilight = light->drawHilight, oldDynamic = light->dynamic;

    // Undoes the mapping of ShowLightProperties: a slider at 0.6 gives 2 * 0.6 - 1 = 0.2. The
    // fallback maps the present colour to slider range first, so a missing slider yields the same
    // colour again.
    light->SetColor(2.0f * panel.SliderValue("Light_color_r", light->colorR * 0.5f + 0.5f) - 1.0f,
                    2.0f * panel.SliderValue("Light_color_g", light->colorG * 0.5f + 0.5f) - 1.0f,
                    2.0f * panel.SliderValue("Light_color_b", light->colorB * 0.5f + 0.5f) - 1.0f);
    float radius = 0.0f;
    if (ReadNumber("Light_radius", &radius))
    {
        light->SetRadius(radius);
    }
    light->castShadows = panel.IsChecked("Light_cast_shadows", light->castShadows);
    light->drawHilight = panel.IsChecked("Light_draw_hilight", light->drawHilight);
    light->dynamic = panel.IsChecked("Light_dynamic", light->dynamic);
    light->affectsDynamicActors =
        panel.IsChecked("Light_affects_dynamic_actors", light->affectsDynamicActors);
    light->affectsStaticActors = panel.IsChecked("Light_affects_static_actors", light->affectsStaticActors);
    ReadNumber("Light_intensity", &light->intensity);
    // The sliders are the source of the colour. These numbers only follow them and are not read
    // back.
    panel.Text("Light_colorvalue_r", "%.2f", light->colorR);
    panel.Text("Light_colorvalue_g", "%.2f", light->colorG);
    panel.Text("Light_colorvalue_b", "%.2f", light->colorB);

    const float newColor[3] = {light->colorR, light->colorG, light->colorB};
    // Radius changes of up to half a unit are ignored, while a switched flag among these three
    // always counts.
    bool changed = fabsf(light->GetRadius() - oldRadius) > 0.5f || light->castShadows != oldShadows ||
                   light->drawHilight != oldHilight || light->dynamic != oldDynamic;
    for (int i = 0; i < 3; ++i)
    {
        // The tolerance is needed because the colour has gone through the slider mapping and back,
        // which can alter the last digits of an untouched channel. A move from 0.2 to 0.21 is well
        // above it.
        changed = changed || fabsf(newColor[i] - oldColor[i]) > 0.001f;
    }
    Stage* stage = StageOf(light);
    if (changed && stage != nullptr)
    {
        stage->RecalculateLighting();
    }
}

void StageObjectInspector::ApplyDecalProperties(StageObject* target)
{
    SODecal* decal = dynamic_cast<SODecal*>(target);
    if (decal == nullptr)
    {
        return;
    }
    Panel panel(this);
    const char* channels[4] = {"Decal_color_r", "Decal_color_g", "Decal_color_b", "Decal_color_a"};
    for (int i = 0; i < 4; ++i)
    {
        // A missing slider gives the channel its own value back, so each channel can be absent
        // without harm to the others.
        decal->color[i] = panel.SliderValue(channels[i], decal->color[i]);
    }
    UICompDropDownList* blend = panel.List("Decal_blend");
    // No list and no selected line both end in null, and the blend mode then stays as it is.
    DropDownLine* blendLine = blend != nullptr ? blend->GetSelectedLine() : nullptr;
    if (blendLine != nullptr)
    {
        decal->blendMode = (int32_t)CV_BlendModeFromString(blendLine->id.CStr());
    }
    UICompDropDownList* layer = panel.List("Decal_sort_layer");
    // A negative index means that no line is selected. The index is stored directly as the layer.
    if (layer != nullptr && layer->GetSelectedLineIndex() >= 0)
    {
        decal->sortLayer = layer->GetSelectedLineIndex();
    }
    if (panel.Get("Decal_text") != nullptr)
    {
        // A bitmap decal stays one until it is given a text.
        String text = panel.EditText("Decal_text");
        if (decal->decalKind == SO_DECAL_TEXT || !text.IsEmpty())
        {
            // The decal's present font is passed along, so that editing the text does not change
            // the font.
            decal->SetText(decal->font, text.CStr());
        }
    }
    decal->UpdateTransform();
    Stage* stage = StageOf(decal);
    if (stage != nullptr)
    {
        // The decal's transform is updated before this call, so the ground is baked from its new
        // state.
        stage->BakeGroundDecals();
    }
}

void StageObjectInspector::ApplySoundSourceProperties(StageObject* target)
{
    SOSoundSource* source = dynamic_cast<SOSoundSource*>(target);
    if (source == nullptr)
    {
        return;
    }
    Panel panel(this);
    source->looping = panel.IsChecked("SoundSource_looping", source->looping);
    // There are three cases: a missing field leaves the volume alone, a number is written straight
    // into it, and an empty field resets it to 1.
    if (panel.Get("SoundSource_volume") != nullptr && !ReadNumber("SoundSource_volume", &source->volume))
    {
        source->volume = 1.0f;
    }
    // Both radii start from the present values, so leaving one field empty changes only the other.
    float inner = source->innerRadius, outer = source->outerRadius;
    ReadNumber("SoundSource_radius_inner", &inner);
    ReadNumber("SoundSource_radius_outer", &outer);
    source->innerRadius = inner;
    source->outerRadius = outer;
    // Has to follow the new radii, which the bounds are updated for.
    source->UpdateBounds();
    source->triggerPlayingOncePerLevel =
        panel.IsChecked("SoundSource_trigger_playing_once_per_level", source->triggerPlayingOncePerLevel);
    source->triggerOnGameStart =
        panel.IsChecked("SoundSource_trigger_on_game_start", source->triggerOnGameStart);
    source->triggerOnEnterRadius =
        panel.IsChecked("SoundSource_trigger_on_enter_radius", source->triggerOnEnterRadius);
    source->triggerEndOnLeaveRadius =
        panel.IsChecked("SoundSource_trigger_end_on_leave_radius", source->triggerEndOnLeaveRadius);
    UICompDropDownList* list = panel.List("SoundSource_play_type");
    DropDownLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
    if (line != nullptr)
    {
        // Starts at -1 to tell "no match" from entry 0. A line with the id AMBIENT_SOUND ends with
        // 1, and an unknown id is reported and becomes 0.
        int type = -1;
        for (int i = 0; i < 3; ++i)
        {
            type = Is(line->id.CStr(), kPlayTypes[i]) ? i : type;
        }
        if (type < 0)
        {
            CV_Core_Report(1, "Unknown play type '%s', using POSITIONAL_SOUND instead.", line->id.CStr());
            type = 0;
        }
        source->playType = type;
    }
}

void StageObjectInspector::ApplyMarkerProperties(StageObject* target)
{
    SOMarker* marker = dynamic_cast<SOMarker*>(target);
    if (marker == nullptr)
    {
        return;
    }
    Panel panel(this);
    float radius = 0.0f, height = 0.0f;
    Vector3 box;
    // Reads the present shape first. It decides which fields count, and its measures stand in for
    // fields that are empty.
    int kind = MarkerColliderKind(marker, &radius, &height, &box);
    StageActorServices* actors = GetStageActorServices();
    // The collider is rebuilt 10 high at the offset 0, whatever its height was.
    if (kind == 4)
    {
        float width = box.x, depth = box.y;
        if (ReadNumber("Marker_width", &width))
        {
            // Negative sides are raised to 0, so typing -5 gives a width of 0.
            width = fmaxf(width, 0.0f);
        }
        if (ReadNumber("Marker_height", &depth))
        {
            depth = fmaxf(depth, 0.0f);
        }
        // The services pointer needs no test in this branch or the next: MarkerColliderKind gives
        // 3 or 4 only when the services are there.
        actors->InitBoxCollider(marker->GetCollider(), Vector3{width, depth, 10.0f});
    }
    else if (kind == 3)
    {
        if (ReadNumber("Marker_radius", &radius))
        {
            radius = fmaxf(radius, 0.0f);
        }
        actors->InitCylinderCollider(marker->GetCollider(), radius, 10.0f);
    }
    if (kind == 3 || kind == 4)
    {
        // Called only when the collider was rebuilt, to bring the marker's transform up to date
        // with the new shape.
        marker->UpdateTransform();
    }
    if (panel.Get("Marker_only_trigger_actors_with_tags") != nullptr && actors != nullptr)
    {
        // Cleared before parsing, so that an emptied field removes the old restriction instead of
        // keeping it.
        marker->requiredTags.Clear();
        actors->ParseTags(panel.EditText("Marker_only_trigger_actors_with_tags").CStr(),
                          &marker->requiredTags);
    }
}

void StageObjectInspector::ApplyParticleEmitterProperties(StageObject* target)
{
    SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(target);
    if (emitter == nullptr)
    {
        return;
    }
    Panel panel(this);
    ParticleEmitterCore& core = emitter->GetCore();
    if (panel.Get("ParticleEmitter_emit_interval") != nullptr)
    {
        // An empty field resets the interval to 1 and does not keep the old one. The value goes
        // through the setter, unlike the two settings below.
        float interval = 1.0f;
        ReadNumber("ParticleEmitter_emit_interval", &interval);
        emitter->SetEmitInterval(interval);
    }
    if (panel.Get("ParticleEmitter_number_of_times_to_emit") != nullptr)
    {
        String text = panel.EditText("ParticleEmitter_number_of_times_to_emit");
        // Empty text stands for -1. Text without a leading number gives 0, because atoi returns
        // that.
        core.number_of_times_to_emit = text.IsEmpty() ? -1 : atoi(text.CStr());
    }
    // ReadNumber writes into the core directly; only an empty field takes the branch that restores
    // 1.
    if (panel.Get("ParticleEmitter_particle_spawn_alpha") != nullptr &&
        !ReadNumber("ParticleEmitter_particle_spawn_alpha", &core.particle_spawn_alpha))
    {
        core.particle_spawn_alpha = 1.0f;
    }
}

void StageObjectInspector::ApplyCameraProperties(StageObject* target)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(target);
    if (camera == nullptr)
    {
        return;
    }
    float fov = camera->GetFieldOfView();
    float degrees = 0.0f;
    // Converted only when a number was given. Otherwise the present angle, already in radians, is
    // kept and still passes the limits below.
    if (ReadNumber("Camera_fov", &degrees))
    {
        fov = (float)(degrees * kDegreesToRadians);
    }
    // The limits are 5 and 170 degrees in radians. An entry of 200 degrees becomes 3.49 and is cut
    // to 2.967, which the panel then shows as 170.
    fov = fminf(fmaxf(fov, 0.08726646f), 2.9670596f);
    float nearZ = camera->GetNearZ(), farZ = camera->GetFarZ();
    ReadNumber("Camera_near_z", &nearZ);
    ReadNumber("Camera_far_z", &farZ);
    // A perspective projection needs a near distance above zero, hence the lower limit of 0.1. The
    // far distance is held between 1 and 1000000.
    nearZ = fmaxf(nearZ, 0.1f);
    farZ = fminf(fmaxf(farZ, 1.0f), 1000000.0f);
    // The aspect ratio is not editable in this panel, so the camera's own is passed back
    // unchanged.
    camera->SetPerspective(nearZ, farZ, fov, camera->GetAspectRatio());
}

// Returns true when the component's name belongs to the inspector, even if the selected object is
// of the wrong kind and nothing was opened. False leaves the click to the caller.
bool StageObjectInspector::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (name == nullptr || name[0] == 0)
    {
        return false;
    }
    EmberlineCore& core = GetEmberlineCore();
    uint32_t kind = object != nullptr ? object->GetKind() : SO_KIND_UNKNOWN;
    if (Is(name, "SetSoundSourceSound"))
    {
        // The undo step is taken before the picker opens, because the answer changes the object in
        // OnScreenMessage, which sends no undo step of its own.
        StageObjectInspector_PushUndo();
        if (kind == SO_KIND_SOUND_SOURCE)
        {
            // The first argument is the key that OnScreenMessage tests for. It differs from the
            // name of the button here, so both places have to agree on it.
            core.OpenFilePicker("FilePickerSoundSource", "music;sfx", "*.*", true, false);
        }
    }
    else if (Is(name, "Marker_script"))
    {
        core.OpenFilePicker("Marker_script", "scripts/markers", "*.nut", true, true);
    }
    else if (Is(name, "Marker_command_word_to_send_on_actor_enter") ||
             Is(name, "Marker_command_word_to_send_on_actor_leave"))
    {
        StageObjectInspector_PushUndo();
        Array<String> words;
        CommandWordTable& table = CommandWordTable::Global();
        for (int i = 0; i < table.GetCount(); ++i)
        {
            const char* word = table.GetName((uint16_t)i);
            // A word without a name is added as an empty string, so the list keeps one line for
            // each table index.
            words.Add(String(word != nullptr ? word : ""));
        }
        // Passing the clicked component's name as the key lets one branch serve both the enter and
        // the leave command; OnScreenMessage tells them apart by it.
        core.OpenValueSelector("Select Command Word", nullptr, name, words, nullptr, false);
    }
    else if (Is(name, "Marker_collider_type"))
    {
        StageObjectInspector_PushUndo();
        Array<String> kinds;
        // These words are compared literally in OnScreenMessage, so a change here needs the same
        // change there.
        kinds.Add(String("CYLINDER"));
        kinds.Add(String("BOX"));
        core.OpenValueSelector("Select Collider Type", nullptr, "Marker_collider_type", kinds, nullptr,
                               false);
    }
    else if (Is(name, "SetParticleEmitterEffect"))
    {
        StageObjectInspector_PushUndo();
        if (kind == SO_KIND_PARTICLE_EMITTER)
        {
            core.OpenFilePicker("SetParticleEmitterEffect", "effects", "*.xml", true, true);
        }
    }
    else if (Is(name, "Light_bm_glow"))
    {
        StageObjectInspector_PushUndo();
        if (kind == SO_KIND_LIGHT)
        {
            core.OpenFilePicker("Light_bm_glow", "", "*.png;*.jpg", true, true);
        }
    }
    else if (Is(name, "ActorPropertiesRevert"))
    {
        // Filling the fields from the object again discards whatever was typed and not applied.
        Show();
    }
    else if (Is(name, "StageObjectPropertiesApply"))
    {
        // The order matters: the undo step has to see the object before Apply changes it.
        StageObjectInspector_PushUndo();
        Apply();
        Stage* stage = StageOf(object);
        if (stage != nullptr)
        {
            // The explicit Apply button rebuilds the lighting for any kind of object, while
            // ApplyLightProperties by itself does so only when a light has changed enough.
            stage->RecalculateLighting();
        }
    }
    else
    {
        // Any other component of the panels is recognised by its prefix and applies the whole
        // object. A click on "Light_cast_shadows" matches "Light_". The underscore keeps panel
        // names such as "StageObjectProperties" from matching.
        bool panelName = StartsWith(name, "StageObject_");
        for (const char* prefix :
             {"Actor_", "Camera_", "Decal_", "Light_", "Marker_", "ParticleEmitter_", "SoundSource_"})
        {
            panelName = panelName || StartsWith(name, prefix);
        }
        if (!panelName)
        {
            return false;
        }
        Apply();
    }
    return true;
}

// Takes the answers of the pickers and selectors. A known key returns true even when the object no
// longer fits and nothing is changed; only unknown keys and null return false.
bool StageObjectInspector::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return false;
    }
    // The selection can change while a picker is open, so the kind is read anew. No object or one
    // that is not live counts as unknown, which makes every branch below skip its change.
    uint32_t kind = object != nullptr && object->IsLive() ? object->GetKind() : SO_KIND_UNKNOWN;
    // A null or empty value means that nothing was chosen, and most branches then clear the
    // setting.
    bool none = value == nullptr || value[0] == 0;
    if (Is(key, "FilePickerSoundSource"))
    {
        if (kind == SO_KIND_SOUND_SOURCE)
        {
            // The kind test above is what makes this static_cast valid, as it is in the other
            // branches.
            static_cast<SOSoundSource*>(object)->SetSound(none ? nullptr : value);
        }
    }
    else if (Is(key, "SetParticleEmitterEffect"))
    {
        if (kind == SO_KIND_PARTICLE_EMITTER)
        {
            ParticleEffect* effect = none ? nullptr : ParticleEffectManager::GetInstance()->GetEffect(value);
            static_cast<SOParticleEmitter*>(object)->SetEffect(effect);
        }
    }
    else if (Is(key, "Light_bm_glow"))
    {
        if (kind == SO_KIND_LIGHT)
        {
            static_cast<SOLight*>(object)->glowBitmap = none ? nullptr : CV_Graphics_GetBitmap(value);
        }
    }
    else if (Is(key, "Marker_collider_type"))
    {
        SOMarker* marker = kind == SO_KIND_MARKER ? static_cast<SOMarker*>(object) : nullptr;
        float radius = 0.0f, height = 0.0f;
        Vector3 box;
        // Also takes a null marker, which gives 0, so the test below rejects objects that are not
        // markers and markers without a collider.
        int current = MarkerColliderKind(marker, &radius, &height, &box);
        StageActorServices* actors = GetStageActorServices();
        if (marker != nullptr && current != 0 && actors != nullptr)
        {
            if (Is(value, "CYLINDER"))
            {
                // A box gives the cylinder around its footprint's shorter side.
                if (current == 4)
                {
                    // A box of 40 by 20 by 10 becomes a cylinder of radius 10 and height 10. A
                    // collider that is already a cylinder keeps its own measures.
                    radius = fminf(box.x, box.y) * 0.5f;
                    height = box.z;
                }
                actors->InitCylinderCollider(marker->GetCollider(), radius, height);
            }
            else if (Is(value, "BOX"))
            {
                if (current == 3)
                {
                    // The box encloses the cylinder: radius 10 and height 30 give 20 by 20 by 30.
                    // Going from a long box to a cylinder and back therefore yields a square
                    // footprint.
                    box = Vector3{2.0f * radius, 2.0f * radius, height};
                }
                actors->InitBoxCollider(marker->GetCollider(), box);
            }
            marker->UpdateTransform();
        }
    }
    else if (Is(key, "Marker_script"))
    {
        if (kind == SO_KIND_MARKER)
        {
            static_cast<SOMarker*>(object)->SetScript(none ? nullptr : value);
        }
    }
    else if (Is(key, "Marker_command_word_to_send_on_actor_enter") ||
             Is(key, "Marker_command_word_to_send_on_actor_leave"))
    {
        if (kind == SO_KIND_MARKER)
        {
            StageActorServices* actors = GetStageActorServices();
            // Word 0 is stored when nothing was chosen or there are no actor services to look the
            // name up.
            uint16_t word = !none && actors != nullptr ? actors->FindCommandWord(value) : 0;
            SOMarker* marker = static_cast<SOMarker*>(object);
            (Is(key, "Marker_command_word_to_send_on_actor_enter") ? marker->enterCommand
                                                                   : marker->leaveCommand) = word;
        }
    }
    else
    {
        return false;
    }
    return true;
}
