// Fixture of the online service tests: the engine host with a program that keeps a copy of every service
// event it is given, a fresh res:// and user:// under a temporary folder, and the log in memory.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/HostTestSupport.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "cv/OnlineServices.h"
#include "cv/SimulatedServices.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace cvtest
{
// Hosts the online services in a test process and records what they tell the program. CaptureEvent
// is set as the program's event function; it turns each dispatched event into a ServiceEvent and
// appends it to the shared list behind Events(). OnlineFixture prepares folders, file systems and
// empty feature lists in SetUp. A test then installs its files, calls StartServices, makes its
// requests and dispatches, at once or through WaitForEvents. TearDown stops the modules and waits
// for worker threads before it takes the file systems and the host down.
struct ServiceEvent
{
    uint32_t type = 0;
    // 19: leaderboards result.
    int succeeded = 0;
    // The flags beside the strings keep a null pointer apart from an empty text, since both are
    // stored as an empty string.
    bool hasReason = false;
    std::string reason;
    bool hasCategory = false;
    std::string category;
    int total = 0;
    int filter = 0;
    int first = 0;
    int count = 0;
    bool hasScores = false;
    std::vector<cv_leaderboard_score_t> scores;
    // 37 and 38: social login and friend list.
    bool hasText = false;
    // The id and name pointers in these copies still point to the event's own texts; read ids and
    // names at the same index instead.
    std::vector<cv_social_user_t> users; // texts copied into the strings below
    std::vector<std::string> ids;
    std::vector<std::string> names;
    // 17 and 63: the sign-in's player id, the message's text (and a message's argument in category).
    std::string message;
};

inline std::vector<ServiceEvent>& Events()
{
    // An inline function has one such static for the whole program, so all test files share the
    // list, and it stays filled until someone clears it.
    static std::vector<ServiceEvent> events;
    return events;
}

// The type decides which fields are read. An event of another type is recorded with its type
// alone, so it still counts in Events().size().
inline int CaptureEvent(cv_event_t* event)
{
    ServiceEvent copy;
    copy.type = event->type;
    if (event->type == CV_EVENT_LEADERBOARD_SCORES)
    {
        copy.succeeded = CV_EventGet<int32_t>(event, CV_SCORES_AT_SUCCEEDED);
        const char* reason = CV_EventGet<const char*>(event, CV_SCORES_AT_REASON);
        const char* category = CV_EventGet<const char*>(event, CV_SCORES_AT_CATEGORY);
        copy.hasReason = reason != nullptr;
        copy.reason = reason != nullptr ? reason : "";
        copy.hasCategory = category != nullptr;
        copy.category = category != nullptr ? category : "";
        copy.total = CV_EventGet<int32_t>(event, CV_SCORES_AT_TOTAL);
        copy.filter = CV_EventGet<int32_t>(event, CV_SCORES_AT_FILTER);
        copy.first = CV_EventGet<int32_t>(event, CV_SCORES_AT_FIRST);
        copy.count = CV_EventGet<int32_t>(event, CV_SCORES_AT_COUNT);
        const cv_leaderboard_score_t* scores =
            CV_EventGet<const cv_leaderboard_score_t*>(event, CV_SCORES_AT_SCORES);
        copy.hasScores = scores != nullptr;
        // A null list copies nothing, whatever the count says, so check hasScores or the size of
        // scores before indexing.
        for (int i = 0; scores != nullptr && i < copy.count; ++i)
        {
            copy.scores.push_back(scores[i]);
        }
    }
    else if (event->type == CV_EVENT_SOCIAL_SIGN_IN)
    {
        // The flag is one byte here but 32 bits in a leaderboards result; reading it as wide as
        // that would take in the bytes behind it.
        copy.succeeded = CV_EventGet<uint8_t>(event, CV_SOCIAL_AT_SUCCEEDED);
        copy.hasText = CV_EventGet<const char*>(event, CV_SOCIAL_AT_TEXT) != nullptr;
        const cv_social_user_t* user = CV_EventGet<const cv_social_user_t*>(event, CV_SOCIAL_AT_USER);
        if (user != nullptr)
        {
            // The three lists grow together, so one index fits all of them. Without a user they
            // stay empty.
            copy.users.push_back(*user);
            copy.ids.push_back(user->id != nullptr ? user->id : "");
            copy.names.push_back(user->name != nullptr ? user->name : "");
        }
    }
    else if (event->type == CV_EVENT_GAME_CENTER_SIGN_IN || event->type == CV_EVENT_NAMED_MESSAGE)
    {
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        copy.succeeded = CV_EventGet<uint8_t>(event, CV_EVENT_AT_FLAG);
        copy.hasText = text != nullptr;
        copy.message = text != nullptr ? text : "";
        // The second pointer is read for named messages only; a sign-in leaves category empty.
        if (event->type == CV_EVENT_NAMED_MESSAGE)
        {
            const char* argument = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_2);
            copy.hasCategory = argument != nullptr;
            copy.category = argument != nullptr ? argument : "";
        }
    }
    else if (event->type == CV_EVENT_SOCIAL_FRIENDS)
    {
        const cv_social_user_t* users = CV_EventGet<const cv_social_user_t*>(event, CV_FRIENDS_AT_ITEMS);
        copy.count = CV_EventGet<int32_t>(event, CV_FRIENDS_AT_COUNT);
        for (int i = 0; users != nullptr && i < copy.count; ++i)
        {
            copy.users.push_back(users[i]);
            copy.ids.push_back(users[i].id != nullptr ? users[i].id : "");
            copy.names.push_back(users[i].name != nullptr ? users[i].name : "");
        }
    }
    Events().push_back(copy);
    return 0;
}

