// Local leaderboards: one array per category in "user://leaderboards-db.xml", one node per kept score.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OnlineInternal.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/ProgramConfig.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/UserFiles.h"
#include "cv/LocalLeaderboards.h"
#include "cv/Memory.h"
#include "cv/Threading.h"

namespace
{
// Keeps scores on the device and answers requests through the same kind of event as other
// leaderboard services. A submission passes from LocalLeaderboardsImplementation to
// LocalScoreStore, which adds a node to the category's array, trims it and saves the whole
// database. A request reads the nodes back, sorts them in memory and posts the wanted part as a
// result; the file itself stays unsorted. One named mutex covers both paths while they use the
// arrays. The module at the end creates the implementation only when its feature is on.
const char* Text(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// Compares names exactly, including case. Callers hold the store's lock, since another thread
// could otherwise change the arrays during the walk.
DMArray* FindCategory(DMDatabase* database, const char* category)
{
    if (category == nullptr)
    {
        return nullptr;
    }
    for (int i = 0; i < database->GetNumberOfArrays(); ++i)
    {
        DMArray* array = database->GetArrayByIndex(i);
        if (array != nullptr && array->GetId() != nullptr && strcmp(array->GetId(), category) == 0)
        {
            return array;
        }
    }
    return nullptr;
}

int32_t PointsOf(const DMNode* node)
{
    const char* points = node->GetValue("points");
    // A node without points ranks as 0 instead of being skipped.
    return points != nullptr ? (int32_t)strtol(points, nullptr, 10) : 0;
}

// Removes the worst node: the highest points for an ascending category, else the lowest; the last of equals.
void DropWorst(DMArray* array, bool ascending)
{
    int worst = -1;
    int32_t worstPoints = 0;
    for (int i = 0; i < array->GetNodeCount(); ++i)
    {
        const int32_t points = PointsOf(array->GetNodeByIndex(i));
        // The equality in both comparisons moves the choice to the later node. With points 50, 20,
        // 20 in a descending category, index 2 goes. A new score is appended last, so one that
        // only ties the worst is the one dropped.
        if (worst < 0 || (ascending ? points >= worstPoints : points <= worstPoints))
        {
            worst = i;
            worstPoints = points;
        }
    }
    if (worst >= 0)
    {
        array->RemoveNodeByIndex(worst);
    }
}
} // namespace

// The copy comes from CV_Core_Allocate because it travels inside a posted event, independent of
// the caller's text. Null gives null, also when the allocation fails.
char* CVI_OnlineCopyText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(CV_Core_Allocate((uint32_t)length + 1));
    if (copy != nullptr)
    {
        memcpy(copy, text, length + 1);
    }
    return copy;
}

// Must run before the result is posted, since it reads the strings that go out with the event.
void CVI_LogScoresResult(const cv_scores_result_t* result)
{
    const char* filter = CVI_GetLeaderboardFilterName(result->filter);
    if (result->succeeded == 0)
    {
        CV_Core_DeveloperPrint(
            "Sending leaderboards error event for category '%s' filter '%s' with reason '%s'.",
            Text(result->category), filter, Text(result->reason));
    }
    else if (result->count >= 1)
    {
        CV_Core_DeveloperPrint(
            "Sending event with scores %d..%lld (%d scores of %d) for category '%s' with filter "
            "'%s'",
            result->first, (long long)result->first + result->count - 1, result->count, result->total,
            Text(result->category), filter);
    }
    else
    {
        CV_Core_DeveloperPrint(
            "Sending event with no scores (%d scores in category) for category '%s' with filter "
            "'%s'",
            result->total, Text(result->category), filter);
    }
}

// Puts the pointers themselves into the event without copying what they point to. The callers here
// do not free or use the strings and scores after posting.
void CVI_PostScoresResult(const cv_scores_result_t* result)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_LEADERBOARD_SCORES);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_SUCCEEDED, result->succeeded);
    CV_EventSet<char*>(&event, CV_SCORES_AT_REASON, result->reason);
    CV_EventSet<char*>(&event, CV_SCORES_AT_CATEGORY, result->category);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_TOTAL, result->total);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_FILTER, result->filter);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_FIRST, result->first);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_COUNT, result->count);
    CV_EventSet<cv_leaderboard_score_t*>(&event, CV_SCORES_AT_SCORES, result->scores);
    CV_Core_PostInputEvent(&event);
}

// ---------------------------------------------------------------------------------------------------------

