// The platform's extension module: the local user's achievements in a file of the user folder, the
// leaderboards' local copy, and the "GameCenter" functions a desktop answers itself.
#include "cv/ExtensionModuleLinux.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/File.h"
#include "cv/FileSystem.h"
#include "cv/Input.h"
#include "cv/LocalLeaderboards.h"
#include "cv/PlatformServices.h"
#include "cv/ProgramConfig.h"
#include "cv/Threading.h"
#include "cv/UserFiles.h"

namespace
{
char s_localPlayerId[128];

// Stored ids are one line of the file each: no control characters.
bool IsStorableId(const char* id)
{
    if (id == nullptr || id[0] == 0 || strlen(id) > 255)
    {
        return false;
    }
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(id); *c != 0; ++c)
    {
        if (*c < 32 || *c == 127)
        {
            return false;
        }
    }
    return true;
}

int64_t Now()
{
    return (int64_t)time(nullptr);
}

ExtensionModule* MakeModule()
{
    return new ExtensionModuleLinux();
}
} // namespace

String CVI_GameCenterMakeIdentifier(const char* name)
{
    const char* prefix = CV_Core_GetProgramParameter("game_center_id");
    cv_program_t* program = CVI_GetCurrentProgram();
    if (prefix == nullptr && program != nullptr)
    {
        prefix = program->id;
    }
    if (prefix != nullptr && prefix[0] != 0)
    {
        return String::Format("%s.%s", prefix, name != nullptr ? name : "");
    }
    return String(name != nullptr ? name : "");
}

String CVI_GameCenterGetLeaderboardId(const char* category)
{
    if (category == nullptr)
    {
        return String("");
    }
    const char* mapped = CV_Leaderboards_GetCategoryAttribute(category, "ios_gamecenter_id");
    return String(mapped != nullptr ? mapped : category);
}

namespace
{
// The game's own screens stand for the platform's views: it opens them on a message event.
void PostViewMessage(const char* message, const char* argument)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_NAMED_MESSAGE);
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, message);
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_2, argument);
    CV_Core_PostInputEvent(&event);
}
} // namespace

void CVI_GameCenterRefreshLocalPlayer()
{
    String user = CVI_PlatformLocalUserName();
    snprintf(s_localPlayerId, 127, "%s", user.CStr());
    s_localPlayerId[126] = 0;
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_GAME_CENTER_SIGN_IN);
    CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG, 1);
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, s_localPlayerId);
    CV_Core_PostInputEvent(&event);
}

const char* CVI_GameCenterLocalPlayerId()
{
    return s_localPlayerId;
}

// ---------------------------------------------------------------------------------------------------------

LinuxAchievementsImplementation::LinuxAchievementsImplementation()
{
    lock = CV_Threading_GetMutex("IOS_GameCenter");
}

// Freed only through Release or by the last write: no writer is left when it runs.
LinuxAchievementsImplementation::~LinuxAchievementsImplementation() = default;

void LinuxAchievementsImplementation::ShowNativeView(int)
{
    PostViewMessage("ShowAchievements", nullptr);
}

bool LinuxAchievementsImplementation::WaitForWrites()
{
    for (int waited = 0; pendingWrites.load() > 0 && waited < writeWaitMilliseconds; waited += 2)
    {
        CV_Threading_SleepMilliseconds(2);
    }
    if (pendingWrites.load() > 0)
    {
        CV_Core_Log(CV_LOG_WARNING, "Achievements: a write of '%s' did not end in time.", CV_LINUX_ACHIEVEMENTS_FILE);
        return false;
    }
    return true;
}

void LinuxAchievementsImplementation::Release(LinuxAchievementsImplementation* achievements)
{
    if (achievements == nullptr)
    {
        return;
    }
    // A write still running after the wait frees the object itself when it ends.
    achievements->WaitForWrites();
    if (achievements->holders.fetch_sub(1) == 1)
    {
        delete achievements;
    }
}

