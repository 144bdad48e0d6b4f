// Mod packages: mod-info.xml reading and validation, scanning the mods folder with hostile folders and files,
// enable states in active-mods.xml, search paths with mod folders first, and the autoexec scripts.
#include <unistd.h>

// The Lua header declares plain C functions with no linkage guard of its own. Without this block
// the lua_getfield calls below would be looked up under C++ names and fail to link.
extern "C"
{
#include <lua.h>
}

#include "../ModsTestSupport.h"
#include "../../../apps/UserDataSupport.h"
#include "../../../common/KillWhileWriting.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include "cv/Memory.h"
#include "editors/EditorsRegistration.h"
#include "editors/mods/ScreenCreateMod.h"
#include "scripting/LuaManager.h"
#include "scripting/SquirrelManager.h"

using namespace modstest;

namespace
{
// The manager comes from an accessor and is not built per test. A test that wants the list file
// read afresh therefore calls Reset and releases the framework's data before it calls Load again.
class ModManagerTest : public ModsFixture
{
  protected:
    ModManager& mods = GetModManager();

    // Finds a mod by its folder text, so the tests need not assume the order of a scan. The answer
    // is -1 when no mod has the folder; callers that go on to GetMod assert the index first.
    int IndexOfFolder(const std::string& folder)
    {
        for (int i = 0; i < mods.GetModCount(); ++i)
        {
            if (folder == mods.GetMod(i)->folder.CStr())
            {
                return i;
            }
        }
        return -1;
    }

    // Answers the search paths in the order they are searched, front first. The texts are copied
    // into the vector, and a null list gives an empty one.
    std::vector<std::string> SearchPaths()
    {
        std::vector<std::string> paths;
        cv_string_list_t* list = CV_File_GetSearchPaths();
        for (int i = 0; list != nullptr && i < list->count; ++i)
        {
            paths.push_back(list->items[i]);
        }
        // Freed only after the loop, because the items are read from the list until then; the
        // vector keeps its own copies.
        CV_Core_FreeStringList(list);
        return paths;
    }
};
} // namespace

TEST_F(ModManagerTest, ThreePartVersions)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    for (Case c : {Case{"1.2.3", true}, Case{"10.0.12", true}, Case{"1..3", true}, Case{"1.2", false},
                   Case{"1.2.3.4", false}, Case{"1.a.3", false}, Case{"", false}, Case{"1.2.-3", false}})
    {
        EXPECT_EQ(ModInfo::IsThreePartVersion(c.text), c.valid) << c.text;
    }
}

TEST_F(ModManagerTest, ReadsTheInfoFileAndValidatesAgainstTheProgram)
{
    // The author and the tags checked below are not passed here, so they come from ModInfoText
    // itself; only the PLAY array with the launch stage is added by this test.
    std::string folder = AddMod("Good", ModInfoText("Good Mod", "1.0.0", "emberline",
                                                    "<array id=\"PLAY\"><node id=\"launch_stage\" "
                                                    "value=\"stages/arena.xml\" /></array>\n"));
    ModInfo info;
    // The folder is given with its closing slash here and without it for the second mod. The
    // record is expected to hold it with the slash.
    ASSERT_TRUE(info.ReadFromFolder((folder + "/").c_str()));
    EXPECT_STREQ(info.title.CStr(), "Good Mod");
    EXPECT_STREQ(info.author.CStr(), "Ann Author");
    EXPECT_STREQ(info.tags.CStr(), "weapons,fun");
    EXPECT_STREQ(info.launch_stage.CStr(), "stages/arena.xml");
    EXPECT_EQ(info.source_folder, (folder + "/").c_str());
    // Without its preview it may not be published.
    EXPECT_STREQ(info.Validate().CStr(), "-Missing /preview.jpg file.\n");
    // Three letters that are no image are enough, so validation asks for the file's presence and
    // not for its contents.
    Write(folder + "/preview.jpg", "jpg");
    EXPECT_TRUE(info.IsValid());

    // One record breaks four rules at once: a one-letter title, a two-part version, another
    // program's id and no preview. The whole text is compared, so the order and the exact wording
    // of the messages are part of the check.
    std::string other = AddMod("Other", ModInfoText("X", "1.0", "another-game"));
    ModInfo wrong;
    ASSERT_TRUE(wrong.ReadFromFolder(other.c_str()));
    EXPECT_STREQ(
        wrong.Validate().CStr(),
        "-Required_program_id value should be set to 'emberline'.\n"
        "-mod_version value should be set to three part version string (MAJOR.MINOR.PATCH) like 1.0.0.\n"
        "-Missing /preview.jpg file.\n"
        "-Title needs to be at least 2 charactes.\n");

    // A file without "INFO" leaves the record as it was.
    Write(other + "/mod-info.xml", "<root><array id=\"OTHER\"></array></root>");
    // The same record is read a second time. The new file holds no title, so the "X" found
    // afterwards can only be left from the first read.
    EXPECT_FALSE(wrong.ReadFromFolder(other.c_str()));
    EXPECT_STREQ(wrong.title.CStr(), "X");
}