LocalScoreStore::LocalScoreStore()
{
    DataManager* manager = DataManager::GetEngineInstance();
    const int state = CV_File_CheckUserFile(CV_LOCAL_LEADERBOARDS_FILE, "Leaderboards file");
    database = manager->CreateDatabase(CV_LOCAL_LEADERBOARDS_FILE);
    if (state == CV_USER_FILE_READABLE && database != nullptr)
    {
        // Emptied first, so the arrays counted after a failed load are those that this load
        // managed to read.
        database->RemoveAllArrays();
        if (!database->Load(CV_LOCAL_LEADERBOARDS_FILE))
        {
            // Scores read before the damage are written to a new file at once, not kept only in the copy; the
            // message says so only when there are any.
            const bool someRead = database->GetNumberOfArrays() > 0;
            // The damaged file must be out of the way before anything is saved under its name; if
            // moving it fails, nothing is written here.
            if (CV_File_SetUserFileAside(CV_LOCAL_LEADERBOARDS_FILE, "Leaderboards file", "is damaged",
                                         someRead ? " and the scores read from it go on in a new one" : nullptr,
                                         nullptr) &&
                someRead)
            {
                // Readable in developer mode, scrambled otherwise; AddScore makes the same choice.
                database->Save(CV_LOCAL_LEADERBOARDS_FILE,
                               CV_Core_IsDeveloperModeEnabled() ? 0 : DM_SAVE_SCRAMBLED);
            }
        }
    }
    lock = CV_Threading_GetMutex("LOCAL_LEADERBOARDS");
}

// Stores only name, points and data. The player id and the rank are not written, so reading has to
// make them up again.
void LocalScoreStore::WriteScoreToNode(DMNode* node, const cv_leaderboard_score_t* score)
{
    // One character longer than the field, because a name may fill the whole field without a
    // closing zero.
    char name[sizeof(score->player_name) + 1];
    memcpy(name, score->player_name, sizeof(score->player_name));
    name[sizeof(score->player_name)] = 0;
    node->SetValue("player", name);
    node->SetValueFormatted("points", "%d", score->points);
    // Clamped so that a wrong length cannot read past the data. Zero or less writes no data value
    // at all.
    const int length =
        score->data_length < (int)sizeof(score->data) ? score->data_length : (int)sizeof(score->data);
    if (length >= 1)
    {
        // At most 188 values of up to three digits and a space each.
        char text[188 * 4 + 1];
        int at = 0;
        for (int i = 0; i < length; ++i)
        {
            // Bytes become decimal text: 7, 0, 255 is written as "7 0 255".
            at += snprintf(text + at, sizeof(text) - (size_t)at, i == 0 ? "%u" : " %u",
                           (unsigned)score->data[i]);
        }
        node->SetValue("data", text);
    }
}

void LocalScoreStore::ReadScoreFromNode(const DMNode* node, cv_leaderboard_score_t* score)
{
    // Starts from zero, so a missing name or unusable data leaves valid empty fields.
    memset(score, 0, sizeof(*score));
    // The id is made from the node's address, so it can change from run to run and does not match
    // the id given at submission.
    snprintf(score->player_id, sizeof(score->player_id), "%lx", (unsigned long)(uintptr_t)node);
    const char* player = node->GetValue("player");
    if (player != nullptr)
    {
        snprintf(score->player_name, sizeof(score->player_name), "%s", player);
    }
    score->points = PointsOf(node);
    const char* data = node->GetValue("data");
    if (data == nullptr || data[0] == 0)
    {
        return;
    }
    // One more than the number of spaces: "7 0 255" has two, hence three values.
    int values = 1;
    for (const char* c = data; *c != 0; ++c)
    {
        values += *c == ' ' ? 1 : 0;
    }
    // Too many values drop the data as a whole, while name and points are kept.
    if (values > (int)sizeof(score->data))
    {
        return;
    }
    const char* token = data;
    for (int i = 0; i < values; ++i)
    {
        const char* end = strchr(token, ' ');
        const size_t length = end != nullptr ? (size_t)(end - token) : strlen(token);
        long long value = 0;
        // A longer token would not fit the buffer and counts as 0. An empty token, as between two
        // spaces, also reads as 0.
        if (length <= 511)
        {
            char text[512];
            memcpy(text, token, length);
            text[length] = 0;
            value = strtoll(text, nullptr, 10);
        }
        // Keeps the low eight bits, so 300 becomes 44.
        score->data[i] = (uint8_t)(value & 0xFF);
        token = end != nullptr ? end + 1 : token + length;
    }
    score->data_length = values;
}