void LinuxAchievementsImplementation::WriteJob(void* self)
{
    LinuxAchievementsImplementation* achievements = static_cast<LinuxAchievementsImplementation*>(self);
    // Reports are written one at a time, each with every record as it stands.
    CV_Threading_LockMutex(achievements->lock);
    achievements->Save();
    CV_Threading_UnlockMutex(achievements->lock);
    achievements->pendingWrites.fetch_sub(1);
    if (achievements->holders.fetch_sub(1) == 1)
    {
        delete achievements;
    }
}

bool LinuxAchievementsImplementation::Initialize()
{
    CV_Threading_LockMutex(lock);
    const bool loaded = Load();
    CV_Threading_UnlockMutex(lock);
    return loaded;
}

bool LinuxAchievementsImplementation::Load()
{
    records.Empty();
    if (CV_File_CheckUserFile(CV_LINUX_ACHIEVEMENTS_FILE, "Achievements file") != CV_USER_FILE_READABLE)
    {
        return true;
    }
    cv_file_t* file = CV_File_OpenFile(CV_LINUX_ACHIEVEMENTS_FILE, "rb");
    if (file == nullptr)
    {
        return true;
    }
    const uint64_t size = file->size;
    // A file of this size holds far more achievements than any game has: not ours.
    char* text = size > 0 && size < (1u << 20) ? static_cast<char*>(malloc((size_t)size + 1)) : nullptr;
    const uint64_t read = text != nullptr ? CV_File_ReadFile(text, size, file) : 0;
    CV_File_CloseFile(file);
    if (text == nullptr)
    {
        // The game writes no empty file (no achievements is no file).
        CV_File_SetUserFileAside(CV_LINUX_ACHIEVEMENTS_FILE, "Achievements file",
                                 size == 0 ? "is empty" : "is too large to be ours", nullptr, nullptr);
        return true;
    }
    text[read] = 0;
    // Every line the game writes ends in a newline: a last line without one was cut.
    const bool cut = read < size || read == 0 || text[read - 1] != '\n';
    const int unreadable = ParseRecords(text, &records);
    free(text);
    if (cut || unreadable > 0)
    {
        String then = String::Format(" and the %d achievements read from it go on in a new one", records.count);
        // The new file is written at once: the records read must not live on only in the damaged copy.
        if (CV_File_SetUserFileAside(CV_LINUX_ACHIEVEMENTS_FILE, "Achievements file",
                                     cut && unreadable == 0 ? "is cut short" : "is damaged", then.CStr(),
                                     nullptr) &&
            records.count > 0)
        {
            Save();
        }
    }
    return true;
}

int LinuxAchievementsImplementation::ParseRecords(char* text, Array<LinuxAchievementRecord>* out)
{
    // "<id>\t<percent>\t<unlock time>" a line; a line that does not read so is skipped and counted.
    int unreadable = 0;
    for (char* line = text; line != nullptr && *line != 0;)
    {
        char* end = strchr(line, '\n');
        if (end != nullptr)
        {
            *end = 0;
        }
        char* tab = strchr(line, '\t');
        char* second = tab != nullptr ? strchr(tab + 1, '\t') : nullptr;
        bool read = line[0] == 0;
        if (tab != nullptr && second != nullptr)
        {
            *tab = 0;
            LinuxAchievementRecord record;
            record.id.Assign(line);
            char* after = nullptr;
            long percent = strtol(tab + 1, &after, 10);
            const bool percentRead = after != tab + 1 && after == second;
            record.percent = (int32_t)(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
            record.unlocked = (int64_t)strtoll(second + 1, &after, 10);
            const bool timeRead = after != second + 1 && (*after == 0 || *after == '\r');
            if (IsStorableId(record.id.CStr()))
            {
                out->Add(record);
                read = percentRead && timeRead;
            }
        }
        unreadable += read ? 0 : 1;
        line = end != nullptr ? end + 1 : nullptr;
    }
    return unreadable;
}

bool LinuxAchievementsImplementation::Save()
{
    String text;
    for (const LinuxAchievementRecord& record : records)
    {
        text.AppendFormat("%s\t%d\t%lld\n", record.id.CStr(), (int)record.percent,
                          (long long)record.unlocked);
    }
    if (records.count == 0)
    {
        // No achievements is no file, so that an empty file always tells of damage.
        return !CV_File_FileExists(CV_LINUX_ACHIEVEMENTS_FILE) || CV_File_DeleteFile(CV_LINUX_ACHIEVEMENTS_FILE);
    }
    // Written beside and renamed over the old file: a crash keeps the previous achievements.
    cv_file_t* file = CV_File_OpenFile(CV_LINUX_ACHIEVEMENTS_FILE, "wb");
    if (file == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "Achievements: unable to write '%s'.", CV_LINUX_ACHIEVEMENTS_FILE);
        return false;
    }
    const uint64_t length = (uint64_t)text.Length();
    const uint64_t written = length > 0 ? CV_File_WriteFile(text.CStr(), length, file) : 0;
    if (written != length && file->file != nullptr)
    {
        file->file->Abandon();
    }
    CV_File_CloseFile(file);
    return written == length;
}

