/*
 * Runs the editors menu and a small popup with up to three answer buttons. The menu's OnClick maps
 * component names to screens to push, or prepares the current stage and hands it to the stage
 * editor; a stage chosen in the file picker comes back as the "OpenStage" message. The popup is
 * configured by messages giving its captions, reply screen and reply key, and the captions must be
 * there before OnEnter lays out the buttons. Its reply leaves from OnLeave, once OnClick or
 * OnBackAction has settled the answer.
 */
#include "editors/ScreenEditors.h"

#include <cstring>

#include "editors/content/ContentEditorsCommon.h"
#include "cv/File.h"
#include "cv/ProgramConfig.h"
#include "editors/EditorCommon.h"
#include "stage_editor/StageEditorFiles.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Asked quietly: the game's listener is not there in every build.
void SetListenerIfPresent(const char* name)
{
    EmberlineCore& core = GetEmberlineCore();
    // The name is activated only after it was found in the list; with no match the active listener
    // stays as it is.
    for (int i = 0; i < core.GetListenerCount(); ++i)
    {
        EmberlineListener* listener = core.GetListener(i);
        if (listener != nullptr && Editor_Is(listener->GetName(), name))
        {
            core.SetActiveListener(name);
            return;
        }
    }
}

void SendToStageEditor(const char* key)
{
    Screen* editor = Screen::FindScreen("StageEditor");
    if (editor != nullptr)
    {
        GetScreenManager().SendScreenMessage(editor, key, "");
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Editors menu

ScreenEditors::ScreenEditors()
{
    SetName("Editors");
}

bool ScreenEditors::Preload()
{
    LoadUISet("editor/ui");
    return true;
}

void ScreenEditors::Update(float) {}

// The stage is initialised before the two messages go out, so the editor handles them with the new
// stage in place, and the editor is opened last. Without a current stage only the Init is skipped.
void ScreenEditors::OpenStageEditorOnNewStage()
{
    EmberlineCore& core = GetEmberlineCore();
    SetListenerIfPresent("MyEBGame");
    Stage* stage = GetCurrentStage();
    if (stage != nullptr)
    {
        stage->Init(20, 16, 60, 2);
    }
    SendToStageEditor("PushUndo");
    SendToStageEditor("CenterStage");
    core.OpenStageEditor(1);
}

void ScreenEditors::OpenStageEditorOnFile(const char* fileName)
{
    EmberlineCore& core = GetEmberlineCore();
    SetListenerIfPresent("Qrv");
    Stage* stage = GetCurrentStage();
    if (stage != nullptr)
    {
        // Both flags are set before Load, so the loading code already runs with the stage marked
        // as being edited and not as a test run.
        stage->editing = true;
        stage->testingFromEditor = false;
        stage->Load(fileName);
    }
    SendToStageEditor("PushUndo");
    SendToStageEditor("CenterStage");
    core.OpenStageEditor(1);
}

bool ScreenEditors::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    ScreenManager& manager = GetScreenManager();
    EmberlineCore& core = GetEmberlineCore();
    if (Editor_Is(name, "ActorTypeEditor"))
    {
        SetListenerIfPresent("MyEBGame");
        manager.PushScreenByName("ActorTypeEditor", 0);
    }
    else if (Editor_Is(name, "ParticleEffectEditor"))
    {
        SetListenerIfPresent("MyEBGame");
        manager.PushScreenByName("ParticleEffectEditor", 0);
    }
    else if (Editor_Is(name, "ModelViewer"))
    {
        manager.PushScreenByName("ModelViewer", 0);
    }
    else if (Editor_Is(name, "EngineSettings"))
    {
        manager.PushScreenByName("EngineSettings", 0);
    }
    else if (Editor_Is(name, "PerformanceTests"))
    {
        manager.PushScreenByName("PerformanceTests", 0);
    }
    else if (Editor_Is(name, "DatabaseSearcher"))
    {
        manager.PushScreenByName("DatabaseSearcher", 0);
    }
    else if (Editor_Is(name, "Mods"))
    {
        // This menu is popped first, so the mods screen takes its place; the other screens are
        // pushed on top and return here.
        manager.PopScreen(this, true);
        manager.PushScreenByName("Mods", 0);
    }
    else if (Editor_Is(name, "OpenMyDocuments"))
    {
        // The folder is created before it is opened, because it may not exist yet on first use.
        CV_File_CreateDirectory("docs://Emberline Mods");
        ContentEditor_OpenInFileManager("docs://Emberline Mods");
    }
    else if (Editor_Is(name, "StageEditor"))
    {
        OpenStageEditorOnNewStage();
    }
    else if (Editor_Is(name, "OpenStageInStageEditor"))
    {
        // The first argument is the message key that OnScreenMessage waits for, so the two strings
        // must stay equal.
        core.OpenFilePicker("OpenStage", StageEditorFiles::StageFolders(), "*.xml", true, false);
    }
    else if (Editor_Is(name, "Back"))
    {
        manager.PopScreen(this, true);
    }
    else
    {
        return false;
    }
    return true;
}

void ScreenEditors::OnBackAction()
{
    Editor_ClickComp(this, "Back");
}

void ScreenEditors::OnScreenMessage(const char* key, const char* value)
{
    if (Editor_Is(key, "OpenStage") && value != nullptr && value[0] != 0)
    {
        OpenStageEditorOnFile(value);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Editor popup

ScreenEditorPopup::ScreenEditorPopup()
{
    SetName("EditorPopup");
}

bool ScreenEditorPopup::Preload()
{
    LoadUISet("editor/ui");
    return true;
}

// Counts commas plus one, so "Yes,No" gives 2 and a trailing comma adds an empty caption. Null and
// empty text give 0, which hides the buttons.
int ScreenEditorPopup::CountCaptions(const char* captions)
{
    if (captions == nullptr || captions[0] == 0)
    {
        return 0;
    }
    int count = 1;
    for (const char* c = captions; *c != 0; ++c)
    {
        count += *c == ',' ? 1 : 0;
    }
    return count;
}

// Skips index commas and returns the text up to the next one: for "Yes,No,Cancel" index 1 gives
// "No" and index 3 gives an empty string. A caption of 1023 characters or more also comes back
// empty.
String ScreenEditorPopup::GetCaption(const char* captions, int index)
{
    String caption("");
    if (captions == nullptr || index < 0)
    {
        return caption;
    }
    const char* start = captions;
    for (int i = 0; i < index; ++i)
    {
        start = strchr(start, ',');
        if (start == nullptr)
        {
            return caption;
        }
        ++start;
    }
    const char* end = strchr(start, ',');
    const size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
    if (length < 1023)
    {
        caption.Assign(start, (int)length);
    }
    return caption;
}

void ScreenEditorPopup::OnEnter()
{
    const int count = CountCaptions(buttons.CStr());
    // The layout is expected to name its buttons Button_0 to Button_2; captions past the third are
    // not shown.
    for (int i = 0; i < 3; ++i)
    {
        UIComp* button = uiSet != nullptr ? GetComp(String::Format("Button_%d", i).CStr()) : nullptr;
        if (button == nullptr)
        {
            continue;
        }
        const bool shown = i < count;
        ScreenManager::SetCompVisible(button, shown);
        if (shown)
        {
            ScreenManager::SetCompText(button, "%s", GetCaption(buttons.CStr(), i).CStr());
        }
    }
}

bool ScreenEditorPopup::OnClick(UIComp* comp)
{
    if (comp == nullptr || comp->type != UICOMP_BUTTON)
    {
        return false;
    }
    // The caption itself is the answer, so the receiver compares against the same texts it sent in
    // "Buttons". It is read before the pop because OnLeave sends it.
    answer = ScreenManager::GetCompText(comp);
    GetScreenManager().PopScreen(this, true);
    return true;
}

void ScreenEditorPopup::OnBackAction()
{
    answer.Clear();
    GetScreenManager().PopScreen(this, true);
}

// Sending from here covers a button and the back action alike. After the back action the answer is
// empty and the receiver gets null.
void ScreenEditorPopup::OnLeave()
{
    if (!replyKey.IsEmpty() && replyScreen != nullptr)
    {
        GetScreenManager().SendScreenMessage(replyScreen, replyKey.CStr(),
                                             answer.IsEmpty() ? nullptr : answer.CStr());
    }
}

void ScreenEditorPopup::OnScreenMessage(const char* key, const char* value)
{
    if (Editor_Is(key, "Buttons"))
    {
        buttons.Assign(value);
    }
    else if (Editor_Is(key, "ReplyScreen"))
    {
        replyScreen = Screen::FindScreen(value);
    }
    else if (Editor_Is(key, "ReplyKey"))
    {
        replyKey.Assign(value);
    }
}
