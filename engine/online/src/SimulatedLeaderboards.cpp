// Simulated leaderboards: every category filled with fake players at start-up, other players' activity made
// up at each submission, and answers posted from a worker thread after a random delay like a real service.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OnlineInternal.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Memory.h"
#include "cv/SimulatedServices.h"
#include "cv/Threading.h"

// Keeps one table of made-up records for each configured category and answers requests from it.
// Initialize fills and ranks the tables; SubmitScore changes one, lets other players move and
// ranks it again. RequestScores cuts a window out of a table, or out of its friends' rows, and
// hands a copy to SendResultThread, which sleeps and then posts it, so the worker never reads the
// tables. The id prefixes OTHER_PLAYER_ and LOCAL_USER_ tell invented players from local ones
// throughout.
int SimulatedLeaderboardsImplementation::s_maximumFakeScores = 50000;
// Milliseconds. SendResultThread sleeps rand() % spread + minimum, so these two values give 501 to
// 3000.
int SimulatedLeaderboardsImplementation::s_delayMinimum = 501;
int SimulatedLeaderboardsImplementation::s_delaySpread = 2500;

namespace
{
// The pieces join into one text that the constructor cuts at the commas, so each line but the last
// must end in a comma or two names would run together.
const char* const kNameList =
    "Aaron,Bella,Carlos,Dana,Elias,Fiona,Gavin,Hanna,Ivan,Julia,Kevin,Laura,Marco,Nina,"
    "Oscar,Paula,Quinn,Rosa,Simon,Tara,Ulrich,Vera,Walter,Xenia,Yusuf,Zoe,Anton,Bianca,"
    "Conrad,Delia,Emil,Frida,Gustav,Helga,Igor,Jasmin,Karl,Lotta,Milan,Nora,Otto,Petra,"
    "Rafael,Selma,Tobias,Ursula,Viktor,Wilma,Yannick,Zora,Albert,Berta,Clemens";
const char* const kShortNames[9] = {"Al", "Bo", "Cy", "Ed", "Jo", "Max", "Ty", "Uma", "Z"};

// Compares instead of subtracting, since a difference such as 2000000000 - (-2000000000) does not
// fit an int.
int CompareScoresAscending(const void* a, const void* b)
{
    const int32_t x = static_cast<const cv_leaderboard_score_t*>(a)->points;
    const int32_t y = static_cast<const cv_leaderboard_score_t*>(b)->points;
    return x < y ? -1 : x > y ? 1 : 0;
}

int CompareScoresDescending(const void* a, const void* b)
{
    return CompareScoresAscending(b, a);
}

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Adds in 64 bits and stops at the top of the range: 2147483000 + 50000 gives 2147483647 instead
// of wrapping to a negative score. Only the upper end is checked, as the caller adds positive
// amounts.
int32_t AddPoints(int32_t points, int32_t more)
{
    const int64_t sum = (int64_t)points + more;
    return sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
}

// Fills in only the name, such as "Dana 17 Max"; the caller sets id, points, rank and time, which
// are zero until then. The pool must not be empty, because its count is the divisor.
void MakeFakeRecord(cv_leaderboard_score_t* record, const Array<String>& pool, int k)
{
    memset(record, 0, sizeof(*record));
    const String& a = pool[rand() % pool.count];
    const String& b = pool[rand() % pool.count];
    snprintf(record->player_name, sizeof(record->player_name), "%s %d %s", a.CStr(), k, b.CStr());
}
} // namespace

SimulatedLeaderboardsImplementation::SimulatedLeaderboardsImplementation()
{
    for (int j = 0; j < 4; ++j)
    {
        // GetFriendScores recognises local players by the start of this text, so the two must
        // change together.
        localIds[j].AssignFormat("LOCAL_USER_%d", j);
    }
    const char* start = kNameList;
    while (*start != 0)
    {
        // The last name has no comma after it: its length is then the rest of the text, and start
        // lands on the terminator, which ends the loop.
        const char* end = strchr(start, ',');
        const int length = end != nullptr ? (int)(end - start) : (int)strlen(start);
        namePool.Add(String(start, length < 2047 ? length : 2047));
        start = end != nullptr ? end + 1 : start + length;
    }
    for (const char* name : kShortNames)
    {
        namePool.Add(String(name));
    }
}

SimulatedLeaderboardsImplementation::~SimulatedLeaderboardsImplementation()
{
    // Categories left by a missing Shutdown go with the object.
    Shutdown();
}

