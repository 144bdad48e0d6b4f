// The actor-type tools: the actor type editor hub, the new type screen, and the sub-editors for a type's
// AI, props, collider, renderer, animations and animation events. Each is one screen built at program start
// (ContentEditors_RegisterScreens) and reached by its screen name. They change the ActorType in memory; only
// the actor type editor writes files.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "editors/content/StagePreview.h"
#include "framework/screens/Screen.h"

class ActorType;
class ActorTypeAnimation;
struct ActorTypeAnimationEvent;
struct ActorTypeProp;
class Collider;

// The actor flags the editor offers a check box for, by bit: 0-7, 9-15 and 17.
extern const int kActorTypeEditorFlagBits[16];

// What every actor-type screen shares: the back action leaves it.
class ActorTypeToolScreen : public Screen
{
  public:
    void OnBackAction() override;

  protected:
    // "Back", or the dimmed "fader" behind the screen, leaves it; true when the name was one of them.
    bool LeaveOnBackClick(const String& name);
};

// A sub-editor of the type the hub hands it with the message "SetActorType".
class ActorTypeSubEditor : public ActorTypeToolScreen
{
  public:
    ActorType* actor_type = nullptr;

  protected:
    // "SetActorType": a type name makes that type (loaded when needed) the edited one, an empty one keeps
    // the type; true when the key was "SetActorType".
    bool TakeActorType(const char* key, const char* value);
};

class ScreenActorTypeEditor : public ActorTypeToolScreen
{
  public:
    ScreenActorTypeEditor();
    bool Preload() override;
    void Update(float dt) override;
    void OnDrawComponent(UIComp* comp) override;
    void Draw() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnEditboxInput(UIComp* comp, int character) override;
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    void OnBecomeTopScreen() override;
    void OnScreenPushedOnTop(Screen* screen) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void CreateFlagCheckboxes();
    void Refresh();
    void ShowAttributes();
    void ShowFlags();
    void ApplyFields();
    bool HasUnsavedChanges();
    // The type's written text when the editor first showed it or last saved it: edits are measured against
    // that, not against the file's own formatting.
    void MarkClean();
    // The type to its file (found on the search paths, else under res://data/). A file there that cannot be
    // read is written over only with `replaceUnreadable` (the author's answer), and kept aside first.
    void Save(bool replaceUnreadable = false);
    // The type's file (as the game finds it) with the edits made since MarkClean, written to `path`.
    bool SaveEditsTo(const char* path);
    // Asks for a file name and saves a copy of the type there; the copy is edited from then on when the
    // name lies under a search path.
    void SaveAs();
    // Writes the type to the file Save As chose and edits that copy when it lies under a search path.
    void SaveAsFile(const char* chosen);
    void SelectActorType(const char* name);
    // Says so when the file the shown type is read from cannot be read (the editor then shows defaults).
    void WarnIfTypeFileUnreadable();

    ActorType* actor_type = nullptr;
    StagePreview preview;
    String saved_listener_name;
    ActorType* clean_type = nullptr;
    String clean_text;
};

class ScreenAddActorType : public ActorTypeToolScreen
{
  public:
    ScreenAddActorType();
    bool Preload() override;
    void OnEnter() override;
    bool OnClick(UIComp* comp) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void Refresh();
    // Builds, writes and loads the type named by "Name"; false (nothing made) for a name that is no path
    // of an XML file inside the game's folders, and for the name of an existing type until the popup's
    // "Overwrite" confirms it.
    bool Create();
    // A registered type, or a file on the search paths that holds something.
    static bool TypeExists(const char* typeName);
    // The type name a model file proposes: "models/" becomes "actors/", ".model" becomes ".xml".
    static String NameForModel(const char* modelFile);
    // A name the screen can make a file of: relative, no "..", ending in ".xml" with a name before it.
    static bool IsValidTypeName(const char* name);

    String name;
    class Model* model = nullptr;
    ActorType* template_type = nullptr;
    // The name whose overwrite the user confirmed; cleared by the next create.
    String confirmedName;
};