// Writes into the caller's score: its player name is replaced by the local date and time.
void LocalScoreStore::AddScore(cv_leaderboard_score_t* score, const char* category)
{
    // A score without a category could never be asked for again; each would only add an array to the file.
    if (database == nullptr || score == nullptr || category == nullptr)
    {
        return;
    }
    // Held until the file is saved, so a request cannot see the array before it is trimmed and two
    // saves cannot overlap.
    CV_Threading_LockMutex(lock);
    DMArray* array = FindCategory(database, category);
    if (array == nullptr)
    {
        array = database->CreateArray(category);
    }
    const uint64_t now = CV_Core_GetLocalDateTime().first;
    // The low 16 bits hold the first number, and the next four bytes hold the others. Even with
    // every part at its maximum the text has 21 characters, well inside the 32.
    snprintf(score->player_name, 32, "%d-%.2d-%.2d %.2d:%.2d", (int)(now & 0xFFFF), (int)((now >> 16) & 0xFF),
             (int)((now >> 24) & 0xFF), (int)((now >> 32) & 0xFF), (int)((now >> 40) & 0xFF));
    WriteScoreToNode(array->AddNode(), score);
    // Each call adds one node and drops at most one, so a single removal is enough to return to
    // the limit.
    if (array->GetNodeCount() > CV_LOCAL_LEADERBOARDS_MAX_SCORES)
    {
        DropWorst(array, CV_Leaderboards_IsCategoryAscending(category));
    }
    database->Save(CV_LOCAL_LEADERBOARDS_FILE, CV_Core_IsDeveloperModeEnabled() ? 0 : DM_SAVE_SCRAMBLED);
    CV_Threading_UnlockMutex(lock);
}

// The answer is an event, and each path through the method posts exactly one, so a caller waiting
// for a result is not left without it.
void LocalScoreStore::RequestScores(int first, int count, int filter, const char* category)
{
    cv_scores_result_t result = {};
    result.category = CVI_OnlineCopyText(category);
    result.filter = filter;
    if (database == nullptr)
    {
        result.reason = CVI_OnlineCopyText("Not yet initialized.");
        CVI_LogScoresResult(&result);
        CVI_PostScoresResult(&result);
        return;
    }
    // Only the global list exists here. Other filters succeed with no scores, so the caller sees
    // an empty list and not an error.
    if (filter != 0)
    {
        result.succeeded = 1;
        CVI_LogScoresResult(&result);
        CVI_PostScoresResult(&result);
        return;
    }
    CV_Threading_LockMutex(lock);
    result.succeeded = 1;
    DMArray* array = FindCategory(database, category);
    if (array == nullptr)
    {
        CV_Core_DeveloperPrint("No scores in category '%s', returning 0 scores.", Text(category));
        CVI_LogScoresResult(&result);
        CVI_PostScoresResult(&result);
        CV_Threading_UnlockMutex(lock);
        return;
    }
    const bool ascending = CV_Leaderboards_IsCategoryAscending(category);
    const int size = array->GetNodeCount();
    // Scratch memory for sorting, released below. If it cannot be had, the list stays empty and
    // the request still gets an answer.
    cv_leaderboard_score_t* list =
        size > 0 ? static_cast<cv_leaderboard_score_t*>(calloc((size_t)size, sizeof(cv_leaderboard_score_t)))
                 : nullptr;
    int listed = 0;
    for (int i = 0; i < size && list != nullptr; ++i)
    {
        cv_leaderboard_score_t record;
        ReadScoreFromNode(array->GetNodeByIndex(i), &record);
        // Equal scores keep their file order: a record goes after every entry it does not beat.
        int at = listed;
        // Insertion sort, best score first. For points 50, 80, 50 in a descending category the
        // list becomes 80, 50, 50, with the earlier 50 still ahead.
        while (at > 0 &&
               (ascending ? list[at - 1].points > record.points : list[at - 1].points < record.points))
        {
            list[at] = list[at - 1];
            --at;
        }
        list[at] = record;
        ++listed;
    }
    // Only positions inside the list are copied, so no more than that is allocated.
    int start = 1;
    const int wanted = CVI_ScoreWindow(first, count, listed, &start);
    // Separate from the scratch list because this block leaves with the event.
    cv_leaderboard_score_t* out =
        wanted > 0 ? static_cast<cv_leaderboard_score_t*>(CV_Core_Allocate((uint32_t)wanted * sizeof(*out)))
                   : nullptr;
    int copied = 0;
    for (; out != nullptr && copied < wanted; ++copied)
    {
        // Positions count from 1 and the array from 0. With start 3 and two scores wanted, list[2]
        // and list[3] are copied and get ranks 3 and 4.
        out[copied] = list[start - 1 + copied];
        out[copied].rank = start + copied;
    }
    free(list);
    // The size of the whole category, not of the part returned.
    result.total = listed;
    // The position as requested, which is not necessarily the start used for the ranks.
    result.first = first;
    result.count = copied;
    result.scores = copied > 0 ? out : nullptr;
    if (copied == 0)
    {
        CV_Core_Free(out);
    }
    CVI_LogScoresResult(&result);
    CVI_PostScoresResult(&result);
    CV_Threading_UnlockMutex(lock);
}

