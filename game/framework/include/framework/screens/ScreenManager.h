// The one screen manager: the screen stack and the screens' lifecycle, the UI area, the per-frame update and
// drawing of the UI, the pointer and selector records that carry input to components, and the event entry.
#pragma once

#include <atomic>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"
#include "framework/screens/UIEditorHistory.h"
#include "ui/UIComp.h"

struct cv_bitmap_t;
struct cv_font_t;
struct cv_sound_t;
struct cv_event_t;
class UISet;

// One pointer: 0 follows the mouse or a touch, 1 to 4 are the selector cursors of gamepads and keyboard.
struct PointerState
{
    bool active = false;
    int editorDragMode = 0;
    float x = 0;
    float y = 0;
    UIComp* hoveredComp = nullptr;
    UIComp* lastSelectedComp = nullptr;
    UIComp* pressedComp = nullptr;
    float dragOffset[2] = {0, 0};
    float pressStart[2] = {0, 0};
    float savedPosition[2] = {0, 0};
    float savedScale = 0;
    float savedTilt[2] = {0, 0};
    float savedAngle = 0;
    float savedSize[2] = {0, 0};
    float hoverAge = 96;
    float timeOnComp = 0;
    float pressTime = 0;
    UIComp* focusedComp = nullptr;
    float lastClickPos[2] = {0, 0};
    UIComp* lastClickComp = nullptr;
    int32_t lastClickTime = 0;
    int16_t player = 4;
    bool armed = false;
    bool buttonDown = false;
    bool isSelector = false;
    int inputSource = 0;
    float moveRepeatTimer = 0;
    float moveBlockTimer = 0;
    float lastDirection[2] = {0, 0};

    void Reset();
    // Forgets the pressed component and the saved editor values.
    void EndPress();
    bool IsFresh() const { return hoverAge <= 95.0f; }
};

// The frame drawn around the component a selector cursor is on; the game installs its own.
class UICompSelector
{
  public:
    explicit UICompSelector(const char* selectorName);
    virtual ~UICompSelector() = default;
    // layer 0 before the component is drawn, 1 after it.
    virtual void Draw(UIComp* comp, int layer, float alpha);

    String name;
    float fadeTime = 0.3f;
    // Whether "ui/gfx/selector-corner.png" exists, asked once (-1 not yet), and its bitmap once taken.
    int cornerFileState = -1;
    cv_bitmap_t* corner = nullptr;
};

// The screen scripts' calls that need arguments the UI's script runner does not pass; the scripting layer
// installs them. Every call answers false when the function does not exist or fails.
class ScreenScriptCalls
{
  public:
    virtual ~ScreenScriptCalls() = default;
    virtual bool CallWithFloat(HSQUIRRELVM vm, const char* function, float value) = 0;
    virtual bool CallWithStrings(HSQUIRRELVM vm, const char* function, const char* a, const char* b) = 0;
    // Integer arguments; result = the function's boolean answer.
    virtual bool CallWithInts(HSQUIRRELVM vm, const char* function, const int* values, int count,
                              bool* result) = 0;
    // The main script VM.
    virtual bool ExecMainString(const char* text) = 0;
    virtual bool ExecMainFile(const char* path) = 0;
};
void ScreenManager_SetScriptCalls(ScreenScriptCalls* calls);
ScreenScriptCalls* ScreenManager_GetScriptCalls();

struct PopupMessageRecord;

// Services of later layers the manager calls at fixed points; each may be null.
struct ScreenManagerServices
{
    void (*playSound)(cv_sound_t* sound);
    // null: the framework's feature configuration.
    bool (*isControlInterfaceSupported)(const char* name);
    bool (*productFeatureExists)(const char* word);
    const char* (*getProductValue)(const char* name);
    void (*tickProfiles)(float dt);
    void (*tickAudio)(float dt);
    void (*tickNews)(float dt);
    void (*tickVirtualControls)(float dt);
    void (*drawVirtualControls)();
    bool (*isAchievementNotificationShowing)();
    void (*tickAchievementNotification)(float dt);
    void (*drawAchievementNotification)();
    bool (*isAutoPlayerActive)();
    // The automatic test player's step with the frame's time step, before the screens update.
    void (*tickAutoPlayer)(float dt);
    void (*drawAutoPlayerOverlay)();
    bool (*autoPlayerInputEvent)(cv_event_t* event);
    bool (*virtualControlsInputEvent)(cv_event_t* event);
    void (*openPopupMessage)(PopupMessageRecord* record);
    void (*freePopupMessage)(PopupMessageRecord* record);
    void (*switchScreens)(const char* names);
    void (*registerUIScriptFunctions)();
    void (*registerParticleLuaFunctions)();
    // The template set's Lua state, its owner pointer the set; the manager keeps what it answers.
    void* (*createTemplateLuaState)(UISet* templates);
    // The localisation manager's list of missing texts (UI file context lines).
    int (*getMissingTextCount)();
    void (*addMissingTextContext)(const char* comment);
    const char* (*getLastMissingTextContext)();
    void (*removeLastMissingTextContext)();
    bool (*isConsoleOpen)();
    // Results of the online services (types 17-20 and 63) for the achievements and leaderboards managers,
    // social data (type 36) for the profile manager, and the news feed's refresh on activation.
    void (*serviceResultEvent)(cv_event_t* event);
    void (*socialDataEvent)(cv_event_t* event);
    void (*refreshNews)();
    void (*saveScreenshot)(int width, int height);
    int (*handleEditorInputEvent)(cv_event_t* event);
};
ScreenManagerServices& ScreenManager_Services();