class ScreenActorTypeAIProperties : public ActorTypeSubEditor
{
  public:
    ScreenActorTypeAIProperties();
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnBecomeTopScreen() override;
    bool OnClick(UIComp* comp) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void Refresh();
    // The selected line when it names a behaviour of the type, else -1.
    int GetSelectedBehavior();
    void SetAI(const char* name);
    void AddBehavior(const char* name);
    void RemoveSelectedBehavior();
};

class ScreenActorTypePropsEditor : public ActorTypeSubEditor
{
  public:
    ScreenActorTypePropsEditor();
    bool Preload() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void Refresh();
    void ApplyFields();
    // The selected prop's index, or -1.
    int GetSelectedProp();
    ActorTypeProp* AddProp();
    void RemoveSelectedProp();
    void ResetTransform();
    // False (nothing changed) for the edited type itself.
    bool SetSelectedPropActorType(const char* name);

    StagePreview preview;
};

class ScreenActorTypeColliderProperties : public ActorTypeSubEditor
{
  public:
    ScreenActorTypeColliderProperties();
    bool Preload() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnEditboxInput(UIComp* comp, int character) override;
    void OnBecomeTopScreen() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void Refresh();
    void ApplyFields();
    void GenerateBySlicing();
    void SimplifyToConvexHull();
    void AutoDetect();

    StagePreview preview;
};

// The collider kind of a name: "NONE" 1, "SPHERE" 2, "CYLINDER" 3, "MESH" 4, "NULL" 0; any other text is
// reported and gives 0.
int ColliderTypeFromString(const char* text);
// "NONE", "SPHERE", "CYLINDER", "MESH", or "NULL" outside 1 to 4.
const char* ColliderTypeName(int kind);

class ScreenActorTypeRendererProperties : public ActorTypeSubEditor
{
  public:
    ScreenActorTypeRendererProperties();
    bool Preload() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBecomeTopScreen() override;
    void OnScreenPushedOnTop(Screen* screen) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void Refresh();
    void ApplySwitches();

    StagePreview preview;
    bool draw_bounds = false;
};

class ScreenActorTypeAnimations : public ActorTypeSubEditor
{
  public:
    ScreenActorTypeAnimations();
    bool Preload() override;
    void Update(float dt) override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnEditboxInput(UIComp* comp, int character) override;
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    void OnBecomeTopScreen() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;
    void OnScreenObjectMessage(const char* key, void* object) override;

    void Refresh();
    void RebuildList();
    void ApplyFields();
    void Commit();
    ActorTypeAnimation* AddAnimation();
    ActorTypeAnimation* DuplicateAnimation();
    void RemoveSelectedAnimation();
    // The selected list line when it names an entry, else -1.
    int GetSelectedLine();
    void PlaySelected();

    Array<ActorTypeAnimation*>* animation_list = nullptr;
    ActorTypeAnimation* animation = nullptr;
    StagePreview preview;
};

// Removes and destroys the first entry of that name; later entries move down.
void ActorAnimationList_RemoveByName(Array<ActorTypeAnimation*>* list, const char* name);

class ScreenActorTypeAnimationEvents : public ActorTypeSubEditor
{
  public:
    ScreenActorTypeAnimationEvents();
    bool Preload() override;
    void Update(float dt) override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBecomeTopScreen() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;
    void OnScreenObjectMessage(const char* key, void* object) override;

    void Refresh();
    void RefreshList();
    void ApplyFields();
    String MakeUniqueId(const char* id);
    ActorTypeAnimationEvent* AddEvent(const ActorTypeAnimationEvent* copyOf);
    void RemoveSelectedEvent();
    // The selected list line when it names an event, else -1.
    int GetSelectedLine();
    // The slider's value (0..1) of "PreviewSlider", 0 without one.
    float GetSliderValue();
    void Scrub(float value);
    void DrawEffectSpawnMarker();

    Array<ActorTypeAnimation*>* animation_list = nullptr;
    ActorTypeAnimation* animation = nullptr;
    ActorTypeAnimationEvent* selected_event = nullptr;
    StagePreview preview;
    bool scrubbing = false;
};

// Sorts by trigger time in place: each later event timed before the one at i is swapped with it.
void SortAnimationEventsByTime(Array<ActorTypeAnimationEvent*>* events);

ScreenActorTypeEditor& GetActorTypeEditor();
