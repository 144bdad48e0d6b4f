// The screen manager's stack and the screens' lifecycle: push, pop, enter, leave, per-frame screen update,
// removal of left screens, screen messages and the UI sets of screens.
#include "framework/screens/ScreenManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ScreenEngine.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "cv/Clock.h"
#include "cv/File.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkApi.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace screens;

namespace
{
// Stands for "nothing under the pointer" wherever a pointer needs a component; it lies outside every screen.
UIComp s_placeholder;
// Must stay below s_placeholder: objects in one source file are constructed in order of
// declaration, and the manager's constructor writes the placeholder's position.
ScreenManager s_manager;
// Goes false when s_manager is destroyed, so a screen that is forgotten later, during program
// exit, does not reach into a dead manager.
bool s_managerAlive = true;
ScreenScriptCalls* s_scriptCalls = nullptr;
ScreenManagerServices s_services = {};

// A result that is not null also proves that set and its scriptVM are not null, so callers use
// set->scriptVM without a test of their own.
UIScriptRunner* Runner(UISet* set)
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    return set != nullptr && set->scriptVM != nullptr ? runner : nullptr;
}

// Outside developer mode the loading screen leaves the tools' screens out: one is preloaded before its first
// message, which may fill its components. (In developer mode the loader preloads it with the others.)
void PreloadDeveloperToolForUse(Screen* screen)
{
    if (screen->developerTool && !screen->preloaded && !Framework_IsDeveloperMode())
    {
        Screen::EnsurePreloaded(screen);
    }
}
} // namespace

ScreenManager& GetScreenManager()
{
    return s_manager;
}

// Keeps the pointer and takes no ownership, so the object must outlive its use here. With null,
// the OnUpdate and OnScreenMessage script functions are not called.
void ScreenManager_SetScriptCalls(ScreenScriptCalls* calls)
{
    s_scriptCalls = calls;
}

ScreenScriptCalls* ScreenManager_GetScriptCalls()
{
    return s_scriptCalls;
}

// Returns the table itself, so the caller installs services by writing to its members.
ScreenManagerServices& ScreenManager_Services()
{
    return s_services;
}

// Lets go of the components the pointer refers to, which must happen before their set is deleted.
// The position and the saved press values stay; EndPress resets those.
void PointerState::Reset()
{
    hoveredComp = nullptr;
    pressedComp = nullptr;
    focusedComp = nullptr;
    buttonDown = false;
    armed = inputSource == 1;
    moveRepeatTimer = 0.3f;
    hoverAge = 96.0f;
    lastDirection[0] = 0;
    lastDirection[1] = 0;
}

// Moves the start of the press to the current position and puts the saved transform back to
// neutral: offsets and angles 0, scale 1. Hover and focus are left alone.
void PointerState::EndPress()
{
    pressedComp = nullptr;
    pressStart[0] = x;
    pressStart[1] = y;
    pressTime = 0;
    savedPosition[0] = savedPosition[1] = 0;
    savedScale = 1;
    savedTilt[0] = savedTilt[1] = 0;
    savedAngle = 0;
    savedSize[0] = savedSize[1] = 0;
}

ScreenManager::ScreenManager()
{
    s_placeholder.position.x = -1000.0f;
    s_placeholder.position.y = -10000.0f;
    selector = new UICompSelector("Default");
    cursorName.Assign("ARROW");
    s_managerAlive = true;
}

ScreenManager::~ScreenManager()
{
    // The selector was allocated in the constructor and belongs to the manager.
    delete selector;
    selector = nullptr;
    // Records still queued belong to the manager. They go back through the free service if there
    // is one, because plain delete is only the fallback when none is set.
    for (PopupMessageRecord* record : popupQueue)
    {
        if (s_services.freePopupMessage != nullptr)
        {
            s_services.freePopupMessage(record);
        }
        else
        {
            delete record;
        }
    }
    popupQueue.Free();
    deleteQueue.Free();
    stack.Free();
    editorSubScreens.Free();
    // Only the end of the global manager clears the flag; destroying another instance leaves it as
    // it is.
    if (this == &s_manager)
    {
        s_managerAlive = false;
    }
}

