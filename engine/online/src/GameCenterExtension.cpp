// The engine extension functions of the online services: "GameCenter" over the achievements and leaderboards
// sub-tables, and the test function "GameCustomDialogSend".
#include <cstdlib>
#include <cstring>

#include "OnlineInternal.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/OnlineServices.h"
#include "cv/ProgramConfig.h"

namespace
{
// Turns text commands from the engine's extension calls into calls on the achievements and
// leaderboards tables of the engine API. CVI_ListField cuts the parameter into fields held on the
// caller's stack, and the first field of a "GameCenter" call selects the command. A string answer
// means that the command was taken, while null means that it was not. The test function instead
// reports its fields and posts an event as its reply.
bool Is(const char* text, const char* word)
{
    return text != nullptr && strcmp(text, word) == 0;
}

bool Available(BaseImplementation* implementation)
{
    return implementation != nullptr && implementation->IsAvailable();
}

// Numbers the alerts of one run, starting at 1.
uint32_t s_gameAlertCount = 0;
} // namespace

// Copies field k, counted from 0, into out, which needs room for limit + 1 characters. In "a,,c"
// field 1 is found and empty, while field 3 does not exist and gives false. The text must not be
// null.
bool CVI_ListField(const char* text, char separator, int k, size_t limit, char* out)
{
    const char* start = text;
    for (int i = 0; i < k; ++i)
    {
        start = strchr(start, separator);
        if (start == nullptr)
        {
            return false;
        }
        ++start;
    }
    const char* end = strchr(start, separator);
    const size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
    // A field that is too long is refused, not cut, and out is left untouched.
    if (length > limit)
    {
        return false;
    }
    memcpy(out, start, length);
    out[length] = 0;
    return true;
}

const char* CVI_ExtensionGameCenter(const char* name, const char* parameter)
{
    // Null for another name lets the caller tell a foreign call from a handled one.
    if (!Is(name, "GameCenter") || parameter == nullptr || !CV_Core_IsFeatureEnabled("GAME_CENTER"))
    {
        return nullptr;
    }
    AchievementImplementation* achievements = CVI_GetAchievementImplementation();
    LeaderboardsImplementation* leaderboards = CVI_GetLeaderboardsImplementation();
    if (achievements == nullptr && leaderboards == nullptr)
    {
        return nullptr;
    }
    // Per call: the dispatcher may be reached from several threads.
    char fields[3][2048];
    const char* field[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k)
    {
        if (CVI_ListField(parameter, ',', k, 2047, fields[k]))
        {
            field[k] = fields[k];
        }
    }
    const char* command = field[0];
    // Even an empty parameter has a field 0, so this is reached only when the command is longer
    // than 2047 characters.
    if (command == nullptr)
    {
        return nullptr;
    }
    // Answered from the resolved services alone, before either is asked whether it is available.
    if (Is(command, "IsAvailable"))
    {
        return "YES";
    }
    cv_api_t* api = CVI_GetApi();
    if (Available(achievements) && api->achievements != nullptr)
    {
        if (Is(command, "UnlockAchievement"))
        {
            api->achievements->UnlockAchievement(0, field[1]);
            return "OK";
        }
        if (Is(command, "SetAchievementProgress"))
        {
            // A missing or empty percentage becomes -1 and is refused below, so it cannot be taken
            // for 0. Text that is no number reads as 0 and is accepted.
            const int percent = field[2] != nullptr && field[2][0] != 0 ? atoi(field[2]) : -1;
            if (percent < 0)
            {
                return nullptr;
            }
            api->achievements->SetAchievementProgress(0, field[1], (float)percent);
            return "OK";
        }
        if (Is(command, "ShowAchievements"))
        {
            // Without a native view nothing opens, yet the command still counts as handled.
            if (api->achievements->IsNativeViewSupported())
            {
                api->achievements->ShowNativeView(0);
            }
            return "OK";
        }
    }
    // Reached when the achievements service is unavailable or did not know the command.
    if (Available(leaderboards) && api->leaderboards != nullptr)
    {
        if (Is(command, "SubmitScore"))
        {
            cv_leaderboard_score_t score = {};
            // Missing points count as 0 and the score is still submitted: "SubmitScore,arcade"
            // sends 0, "SubmitScore,arcade,1200" sends 1200. The other members of the score stay
            // zero.
            score.points = field[2] != nullptr && field[2][0] != 0 ? atoi(field[2]) : 0;
            api->leaderboards->SubmitScore(0, &score, field[1]);
            return "OK";
        }
        if (Is(command, "ShowLeaderboards"))
        {
            api->leaderboards->ShowNativeView(0, field[1]);
            return "OK";
        }
    }
    return nullptr;
}

void CVI_ExtensionGameCustomDialogSend(const char* name, const char* parameter)
{
    if (!Is(name, "GameCustomDialogSend"))
    {
        return;
    }
    // One character fewer per field than the notification parser, hence the limit of 1022 below.
    char fields[4][1023];
    const char* field[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < 4 && parameter != nullptr; ++k)
    {
        if (CVI_ListField(parameter, ';', k, 1022, fields[k]))
        {
            field[k] = fields[k];
        }
    }
    const uint32_t n = ++s_gameAlertCount;
    const char* image = field[3] != nullptr ? field[3] : "";
    // Opened only to learn its size. A file that cannot be opened is passed over, and its name
    // still appears in the report.
    cv_file_t* file = field[3] != nullptr && field[3][0] != 0 ? CV_File_OpenFile(field[3], "r") : nullptr;
    if (file != nullptr)
    {
        if (file->size > 161792)
        {
            CV_Core_Report(0, "Game Alert #%d\n\nFile '%s' is too large! It can be max 160KB.", (int)n,
                           image);
        }
        CV_File_CloseFile(file);
    }
    // The fields arrive as data name, data detail, message and image. Missing ones are replaced by
    // empty text because a null pointer must not reach %s.
    CV_Core_Report(
        0,
        "Game Alert #%d\n\nUser message: '%s'\nData name: '%s'\nData detail: '%s'\nImage file name: "
        "'%s'",
        (int)n, field[2] != nullptr ? field[2] : "", field[0] != nullptr ? field[0] : "",
        field[1] != nullptr ? field[1] : "", image);
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_NAMED_MESSAGE);
    // The event carries only the pointer, which stays valid until the event is read because a
    // string literal lives as long as the program.
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, "SEND_OK");
    CV_Core_PostInputEvent(&event);
}
