// Games by name and the timelines' resume points: events stored with and without save states, numbered save
// files written whole and read back, the next free number, missing, truncated and foreign save records.
#include "../RulesTestSupport.h"

#include <dirent.h>

#include "cv/DataManager.h"
#include "framework/GameStage.h"
#include "rules/progress/GameManager.h"

using namespace rulestest;

namespace
{
// A game that keeps its state in a save file.
class SavingGame : public GameImplementation
{
  public:
    const char* GetName() override { return "SavingGame"; }
    void Initialize() override { ++initialized; }
    int LoadLevel(const char*) override { return 0; }
    bool CanSaveNow() override { return true; }
    bool UsesSaveStates() override { return true; }
    bool SaveStateToProfile() override { return toProfile; }
    // Writes the one value that LoadStateFromFile looks up again, so both must use the same array,
    // node and key. A return of 0 reports failure and leaves the state untouched.
    int SerializeState(DMDatabase* state) override
    {
        if (failSerialize)
        {
            return 0;
        }
        state->SetValue("STATE", "hero", "level", level.c_str());
        return 1;
    }
    bool LoadStateFromProfile() override { return toProfile; }
    bool LoadStateFromFile(const char* path) override
    {
        // The path is noted before loading, so a test can tell which file was asked for even when
        // the load fails.
        loadedFrom = path;
        DMDatabase state;
        if (!state.Load(path))
        {
            return false;
        }
        // A file that loads but lacks the value gives null here. That counts as a failed load and
        // leaves loadedLevel empty.
        const char* value = state.GetValue("STATE", "hero", "level");
        loadedLevel = value != nullptr ? value : "";
        return value != nullptr;
    }
    void Update(float) override {}
    void Draw() override {}

    int initialized = 0;
    bool toProfile = false;
    bool failSerialize = false;
    std::string level = "7";
    std::string loadedFrom;
    std::string loadedLevel;
};

// Registers the game by address on the first call. Both objects are function statics, so the
// address stays valid and registration runs once, however often tests call this.
SavingGame& Saver()
{
    static SavingGame game;
    static bool registered = GameImplementation_Register(&game);
    (void)registered;
    return game;
}

std::string s_timeline = "timeline.xml";
std::string s_activated;

class GameManagerTest : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        // Assigning a fresh object resets the fields in place. The registered address must not
        // change, so the game is overwritten and not replaced.
        Saver() = SavingGame();
        Saver().initialized = 1;
        s_timeline = "timeline.xml";
        s_activated.clear();
        Games().getTimelineName = [] { return s_timeline.c_str(); };
        // Stands in for switching timelines: it notes the requested name for the test and makes it
        // the current one, so a later getTimelineName call returns it.
        Games().setActiveTimeline = [](const char* name)
        {
            s_activated = name;
            s_timeline = name;
            return true;
        };
        Manager().LoadAllProfiles();
        profile = Manager().GetActiveProfile();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // profile pointer without checking it.
        ASSERT_NE(profile, nullptr);
    }

    void TearDown() override
    {
        // The hooks sit on the shared GameManager and read this file's variables, so they are
        // taken off again before the base fixture is torn down.
        Games().getTimelineName = nullptr;
        Games().setActiveTimeline = nullptr;
        ProfileFixture::TearDown();
    }

    static GameManager& Games() { return GameManager::Get(); }

    // Reads the record of "timeline.xml" whatever s_timeline currently says, and returns null when
    // the key is absent. Tests use that null to check that a key was removed.
    const char* Record(const char* key) const { return profile->GetValue("!TIMELINES", "timeline.xml", key); }

    // Lists the save folder by name. A folder that can't be opened gives an empty list, and
    // closedir is then skipped because it needs a valid handle. Names starting with a dot are left
    // out, which covers "." and ".." but also hidden files. The result is sorted because readdir
    // promises no order.
    static std::vector<std::string> SaveFolder()
    {
        std::vector<std::string> names;
        DIR* folder = opendir(Native("user://profiles/saves").c_str());
        for (dirent* entry = folder != nullptr ? readdir(folder) : nullptr; entry != nullptr;
             entry = readdir(folder))
        {
            if (entry->d_name[0] != '.')
            {
                names.push_back(entry->d_name);
            }
        }
        if (folder != nullptr)
        {
            closedir(folder);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    Profile* profile = nullptr;
};
} // namespace