// Brings the manager back to its initial state at the same address, so references from
// GetScreenManager stay valid. The screens are not deleted, only marked as out of the stack, and
// this has to happen while the stack still lists them.
void ScreenManager::ResetState()
{
    for (Screen* screen : stack)
    {
        screen->inStack = false;
    }
    // The template set belongs to no screen; a set a screen holds goes with that screen.
    if (templateSet != nullptr && templateSet->screen == nullptr)
    {
        delete templateSet;
    }
    // Components waiting for the next frame's delete belong to no set any more.
    for (UIComp* comp : deleteQueue)
    {
        delete comp;
    }
    // Empties the queue so that it holds no pointers to the components just deleted.
    deleteQueue.count = 0;
    // The destructor frees the members and sets s_managerAlive to false; the constructor that
    // follows in the same memory sets it to true again. Nothing may use the manager between the
    // two.
    this->~ScreenManager();
    new (this) ScreenManager();
    // The UI context holds its own copy of the template pointer, written in GetUISetForScreen,
    // which would otherwise still point to the old set.
    UI_GetContext()->templateSet = nullptr;
}

UIComp* ScreenManager::GetPlaceholder()
{
    return &s_placeholder;
}

// Without a clock this gives 0, so the durations printed by push and enter come out as 0.
uint32_t ScreenManager::GetTime() const
{
    cv_api_t* api = Api();
    return api != nullptr && api->GetTime != nullptr ? api->GetTime() : 0;
}

bool ScreenManager::IsDeveloperMode() const
{
    return Framework_IsDeveloperMode();
}

// Looks at the first pointer's focus only. The comparison relies on ownerScreen, which
// UpdateScreen writes for each component it updates.
bool ScreenManager::TextFieldHasKeyboard() const
{
    UIComp* focused = pointers[0].focusedComp;
    // A field of a screen that has left keeps no keys.
    return focused != nullptr && focused->type == UICOMP_EDITBOX && focused->IsVisible() &&
           focused->ownerScreen == GetTopScreen();
}

bool ScreenManager::IsKeyHeld(int index) const
{
    // Only the lowest bit means held: a state of 3 counts as held, a state of 2 does not.
    return (KeyState(index) & 1) != 0;
}

float ScreenManager::GetAxis(int index) const
{
    return Axis(index);
}

