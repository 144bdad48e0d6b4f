// What the UI components read of the screen manager, and the hooks through which the later layers
// (framework, scripting) serve the components without the UI linking them.
#pragma once

#include <atomic>
#include <cstdint>

#include "cv/String.h"

struct SQVM;
typedef SQVM* HSQUIRRELVM;
class UIComp;
class UISet;
class Screen;
class ShaderEffect;
class ParticleEffect;
class Model;
struct PointerState;

// The UI area and the values derived from it; the screen manager writes them through UI_SetArea.
struct UIContext
{
    int width = 1024;  // W: the UI area in pixels, at least 16
    int height = 768;  // H
    float offsetX = 0; // Ox, Oy: top-left of the UI area on the display
    float offsetY = 0;
    int referenceWidth = 1024;
    int referenceHeight = 768;
    float depthRange = 768;  // D: the smaller of W and H, the unit of position.z
    float scaleX = 1;        // W / referenceWidth
    float scaleY = 1;        // H / referenceHeight
    float minScale = 1;      // the smaller of the two
    int bitmapCacheMode = 4; // the engine cache mode of bitmaps loaded for entered sets
    UISet* templateSet = nullptr;
    String defaultEventScript;
    // Set by a set entered on a loading thread, read and cleared by the main thread.
    std::atomic<bool> skipNextFrameTime{false};
    float secondCycle = 0; // the UI clock's 0..1 cycle of every second, fed to UI shader effects
    float cursorX = 0;     // the first pointer, set by the screen manager for the UI editor's resizing
    float cursorY = 0;
    bool resizeMode = false; // the UI editor is resizing: markers lay out again as they draw
    bool editorMode = false; // the in-game UI editor is active (guides drawn, dynamic-text reports off)
};

UIContext* UI_GetContext();
// Sets the area and recomputes depth range and scale factors; sizes below 16 become 16, a reference
// size below 1 becomes the area's size.
void UI_SetArea(int width, int height, float offsetX, float offsetY, int referenceWidth, int referenceHeight);

// Script services of the Squirrel manager (game/scripting fills it at start-up). Without one, UI sets
// have no VM and run no event scripts.
class UIScriptRunner
{
  public:
    virtual ~UIScriptRunner() = default;
    virtual HSQUIRRELVM CreateVM() = 0;
    virtual void ReleaseVM(HSQUIRRELVM vm) = 0;
    virtual void SetForeignPointer(HSQUIRRELVM vm, void* pointer) = 0;
    virtual bool ExecFile(HSQUIRRELVM vm, const char* path) = 0;
    virtual bool ExecString(HSQUIRRELVM vm, const char* text) = 0;
    virtual bool FunctionExists(HSQUIRRELVM vm, const char* name) = 0;
    virtual void CallFunction(HSQUIRRELVM vm, const char* name) = 0;
    virtual void CallFunctionWithString(HSQUIRRELVM vm, const char* name, const char* text) = 0;
    // Scriptable components; the defaults work on the VM through the language's own API.
    virtual void SetRootString(HSQUIRRELVM vm, const char* key, const char* value);
    virtual void CallFunctionWithFloat(HSQUIRRELVM vm, const char* name, float value);
    virtual void CallFunctionWithStrings(HSQUIRRELVM vm, const char* name, const char* a, const char* b);
};
void UI_SetScriptRunner(UIScriptRunner* runner);
UIScriptRunner* UI_GetScriptRunner();