// A null name and an unknown one both give null. The pointer found is good until Shutdown deletes
// the categories.
SimulatedCategory* SimulatedLeaderboardsImplementation::FindCategory(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (SimulatedCategory* category : categories)
    {
        if (category->name.Equals(name))
        {
            return category;
        }
    }
    return nullptr;
}

// Orders by points in the category's own direction and numbers the rows from 1. Equal points still
// get different ranks, in no promised order. Call it after any change of rows or points, because
// RequestScoresAroundUserRank relies on the stored ranks.
void SimulatedLeaderboardsImplementation::SortAndRank(SimulatedCategory* category)
{
    Array<cv_leaderboard_score_t>& scores = category->scores;
    if (scores.count == 0)
    {
        return;
    }
    qsort(scores.data, (size_t)scores.count, sizeof(cv_leaderboard_score_t),
          CV_Leaderboards_IsCategoryAscending(category->name.CStr()) ? CompareScoresAscending
                                                                     : CompareScoresDescending);
    for (int i = 0; i < scores.count; ++i)
    {
        scores[i].rank = i + 1;
    }
}

// Needs the LEADERBOARDS feature and a category list; without either it returns false and creates
// nothing.
bool SimulatedLeaderboardsImplementation::Initialize()
{
    if (!CV_Core_IsFeatureEnabled("LEADERBOARDS"))
    {
        return false;
    }
    DMArray* list = CVI_GetLeaderboardCategories();
    if (list == nullptr)
    {
        return false;
    }
    const int32_t now = (int32_t)CV_Core_GetTimeSecondsElapsedSinceEpoch();
    for (int i = 0; i < list->GetNodeCount(); ++i)
    {
        SimulatedCategory* category = new SimulatedCategory();
        category->name.Assign(list->GetNodeByIndex(i)->GetId());
        categories.Add(category);
        // The maximum itself can come up, and so can 0, which leaves the category empty.
        const int n = rand() % (s_maximumFakeScores + 1);
        CV_Core_DeveloperPrint("Initializing category '%s' with %d fake scores.", category->name.CStr(), n);
        Array<cv_leaderboard_score_t>& scores = category->scores;
        scores.SetCapacity(n);
        // Each record gets the sum of the steps before it. A step is 1 to 10000, so no two records
        // tie, and 50000 of them stay below 500000000, well inside 32 bits.
        int32_t total = 0;
        for (int k = 0; k < n; ++k)
        {
            cv_leaderboard_score_t record;
            MakeFakeRecord(&record, namePool, k);
            snprintf(record.player_id, sizeof(record.player_id), "OTHER_PLAYER_%d", k);
            record.points = total;
            record.rank = n - k;
            record.time = now - rand() % 10000;
            total += rand() % 10000 + 1;
            scores.Add(record);
        }
        // The records were made lowest first with rank n - k, so three of them carry ranks 3, 2,
        // 1; turning the list round puts rank 1 at the front.
        for (int a = 0, b = scores.count - 1; a < b; ++a, --b)
        {
            cv_leaderboard_score_t swap = scores[a];
            scores[a] = scores[b];
            scores[b] = swap;
        }
        // Both the random index below and the choice of a friend need at least one record.
        if (n >= 1)
        {
            for (int j = 0; j < 4; ++j)
            {
                if (GetPlayerName(j) == nullptr)
                {
                    continue;
                }
                // A local player takes over a random record's name and id but keeps its points. A
                // later player may hit the same record and replace the earlier one: with n = 1
                // only LOCAL_USER_3 remains.
                cv_leaderboard_score_t& record = scores[rand() % n];
                snprintf(record.player_name, sizeof(record.player_name), "Local Player %d", j);
                snprintf(record.player_id, sizeof(record.player_id), "%s", localIds[j].CStr());
            }
            // Category i offers its record at index i as a friend, so different categories tend to
            // give different ones. With 100 records, category 2 offers OTHER_PLAYER_97, unless a
            // local player took that place. The same ids occur in other categories, so one friend
            // can show up in several.
            if (scores.count > i)
            {
                const char* id = scores[i].player_id;
                if (StartsWith(id, "OTHER_PLAYER_") && friendIds.IndexOf(String(id)) < 0)
                {
                    friendIds.Add(String(id));
                }
            }
        }
        // The list is highest first up to here; an ascending category gets its real order and
        // ranks only now.
        SortAndRank(category);
    }
    return true;
}

void SimulatedLeaderboardsImplementation::Shutdown()
{
    for (SimulatedCategory* category : categories)
    {
        delete category;
    }
    // Emptied so that the destructor's call after an explicit Shutdown finds nothing left to
    // delete. The name pool and the friend ids stay.
    categories.Empty();
}