TEST_F(ModManagerTest, LaunchStagesStayInsideTheModFolder)
{
    struct Case
    {
        const char* stage;
        bool kept;
    };
    // The refused rows differ in their reason: climbing out with "..", a scheme, a leading slash,
    // another extension, an empty path part and a semicolon. "/etc/passwd.xml" ends in .xml so
    // that the extension is not what turns it down.
    for (Case c : {Case{"stages/arena.xml", true}, Case{"../../user/x.xml", false},
                   Case{"res://stages/a.xml", false}, Case{"/etc/passwd.xml", false},
                   Case{"stages/build.nut", false}, Case{"a//b.xml", false}, Case{"st;ages.xml", false}})
    {
        EXPECT_EQ(ModInfo::IsSafeLaunchStage(c.stage), c.kept) << c.stage;
    }
    // The same rule seen through the reader: the info file as a whole still reads with success,
    // and just the launch stage that leaves the folder is dropped to an empty text.
    std::string folder = AddMod("Sneaky", ModInfoText("Sneaky", "1.0.0", "emberline",
                                                      "<array id=\"PLAY\"><node id=\"launch_stage\" "
                                                      "value=\"../Other/stages/a.xml\" /></array>\n"));
    ModInfo info;
    ASSERT_TRUE(info.ReadFromFolder(folder.c_str()));
    EXPECT_STREQ(info.launch_stage.CStr(), "");
}

