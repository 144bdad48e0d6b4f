// Fixture of the actor-type editor tests: the actor stage fixture (res:// on the test data, a real stage of
// SOActors, the registries filled with test brains and renderers) with docs:// first on the search paths for
// everything the editors write, a small preview stage there, the editors' requests to other screens
// recorded as text, and screens given UI sets built in code.
#pragma once

#include <string>
#include <vector>

#include "../../../game/actors/ActorTypeTestSupport.h"
#include "cv/Input.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompEditbox.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

namespace edtest
{
// A static inside an inline function is one list for the whole program, so the recorders and the
// tests share it. It outlives each test, which is why SetUp clears it.
inline std::vector<std::string>& Requests()
{
    static std::vector<std::string> requests;
    return requests;
}

// The text must match a whole request exactly; its place in the list does not matter.
inline bool HasRequest(const std::string& text)
{
    for (const std::string& r : Requests())
    {
        if (r == text)
        {
            return true;
        }
    }
    return false;
}

// Building a std::string from a null pointer is undefined, so null is written out as a word that
// shows up in the comparison.
inline std::string S(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// The answers the recorded extensions give ("SaveFileDialog").
inline std::string& DialogAnswer()
{
    // Empty stands for no answer, and the extension then returns null. Being static, the string
    // stays valid after the callback has handed out its c_str().
    static std::string answer;
    return answer;
}

inline const char* const kPreviewStageText = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                                             "<array id=\"INFO\">\n"
                                             " <node id=\"cells_width\" value=\"6\" />\n"
                                             " <node id=\"cells_height\" value=\"4\" />\n"
                                             "</array>\n</root>\n";

// SetUp replaces the calls the editors make to other screens with recorders, and TearDown puts
// them back. A test drives a screen and then compares the recorded lines.
class ContentEditorsFixture : public actortest::ActorStageFixture
{
  protected:
    void SetUp() override
    {
        ActorStageFixture::SetUp();
        Requests().clear();
        DialogAnswer().clear();
        WriteDocs("stages/actor-type-preview.xml", kPreviewStageText);
        CV_File_AddSearchPath("docs://", true);
        // This is a reference, so the assignments change the table the editors call through. None
        // of the lambdas captures anything; they reach only static state.
        ContentEditorRequests& r = ContentEditors_Requests();
        r.openFilePicker =
            [](const char* key, const char* folder, const char* wildcard, bool recurse, bool none)
        {
            // A flat search that also offers none reads like "file picker SelectedAnimation
            // models/animations *.xml flat none".
            Requests().push_back("file picker " + S(key) + " " + S(folder) + " " + S(wildcard) +
                                 (recurse ? " recurse" : " flat") + (none ? " none" : ""));
        };
        r.openValueSelector = [](const char* title, Screen*, const char* key, const Array<String>& values,
                                 const char* current, bool none)
        {
            // Joins the values with commas, so a and b are recorded as [a,b] and an empty list as
            // [].
            std::string list;
            for (const String& v : values)
            {
                list += std::string(list.empty() ? "" : ",") + v.CStr();
            }
            Requests().push_back("value selector " + S(title) + " " + S(key) + " [" + list + "] " +
                                 S(current) + (none ? " none" : ""));
        };
        r.openColorPicker = [](const char* title, const char* key, const Color&)
        { Requests().push_back("colour picker " + S(title) + " " + S(key)); };
        r.showPopup = [](const char* title, const char*, const char* buttons, Screen*, const char* key)
        { Requests().push_back("popup " + S(title) + " " + S(buttons) + " " + S(key)); };
        r.callExtension = [](const char* name, const char* parameter) -> const char*
        {
            Requests().push_back("extension " + S(name) + " " + S(parameter));
            // The desktop of these tests has a dialog program.
            if (std::string(name) == "DialogsAvailable")
            {
                return "1";
            }
            return std::string(name) == "SaveFileDialog" && !DialogAnswer().empty() ? DialogAnswer().c_str()
                                                                                    : nullptr;
        };
        r.pushScreen = [](const char* name, int depth)
        { Requests().push_back("push " + S(name) + " " + std::to_string(depth)); };
        r.popScreen = [](Screen* screen) { Requests().push_back("pop " + S(screen->GetName())); };
        r.isScreenInStack = [](const char* name)
        { return stageEditorInStack && std::string(name) == "StageEditor"; };
        r.sendMessage = [](const char* screen, const char* key, const char* value)
        { Requests().push_back("message " + S(screen) + " " + S(key) + "=" + S(value)); };
        // Only the key is recorded. The object's address would differ from run to run and could
        // not be compared.
        r.sendObjectMessage = [](const char* screen, const char* key, void*)
        { Requests().push_back("object " + S(screen) + " " + S(key)); };
        r.notice = [](const char* text) { Requests().push_back("notice " + S(text)); };
    }

    void TearDown() override
    {
        // The fixture owns the sets. A screen must not use its UI set after this point.
        for (UISet* set : sets)
        {
            delete set;
        }
        sets.clear();
        // The flag is static and would otherwise carry over into the next test.
        stageEditorInStack = false;
        ContentEditors_ResetRequests();
        // Key states are global too, so the keys a test may have held down are released here.
        for (int key : {16, 17, 504, 505, 510, 511})
        {
            CV_Core_SetKeyState(key, 0);
        }
        ActorStageFixture::TearDown();
    }

    void WriteDocs(const std::string& name, const std::string& text)
    {
        std::string native = CV_ConvertStaticPathToNativeOSPath(("docs://" + name).c_str()).CStr();
        // Opening a file for writing does not create its folder, so the path is cut at the last
        // slash and that folder made first. The negation uses the result of system, which a cast
        // to void alone does not do for every compiler.
        std::string folder = native.substr(0, native.rfind('/'));
        (void)!system(("mkdir -p '" + folder + "'").c_str());
        std::ofstream out(native, std::ios::binary);
        out << text;
    }
    std::string ReadDocs(const std::string& name)
    {
        // A file that cannot be opened gives an empty string and no error.
        std::ifstream in(CV_ConvertStaticPathToNativeOSPath(("docs://" + name).c_str()).CStr(),
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Gives the screen an empty UI set of its own (freed by the fixture).
    void Attach(Screen& screen)
    {
        // Names the set after the screen and links the two both ways, since components are looked
        // up through the screen. Call this before Add.
        screen.uiSet = new UISet((std::string("editor/ui/") + screen.GetName() + ".xml").c_str());
        screen.uiSet->screen = &screen;
        sets.push_back(screen.uiSet);
        attached.push_back(&screen);
    }
    UIComp* Add(Screen& screen, const char* name, int type, float x = 0, float y = 0, float w = 100,
                float h = 30)
    {
        UIComp* comp = UI_NewComponentOfType(type);
        comp->name = name;
        comp->position.x = x;
        comp->position.y = y;
        // The size before scaling is set to the same value, so both agree from the start.
        comp->width = comp->width_before_scaling = w;
        comp->height = comp->height_before_scaling = h;
        screen.uiSet->AddComp(comp);
        return comp;
    }
    // Changes only the text and sends no input, so the screen learns of it when the test calls
    // ApplyFields or OnEditboxInput. The box must really be an edit box, as the cast is not
    // checked.
    static void Type(UIComp* box, const char* text)
    {
        UICompEditbox* editbox = static_cast<UICompEditbox*>(box);
        if (text == nullptr)
        {
            editbox->text.Clear();
        }
        else
        {
            editbox->text.Assign(text);
        }
    }
    static std::string Text(UIComp* comp) { return ScreenManager::GetCompText(comp).CStr(); }
    // The cast is unchecked: the name must belong to a list box. A missing component comes back as
    // null.
    static UICompListbox* List(Screen& screen, const char* name)
    {
        return static_cast<UICompListbox*>(screen.GetComp(name));
    }

    // A copy of a fixture type under docs:// (first on the search paths), so that saving writes there.
    ActorType* LoadCopy(const std::string& name)
    {
        // The copy has to be there before the load, or the type would be read from the test data.
        CopyToDocs(name);
        return Load(name.c_str());
    }

    // Static so that the isScreenInStack recorder can read it without capturing the fixture. Set
    // it to true to act as if the stage editor were open.
    static inline bool stageEditorInStack = false;
    std::vector<UISet*> sets;
    std::vector<Screen*> attached;
};
} // namespace edtest