// Services of the screen manager, the screens and the content layer. Every member may be null; the UI
// then does what it can alone (noted per member).
struct UIHooks
{
    // Component factory; null: UI_CreateComponent.
    UIComp* (*createComponent)(const char* name, const char* typeName) = nullptr;
    // Template lookups; null: UI_GetTemplate and UI_GetTemplateForType over the context's template set.
    UIComp* (*getTemplate)(const char* name) = nullptr;
    UIComp* (*getTemplateForType)(int type) = nullptr;
    // null: UI_ChangeComponentInheritTemplate and UI_ChangeComponentParent.
    void (*changeComponentInheritTemplate)(UIComp* comp, UIComp* templateComp) = nullptr;
    void (*changeComponentParent)(UIComp* comp, UIComp* parent) = nullptr;
    // The component's text for a template change (a button's or text box's text); null: none kept.
    String (*getCompText)(UIComp* comp) = nullptr;
    void (*setCompText)(UIComp* comp, const char* text) = nullptr;
    // Pointer records: whether any refers to the component, and resetting them all.
    bool (*pointerRefersTo)(UIComp* comp) = nullptr;
    void (*resetPointerStates)() = nullptr;
    // The UI editor forgets the component.
    void (*clearEditorReferences)(UIComp* comp) = nullptr;
    // Deletion once the top screen is fully shown; null: deleted at once.
    void (*queueDelete)(UIComp* comp) = nullptr;
    // Screens.
    UISet* (*getScreenUISet)(Screen* screen) = nullptr;
    const char* (*getScreenName)(Screen* screen) = nullptr;
    void (*clearScreenSelection)(Screen* screen, UIComp* comp) = nullptr;
    // The transition value of the component's screen for its UI shader effect; null: 1.
    float (*getTransitionValue)(UIComp* comp) = nullptr;
    // Particle effects and models (the content layer).
    ParticleEffect* (*acquireFX)(const char* name) = nullptr;
    const char* (*getFXName)(ParticleEffect* effect) = nullptr;
    Model* (*findOrCreateModel)(const char* fileName) = nullptr;
    Model* (*getModel)(const char* fileName) = nullptr;
    void (*releaseModel)(Model* model) = nullptr;
    const char* (*getModelName)(Model* model) = nullptr;
    // FeatureManager::AreRequirementsMet; null: UI_AreRequirementsMet.
    bool (*areRequirementsMet)(const char* features, const char* controlInterfaces) = nullptr;
    // The screen manager's focus-and-click chain, run when the user changes a component's value (slider);
    // null: the change stays silent.
    void (*focusAndClickComponent)(UIComp* comp, PointerState* pointer) = nullptr;
    // Whether the pointer record's button is held (the record belongs to the screen manager); null: false.
    bool (*isPointerButtonDown)(PointerState* pointer) = nullptr;
    // Whether a pointer presses the component; null: false.
    bool (*isCompPressed)(UIComp* comp) = nullptr;
    // Screen::OnListboxSelectionChanged with the previous selection; null: nobody is told.
    void (*listboxSelectionChanged)(Screen* screen, UIComp* listbox, int previousIndex) = nullptr;
    // ScreenManager::PeekScreen at depth 0 is the screen; null: every screen counts as the top one.
    bool (*isTopScreen)(Screen* screen) = nullptr;
    // ScreenManager::GetCompAtPosition on the screen (display pixels); null: no component there.
    UIComp* (*getCompAtPosition)(Screen* screen, float x, float y) = nullptr;
    // Screen::OnTouchFieldTap: true keeps the field's content still; null: false.
    bool (*touchFieldTap)(Screen* screen, UIComp* field, float x, float y) = nullptr;
    // A touch field took the press over: pointer states reset and every pointer in use gets the placeholder
    // as its pressed component, so that no child takes the release as a click; null: resetPointerStates.
    void (*cancelPointerPresses)() = nullptr;
    // The system clipboard's text and setting it (edit boxes); null: an empty clipboard that keeps nothing.
    String (*getClipboardText)() = nullptr;
    void (*setClipboardText)(const char* text) = nullptr;
    // Screen::OnDropDownListSelectionChanged with the previous selection; null: nobody is told.
    void (*dropDownListSelectionChanged)(Screen* screen, UIComp* list, int previousIndex) = nullptr;
    // Whether some pointer state in use has the component as its focused component; null: false.
    bool (*isCompFocused)(UIComp* comp) = nullptr;
};
// The table is copied; null restores the empty table.
void UI_SetHooks(const UIHooks* hooks);
const UIHooks& UI_GetHooks();

// Holders of component pointers from outside a set (the HUD) hear of the set's deletion before its components
// go, so that they drop them; a screen's UI reload and a destroyed screen both delete its set. At most 8.
typedef void (*cv_ui_set_deleted_hook_t)(UISet* set, void* user);
void UI_AddSetDeletedListener(cv_ui_set_deleted_hook_t hook, void* user);
void UI_RemoveSetDeletedListener(cv_ui_set_deleted_hook_t hook, void* user);
void UI_NotifySetDeleted(UISet* set);

// Every report and log line of the UI passes here on its way to the engine (tests and tools watch it).
typedef void (*cv_ui_report_hook_t)(int severity, const char* text, void* user);
void UI_SetReportHook(cv_ui_report_hook_t hook, void* user);
int UI_Report(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
void UI_Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void UI_DeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Feature requirements: comma-separated items, "X" needs the word X enabled, "!X" needs it absent; at most
// 32 items, an item of 512 characters or more ends the list. Features come from the engine's feature words,
// control interfaces from UI_SetControlInterfaces (default: the configuration's list).
bool UI_AreRequirementsMet(const char* features, const char* controlInterfaces);
void UI_SetControlInterfaces(const char* list);
// True when the word stands in the list as a whole word (delimited by start, end, blank, ',' or ';').
bool UI_ListHasWord(const char* list, const char* word);