TEST_F(ModManagerTest, ScanningListsLocalModsAndSkipsHostileFolders)
{
    // These four belong in the list, the nested one because the scan also looks below the first
    // level, and the last two although their info cannot be used.
    std::string good = AddMod("Good", ModInfoText("Good"));
    std::string nested = AddMod("Pack/Inner", ModInfoText("Inner"));
    std::string broken = AddMod("Broken", "<root><array id=\"INFO\"><node id=\"title\" value=\"unterminated");
    std::string noInfo = AddMod("NoInfo", "<root><array id=\"PLAY\"></array></root>");
    // Names the file layer refuses, the mods folder itself, a folder linked to outside, an oversized file.
    AddMod("semi;colon", ModInfoText("Semicolon"));
    AddMod("quote'name", ModInfoText("Quote"));
    // An info file directly in the mods folder would make that folder a mod of its own, with all
    // the others inside it.
    Write(std::string(kModsFolder) + "/mod-info.xml", ModInfoText("Root"));
    Write("user://outside/mod-info.xml", ModInfoText("Outside"));
    // Asserted, because without the link the later check that "Linked" is not listed would pass
    // for the wrong reason. The call belongs to the operating system, hence the native paths.
    ASSERT_EQ(symlink(Native("user://outside").c_str(), Native(std::string(kModsFolder) + "/Linked").c_str()),
              0);
    // The XML is complete and the spaces come after it, so the length above kModInfoMaxBytes is
    // what sets this file apart from Good's.
    std::string huge = AddMod("Huge", ModInfoText("Huge") + std::string(kModInfoMaxBytes, ' '));
    Write(std::string(kModsFolder) + "/Empty/readme.txt", "no info here");

    // Load reads the enable states and RefreshModList fills the list of mods, so the count and the
    // indexes below have a meaning only after both.
    ASSERT_TRUE(mods.Load());
    mods.RefreshModList();
    std::vector<std::string> titles;
    for (int i = 0; i < mods.GetModCount(); ++i)
    {
        const ModInfo* mod = mods.GetMod(i);
        EXPECT_TRUE(mod->is_local);
        // A local mod has no id from the service, so its folder serves as the id. That is why the
        // other tests pass folder paths to SetModEnabled and IsModEnabled.
        EXPECT_EQ(mod->id, mod->folder);
        titles.push_back(mod->title.CStr());
    }
    // The five are Good, Pack/Inner, Broken, NoInfo and Huge. The two odd names, the mods folder
    // itself, the link and the folder with only a readme add nothing.
    EXPECT_EQ(mods.GetModCount(), 5);
    ASSERT_GE(IndexOfFolder(good), 0);
    EXPECT_STREQ(mods.GetMod(IndexOfFolder(good))->title.CStr(), "[LOCAL] Good");
    ASSERT_GE(IndexOfFolder(nested), 0);
    EXPECT_STREQ(mods.GetMod(IndexOfFolder(nested))->title.CStr(), "[LOCAL] Inner");
    // Unreadable info files keep the mod in the list with empty texts.
    ASSERT_GE(IndexOfFolder(noInfo), 0);
    // The local prefix is put in front even of an empty title, so the text ends in the space after
    // the bracket.
    EXPECT_STREQ(mods.GetMod(IndexOfFolder(noInfo))->title.CStr(), "[LOCAL] ");
    ASSERT_GE(IndexOfFolder(huge), 0);
    EXPECT_STREQ(mods.GetMod(IndexOfFolder(huge))->title.CStr(), "[LOCAL] ");
    // For the cut file only its place in the list is checked, not which title could be saved from
    // it.
    EXPECT_GE(IndexOfFolder(broken), 0);
    EXPECT_EQ(IndexOfFolder(std::string(kModsFolder) + "/Linked"), -1);
    EXPECT_EQ(IndexOfFolder(kModsFolder), -1);

    // A file is written into each folder first, so that the folder exists when it is asked about;
    // a well-formed path to a missing folder is among the refused ones below.
    for (const char* folder : {"docs://Emberline Mods/A", "docs://Emberline Mods/A/B C (2)"})
    {
        Write(std::string(folder) + "/x", "");
        EXPECT_TRUE(ModManager::IsValidLocalModFolder(folder)) << folder;
    }
    // The mods folder itself is refused with and without its slash, as are "..", "." and empty
    // path parts. "Emberline ModsX" starts with the same letters but is a neighbour of the mods
    // folder, not a part of it.
    for (const char* folder :
         {"docs://Emberline Mods", "docs://Emberline Mods/", "docs://Emberline Mods/../x",
          "docs://Emberline Mods//A", "docs://Emberline Mods/./A", "docs://Other/A",
          "docs://Emberline Mods/Missing", "docs://Emberline ModsX/A"})
    {
        EXPECT_FALSE(ModManager::IsValidLocalModFolder(folder)) << folder;
    }
}

TEST_F(ModManagerTest, EnableStatesRoundTripAndDisabledEntriesGoAtTheNextLoad)
{
    std::string a = AddMod("A", ModInfoText("A"));
    std::string b = AddMod("B", ModInfoText("B"));
    ASSERT_TRUE(mods.Load());
    mods.RefreshModList();
    EXPECT_FALSE(mods.IsModEnabled(a.c_str()));
    mods.SetModEnabled(a.c_str(), true);
    // Setting a mod to disabled still writes an entry for it, which the saved text shows as
    // enabled="false". A mod without an entry reads as disabled too, as the check before this
    // shows.
    mods.SetModEnabled(b.c_str(), false);
    EXPECT_TRUE(mods.IsModEnabled(a.c_str()));
    EXPECT_FALSE(mods.IsModEnabled(b.c_str()));
    mods.SaveActiveMods();
    std::string saved = Read(kActiveModsFile);
    EXPECT_NE(saved.find("enabled=\"true\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("enabled=\"false\""), std::string::npos) << saved;

    // "1" and "TRUE" count as enabled; "0" loses its node at the next load, the file keeps it until a save.
    Write(kActiveModsFile, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"MODS\">"
                           "<node id=\"" +
                               a + "\" enabled=\"1\" /><node id=\"" + b +
                               "\" enabled=\"0\" />"
                               "<node id=\"docs://Emberline Mods/C\" enabled=\"TRUE\" /></array></root>\n");
    // Both calls are needed: the manager forgets its states and the framework lets go of the data
    // it has loaded, so that Load takes up the file just written.
    mods.Reset();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    ASSERT_TRUE(mods.Load());
    EXPECT_TRUE(mods.IsModEnabled(a.c_str()));
    EXPECT_FALSE(mods.IsModEnabled(b.c_str()));
    // No folder C was made and the list was not refreshed, so the entry in the file alone decides
    // this answer.
    EXPECT_TRUE(mods.IsModEnabled("docs://Emberline Mods/C"));
    // Three nodes were in the file; those of A and C stay, and B's node with "0" is gone from
    // memory. The next two checks show that loading does not write the file and saving does.
    EXPECT_EQ(mods.active_mods->GetArray("MODS")->GetNumberOfNodes(), 2);
    EXPECT_NE(Read(kActiveModsFile).find("enabled=\"0\""), std::string::npos);
    mods.SaveActiveMods();
    EXPECT_EQ(Read(kActiveModsFile).find("enabled=\"0\""), std::string::npos);
}

