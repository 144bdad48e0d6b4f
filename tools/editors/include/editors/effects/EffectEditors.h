// The effect and model tools: the float curve editor (curves of particle parameters, with named presets),
// the particle effect editor with its generated parameter panel and live preview, and the model viewer.
// Each is one screen built at program start (EffectEditors_RegisterScreens) and reached by its screen name.
#pragma once

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/Matrix4.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "content/ModelInstance.h"
#include "editors/EditorCommon.h"
#include "editors/content/StagePreview.h"
#include "framework/screens/Screen.h"

class DMArray;
class Model;
class ParticleEffect;
class ParticleEffectComponent;
class ParticleEffectParameter;
class SkeletonAnimation;
class SkeletonPose;
struct cv_bitmap_t;

struct FloatCurveNode
{
    float t;
    float v;
};

// The curve text of curves coming in and going out: "t,v" items joined by ";". Reading keeps every item
// with text (a missing or non-numeric number reads 0); writing uses two significant digits.
void FloatCurve_ParseText(const char* text, Array<FloatCurveNode>* nodes);
String FloatCurve_FormatText(const Array<FloatCurveNode>& nodes, float multiplier);
// The whole-number multiplier (at least 1) that brings every value into 0..1.
float FloatCurve_MultiplierFor(const Array<FloatCurveNode>& nodes);

struct FloatCurvePreset
{
    String name;
    Array<FloatCurveNode> nodes; // real values, as stored in the file
    cv_bitmap_t* thumbnail = nullptr;
};

class ScreenEditorFloatCurveEditor : public Screen
{
  public:
    ScreenEditorFloatCurveEditor();
    ~ScreenEditorFloatCurveEditor() override;
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Cancel" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnListboxSelectionChanged(UIComp* list, int previous) override;

    // Fills the editor with the curve and pushes it; the reply screen gets (reply key, curve text).
    void Open(const char* title, Screen* replyScreen, const char* replyKey, const char* curveText,
              bool limitedCurve);
    // Validates and sends the curve; false (a popup shown) for an invalid curve.
    bool Select();
    void Cancel();
    // Validates and stores the curve as a preset named by "name"; false (a popup shown) on a failed check.
    bool SavePreset();
    void RebuildPresets();
    void FillList();
    // The line-th preset among those the filter lets through, or null.
    const FloatCurvePreset* GetListedPreset(int line) const;
    void LoadPreset(const FloatCurvePreset& preset);
    // A press on the graph area (pointer coordinates); left: the left mouse button.
    void GraphPress(float x, float y, bool left);
    void DragTo(float x, float y);
    // The graph rectangle from the "Visual" marker; false without it.
    bool GetGraph(float* left, float* top, float* width, float* height) const;

    Array<FloatCurveNode> nodes;
    float multiplier = 1.0f;
    bool limited = false;
    Screen* reply_screen = nullptr;
    String reply_key;
    Array<FloatCurvePreset> presets;
    DMArray* preset_array = nullptr;
    String filter;
    String preset_name;
    int dragged_node = -1;
    int last_selected_line = -1;
    EditorDoublePress press;

  private:
    void FreePresets();
    void MakeThumbnail(FloatCurvePreset& preset);
    bool Fail(const char* title, const char* text);
};

// EmberlineCore::OpenFloatCurveEditor: the float curve editor on a curve; a null reply screen answers none.
void Editors_OpenFloatCurveEditor(const char* title, Screen* replyScreen, const char* replyKey,
                                  const char* curveText, bool limitedCurve);

// The particle effect editor and the model viewer: a line picked in a drop-down list counts as a click on the
// list, unless the editor is refilling its own lists.
class ScreenWithDropDownClicks : public Screen
{
  public:
    void OnDropDownListSelectionChanged(UIComp* list, int previous) override;

  protected:
    // Set while a selection change is handled: refilling the lists selects again.
    bool handling_selection = false;
};

class ScreenParticleEffectEditor : public ScreenWithDropDownClicks
{
  public:
    ScreenParticleEffectEditor();
    ~ScreenParticleEffectEditor() override;
    bool Preload() override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnEditboxInput(UIComp* comp, int character) override;
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Back" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // Makes the effect the edited one (null changes nothing).
    void ChooseEffect(ParticleEffect* effect);
    void FillDetailLevels();
    void SelectDetailLevel();
    void FillComponentList();
    // The component list of the current level, or null.
    Array<ParticleEffectComponent*>* GetLevelList() const;
    // The list's selected line clamped to the level; -1 without a list, an effect or components.
    int GetSelectedIndex() const;
    void TestSpawn();
    // The effect to its file; one there that cannot be read is written over only with `replaceUnreadable`.
    void Save(bool replaceUnreadable = false);
    void SaveAs();
    // Writes the effect to the file Save As chose and edits that copy when it lies under the data folder.
    void SaveAsFile(const char* answer);
    void AddComponent();
    void DuplicateComponent();
    void RemoveComponent();
    void ReloadEffects();
    void ResetSpawnPosition();
    void DrawMarkers();

