// The base class of every screen: a singleton linked into the ring of all screens at construction, found by
// name, preloaded once, and pushed, drawn and popped by the screen manager.
#pragma once

#include <atomic>
#include <cstdint>

#include "cv/Array.h"
#include "ui/UIComp.h"

struct cv_event_t;
class UISet;
class UICompImage;
class UICompMarker;
class UICompRectangle;
struct PointerState;

class Screen
{
  public:
    Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Virtual hooks, called by the screen manager, the timeline and the script functions.
    virtual int GetControllingPlayerCount();
    virtual bool IsInputSourceEnabled(int source);
    virtual bool AcceptsPlayerInput(int player);
    virtual ~Screen();
    virtual bool Preload() { return true; }
    virtual void Unload() {}
    virtual void Draw() { DrawComponents(); }
    virtual void OnDrawComponent(UIComp*) {}
    virtual void Update(float) {}
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void UpdateLocalizations() {}
    virtual void OnResolutionChanged(int, int) {}
    virtual void OnBackAction() {}
    virtual void OnEditboxInput(UIComp*, int) {}
    virtual void OnFocusLost(PointerState*, UIComp*) {}
    virtual void OnFocusGained(PointerState*, UIComp*) {}
    virtual void OnCursorEnter(PointerState*, UIComp*) {}
    virtual void OnCursorLeave(PointerState*, UIComp*) {}
    virtual void OnBecomeTopScreen() {}
    virtual void OnScreenPushedOnTop(Screen*) {}
    virtual void OnRefreshRequested() {}
    virtual bool OnPress(UIComp*) { return false; }
    virtual bool OnClick(UIComp*) { return false; }
    virtual bool OnDoubleClick(UIComp*) { return false; }
    virtual bool OnLongPress(UIComp*) { return false; }
    virtual bool OnInputEvent(cv_event_t*) { return true; }
    // A key (with the modifiers held now) that this screen, on top, takes as a shortcut of its own: the
    // screen manager's developer keys leave it to the screen.
    virtual bool OwnsShortcutKey(int) { return false; }
    virtual void OnScreenMessage(const char*, const char*) {}
    virtual bool OnSelectionChanged(PointerState*, UIComp*, UIComp*) { return true; }
    virtual void OnScreenObjectMessage(const char*, void*) {}
    virtual void OnListboxSelectionChanged(UIComp*, int) {}
    virtual void OnDropDownListSelectionChanged(UIComp*, int) {}
    virtual void OnDeveloperModeChanged(bool hide);
    virtual bool OnTouchFieldTap(UIComp*, UIPoint) { return false; }

    // Frees the old name and keeps a copy; null gives an empty name.
    void SetName(const char* newName);
    const char* GetName() const { return name != nullptr ? name : ""; }

    // Lookup by name; a missing screen may be generated in developer mode.
    static Screen* GetScreen(const char* screenName);
    // Ring lookup only.
    static Screen* FindScreen(const char* screenName);
    static bool EnsurePreloaded(Screen* screen);
    // The loading screen's work: all at once, or one screen per call (stepped). Outside developer mode the
    // developer tools' screens are left out; they are preloaded when first pushed or sent a message.
    static bool PreloadAll(bool stepped);
    // Screens made while this is on are developer tools (see developerTool).
    static void SetMakingDeveloperTools(bool on);
    static void UnloadAll();
    static Screen* GetFirstScreen();
    static int GetScreenCount();
    static int GetPreloadedCount();

    bool LoadUISet(const char* folder);
    bool LoadUISetFromFile(const char* fileName);
    UIComp* GetComp(const char* compName) const;
    // A component of the expected type, or null (reported when the type differs).
    UIComp* GetCompOfType(const char* compName, int expectedType, const char* className) const;
    template <typename T> T* GetComp(const char* compName) const;

