// Fixture of the menu screen tests: the screen fixture with a res:// bundle holding the campaign files, a
// user:// folder with an active profile, a campaign with recording services, graphics and sounds that record
// what the screens draw and play, and stand-in screens for the screens the menus lead to.
#pragma once

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

#include "../framework/ScreenTestSupport.h"
#include "cv/AudioManager.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/HighLevelRenderer.h"
#include "options/GameOptions.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/ProgressHooks.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UISet.h"

namespace menutest
{
// Records what the menu screens do as lines of text and answers their questions from a state the
// test can change. The stubs that SetUp installs in the engine, screen manager, campaign and
// director tables add lines here and read their answers from State(). They capture nothing, so
// both stores are function statics, shared by all files that include this header. SetUp empties
// both before each test, and TearDown takes the services apart again in an order that lets screens
// and save threads finish first.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

inline void Event(const std::string& text)
{
    Events().push_back(text);
}

// Compares the whole line, so "switch A" isn't found when the event was "switch A,B".
inline bool HasEvent(const std::string& text)
{
    return std::find(Events().begin(), Events().end(), text) != Events().end();
}

inline int CountEvents(const std::string& text)
{
    return (int)std::count(Events().begin(), Events().end(), text);
}

// The answers the stubs give. They read it at the moment of the call, so a test may change a field
// halfway through.
struct CampaignState
{
    bool crystalCollector = false;
    bool survival = false;
    bool unlockedCollector = false;
    int collected = 0;
    // The location counts as found from chapter -1 upwards, so the default of -5 means there is
    // none, while -1 and 0 are both valid answers.
    int greenChapter = -5;
    int greenLevel = -5;
    std::vector<std::string> productFeatures;
    std::map<std::string, std::string> productValues;
    // Only the pointer is kept, so the text must outlive its use; a string literal does. Null
    // means the platform names no language.
    const char* platformLanguage = nullptr;
};

inline CampaignState& State()
{
    static CampaignState state;
    return state;
}

class MenuFixture : public sctest::ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Events().clear();
        State() = CampaignState();
        std::string bundle = directory + "/bundle";
        // mkdir also fails when the folder exists, so this expects a fresh directory for each
        // test.
        ASSERT_EQ(mkdir(bundle.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((bundle + "/meta-game").c_str(), 0755), 0);
        for (const char* name : {"tutorial.xml", "chapter1.xml", "chapter4.xml"})
        {
            CopyFixture(name, bundle + "/meta-game/" + name);
        }
        CopyFixture("monsterpedia.xml", bundle + "/monsterpedia.xml");
        CVI_SetBundleDirectory(bundle.c_str());
        CVI_SetUserBaseDirectory((directory + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", false);

        api.CallExtension = [](const char* name, const char* parameter) -> const char*
        {
            // A null parameter is logged as "null", because a std::string can't be built from a
            // null pointer.
            Event(std::string("extension ") + name + " " + (parameter != nullptr ? parameter : "null"));
            return strcmp(name, "GetLanguage") == 0 ? State().platformLanguage : nullptr;
        };
        // The table is copied and only the copy is changed, so the shared audio table keeps its
        // own GetSound. From here on api.audio points into this fixture.
        audio = *api.audio;
        audio.GetSound = [](const char* name) -> cv_sound_t*
        {
            Event(std::string("sound ") + name);
            return nullptr;
        };
        api.audio = &audio;
        graphics.ReleaseBitmap = [](cv_bitmap_t*) {};
        graphics.GetDepth = []() { return 0.25f; };
        graphics.DrawBitmapRS =
            [](cv_bitmap_t*, const float* x, const float* y, const float*, const float* scale)
        {
            // Positions are cut to whole numbers, so 12.9 is logged as 12. The scale keeps its
            // fraction and the rotation isn't logged.
            Event("draw rs " + std::to_string((int)*x) + "," + std::to_string((int)*y) + " " +
                  fwtest::Format(*scale));
        };
        // Only the first corner's colour is logged, so a test can't see a quad whose corners
        // differ.
        graphics.DrawBitmapQuad = [](cv_bitmap_t*, const cv_quad_t* quad)
        { Event("quad " + std::to_string(quad->v[0].color)); };
        ScreenManager_Services().switchScreens = [](const char* names)
        { Event(std::string("switch ") + names); };
        ScreenManager_Services().productFeatureExists = [](const char* word)
        {
            const std::vector<std::string>& features = State().productFeatures;
            return std::find(features.begin(), features.end(), word) != features.end();
        };
        ScreenManager_Services().getProductValue = [](const char* name) -> const char*
        {
            auto found = State().productValues.find(name);
            // The pointer belongs to the map entry in State() and is valid only until that entry
            // is changed or removed.
            return found != State().productValues.end() ? found->second.c_str() : nullptr;
        };

        // Counted before the profiles start, as the level TearDown waits to get back to.
        liveThreads = CVI_GetLiveThreadCount();
        ProfileManager& profiles = ProfileManager::Get();
        profiles.Shutdown();
        ProfileSwitches switches;
        switches.threadedWrites = false;
        switches.scramble = false;
        // Set before the load, so that it already runs with these switches.
        profiles.SetSwitches(switches);
        profiles.LoadAllProfiles();
        profile = profiles.GetActiveProfile();
        ASSERT_NE(profile, nullptr);
        // The layers read and write the active profile through the options layer, as in the game.
        Rules_InstallProfileValues();

        MetaGame::Get().Clear();
        CampaignServices campaign = {};
        campaign.IsMetaPerkActive = [](const char* name)
        {
            return (State().crystalCollector && strcmp(name, "crystal_collector") == 0) ||
                   (State().survival && strcmp(name, "survival") == 0);
        };
        // Ignores chapter and level: every level reports the same number.
        campaign.GetCollectedCrystals = [](int, int) { return State().collected; };
        campaign.GetGreenCrystalLocation = [](int* chapter, int* level)
        {
            *chapter = State().greenChapter;
            *level = State().greenLevel;
            return State().greenChapter >= -1;
        };
        campaign.UnlockUpTo = [](int count) { Event("unlock " + std::to_string(count)); };
        MetaGame::Get().SetCampaignServices(campaign);

        GameDirector::Get().DeletePlayers();
        DirectorServices& director = GameDirector::Get().Services();
        // Kept so TearDown can put it back; the table is then emptied, leaving StartCampaignLevel
        // as its one filled entry.
        savedDirector = director;
        director = DirectorServices();
        director.StartCampaignLevel = [](int level) { Event("director level " + std::to_string(level)); };
        // Logs in the same form as the screen manager's service above, so a test sees that a
        // switch was asked for but not by which of the two routes.
        GetEmberlineHooks().screens.SwitchScreen = [](const char* name)
        { Event(std::string("switch ") + name); };
        GetEmberlineHooks().screens.SendScreenMessage =
            [](const char* screen, const char* key, const char* value)
        { Event(std::string("message ") + screen + " " + key + "=" + value); };
    }

    // The order matters: screens go while the director, profiles and files they may use still
    // exist, then the save threads are waited for, and the databases and file systems go last.
    void TearDown() override
    {
        Options_ProfileValueHooks() = ProfileValueHooks();
        for (Screen* screen : owned)
        {
            delete screen;
        }
        owned.clear();
        GameDirector::Get().DeletePlayers();
        GameDirector::Get().Services() = savedDirector;
        GameDirector::Get().GetLevelParameters() = LevelParameters();
        MetaGame::Get().Clear();
        MetaGame::Get().SetCampaignServices(CampaignServices());
        ProfileManager::Get().Shutdown();
        // A save job's thread ends just after its count drops; the threading state goes only once it has.
        for (int i = 0; i < 200 && CVI_GetLiveThreadCount() > liveThreads; ++i)
        {
            // At most 200 waits of 10 ms, about two seconds; after that the teardown goes on
            // regardless.
            CV_Threading_SleepMilliseconds(10);
        }
        ProfileManager::Get().SetSwitches(ProfileSwitches());
        DataManager::GetFrameworkInstance()->ReleaseAll();
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        ScreenFixture::TearDown();
    }

    static void CopyFixture(const std::string& name, const std::string& to)
    {
        std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/campaign/" + name, std::ios::binary);
        // A failed assertion leaves only this function; the caller carries on with the test marked
        // as failed.
        ASSERT_TRUE(in.good()) << name;
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
    }

    // A stand-in screen that logs what happens to it (preloaded, so pushing it runs no preload).
    sctest::LogScreen* StandIn(const char* name)
    {
        sctest::LogScreen* screen = MakeScreen(name);
        screen->preloaded = true;
        return screen;
    }

    // A real component of the type added to the screen's set.
    static UIComp* AddComp(Screen* screen, const char* name, int type, float x = 0.5f, float y = 0.5f,
                           UIComp* parent = nullptr)
    {
        UIComp* comp = UI_NewComponentOfType(type);
        comp->name = name;
        // Both sizes are set alike, so the component starts out unscaled.
        comp->width = comp->width_before_scaling = 40;
        comp->height = comp->height_before_scaling = 40;
        comp->position.x = x;
        comp->position.y = y;
        comp->parent = parent;
        comp->ownerScreen = screen;
        screen->uiSet->AddComp(comp);
        return comp;
    }

    static std::string Value(Profile* p, const char* array, const char* node, const char* key)
    {
        const char* text = p->GetValue(array, node, key);
        // Tells a missing value from an empty one, and keeps null out of the string.
        return text != nullptr ? text : "(none)";
    }

    Profile* profile = nullptr;
    cv_audio_api_t audio = {};
    DirectorServices savedDirector = {};
    int liveThreads = 0;
};
} // namespace menutest
