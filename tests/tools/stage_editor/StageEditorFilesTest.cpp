// File commands: names from the platform dialog, saving as, the commands without a platform dialog and the
// console notice of a save.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../game/world/StageFileTestSupport.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "stage_editor/StageEditorFiles.h"

namespace
{
using namespace StageEditorFiles;

TEST(StageEditorFilesNames, DialogAnswersBecomeStageAndTrackNames)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // The data prefix goes only when it is there, so applying the rule to an already stripped name
    // changes nothing. Null gives an empty text.
    for (Case c : {Case{"res://data/stages/a.xml", "stages/a.xml"}, Case{"stages/a.xml", "stages/a.xml"},
                   Case{nullptr, ""}})
    {
        EXPECT_EQ(std::string(StripDataPrefix(c.in).CStr()), c.out);
    }
    // A track name has neither the data folder, in either of its two spellings, nor the file
    // extension. The dot in "music/a.b/theme" belongs to a folder, so nothing may be cut off
    // there.
    for (Case c :
         {Case{"res://data-src/music/theme.mp3", "music/theme"}, Case{"music/theme", "music/theme"},
          Case{"res://data/music/a.b/theme", "music/a.b/theme"}, Case{"res://data/music/x.wav", "music/x"}})
    {
        EXPECT_EQ(std::string(MusicTrackFromPath(c.in).CStr()), c.out);
    }
    // ".xml" is added to a bare name. A name that already contains it stays as it is, even with
    // more text behind it, as "stages/test.xml.bak" shows.
    for (Case c : {Case{"stages/test", "stages/test.xml"}, Case{"stages/test.xml.bak", "stages/test.xml.bak"},
                   Case{"stages/test.xml", "stages/test.xml"}})
    {
        EXPECT_EQ(std::string(SaveAsFileName(c.in).CStr()), c.out);
    }
}

TEST(StageEditorFilesNames, CameraPreviewsAndBrushButtonsNameTheirFiles)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Only a lower-case ".png" or ".jpg" at the end is accepted as it stands; "shots/a.PNG" gets a
    // second extension. "a.p" and "abc" are shorter than an extension, so a comparison of the last
    // four characters must not begin before the text.
    for (Case c : {Case{"shots/a.png", "shots/a.png"}, Case{"shots/a.jpg", "shots/a.jpg"},
                   Case{"shots/a.PNG", "shots/a.PNG.jpg"}, Case{"a.p", "a.p.jpg"}, Case{"abc", "abc.jpg"}})
    {
        EXPECT_EQ(std::string(CameraPreviewFileName(c.in).CStr()), c.out);
    }
    // The brush name lies between the first underscore and the next one, so "rock_edge" yields
    // "rock". A button name without an underscore yields an empty text.
    for (Case c : {Case{"SetGroundTileBrush_grass", "grass"}, Case{"SetGroundTileBrush_rock_edge", "rock"},
                   Case{"SetGroundTileBrush", ""}})
    {
        EXPECT_EQ(std::string(GroundBrushNameFromButton(c.in).CStr()), c.out);
    }
}

class StageEditorFilesTest : public StageFileFixture
{
  protected:
    // The base fixture is set up before its stage is used. A failed Init here keeps the test body
    // from running.
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    }
};

// Collects what the hooks report. The lambdas installed below capture nothing, so they reach the
// list through this function; it outlives a single test and has to be cleared before use.
std::vector<std::string>& PickersOpened()
{
    static std::vector<std::string> opened;
    return opened;
}

// SHIFT asks the desktop's dialog; without one the game's own picker opens in its place (a command that did
// nothing at all without zenity or kdialog before) and the stage is only changed once a file is picked.
TEST_F(StageEditorFilesTest, WithoutAPlatformDialogTheShiftCommandsOpenTheGamesPickerAndChangeNothingYet)
{
    // The hooks are global, so they are copied here and put back before the results are compared.
    // The calls in between use EXPECT, which does not leave the test early, so the restore is
    // reached.
    EmberlineScreenHooks saved = GetEmberlineHooks().screens;
    PickersOpened().clear();
    GetEmberlineHooks().screens.SendScreenMessage = [](const char* screen, const char* key, const char* value)
    {
        // Of the messages sent to a picker only this one is recorded, as the screen and the value:
        // "FilePicker FilePickerLoadStage". It tells which command the picked file will answer.
        if (strcmp(key, "ReturnMessageKey") == 0)
        {
            PickersOpened().push_back(std::string(screen) + " " + value);
        }
    };
    // Does nothing, so that no picker is really put on the screen stack.
    GetEmberlineHooks().screens.PushScreen = [](const char*, int) {};
    stage.musicTrack.Assign("music/old");
    EXPECT_TRUE(OpenLoadStageDialog(&stage, true));
    EXPECT_TRUE(OpenStageScriptDialog(&stage, true));
    EXPECT_TRUE(OpenMusicTrackDialog(&stage, true));
    GetEmberlineHooks().screens = saved;
    EXPECT_EQ(PickersOpened(),
              (std::vector<std::string>{"FilePicker FilePickerLoadStage", "FilePicker FilePickerStageScript",
                                        "FilePicker FilePickerMusicTrack"}));
    EXPECT_STREQ(stage.musicTrack.CStr(), "music/old");
    // An unnamed stage goes to "save as", which has no dialog here.
    EXPECT_FALSE(SaveStage(&stage, false));
    EXPECT_TRUE(stage.fileName.IsEmpty());
    EXPECT_TRUE(services.loadedFiles.empty());
}

TEST_F(StageEditorFilesTest, SavingWritesToTheNamedFileUnlessARunningStageIsEdited)
{
    stage.fileName.Assign("user://saved.xml");
    // The refused save comes first: after a successful one the file would exist anyway and its
    // absence could not be checked.
    EXPECT_FALSE(SaveStage(&stage, true));
    std::string native = CV_ConvertStaticPathToNativeOSPath("user://saved.xml").CStr();
    EXPECT_FALSE(std::ifstream(native).good());
    EXPECT_TRUE(SaveStage(&stage, false));
    EXPECT_TRUE(std::ifstream(native).good());
    // A plain name that no search path holds writes nothing.
    stage.fileName.Assign("stages/nowhere.xml");
    EXPECT_FALSE(SaveStage(&stage, false));
}

TEST_F(StageEditorFilesTest, SavingNamesTheStageOnTheConsole)
{
    OnScreenConsole& console = GetEmberlineCore().GetConsole();
    // The console is shared by the whole process. It is emptied first so that the count of two
    // lines below covers this save alone.
    console.Initialize();
    console.Clear();
    stage.name.Assign("Harbour");
    stage.fileName.Assign("user://harbour.xml");
    EXPECT_TRUE(SaveStage(&stage, false));
    // The lines are read by index next, so a wrong count stops the test.
    ASSERT_EQ(console.GetLineCount(), 2);
    EXPECT_STREQ(console.GetLineText(0).CStr(), "Saving stage 'Harbour'...");
    OnScreenConsoleLine notice;
    ASSERT_TRUE(console.GetLine(0, &notice));
    EXPECT_EQ(notice.level, 0) << "a notice, shown outside developer mode too";
    EXPECT_STREQ(console.GetLineText(1).CStr(), "Stage saved to 'user://harbour.xml'.");
    console.Clear();
}
} // namespace
