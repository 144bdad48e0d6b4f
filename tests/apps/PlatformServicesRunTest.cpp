// The platform's services in the running game: an achievement unlocked in a level is on the achievements
// screen after a restart, two games on one user folder see each other's cloud writes, a local notification
// reaches a desktop notification service (or is said to have none), and a post and a mail request end with
// their events. Each game run is a child process, so that a restart is a new process on the same folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "ProgramRun.h"
#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "cv/OnlineServices.h"
#include "cv/ProgramConfig.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "scripting/SquirrelManager.h"
#include "ui/UICompTextbox.h"

using programtest::ProgramRun;

namespace
{
// Runs body in a child process and gives its exit code (-1 when it did not exit).
pid_t StartChild(const std::function<int()>& body)
{
    // Text still waiting in stdio buffers is written out before the fork. The child would
    // otherwise inherit a copy of it and the same output could appear twice.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0)
    {
        // _exit skips static destructors and exit handlers, and keeps the child from returning
        // into the test runner. Just the low 8 bits of the result reach the parent, so bodies
        // return small codes such as 0, 7 or 10. Nothing is flushed here, so a body has to close
        // its own files before it returns.
        _exit(body());
    }
    return child;
}

// Blocks until that child ends. A failed fork, a failed wait and a death by signal all give -1,
// which no exit code (0 to 255) can equal, so a crash is never taken for a result.
int WaitChild(pid_t child)
{
    int status = 0;
    // The sign is tested first because waitpid(-1) means "any child" and could reap a different
    // one.
    if (child < 0 || waitpid(child, &status, 0) != child)
    {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The body works on the child's copy of memory. What it assigns to captured variables is lost to
// the caller, so results come back as the exit code or through files in the user folder. A gtest
// expectation failing inside the body would not count in the parent either.
int InChild(const std::function<int()>& body)
{
    return WaitChild(StartChild(body));
}

// stat does not open the path, so this also answers for the bus socket that WaitFor polls.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A missing file reads as an empty string, which lets callers poll for contents before the file
// has been created.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A missing screen or text box gives "", so a row that is absent fails a comparison with its
// expected text instead of crashing the child.
std::string CompText(const char* name)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    UICompTextbox* box = top != nullptr ? top->GetComp<UICompTextbox>(name) : nullptr;
    return box != nullptr ? box->text.CStr() : "";
}

// A click of pointer 0 at a point of the 1280x720 screen.
void Click(ProgramRun& run, float x, float y)
{
    run.MouseMove(x, y);
    run.MouseDown(x, y);
    run.MouseUp(x, y);
}

// A click on the centre of a component of the top screen (the layout may move); false without it.
bool ClickComp(ProgramRun& run, const char* name)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    UIComp* comp = top != nullptr ? top->GetComp(name) : nullptr;
    if (comp == nullptr)
    {
        return false;
    }
    const UIPoint centre = comp->GetCenter();
    Click(run, centre.x, centre.y);
    return true;
}

void Key(ProgramRun& run, SDL_Keycode key)
{
    run.KeyDown(key);
    run.KeyUp(key);
}

// Without a main VM this is false and nothing is executed; the null test has to stay on the left
// of the &&.
bool RunScript(const char* code)
{
    SquirrelManager& scripts = GetSquirrelManager();
    return scripts.GetMainVM() != nullptr && scripts.ExecString(scripts.GetMainVM(), code);
}
} // namespace