bool LinuxAchievementsImplementation::Find(const char* id, LinuxAchievementRecord* record)
{
    const String stored = CVI_GameCenterMakeIdentifier(id);
    CV_Threading_LockMutex(lock);
    bool found = false;
    for (const LinuxAchievementRecord& entry : records)
    {
        if (entry.id.Equals(stored.CStr()))
        {
            *record = entry;
            found = true;
            break;
        }
    }
    CV_Threading_UnlockMutex(lock);
    return found;
}

void LinuxAchievementsImplementation::Report(const char* id, int percent)
{
    if (!signedIn)
    {
        return;
    }
    const String stored = CVI_GameCenterMakeIdentifier(id);
    if (!IsStorableId(stored.CStr()))
    {
        return;
    }
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    // One report at a time, also against a report from another thread.
    CV_Threading_LockMutex(lock);
    LinuxAchievementRecord* record = nullptr;
    for (LinuxAchievementRecord& entry : records)
    {
        if (entry.id.Equals(stored.CStr()))
        {
            record = &entry;
        }
    }
    if (record == nullptr)
    {
        LinuxAchievementRecord fresh;
        fresh.id = stored;
        records.Add(fresh);
        record = &records[records.Count() - 1];
    }
    // Progress only grows, and the first unlock keeps its time.
    const bool changed = percent > record->percent || (percent >= 100 && record->unlocked == 0);
    if (percent > record->percent)
    {
        record->percent = percent;
    }
    if (record->percent >= 100 && record->unlocked == 0)
    {
        record->unlocked = Now();
    }
    CV_Threading_UnlockMutex(lock);
    if (changed)
    {
        pendingWrites.fetch_add(1);
        holders.fetch_add(1);
        if (CV_Threading_CreateThread("", WriteJob, this, 0) == 0)
        {
            // No thread to be had: the report is not lost for it.
            WriteJob(this);
        }
    }
}

void LinuxAchievementsImplementation::UnlockAchievement(int, const char* id)
{
    Report(id, 100);
}

void LinuxAchievementsImplementation::SetAchievementProgress(int, const char* id, int percent)
{
    Report(id, percent);
}

// ---------------------------------------------------------------------------------------------------------

LinuxLeaderboardsImplementation::~LinuxLeaderboardsImplementation()
{
    delete localCopy;
}

bool LinuxLeaderboardsImplementation::Initialize()
{
    if (localCopy == nullptr && CV_Core_IsFeatureEnabled("LOCAL_IOS_LEADERBOARDS"))
    {
        localCopy = new LocalLeaderboardsImplementation();
    }
    return true;
}

void LinuxLeaderboardsImplementation::Shutdown()
{
    if (localCopy != nullptr)
    {
        localCopy->Shutdown();
        delete localCopy;
        localCopy = nullptr;
    }
}

void LinuxLeaderboardsImplementation::ShowNativeView(int, const char* category)
{
    // The message outlives the call: the last asked id is kept here.
    static String s_shown;
    s_shown = CVI_GameCenterGetLeaderboardId(category);
    PostViewMessage("ShowLeaderboards", s_shown.CStr());
}