TEST_F(ModManagerTest, ACorruptActiveModsFileStartsEveryModDisabled)
{
    std::string a = AddMod("A", ModInfoText("A"));
    // The text breaks off inside a node and goes on with control bytes. The mod must still be
    // listed, and a save after this must give a list that reads back.
    Write(kActiveModsFile, "<root><array id=\"MODS\"><node id=\"" + a + "\" enabled=\"true\"\x01\x02<<<");
    ASSERT_TRUE(mods.Load());
    mods.RefreshModList();
    EXPECT_EQ(mods.GetModCount(), 1);
    mods.SetModEnabled(a.c_str(), true);
    mods.SaveActiveMods();
    mods.Reset();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    ASSERT_TRUE(mods.Load());
    EXPECT_TRUE(mods.IsModEnabled(a.c_str()));
}

TEST_F(ModManagerTest, EnabledModFoldersAreSearchedFirstLaterModsBeforeEarlierOnes)
{
    std::string a = AddMod("A", ModInfoText("A"));
    std::string b = AddMod("B", ModInfoText("B"));
    // The two files differ only in their last letter, so the text read further down tells which
    // folder was searched first.
    Write(a + "/monsterpedia.xml", "from A");
    Write(b + "/monsterpedia.xml", "from B");
    // The game's own path is in place before the mods are applied, so the result shows that they
    // are put in front of it and not behind it.
    CV_File_AddSearchPath("res://", false);
    ASSERT_TRUE(mods.Load());
    mods.RefreshModList();
    ASSERT_EQ(mods.GetModCount(), 2);
    std::string first = mods.GetMod(0)->folder.CStr();
    std::string second = mods.GetMod(1)->folder.CStr();
    mods.SetModEnabled(a.c_str(), true);
    mods.SetModEnabled(b.c_str(), true);
    mods.ApplySearchPaths();
    std::vector<std::string> paths = SearchPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], second + "/");
    EXPECT_EQ(paths[1], first + "/");
    EXPECT_EQ(paths[2], "res://");
    cv_file_t* file = CV_File_OpenFile("monsterpedia.xml", "rb");
    ASSERT_NE(file, nullptr);
    char text[16] = {};
    // "from A" is six characters, and the zeroed buffer supplies the end of the text.
    CV_File_ReadFile(text, 6, file);
    CV_File_CloseFile(file);
    // The last letter of the second folder's path is also the last letter of the text in its file:
    // a folder ending in "/B" goes with "from B".
    EXPECT_EQ(std::string(text), "from " + second.substr(second.size() - 1));
    // Applying saved the states; removing leaves the game's own files.
    EXPECT_NE(Read(kActiveModsFile).find("enabled=\"true\""), std::string::npos);
    mods.RemoveSearchPaths();
    EXPECT_EQ(SearchPaths(), std::vector<std::string>{"res://"});
    // RemoveSearchPaths takes away the mods' folders only, so the path this test added is removed
    // by the test.
    CV_File_RemoveSearchPath("res://");
}

