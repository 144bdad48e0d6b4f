// Runs arbitrary text as a screen's event script with the UI script functions, under a work budget, then
// as console input in an owner-less VM; the screen stack is emptied after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cv/Core.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/UIScriptFunctions.h"
#include "squirrel.h"
#include "ui/UICompCheckbox.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompScriptable.h"
#include "ui/UICompSlider.h"
#include "ui/UICompTextbox.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
int Silent(int, const char*, ...)
{
    return 0;
}

int Quiet(const char*, ...)
{
    return 0;
}

// Builds a fresh VM for one run, with each UI script function in the root table under its own
// name. The caller must close it with sq_close.
HSQUIRRELVM NewVM()
{
    HSQUIRRELVM vm = sq_open(1024);
    sq_pushroottable(vm);
    for (int i = 0; i < UIScript_GetFunctionCount(); ++i)
    {
        const UIScriptFunction* f = UIScript_GetFunction(i);
        sq_pushstring(vm, f->name, -1);
        sq_newclosure(vm, f->function, 0);
        // The stack holds root table, name and closure here, so the table is at -3. sq_newslot
        // pops the other two, which leaves the table on top for the next pass.
        sq_newslot(vm, -3, SQFalse);
    }
    sq_pop(vm, 1);
    sq_setinstructionlimit(vm, 20000);
    return vm;
}

// Compile and runtime errors are both ignored, since arbitrary text mostly fails; the VM only has
// to survive them.
void Run(HSQUIRRELVM vm, const std::string& text)
{
    SQInteger top = sq_gettop(vm);
    if (SQ_SUCCEEDED(sq_compilebuffer(vm, text.c_str(), (SQInteger)text.size(), "fuzz", SQFalse)))
    {
        // The root table is the script's "this" and the single argument that sq_call is told
        // about.
        sq_pushroottable(vm);
        sq_call(vm, 1, SQFalse, SQFalse);
    }
    // sq_call leaves the compiled closure on the stack, while a failed compile pushes none.
    // Restoring the saved top covers both cases.
    sq_settop(vm, top);
}

// Holds one component of each of five types under fixed names, so that script text can reach them
// by name, such as "Slider".
class FuzzScreen : public Screen
{
  public:
    FuzzScreen()
    {
        SetName("Fuzz");
        uiSet = new UISet("ui/Fuzz.xml");
        uiSet->screen = this;
        UIComp* comps[] = {new UICompTextbox(), new UICompCheckbox(), new UICompSlider(),
                           new UICompDropDownList(), new UICompScriptable()};
        const char* names[] = {"Text", "Check", "Slider", "List", "Widget"};
        for (int i = 0; i < 5; ++i)
        {
            comps[i]->name = names[i];
            uiSet->AddComp(comps[i]);
        }
        preloaded = true;
    }
};

// Builds the engine table and the screen on the first call and returns the same screen afterwards,
// so component state changed by one input is still there for the next.
FuzzScreen* Setup()
{
    static cv_api_t api = {};
    static FuzzScreen* screen = nullptr;
    if (screen == nullptr)
    {
        CVI_InitializeApi(&api);
        // The overrides follow CVI_InitializeApi so that it cannot replace them, and the table is
        // handed to the framework before the screen is constructed.
        api.Report = Silent;
        api.Log = Silent;
        api.DeveloperPrint = Quiet;
        api.graphics = nullptr;
        api.file = nullptr;
        Framework_SetEngineApi(&api);
        screen = new FuzzScreen();
    }
    return screen;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
    {
        return 0;
    }
    FuzzScreen* screen = Setup();
    std::string text((const char*)data, size);
    HSQUIRRELVM vm = NewVM();
    // Only this VM gets the UI set as its foreign pointer; the console VM below runs the same text
    // without one.
    sq_setforeignptr(vm, screen->uiSet);
    Run(vm, text);
    sq_close(vm);
    HSQUIRRELVM console = NewVM();
    Run(console, text);
    sq_close(console);
    ScreenManager& manager = GetScreenManager();
    manager.PopAllScreens(false);
    manager.RemoveLeftScreens();
    return 0;
}