    void DrawComponents();
    void DrawComponent(UIComp* comp, bool drawAll, bool withSelector);
    void UpdateFade(float dt);
    // Whether its fade lets input in: fully shown, or drawn at all for one that takes input while it fades
    // in. (A leaving screen takes none either way.)
    bool FadeLetsInputIn() const { return alpha >= 1.0f || (inputWhileFadingIn && alpha > 0.0f); }

    Screen* next = nullptr;
    char* name = nullptr;
    UISet* uiSet = nullptr;
    UIComp* selectedComp = nullptr;
    UIComp* initialSelectedComp = nullptr;
    float timeScale = 1;
    bool enterDone = false;
    bool leaveDone = false;
    bool selectorDisabled = false;
    bool updateOnlyWhenTop = false;
    float timeScaleTarget = 1;
    float timeScaleStart = 1;
    float timeScaleProgress = 1;
    float timeScaleSpeed = 1;
    bool inStack = false;
    float alpha = 0;
    float fadeInSpeed = 3;
    float fadeOutSpeed = 3;
    bool leaving = true;
    float cycleTime = 0;
    // Written by the "Loader" thread while the main thread reads them.
    std::atomic<bool> preloaded{false};
    // The last Preload failed; stepped preloading goes past the screen instead of trying it forever.
    std::atomic<bool> preloadFailed{false};
    // One of the developer tools' screens, which a player does not reach: preloaded with the others only in
    // developer mode.
    bool developerTool = false;
    bool hidesScreensBelow = false;
    bool blocksInputBelow = true;
    bool fullyShown = false;
    // Takes input as soon as it is drawn, while it fades in, instead of once it is fully shown.
    bool inputWhileFadingIn = false;
    // Input has reached it since its push ("takes input" in the timing log).
    bool inputOpened = false;
    bool refreshRequested = false;
    bool inputSourceEnabled[7] = {true, true, true, true, true, true, true};
    int playerMask = 15;

  private:
    static bool PreloadOne(Screen* screen);
    // Whether PreloadAll preloads the screen now.
    static bool IsPreloadedWithAll(const Screen* screen);
};

// The class names and type ids of the typed lookups.
template <typename T> struct ScreenCompType;
#define CV_SCREEN_COMP_TYPE(Class, TypeId)                                                                   \
    class Class;                                                                                             \
    template <> struct ScreenCompType<Class>                                                                 \
    {                                                                                                        \
        static constexpr int type = TypeId;                                                                  \
        static constexpr const char* name = #Class;                                                          \
    };
CV_SCREEN_COMP_TYPE(UICompImage, UICOMP_IMAGE)
CV_SCREEN_COMP_TYPE(UICompButton, UICOMP_BUTTON)
CV_SCREEN_COMP_TYPE(UICompTextbox, UICOMP_TEXTBOX)
CV_SCREEN_COMP_TYPE(UICompListbox, UICOMP_LISTBOX)
CV_SCREEN_COMP_TYPE(UICompMarker, UICOMP_MARKER)
CV_SCREEN_COMP_TYPE(UICompEditbox, UICOMP_EDITBOX)
CV_SCREEN_COMP_TYPE(UICompTouchField, UICOMP_TOUCHFIELD)
CV_SCREEN_COMP_TYPE(UICompEmitter, UICOMP_EMITTER)
CV_SCREEN_COMP_TYPE(UICompSlider, UICOMP_SLIDER)
CV_SCREEN_COMP_TYPE(UICompCheckbox, UICOMP_CHECKBOX)
CV_SCREEN_COMP_TYPE(UICompNinePatch, UICOMP_NINEPATCH)
CV_SCREEN_COMP_TYPE(UICompAligner, UICOMP_ALIGNER)
CV_SCREEN_COMP_TYPE(UICompDropDownList, UICOMP_DROPDOWNLIST)
#undef CV_SCREEN_COMP_TYPE

template <typename T> T* Screen::GetComp(const char* compName) const
{
    return static_cast<T*>(GetCompOfType(compName, ScreenCompType<T>::type, ScreenCompType<T>::name));
}