TEST_F(ModManagerTest, SubscribedItemsComeFirstAndTwoWithOneIdShareTheFirstFolder)
{
    // The service keeps its items' files in folders of its own.
    std::string one = "docs://Workshop/One";
    std::string two = "docs://Workshop/Two";
    Write(one + "/mod-info.xml", ModInfoText("One"));
    Write(two + "/mod-info.xml", ModInfoText("Two"));
    AddMod("Local", ModInfoText("Local"));
    // Both items carry the id 42 on purpose, with different titles and folders, to show what
    // happens when an id is not unique.
    Ugc().items = {{"42", "One", one.c_str()}, {"42", "Two", two.c_str()}};
    ASSERT_TRUE(mods.Load());
    mods.RefreshModList();
    ASSERT_EQ(mods.GetModCount(), 3);
    EXPECT_STREQ(mods.GetMod(0)->id.CStr(), "42");
    EXPECT_STREQ(mods.GetMod(0)->title.CStr(), "One");
    // The entry points at the service's own item record and does not hold a copy of it, so the
    // addresses are compared.
    EXPECT_EQ(mods.GetMod(0)->ugc_item, &Ugc().items[0]);
    EXPECT_FALSE(mods.GetMod(0)->is_local);
    EXPECT_TRUE(mods.GetMod(2)->is_local);
    mods.SetModEnabled("42", true);
    mods.ApplySearchPaths();
    // Enabling "42" concerns two listed entries, yet a single path appears. The folder is looked
    // up by id, and the first entry with that id is the one found.
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{one + "/"}));

    // This one call takes the folder off the search paths, drops the enable state, tells the
    // service and lists the mods anew. With the first item gone, "Two" moves up to index 0 and the
    // local mod follows it.
    mods.Unsubscribe("42");
    EXPECT_EQ(SearchPaths(), std::vector<std::string>{});
    EXPECT_FALSE(mods.IsModEnabled("42"));
    EXPECT_EQ(Ugc().calls.back(), "unsubscribe 42");
    ASSERT_EQ(mods.GetModCount(), 2);
    EXPECT_STREQ(mods.GetMod(0)->title.CStr(), "Two");
}

TEST_F(ModManagerTest, AutoexecScriptsOfEnabledModsRunAndMarkTheAppliedSet)
{
    // The mods bring scripts in both languages, so both machines must be running before
    // RunAutoexecs.
    ASSERT_TRUE(GetLuaManager().Init());
    ASSERT_TRUE(GetSquirrelManager().Init());
    std::string on = AddMod("On", ModInfoText("On"));
    std::string off = AddMod("Off", ModInfoText("Off"));
    // Each script sets a global with a name of its own, so the machines can be asked afterwards
    // which of the four files ran.
    Write(on + "/mod-autoexec.lua", "lua_on = 1\n");
    Write(on + "/mod-autoexec.nut", "::nut_on <- 1;\n");
    Write(off + "/mod-autoexec.lua", "lua_off = 1\n");
    Write(off + "/mod-autoexec.nut", "::nut_off <- 1;\n");
    Write(kActiveModsFile,
          "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"MODS\"><node id=\"" + on +
              "\" enabled=\"true\" /></array></root>\n");

    // Nothing is listed before the first refresh, so the load itself runs nothing.
    ASSERT_TRUE(mods.Load());
    EXPECT_FALSE(mods.HaveActiveModsChanged());
    mods.RefreshModList();
    // On is now listed and enabled but has not been applied yet, and that difference is what the
    // manager reports. RunAutoexecs makes the enabled set the applied one.
    EXPECT_TRUE(mods.HaveActiveModsChanged());
    mods.RunAutoexecs();
    EXPECT_FALSE(mods.HaveActiveModsChanged());
    lua_State* state = GetLuaManager().GetMainState();
    // Each lua_getfield leaves one value on the stack, nil included. The two of them are taken off
    // together by the pop after the checks.
    lua_getfield(state, LUA_GLOBALSINDEX, "lua_on");
    EXPECT_FALSE(lua_isnil(state, -1));
    lua_getfield(state, LUA_GLOBALSINDEX, "lua_off");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 2);
    SquirrelManager& squirrel = GetSquirrelManager();
    // The script stores a number under this name and the lookup still answers true, so here it
    // serves as a test for the name being in the root table.
    EXPECT_TRUE(squirrel.FunctionExists(squirrel.GetMainVM(), "nut_on"));
    EXPECT_FALSE(squirrel.FunctionExists(squirrel.GetMainVM(), "nut_off"));

    mods.SetModEnabled(off.c_str(), true);
    EXPECT_TRUE(mods.HaveActiveModsChanged());
    // Turning the mod off again brings back the answer "unchanged": the enabled set is compared
    // with the applied one, and no mark is kept that something was touched.
    mods.SetModEnabled(off.c_str(), false);
    EXPECT_FALSE(mods.HaveActiveModsChanged());
    GetSquirrelManager().Shutdown();
    GetLuaManager().Shutdown();
}