const char* SimulatedLeaderboardsImplementation::GetPlayerName(int player)
{
    return player >= 0 && player < 4 ? localIds[player].CStr() : nullptr;
}

// Writes the player's id and name into the caller's record, then updates the player's row or adds
// one. The rank in the caller's record is not set.
void SimulatedLeaderboardsImplementation::SubmitScore(int player, cv_leaderboard_score_t* score,
                                                      const char* category)
{
    SimulatedCategory* target = FindCategory(category);
    if (target == nullptr || score == nullptr)
    {
        return;
    }
    const char* id = GetPlayerName(player);
    snprintf(score->player_id, sizeof(score->player_id), "%s", id != nullptr ? id : "");
    snprintf(score->player_name, sizeof(score->player_name), "Local Player %d", player);
    cv_leaderboard_score_t* existing = nullptr;
    // A player number outside 0 to 3 has no id, so the search is skipped and the score becomes a
    // new row with an empty id.
    for (int i = 0; id != nullptr && i < target->scores.count && existing == nullptr; ++i)
    {
        if (strcmp(target->scores[i].player_id, id) == 0)
        {
            existing = &target->scores[i];
        }
    }
    if (existing != nullptr)
    {
        // The new points replace the old ones even when they are worse; the row's time stays as it
        // was.
        existing->points = score->points;
    }
    else
    {
        target->scores.Add(*score);
    }
    // May add or remove rows, so the pointer to the existing row must not be used after this call.
    SimulateActivity(target);
    SortAndRank(target);
}

// Raises up to three players, then, on two separate one-in-four chances, adds three new players
// and removes up to three. Rows drawn that belong to local players are passed over, so fewer than
// three may change.
void SimulatedLeaderboardsImplementation::SimulateActivity(SimulatedCategory* category)
{
    Array<cv_leaderboard_score_t>& scores = category->scores;
    const int32_t now = (int32_t)CV_Core_GetTimeSecondsElapsedSinceEpoch();
    if (scores.count >= 1)
    {
        for (int i = 0; i < 3; ++i)
        {
            cv_leaderboard_score_t& record = scores[rand() % scores.count];
            if (StartsWith(record.player_id, "OTHER_PLAYER_"))
            {
                record.points = AddPoints(record.points, rand() % 50000 + 1);
            }
        }
    }
    if (rand() % 4 == 0)
    {
        for (int k = 0; k < 3; ++k)
        {
            cv_leaderboard_score_t record;
            MakeFakeRecord(&record, namePool, k);
            // The time in hexadecimal sets these ids apart from those made at start-up, while the
            // shared prefix lets later calls raise or remove them too.
            snprintf(record.player_id, sizeof(record.player_id), "OTHER_PLAYER_NEW_%x_%d", (unsigned)now, k);
            record.points = rand() % 100000;
            record.rank = 1;
            record.time = now - rand() % 10000;
            scores.Add(record);
        }
    }
    if (rand() % 4 == 0)
    {
        // The count is tested on each round because a removal may have emptied the table, and it
        // is the divisor of the next draw.
        for (int i = 0; i < 3 && scores.count >= 1; ++i)
        {
            const int r = rand() % scores.count;
            if (StartsWith(scores[r].player_id, "OTHER_PLAYER_"))
            {
                scores.RemoveAt(r);
            }
        }
    }
    SortAndRank(category);
}

// Copies the rows of local players and friends in table order, so the category must be sorted
// first. Only the copies are renumbered: rows ranked 3, 40 and 900 come out as 1, 2 and 3.
void SimulatedLeaderboardsImplementation::GetFriendScores(SimulatedCategory* category,
                                                          Array<cv_leaderboard_score_t>* out)
{
    for (const cv_leaderboard_score_t& record : category->scores)
    {
        if (StartsWith(record.player_id, "LOCAL_USER_") || friendIds.IndexOf(String(record.player_id)) >= 0)
        {
            out->Add(record);
            (*out)[out->count - 1].rank = out->count;
        }
    }
}

