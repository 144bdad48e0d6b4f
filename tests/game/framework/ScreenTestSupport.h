// Fixture of the screen tests: the framework fixture with keys, axes and the clock under the test's control,
// a drawing table that records what the screens draw, the screen manager reset for every test, and screens
// and components that write what happens to them into one log.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../../engine/data/DataTestSupport.h"
#include "../ui/UITestSupport.h"
#include "FrameworkTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"

namespace sctest
{
// Gathers text lines in one static log, which the fake callbacks, components and screens below
// append to through Note and tests read back through Count and IndexOf. A second static, Input,
// feeds the other way: key states, axis values, the clock and report answers. Both are static
// because the engine callbacks are plain function pointers made from lambdas without captures,
// which can reach no fixture member. ScreenFixture::SetUp empties both, fills the engine tables,
// and only then resets and sizes the screen manager. Tests then make screens, drive them with
// Manager().Update and Send, and compare the log.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

inline void Note(const std::string& text)
{
    Log().push_back(text);
}

// Counts whole-line matches only: "draw A" does not count an entry "screen draw A".
inline int Count(const std::string& text)
{
    int n = 0;
    for (const std::string& line : Log())
    {
        n += line == text ? 1 : 0;
    }
    return n;
}

// Gives the place of the first exact match, so a line logged twice reports its earlier place; -1
// means it was never logged.
inline int IndexOf(const std::string& text)
{
    for (size_t i = 0; i < Log().size(); ++i)
    {
        if (Log()[i] == text)
        {
            return (int)i;
        }
    }
    return -1;
}

// What the fake engine callbacks answer with. Assigning a fresh InputState releases every key,
// centres every axis and restores the clock, which is how SetUp separates the tests.
struct InputState
{
    std::map<int, uint32_t> keys;
    std::map<int, float> axes;
    // GetTime returns this as it stands, so the clock moves only when a test writes it; the step
    // passed to Manager().Update does not advance it.
    uint32_t timeMs = 100000;
    std::string interfaces = "MOUSE";
    int reportAnswer = 0;
};

inline InputState& Input()
{
    static InputState state;
    return state;
}

// Script calls with arguments, logged.
class LogCalls : public ScreenScriptCalls
{
  public:
    bool CallWithFloat(HSQUIRRELVM, const char* function, float value) override
    {
        Note(std::string("script ") + function + " " + fwtest::Format(value));
        return true;
    }
    bool CallWithStrings(HSQUIRRELVM, const char* function, const char* a, const char* b) override
    {
        Note(std::string("script ") + function + " " + a + " " + b);
        return true;
    }
    // Arguments are appended with a space before each, so function "F" with the values 1 and 2
    // logs "script F 1 2", and with count 0 just "script F".
    bool CallWithInts(HSQUIRRELVM, const char* function, const int* values, int count, bool* result) override
    {
        std::string text = std::string("script ") + function;
        for (int i = 0; i < count; ++i)
        {
            text += " " + std::to_string(values[i]);
        }
        Note(text);
        *result = answer;
        return true;
    }
    bool ExecMainString(const char* text) override
    {
        Note(std::string("main exec ") + text);
        return true;
    }
    bool ExecMainFile(const char* path) override
    {
        Note(std::string("main file ") + path);
        return true;
    }
    // Handed back through the result pointer of CallWithInts. It is separate from the return
    // value, which stays true whatever the answer is.
    bool answer = true;
};

// A component that logs its drawing and events and has the layout size it is given.
class LogComp : public UIComp
{
  public:
    // The size is stored both as the current and as the unscaled one, and UpdateScale does
    // nothing, so a test can work with exactly the numbers it passed in.
    LogComp(const char* compName, float x, float y, float w, float h)
    {
        name = compName;
        type = UICOMP_BUTTON;
        position.x = x;
        position.y = y;
        width = width_before_scaling = w;
        height = height_before_scaling = h;
        scale_type = UISCALE_ACTUAL_SIZE;
    }
    // Logged from the derived destructor, while the base part with the name still exists. The "~"
    // line lets a test see when a component is deleted.
    ~LogComp() override { Note(std::string("~") + name.CStr()); }
    void UpdateScale() override {}
    void Draw() override { Note(std::string("draw ") + name.CStr()); }
    // This and the next hook read their flag at call time, so a test can change a component's
    // drawing needs between two frames.
    bool DrawsOnTop() override { return onTop; }
    bool NeedsScreenRenderTarget() override { return needsTarget; }
    bool OnClick() override
    {
        Note(std::string("comp click ") + name.CStr());
        return true;
    }
    // The entry is written before the answer is given, so the log shows the long press even when
    // the component declines it, which is the default.
    bool OnLongPress() override
    {
        Note(std::string("comp long ") + name.CStr());
        return longPressHandled;
    }
    bool onTop = false;
    bool needsTarget = false;
    bool longPressHandled = false;
};

// A screen that logs its hooks; its UI set is made in code.
class LogScreen : public Screen
{
  public:
    // A screen named "Menu" gets a set called "ui/Menu.xml"; the name serves as a label here, and
    // components come from Add. The set's back pointer to the screen is filled in by hand.
    explicit LogScreen(const char* screenName, bool withSet = true)
    {
        SetName(screenName);
        if (withSet)
        {
            uiSet = new UISet((std::string("ui/") + screenName + ".xml").c_str());
            uiSet->screen = this;
        }
    }
    // The screen owns the set made in its constructor, or one a test assigns later, so tests must
    // not delete it themselves.
    ~LogScreen() override { delete uiSet; }
    // Needs a screen made with withSet true, since it goes straight to uiSet. The component is
    // returned so that the test can set its flags afterwards.
    LogComp* Add(const char* compName, float x, float y, float w = 100, float h = 40)
    {
        LogComp* comp = new LogComp(compName, x, y, w, h);
        uiSet->AddComp(comp);
        return comp;
    }
    std::string N() const { return GetName(); }
    bool Preload() override
    {
        Note("preload " + N());
        return preloadResult;
    }
    void Unload() override { Note("unload " + N()); }
    // Logs first and then runs the base drawing, so the "screen draw" line comes before whatever
    // the base call adds to the log.
    void Draw() override
    {
        Note("screen draw " + N());
        Screen::Draw();
    }
    // Records the step and does not call the base Update, so a test sees exactly which time steps
    // the manager handed out, zero steps included.
    void Update(float dt) override
    {
        lastStep = dt;
        steps.push_back(dt);
    }
    void OnEnter() override { Note("enter " + N()); }
    void OnLeave() override { Note("leave " + N()); }
    void OnBecomeTopScreen() override { Note("top " + N()); }
    void OnScreenPushedOnTop(Screen* s) override { Note("pushed on " + N() + " " + s->GetName()); }
    void OnScreenMessage(const char* k, const char* v) override
    {
        Note("message " + N() + " " + k + "=" + v);
    }
    void OnBackAction() override { Note("back " + N()); }
    void OnCursorEnter(PointerState*, UIComp* c) override
    {
        Note("cursor enter " + std::string(c->name.CStr()));
    }
    void OnCursorLeave(PointerState*, UIComp* c) override
    {
        Note("cursor leave " + std::string(c->name.CStr()));
    }
    // The press, click, double and long hooks of the screen all return false after logging. The
    // component's own hooks log with a "comp" prefix, so "click X" and "comp click X" tell which
    // of the two was called.
    bool OnPress(UIComp* c) override
    {
        Note("press " + std::string(c->name.CStr()));
        return false;
    }
    bool OnClick(UIComp* c) override
    {
        Note("click " + std::string(c->name.CStr()));
        return false;
    }
    bool OnDoubleClick(UIComp* c) override
    {
        Note("double " + std::string(c->name.CStr()));
        return false;
    }
    bool OnLongPress(UIComp* c) override
    {
        Note("long " + std::string(c->name.CStr()));
        return false;
    }
    bool preloadResult = true;
    // Stays -1 until the first Update, which keeps "never updated" apart from "updated with a step
    // of 0".
    float lastStep = -1;
    std::vector<float> steps;
};

// The engine's report, answering the developer's questions as the test says.
inline int AnswerReport(int, const char*, ...)
{
    // The message and its arguments are ignored; the test chooses the answer beforehand, and it is
    // 0 after SetUp.
    return Input().reportAnswer;
}

class ScreenFixture : public fwtest::FrameworkFixture
{
  protected:
    void SetUp() override
    {
        // Has to come first, so that the entries assigned below replace those of the base fixture
        // and not the other way round.
        FrameworkFixture::SetUp();
        Log().clear();
        Input() = InputState();
        // Looks the key up at call time, so a key set in the middle of a test counts at once.
        // Using find keeps a mere query from adding an entry to the map.
        api.GetKeyState = [](int index) -> uint32_t
        {
            auto it = Input().keys.find(index);
            return it != Input().keys.end() ? it->second : 0;
        };
        api.GetAxisValue = [](int index) -> float
        {
            auto it = Input().axes.find(index);
            return it != Input().axes.end() ? it->second : 0.0f;
        };
        api.GetTime = []() -> uint32_t { return Input().timeMs; };
        api.Report = &AnswerReport;
        api.SetMouseCursor = [](const char*) {};
        // The platform answers nothing here, whatever earlier tests left in the display state.
        api.CallExtension = [](const char* name, const char* parameter) -> const char*
        {
            // A null parameter is written as the word "null", because appending a null pointer to
            // a std::string is undefined.
            fwtest::Call(std::string("CallExtension ") + name + " " +
                         (parameter != nullptr ? parameter : "null"));
            return nullptr;
        };
        api.ReinitializeWithParameters = [](cv_parameters_t* parameters)
        {
            Note("reinitialize " + std::to_string(parameters->width) + "x" +
                 std::to_string(parameters->height));
            return 1;
        };
        graphics.PushScissorRectangle = [](int32_t x, int32_t y, int32_t w, int32_t h)
        {
            Note("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                 std::to_string(h));
        };
        graphics.PopScissorRectangle = []() { Note("pop scissor"); };
        // The transform, depth and colour calls are accepted silently, which keeps the log to
        // scissors, render targets and target drawing.
        graphics.PushWorldTransform = [](const Matrix4*) {};
        graphics.PopWorldTransform = []() {};
        graphics.SetDepth = [](const float*) {};
        graphics.SetAlpha = [](const float*) {};
        graphics.SetColor = [](const float*, const float*, const float*) {};
        graphics.SetBlendMode = [](int) {};
        graphics.SetProjectionDepthRange = [](float, float, float) {};
        graphics.GetBitmap = [](const char*) -> cv_bitmap_t* { return nullptr; };
        graphics.CreateBitmap = [](const char* name, const cv_bitmap_desc_t* desc) -> cv_bitmap_t*
        {
            Note(std::string("create ") + name + " " + std::to_string(desc->format) + " " +
                 std::to_string(desc->width) + "x" + std::to_string(desc->height));
            // Static storage lets the returned pointers outlive the call, and nobody has to free
            // them. "SMAN_RT_COLOR" gets the first bitmap and every other name shares the second.
            static cv_bitmap_t bitmaps[2];
            return &bitmaps[std::string(name) == "SMAN_RT_COLOR" ? 0 : 1];
        };
        graphics.PushRenderTargetEx = [](cv_bitmap_t*, cv_bitmap_t*) { Note("push targets"); };
        graphics.PopRenderTargets = []() { Note("pop targets"); };
        // The position is cut to whole numbers for the log: 12.7 is written as 12.
        graphics.DrawBitmap = [](cv_bitmap_t*, const float* x, const float* y)
        { Note("draw target at " + std::to_string((int)*x) + "," + std::to_string((int)*y)); };
        api.graphics = &graphics;
        // Handed over once all entries are filled in, so that the manager calls below meet the
        // fakes.
        Framework_SetEngineApi(&api);

        // Program size, reference size and resolution all agree at 800x600, so the ratio between
        // any two of them is 1.
        program->parameters.width = 800;
        program->parameters.height = 600;
        program->parameters.developer_mode = 0;
        GetScreenManager().ResetState();
        ScreenManager_InstallHooks();
        // Starts from empty services and then sets three of them; assigning the default later
        // would wipe those three again.
        ScreenManager_Services() = ScreenManagerServices();
        ScreenManager_Services().isControlInterfaceSupported = [](const char* name)
        { return UI_ListHasWord(Input().interfaces.c_str(), name); };
        ScreenManager_Services().productFeatureExists = [](const char*) { return false; };
        ScreenManager_Services().getProductValue = [](const char*) -> const char* { return nullptr; };
        ScreenManager& m = Manager();
        m.referenceWidth = 800;
        m.referenceHeight = 600;
        m.SetResolution(800, 600);
        m.logScriptCalls = false;
    }

    void TearDown() override
    {
        for (Screen* screen : owned)
        {
            delete screen;
        }
        owned.clear();
        GetScreenManager().ResetState();
        // Hooks, script runner, script calls and services are reached through free functions and
        // outlive the fixture, so they are reset for whichever test runs next.
        UI_SetHooks(nullptr);
        UI_SetScriptRunner(nullptr);
        ScreenManager_SetScriptCalls(nullptr);
        ScreenManager_Services() = ScreenManagerServices();
        FrameworkFixture::TearDown();
    }

    static ScreenManager& Manager() { return GetScreenManager(); }

    // The fixture keeps ownership and deletes the screen in TearDown, so a test must not. The
    // screen is neither pushed nor marked as preloaded yet.
    LogScreen* MakeScreen(const char* screenName, bool withSet = true)
    {
        LogScreen* screen = new LogScreen(screenName, withSet);
        owned.push_back(screen);
        return screen;
    }

    // A preloaded screen pushed on top and run until it is fully shown.
    LogScreen* Shown(const char* screenName)
    {
        LogScreen* screen = MakeScreen(screenName);
        // Set by hand and not through Preload, so the helper itself leaves no "preload" line.
        screen->preloaded = true;
        Manager().PushScreen(screen, 0);
        Manager().Update(0.0f); // entering a set skips the time of the next update
        // With this update alone its whole second would be dropped, which is why the zero step
        // goes before it.
        Manager().Update(1.0f);
        return screen;
    }

    // Changes only what polling through GetKeyState sees, and the key stays down until it is set
    // again. No event is sent; that takes KeyEvent and Send.
    static void Key(int index, bool down) { Input().keys[index] = down ? 1 : 0; }

    // Describes pointer 0 and the left button whatever the type. The event is zeroed first, so
    // attributes not set here do not hold leftovers.
    static cv_event_t PointerEvent(uint32_t type, int x, int y)
    {
        cv_event_t event = {};
        event.type = type;
        CV_EventSet<int8_t>(&event, CV_EVENT_AT_POINTER_INDEX, 0);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, x);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, y);
        CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, CV_INPUT_MOUSE_BUTTON_LEFT);
        return event;
    }

    static cv_event_t KeyEvent(uint32_t type, int key)
    {
        cv_event_t event = {};
        event.type = type;
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, key);
        return event;
    }

    // Works on its own copy of the event, so one event can be sent repeatedly. The pointer given
    // to the manager is valid only during the call.
    int Send(cv_event_t event) { return Manager().HandleInputEvent(&event); }

    void Press(int x, int y) { Send(PointerEvent(CV_EVENT_POINTER_PRESSED, x, y)); }
    void Release(int x, int y) { Send(PointerEvent(CV_EVENT_POINTER_RELEASED, x, y)); }
    // Press and release come with no update and no clock change between them, so the button is
    // held for 0 ms. Two clicks in a row also share one time unless the test moves timeMs.
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }

    std::vector<Screen*> owned;
    // Tests empty reports.lines before the step they want to count reports for.
    UIReports reports;
};
} // namespace sctest