// The UI editor's outline of a component.
struct EditorBox
{
    float pivot[2] = {0, 0};
    float centre[2] = {0, 0};
    int width = 0;
    int height = 0;
    float angle = 0;
    float corners[4][2] = {};
    float normals[4][2] = {};

    static void Compute(EditorBox* box);
    static void DrawOutline(const EditorBox* box, bool thick);
};

// A screen made from a UI file alone (generated screens, script-registered screens).
class ScreenTemplate : public Screen
{
  public:
    // Template screens are made at run time; one deleted takes its set along.
    ~ScreenTemplate() override;
    bool Preload() override;

    String uiFileName;
};

class ScreenManager
{
  public:
    ScreenManager();
    ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stack and lifecycle.
    void PushScreen(Screen* screen, int depth);
    void PushScreenByName(const char* screenName, int depth);
    void PopScreen(Screen* screen, bool deferred);
    void PopScreenByName(const char* screenName, bool deferred);
    void PopAllScreens(bool deferred);
    void SwitchScreen(const char* names);
    Screen* PeekScreen(int depth) const;
    bool IsScreenInStack(const Screen* screen) const;
    bool IsScreenInStackByName(const char* screenName) const;
    int GetScreenIndex(const Screen* screen) const;
    void EnterScreen(Screen* screen);
    void LeaveScreen(Screen* screen);
    void UpdateScreen(Screen* screen, float dt);
    void RemoveLeftScreens();
    void SendScreenMessage(Screen* screen, const char* key, const char* value);
    void SendScreenObjectMessage(Screen* screen, const char* key, void* object);
    UISet* GetUISetForScreen(const char* fileName, Screen* screen);
    void ReloadScreenUI(Screen* screen);
    // Queues a popup for the PopupMessage screen (the record is the manager's from now on).
    void QueuePopupMessage(PopupMessageRecord* record);
    // Popup messages: buttons are comma-separated captions (null: "OK"; empty: none); the reply screen gets
    // the reply key with the chosen button's caption as written. Any thread may call these.
    void ShowPopup(const char* title, const char* text, const char* buttons, Screen* replyScreen,
                   const char* replyKey);
    void ShowPopupMessage(const PopupMessageRecord& record);
    void OpenPopupMessage(const PopupMessageRecord& record);