// A file that is missing gives an empty string, just like an empty file; FileExists tells the two
// apart.
inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the old content, and the file is closed on return. Folders are not created: if the
// folder is missing, nothing is written and nothing is reported.
inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// True for a folder as well, since only the success of stat counts.
inline bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// The files of a folder whose names begin with prefix, sorted.
inline std::vector<std::string> ListFiles(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            // Searching backwards from position 0 can match only at the start of the name. An
            // empty prefix would also list "." and "..".
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
            {
                found.push_back(folder + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting makes the result the same on each run.
    std::sort(found.begin(), found.end());
    return found;
}

inline std::string FixtureText(const std::string& relative)
{
    return ReadFileBytes(std::string(CV_TEST_DATA_DIR) + "/online/" + relative);
}

// The engine host after start-up with the online layer installed, files under a fresh folder.
class OnlineFixture : public HostFixture
{
  protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        Events().clear();
        program->Event = CaptureEvent;
        // Added before the API is initialized, so that the online functions are there when the
        // table is filled.
        CVI_AddApiFiller(CVI_OnlineFillApi);
        CVI_InitializeApi(CVI_GetApi());
        api = CVI_GetApi();
        root = MakeTempDirectory();
        // With an empty root the paths below would begin at "/bundle" and "/user", outside the
        // temporary folder.
        ASSERT_FALSE(root.empty());
        const std::string made = "mkdir -p '" + root + "/bundle/leaderboards'";
        ASSERT_EQ(system(made.c_str()), 0);
        CVI_SetBundleDirectory((root + "/bundle").c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", false);
        // The data manager is shared between tests; a database left by an earlier one would hide
        // the file of this one.
        DataManager::GetEngineInstance()->ReleaseAll();
        // Developer prints are part of what the services promise; they are written in developer mode.
        OpenLog(true, 0, false);
        // Emptied at all three levels, so that only the words a test passes to SetFeatures or
        // StartServices are in force.
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "");
        CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, "");
        CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, "");
        // Small fake populations and short answer delays keep the tests quick; single tests restore them.
        SimulatedLeaderboardsImplementation::s_maximumFakeScores = 300;
        SimulatedLeaderboardsImplementation::s_delayMinimum = 1;
        SimulatedLeaderboardsImplementation::s_delaySpread = 10;
    }

    void TearDown() override
    {
        CVI_ShutdownExtensionModules();
        // Modules registered without the host's records.
        while (CVI_GetRegisteredExtensionModules().count > 0)
        {
            ExtensionModule* module = CVI_GetRegisteredExtensionModules()[0];
            module->Shutdown();
            // The front module is taken in each pass until the list is empty. It is shut down
            // while still registered and deleted only after its entry is gone. The cast is needed
            // because the list is handed out as const.
            const_cast<Array<ExtensionModule*>&>(CVI_GetRegisteredExtensionModules()).RemoveAt(0);
            delete module;
        }
        CVI_ClearImplementations();
        // Answers still on their way from worker threads are taken before the engine goes.
        for (int i = 0; i < 5000 && CVI_GetLiveThreadCount() > 0; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        CVI_DispatchInputEvents();
        // These are static members, so the values set in SetUp would otherwise reach tests outside
        // this fixture.
        SimulatedLeaderboardsImplementation::s_maximumFakeScores = 50000;
        SimulatedLeaderboardsImplementation::s_delayMinimum = 501;
        SimulatedLeaderboardsImplementation::s_delaySpread = 2500;
        DataManager::GetEngineInstance()->ReleaseAll();
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "");
        CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, "");
        HostFixture::TearDown();
        // Comes last, so that the folder is still there while the host shuts down.
        RemoveDirectory(root);
    }

    void SetFeatures(const char* words) { CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, words); }

    // Writes the categories file of the fixture folder into res://.
    void InstallCategories(const std::string& fixture = "leaderboards.xml")
    {
        // The target name is fixed whatever fixture is chosen, so a later call replaces the
        // earlier categories.
        WriteFileBytes(root + "/bundle/leaderboards/leaderboards.xml", FixtureText(fixture));
    }
    void WriteCategories(const std::string& text)
    {
        WriteFileBytes(root + "/bundle/leaderboards/leaderboards.xml", text);
    }

    // Installs the online layer as the game does and runs the engine's module start-up.
    void StartServices(const char* features)
    {
        // The words come first, so that they are already in force while the layer is installed and
        // the modules start.
        SetFeatures(features);
        CVI_OnlineInstall();
        CVI_InitializeExtensionModules();
    }

    // Gives the native path for tests that read or write the file behind the engine's back; the
    // file need not exist.
    std::string UserFile(const std::string& name) const
    {
        return CV_ConvertStaticPathToNativeOSPath(("user://" + name).c_str()).CStr();
    }

    // Dispatches queued events until at least n were captured (events from worker threads come later).
    bool WaitForEvents(size_t n, int timeoutMilliseconds = 8000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        for (;;)
        {
            // Dispatching comes before the time check, so events already queued are found even
            // with a timeout of 0.
            CVI_DispatchInputEvents();
            // More than n events also count as success; a test that needs an exact number has to
            // check it itself.
            if (Events().size() >= n)
            {
                return true;
            }
            if (std::chrono::steady_clock::now() > end)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    cv_api_t* api = nullptr;
    std::string root;
};

inline cv_leaderboard_score_t Score(int points, std::vector<uint8_t> data = {})
{
    cv_leaderboard_score_t score;
    // Clears the whole record, so that the name and id texts are empty and unused data bytes are
    // zero.
    memset(&score, 0, sizeof(score));
    score.points = points;
    for (size_t i = 0; i < data.size() && i < sizeof(score.data); ++i)
    {
        score.data[i] = data[i];
    }
    score.data_length = (int32_t)data.size();
    return score;
}
} // namespace cvtest
