/*
 * Runs the whole game headless inside a test and plays its user. Run builds a command line, starts
 * the game loop and gets control back after each frame through AfterFrame, which calls the test's
 * step function; from there a test sends made-up SDL events or looks at the screen stack and the
 * hero. The input state, the step pointer and the frame limit are shared by the whole process, so
 * runs must follow one another and not overlap. Gamepads take another way in: their state is set
 * on virtual SDL devices and polled between frames. Each ProgramRun keeps its user files in a
 * temporary folder that its destructor deletes.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "EmberlineHost.h"
#include "cv/File.h"
#include "cv/PlatformInput.h"
#include "cv/RendererImplementation.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "ui/UIComp.h"
#include "ui/UISet.h"

namespace programtest
{
// Takes a path in the engine's own form and creates the parent folder first, as an ofstream makes
// no folders. A failed ASSERT leaves only this function; the caller carries on without the file.
void WriteUserFile(const std::string& path, const std::string& text)
{
    std::string native = CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();
    std::string command = "mkdir -p '" + native.substr(0, native.rfind('/')) + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    std::ofstream(native, std::ios::binary) << text;
}

namespace
{
cv_platform_input_t s_input;
// Points at the function passed to Run, which the caller owns, so it is valid only while Run is
// active.
const std::function<bool(int)>* s_step = nullptr;
int s_maxFrames = 0;

// Set while virtual pads are attached, so that runs without them never touch SDL's controller
// code.
bool s_pollGamepads = false;

// A thin-drawn frame takes a few milliseconds where a drawn one took tens, so the loader's and the services'
// threads would get far less time per frame than a player's game gives them, and a test that waits so many
// frames for their work would end first on a loaded machine. A thin frame lasts at least this long on the wall
// clock (still faster than a display's), asleep for the rest, which costs no processor time.
const std::chrono::milliseconds kThinFrameLeast(8);
// Starts at the clock's epoch, so the first thin frame normally finds its time long past and does
// not sleep.
std::chrono::steady_clock::time_point s_lastFrame;

void PaceThinFrame()
{
    if (!CVI_IsThinDrawing())
    {
        return;
    }
    // With the last frame at 100 ms this one is due at 108: work done at 103 sleeps for 5 ms, work
    // done at 112 does not sleep.
    const auto due = s_lastFrame + kThinFrameLeast;
    if (std::chrono::steady_clock::now() < due)
    {
        std::this_thread::sleep_until(due);
    }
    // Taken after the sleep, so a slow frame is not made up for by shorter ones after it.
    s_lastFrame = std::chrono::steady_clock::now();
}

// Returning false ends the run, either at the frame limit or when the step function asks for it.
// Without a step the run goes on to the limit.
bool AfterFrame(void*, int frame)
{
    PaceThinFrame();
    if (s_pollGamepads)
    {
        // What the shell's event pump and poll do with a window: the controllers' state into the engine.
        SDL_GameControllerUpdate();
        CVI_PlatformPollGamepads(EmberlineInputSink());
    }
    // Tested before the step is called, so a step only sees frame numbers below the limit.
    if (frame >= s_maxFrames)
    {
        return false;
    }
    return s_step == nullptr || (*s_step)(frame);
}

// Empties a folder depth first, since rmdir removes only empty ones. A symbolic link is not of
// type DT_DIR, so the link itself is removed and its target is not entered.
void RemoveTree(const std::string& path)
{
    if (DIR* dir = opendir(path.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            // Following these two entries would recurse without end or climb out of the tree.
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            {
                continue;
            }
            std::string child = path + "/" + entry->d_name;
            if (entry->d_type == DT_DIR)
            {
                RemoveTree(child);
            }
            else
            {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}
} // namespace

std::vector<std::string> DeveloperModeArgs()
{
    // The shipped configuration is a player's build.
    return {"--developer"};
}

ProgramRun::ProgramRun(std::vector<std::string> extraArgs) : args(std::move(extraArgs))
{
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/emberline-run-XXXXXX";
    const char* made = mkdtemp(pattern);
    userBase = made != nullptr ? made : "/tmp";
}

ProgramRun::~ProgramRun()
{
    DetachGamepads();
    RemoveTree(userBase);
}

// Returns the engine's index for the new pad, or -1 if any step failed.
int ProgramRun::AttachGamepad()
{
    // The subsystem is started with the first pad only, to match the single SDL_QuitSubSystem in
    // DetachGamepads.
    if (virtualPads.empty() && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        return -1;
    }
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0)
    {
        return -1;
    }
    CVI_PlatformOpenGamepad(device);
    // Looked up by instance ID, which stays with a device while it is attached; device indexes can
    // shift.
    int pad = CVI_PlatformGamepadIndex(SDL_JoystickGetDeviceInstanceID(device));
    if (pad < 0)
    {
        SDL_JoystickDetachVirtual(device);
        return -1;
    }
    // GamepadButton and GamepadAxis use the pad number as an index into this list, so it relies on
    // pads being numbered in the order they were attached.
    virtualPads.push_back(device);
    s_pollGamepads = true;
    return pad;
}

void ProgramRun::DetachGamepads()
{
    if (virtualPads.empty())
    {
        return;
    }
    // Polling stops and the controllers are closed before their devices go away.
    s_pollGamepads = false;
    CVI_PlatformCloseAllGamepads();
    // Goes backwards because SDL device indexes close up after a removal: with devices 0 and 1,
    // detaching 0 first would turn the other into 0 and leave the stored 1 stale.
    for (auto it = virtualPads.rbegin(); it != virtualPads.rend(); ++it)
    {
        SDL_JoystickDetachVirtual(*it);
    }
    virtualPads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

namespace
{
// Gives null for a pad number out of range, which makes the two setters below do nothing. It finds
// the joystick that is already open, so there is no extra handle to close.
SDL_Joystick* PadStick(const std::vector<int>& devices, int pad)
{
    if (pad < 0 || pad >= (int)devices.size())
    {
        return nullptr;
    }
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(devices[(size_t)pad]));
}
} // namespace

// Only changes the virtual device; the engine learns of it at the next poll in AfterFrame.
void ProgramRun::GamepadButton(int pad, SDL_GameControllerButton button, bool down)
{
    if (SDL_Joystick* stick = PadStick(virtualPads, pad))
    {
        SDL_JoystickSetVirtualButton(stick, button, down ? 1 : 0);
    }
}

void ProgramRun::GamepadAxis(int pad, SDL_GameControllerAxis axis, float value)
{
    if (SDL_Joystick* stick = PadStick(virtualPads, pad))
    {
        // The clamp keeps the product within Sint16: 0.5 becomes 16383 and 1.5 becomes 32767,
        // where unclamped it would be 49150 and not fit.
        float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
        SDL_JoystickSetVirtualAxis(stick, axis, (Sint16)(clamped * 32767.0f));
    }
}

// Returns 2 if the options cannot be parsed, otherwise the game's own exit code. Blocks until the
// run is over.
int ProgramRun::Run(const std::function<bool(int frame)>& step, int maxFrames)
{
    std::vector<std::string> line = {"emberline", "--headless", "--user-base", userBase};
    // The shipped content unless the test names a content folder of its own.
    if (std::find(args.begin(), args.end(), "--res") == args.end())
    {
        line.insert(line.end(), {"--res", CV_ASSETS_DIR});
    }
    line.insert(line.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    // argv points into the strings of line, so line must not change from here on.
    for (const std::string& arg : line)
    {
        argv.push_back(arg.c_str());
    }
    cv_platform_options_t options;
    String error;
    if (!CVI_PlatformParseOptions((int)argv.size(), argv.data(), &options, &error))
    {
        return 2;
    }
    // The input state outlives a run, so keys or buttons still held at the end of an earlier one
    // are cleared here.
    CVI_PlatformResetInput(&s_input);
    // Finger divides by this same size; the two must be changed together.
    s_input.windowWidth = 1280;
    s_input.windowHeight = 720;
    s_step = &step;
    s_maxFrames = maxFrames;
    // The shell's --screenshot reads the last frame back.
    const bool screenshot = std::find(args.begin(), args.end(), "--screenshot") != args.end();
    // Set before the game starts and put back after it, as the setting is global and would carry
    // over into whatever runs next.
    CVI_SetThinDrawing(fullDrawing || screenshot ? 0 : 1);
    int code = EmberlineRun(&options, AfterFrame, nullptr);
    CVI_SetThinDrawing(0);
    s_step = nullptr;
    return code;
}

// Must be asked from within a run, since Run switches thin drawing off when it ends. ADD_FAILURE
// does not stop the test, so the caller has to heed the false.
bool FramesDrawnInFull()
{
    if (CVI_IsThinDrawing())
    {
        ADD_FAILURE() << "pixels read from a thin-drawn frame: the test's ProgramRun wants DrawInFull()";
        return false;
    }
    return true;
}

// Waits for the menu or the intro, starts the campaign's first level, waits for its hero and only
// then calls step. maxFrames counts from the program's start, menus and loading included. If the
// level is never reached step is never called, and the return value alone does not tell.
int ProgramRun::RunInLevel(const std::function<bool(int levelFrame)>& step, int maxFrames)
{
    bool started = false;
    int first = 0;
    return Run(
        [&](int frame)
        {
            if (!started)
            {
                std::string top = TopScreenName();
                if (top == "MainMenu" || top == "Intro")
                {
                    StartCampaignLevel(0, 0);
                    started = true;
                }
                return true;
            }
            // Zero means the hero has not been seen yet; it is set once, so a hero who is gone
            // later does not stop the steps.
            if (first == 0)
            {
                if (Hero() == nullptr || !IsScreenInStack("Stage"))
                {
                    return true;
                }
                first = frame;
            }
            // Level frames count from 1: with the hero first seen on frame 240, that frame is
            // passed as 1 and frame 241 as 2.
            return step(frame - first + 1);
        },
        maxFrames);
}

// Gathers the lines of the log files in the order readdir gives them, which is not sorted, so only
// the order within one file can be relied on. Empty if there is no log folder.
std::vector<std::string> ProgramRun::LogLines() const
{
    std::vector<std::string> lines;
    std::string folder = userBase + "/logs";
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.')
            {
                continue;
            }
            std::ifstream file(folder + "/" + entry->d_name);
            for (std::string text; std::getline(file, text);)
            {
                lines.push_back(text);
            }
        }
        closedir(dir);
    }
    return lines;
}

// Hands the event straight to the input handler instead of SDL's queue, so it is dealt with before
// this returns.
void ProgramRun::Send(const SDL_Event& event)
{
    CVI_PlatformHandleInputEvent(&event, &s_input, EmberlineInputSink());
}

void ProgramRun::MouseMove(float x, float y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = (int)x;
    event.motion.y = (int)y;
    Send(event);
}

void ProgramRun::MouseDown(float x, float y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = (int)x;
    event.button.y = (int)y;
    Send(event);
}

void ProgramRun::MouseUp(float x, float y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = (int)x;
    event.button.y = (int)y;
    Send(event);
}

void ProgramRun::MouseButton(Uint8 button, bool down, float x, float y)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.x = (int)x;
    event.button.y = (int)y;
    Send(event);
}

void ProgramRun::MouseWheel(float x, float y, int steps)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    event.wheel.mouseX = (int)x;
    event.wheel.mouseY = (int)y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Send(event);
}

// Takes pixels, while SDL's touch events carry fractions of the window: (640, 360) is sent as
// (0.5, 0.5). The id tells fingers apart and must be the same from a finger's press to its
// release.
void ProgramRun::Finger(Uint32 type, int64_t id, float x, float y)
{
    SDL_Event event = {};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = x / 1280.0f;
    event.tfinger.y = y / 720.0f;
    Send(event);
}

void ProgramRun::KeyDown(SDL_Keycode key)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Send(event);
}

void ProgramRun::KeyUp(SDL_Keycode key)
{
    SDL_Event event = {};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Send(event);
}

// Window events go to the host's life-cycle hooks, not through Send, and leave s_input alone.
void ProgramRun::Window(Uint8 windowEvent)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    CVI_PlatformHandleLifeCycleEvent(&event, EmberlineHostHooks(), nullptr);
}

void ProgramRun::Text(const char* text)
{
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is never written, so the text stays terminated;
    // longer text is cut to fit SDL's fixed buffer.
    strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    Send(event);
}

// Gives an empty string for an empty stack or a nameless screen, so callers can compare without a
// null check.
std::string ProgramRun::TopScreenName()
{
    Screen* top = GetScreenManager().PeekScreen(0);
    return top != nullptr && top->GetName() != nullptr ? top->GetName() : "";
}

bool ProgramRun::IsScreenInStack(const char* name)
{
    return GetScreenManager().IsScreenInStackByName(name);
}
// The chapter is set first because the level number counts within it, from 0: (1, 0) is the first
// level of chapter 1.
void ProgramRun::StartCampaignLevel(int chapter, int level)
{
    MetaGame::Get().SetChapter(chapter);
    GameDirector::Get().StartLevel(level);
}

SOActor* ProgramRun::Hero()
{
    return GameDirector::Get().GetPlayerActor(0, false);
}

// True once the top screen has finished entering, is not leaving and is either practically opaque
// or accepts input during its fade. The 0.999 leaves room for float rounding.
bool ProgramRun::TopScreenReady()
{
    Screen* top = GetScreenManager().PeekScreen(0);
    return top != nullptr && top->enterDone && !top->leaving &&
           (top->alpha >= 0.999f || top->FadeLetsInputIn());
}

namespace
{
// The first visible match in the set's order wins. With no screen, no set or no match it returns
// false and leaves x and y as they were.
template <typename Match> bool FindOnTop(Match match, float* x, float* y)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    UISet* set = top != nullptr ? top->uiSet : nullptr;
    for (int i = 0; set != nullptr && i < set->comps.count; ++i)
    {
        UIComp* comp = set->comps[i];
        if (comp != nullptr && comp->IsVisible() && match(comp))
        {
            // The middle of its box: a check box, for one, is placed by its left edge.
            UIPoint centre = comp->GetCenter();
            *x = centre.x;
            *y = centre.y;
            return true;
        }
    }
    return false;
}
} // namespace

bool ProgramRun::FindTopComp(const char* name, float* x, float* y)
{
    return FindOnTop([&](UIComp* comp) { return comp->name.Equals(name); }, x, y);
}

// The text must match exactly, and only buttons count, so a plain label with the same words is
// passed over.
bool ProgramRun::FindTopButtonByText(const char* text, float* x, float* y)
{
    return FindOnTop([&](UIComp* comp)
                     { return comp->type == UICOMP_BUTTON && ScreenManager::GetCompText(comp).Equals(text); },
                     x, y);
}
} // namespace programtest
