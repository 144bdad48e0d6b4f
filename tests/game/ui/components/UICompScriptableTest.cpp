// Scriptable components in real script VMs: hook discovery, the root strings, update, click and key calls
// with key names, custom properties from files and from code, enter and leave, and the key name table.
#include <map>
#include <string>

#include "../UITestSupport.h"
#include "squirrel.h"
#include "ui/UICompScriptable.h"

namespace
{
// Script files served from memory; the defaults of UIScriptRunner do the rest.
class MemoryRunner : public UIScriptRunner
{
  public:
    // Script text by path. A path that is not here makes ExecFile return false.
    std::map<std::string, std::string> files;
    // Counts closed VMs, which shows whether loading a second script gives up the first one's VM.
    int released = 0;

    HSQUIRRELVM CreateVM() override { return sq_open(1024); }
    void ReleaseVM(HSQUIRRELVM vm) override
    {
        ++released;
        sq_close(vm);
    }
    void SetForeignPointer(HSQUIRRELVM vm, void* pointer) override { sq_setforeignptr(vm, pointer); }
    bool ExecFile(HSQUIRRELVM vm, const char* path) override
    {
        auto it = files.find(path);
        return it != files.end() && ExecString(vm, it->second.c_str());
    }
    bool ExecString(HSQUIRRELVM vm, const char* text) override
    {
        // Compiling leaves a closure on the stack and the call does not pop it, so the saved top
        // is restored on success and failure alike. Otherwise each script run would grow the
        // stack.
        SQInteger top = sq_gettop(vm);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(vm, text, (SQInteger)strlen(text), "test", SQTrue));
        if (ok)
        {
            // The root table is the single argument, the script's "this", so a top-level "log <-
            // ..." creates a root slot that RootText can find.
            sq_pushroottable(vm);
            ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
        }
        sq_settop(vm, top);
        return ok;
    }
    bool FunctionExists(HSQUIRRELVM vm, const char* name) override
    {
        SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        sq_pushstring(vm, name, -1);
        // sq_get replaces the key with the value, or just pops the key when the slot is missing.
        // Checking for OT_CLOSURE means that a plain value under a hook's name does not count as a
        // function.
        bool found = SQ_SUCCEEDED(sq_get(vm, -2)) && sq_gettype(vm, -1) == OT_CLOSURE;
        sq_settop(vm, top);
        return found;
    }
    void CallFunction(HSQUIRRELVM vm, const char* name) override
    {
        // The call is made by compiling a line of source, for example OnClick(); and running it in
        // the root table.
        ExecString(vm, (std::string(name) + "();").c_str());
    }
    void CallFunctionWithString(HSQUIRRELVM vm, const char* name, const char* text) override
    {
        ExecString(vm, (std::string(name) + "(\"" + text + "\");").c_str());
    }
};

std::string RootText(HSQUIRRELVM vm, const char* key)
{
    SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, key, -1);
    std::string result = "<missing>";
    if (SQ_SUCCEEDED(sq_get(vm, -2)))
    {
        // The characters belong to the VM, so they are copied into result before the stack is
        // restored.
        const SQChar* s = nullptr;
        SQFloat f = 0;
        if (SQ_SUCCEEDED(sq_getstring(vm, -1, &s)))
        {
            result = s;
        }
        else if (SQ_SUCCEEDED(sq_getfloat(vm, -1, &f)))
        {
            result = std::to_string(f);
        }
    }
    sq_settop(vm, top);
    return result;
}

// Each hook except the root setup appends to one log string, so a single comparison checks which
// hooks ran, in what order and with what arguments. OnDraw and OnLeave are absent, for the tests
// of hooks a script lacks.
const char* const kWidget =
    "log <- \"\";\n"
    "function OnClick() { ::log += \"click;\"; }\n"
    "function OnKeyDown(k) { ::log += \"key \" + k + \";\"; }\n"
    "function OnUpdate(dt) { ::log += \"update;\"; ::step <- dt; }\n"
    "function OnEnter() { ::log += \"enter;\"; }\n"
    "function OnCustomPropertySet(k, v) { ::log += \"set \" + k + \"=\" + v + \";\"; }\n";

class UIScriptableTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        runner.files["ui/widget.nut"] = kWidget;
        runner.files["ui/plain.nut"] = "x <- 1;";
        // The runner has to be in place before LoadScript, which gets its VM from it.
        UI_SetScriptRunner(&runner);
        owned = new UICompScriptable();
        owned->name = "dial";
    }
    void TearDown() override
    {
        delete owned; // releases the VM while the runner is still installed
        UI_SetScriptRunner(nullptr);
        UIFixture::TearDown();
    }
    std::string Log() { return RootText(comp().vm, "log"); }

    MemoryRunner runner;
    // A pointer and not a plain member, because a member would be destroyed after TearDown, when
    // the runner is already gone.
    UICompScriptable* owned = nullptr;
    UICompScriptable& comp() { return *owned; }
};