TEST(PlatformServicesRun, AnAchievementUnlockedInALevelIsOnTheDashboardAfterARestart)
{
    ProgramRun run;
    // First run: into the first level, where a script unlocks an achievement.
    const int first = InChild(
        [&]
        {
            // Moves from 0 to 1 when Play is clicked and to 2 when the script has run; 7 and 9 are
            // dead ends. The callback returns true to go on, so "phase <= 1" stops the run at once
            // on success and on either failure.
            int phase = 0;
            int code = run.Run(
                [&](int)
                {
                    const std::string top = ProgramRun::TopScreenName();
                    if (phase == 0 && top == "MainMenu")
                    {
                        phase = ClickComp(run, "Play") ? 1 : 7;
                    }
                    else if (phase == 1 && ProgramRun::IsScreenInStack("Stage"))
                    {
                        phase = RunScript("Achievements_UnlockAchievement(\"CRAB_CRUSHER\");") ? 2 : 9;
                    }
                    return phase <= 1;
                },
                6000);
            // A run that failed reports 10 whatever phase it had reached, so a late failure cannot
            // pass as 2.
            return code != 0 ? 10 : phase;
        });
    ASSERT_EQ(first, 2) << "0/1: no level reached, 7: no Play button, 9: the script did not run, 10: the run "
                           "failed";
    // The tabs are part of the search: the one after 100 keeps a value such as 1000 from matching.
    EXPECT_NE(ReadFile(run.UserBase() + "/achievements.txt").find("emberline.CRAB_CRUSHER\t100\t"),
              std::string::npos);

    // Second run: the main menu's button opens the dashboard, which shows it unlocked with its time; Escape
    // goes back.
    const int second = InChild(
        [&]
        {
            // Counts 0, 1, 2, 3 on the way to the dashboard and back. The run stops at 3 or above,
            // so 7 and 8 end it too.
            int phase = 0;
            int code = run.Run(
                [&](int frame)
                {
                    const std::string top = ProgramRun::TopScreenName();
                    if (phase == 0 && top == "MainMenu")
                    {
                        // The component is called GooglePlayGames, but the screen awaited after
                        // the click is "Achievements".
                        phase = ClickComp(run, "GooglePlayGames") ? 1 : 7;
                    }
                    else if (phase == 1 && top == "Achievements")
                    {
                        // Rows are found by position, so a change in the order of the achievements
                        // moves these indices. The state is compared by its beginning alone, since
                        // a time that differs on each run follows: "Unlocked 20" covers any year
                        // from 2000 to 2099. Row 0 must still say "0%", which shows that the
                        // unlock did not spill over to another row.
                        const bool shown =
                            CompText("name_3") == "Crab Crusher" && CompText("desc_3") == "Kill 200 crabs" &&
                            CompText("state_3").rfind("Unlocked 20", 0) == 0 && CompText("state_0") == "0%";
                        if (!shown)
                        {
                            // The exit code 8 can only say that a row is wrong, so the texts
                            // themselves go to stderr from the child.
                            fprintf(stderr, "rows: '%s' '%s' '%s' '%s'\n", CompText("name_3").c_str(),
                                    CompText("desc_3").c_str(), CompText("state_3").c_str(),
                                    CompText("state_0").c_str());
                        }
                        Key(run, SDLK_ESCAPE);
                        phase = shown ? 2 : 8;
                    }
                    else if (phase == 2 && top == "MainMenu")
                    {
                        phase = 3;
                    }
                    else if (phase == 2 && top == "Achievements" && frame % 30 == 0)
                    {
                        // The first key of a session may only switch keyboard navigation on.
                        Key(run, SDLK_ESCAPE);
                    }
                    return phase < 3;
                },
                3000);
            return code != 0 ? 10 : phase;
        });
    EXPECT_EQ(second, 3) << "0: no menu, 7: no Achievements button, 1: no dashboard, 8: the row is wrong, 2: "
                            "Escape did not go back";
}