    // The parameter panel.
    void BuildParameterPanel();
    void RefreshParameterPanel();
    void ApplyParameterPanel();
    void CheckParameterFilter();
    void UpdateTooltip();
    // The row parameter a panel component's name leads to (prefixes stripped), or null.
    ParticleEffectParameter* GetRowParameter(const char* compName) const;
    void AddFileToParameter(const char* parameterName);
    void PickCurve(UIComp* button);
    void BuildParameterRows(ParticleEffectComponent* component, UIComp* aligner);

    ParticleEffectComponent* spare_component = nullptr;
    ParticleEffect* edited_effect = nullptr;
    ParticleEffectComponent* selected_component = nullptr;
    Vector3 spawn_position;
    int detail_level = 0;
    StagePreview preview;
    String saved_listener;
    String last_filter;
    // The parameter stack's height with every row shown; a filtered stack keeps its rows' spacing.
    float parameter_area_height = 0.0f;
    // Components taken out of a level: kept alive (replies and the panel may still name them), freed with
    // the editor.
    Array<ParticleEffectComponent*> removed_components;
};

class ScreenModelViewer : public ScreenWithDropDownClicks
{
  public:
    ScreenModelViewer();
    ~ScreenModelViewer() override;
    bool Preload() override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnEditboxInput(UIComp* comp, int character) override;
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Exit" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void SetModel(Model* newModel);
    void RebuildView();
    void RefreshDetails();
    void SelectTab(const char* tab);
    void FillBoneLists();
    void ShowBone(int index);
    // Puts the animation into slot 0 or 1 (other slots change nothing); the viewer owns it from then on.
    void SetAnimation(int slot, SkeletonAnimation* animation);
    void UpdatePlayback(float dt);
    void ApplyMaterialTags();
    // The selected material (the "Materials" line's id), material 0 without a selection; null without one.
    ModelSurfaceMaterial* GetSelectedMaterial() const;
    ModelSurface* GetSelectedSurface() const;
    // Kind "" main, "Diffuse", "Normal", "Specular", "Glow", "SphereMap"; -1 for another.
    static int TextureSlotOfKind(const char* kind);
    void SetTexture(const char* kind, cv_bitmap_t* bitmap);
    // The model to its file; one there that cannot be read is written over only with `replaceUnreadable`.
    bool SaveModel(bool replaceUnreadable = false);
    // The name a "SaveModelAs" answer is written under.
    static String SaveAsName(const char* answer);
    void SaveModelAs();
    // Writes the model under the name a Save As answer gives.
    void SaveModelTo(const char* answer);
    void ReloadModel();
    void FlipNormals();
    void ReverseTriangleOrder();
    // The bone the view highlights, or -1.
    int GetHighlightedBone() const;
    // The first vertex whose projection lies within 4 pixels of (x, y); false when none.
    bool FindVertexAt(const Matrix4& clip, float screenW, float screenH, float x, float y, int* surface,
                      int* vertex) const;

    struct AnimationSlot
    {
        SkeletonAnimation* animation = nullptr;
        float blend = 1.0f;
        float time = 0.0f;
    };

    Model* model = nullptr;
    // The reference the viewer took when it loaded the model it shows; released when another is shown or the
    // viewer is left.
    Model* loaded_reference = nullptr;
    void ReleaseLoadedModel();
    ModelDrawState draw_state;
    SkeletonPose* pose = nullptr;
    float camera[3] = {0.0f, 0.0f, -400.0f};
    Matrix4 projection;
    Matrix4 view;
    float angles[3] = {0.0f, 0.0f, 0.0f};
    float pan[3] = {0.0f, 0.0f, 0.0f};
    float draw_scale = 0.0f;
    float light_position[3] = {60.0f, -110.0f, -138.0f};
    Color light_color = {1.0f, 1.0f, 1.0f, 1.0f};
    Color ambient_color = {0.4f, 0.4f, 0.4f, 1.0f};
    Color background_color = {0.0f, 0.1f, 0.0f, 1.0f};
    float light_radius = 500.0f;
    AnimationSlot slots[2];
    String current_tab;

  private:
    void DrawLabel(float x, float y, float z, float scale, const Color& color, const char* text);
    void DrawBoneLabel(int bone, const float* position);
};