TEST_F(UIScriptableTest, HooksAreFoundAndCalled)
{
    comp().LoadScript("ui/widget.nut");
    ASSERT_NE(comp().vm, nullptr);
    EXPECT_TRUE(comp().HasHook(UISCRIPT_ON_CLICK));
    EXPECT_TRUE(comp().HasHook(UISCRIPT_ON_KEY_DOWN));
    EXPECT_FALSE(comp().HasHook(UISCRIPT_ON_DRAW));
    EXPECT_FALSE(comp().HasHook(UISCRIPT_ON_LEAVE));
    // The name given in SetUp, before the script was loaded, reaches the script as a root string.
    EXPECT_EQ(RootText(comp().vm, "self_name"), "dial");
    EXPECT_TRUE(comp().OnClick());
    EXPECT_TRUE(comp().OnKeyDown(891));
    // Code 44 has no name, yet the hook still runs, with UNKNOWN, and the key counts as handled.
    EXPECT_TRUE(comp().OnKeyDown(44));
    comp().Update(0.5f);
    // Mode 2 runs OnEnter, which adds the last entry of the log checked below.
    comp().ApplyCacheMode(2);
    comp().ApplyCacheMode(3); // no OnLeave: nothing
    EXPECT_EQ(Log(), "click;key GAMEPAD_1_BUTTON_B;key UNKNOWN;update;enter;");
    EXPECT_EQ(RootText(comp().vm, "step"), std::to_string(0.5f));
    comp().Draw(); // no OnDraw: nothing drawn, nothing called
    // Loading again releases the old VM.
    comp().LoadScript("ui/plain.nut");
    EXPECT_EQ(runner.released, 1);
    EXPECT_FALSE(comp().HasHook(UISCRIPT_ON_KEY_DOWN));
    EXPECT_FALSE(comp().OnKeyDown(65)); // the screen handles the key
    // Unlike a key, a click returns true even though this script has no OnClick.
    EXPECT_TRUE(comp().OnClick());
}

TEST_F(UIScriptableTest, CustomPropertiesFromFilesAndFromCode)
{
    comp().LoadScript("ui/widget.nut");
    comp().SetPropertyValueFromString("scriptable.custom.speed", "3");
    EXPECT_EQ(Log(), ""); // from a file: stored without the hook
    EXPECT_EQ(std::string(comp().GetPropertyValueAsString("scriptable.custom.speed").CStr()), "3");
    comp().SetCustomProperty("speed", "4");
    EXPECT_EQ(Log(), "set speed=4;");
    EXPECT_STREQ(comp().GetCustomProperty("speed"), "4");
    // An unset custom property reads as empty text without a report, while an unknown name outside
    // the custom prefix is reported.
    EXPECT_EQ(comp().GetPropertyValueAsString("scriptable.custom.never").Length(), 0);
    EXPECT_EQ(reports.Count("Unknown UI Value"), 0);
    comp().GetPropertyValueAsString("scriptable.nothing");
    EXPECT_EQ(reports.Count("UIComp::GetPropertyValueAsString Unknown UI Value 'scriptable.nothing'"), 1);

    // A copy loads the template's script and replays its custom properties through the hook.
    UICompScriptable copy;
    copy.CopyFromTemplate(&comp());
    // The copy has a VM of its own with an empty log, so this entry comes from its own replay and
    // not from the source.
    EXPECT_EQ(RootText(copy.vm, "log"), "set speed=4;");
    EXPECT_STREQ(copy.GetCustomProperty("speed"), "4");
}

TEST_F(UIScriptableTest, LayoutAnchorsAtTheCentre)
{
    EXPECT_EQ(comp().align, UIALIGN_VCENTER | UIALIGN_HCENTER);
    EXPECT_FALSE(comp().interactive);
    comp().SetSize(80, 0);
    EXPECT_FLOAT_EQ(comp().width, 80);
    // The zero height ends up as 32, while the given width is kept.
    EXPECT_FLOAT_EQ(comp().height, 32);
    UIComp* made = UI_NewComponentOfType(UICOMP_SCRIPTABLE);
    EXPECT_NE(dynamic_cast<UICompScriptable*>(made), nullptr);
    delete made;
}

TEST(UIKeyNamesTest, Table)
{
    struct Case
    {
        int code;
        // Codes in the gaps, such as 44 and 803, and the negative -5 give the text UNKNOWN, so a
        // caller gets a string for them too and not a null pointer.
        const char* name;
    } cases[] = {{8, "BACKSPACE"},
                 {13, "RETURN"},
                 {20, "CAPITAL"},
                 {27, "ESCAPE"},
                 {33, "PAGEUP"},
                 {43, "EXECUTE"},
                 {44, "UNKNOWN"},
                 {46, "DELETE"},
                 {48, "0"},
                 {90, "Z"},
                 {97, "NUMPAD1"},
                 {111, "DIVIDE"},
                 {165, "RIGHT_ALT"},
                 {300, "MENU"},
                 {507, "MOUSE_WHEEL"},
                 {517, "MOUSE_BUTTON_7"},
                 {801, "GAMEPAD_0_LEFT_TRIGGER"},
                 {803, "UNKNOWN"},
                 {813, "GAMEPAD_0_DPAD_RIGHT"},
                 {829, "GAMEPAD_0_BUTTON_Y"},
                 {891, "GAMEPAD_1_BUTTON_B"},
                 {1633, "VOLUME_DOWN"},
                 {-5, "UNKNOWN"}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(KeyCodeToName(c.code), c.name) << c.code;
    }
}
} // namespace