TEST_F(GameManagerTest, SaveFilePathsAndSlots)
{
    EXPECT_STREQ(GameManager::GetSaveFilePath(1).CStr(), "user://profiles/saves/save-game-001.dat");
    EXPECT_STREQ(GameManager::GetSaveFilePath(999).CStr(), "user://profiles/saves/save-game-999.dat");
    // Slots run from 1 to 999, the range three digits can hold without 000. Outside it the path is
    // empty.
    for (int slot : {0, -1, 1000})
    {
        EXPECT_TRUE(GameManager::GetSaveFilePath(slot).IsEmpty()) << slot;
    }
    struct Case
    {
        const char* text;
        int slot;
    };
    for (const Case& c : std::vector<Case>{{"profiles/saves/save-game-001.dat", 1},
                                           {"profiles/saves/save-game-999.dat", 999},
                                           {"profiles/saves/save-game-000.dat", 0},
                                           {"profiles/saves/save-game-1000.dat", 0},
                                           {"profiles/saves/save-game-01.dat", 0},
                                           {"profiles/saves/save-game-0a1.dat", 0},
                                           {"profiles/saves/../0.xml", 0},
                                           {"profiles/0.xml", 0},
                                           {"", 0}})
    {
        EXPECT_EQ(GameManager::GetSaveFileSlot(c.text), c.slot) << c.text;
    }
    EXPECT_EQ(GameManager::GetSaveFileSlot(nullptr), 0);
}

TEST_F(GameManagerTest, SelectsGamesByName)
{
    EXPECT_TRUE(Games().SetActiveGame("!default"));
    EXPECT_STREQ(Games().GetActiveGame()->GetName(), "Stage");
    EXPECT_TRUE(Games().SetActiveGame("SavingGame"));
    // SetUp leaves the counter at 1, so it is read after the first selection and compared with the
    // value after the second.
    int once = Saver().initialized;
    EXPECT_TRUE(Games().SetActiveGame("SavingGame"));
    EXPECT_EQ(Saver().initialized, once) << "initialised at its first selection only";
    EXPECT_FALSE(Games().SetActiveGame("Pinball"));
    EXPECT_FALSE(Games().SetActiveGame(nullptr));
    // A refused name leaves the previous selection in place.
    EXPECT_STREQ(Games().GetActiveGame()->GetName(), "SavingGame");
    EXPECT_EQ(CountLines("GameManager::SetActiveGame - Unknown game imp name 'Pinball'"), 1);
}

TEST_F(GameManagerTest, GameWithoutSaveStatesStoresOnlyTheEvent)
{
    ASSERT_TRUE(Games().SetActiveGame("Stage"));
    // Plants a leftover marker from an earlier save. Storing an event for a game without save
    // states must remove it, or the record would claim a state that was not saved.
    profile->SetValue("!TIMELINES", "timeline.xml", "saved_to_profile", "1");
    Games().StoreTimelineEvent("chapter_2");
    EXPECT_STREQ(Record("event"), "chapter_2");
    EXPECT_STREQ(Record("game"), "Stage");
    EXPECT_EQ(Record("saved_to_profile"), nullptr);
    EXPECT_STREQ(profile->GetValue("!SAVE_STATE", "timeline", "value"), "timeline.xml");
    EXPECT_FALSE(Games().SaveGameExists());
}

TEST_F(GameManagerTest, SaveFilesTakeTheNextFreeNumberAndReadBack)
{
    ASSERT_TRUE(Games().SetActiveGame("SavingGame"));
    Games().StoreTimelineEvent("start");
    EXPECT_STREQ(Record("savefile"), "profiles/saves/save-game-001.dat");
    EXPECT_TRUE(Games().SaveGameExists());

    // Number 2 is taken by a file this timeline's record does not name, so the choice of number
    // has to go by the files in the folder and not by the record.
    WriteUserFile("user://profiles/saves/save-game-002.dat", "another timeline's");
    Saver().level = "9";
    Games().StoreTimelineEvent("boss");
    // The number is 3 and not 1, which shows the order of steps: the new file is written while
    // save 1 still exists, and the old one is deleted afterwards. Deleting first would have freed
    // number 1.
    EXPECT_STREQ(Record("savefile"), "profiles/saves/save-game-003.dat");
    // The earlier save of this timeline went; nothing half-written is left beside the files.
    EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"save-game-002.dat", "save-game-003.dat"}));

    Games().SetActiveGame("Stage");
    // Both the active game and the timeline are moved away, so LoadGameState has to bring each
    // back from the profile.
    s_timeline = "elsewhere.xml";
    ASSERT_TRUE(Games().LoadGameState());
    EXPECT_EQ(s_activated, "timeline.xml");
    EXPECT_STREQ(Games().GetActiveGame()->GetName(), "SavingGame");
    EXPECT_EQ(Saver().loadedFrom, "user://profiles/saves/save-game-003.dat");
    EXPECT_EQ(Saver().loadedLevel, "9");
}