// A file of an applied mod edited on disk, with the enabled set unchanged, counts as a change of what is
// applied; the files of a mod that is not applied do not. Each case starts from a fresh apply.
TEST_F(ModManagerTest, EditedFilesOfAnAppliedModAreToldFromTheApplyBefore)
{
    std::string on = AddMod("On", ModInfoText("On"));
    std::string off = AddMod("Off", ModInfoText("Off"));
    Write(on + "/actors/crab.xml", "<root hp=\"20\" />");
    Write(on + "/effects/spark.xml", "<root />");
    Write(off + "/actors/crab.xml", "<root hp=\"20\" />");
    ASSERT_TRUE(mods.Load());
    EXPECT_FALSE(mods.HaveAppliedModFilesChanged()) << "nothing applied";
    mods.RefreshModList();
    mods.SetModEnabled(on.c_str(), true);
    mods.RunAutoexecs();

    // The file's time set back a minute, its size kept: a rewrite that a size alone would not show.
    auto touch = [](const std::string& path)
    {
        struct stat status = {};
        ASSERT_EQ(stat(Native(path).c_str(), &status), 0);
        // The call sets both times at once, so the access time is passed back as it was and only
        // the second entry, the modification time, is moved.
        struct timespec times[2] = {status.st_atim, status.st_mtim};
        times[1].tv_sec -= 60;
        ASSERT_EQ(utimensat(AT_FDCWD, Native(path).c_str(), times, 0), 0);
    };
    struct Case
    {
        const char* what;
        std::function<void()> edit;
        bool changed;
    };
    // The edits pile up in the same two folders from case to case. That works because each round
    // begins with a new apply. The longer rewrite changes "20" to "400", one byte more.
    const Case cases[] = {
        {"nothing touched", [] {}, false},
        {"rewritten, same size", [&] { touch(on + "/actors/crab.xml"); }, true},
        {"rewritten, longer", [&] { Write(on + "/actors/crab.xml", "<root hp=\"400\" />"); }, true},
        {"a file added", [&] { Write(on + "/actors/spider.xml", "<root />"); }, true},
        {"a file removed", [&] { std::filesystem::remove(Native(on + "/effects/spark.xml")); }, true},
        {"a mod not applied edited", [&] { Write(off + "/actors/crab.xml", "<root hp=\"999\" />"); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Takes the files as they are now for the reference, so the edit of the case before no
        // longer counts. The assert makes sure of it before the next edit.
        mods.RunAutoexecs();
        ASSERT_FALSE(mods.HaveAppliedModFilesChanged());
        c.edit();
        EXPECT_EQ(mods.HaveAppliedModFilesChanged(), c.changed);
        EXPECT_FALSE(mods.HaveActiveModsChanged()) << "the enabled set is the same";
    }
    // Applied again, the files on disk are the reference.
    mods.RunAutoexecs();
    EXPECT_FALSE(mods.HaveAppliedModFilesChanged());
}

TEST_F(ModManagerTest, CreateAndPublishReadOnlyFromModFolders)
{
    // The screens have to be registered before they can be fetched below.
    Mods_RegisterScreens();
    std::string good = AddMod("Good", ModInfoText("Good"));
    // This file and the next one exist and read well, so an empty title later on means that the
    // path was refused, not that the file was missing.
    Write("docs://Elsewhere/mod-info.xml", ModInfoText("Elsewhere"));
    Write("docs://Emberline Mods/semi;colon/mod-info.xml", ModInfoText("Semicolon"));
    ScreenCreateMod* create = GetScreenCreateMod();
    ASSERT_NE(create, nullptr);
    // Starts from a blank record, so that a title found after a message can only come from that
    // message.
    create->mod = ModInfo();
    for (const char* path :
         {"docs://Elsewhere/mod-info.xml", "docs://Emberline Mods/../Elsewhere/mod-info.xml",
          "docs://Emberline Mods/semi;colon/mod-info.xml", "docs://Emberline Mods/mod-info.xml",
          "mod-info.xml", "/etc/mod-info.xml"})
    {
        create->OnScreenMessage("SelectedFolder", path);
        EXPECT_STREQ(create->mod.title.CStr(), "") << path;
    }
    // A message without a path must be survived, and the valid path sent next shows that the
    // screen still works after it.
    create->OnScreenMessage("SelectedFolder", nullptr);
    create->OnScreenMessage("SelectedFolder", (good + "/mod-info.xml").c_str());
    EXPECT_STREQ(create->mod.title.CStr(), "Good");
    // The message names the info file; the record keeps the folder, with the file name cut off and
    // the slash left on.
    EXPECT_EQ(create->mod.source_folder, (good + "/").c_str());

    // The publish screen recognises a published item by its title.
    ScreenPublishMod* publish = GetScreenPublishMod();
    publish->mod = ModInfo();
    publish->OnScreenMessage("ModFolder", "docs://Elsewhere/");
    EXPECT_STREQ(publish->mod.title.CStr(), "");
    publish->OnScreenMessage("ModFolder", (good + "/").c_str());
    EXPECT_STREQ(publish->mod.title.CStr(), "Good");
    publish->OnEnter();
    EXPECT_STREQ(publish->mod.id.CStr(), "");
    // The folders of both items differ from the mod's own, so only the title "Good" can lead to
    // the id 91. Before this, with no matching item, the id stayed empty.
    Ugc().items = {{"77", "Other", "docs://Workshop/Other"}, {"91", "Good", "docs://Workshop/Good"}};
    publish->OnEnter();
    EXPECT_STREQ(publish->mod.id.CStr(), "91");
    cv_ugc_publish_desc_t* description = publish->mod.BuildPublishDescription();
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->id, "91");
    EXPECT_STREQ(description->title, "Good");
    EXPECT_EQ(description->folder, nullptr);
    EXPECT_EQ(description->visibility, 2);
    // The description was built by ModInfo for the caller, who hands it back through the matching
    // call once the checks are done.
    ModInfo::FreePublishDescription(description);
}

// The mods list cut, garbage, empty, a folder or unreadable: the mods start disabled, and the list is renamed
// aside with the date (or, unreadable, left as it is and never written over), the log naming it.
TEST_F(ModManagerTest, ADamagedModsListIsKeptAsideAndTheModsStartDisabled)
{
    std::string a = AddMod("A", ModInfoText("A"));
    const std::string good = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"MODS\">\n"
                             "\t\t<node id=\"" + a + "\" enabled=\"true\" />\n\t</array>\n</root>\n";
    const std::string native = Native(kActiveModsFile);
    const std::string folder = native.substr(0, native.rfind('/'));
    // Joins the console's lines into one text to search in. An entry without text counts as an
    // empty line.
    auto history = []()
    {
        std::string all;
        cv_console_t* console = CVI_GetConsole();
        for (int i = 0; i < console->history.Count(); ++i)
        {
            all += console->history[i].text != nullptr ? console->history[i].text : "";
            all += "\n";
        }
        return all;
    };
    const char* const damages[] = {"cut", "garbage", "empty", "folder", "unreadable"};
    for (const char* damage : damages)
    {
        SCOPED_TRACE(damage);
        // Clears the copies set aside in earlier rounds, so that the count of one further down
        // speaks for this round alone.
        for (const std::string& name : userdata::Siblings(folder, "active-mods.xml.damaged-"))
        {
            std::filesystem::remove_all(folder + "/" + name);
        }
        // The round before may have left a folder under the list's name, which a plain remove
        // would refuse if it held files; remove_all copes with both and with nothing there.
        std::filesystem::remove_all(native);
        std::string bytes = good;
        if (strcmp(damage, "cut") == 0)
        {
            bytes = good.substr(0, good.size() / 2);
        }
        else if (strcmp(damage, "garbage") == 0)
        {
            // The length is given, so the bytes are taken as they stand and not up to a
            // terminator.
            bytes = std::string("\x01\x02 not a list \xff", 15);
        }
        else if (strcmp(damage, "empty") == 0)
        {
            bytes.clear();
        }
        if (strcmp(damage, "folder") == 0)
        {
            ASSERT_EQ(mkdir(native.c_str(), 0755), 0);
        }
        else
        {
            Write(kActiveModsFile, bytes);
        }
        userdata::PermissionChecks checks;
        const bool unreadable = strcmp(damage, "unreadable") == 0;
        // Mode 0 does not hold back a process running as root, so the permission checks have to be
        // enforced first. Where that fails, the mode is given back and the round is skipped.
        if (unreadable)
        {
            chmod(native.c_str(), 0);
            if (!checks.Enforce())
            {
                chmod(native.c_str(), 0644);
                continue; // root, and the permission checks cannot be had here
            }
        }
        mods.Reset();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        ASSERT_TRUE(mods.Load());
        mods.RefreshModList();
        EXPECT_FALSE(mods.IsModEnabled(a.c_str()));
        // A save does not write over an unreadable list.
        mods.SaveActiveMods();
        // The checks go back to normal before the test itself lists the folder and reads the
        // files.
        checks.Restore();
        std::vector<std::string> aside = userdata::Siblings(folder, "active-mods.xml.damaged-");
        if (unreadable)
        {
            EXPECT_TRUE(aside.empty());
            chmod(native.c_str(), 0644);
            EXPECT_EQ(Read(kActiveModsFile), good);
            EXPECT_NE(history().find("Mods list 'docs://Emberline Mods/active-mods.xml' cannot be read (Permission "
                                     "denied); it is left as it is"),
                      std::string::npos);
            // Not even tried: no write failure is reported over a list left as it is.
            EXPECT_EQ(history().find("Unable to open file 'docs://Emberline Mods/active-mods.xml' for writing"),
                      std::string::npos)
                << history();
            continue;
        }
        // One copy, although the list was loaded and then saved: the save after the damage sets
        // nothing further aside.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(history().find("Mods list 'docs://Emberline Mods/active-mods.xml' "), std::string::npos);
        EXPECT_NE(history().find("it is kept as 'docs://Emberline Mods/active-mods.xml.damaged-"), std::string::npos);
        // Setting aside must keep the bytes exactly as they were, so that a player can still
        // rescue the list. A folder has no bytes to compare.
        if (strcmp(damage, "folder") != 0)
        {
            EXPECT_EQ(userdata::ReadBytes(folder + "/" + aside[0]), bytes);
        }
    }
}

// A game killed while it writes the mods list: the next start reads the previous or the new complete list.
TEST_F(ModManagerTest, AKillDuringAWriteOfTheModsListLeavesAWholeList)
{
    std::vector<std::string> folders;
    for (int i = 0; i < 60; ++i)
    {
        folders.push_back(AddMod(String::Format("M%d", i).CStr(), ModInfoText(String::Format("M%d", i).CStr())));
    }
    ASSERT_TRUE(mods.Load());
    mods.RefreshModList();
    unsigned seed = 1228;
    for (int round = 0; round < 20; ++round)
    {
        // The value picks both the mod and its state: 62 enables folder 2, and 61 disables folder
        // 1. Each call then saves the whole list, so there is a write for the kill to hit.
        ASSERT_TRUE(cvtest::KillWhileWriting(round, &seed,
                                             [&](int value)
                                             {
                                                 mods.SetModEnabled(folders[value % 60].c_str(), value % 2 == 0);
                                                 mods.SaveActiveMods();
                                             }));
        mods.Reset();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        ASSERT_TRUE(mods.Load());
        // A list that cannot be read is moved aside by Load, so the absence of such a copy shows
        // that the file left by the kill was whole.
        EXPECT_TRUE(userdata::Siblings(Native("docs://Emberline Mods"), "active-mods.xml.damaged-").empty())
            << "round " << round;
        mods.RefreshModList();
    }
}