// Removes what the manager still holds of a screen that is going away. Call it while the screen is
// still valid, since uiSet is read from it.
void ScreenManager_ForgetScreen(Screen* screen)
{
    if (!s_managerAlive || screen == nullptr)
    {
        return;
    }
    ScreenManager& manager = s_manager;
    // Walks downwards so that RemoveAt, which shifts the later entries, makes the loop skip none.
    for (int i = manager.stack.count - 1; i >= 0; --i)
    {
        if (manager.stack[i] == screen)
        {
            manager.stack.RemoveAt(i);
        }
    }
    for (int i = manager.editorSubScreens.count - 1; i >= 0; --i)
    {
        if (manager.editorSubScreens[i] == screen)
        {
            manager.editorSubScreens.RemoveAt(i);
        }
    }
    manager.undoHistory.ForgetScreen(screen);
    // The pointers may refer to components of this screen's set, so all of them are reset.
    if (screen->uiSet != nullptr)
    {
        manager.ResetPointerStates();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stack.

void ScreenManager::PushScreen(Screen* screen, int depth)
{
    // Depth counts from the top: 0 puts the screen on top, and stack.count puts it at the very
    // bottom.
    if (depth < 0 || depth > stack.count)
    {
        UI_Report(1, "ScreenManager::PushScreen at_depth (%d) out of range (0..%d)", depth, stack.count);
        return;
    }
    if (screen == nullptr)
    {
        return;
    }
    // Outside developer mode the tools' screens are preloaded only when they are first used.
    if (!screen->preloaded && !screen->developerTool)
    {
        UI_Report(1,
                  "ScreenManager::PushScreen Trying to push screen '%s' which has not been preloaded yet. "
                  "Preloading screen.",
                  screen->GetName());
    }
    Screen::EnsurePreloaded(screen);
    // A popped screen stays in the array until RemoveLeftScreens takes it out, so pushing it again
    // before that is refused here as well.
    if (IsScreenInStack(screen))
    {
        UI_Report(1,
                  "ScreenManager::PushScreen Screen '%s' already in stack (leaving=%s). Not doing anything.",
                  screen->GetName(), screen->leaving ? "TRUE" : "FALSE");
        return;
    }
    uint32_t start = GetTime();
    ResetPointerStates();
    // With three screens and depth 1 the index is 2, so the new screen goes in just below the
    // current top.
    int index = stack.count - depth;
    stack.Insert(index < 0 ? 0 : index, screen);
    UI_DeveloperPrint("PushScreen: '%s'", screen->GetName());
    // Has to be set before EnterScreen, whose closing UpdateScreen call returns at once for a
    // screen that is not marked as in the stack.
    screen->inStack = true;
    screen->fullyShown = false;
    screen->inputOpened = false;
    if (stack.count >= 2)
    {
        stack[stack.count - 2]->OnScreenPushedOnTop(screen);
    }
    EnterScreen(screen);
    if (depth == 0)
    {
        screen->OnBecomeTopScreen();
    }
    UI_DeveloperPrint("PushScreen '%s' took %d msecs.", screen->GetName(), (int)(GetTime() - start));
    CV_Core_LogTiming(String::Format("screen '%s' pushed", screen->GetName()).CStr());
}

void ScreenManager::PushScreenByName(const char* screenName, int depth)
{
    PushScreen(Screen::GetScreen(screenName), depth);
}

// A deferred pop only sets leaving; UpdateScreen then fades the screen out and calls back here
// with deferred false. That immediate pop runs the leave procedure but keeps the screen in the
// array, for RemoveLeftScreens to take out.
void ScreenManager::PopScreen(Screen* screen, bool deferred)
{
    if (screen == nullptr)
    {
        return;
    }
    if (deferred)
    {
        screen->leaving = true;
        return;
    }
    if (screen->uiSet != nullptr)
    {
        for (int i = 0; i < pointerCount && i < 16; ++i)
        {
            UIComp* pressed = pointers[i].pressedComp;
            // A fresh press on one of this screen's components must not outlast the screen. One
            // reset covers all pointers, so the loop can stop.
            if (pointers[i].IsFresh() && pressed != nullptr && screen->uiSet->comps.IndexOf(pressed) >= 0)
            {
                ResetPointerStates();
                break;
            }
        }
    }
    if (!IsScreenInStack(screen))
    {
        return;
    }
    screen->leaving = true;
    // Already false when the screen was popped before but not yet removed, so it isn't left a
    // second time.
    if (screen->inStack)
    {
        LeaveScreen(screen);
    }
    screen->fullyShown = false;
    // This is the mark RemoveLeftScreens looks for, and it also stops further updates of the
    // screen.
    screen->inStack = false;
    OpenQueuedPopupIfReady();
}

void ScreenManager::PopScreenByName(const char* screenName, bool deferred)
{
    PopScreen(Screen::GetScreen(screenName), deferred);
}

void ScreenManager::PopAllScreens(bool deferred)
{
    ResetPointerStates();
    // PopScreen runs leave handlers and may open a queued popup, both of which can change the
    // stack, so the loop walks a copy. A screen pushed meanwhile is not in the copy and is not
    // popped.
    Array<Screen*> copy = stack;
    for (int i = copy.count - 1; i >= 0; --i)
    {
        PopScreen(copy[i], deferred);
    }
}

void ScreenManager::SwitchScreen(const char* names)
{
    if (CV_HookSet(s_services.switchScreens, "ScreenManagerServices.switchScreens"))
    {
        s_services.switchScreens(names);
    }
}

// Depth 0 is the top. Depths out of range are clamped instead of refused: with three screens,
// depth 5 gives index -3 and so the bottom screen, and a negative depth gives the top one.
Screen* ScreenManager::PeekScreen(int depth) const
{
    if (stack.count == 0)
    {
        return nullptr;
    }
    int index = stack.count - 1 - (depth < 0 ? 0 : depth);
    return stack[index < 0 ? 0 : index];
}

bool ScreenManager::IsScreenInStack(const Screen* screen) const
{
    return GetScreenIndex(screen) >= 0;
}

bool ScreenManager::IsScreenInStackByName(const char* screenName) const
{
    Screen* screen = Screen::FindScreen(screenName);
    return screen != nullptr && IsScreenInStack(screen);
}

// Index 0 is the bottom of the stack, the reverse of the depth used by PushScreen and PeekScreen.
// Returns -1 if the screen isn't there.
int ScreenManager::GetScreenIndex(const Screen* screen) const
{
    for (int i = 0; i < stack.count; ++i)
    {
        if (stack[i] == screen)
        {
            return i;
        }
    }
    return -1;
}

// Runs the set's enter step first, then the screen's, the components' and last the script's.
// enterDone and leaveDone are set against each other here and in LeaveScreen, so a second enter
// without a leave between them does nothing.
void ScreenManager::EnterScreen(Screen* screen)
{
    if (screen->enterDone)
    {
        UI_DeveloperPrint("Skipping Screen '%s' Enter Procedure.", screen->GetName());
        return;
    }
    uint32_t start = GetTime();
    screen->enterDone = true;
    screen->leaveDone = false;
    screen->leaving = false;
    // Starts fully transparent; UpdateScreen raises alpha from here.
    screen->alpha = 0;
    screen->cycleTime = 0;
    screen->selectedComp = screen->initialSelectedComp;
    UISet* set = screen->uiSet;
    if (set != nullptr)
    {
        set->OnEnter();
        set->RefreshComps();
        UI_DeveloperPrint("Screen '%s' Enter Procedure ApplyCacheModeOnEnter took %d msecs.",
                          screen->GetName(), (int)(GetTime() - start));
    }
    screen->OnEnter();
    if (set != nullptr)
    {
        for (int i = 0; i < set->comps.count; ++i)
        {
            set->comps[i]->OnEnter(screen);
        }
        if (!set->eventScriptFile.IsEmpty())
        {
            if (logScriptCalls)
            {
                UI_Log(0, "%s::OnEnter()", screen->GetName());
            }
            UIScriptRunner* runner = Runner(set);
            if (set->hasOnEnter && runner != nullptr)
            {
                runner->CallFunction(set->scriptVM, "OnEnter");
            }
        }
    }
    // An update with a step of zero gives the components their owner and a first update before the
    // next frame, without moving the fade on.
    UpdateScreen(screen, 0.0f);
    UI_DeveloperPrint("Screen '%s' Enter Procedure took %d msecs.", screen->GetName(),
                      (int)(GetTime() - start));
}

// Goes roughly the other way from EnterScreen: the screen first, then the script, the components
// and the set. A second call without an enter between them returns at once.
void ScreenManager::LeaveScreen(Screen* screen)
{
    if (screen->leaveDone)
    {
        return;
    }
    screen->enterDone = false;
    screen->leaveDone = true;
    screen->OnLeave();
    UISet* set = screen->uiSet;
    if (set == nullptr)
    {
        return;
    }
    UIScriptRunner* runner = Runner(set);
    if (set->hasOnLeave && runner != nullptr)
    {
        if (logScriptCalls)
        {
            UI_Log(0, "%s::OnLeave()", screen->GetName());
        }
        runner->CallFunction(set->scriptVM, "OnLeave");
    }
    for (int i = 0; i < set->comps.count; ++i)
    {
        set->comps[i]->OnLeave(screen);
    }
    set->OnLeave();
}

// Works with two time steps. The screen's own update, its script and the alpha fade get the scaled
// sdt, while UpdateFade, cycleTime and the components get the plain dt.
void ScreenManager::UpdateScreen(Screen* screen, float dt)
{
    if (!screen->preloaded || !screen->inStack)
    {
        return;
    }
    screen->UpdateFade(dt);
    float sdt = screen->timeScale * dt;
    // A screen of this kind stands still while covered. Its alpha stands still too, as both fades
    // multiply by sdt.
    if (screen->updateOnlyWhenTop && GetTopScreen() != screen)
    {
        sdt = 0.0f;
    }
    UISet* set = screen->uiSet;
    if (set != nullptr && set->hasOnUpdate && set->scriptVM != nullptr && s_scriptCalls != nullptr)
    {
        s_scriptCalls->CallWithFloat(set->scriptVM, "OnUpdate", sdt);
    }
    screen->cycleTime += dt;
    // Subtracting instead of setting to 0 keeps the remainder: 0.98 plus a step of 0.05 gives 1.03
    // and goes on from 0.03.
    if (screen->cycleTime >= 1.0f)
    {
        screen->cycleTime -= 1.0f;
    }
    screen->Update(sdt);
    if (screen->leaving)
    {
        // Tested before alpha is lowered, so a screen that reaches 0 in this update is popped in
        // the next one. From 0.1, a drop of 0.2 is clamped to 0, and the following call pops it. A
        // screen already at 0 goes at once.
        if (screen->alpha <= 0.0f)
        {
            PopScreen(screen, false);
        }
        screen->alpha -= screen->fadeOutSpeed * sdt;
        if (screen->alpha < 0.0f)
        {
            screen->alpha = 0.0f;
        }
    }
    else
    {
        screen->alpha += screen->fadeInSpeed * sdt;
        if (screen->alpha >= 1.0f)
        {
            screen->alpha = 1.0f;
            // PushScreen clears fullyShown, so the timing is logged once for a showing, not on
            // each update at full alpha.
            if (!screen->fullyShown)
            {
                CV_Core_LogTiming(String::Format("screen '%s' fully shown", screen->GetName()).CStr());
            }
            screen->fullyShown = true;
        }
        // Being on top is part of the test, so a screen pushed below another opens its input only
        // once it is uncovered.
        if (!screen->inputOpened && screen->enterDone && screen->FadeLetsInputIn() &&
            GetTopScreen() == screen)
        {
            CV_Core_LogTiming(String::Format("screen '%s' takes input", screen->GetName()).CStr());
            screen->inputOpened = true;
        }
    }
    // The screen's own update may have replaced or dropped its set.
    set = screen->uiSet;
    if (set != nullptr)
    {
        for (int i = 0; i < set->comps.count; ++i)
        {
            UIComp* comp = set->comps[i];
            // Renewed on each update, so components added to the set since the last one get their
            // owner too.
            comp->ownerScreen = screen;
            UpdateComponent(comp, dt);
        }
    }
}

// Takes out the screens that PopScreen marked. This is a step of its own, so a pop does not shift
// the array under a loop that is walking it.
void ScreenManager::RemoveLeftScreens()
{
    for (int i = stack.count - 1; i >= 0; --i)
    {
        // The callbacks below can shorten the stack, so the index may lie beyond its end by the
        // next round.
        if (i >= stack.count)
        {
            continue;
        }
        Screen* screen = stack[i];
        if (screen->inStack)
        {
            continue;
        }
        UI_DeveloperPrint("Removing '%s' from Screen Stack.", screen->GetName());
        // Read before the removal changes the count. With A, B and C where B and C were popped, C
        // goes first and B is passed over as no longer in the stack; then B goes as the top one,
        // and A is told once.
        bool wasTop = i == stack.count - 1;
        stack.RemoveAt(i);
        // Only now, faded out, has a prompt or picker left: the UI editor must not take it for the edited
        // one.
        Screens_OnScreenLeft(screen);
        // A screen that is leaving too (at shutdown, all of them) does not become the top one.
        if (wasTop && stack.count > 0 && stack[stack.count - 1]->inStack)
        {
            stack[stack.count - 1]->OnBecomeTopScreen();
        }
    }
}

// The screen's own handler gets the message first, then the script's OnScreenMessage if it exists.
// Both run between BeginSynchronize and EndSynchronize where the engine offers them.
void ScreenManager::SendScreenMessage(Screen* screen, const char* key, const char* value)
{
    // The game's file picker answers a question of Screens_AskFile to the asker, not to the screen below.
    if (screen == nullptr || Screens_TakeFileAnswer(key, value))
    {
        return;
    }
    PreloadDeveloperToolForUse(screen);
    cv_api_t* api = Api();
    cv_threading_api_t* threading = api != nullptr ? api->threading : nullptr;
    if (threading != nullptr && threading->BeginSynchronize != nullptr)
    {
        threading->BeginSynchronize();
    }
    screen->OnScreenMessage(key, value);
    UISet* set = screen->uiSet;
    // Fetched after the screen's handler has run, because that handler may have loaded or changed
    // the set.
    UIScriptRunner* runner = Runner(set);
    if (screen->preloaded && runner != nullptr && s_scriptCalls != nullptr &&
        runner->FunctionExists(set->scriptVM, "OnScreenMessage"))
    {
        // Script strings are never null: a missing key or value arrives as an empty string.
        s_scriptCalls->CallWithStrings(set->scriptVM, "OnScreenMessage", key != nullptr ? key : "",
                                       value != nullptr ? value : "");
    }
    if (threading != nullptr && threading->EndSynchronize != nullptr)
    {
        threading->EndSynchronize();
    }
}

// Reaches only the screen's own handler; there is no script call, no synchronizing and no check
// for a file answer.
void ScreenManager::SendScreenObjectMessage(Screen* screen, const char* key, void* object)
{
    if (screen != nullptr)
    {
        PreloadDeveloperToolForUse(screen);
        screen->OnScreenObjectMessage(key, object);
    }
}

// Creates a set, attaches it to the screen and loads its layout and script. The .lua name is the
// base for both: ui/Menu.lua leads to the layout ui/Menu.xml and the script ui/Menu.nut. A failed
// load is reported, and the set is returned all the same.
UISet* ScreenManager::GetUISetForScreen(const char* fileName, Screen* screen)
{
    String file;
    if (fileName != nullptr)
    {
        file.Assign(fileName);
    }
    else
    {
        file.AssignFormat("ui/%s.lua", screen != nullptr ? screen->GetName() : "");
    }
    UISet* set = new UISet(file.CStr());
    if (screen != nullptr)
    {
        if (screen->uiSet != nullptr)
        {
            UI_Report(1, "Screen '%s' already has a UISet (%s)! Trying to set to '%s'.", screen->GetName(),
                      screen->uiSet->fileName, file.CStr());
        }
        // Only the pointer is overwritten. To replace a set, detach and delete the old one first,
        // as ReloadScreenUI does.
        screen->uiSet = set;
        set->screen = screen;
    }
    if (IsDeveloperMode())
    {
        CallExtension("RefreshMemUsageEstimates", "");
    }
    // The first set loaded becomes the template, in the manager and in the UI context alike. It is
    // the one load for which a null screen raises no report.
    if (templateSet == nullptr)
    {
        templateSet = set;
        UI_GetContext()->templateSet = set;
    }
    else if (screen == nullptr)
    {
        UI_Report(2, "ScreenManager::GetUISetForScreen called with null screen is not allowed.");
    }
    UI_DeveloperPrint("Loading UI '%s'...", file.CStr());
    int missingBefore = 0;
    if (CV_HookSet(s_services.addMissingTextContext, "ScreenManagerServices.addMissingTextContext"))
    {
        s_services.addMissingTextContext("");
        char comment[512];
        snprintf(comment, sizeof(comment), "Strings in UI file '%s':", file.CStr());
        s_services.addMissingTextContext(comment);
        // Counted after the break and the heading have been added, so a later difference comes
        // from the load itself.
        missingBefore =
            CV_HookSet(s_services.getMissingTextCount, "ScreenManagerServices.getMissingTextCount")
                ? s_services.getMissingTextCount()
                : 0;
    }
    String xml(file);
    xml.Replace(".lua", ".xml");
    // The data manager serves a missing file as an empty one; say so, and go on with the empty set.
    String found = FindFileInSearchPaths(xml.CStr());
    if (found.IsEmpty() || !CV_File_FileExists(found.CStr()))
    {
        UI_Report(1, "UI file '%s' not found.", xml.CStr());
    }
    if (!set->LoadFromFile(xml.CStr()))
    {
        UI_Report(1, "Loading UI file '%s' failed.", xml.CStr());
    }
    // The template set gets no default script, and a set whose layout already named a script keeps
    // that one.
    if (set != templateSet && set->eventScriptFile.IsEmpty())
    {
        String script;
        if (file.Find(".lua") >= 0)
        {
            script.Assign(file.CStr());
            script.Replace(".lua", ".nut");
            if (!CV_File_FileExists(script.CStr()))
            {
                // Without a .nut file of the same name the manager's shared default is used; if
                // that is empty, no script is loaded.
                script = defaultEventScript;
            }
        }
        else
        {
            script = set->GetDefaultEventScriptFilenameLua();
        }
        if (!script.IsEmpty())
        {
            set->LoadEventScript(script.CStr());
        }
    }
    if (CV_HookSet(s_services.addMissingTextContext, "ScreenManagerServices.addMissingTextContext"))
    {
        int missingAfter =
            CV_HookSet(s_services.getMissingTextCount, "ScreenManagerServices.getMissingTextCount")
                ? s_services.getMissingTextCount()
                : 0;
        // The load added no missing text, so the heading and the break before it are taken out
        // again, last one first. The 18 characters compared are exactly the length of the
        // heading's fixed start, which guards against removing some other entry.
        if (missingAfter == missingBefore)
        {
            const char* last = CV_HookSet(s_services.getLastMissingTextContext,
                                          "ScreenManagerServices.getLastMissingTextContext")
                                   ? s_services.getLastMissingTextContext()
                                   : nullptr;
            if (last != nullptr && strncmp(last, "Strings in UI file", 18) == 0 &&
                CV_HookSet(s_services.removeLastMissingTextContext,
                           "ScreenManagerServices.removeLastMissingTextContext"))
            {
                s_services.removeLastMissingTextContext();
                last = CV_HookSet(s_services.getLastMissingTextContext,
                                  "ScreenManagerServices.getLastMissingTextContext")
                           ? s_services.getLastMissingTextContext()
                           : nullptr;
                // The break added before the comment is an empty entry.
                if (last != nullptr && last[0] == 0)
                {
                    s_services.removeLastMissingTextContext();
                }
            }
        }
        else
        {
            char comment[512];
            snprintf(comment, sizeof(comment), "End of strings in UI file '%s':", file.CStr());
            s_services.addMissingTextContext(comment);
            s_services.addMissingTextContext("");
        }
    }
    // OnLoad comes last, when both the layout and the script are in place.
    UIScriptRunner* runner = Runner(set);
    if (runner != nullptr && !set->eventScriptFile.IsEmpty() &&
        runner->FunctionExists(set->scriptVM, "OnLoad"))
    {
        runner->CallFunction(set->scriptVM, "OnLoad");
    }
    return set;
}

// Replaces the set with a fresh one from the same file. A screen in the stack is left first, while
// its old components still exist for the leave handlers.
void ScreenManager::ReloadScreenUI(Screen* screen)
{
    if (screen == nullptr || screen->uiSet == nullptr || screen->uiSet->fileName == nullptr ||
        screen->uiSet->fileName[0] == 0)
    {
        return;
    }
    if (IsScreenInStack(screen))
    {
        LeaveScreen(screen);
    }
    // Copied because the name is read from the set that is deleted below.
    String file(screen->uiSet->fileName);
    UISet* old = screen->uiSet;
    // Pointers and selections refer to components of the old set, so they are cleared before it is
    // deleted.
    ResetPointerStates();
    screen->selectedComp = nullptr;
    screen->initialSelectedComp = nullptr;
    screen->uiSet = nullptr;
    // With the template pointer empty, GetUISetForScreen makes the reloaded set the template again
    // and updates the UI context.
    if (old == templateSet)
    {
        templateSet = nullptr;
    }
    delete old;
    GetUISetForScreen(file.CStr(), screen);
    RestartScreen(screen, 2);
}

// Takes the record over: it is freed after it is shown, or by the destructor if it never is. Null
// is ignored.
void ScreenManager::QueuePopupMessage(PopupMessageRecord* record)
{
    if (record != nullptr)
    {
        popupQueue.Add(record);
    }
}

// Opens at most one message, the oldest. The stack test looks at the array, so a PopupMessage
// screen that was just popped still holds the next one back until RemoveLeftScreens has run.
void ScreenManager::OpenQueuedPopupIfReady()
{
    if (!allScreensPreloaded || popupQueue.count == 0 || IsScreenInStackByName("PopupMessage"))
    {
        return;
    }
    PopupMessageRecord* record = popupQueue[0];
    // Removed before it is opened, so a nested call made while opening cannot take the same record
    // again.
    popupQueue.RemoveAt(0);
    // A service given takes the record over; the popup screen copies it.
    if (s_services.openPopupMessage != nullptr)
    {
        s_services.openPopupMessage(record);
        return;
    }
    OpenPopupMessage(*record);
    if (s_services.freePopupMessage != nullptr)
    {
        s_services.freePopupMessage(record);
    }
    else
    {
        delete record;
    }
}

// A component is queued once however often it is passed in, since a second entry would have it
// deleted twice.
void ScreenManager::QueueDelete(UIComp* comp)
{
    if (comp != nullptr && deleteQueue.IndexOf(comp) < 0)
    {
        deleteQueue.Add(comp);
    }
}