// ---------------------------------------------------------------------------------------------------------

LocalLeaderboardsImplementation::LocalLeaderboardsImplementation()
{
    // The id is formatted at once so that GetPlayerName has a text before the first submission.
    store = new LocalScoreStore();
    submitCounter = 1;
    FormatScoreId();
}

LocalLeaderboardsImplementation::~LocalLeaderboardsImplementation()
{
    // The database stays registered with the data manager; only this view of it goes.
    delete store;
}

// The counter keeps ids apart when several submissions fall within the same second.
void LocalLeaderboardsImplementation::FormatScoreId()
{
    snprintf(scoreId, sizeof(scoreId), "%d_%d", (int32_t)CV_Core_GetTimeSecondsElapsedSinceEpoch(),
             submitCounter);
}

void LocalLeaderboardsImplementation::SubmitScore(int player, cv_leaderboard_score_t* score,
                                                  const char* category)
{
    const char* name = category != nullptr ? category : "";
    if (score != nullptr)
    {
        // A co-op run is submitted once for each of its players; on this device it is one row.
        bool sameRun = lastPlayer >= 0 && player > lastPlayer && strcmp(lastCategory, name) == 0 &&
                       memcmp(&lastScore, score, sizeof(lastScore)) == 0;
        // Remembered for a repeat as well, so players 0, 1 and 2 of one run still form a chain.
        lastPlayer = player;
        snprintf(lastCategory, sizeof(lastCategory), "%s", name);
        // Copied before the id and the date are written into the caller's score; taken later, it
        // would not match the next player's unchanged score.
        lastScore = *score;
        if (sameRun)
        {
            return;
        }
    }
    ++submitCounter;
    FormatScoreId();
    if (score != nullptr)
    {
        snprintf(score->player_id, sizeof(score->player_id), "%s", scoreId);
    }
    store->AddScore(score, category);
}

bool LocalLeaderboardsImplementation::RequestScores(int first, int count, int filter, const char* category)
{
    // True says only that the request was taken. Failure, too, arrives in the event.
    store->RequestScores(first, count, filter, category);
    return true;
}

bool LocalLeaderboardsImplementation::RequestScoresAroundUserRank(int, int count, const char* category)
{
    // The stored rows are not tied to a player, so there is no rank to centre on and the list
    // starts at the top.
    return RequestScores(1, count, 0, category);
}

const char* LocalLeaderboardsImplementation::GetPlayerName(int)
{
    // This is the id written into the latest submitted score, not a display name. The buffer
    // belongs to this object and is rewritten by the next new submission.
    return scoreId;
}

// ---------------------------------------------------------------------------------------------------------

bool ExtensionModuleLocalFallbacks::Initialize(cv_api_t* api)
{
    // Without the feature the module still initialises successfully but offers nothing. The null
    // test keeps a repeated call from replacing, and leaking, the first object.
    if (api != nullptr && api->IsFeatureEnabled != nullptr && api->IsFeatureEnabled("LOCAL_LEADERBOARDS") &&
        leaderboards == nullptr)
    {
        leaderboards = new LocalLeaderboardsImplementation();
    }
    return true;
}

// The registry's resolved list may still point at this object, so CVI_ShutdownImplementations has
// to run before it.
void ExtensionModuleLocalFallbacks::Shutdown()
{
    delete leaderboards;
    leaderboards = nullptr;
}

BaseImplementation* ExtensionModuleLocalFallbacks::GetImplementation(int type)
{
    // Null until Initialize has created the object, so modules must be initialised before the
    // registry resolves services.
    return type == IMPLEMENTATION_LEADERBOARDS ? leaderboards : nullptr;
}
