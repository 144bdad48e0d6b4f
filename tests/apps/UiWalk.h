// Walks the game's menus the way a player does: from the main menu it presses every visible button of every
// screen it reaches (pointer events through the shell), and checks each press: it leads to another screen or
// changes the screen, no popup and no "doesn't exist" / "not found" log line follows, the screen it led to
// can be left back to where it came from (Esc, or the screen's own back button), and no interactive component
// of a screen overlaps another or leaves the 1280x720 screen. A press that starts a level is followed into
// the level, which is left through its pause menu; the walk then finds its way back through the menus.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ProgramRun.h"

class Screen;

namespace programtest
{
class UiWalk
{
  public:
    struct Options
    {
        // Buttons pressed from the main menu to reach the screen the walk starts from.
        std::vector<std::string> path;
        // How many screens below that one are walked.
        int depth = 2;
        // The run's developer mode, which the walk checks: a developer's walk runs ProgramRun({"--developer"}).
        bool developerMode = true;
        // "Screen/button" (or "Screen/*") the walk never presses, with the reason.
        std::map<std::string, std::string> skip;
        // Buttons (by name, on any screen) whose press may show no change, with the reason.
        std::map<std::string, std::string> quiet;
        // Presses expected to fail today, with the reason; each must still fail (so the list empties).
        std::map<std::string, std::string> pending;
        // Components (by name, on any screen) that must stay inside the screen whenever a press shows them.
        std::vector<std::string> onScreen;
        // Set up the profile (a returning player) once it exists, before the main menu is walked.
        std::function<void()> prepare;
    };

    UiWalk(ProgramRun& run, Options options);

    // Runs the game and the walk; false when the walk did not finish within the frame budget.
    bool Run(int maxFrames);

    // What went wrong, one line each ("Screen/button: ...").
    std::vector<std::string> findings;
    // Every "Screen/button -> result" the walk saw.
    std::vector<std::string> presses;
    // What the pending presses met (expected for now).
    std::vector<std::string> pendingFindings;
    // The pending presses that did not fail.
    std::vector<std::string> pendingThatWork;
    std::set<std::string> screensSeen;

  private:
    using Task = std::function<bool(int frame)>;

    // Tasks run one after another, each for as many frames as it returns false.
    void Then(std::vector<Task> tasks);
    Task Wait(int frames);
    Task WaitStable();
    Task Press(const std::string& screen, const std::string& button);
    Task Key(int key);
    Task Visit(const std::vector<std::string>& path, int depth);
    Task TryButton(const std::vector<std::string>& path, const std::string& screen, const std::string& button,
                   int depth);
    Task Restore(const std::vector<std::string>& path);
    Task LeaveLevel(const std::string& where);

    void CheckLayout(const std::string& screen);
    void CheckShown(const std::string& key);
    void CheckLog(const std::string& where);
    bool Step(int frame);

    ProgramRun& run;
    Options options;
    std::deque<Task> tasks;
    size_t logLinesSeen = 0;
    bool ready = false;
    bool done = false;
    std::set<std::string> laidOut;
    std::map<std::string, std::vector<std::string>> pathTo;
};

// A player's click on the mouse: Begin presses at a point, Step lets go three frames later (and marks the
// top screen's rest as broken, since the press may change it). Step is true while a click is under way,
// including the frame it lets go in (then *released is set).
struct HeldClick
{
    void Begin(ProgramRun& run, float x, float y, int frame);
    bool Step(ProgramRun& run, int frame, int* rest, bool* released = nullptr);

    int pressedAt = -1;
    float x = 0.0f;
    float y = 0.0f;
};

// The names of the screens on the stack, top first.
std::vector<std::string> ScreenStack();
// Whether the top screen is at rest: faded in, not leaving, no transition playing.
bool TopAtRest();
// What is wrong with the layout of a screen's controls as shown now, one line each: "name: leaves the screen
// (...)", "name: no scrolling of field shows it" or "a: overlaps b (...)". A scrolling field's clipped rows
// count where they show; its rows must stand apart wherever it is scrolled.
std::vector<std::string> LayoutFaults(Screen* screen);
// The buttons a player can press on a screen now that show neither a text, an icon nor a picture of their
// own (only the plain button frame, or nothing), by name. A custom-drawn button counts as blank when the
// screen's own drawing of it (its code and its UI file's script) puts nothing on it either.
std::vector<std::string> BlankButtons(Screen* screen);
// The centre of a control a player can press on the top screen now; false when there is none by that name.
bool ControlCentre(const std::string& name, float* x, float* y);
// How many pixels of the frame just drawn, in a box of the screen (top-left x, y; w x h), are brighter than
// level (the mean of red, green and blue, 0..255); -1 when the frame cannot be read.
int BrightPixels(float x, float y, float w, float h, int level);
} // namespace programtest