// Returns true on every path; an unknown category is reported through the posted result instead.
// Filter 0 takes the whole table and 1 the friends. Any other value has no view and is answered as
// a success with no rows.
bool SimulatedLeaderboardsImplementation::RequestScores(int first, int count, int filter,
                                                        const char* category)
{
    SimulatedCategory* target = FindCategory(category);
    if (target == nullptr)
    {
        SendError(category, filter);
        return true;
    }
    SortAndRank(target);
    Array<cv_leaderboard_score_t> friends;
    const Array<cv_leaderboard_score_t>* view = nullptr;
    if (filter == 1)
    {
        GetFriendScores(target, &friends);
        view = &friends;
    }
    else if (filter == 0)
    {
        view = &target->scores;
    }
    // Positions outside the view are never copied, so no more than fits is allocated.
    int start = 1;
    const int wanted = view != nullptr ? CVI_ScoreWindow(first, count, view->count, &start) : 0;
    cv_leaderboard_score_t* out =
        wanted > 0 ? static_cast<cv_leaderboard_score_t*>(CV_Core_Allocate((uint32_t)wanted * sizeof(*out)))
                   : nullptr;
    int copied = 0;
    for (; out != nullptr && copied < wanted; ++copied)
    {
        // The start position counts from 1 as ranks do, so position 35 reads index 34. Copying is
        // needed because the friends array ends with this call and the table may change before the
        // worker wakes.
        out[copied] = (*view)[start - 1 + copied];
    }
    cv_scores_result_t* request = static_cast<cv_scores_result_t*>(calloc(1, sizeof(cv_scores_result_t)));
    if (request == nullptr)
    {
        CV_Core_Free(out);
        return true;
    }
    request->succeeded = 1;
    request->category = CVI_OnlineCopyText(category);
    // The position asked for goes back unchanged, while count tells how many rows were really
    // copied and total how many the view holds.
    request->first = first;
    request->count = copied;
    request->total = view != nullptr ? view->count : 0;
    request->filter = filter;
    request->scores = copied > 0 ? out : nullptr;
    if (copied == 0)
    {
        CV_Core_Free(out);
    }
    if (CV_Threading_CreateThread("SimulatedLeaderboards", SendResultThread, request, 0) == 0)
    {
        // Without a thread the answer still comes, only at once.
        SendResultThread(request);
    }
    return true;
}

// Takes the same delayed path as a real answer. The zeroed block already says "not succeeded, no
// scores", so only the texts and the filter are filled in.
void SimulatedLeaderboardsImplementation::SendError(const char* category, int filter)
{
    cv_scores_result_t* request = static_cast<cv_scores_result_t*>(calloc(1, sizeof(cv_scores_result_t)));
    if (request == nullptr)
    {
        return;
    }
    String reason =
        String::Format("Unknown leaderboard category '%s'.", category != nullptr ? category : "(null)");
    request->category = CVI_OnlineCopyText(category);
    request->reason = CVI_OnlineCopyText(reason.CStr());
    request->filter = filter;
    if (CV_Threading_CreateThread("SimulatedLeaderboards", SendResultThread, request, 0) == 0)
    {
        SendResultThread(request);
    }
}

// Owns the request and frees it at the end. Also called directly when no thread could be made, in
// which case the caller waits out the delay.
void SimulatedLeaderboardsImplementation::SendResultThread(void* argument)
{
    cv_scores_result_t* request = static_cast<cv_scores_result_t*>(argument);
    // Keeps the divisor above zero if the spread is set to 0 or less.
    const int spread = s_delaySpread > 0 ? s_delaySpread : 1;
    CV_Threading_SleepMilliseconds((uint32_t)(rand() % spread + s_delayMinimum));
    cv_scores_result_t result = *request;
    // The result gets its own copies of the texts, since the request's are freed below. The score
    // array is passed on as it is and therefore not freed here.
    result.category = CVI_OnlineCopyText(request->category);
    result.reason = CVI_OnlineCopyText(request->reason);
    result.scores = request->count != 0 ? request->scores : nullptr;
    CVI_LogScoresResult(&result);
    CVI_PostScoresResult(&result);
    CV_Core_Free(request->category);
    CV_Core_Free(request->reason);
    free(request);
}

// Centres the window on the player's row. A player without a row gets the top of the table, and an
// unknown category is left for RequestScores to report.
bool SimulatedLeaderboardsImplementation::RequestScoresAroundUserRank(int player, int count,
                                                                      const char* category)
{
    int first = 1;
    SimulatedCategory* target = FindCategory(category);
    const char* id = GetPlayerName(player);
    if (target != nullptr && id != nullptr)
    {
        for (const cv_leaderboard_score_t& record : target->scores)
        {
            if (strcmp(record.player_id, id) == 0)
            {
                // Rank 40 with a count of 10 starts at 35; rank 2 would start at -3 and is raised
                // to 1.
                first = record.rank - count / 2;
                first = first < 1 ? 1 : first;
                break;
            }
        }
    }
    return RequestScores(first, count, 0, category);
}
