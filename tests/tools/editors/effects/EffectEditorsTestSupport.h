// Fixture of the effect editors' tests: the editor screen fixture (a screen manager, res:// on a fresh
// temporary bundle) with the editors' requests to other screens recorded as text, the data manager emptied
// between tests, and the effect editors given UI sets built in code.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../EditorScreensTestSupport.h"
#include "cv/DataManager.h"
#include "content/ParticleEffect.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"

namespace edtest
{
// The log of everything the editors asked of other screens, one text per request in the order of
// the calls. The recorders in SetUp write it and HasRequest searches it. As the function is
// inline, all test sources that include this header share the one vector.
inline std::vector<std::string>& EffectRequests()
{
    static std::vector<std::string> requests;
    return requests;
}

// The path that the stubbed "SaveFileDialog" returns. While it is empty the dialog returns null,
// so a test sets it before it triggers a save that should go through.
inline std::string& SaveDialogAnswer()
{
    static std::string answer;
    return answer;
}

// Building a std::string from null is undefined, so a null argument is recorded as "(null)" and
// can be told from an empty text.
inline std::string Text(const char* text)
{
    return text != nullptr ? text : "(null)";
}

class EffectEditorsFixture : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        // res:// is read-only: what the editors write goes to docs://, first on the search paths.
        CV_File_AddSearchPath("docs://", true);
        // The data manager is shared by the whole process, so data loaded by an earlier test would
        // otherwise be found again instead of being read from this test's files.
        DataManager::GetFrameworkInstance()->ReleaseAll();
        EffectRequests().clear();
        SaveDialogAnswer().clear();
        ContentEditorRequests& r = ContentEditors_Requests();
        r.openFilePicker =
            [](const char* key, const char* folder, const char* wildcard, bool recurse, bool none)
        {
            // The word "recurse" or "flat" is always present and " none" is added on request: key
            // K, folder F and wildcard *.x without either flag give "file picker K F *.x flat".
            EffectRequests().push_back("file picker " + Text(key) + " " + Text(folder) + " " +
                                       Text(wildcard) + (recurse ? " recurse" : " flat") +
                                       (none ? " none" : ""));
        };
        r.openColorPicker = [](const char* title, const char* key, const Color&)
        { EffectRequests().push_back("colour picker " + Text(title) + " " + Text(key)); };
        // Title and text are recorded, the other arguments are ignored, so a test cannot check
        // them through this log.
        r.showPopup = [](const char* title, const char* text, const char*, Screen*, const char*)
        { EffectRequests().push_back("popup " + Text(title) + " / " + Text(text)); };
        r.callExtension = [](const char* name, const char* parameter) -> const char*
        {
            // Recorded before the answer is chosen, so calls that return null are in the log too.
            EffectRequests().push_back("extension " + Text(name) + " " + Text(parameter));
            // The desktop of these tests has a dialog program.
            if (std::string(name) == "DialogsAvailable")
            {
                return "1";
            }
            // The pointer leads into the static answer and holds until a test changes it.
            return std::string(name) == "SaveFileDialog" && !SaveDialogAnswer().empty()
                       ? SaveDialogAnswer().c_str()
                       : nullptr;
        };
        r.pushScreen = [](const char* name, int depth)
        { EffectRequests().push_back("push " + Text(name) + " " + std::to_string(depth)); };
        r.popScreen = [](Screen* screen) { EffectRequests().push_back("pop " + Text(screen->GetName())); };
        // StageEditor is the one screen that can be reported as open, and only while a test has
        // set the flag.
        r.isScreenInStack = [](const char* name)
        { return stageEditorInStack && std::string(name) == "StageEditor"; };
        r.sendMessage = [](const char* screen, const char* key, const char* value)
        { EffectRequests().push_back("message " + Text(screen) + " " + Text(key) + "=" + Text(value)); };
        r.notice = [](const char* text) { EffectRequests().push_back("notice " + Text(text)); };
    }

    void TearDown() override
    {
        ContentEditors_ResetRequests();
        CV_File_RemoveSearchPath("docs://");
        // Key states are global, so a key that a test held down must not stay down for the next
        // one.
        CV_Core_SetKeyState(16, 0);
        stageEditorInStack = false;
        // The stack is emptied before the UI sets are deleted, so no screen on it is left with a
        // deleted set.
        ResetStack();
        // These screens outlive a test, while their UI sets are built by it. Deleting the set and
        // clearing the pointer and flags makes the next test start from an unloaded screen, and
        // prevents a second delete. A name that is not registered is skipped.
        for (const char* name : {"EditorFloatCurveEditor", "ParticleEffectEditor", "ModelViewer"})
        {
            Screen* screen = Screen::FindScreen(name);
            if (screen != nullptr)
            {
                delete screen->uiSet;
                screen->uiSet = nullptr;
                screen->preloaded = false;
                screen->enterDone = false;
                screen->leaveDone = false;
            }
        }
        ParticleEffectManager::GetInstance()->Shutdown();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        EditorScreenFixture::TearDown();
    }

    void WriteDocs(const std::string& name, const std::string& text)
    {
        std::string native = CV_ConvertStaticPathToNativeOSPath(("docs://" + name).c_str()).CStr();
        std::string folder = native.substr(0, native.rfind('/'));
        (void)!system(("mkdir -p '" + folder + "'").c_str());
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk when the function returns. Binary mode keeps line breaks as given.
        std::ofstream(native, std::ios::binary) << text;
    }
    // A missing file gives an empty text, just like an empty one, so an expected "" does not prove
    // that the file exists.
    std::string ReadDocs(const std::string& name)
    {
        std::ifstream in(CV_ConvertStaticPathToNativeOSPath(("docs://" + name).c_str()).CStr(),
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Compares the whole text, not a part of it, and ignores position and number of occurrences. A
    // test that cares about order has to look at EffectRequests itself.
    static bool HasRequest(const std::string& text)
    {
        for (const std::string& r : EffectRequests())
        {
            if (r == text)
            {
                return true;
            }
        }
        return false;
    }

    // Static so that the recorder lambda, which has no captures, can read it. TearDown sets it
    // back because it outlives the fixture object.
    static inline bool stageEditorInStack = false;
};
} // namespace edtest