    // Initialisation and component operations.
    void Initialize(int referenceWidth, int referenceHeight);
    // The UI script functions into the script registry (UIScript_Hooks), then the service of that name.
    void RegisterUIScriptFunctions();
    void ShutdownScreens();
    ScreenTemplate* CreateScreenFromTemplate(const char* screenName, const char* uiFileName);
    bool PreloadScreen(Screen* screen);
    UIComp* GetTemplate(const char* templateName);
    UIComp* GetTemplateForType(int componentType);
    void ChangeComponentInheritTemplate(UIComp* comp, UIComp* templateComp);
    void ChangeComponentParent(UIComp* comp, UIComp* parent);
    UIComp* CreateComponent(const char* compName, const char* typeName);
    UIComp* CreateComponentAtPosition(Screen* screen, const char* typeName, float x, float y);
    UIComp* CreateComponentOnTopScreen(const char* typeName, float x, float y);
    UIComp* GetCompAtPosition(Screen* screen, float x, float y);
    void RestartScreen(Screen* screen, int mode);
    void OnScreenPreloaded(Screen* screen);
    void UpdateAllLocalizations();
    // The next frame re-translates every preloaded screen (a language change: not at once, since the control
    // that chose the language may be among what is rebuilt).
    void RequestLocalizationUpdate() { localizationUpdatePending = true; }
    bool IsIntervalElapsed(float seconds) const;
    static void SetCompVisible(UIComp* comp, bool value);
    static void SetCompVisibleWithAnimation(UIComp* comp, bool value);
    static void SetCompActive(UIComp* comp, bool value);
    static bool SetCompText(UIComp* comp, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static String GetCompText(UIComp* comp);
    static float GetSliderValue(UIComp* comp);
    static void SetSliderValue(UIComp* comp, float value);
    static bool IsChecked(UIComp* comp);
    static void SetChecked(UIComp* comp, bool value);

    // Frame update and drawing.
    void UpdateFrame(float dt);
    void Update(float dt);
    void Draw(float dt);
    void SetResolution(int w, int h);
    void RefreshComponentLayouts();
    void DrawLoadingIndicator();
    // The resize overlay's marks of a notched phone's cut-outs, for UI areas wider than twice their height.
    void DrawNotchMarkers(float w, float h);
    void SetDefaultDrawDepth();
    void SkipNextFrameTime() { skipNextFrameTime = true; }
    void SetMouseCursor(const char* cursor);
    void UpdateResizeMode();
    static const char* GetResolutionName(int w, int h);

    // Pointers, selectors and component events.
    void UpdateInputModes(float dt);
    // The buttons built on the "SmallSquareXButton" template in every screen of the stack show while the
    // mouse or touch drives the UI and, without console controls, while gamepads may reach them; otherwise
    // they hide (both animated).
    void UpdateCloseButtons(bool consoleControls);
    void UpdatePointers(float dt);
    void UpdatePointerPosition(PointerState* record, float px, float py, float dt);
    void UpdateSelectorCursor(PointerState* record, float dt);
    UIComp* FindComponentAtPoint(UIPoint point, bool includeHidden);
    UIComp* FindComponentInDirection(PointerState* record, UISet* set, UIComp* current, int player, float dx,
                                     float dy);
    bool IsDirectionHeld(int player, int key);
    int GetAcceptSource(int player);
    void MoveCursorToComp(PointerState* record, UIComp* target);
    void SetCursorFocus(PointerState* record, UIComp* target);
    void FocusComp(UIComp* comp) { SetCursorFocus(&pointers[0], comp); }
    void SetSelectedComp(UIComp* comp);
    void PressComponent(PointerState* record, UIComp* target);
    void ClickComponent(UIComp* target, UISet* set);
    void FocusAndClickComponent(UIComp* target, UISet* set, PointerState* record);
    void DoubleClickComponent(UIComp* target, UISet* set);
    void LongPressComponent(UIComp* target, UISet* set, PointerState* record);
    void ResetPointerStates();
    UIComp* GetCursorComp();
    bool IsCompHovered(const UIComp* comp) const;
    bool IsCompPressed(const UIComp* comp) const;
    bool IsCompFocused(const UIComp* comp) const;
    bool HasNavigationInput() const { return keyboardSupported || gamepadSupported; }
    void UpdateComponent(UIComp* comp, float dt);
    void DrawComponentSelector(UIComp* comp, int pass);
    void SetSelector(UICompSelector* newSelector);
    bool ShowsSelectors() const { return keyboardSupported || gamepadSupported; }

    // Event entry.
    int HandleInputEvent(cv_event_t* event);
    bool DispatchInputEventToScreen(cv_event_t* event, Screen* screen);
    bool IsNavigationInput(int inputIndex);

    // The in-game UI editor.
    int HandleEditorInputEvent(cv_event_t* event);
    void UpdateEditorPointers(float dt);
    void EditComponentKey(int key);
    bool ChangeComponentZOrder(UIComp* comp, int step);
    void OpenComponentProperties(float x, float y);
    void OpenAddComponentPicker(float x, float y);
    void OpenComponentPicker(const char* kind, UIComp* comp, bool visibleOnly, float x, float y);
    void OpenComponentPickerAt(UIComp* comp, const char* kind, UIComp* current);
    // Applies the snapshot before (redo: after) the shown one to the top screen and enters it again.
    void UndoEditorChange(bool redo);
    // The component marks of the top screen (under the developer overlay).
    void DrawEditorMarks();
    // The centre cross, the isolated component or the editor screens, the measurement and the help.
    void DrawEditorOverlay(float dt);
    void DrawEditorLabel(int x, int y, const char* text, int flags);
    void DrawEditorHelp();
    void SaveScreenshot(int w, int h);

    // Helpers of the whole manager.
    Screen* GetTopScreen() const { return stack.count > 0 ? stack[stack.count - 1] : nullptr; }
    UIComp* GetPlaceholder();
    // Engine time in milliseconds.
    uint32_t GetTime() const;
    bool IsDeveloperMode() const;
    // Pointer 0's focus is a visible text field: keys go to it, and no developer key acts on them.
    bool TextFieldHasKeyboard() const;
    bool IsKeyHeld(int index) const;
    float GetAxis(int index) const;
    void QueueDelete(UIComp* comp);
    // Puts the manager back in its constructed state (the stack is emptied without leave procedures).
    void ResetState();

    bool touchSupported = false;
    bool gamepadSupported = false;
    bool mouseSupported = true;
    bool keyboardSupported = false;
    float selectorAlpha = 0;
    bool selectorShown = true;
    bool mouseCursorEnabled = true;
    bool selectorNavigationEnabled = true;
    bool gamepadConnected = false;
    float longPressTime = 0.75f;
    UIEditorHistory undoHistory;
    PointerState pointers[16];
    int pointerCount = 0;
    bool selectorsUpdated = true;
    UISet* templateSet = nullptr;
    void* templateLuaState = nullptr;
    // Set by the "Loader" thread, read by the main thread.
    std::atomic<bool> allScreensPreloaded{false};
    cv_font_t* defaultTextFont = nullptr;
    UICompSelector* selector = nullptr;
    cv_bitmap_t* rtColor = nullptr;
    cv_bitmap_t* rtDepth = nullptr;
    int referenceWidth = 800;
    int referenceHeight = 600;
    float uiScale = 1;
    float scaleX = 1;
    float scaleY = 1;
    float minScale = 1;
    int width = 800;
    int height = 600;
    float depthRange = 600;
    float offsetX = 0;
    float offsetY = 0;
    bool centreInDisplay = true;
    float nearPlane = 0;
    float farPlane = 0;
    float resizeAnimTime = 0;
    int resizeFrom[2] = {0, 0};
    int resizeTo[2] = {0, 0};
    float secondCycle = 0;
    int bitmapCacheMode = 4;
    int64_t uiTimeMs = 0;
    int64_t previousUiTimeMs = 0;
    int64_t updateCount = 0;
    int64_t drawCount = 0;
    float hoverSoundTimer = 0;
    String defaultEventScript;
    bool resizeMode = false;
    bool editorMode = false;
    bool resolutionChanged = false;
    bool randomStepMode = false;
    int64_t randomStepCount = 0;
    float randomStepLength = 1.0f / 30.0f;
    UIComp* editorSelected = nullptr;
    UIComp* editorIsolated = nullptr;
    UIComp* editorPropertiesTarget = nullptr;
    bool measuring = false;
    float measureStart[2] = {0, 0};
    bool skipNextFrameTime = false;
    bool localizationUpdatePending = false;
    int blinkClockMs = 0;
    bool logScriptCalls = true;
    Array<UIComp*> deleteQueue;
    Array<Screen*> stack;
    Array<Screen*> editorSubScreens;
    cv_bitmap_t* loadingIndicatorBitmap = nullptr;
    String cursorName;
    Array<PopupMessageRecord*> popupQueue;
    bool inputDisabled = false;
    PointerState* clickSource = nullptr;
    // Counted by loading threads, read by the main thread.
    std::atomic<int> loadingIndicatorRequests{0};
    float loadingIndicatorAlpha = 0;
    // The mouse position read by each update (editor, resize mode, measurement).
    float mouseX = 0;
    float mouseY = 0;
    bool applicationActive = true;

  private:
    void OpenQueuedPopupIfReady();
    void PublishArea();
    // A key down that is the top screen's or a text field's and no developer key.
    bool KeyIsTakenFromDeveloperKeys(const cv_event_t* event);
    void HandleDeveloperKeys(cv_event_t* event, bool developerKeysFree);
    void StartResolutionChange(int w, int h);
    void PreDispatch(cv_event_t* event);
    int resizeBands = 0;
    bool resizeDragging = false;
    float resizeLastMouse[2] = {0, 0};
};

ScreenManager& GetScreenManager();
// A screen destroyed before exit leaves the stack and every pointer to it is cleared.
void ScreenManager_ForgetScreen(Screen* screen);

// Fills the UI layer's hooks, the shader effects' screen state, the framework's screen hooks and the game
// manager's screen-manager steps from this manager.
void ScreenManager_InstallHooks();
