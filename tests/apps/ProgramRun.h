// The game as the executable runs it (the same options, shell, engine and layer wiring), headless in the test
// process on the shipped content, with a fresh user folder. Input goes through the shell's SDL mapping, the
// way a window's mouse and keys reach the engine. ctest runs each test in a process of its own; a program
// started again in the same process starts clean (ProgramRun.ASecondStartInTheSameProcessPlaysALevel).
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

class SOActor;

namespace programtest
{
// The options a run in developer mode (the tools, the console, the developer keys) is started with.
std::vector<std::string> DeveloperModeArgs();

// Writes a file of the running game's user folder (a res:// or user path), making its folders first; a folder
// that cannot be made fails the test.
void WriteUserFile(const std::string& path, const std::string& text);

class ProgramRun
{
  public:
    // extraArgs are command-line options beside --headless, --res and --user-base (a --res of their own takes
    // the place of the shipped content). The shipped content is a player's build: a test of the developer's
    // tools, cheats, console or keys passes {"--developer"}.
    explicit ProgramRun(std::vector<std::string> extraArgs = {});
    ~ProgramRun();

    // A run draws thin (CVI_SetThinDrawing: every draw call made, next to nothing rasterised) unless the test
    // reads pixels of its frames: such a test calls this before its run, and the run draws in full. Reading
    // pixels of a thin-drawn frame fails. It is for the whole run: some pictures are drawn once into textures
    // (the stage's baked ground), so frames drawn in full late in a thin run still show them blank. A run
    // with --screenshot draws in full by itself.
    void DrawInFull() { fullDrawing = true; }

    // Runs the game; step is called after every frame with its number and stops the run by returning false.
    // The run also ends after maxFrames frames. Returns the exit code of the run.
    int Run(const std::function<bool(int frame)>& step, int maxFrames = 20000);

    // Runs the game into the first campaign level; step is called after every frame once the hero is there,
    // with the frame number counted from that frame (1 first). Returns the exit code of the run.
    int RunInLevel(const std::function<bool(int levelFrame)>& step, int maxFrames = 20000);

    const std::string& UserBase() const { return userBase; }
    // Every line of the run's log files.
    std::vector<std::string> LogLines() const;

    // Pointer 0 (the mouse) in screen pixels, and keys by SDL key code.
    void MouseMove(float x, float y);
    void MouseDown(float x, float y);
    void MouseUp(float x, float y);
    // Any of the mouse's buttons (SDL_BUTTON_LEFT, _MIDDLE, _RIGHT, _X1 ...) pressed or let go at a point.
    void MouseButton(Uint8 button, bool down, float x, float y);
    // Wheel notches with the mouse at a point (positive: away from the user).
    void MouseWheel(float x, float y, int steps);
    // A finger on a touch screen (SDL_FINGERDOWN, SDL_FINGERMOTION or SDL_FINGERUP) at screen pixels.
    void Finger(Uint32 type, int64_t id, float x, float y);
    void KeyDown(SDL_Keycode key);
    void KeyUp(SDL_Keycode key);
    void Text(const char* text);
    // A window event (SDL_WINDOWEVENT_FOCUS_LOST, _MINIMIZED ...) as the shell's life-cycle handling takes
    // it.
    void Window(Uint8 windowEvent);

    // A virtual game controller plugged in (SDL's virtual joystick, opened by the shell's controller code):
    // the shell's poll reads it after every frame, as it reads a real pad. Returns the pad's index, or -1.
    int AttachGamepad();
    void GamepadButton(int pad, SDL_GameControllerButton button, bool down);
    // An axis from -1 to 1 (triggers 0 to 1); y axes point down, as SDL's do.
    void GamepadAxis(int pad, SDL_GameControllerAxis axis, float value);

    // The name of the screen on top of the screen manager's stack (empty when none).
    static std::string TopScreenName();
    static bool IsScreenInStack(const char* name);
    // The top screen has finished entering and takes input.
    static bool TopScreenReady();
    // The centre in screen pixels of a visible component of the top screen, found by name or, for a button,
    // by its text; false when there is none.
    static bool FindTopComp(const char* name, float* x, float* y);
    static bool FindTopButtonByText(const char* text, float* x, float* y);

    // Starts a campaign level the way the world map's Play does for a level without an intro: the chapter
    // chosen, then the director's start. Call it from a step once the menus (or the intro) are on top.
    static void StartCampaignLevel(int chapter, int level);
    // Player 0's hero in the running level (not the mech), or null before it has spawned.
    static SOActor* Hero();

  private:
    void Send(const SDL_Event& event);
    void DetachGamepads();

    std::string userBase;
    std::vector<std::string> args;
    std::vector<int> virtualPads;
    bool fullDrawing = false;
};

// For the pixel readers of the tests: true while the frames are drawn in full; otherwise it fails the test,
// saying its run wants DrawInFull().
bool FramesDrawnInFull();
} // namespace programtest