void LinuxLeaderboardsImplementation::SubmitScore(int player, cv_leaderboard_score_t* score,
                                                  const char* category)
{
    // There is no game service behind this one: the local copy is where scores go.
    if (localCopy != nullptr && score != nullptr)
    {
        cv_leaderboard_score_t copy = *score;
        localCopy->SubmitScore(player, &copy, category);
    }
}

bool LinuxLeaderboardsImplementation::RequestScores(int first, int count, int filter, const char* category)
{
    return localCopy != nullptr && localCopy->RequestScores(first, count, filter, category);
}

bool LinuxLeaderboardsImplementation::RequestScoresAroundUserRank(int player, int count, const char* category)
{
    return localCopy != nullptr && localCopy->RequestScoresAroundUserRank(player, count, category);
}

const char* LinuxLeaderboardsImplementation::GetPlayerName(int player)
{
    return localCopy != nullptr ? localCopy->GetPlayerName(player) : nullptr;
}

void LinuxLeaderboardsImplementation::Login(int player)
{
    if (localCopy != nullptr)
    {
        localCopy->Login(player);
    }
}

int LinuxLeaderboardsImplementation::GetLoginState(int player)
{
    return localCopy != nullptr ? localCopy->GetLoginState(player) : 2;
}

// ---------------------------------------------------------------------------------------------------------

bool ExtensionModuleLinux::Initialize(cv_api_t*)
{
    if (CV_Core_IsFeatureEnabled("GAME_CENTER"))
    {
        if (leaderboards == nullptr)
        {
            leaderboards = new LinuxLeaderboardsImplementation();
        }
        if (achievements == nullptr)
        {
            achievements = new LinuxAchievementsImplementation();
        }
        // The local user is always there to sign in.
        achievements->signedIn = true;
        CVI_GameCenterRefreshLocalPlayer();
    }
    if (cloud == nullptr && CV_Core_IsFeatureEnabled("CLOUD"))
    {
        cloud = new LinuxCloudImplementation();
    }
    if (notification == nullptr && CV_Core_IsFeatureEnabled("LOCAL_NOTIFICATIONS"))
    {
        notification = new LinuxNotificationImplementation();
    }
    return true;
}

void ExtensionModuleLinux::Shutdown()
{
    LinuxAchievementsImplementation::Release(achievements);
    delete leaderboards;
    delete cloud;
    delete notification;
    achievements = nullptr;
    leaderboards = nullptr;
    cloud = nullptr;
    notification = nullptr;
}

const char* ExtensionModuleLinux::CallFunction(const char* name, const char* parameter)
{
    if (achievements == nullptr || name == nullptr || parameter == nullptr || strcmp(name, "GameCenter") != 0)
    {
        return nullptr;
    }
    if (strcmp(parameter, "Authenticate") == 0)
    {
        achievements->signedIn = true;
        CVI_GameCenterRefreshLocalPlayer();
        return "OK";
    }
    if (strcmp(parameter, "ShowDashboard") == 0)
    {
        // The dashboard is the game's own achievements screen: the game opens it on this message.
        achievements->ShowNativeView(0);
        return "OK";
    }
    if (strncmp(parameter, "GetAchievement,", 15) == 0)
    {
        LinuxAchievementRecord record;
        if (!achievements->Find(parameter + 15, &record))
        {
            return nullptr;
        }
        // Per thread: the answer must outlive the call, not the next call of another thread.
        static thread_local char answer[64];
        snprintf(answer, sizeof(answer), "%d,%lld", (int)record.percent, (long long)record.unlocked);
        return answer;
    }
    return nullptr;
}

BaseImplementation* ExtensionModuleLinux::GetImplementation(int type)
{
    switch (type)
    {
    case IMPLEMENTATION_CLOUD:
        return cloud;
    case IMPLEMENTATION_LEADERBOARDS:
        return leaderboards;
    case IMPLEMENTATION_ACHIEVEMENT:
        return achievements;
    case IMPLEMENTATION_NOTIFICATION:
        return notification;
    default:
        return nullptr;
    }
}

void CVI_PlatformInstallExtensionModule()
{
    CVI_SetPlatformExtensionModuleMaker(MakeModule);
}
