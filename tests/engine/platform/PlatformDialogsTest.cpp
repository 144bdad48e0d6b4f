/*
 * Calls the platform dialogs by name through CVI_CallPlatformExtensionFunction, with a shell
 * script in the place of zenity or kdialog. Install() writes the script and puts its folder first
 * on PATH; a dialog call then runs it, and the test compares the returned text with the prepared
 * answer and reads the recorded arguments back through Argv() and HasArg(). PATH, the headless
 * override, the bundle directory and the URL launcher belong to the whole process, so they are set
 * back at the end. The plain tests further down cover native paths, file patterns and the mouse
 * delta without a dialog program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/PlatformDialogs.h"
#include "cv/PlatformLinux.h"
#include "cv/PlatformServices.h"

namespace
{
// A file that does not exist reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The stream is flushed and closed when the function returns, so a script written here is
    // complete before it is run.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fake dialog program first on PATH: it records its arguments (each ended by a zero byte) and the text of
// a --filename it was given, prints the chosen answer and exits with the chosen code.
class FakeDialogProgram : public ::testing::Test
{
  protected:
    // Shared with the script: it holds the program under bin, the prepared answer, the recorded
    // argv and the copied text in seen.
    TempDir dir;
    // PATH as it was before the test. Install() builds on this value and not on the current one,
    // so repeated installs do not pile up folders.
    std::string savedPath;

    void SetUp() override
    {
        const char* path = getenv("PATH");
        savedPath = path != nullptr ? path : "";
        // With 0 the calls go on to the program even on a machine without a display; with 1 they
        // answer null as in a headless run.
        CVI_PlatformOverrideDialogHeadless(0);
    }

    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        CVI_PlatformOverrideDialogHeadless(-1);
    }

    // May be called again within a test; the answer, the exit code and the script are then
    // replaced. The answer lies in its own file and is printed with cat, so its quotes, newlines
    // and backslashes need no escaping in the script.
    void Install(const char* program, const std::string& answer, int code)
    {
        WriteAll(dir.File("answer"), answer);
        std::string d = dir.path;
        // Each run empties argv first, so Argv() describes the latest run alone. Arguments end
        // with a zero byte because they may hold newlines but can't hold a zero. The --filename
        // text is copied during the run, since the caller removes that file afterwards.
        std::string script =
            "#!/bin/sh\n"
            ": > '" +
            d +
            "/argv'\n"
            "for a in \"$@\"; do\n"
            "  printf '%s\\0' \"$a\" >> '" +
            d +
            "/argv'\n"
            "  case \"$a\" in --filename=*) f=\"${a#--filename=}\"; [ -f \"$f\" ] && cat \"$f\" > '" +
            d +
            "/seen';; esac\n"
            "done\n"
            "cat '" +
            d +
            "/answer'\n"
            "exit " +
            std::to_string(code) + "\n";
        std::string bin = dir.File("bin");
        mkdir(bin.c_str(), 0755);
        std::string file = bin + "/" + program;
        WriteAll(file, script);
        // The stream creates the file without execute permission, and the program could not be
        // started without it.
        chmod(file.c_str(), 0755);
        // The saved PATH stays behind the new folder because the script itself needs cat.
        setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    }

    // Splits the record at its zero bytes, so empty arguments are kept: "a", zero, zero, "b", zero
    // gives "a", "" and "b". If no program ran, the file is missing and the list is empty.
    std::vector<std::string> Argv() const
    {
        std::string all = ReadAll(dir.File("argv"));
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t i = 0; i < all.size(); ++i)
        {
            if (all[i] == 0)
            {
                args.push_back(all.substr(start, i - start));
                start = i + 1;
            }
        }
        return args;
    }

    // Compares whole arguments, so one that was split or quoted differently on its way does not
    // match.
    bool HasArg(const std::string& arg) const
    {
        for (const std::string& a : Argv())
        {
            if (a == arg)
            {
                return true;
            }
        }
        return false;
    }
};

TEST_F(FakeDialogProgram, FileDialogsAnswerTheChosenPathWithoutItsNewline)
{
    Install("zenity", "/home/author/stages/new stage.xml\n", 0);
    const char* answer = CVI_CallPlatformExtensionFunction("SaveFileDialog", "Stage definitions xml");
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "/home/author/stages/new stage.xml");
    EXPECT_TRUE(HasArg("--file-selection"));
    EXPECT_TRUE(HasArg("--save"));
    EXPECT_TRUE(HasArg("--confirm-overwrite"));
    // The description names no pattern, so its last word "xml" supplies *.xml, written after the
    // bar behind the unchanged description.
    EXPECT_TRUE(HasArg("--file-filter=Stage definitions xml | *.xml"));

    const char* opened =
        CVI_CallPlatformExtensionFunction("OpenFileDialog", "Stage definitions (*.xml, *.nut)");
    ASSERT_NE(opened, nullptr);
    // Meaningful because the second run emptied the record of the first, which did hold --save.
    EXPECT_FALSE(HasArg("--save"));
    EXPECT_TRUE(HasArg("--file-filter=Stage definitions (*.xml, *.nut) | *.xml *.nut"));
}

TEST_F(FakeDialogProgram, FileInsideAnEngineRootIsAnsweredAsItsEnginePath)
{
    std::string savedBundle = CVI_GetBaseDirectory(0).CStr();
    std::string assets = dir.File("assets");
    CVI_SetBundleDirectory(assets.c_str());
    // The second case shares the root's text but not its folder: "assets-other" merely begins with
    // "assets", so a bare prefix comparison would wrongly turn it into an engine path. Paths
    // outside the root and relative ones come back unchanged.
    struct Case
    {
        std::string chosen;
        std::string answer;
    } cases[] = {
        {assets + "/data/stages/a b.xml", "res://data/stages/a b.xml"},
        {assets + "-other/a.xml", assets + "-other/a.xml"},
        {"/elsewhere/a.xml", "/elsewhere/a.xml"},
        {"relative/a.xml", "relative/a.xml"},
    };
    for (const Case& c : cases)
    {
        Install("zenity", c.chosen + "\n", 0);
        const char* answer = CVI_CallPlatformExtensionFunction("OpenFileDialog", "Actor (*.xml)");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(std::string(answer), c.answer);
    }
    EXPECT_TRUE(HasArg("--filename=" + assets + "/")) << "open dialogs start in the content folder";
    // An empty saved directory is put back as null, not as an empty path.
    CVI_SetBundleDirectory(savedBundle.empty() ? nullptr : savedBundle.c_str());
}

TEST_F(FakeDialogProgram, CancelAnswersNull)
{
    // The program prints text and still exits with 1, so the exit code decides and the output is
    // dropped.
    Install("zenity", "ignored\n", 1);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("OpenFileDialog", "Actor (*.xml)"), nullptr);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("EditValue: Component Text", "old"), nullptr);
}

TEST_F(FakeDialogProgram, TitleAndTextArriveAsOneArgumentEach)
{
    Install("zenity", "new text\n", 0);
    // Holds quotes, a variable, backticks, a pipe and a newline; a shell reading it unquoted would
    // split or expand it. The title gets the same test with its semicolon.
    const char* text = "it's \"quoted\"; rm -rf $HOME `x` | y && z\n second line";
    const char* answer = CVI_CallPlatformExtensionFunction("EditValue: Component Text; echo \"x\"", text);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "new text");
    EXPECT_TRUE(HasArg("--entry"));
    EXPECT_TRUE(HasArg("--title=Component Text; echo \"x\""));
    EXPECT_TRUE(HasArg(std::string("--entry-text=") + text));
    // The exact count shows that no piece of the title or text was split off into a further
    // argument.
    EXPECT_EQ(Argv().size(), 4u);
}

TEST_F(FakeDialogProgram, MultilineTextGoesThroughATemporaryFile)
{
    Install("zenity", "line 1\nline 2\n", 0);
    const char* answer = CVI_CallPlatformExtensionFunction("EditValueMultiline: script", "a\nb; c");
    ASSERT_NE(answer, nullptr);
    // Just the final newline is taken off; the one between the two lines belongs to the answer.
    EXPECT_STREQ(answer, "line 1\nline 2");
    EXPECT_TRUE(HasArg("--text-info"));
    EXPECT_TRUE(HasArg("--editable"));
    EXPECT_EQ(ReadAll(dir.File("seen")), "a\nb; c");
    for (const std::string& arg : Argv())
    {
        if (arg.rfind("--filename=", 0) == 0)
        {
            // The prefix "--filename=" is 11 characters long, so the rest is the path the program
            // was given.
            EXPECT_NE(access(arg.substr(11).c_str(), F_OK), 0) << "the text file is removed afterwards";
        }
    }
}

TEST_F(FakeDialogProgram, KdialogServesWhenZenityIsMissing)
{
    Install("kdialog", "typed\n", 0);
    const char* answer = CVI_CallPlatformExtensionFunction("EditValue: Number of simulation runs", "5");
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "typed");
    // The order matters, as kdialog reads the prompt and the initial value by position. The title
    // appears twice, once for the window and once as the prompt.
    std::vector<std::string> expected = {"--title", "Number of simulation runs", "--inputbox",
                                         "Number of simulation runs", "5"};
    EXPECT_EQ(Argv(), expected);
    CVI_CallPlatformExtensionFunction("SaveFileDialog", "Images (*.jpg, *.png)");
    EXPECT_TRUE(HasArg("--getsavefilename"));
    // The kdialog filter has the patterns before the bar and the description after it, the reverse
    // of the zenity one.
    EXPECT_TRUE(HasArg("*.jpg *.png|Images (*.jpg, *.png)"));
}

TEST_F(FakeDialogProgram, OversizedAnswerIsCapped)
{
    // The answer is longer than the cap and has no newline, so the length below comes from the cap
    // and not from trimming.
    Install("zenity", std::string(200000, 'a'), 0);
    const char* answer = CVI_CallPlatformExtensionFunction("EditValue: Component Name", "x");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(strlen(answer), static_cast<size_t>(kCVPlatformDialogAnswerCap));
}

TEST_F(FakeDialogProgram, NoProgramOrNoDisplayAnswersNullAndLogsOnce)
{
    LogCapture log;
    std::string empty = dir.File("empty");
    mkdir(empty.c_str(), 0755);
    // PATH is replaced, not extended, so neither dialog program can be found, even one installed
    // on the machine.
    setenv("PATH", empty.c_str(), 1);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("OpenFileDialog", "WAV files"), nullptr);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("EditValue: Component Text", "x"), nullptr);
    EXPECT_EQ(log.Count("No dialog program (zenity or kdialog) found: "), 1);

    Install("zenity", "answer\n", 0);
    CVI_PlatformOverrideDialogHeadless(1);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("SaveFileDialog", "Actor (*.xml)"), nullptr);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("SaveFileDialog", "Actor (*.xml)"), nullptr);
    // Two headless calls give one line, counted apart from the line about the missing program.
    EXPECT_EQ(log.Count("No display for a dialog (headless)"), 1);
    // The script creates argv as its first step, so a missing file proves that it was not started.
    EXPECT_EQ(access(dir.File("argv").c_str(), F_OK), -1) << "the program never ran";
}

// "DialogsAvailable" lets a tool offer its own picker where no dialog could be shown: "1" only with a dialog
// program and a window.
TEST_F(FakeDialogProgram, DialogsAreAvailableOnlyWithAProgramAndAWindow)
{
    std::string empty = dir.File("empty");
    mkdir(empty.c_str(), 0755);
    setenv("PATH", empty.c_str(), 1);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("DialogsAvailable", nullptr), nullptr);
    Install("kdialog", "", 0);
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("DialogsAvailable", nullptr), "1");
    CVI_PlatformOverrideDialogHeadless(1);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("DialogsAvailable", nullptr), nullptr);
    EXPECT_EQ(access(dir.File("argv").c_str(), F_OK), -1) << "asking shows no dialog";
}

// "GetNativeOSPath" gives the native path of an engine path inside its scheme root, nothing for a path that
// climbs out, has no scheme or is no valid path; "OpenURL" opens such a native path (an existing one inside
// an engine root) with the desktop's opener and refuses any other.
TEST(PlatformDialogs, NativePathsInsideTheRootsOnlyAndOnlyThoseOpen)
{
    TempDir dir;
    std::string savedBundle = CVI_GetBaseDirectory(0).CStr();
    std::string assets = dir.File("assets");
    // OpenURL needs a target that exists, so the folders are real. GetNativeOSPath does not: "a
    // b.xml" is never created and still gets its native path.
    mkdir(assets.c_str(), 0755);
    mkdir((assets + "/data").c_str(), 0755);
    CVI_SetBundleDirectory(assets.c_str());
    struct Case
    {
        const char* path;
        std::string native; // empty: null
    } cases[] = {
        {"res://data", assets + "/data"},
        {"res://data/a b.xml", assets + "/data/a b.xml"},
        {"res://data/../../x", ""},
        {"res://a//b", ""},
        {"data/a.xml", ""},
        {"/etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const char* native = CVI_CallPlatformExtensionFunction("GetNativeOSPath", c.path);
        EXPECT_EQ(native != nullptr ? std::string(native) : std::string(), c.native);
    }
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("GetNativeOSPath", nullptr), nullptr);

    // Static because the launcher is a lambda without captures, which can reach only variables
    // like these.
    static std::vector<std::string> opened;
    static bool starts = true;
    opened.clear();
    CVI_PlatformSetURLLauncher(
        [](const char* target)
        {
            opened.push_back(target);
            return starts;
        });
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("OpenURL", (assets + "/data").c_str()), "OK");
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("OpenURL", (assets + "/data/missing.xml").c_str()), nullptr);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("OpenURL", "/etc"), nullptr);
    // This folder exists, but its ".." steps lead out of the assets root, so it is refused.
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("OpenURL", (assets + "/data/../..").c_str()), nullptr);
    starts = false;
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("OpenURL", (assets + "/data").c_str()), nullptr);
    CVI_PlatformSetURLLauncher(nullptr);
    // The launcher saw both calls for the allowed folder, including the one it failed to start,
    // and none of the three refused targets.
    EXPECT_EQ(opened, (std::vector<std::string>{assets + "/data", assets + "/data"}));
    CVI_SetBundleDirectory(savedBundle.empty() ? nullptr : savedBundle.c_str());
}

TEST(PlatformDialogs, PatternsReadFromTheDescription)
{
    // A missing star is added (".model" gives "*.model"), and capitals become small ("WAV files"
    // gives "*.wav"). "Files" alone and "*.*" yield no pattern.
    struct Case
    {
        const char* description;
        const char* patterns;
    } cases[] = {
        {"Stage definitions (*.xml, *.nut)", "*.xml *.nut"},
        {"Actor (*.xml)", "*.xml"},
        {"Images (*.jpg, *.png)", "*.jpg *.png"},
        {"Models (.model, .xml)", "*.model *.xml"},
        {"Stage definitions xml", "*.xml"},
        {"WAV files", "*.wav"},
        {"Squirrel scripts (*.nut)", "*.nut"},
        {"Files", ""},
        {"*.* everything", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(CVI_PlatformDialogPatterns(c.description).CStr(), c.patterns) << c.description;
    }
    EXPECT_STREQ(CVI_PlatformDialogPatterns(nullptr).CStr(), "");
}

TEST(PlatformDialogs, OtherNamesAreNotDialogs)
{
    bool handled = true;
    // "EditValues" begins like the "EditValue: " dialog but lacks its colon. As a cancelled dialog
    // also answers null, handled is what tells the two apart; it starts as true so that the call
    // has to clear it.
    EXPECT_EQ(CVI_PlatformDialogExtension("EditValues", "x", &handled), nullptr);
    EXPECT_FALSE(handled);
}

TEST(PlatformDialogs, ReadMouseDeltaWithoutAWindowGivesZeros)
{
    // Both slots start with nonzero values, so the zeros read below must have been written by the
    // call.
    CV_Core_SetKeyState(508, 77);
    CV_Core_SetKeyState(509, static_cast<uint32_t>(-12));
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("ReadMouseDelta", nullptr), "OK");
    EXPECT_EQ(CV_Core_GetKeyState(508), 0u);
    EXPECT_EQ(CV_Core_GetKeyState(509), 0u);
}
} // namespace