// Two games on one user folder: the second sees the first's write announced (event 41) and reads it.
TEST(PlatformServicesRun, TwoGamesOnOneUserFolderSeeEachOthersCloudWrites)
{
    ProgramRun run;
    // Two marker files order the processes. The writer holds back until the reader's game is at
    // frame 5, so that the write happens under a running reader. If the value were there from the
    // start, the reader could find it without any change being noticed, and the log line expected
    // below would not be tested.
    const std::string ready = run.UserBase() + "/reader-ready";
    const std::string written = run.UserBase() + "/writer-done";
    // StartChild is used here instead of InChild because the two games have to overlap; waiting
    // comes after both are started.
    const pid_t reader = StartChild(
        [&]
        {
            bool seen = false;
            int code = run.Run(
                [&](int frame)
                {
                    if (frame == 5)
                    {
                        std::ofstream(ready) << "1";
                    }
                    cv_api_t* api = CVI_GetApi();
                    // Polled on each frame. Null means there is no value yet; a buffer that is
                    // returned has to be given back with FreeByteBuffer, after the comparison.
                    cv_byte_buffer_t* value = api->cloud->ReadData("shared/key");
                    if (value != nullptr)
                    {
                        // The size is compared first, so memcmp never reads past a shorter value.
                        seen = value->size == 5 && memcmp(value->data, "hello", 5) == 0;
                        api->FreeByteBuffer(value);
                    }
                    return !seen;
                },
                4000);
            return code != 0 ? 10 : (seen ? 0 : 1);
        });
    const pid_t writer = StartChild(
        [&]
        {
            // Waits at most 6000 x 10 ms, about a minute, and then goes on without the marker, so
            // a reader that never starts cannot hang the test.
            for (int i = 0; i < 6000 && !Exists(ready); ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            int code = run.Run(
                [&](int frame)
                {
                    if (frame == 3)
                    {
                        CVI_GetApi()->cloud->WriteData("shared/key", "hello", 5);
                        std::ofstream(written) << "1";
                    }
                    return frame < 5;
                },
                100);
            return code;
        });
    // EXPECT rather than ASSERT, so that the reader is still waited for when the writer fails.
    EXPECT_EQ(WaitChild(writer), 0);
    EXPECT_EQ(WaitChild(reader), 0) << "1: the write was never seen";
    EXPECT_TRUE(Exists(written));
    const std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(HasLine(lines, "Cloud data was changed by another process."));
    EXPECT_TRUE(HasLine(lines, "Using Cloud implementation from module 'Linux'"));
}

namespace
{
// A program started with an argument vector and the environment given on top of this one's.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0)
    {
        // Set after the fork, so the test process and its later children keep their own
        // environment.
        for (const auto& [name, value] : env)
        {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv)
        {
            // The pointers refer to the strings in argv, which outlive the exec call. The cast is
            // needed because execvp takes non-const pointers, though it does not alter the text.
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        // Returns only on failure, and 127 is the shell's code for a command that was not found.
        // The caller still gets a valid pid in that case and notices through WaitFor running out.
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

// The guard matters: kill with -1 would signal every process the user may signal, and with 0 the
// test's own process group. Waiting afterwards leaves no zombie behind.
void Stop(pid_t child)
{
    if (child > 0)
    {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
}

// Gives up after 1000 x 10 ms, about 10 seconds. The last check also catches a file that appeared
// during the final sleep.
bool WaitFor(const std::string& path)
{
    for (int i = 0; i < 1000 && !Exists(path); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Exists(path);
}

int CountLines(const std::vector<std::string>& lines, const std::string& text)
{
    return (int)std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Schedules "comeback" due in 2 s (twice: the second is refused) and runs until the wanted file holds a line,
// or, without one, until 4 s after scheduling.
int RunWithNotification(ProgramRun& run, const std::string& wanted, const std::string& bus)
{
    return InChild(
        [&]
        {
            // Has to come before the run, so that the game sees this bus address from its start.
            setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
            auto scheduled = std::chrono::steady_clock::now();
            bool done = false;
            int code = run.Run(
                [&](int frame)
                {
                    if (frame == 3)
                    {
                        // The fields are parted by semicolons. This request ends up as "Emberline:
                        // Play|Come back!" at the service, and its last field as "after 2 seconds"
                        // in the log.
                        CV_Core_CallExtension("SetLocalNotification", "comeback;Come back!;Play;2");
                        // Same id, other text and an earlier due time: were it accepted, "Again?"
                        // would show up in the service's file.
                        CV_Core_CallExtension("SetLocalNotification", "comeback;Again?;Play;1");
                        scheduled = std::chrono::steady_clock::now();
                    }
                    if (frame > 3 && !wanted.empty())
                    {
                        // Waiting for the newline avoids stopping on a line that is only half
                        // written.
                        done = ReadFile(wanted).find('\n') != std::string::npos;
                    }
                    else if (frame > 3)
                    {
                        // Twice the 2 s delay, so the due time has passed before the run ends and
                        // a missing "shown" line means something.
                        done = std::chrono::steady_clock::now() - scheduled > std::chrono::seconds(4);
                    }
                    return !done;
                },
                20000);
            return code != 0 ? 10 : (done ? 0 : 1);
        });
}

bool HaveNotificationBus()
{
    return access("/usr/bin/dbus-daemon", X_OK) == 0 &&
           system("/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' "
                  ">/dev/null 2>&1") == 0;
}
} // namespace

TEST(PlatformServicesRun, ALocalNotificationReachesTheDesktopNotificationServiceWhenDue)
{
    if (!HaveNotificationBus())
    {
        GTEST_SKIP()
            << "dbus-daemon or python3 with dbus and gi is not installed: no notification service to "
               "start";
    }
    ProgramRun run;
    const std::string socket = run.UserBase() + "/bus";
    const std::string bus = "unix:path=" + socket;
    const pid_t daemon = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + bus}, {});
    ASSERT_TRUE(WaitFor(socket));
    const std::string shown = run.UserBase() + "/notifications.txt";
    const std::string ready = run.UserBase() + "/server-ready";
    const pid_t server =
        Spawn({"/usr/bin/python3", std::string(CV_TEST_DATA_DIR) + "/services/notification_server.py", shown,
               ready},
              {{"DBUS_SESSION_BUS_ADDRESS", bus}});
    // The result is kept and asserted after both processes have been stopped, so a service that
    // fails to start leaves neither running. The game is not run in that case and the code is -2.
    const bool serving = WaitFor(ready);
    const int code = serving ? RunWithNotification(run, shown, bus) : -2;
    Stop(server);
    Stop(daemon);
    ASSERT_TRUE(serving) << "the test's notification service did not start";
    EXPECT_EQ(code, 0) << "1: nothing arrived at the service";
    // The whole file is compared, so a second or a different notification fails as well.
    EXPECT_EQ(ReadFile(shown), "Emberline: Play|Come back!\n");
    const std::vector<std::string> lines = run.LogLines();
    EXPECT_EQ(CountLines(lines, "Local notification comeback will fire after 2 seconds"), 1);
    EXPECT_EQ(CountLines(lines, "Local notification comeback already exists: Not setting it"), 1);
    EXPECT_EQ(CountLines(lines, "Local notification comeback shown."), 1);
}

TEST(PlatformServicesRun, WithoutANotificationServiceNothingIsShownAndTheLogSaysSoOnce)
{
    ProgramRun run;
    // Nothing creates this socket, so there is no bus to connect to. The empty wanted path selects
    // the fixed 4 s run.
    EXPECT_EQ(RunWithNotification(run, "", "unix:path=" + run.UserBase() + "/no-bus"), 0);
    const std::vector<std::string> lines = run.LogLines();
    // Which of the two messages appears depends on the machine, so their counts are added. A sum
    // of 1 accepts either one, but not both and not a repeat.
    const int unavailable = CountLines(lines, "No desktop notification service is running") +
                            CountLines(lines, "libnotify is not installed");
    EXPECT_EQ(unavailable, 1);
    EXPECT_EQ(CountLines(lines, "Local notification comeback shown."), 0);
}

namespace
{
// What the game's event dispatch handed the service result and social data handlers.
std::vector<std::string> s_results;
// The handlers that were installed before the recording ones. Each recorder passes its event on to
// them, so the game still reacts as usual.
void (*s_nextResult)(cv_event_t*) = nullptr;
void (*s_nextSocial)(cv_event_t*) = nullptr;

std::string EventText(const cv_event_t* event, int offset)
{
    const char* text = CV_EventGet<const char*>(event, offset);
    return text != nullptr ? text : "(null)";
}

// Records named messages only, for example "MAIL_APP SAVED", but hands every event on.
void RecordResult(cv_event_t* event)
{
    if (event->type == CV_EVENT_NAMED_MESSAGE)
    {
        s_results.push_back(EventText(event, CV_EVENT_AT_POINTER_1) + " " +
                            EventText(event, CV_EVENT_AT_POINTER_2));
    }
    if (s_nextResult != nullptr)
    {
        s_nextResult(event);
    }
}

// The event's type number leads the line, so a post's end reads "36 Facebook POST_OK".
void RecordSocial(cv_event_t* event)
{
    s_results.push_back(std::to_string(event->type) + " " + EventText(event, CV_EVENT_AT_POINTER_1) + " " +
                        EventText(event, CV_EVENT_AT_POINTER_2));
    if (s_nextSocial != nullptr)
    {
        s_nextSocial(event);
    }
}
} // namespace

// The game's share and mail requests, made as the game makes them (extension functions), end with their
// events in the game's event dispatch: the post's text is on the clipboard, the mail went to xdg-email (a
// stand-in first on PATH) as its fields.
TEST(PlatformServicesRun, APostAndAMailRequestEachEndWithTheirEvent)
{
    ProgramRun run;
    const std::string bin = run.UserBase() + "/bin";
    mkdir(bin.c_str(), 0755);
    const std::string arguments = run.UserBase() + "/mail-arguments.txt";
    {
        // The inner scope closes the file before it is made executable and run; Linux refuses to
        // execute a file that is still open for writing.
        std::ofstream script(bin + "/xdg-email");
        // Writes each argument on a line of its own; the quoted "$@" keeps an argument with spaces
        // in one piece.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << arguments << "\"\n";
    }
    ASSERT_EQ(chmod((bin + "/xdg-email").c_str(), 0755), 0);
    const std::string report = run.UserBase() + "/events.txt";
    const int code = InChild(
        [&]
        {
            // The folder goes in front of the old PATH, so this xdg-email is found before an
            // installed one.
            setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
            std::string clipboard;
            bool done = false;
            int result = run.Run(
                [&](int frame)
                {
                    if (frame == 3)
                    {
                        ScreenManagerServices& services = ScreenManager_Services();
                        // The old handlers are saved first, then replaced, and only then are the
                        // requests made, so an event raised during a request is recorded too.
                        s_nextResult = services.serviceResultEvent;
                        s_nextSocial = services.socialDataEvent;
                        services.serviceResultEvent = RecordResult;
                        services.socialDataEvent = RecordSocial;
                        CV_Core_CallExtension("Facebook_Post", "I held the line!;https://example.org/");
                        const char* text = CV_Core_CallExtension("Clipboard_GetText", nullptr);
                        // Copied at once into a string of the test's own, with null read as empty.
                        clipboard = text != nullptr ? text : "";
                        CV_Core_CallExtension("OpenURL",
                                              "mailto:friend@example.org?subject=Emberline&body=Join");
                    }
                    // Looks at the start of each line; the space in "36 " keeps a type such as 360
                    // from counting.
                    done =
                        std::count_if(s_results.begin(), s_results.end(),
                                      [](const std::string& line) {
                                          return line.rfind("MAIL_APP", 0) == 0 || line.rfind("36 ", 0) == 0;
                                      }) == 2;
                    return !done;
                },
                3000);
            // The recorded lines exist only in the child, so they reach the parent through this
            // file. The stream is closed when the body returns, ahead of _exit.
            std::ofstream out(report);
            out << "clipboard " << clipboard << "\n";
            for (const std::string& line : s_results)
            {
                out << line << "\n";
            }
            return result != 0 ? 10 : (done ? 0 : 1);
        });
    EXPECT_EQ(code, 0) << "1: an event never arrived\n" << ReadFile(report);
    const std::string events = ReadFile(report);
    EXPECT_NE(events.find("clipboard I held the line! https://example.org/\n"), std::string::npos) << events;
    EXPECT_NE(events.find("36 Facebook POST_OK\n"), std::string::npos) << events;
    EXPECT_NE(events.find("MAIL_APP SAVED\n"), std::string::npos) << events;
    // The link's subject and body arrive as options with their values, and the address comes last.
    EXPECT_EQ(ReadFile(arguments), "--subject\nEmberline\n--body\nJoin\nfriend@example.org\n");
}
