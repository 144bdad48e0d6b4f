/*
 * Runs an editor screen that shows one model and lets the user inspect and change its materials,
 * surfaces, skeleton and two animation slots. Clicks arrive in OnClick, which acts at once or
 * opens a picker, whose answer comes back through OnScreenMessage under the key it was opened
 * with. Edits change the model in memory and then go through RebuildView, which runs SetModel
 * again so that buffers, pose, draw state and labels match the data. Update advances playback and
 * the light by a time step. The screen keeps one manager reference in loaded_reference and drops
 * it on leaving or after the next load.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "cv/ShaderEffect.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

namespace
{
// The index is the material's texture slot and the word is the suffix of a component name:
// "Normal" at index 2 ties slot 2 to SetTexture_Normal. Reordering the list would break both
// TextureSlotOfKind and the labels written by RefreshDetails.
const char* const kTextureKinds[6] = {"", "Diffuse", "Normal", "Specular", "Glow", "SphereMap"};
const char* const kTabs[] = {"File", "Skeleton", "Materials", "Surfaces", "Animation", "View"};

// A material without a matching effect gives "NONE", so the caller's %s gets a real string. The
// result otherwise points into the effect's own name and is meant for immediate use.
const char* ShaderEffectName(ModelSurfaceMaterial* material, bool skinned, bool lit)
{
    ShaderEffect* effect = FindMaterialShaderEffect(material, skinned, lit);
    return effect != nullptr ? effect->name.CStr() : "NONE";
}
} // namespace

ScreenModelViewer::ScreenModelViewer()
{
    SetName("ModelViewer");
}

// The screen owns its pose and the animations in its slots. The model is not deleted here because
// it belongs to ModelManager.
ScreenModelViewer::~ScreenModelViewer()
{
    for (AnimationSlot& slot : slots)
    {
        SkeletonAnimation::Delete(slot.animation);
        slot.animation = nullptr;
    }
    delete pose;
}

bool ScreenModelViewer::Preload()
{
    // The UI set has to come first, since the calls below look up components in it and write to
    // them.
    LoadUISet("editor/ui");
    SetAnimation(0, nullptr);
    SetAnimation(1, nullptr);
    SetModel(nullptr);
    for (int i = 0; i < 3; ++i)
    {
        angles[i] = 0.0f;
        pan[i] = 0.0f;
    }
    light_position[0] = 60.0f;
    light_position[1] = -110.0f;
    light_position[2] = -138.0f;
    light_color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    ambient_color = Color{0.4f, 0.4f, 0.4f, 1.0f};
    background_color = Color{0.0f, 0.1f, 0.0f, 1.0f};
    light_radius = 500.0f;
    // Update parses this box back into light_radius, so the default of 500 must be written to the
    // box too or the first Update would replace it with whatever the box held.
    ContentEditor_SetText(this, "light_radius", "%d", (int)light_radius);
    hidesScreensBelow = false;
    selectorDisabled = true;
    return true;
}

void ScreenModelViewer::OnEnter()
{
    EditorSelectionGuard guard(&handling_selection);
    SelectTab("File");
    // The camera goes back to its start on each entry, while the light and colours keep what
    // Preload or the user last set.
    camera[0] = 0.0f;
    camera[1] = 0.0f;
    camera[2] = -400.0f;
}

// Searches the manager's list by pointer and releases at most once. The field is cleared whether
// or not the model was found, so a second call does nothing.
void ScreenModelViewer::ReleaseLoadedModel()
{
    // Only a record the manager still keeps: freeing all models ends every reference at once.
    ModelManager* models = ModelManager::GetInstance();
    for (int i = 0; loaded_reference != nullptr && i < models->GetNumberOfModels(); ++i)
    {
        if (models->GetModelByIndex(i) == loaded_reference)
        {
            models->ReleaseModel(loaded_reference);
            break;
        }
    }
    loaded_reference = nullptr;
}

void ScreenModelViewer::OnLeave()
{
    // The viewer lets go of its own pointer, pose and draw state before the reference is released,
    // because the manager may free the model once that reference is gone.
    SetModel(nullptr);
    ReleaseLoadedModel();
    ContentEditorRequests& requests = ContentEditors_Requests();
    if (requests.isScreenInStack("StageEditor"))
    {
        requests.sendMessage("StageEditor", "SetStageFromTopUndoState", "");
    }
}

// Changes which model is shown and rebuilds everything derived from it; null empties the view. It
// neither takes nor releases a manager reference, which is left to the callers. Passing the
// current model again is valid and is how RebuildView refreshes the screen.
void ScreenModelViewer::SetModel(Model* newModel)
{
    model = newModel;
    ScreenManager::SetCompVisible(uiSet != nullptr ? GetComp("ModelDetails") : nullptr, model != nullptr);
    // The draw state was initialised with the pose, so it is reset before that pose is deleted.
    draw_state = ModelDrawState();
    delete pose;
    pose = nullptr;
    // Stopping here leaves the animation slots untouched, so the null step inside RebuildView does
    // not lose the loaded animations or their times.
    if (model == nullptr)
    {
        return;
    }
    if (model->IsSkinned())
    {
        pose = SkeletonPose::Create(model->skeleton);
    }
    // For a model that is not skinned the pose is still null at this point.
    draw_state.Init(model, pose);
    // An animation bound to another skeleton cannot drive this one, so its slot is emptied, which
    // also deletes the animation.
    for (int i = 0; i < 2; ++i)
    {
        if (slots[i].animation != nullptr && !slots[i].animation->IsBoundToSkeleton(model->skeleton))
        {
            SetAnimation(i, nullptr);
        }
    }
    const char* name = model->name.CStr();
    if (model->name.IsEmpty())
    {
        ContentEditor_SetText(this, "ModelName", "%s", "Load Model");
    }
    else
    {
        // The common folder is cut from the label: "models/crate.model" is shown as "crate.model",
        // while a name outside that folder is shown in full.
        ContentEditor_SetText(this, "ModelName", "%s", strncmp(name, "models/", 7) == 0 ? name + 7 : name);
    }
    model->RebuildSurfaceBuffers();
    draw_state.UpdateSurfaces();
    // Effects depend on the lighting checkbox, so a click on LightingEnabled has to come back
    // through here to take effect.
    draw_state.SelectShaderEffects(ScreenManager::IsChecked(GetComp("LightingEnabled")));
    draw_state.lighting.baseColor = ambient_color;
    RefreshDetails();
    for (int i = 0; i < 3; ++i)
    {
        angles[i] = 0.0f;
        pan[i] = 0.0f;
    }
    // Scales the model to its size: a sphere radius of 50 gives 10 / 50 = 0.2. A radius of zero
    // gives infinity, which fails the test and leaves the slider as it was.
    if (std::isfinite(10.0f / model->sphereRadius))
    {
        ScreenManager::SetSliderValue(GetComp("DrawScale"), 10.0f / model->sphereRadius);
    }
    FillBoneLists();
    ShowBone(0);
}

// To be called after an edit to the model's data. SetModel resets the angles, pan and scale, so
// they are saved first and put back afterwards, and the view does not jump while the user edits.
void ScreenModelViewer::RebuildView()
{
    if (model == nullptr)
    {
        return;
    }
    model->RebuildSurfaceBuffers();
    float savedAngles[3], savedPan[3];
    memcpy(savedAngles, angles, sizeof(angles));
    memcpy(savedPan, pan, sizeof(pan));
    const float savedScale = ScreenManager::GetSliderValue(GetComp("DrawScale"));
    // SetModel(nullptr) clears the model field, so the pointer is held here for the second call.
    Model* kept = model;
    SetModel(nullptr);
    SetModel(kept);
    memcpy(angles, savedAngles, sizeof(angles));
    memcpy(pan, savedPan, sizeof(pan));
    ScreenManager::SetSliderValue(GetComp("DrawScale"), savedScale);
}

// Returns null when there is no model, no material or an index out of range. Callers must check
// for that.
ModelSurfaceMaterial* ScreenModelViewer::GetSelectedMaterial() const
{
    if (model == nullptr || model->materials.Count() == 0)
    {
        return nullptr;
    }
    UICompDropDownList* list = uiSet != nullptr ? GetComp<UICompDropDownList>("Materials") : nullptr;
    DropDownLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
    // RefreshDetails writes each line's id as the decimal index, so id "2" selects materials[2].
    // With no selected line the first material is used.
    const int index = line != nullptr ? atoi(line->id.CStr()) : 0;
    return index >= 0 && index < model->materials.Count() ? model->materials[index] : nullptr;
}

// Follows the same rule as GetSelectedMaterial: the line id is the index, and no selection means
// surface 0.
ModelSurface* ScreenModelViewer::GetSelectedSurface() const
{
    if (model == nullptr || model->surfaces.Count() == 0)
    {
        return nullptr;
    }
    UICompDropDownList* list = uiSet != nullptr ? GetComp<UICompDropDownList>("Surfaces") : nullptr;
    DropDownLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
    const int index = line != nullptr ? atoi(line->id.CStr()) : 0;
    return index >= 0 && index < model->surfaces.Count() ? model->surfaces[index] : nullptr;
}

// Rewrites the labels and both drop-down lists from the model. The lists are refilled before the
// selected surface and material are read, because those lookups go through the list lines.
void ScreenModelViewer::RefreshDetails()
{
    if (model == nullptr)
    {
        return;
    }
    ContentEditor_SetText(this, "ModelVertices", "Vertices: %d", model->GetNumberOfVertices());
    ContentEditor_SetText(this, "ModelTriangles", "Triangles: %d", model->GetNumberOfTriangles());
    ContentEditor_SetText(this, "ModelSurfaces", "Surfaces: %d", model->surfaces.Count());
    ContentEditor_SetText(this, "ModelBones", "Bones: %d", model->GetNumberOfBones());
    ContentEditor_SetText(this, "NumberOfBones", "%d Bones", model->GetNumberOfBones());
    ContentEditor_SetText(this, "ModelVertexWeights", "Vertex Weights: %d",
                          model->GetNumberOfVertexWeights());
    UICompDropDownList* surfaces = uiSet != nullptr ? GetComp<UICompDropDownList>("Surfaces") : nullptr;
    if (surfaces != nullptr)
    {
        // Removing the lines would lose the selection, so its index is remembered and restored if
        // it still fits. Index 4 is not restored when the new model has 3 surfaces.
        const int selected = surfaces->GetSelectedLineIndex();
        surfaces->RemoveAllLines();
        for (int i = 0; i < model->surfaces.Count(); ++i)
        {
            surfaces->AddLine(String::Format("%d", i).CStr(), model->surfaces[i]->name.CStr());
        }
        if (selected >= 0 && selected < model->surfaces.Count())
        {
            surfaces->SetSelectedLineIndex(selected);
        }
    }
    ModelSurface* surface = GetSelectedSurface();
    if (surface != nullptr)
    {
        ContentEditor_SetText(this, "Surface_num_vertices", "Vertices: %d", surface->vertexCount);
        // Three indices make one triangle, so 36 indices are shown as 12 triangles.
        ContentEditor_SetText(this, "Surface_num_triangles", "Triangles: %d", surface->indexCount / 3);
        ContentEditor_SetText(this, "Surface_num_vertex_weights", "Vertex Weights: %d",
                              surface->vertexWeightCount);
    }
    UICompDropDownList* materials = uiSet != nullptr ? GetComp<UICompDropDownList>("Materials") : nullptr;
    if (materials != nullptr)
    {
        const int selected = materials->GetSelectedLineIndex();
        materials->RemoveAllLines();
        for (int i = 0; i < model->materials.Count(); ++i)
        {
            materials->AddLine(String::Format("%d", i).CStr(), model->materials[i]->name.CStr());
        }
        if (selected >= 0 && selected < model->materials.Count())
        {
            materials->SetSelectedLineIndex(selected);
        }
    }
    ModelSurfaceMaterial* material = GetSelectedMaterial();
    // Without a material the labels below keep their previous text.
    if (material == nullptr)
    {
        return;
    }
    const bool lit = ScreenManager::IsChecked(GetComp("LightingEnabled"));
    const bool skinned = model->IsSkinned();
    ContentEditor_SetText(this, "ResolvedShaderEffectGPULit", "GPU lit: %s %s",
                          ShaderEffectName(material, skinned, true), lit ? "(USED)" : "");
    ContentEditor_SetText(this, "ResolvedShaderEffectCPULit", "CPU lit: %s %s",
                          ShaderEffectName(material, skinned, false), lit ? "" : "(USED)");
    ContentEditor_SetText(this, "Material_tags", "%s", material->tags.Format().CStr());
    for (int slot = 0; slot < ModelSurfaceMaterial::TEXTURE_SLOT_COUNT; ++slot)
    {
        const cv_bitmap_t* bitmap = material->slots[slot].bitmap;
        // An empty slot, or a bitmap without a name, shows "Browse..." on its button.
        ContentEditor_SetText(this, String::Format("SetTexture_%s", kTextureKinds[slot]).CStr(), "%s",
                              bitmap != nullptr && bitmap->name != nullptr ? bitmap->name : "Browse...");
    }
}

// Tabs are matched by component name. For "Skeleton", the button Tab_Skeleton becomes inactive and
// TabGroup_Skeleton becomes visible, while the other tab buttons are active and the other groups
// hidden. A new tab needs only components that follow this naming.
void ScreenModelViewer::SelectTab(const char* tab)
{
    current_tab.Assign(tab != nullptr ? tab : "");
    ContentEditor_SetText(this, "TabTitle", "%s", current_tab.CStr());
    if (uiSet == nullptr)
    {
        return;
    }
    for (int i = 0; i < uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = uiSet->GetCompByIndex(i);
        const char* name = comp->name.CStr();
        if (Editor_StartsWith(name, "Tab_"))
        {
            // The offsets 4 here and 9 below are the lengths of "Tab_" and "TabGroup_" and must
            // change with those prefixes.
            comp->active = !current_tab.Equals(name + 4);
        }
        else if (Editor_StartsWith(name, "TabGroup_"))
        {
            ScreenManager::SetCompVisible(comp, current_tab.Equals(name + 9));
        }
    }
}

void ScreenModelViewer::FillBoneLists()
{
    UICompListbox* bones = uiSet != nullptr ? GetComp<UICompListbox>("Bones") : nullptr;
    UICompDropDownList* groups = uiSet != nullptr ? GetComp<UICompDropDownList>("BoneGroups") : nullptr;
    // Both lists must exist; if one is missing, neither is cleared or filled.
    if (bones == nullptr || groups == nullptr)
    {
        return;
    }
    bones->RemoveAllLines();
    groups->RemoveAllLines();
    Skeleton* skeleton = model != nullptr ? model->skeleton : nullptr;
    if (skeleton == nullptr)
    {
        return;
    }
    // Lines are added in the order of skeleton->bones, so a line's index is also the bone's index.
    // OnClick relies on this when it hands the selected line to ShowBone; sorting the list would
    // show the wrong bone.
    for (const SkeletonBone& bone : skeleton->bones)
    {
        bones->AddLine(nullptr, "%s", bone.name.CStr());
    }
    bones->selectedLine = 0;
    for (const BoneGroup* group : skeleton->boneGroups)
    {
        groups->AddLine(group->name.CStr(), group->name.CStr());
    }
}

// An index outside the skeleton, such as the -1 OnClick passes when the list is missing, hides the
// whole info group instead of leaving old values on screen.
void ScreenModelViewer::ShowBone(int index)
{
    Skeleton* skeleton = model != nullptr ? model->skeleton : nullptr;
    UIComp* group = uiSet != nullptr ? GetComp("BoneInfoGroup") : nullptr;
    if (skeleton == nullptr || index < 0 || index >= skeleton->bones.Count())
    {
        ScreenManager::SetCompVisible(group, false);
        return;
    }
    ScreenManager::SetCompVisible(group, true);
    const SkeletonBone& bone = skeleton->bones[index];
    // The position is read from column 3 of the bind matrix, and each printed axis is one row of
    // its upper 3x3 part.
    const Matrix4& m = bone.bind;
    ContentEditor_SetText(this, "BoneId", "%s", bone.name.CStr());
    ContentEditor_SetText(this, "BoneParentId", "%s",
                          bone.parentName.IsEmpty() ? "<no parent>" : bone.parentName.CStr());
    ContentEditor_SetText(this, "BonePosition", "x=%.2f y=%.2f z=%.2f", (double)m.At(0, 3),
                          (double)m.At(1, 3), (double)m.At(2, 3));
    ContentEditor_SetText(this, "BoneRotation",
                          "x-axis: (%.2f %.2f %.2f)\ny-axis: (%.2f %.2f %.2f)\nz-axis: (%.2f %.2f %.2f)\n",
                          (double)m.At(0, 0), (double)m.At(0, 1), (double)m.At(0, 2), (double)m.At(1, 0),
                          (double)m.At(1, 1), (double)m.At(1, 2), (double)m.At(2, 0), (double)m.At(2, 1),
                          (double)m.At(2, 2));
}

// Takes ownership of the animation, and null empties the slot. An out-of-range slot deletes the
// animation, so the caller must not use the pointer afterwards in that case.
void ScreenModelViewer::SetAnimation(int slot, SkeletonAnimation* animation)
{
    if (slot < 0 || slot > 1)
    {
        SkeletonAnimation::Delete(animation);
        return;
    }
    AnimationSlot& s = slots[slot];
    // Setting the animation the slot already holds must not delete it; that call only rewinds it
    // and resets its blend.
    if (s.animation != animation)
    {
        SkeletonAnimation::Delete(s.animation);
    }
    s.animation = animation;
    if (animation != nullptr && model != nullptr && model->skeleton != nullptr &&
        !animation->IsBoundToSkeleton(model->skeleton))
    {
        // Binding happens only when a skeleton is present. SetModel later checks the same binding
        // to decide whether the slot may stay.
        animation->BindToSkeleton(model->skeleton);
    }
    s.blend = 1.0f;
    s.time = 0.0f;
    if (uiSet == nullptr)
    {
        return;
    }
    ScreenManager::SetCompVisible(GetComp(String::Format("Animation_%d_controls", slot).CStr()),
                                  animation != nullptr);
    ContentEditor_SetText(this, String::Format("LoadAnimationSequence_%d", slot).CStr(), "%s",
                          animation != nullptr ? animation->animationName.CStr() : "Load Animation...");
    ContentEditor_SetText(this, String::Format("Animation_%d_length", slot).CStr(), "%.2f",
                          animation != nullptr ? (double)animation->duration : 0.0);
}

// Advances the slots whose play box is checked. An unchecked slot keeps its time and resumes from
// there.
void ScreenModelViewer::UpdatePlayback(float dt)
{
    const float speed = ScreenManager::GetSliderValue(uiSet != nullptr ? GetComp("Speed") : nullptr);
    for (int i = 0; i < 2; ++i)
    {
        AnimationSlot& s = slots[i];
        if (s.animation == nullptr ||
            !ScreenManager::IsChecked(GetComp(String::Format("Animation_%d_play", i).CStr())))
        {
            continue;
        }
        const float length = s.animation->duration;
        // The factor of 2 makes a slider value of 0.5 play at normal speed: 2 * 0.016 * 0.5 adds
        // 0.016 seconds.
        s.time += 2.0f * dt * speed;
        if (s.time > length)
        {
            // The remainder is kept so that looping stays smooth: time 2.1 with length 2.0
            // continues at 0.1, which gives a key of 0.05.
            s.time -= length;
        }
        const float key = s.time / length;
        // An animation of zero length makes the division infinite or not a number, and such a
        // value must not reach the slider.
        if (std::isfinite(key))
        {
            ScreenManager::SetSliderValue(GetComp(String::Format("Animation_%d_key", i).CStr()), key);
        }
    }
}

void ScreenModelViewer::Update(float dt)
{
    EditorSelectionGuard guard(&handling_selection);
    const bool skeleton = model != nullptr && model->skeleton != nullptr;
    ScreenManager::SetCompVisible(GetComp("Tab_Skeleton"), skeleton);
    ScreenManager::SetCompVisible(GetComp("Tab_Animation"), skeleton);
    // These controls act on a loaded model, so they stay hidden until there is one.
    for (const char* name : {"Tab_Materials", "Tab_Surfaces", "ReloadModel", "SaveModel", "SaveModelAs"})
    {
        ScreenManager::SetCompVisible(GetComp(name), model != nullptr);
    }
    UpdatePlayback(dt);
    const struct
    {
        const char* name;
        const Color* color;
    } swatches[] = {{"AmbientLightColor", &ambient_color},
                    {"LightColor", &light_color},
                    {"BackgroundColor", &background_color}};
    for (const auto& swatch : swatches)
    {
        UIComp* button = GetComp(swatch.name);
        if (button != nullptr && button->type == UICOMP_BUTTON)
        {
            const Color& c = *swatch.color;
            // The colour is written as text in the form "r,g,b,a", so each button shows the
            // current value of its swatch as its own text colour.
            button->SetPropertyValueFromString(
                "button.text_color_idle",
                String::Format("%g,%g,%g,%g", (double)c.r, (double)c.g, (double)c.b, (double)c.a).CStr());
        }
    }
    String radius;
    if (ContentEditor_GetText(this, "light_radius", &radius))
    {
        // The box is the source of the radius while the screen runs. Text that does not start with
        // a number gives 0.
        light_radius = (float)atof(radius.CStr());
    }
    // The light moves 100 units per second whatever the frame rate; a dt of 0.02 gives a step of
    // 2.
    const float step = 100.0f * dt;
    if (CV_Core_GetKeyState(37) != 0)
    {
        light_position[0] -= step;
    }
    if (CV_Core_GetKeyState(39) != 0)
    {
        light_position[0] += step;
    }
    // While key 16 is held, keys 38 and 40 move the light along axis 2 instead of axis 1. The
    // signs differ between the two: key 38 raises axis 2 but lowers axis 1.
    const int vertical = CV_Core_GetKeyState(16) != 0 ? 2 : 1;
    if (vertical == 2)
    {
        if (CV_Core_GetKeyState(40) != 0)
        {
            light_position[2] -= step;
        }
        if (CV_Core_GetKeyState(38) != 0)
        {
            light_position[2] += step;
        }
    }
    else
    {
        if (CV_Core_GetKeyState(38) != 0)
        {
            light_position[1] -= step;
        }
        if (CV_Core_GetKeyState(40) != 0)
        {
            light_position[1] += step;
        }
    }
}

// Replaces the selected material's tags with the text in the box. It runs on Enter and again when
// the box loses focus, so applying the same text twice must stay harmless.
void ScreenModelViewer::ApplyMaterialTags()
{
    UIComp* box = uiSet != nullptr ? GetComp("Material_tags") : nullptr;
    ModelSurfaceMaterial* material = GetSelectedMaterial();
    if (box == nullptr || material == nullptr)
    {
        return;
    }
    Editor_MarkEditbox(box, false);
    material->tags.Clear();
    material->tags.Parse(ScreenManager::GetCompText(box).CStr());
    // The rebuild selects shader effects again with the new tags, and its RefreshDetails writes
    // the parsed tags back into the box. The text therefore has to be read before this call.
    RebuildView();
}

void ScreenModelViewer::OnEditboxInput(UIComp* comp, int character)
{
    if (comp == nullptr || comp->type != UICOMP_EDITBOX)
    {
        return;
    }
    if (Editor_IsEnterCharacter(character) && comp->name.Equals("Material_tags"))
    {
        ApplyMaterialTags();
        return;
    }
    // Marks the box as edited; for the tags box, ApplyMaterialTags removes the mark.
    Editor_MarkEditbox(comp, true);
}

void ScreenModelViewer::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Material_tags"))
    {
        ApplyMaterialTags();
    }
}

// Turns a component name suffix into a slot index, "Glow" into 4 for example. An unknown kind
// gives -1, which SetTexture refuses.
int ScreenModelViewer::TextureSlotOfKind(const char* kind)
{
    for (int slot = 0; slot < 6; ++slot)
    {
        if (Editor_Is(kind, kTextureKinds[slot]))
        {
            return slot;
        }
    }
    return -1;
}

// Takes over the caller's reference to the bitmap; null clears the slot.
void ScreenModelViewer::SetTexture(const char* kind, cv_bitmap_t* bitmap)
{
    ModelSurfaceMaterial* material = GetSelectedMaterial();
    const int slot = TextureSlotOfKind(kind);
    if (material == nullptr || slot < 0)
    {
        // With no slot to hold it, the bitmap is released here, since the caller has already given
        // it up.
        if (bitmap != nullptr)
        {
            CV_Graphics_ReleaseBitmap(bitmap);
        }
        return;
    }
    cv_bitmap_t*& target = material->slots[slot].bitmap;
    // The old bitmap is released only if it differs from the new one, otherwise the slot would
    // keep a bitmap that had just been let go.
    if (target != nullptr && target != bitmap)
    {
        CV_Graphics_ReleaseBitmap(target);
    }
    target = bitmap;
    RefreshDetails();
    RebuildView();
}

namespace
{
// Tests a file by loading it into a temporary model, so the model on screen is not touched.
bool ModelFileReads(const char* path)
{
    Model model;
    return model.LoadFromFile(path);
}
} // namespace

// Saves to the target derived from the model's name. The first attempt may be refused by
// ContentEditor_MayWriteOver; the user's replace answer then reaches OnScreenMessage, which calls
// this again with true.
bool ScreenModelViewer::SaveModel(bool replaceUnreadable)
{
    if (model == nullptr)
    {
        return false;
    }
    String path = ContentEditor_SaveTarget(model->name.CStr());
    const String what = String::Format("Model '%s'", model->name.CStr());
    if (!ContentEditor_MayWriteOver("Model file", path.CStr(), replaceUnreadable, this, &ModelFileReads))
    {
        return false;
    }
    // An empty path counts as a failed save and is still reported.
    const bool saved = !path.IsEmpty() && model->SaveToFile(path.CStr());
    ContentEditor_ReportSave(what.CStr(), path.CStr(), saved, this);
    return saved;
}

// Adds ".model" unless the name already contains one of the two extensions: "crate" becomes
// "crate.model" and "crate.xml" stays as it is.
String ScreenModelViewer::SaveAsName(const char* answer)
{
    String name(answer != nullptr ? answer : "");
    if (name.Find(".xml") < 0 && name.Find(".model") < 0)
    {
        name.Append(".model");
    }
    return name;
}

void ScreenModelViewer::SaveModelAs()
{
    if (model == nullptr)
    {
        return;
    }
    const char* answer =
        ContentEditor_AskSavePath("Models (.model, .xml)", "SaveModelAsFile", "*.model", model->name.CStr());
    // A null answer means there is no path yet. A path that arrives later as a SaveModelAsFile
    // message goes to SaveModelTo as well.
    if (answer != nullptr)
    {
        SaveModelTo(answer);
    }
}

void ScreenModelViewer::SaveModelTo(const char* answer)
{
    if (model == nullptr || answer == nullptr || answer[0] == 0)
    {
        return;
    }
    const String name = SaveAsName(answer);
    ContentEditor_ReportSave(String::Format("Model '%s'", model->name.CStr()).CStr(), name.CStr(),
                             model->SaveToFile(name.CStr()));
}

void ScreenModelViewer::ReloadModel()
{
    if (model == nullptr)
    {
        return;
    }
    // The name is copied because it is needed after the model has been handed to the manager for
    // reloading.
    String name = model->name;
    Model* kept = model;
    // Pose and draw state refer to the model's present data, so they are dropped before the
    // manager reloads it.
    SetModel(nullptr);
    ModelManager* manager = ModelManager::GetInstance();
    manager->ReloadModel(kept);
    Model* again = manager->GetModel(name.CStr());
    // GetModel took a reference the viewer already held through the first load.
    manager->ReleaseModel(again);
    SetModel(again);
}

// Negates each normal in memory, (0, 1, 0) becoming (0, -1, 0), so a second call restores the
// first state. The file changes only when the model is saved.
void ScreenModelViewer::FlipNormals()
{
    if (model == nullptr)
    {
        return;
    }
    for (ModelSurface* surface : model->surfaces)
    {
        if (surface->normals == nullptr)
        {
            continue;
        }
        for (int i = 0; i < surface->vertexCount * 3; ++i)
        {
            surface->normals[i] = -surface->normals[i];
        }
    }
    RebuildView();
}

// Swaps the first and last index of each triangle, so 0, 1, 2 becomes 2, 1, 0 and the triangle
// faces the other way. Normals are not changed; FlipNormals does that separately.
void ScreenModelViewer::ReverseTriangleOrder()
{
    if (model == nullptr)
    {
        return;
    }
    for (ModelSurface* surface : model->surfaces)
    {
        // A count that is not a multiple of 3 would make the loop read past the end on its last
        // step, so such a surface is skipped.
        if (surface->indices == nullptr || surface->indexCount <= 0 || surface->indexCount % 3 != 0)
        {
            continue;
        }
        for (int i = 0; i < surface->indexCount; i += 3)
        {
            const uint16_t first = surface->indices[i];
            surface->indices[i] = surface->indices[i + 2];
            surface->indices[i + 2] = first;
        }
    }
    RebuildView();
}

// Dispatches on the component's name and returns false for names it does not handle. Numbered or
// typed buttons are matched by prefix, and the rest of the name says which slot or kind is meant.
bool ScreenModelViewer::OnClick(UIComp* comp)
{
    EditorSelectionGuard guard(&handling_selection);
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    ContentEditorRequests& requests = ContentEditors_Requests();
    if (Editor_StartsWith(name, "SetTexture_"))
    {
        if (GetSelectedMaterial() != nullptr)
        {
            // The button's full name is the picker's key, so the answer still carries the texture
            // kind when OnScreenMessage receives it.
            requests.openFilePicker(name, "models/textures", "*.png;*.jpg", true, false);
        }
    }
    else if (Editor_StartsWith(name, "RemoveTexture_"))
    {
        SetTexture(name + strlen("RemoveTexture_"), nullptr);
    }
    else if (Editor_StartsWith(name, "Tab_"))
    {
        SelectTab(name + 4);
    }
    else if (Editor_Is(name, "Bones"))
    {
        UICompListbox* bones = GetComp<UICompListbox>("Bones");
        ShowBone(bones != nullptr ? bones->GetSelectedLineIndex() : -1);
    }
    else if (Editor_StartsWith(name, "LoadAnimationSequence_"))
    {
        if (model != nullptr && model->skeleton != nullptr)
        {
            // A skeleton's animations live in "animations/<skeleton>/" (older content: "models/animations").
            const String& skeleton = model->skeleton->name;
            // A skeleton named "biped" gives "animations/biped;models/animations". Without a name
            // the whole animations folder is offered.
            String folders = skeleton.IsEmpty()
                                 ? String("animations;models/animations")
                                 : String::Format("animations/%s;models/animations", skeleton.CStr());
            requests.openFilePicker(name, folders.CStr(), "*.xml", skeleton.IsEmpty(), false);
        }
    }
    else if (Editor_Is(name, "LoadModel"))
    {
        // Files ending in .xml are offered only while key 16 is held.
        requests.openFilePicker("LoadModel", "models/",
                                CV_Core_GetKeyState(16) != 0 ? "*.model;*.xml" : "*.model", true, false);
    }
    else if (Editor_Is(name, "ReloadModel"))
    {
        ReloadModel();
    }
    else if (Editor_Is(name, "SaveModel"))
    {
        SaveModel();
    }
    else if (Editor_Is(name, "SaveModelAs"))
    {
        SaveModelAs();
    }
    else if (Editor_Is(name, "GenerateTangentsAndBitangents"))
    {
        if (model != nullptr)
        {
            model->CalculateTangents();
            model->RebuildSurfaceBuffers();
            RebuildView();
        }
    }
    else if (Editor_Is(name, "FlipNormals"))
    {
        FlipNormals();
    }
    else if (Editor_Is(name, "ReverseTriangleOrder"))
    {
        ReverseTriangleOrder();
    }
    else if (Editor_Is(name, "ReloadShaders"))
    {
        ShaderEffectManager::Get()->ReloadAll();
        RebuildView();
    }
    else if (Editor_Is(name, "LightingEnabled"))
    {
        RebuildView();
    }
    else if (Editor_Is(name, "AmbientLightColor"))
    {
        // The picker is opened under its title, which is why OnScreenMessage accepts both the
        // title and the component name as keys.
        requests.openColorPicker("Select Ambient Light Color", "Select Ambient Light Color", ambient_color);
    }
    else if (Editor_Is(name, "LightColor"))
    {
        requests.openColorPicker("Select Light Color", "Select Light Color", light_color);
    }
    else if (Editor_Is(name, "BackgroundColor"))
    {
        requests.openColorPicker("Select BackgroundColor", "Select BackgroundColor", background_color);
    }
    else if (Editor_Is(name, "Materials") || Editor_Is(name, "Surfaces"))
    {
        RefreshDetails();
    }
    else if (Editor_Is(name, "Exit"))
    {
        requests.popScreen(this);
    }
    else
    {
        return false;
    }
    return true;
}

// Receives answers from pickers and dialogs. Keys match the names used in OnClick, so renaming a
// button means changing both places.
void ScreenModelViewer::OnScreenMessage(const char* key, const char* value)
{
    EditorSelectionGuard guard(&handling_selection);
    if (key == nullptr)
    {
        return;
    }
    if (Editor_Is(key, "LoadModel"))
    {
        if (value != nullptr && value[0] != 0)
        {
            Model* loaded = ModelManager::GetInstance()->GetModel(value);
            SetModel(loaded);
            // The model shown before is let go only now: loading the same file again keeps its data.
            ReleaseLoadedModel();
            loaded_reference = loaded;
        }
    }
    else if (Editor_Is(key, "SaveModelAsFile"))
    {
        SaveModelTo(value);
    }
    else if (Editor_Is(key, kContentEditorNotSavedKey))
    {
        if (Editor_Is(value, "Save As"))
        {
            // Choosing "Save As" after a refused or failed save leads to the path dialog instead
            // of a retry on the same file.
            SaveModelAs();
        }
    }
    else if (Editor_Is(key, kContentEditorReplaceKey))
    {
        if (Editor_Is(value, kEditedFileReplaceButton))
        {
            SaveModel(true);
        }
    }
    else if (Editor_Is(key, "AmbientLightColor") || Editor_Is(key, "Select Ambient Light Color"))
    {
        ambient_color = ParseColorComponents(value);
    }
    else if (Editor_Is(key, "LightColor") || Editor_Is(key, "Select Light Color"))
    {
        light_color = ParseColorComponents(value);
    }
    else if (Editor_Is(key, "BackgroundColor") || Editor_Is(key, "Select BackgroundColor"))
    {
        background_color = ParseColorComponents(value);
    }
    else if (Editor_StartsWith(key, "SetTexture_"))
    {
        // An empty value gives a null bitmap, so the slot is cleared. SetTexture takes over the
        // loaded bitmap in either case.
        cv_bitmap_t* bitmap = value != nullptr && value[0] != 0 ? CV_Graphics_LoadBitmap(value, 4) : nullptr;
        SetTexture(key + strlen("SetTexture_"), bitmap);
    }
    else if (Editor_StartsWith(key, "LoadAnimationSequence_"))
    {
        const int slot = atoi(key + strlen("LoadAnimationSequence_"));
        // The range is checked before loading, so no file is read for a slot that does not exist.
        if (slot != -1 && slot >= 0 && slot <= 1 && value != nullptr && value[0] != 0)
        {
            SetAnimation(slot, SkeletonAnimation::LoadFromFile(value));
        }
    }
}

// Handles zooming, turning and panning over the "Model" component. It returns true on every path,
// including events it ignores.
bool ScreenModelViewer::OnInputEvent(cv_event_t* event)
{
    UIComp* view = uiSet != nullptr ? GetComp("Model") : nullptr;
    if (event == nullptr || view == nullptr)
    {
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    if (event->type == CV_EVENT_MOUSE_WHEEL)
    {
        UIPoint cursor;
        cursor.x = manager.pointers[0].x;
        cursor.y = manager.pointers[0].y;
        if (view->ContainsPoint(cursor))
        {
            float scale = ScreenManager::GetSliderValue(GetComp("DrawScale"));
            // A wheel delta of 120 changes the scale by 0.015. The result is clamped to 0..1
            // before it goes back to the slider.
            scale += (float)CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA) * 0.000125f;
            ScreenManager::SetSliderValue(GetComp("DrawScale"),
                                          scale < 0.0f ? 0.0f : (scale > 1.0f ? 1.0f : scale));
        }
        return true;
    }
    if (event->type != CV_EVENT_POINTER_MOVED && event->type != CV_EVENT_POINTER_PRESSED &&
        event->type != CV_EVENT_POINTER_RELEASED)
    {
        return true;
    }
    UIPoint point;
    point.x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    point.y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    if (!view->ContainsPoint(point))
    {
        return true;
    }
    const float dx = point.x - (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_X);
    const float dy = point.y - (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_Y);
    // A sideways move of 50 pixels turns angles[2] by 1.0, and a vertical move changes angles[0]
    // with the opposite sign. Turning wins over panning when both keys are down.
    if (CV_Core_GetKeyState(510) != 0)
    {
        angles[2] += dx * 0.02f;
        angles[0] -= dy * 0.02f;
    }
    else if (CV_Core_GetKeyState(511) != 0)
    {
        pan[0] += dx;
        pan[1] += dy;
    }
    return true;
}

// Goes through the Exit component, so leaving by the back action follows the same branch of
// OnClick as the button.
void ScreenModelViewer::OnBackAction()
{
    Editor_ClickComp(this, "Exit");
}