TEST_F(GameManagerTest, MissingTruncatedAndForeignSaveRecords)
{
    ASSERT_TRUE(Games().SetActiveGame("SavingGame"));
    // No record at all.
    EXPECT_FALSE(Games().SaveGameExists());
    EXPECT_FALSE(Games().LoadGameState());

    // A save file that is gone: a logged conflict, and the record stays.
    profile->SetValue("!TIMELINES", "timeline.xml", "game", "SavingGame");
    profile->SetValue("!TIMELINES", "timeline.xml", "savefile", "profiles/saves/save-game-005.dat");
    EXPECT_FALSE(Games().SaveGameExists());
    EXPECT_EQ(CountLines("Conflict: Profile claims save state game state exists"), 1);
    // With the file gone there is nothing to discard, and the savefile entry is left alone.
    Games().DiscardSavedGame();
    EXPECT_STREQ(Record("savefile"), "profiles/saves/save-game-005.dat");

    // A truncated file loads nothing.
    WriteUserFile("user://profiles/saves/save-game-005.dat",
                  "<?xml version=\"1.0\"?>\n<root><array id=\"STA");
    // Existence is judged by the file being there, not by its contents, so a caller must still
    // check the result of LoadGameState.
    EXPECT_TRUE(Games().SaveGameExists());
    EXPECT_FALSE(Games().LoadGameState());

    // A record naming a file outside the numbered saves is never read nor deleted.
    WriteUserFile("user://profiles/keep.dat", "mine");
    profile->SetValue("!TIMELINES", "timeline.xml", "savefile", "profiles/keep.dat");
    EXPECT_FALSE(Games().SaveGameExists());
    EXPECT_FALSE(Games().LoadGameState());
    // "profiles/keep.dat" has no slot number, so the file is left on disk. The savefile entry
    // pointing to it is still removed.
    Games().DeleteSaveFile();
    EXPECT_TRUE(UserFileExists("user://profiles/keep.dat"));
    EXPECT_EQ(Record("savefile"), nullptr);
}

TEST_F(GameManagerTest, StateInsideTheProfileAndFailedSerialisation)
{
    ASSERT_TRUE(Games().SetActiveGame("SavingGame"));
    // SaveStateToProfile now returns true, so the record gets a marker and not a file name. The
    // same flag makes LoadStateFromProfile succeed.
    Saver().toProfile = true;
    Games().StoreTimelineEvent("inside");
    EXPECT_STREQ(Record("saved_to_profile"), "1");
    EXPECT_TRUE(Games().SaveGameExists());
    EXPECT_TRUE(Games().LoadGameState());
    Games().DiscardSavedGame();
    EXPECT_EQ(Record("saved_to_profile"), nullptr);

    // With the profile route refused, saving falls back to a file. SerializeState then returns 0,
    // so SaveGame fails and no file name is recorded.
    Saver().toProfile = false;
    Saver().failSerialize = true;
    EXPECT_FALSE(Games().SaveGame());
    EXPECT_EQ(Record("savefile"), nullptr);
}

TEST_F(GameManagerTest, AllNumbersTaken)
{
    ASSERT_TRUE(Games().SetActiveGame("SavingGame"));
    WriteUserFile("user://profiles/saves/save-game-001.dat", "x");
    for (int slot = 2; slot <= 999; ++slot)
    {
        // std::ofstream creates no folders, so the saves folder must exist before this loop. Each
        // stream is a temporary that closes at the end of the statement, so the 998 files are not
        // held open together.
        std::ofstream(Native(GameManager::GetSaveFilePath(slot).CStr()), std::ios::binary) << "x";
    }
    EXPECT_FALSE(Games().SaveGame());
    EXPECT_EQ(
        CountLines("Unable to save game to any file. Last tried: 'user://profiles/saves/save-game-999.dat'."),
        1);
}
