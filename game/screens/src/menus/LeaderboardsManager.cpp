// The leaderboards manager and its score lists.
#include "screens/menus/LeaderboardsManager.h"

#include <cmath>
#include <cstring>

#include "MenuSupport.h"
#include "cv/BlendMode.h"
#include "cv/Input.h"
#include "cv/Matrix4.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"
#include "ui/UIComp.h"
#include "ui/UICompMarker.h"
#include "ui/UICompTouchField.h"

namespace
{
// Null when the platform has no leaderboards. Callers test both this table and the entry they are
// about to call, as either may be absent.
cv_leaderboards_api_t* Boards()
{
    cv_api_t* api = menus::Api();
    return api != nullptr ? api->leaderboards : nullptr;
}

// The category whose platform id ("ios_gamecenter_id", else its own name) is the one given; empty when none.
String CategoryOfPlatformId(const char* id)
{
    cv_leaderboards_api_t* boards = Boards();
    if (id == nullptr || id[0] == 0 || boards == nullptr || boards->GetCategoryCount == nullptr ||
        boards->GetCategoryName == nullptr || boards->GetCategoryAttribute == nullptr)
    {
        return String();
    }
    for (int i = 0; i < boards->GetCategoryCount(); ++i)
    {
        const char* name = boards->GetCategoryName(i);
        const char* mapped = name != nullptr ? boards->GetCategoryAttribute(name, "ios_gamecenter_id") : nullptr;
        if (name != nullptr && strcmp(mapped != nullptr ? mapped : name, id) == 0)
        {
            return String(name);
        }
    }
    return String();
}

bool FeatureEnabled(const char* word)
{
    cv_api_t* api = menus::Api();
    return api != nullptr && api->IsFeatureEnabled != nullptr && api->IsFeatureEnabled(word);
}

template <typename... Args> void DeveloperPrint(const char* format, Args... args)
{
    cv_api_t* api = menus::Api();
    if (api != nullptr && api->DeveloperPrint != nullptr)
    {
        api->DeveloperPrint(format, args...);
    }
}

// A gap not loaded yet: everything zero but its 1-based rank.
cv_leaderboard_score_t Gap(int rank)
{
    cv_leaderboard_score_t record;
    // The zeroed player_id is what marks the row as not loaded; see IsEntryLoaded.
    memset(&record, 0, sizeof(record));
    record.rank = rank;
    return record;
}
} // namespace

cv_font_t* Leaderboards_SmallFont()
{
    HudGame* game = Hud::Get().GetGame();
    return game != nullptr ? game->GetFont(0) : nullptr;
}

uint32_t Leaderboards_Now()
{
    cv_api_t* api = menus::Api();
    return api != nullptr && api->GetTime != nullptr ? api->GetTime() : 0;
}

// Gives the slot, 0 to 3, of the local player with this id, or -1. An empty id is refused first,
// so a gap in the list never counts as a local player.
int LocalPlayerIndexOf(const char* playerId)
{
    cv_leaderboards_api_t* boards = Boards();
    if (playerId == nullptr || playerId[0] == '\0' || boards == nullptr || boards->GetPlayerName == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < 4; ++i)
    {
        const char* name = boards->GetPlayerName(i);
        if (name != nullptr && strcmp(name, playerId) == 0)
        {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// Score list.

void LeaderboardsScoreList::SetRowHeight(float h)
{
    // Draw divides by rowHeight, so zero, negative and tiny values are ignored and the old height
    // stays.
    if (h > 1.0f)
    {
        rowHeight = h;
    }
}

// Rows are 1-based here, while indexes into records are 0-based. With 10 rows, 0 becomes 1 and 14
// becomes 10.
void LeaderboardsScoreList::SetCurrentRow(int row)
{
    int count = records.Count();
    currentRow = row < 1 ? 1 : (row > count ? count : row);
}

// Takes a 1-based row and gives null outside the list. The pointer leads into the list's own
// storage, so it should not be kept across an answer or a clear.
cv_leaderboard_score_t* LeaderboardsScoreList::GetEntry(int row)
{
    return row >= 1 && row <= records.Count() ? &records[row - 1] : nullptr;
}

// A row counts as loaded once it has a player id; rank and points say nothing, since a gap has a
// rank too.
bool LeaderboardsScoreList::IsEntryLoaded(const cv_leaderboard_score_t* record)
{
    return record != nullptr && record->player_id[0] != '\0';
}

// Leaves currentRow, the pending request and the timers alone. With no rows left, Refresh's age
// test no longer applies and its next call may ask again at once.
void LeaderboardsScoreList::ClearEntries()
{
    records.Empty();
    userRank = 0;
}

// Decides whether a request may go out now. It is more than a test: a request that has waited
// longer than kPendingTimeoutMs is written off here, which opens the gate again.
bool LeaderboardsScoreList::GatePasses()
{
    uint32_t now = Leaderboards_Now();
    // The signed difference stays right when the 32-bit clock wraps. With now = 0xFFFFFFF0 and
    // notBeforeTime = 0x10 it is -32, so the gate is still closed; a plain comparison would open
    // it.
    if ((int32_t)(now - notBeforeTime) < 0)
    {
        return false;
    }
    if (pending != PENDING_NONE)
    {
        if (now - lastRequestTime <= (uint32_t)kPendingTimeoutMs)
        {
            return false;
        }
        // The answer is taken as lost.
        outstanding--;
        pending = PENDING_NONE;
    }
    return true;
}

// Called after the service has accepted a request. The time noted here serves both the timeout in
// GatePasses and the age test in Refresh.
void LeaderboardsScoreList::Sent(int kind)
{
    lastRequestTime = Leaderboards_Now();
    pending = kind;
    outstanding++;
}

// Does not look at the gate itself; callers check GatePasses first. When the service refuses, no
// state changes, so a later call can try again.
bool LeaderboardsScoreList::SendRange(int first, int count)
{
    cv_leaderboards_api_t* boards = Boards();
    if (boards == nullptr || boards->RequestScores == nullptr ||
        !boards->RequestScores(first, count, filter, category.CStr()))
    {
        return false;
    }
    Sent(PENDING_RANGE);
    return true;
}

void LeaderboardsScoreList::Refresh(int player)
{
    // Rows are reused until kCacheMs have passed since the last request. An empty list has nothing
    // to reuse and goes straight on to the gate.
    if (records.Count() > 0 && Leaderboards_Now() - lastRequestTime < (uint32_t)kCacheMs)
    {
        return;
    }
    if (!GatePasses())
    {
        return;
    }
    // Only after the gate has opened: clearing earlier would blank the rows on display with no
    // request to refill them.
    ClearEntries();
    cv_leaderboards_api_t* boards = Boards();
    if (boards == nullptr)
    {
        return;
    }
    // Filter 1 is read from the top of the board; any other filter starts around the player's own
    // rank.
    if (filter == 1)
    {
        SendRange(1, pageSize);
        return;
    }
    if (boards->RequestScoresAroundUserRank != nullptr &&
        boards->RequestScoresAroundUserRank(player, pageSize, category.CStr()))
    {
        Sent(PENDING_AROUND_USER);
    }
}

// first and last are 1-based and inclusive. Unless force is set or the list is empty, nothing is
// sent when all known rows of the range are loaded. With 100 rows and a page of 30, asking for 95
// to 130 cuts last to 101, so 7 ranks from 95 are requested if one of 95 to 100 is a gap.
void LeaderboardsScoreList::RequestRange(int first, int last, bool force)
{
    if (!GatePasses())
    {
        return;
    }
    int count = records.Count();
    first = first < 1 ? 1 : first;
    // One rank past the known end remains allowed; an empty list sets no limit, as its size is not
    // known yet.
    if (count > 0 && count + 1 < last)
    {
        last = count + 1;
    }
    int n = last - first + 1;
    n = n > pageSize ? pageSize : n;
    if (n < 1)
    {
        return;
    }
    if (!force && count > 0)
    {
        if (first > count)
        {
            return;
        }
        int end = first + n - 1 < count ? first + n - 1 : count;
        bool allLoaded = true;
        for (int rank = first; rank <= end && allLoaded; ++rank)
        {
            allLoaded = IsEntryLoaded(&records[rank - 1]);
        }
        if (allLoaded)
        {
            return;
        }
    }
    SendRange(first, n);
}

// Looks for the nearest gap from index on, first downwards through the list and then back up, and
// asks for at most one range. The index is 0-based, the ranks requested are 1-based.
void LeaderboardsScoreList::FetchAround(int index)
{
    if (pending != PENDING_NONE)
    {
        return;
    }
    int count = records.Count();
    // The search covers at most a page or kMaxLookAhead rows, whichever is less, and at least one.
    int k = pageSize < kMaxLookAhead ? pageSize : kMaxLookAhead;
    k = k < 1 ? 1 : k;
    for (int i = index; i < index + k; ++i)
    {
        if (i >= 0 && i < count && !IsEntryLoaded(&records[i]))
        {
            // For a gap at index 40 and a page of 30 this asks for 41 to 71, which RequestRange
            // cuts to the 30 ranks from 41.
            RequestRange(i + 1, pageSize + i + 1, false);
            return;
        }
    }
    for (int a = index; a > index - k; --a)
    {
        if (a >= 0 && a < count && !IsEntryLoaded(&records[a]))
        {
            int first = a - pageSize + 1;
            RequestRange(first < 1 ? 1 : first, a + 1, false);
            return;
        }
    }
}

// Rows that stay keep their place and content. A longer total adds gaps at the end, ranked on from
// the last row; a shorter one drops the tail.
void LeaderboardsScoreList::ResizeTo(int total)
{
    if (records.Count() > total)
    {
        records.count = total;
    }
    while (records.Count() < total)
    {
        records.Add(Gap(records.Count() + 1));
    }
}

void LeaderboardsScoreList::HandleAnswer(const cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_LEADERBOARD_SCORES)
    {
        return;
    }
    // Success or failure, the answer closes one request.
    outstanding--;
    uint32_t now = Leaderboards_Now();
    if (CV_EventGet<int32_t>(event, CV_SCORES_AT_SUCCEEDED) == 0)
    {
        DeveloperPrint("Leaderboards error result received.");
        // The request is over, but the gate stays shut for kErrorBackOffMs, so the per-frame
        // checks in DrawRows do not repeat it at once.
        pending = PENDING_NONE;
        notBeforeTime = now + kErrorBackOffMs;
        return;
    }
    int total = CV_EventGet<int32_t>(event, CV_SCORES_AT_TOTAL);
    int first = CV_EventGet<int32_t>(event, CV_SCORES_AT_FIRST);
    int count = CV_EventGet<int32_t>(event, CV_SCORES_AT_COUNT);
    const cv_leaderboard_score_t* answer =
        CV_EventGet<const cv_leaderboard_score_t*>(event, CV_SCORES_AT_SCORES);
    if (total > kMaxTotal)
    {
        // A total this large sizes the list from the peer's word alone: the answer is not used.
        DeveloperPrint("Leaderboards answer names %d scores, above the limit of %d; ignored.", total,
                       kMaxTotal);
        // Zero makes the answer unusable and also rules out the fallback to the top of the board
        // below, which needs a total of at least 1.
        total = 0;
    }
    bool usable = first >= 1 && count >= 1 && total >= 1 && first <= total && answer != nullptr;
    // Keeps first + count - 1 within kMaxTotal, which bounds the growth of the list in the loop
    // below.
    if (usable && count > kMaxTotal - first + 1)
    {
        count = kMaxTotal - first + 1;
    }
    if (usable)
    {
        // Sized before the rows are stored. With total 10, first 9 and count 5 the list is set to
        // 10 rows here and grows to 13 while storing.
        ResizeTo(total);
        for (int i = 0; i < count; ++i)
        {
            // Works on a copy, so the event's own data stays as it came.
            cv_leaderboard_score_t record = answer[i];
            for (size_t c = 0; c < sizeof(record.player_name); ++c)
            {
                if (record.player_name[c] == '%' || record.player_name[c] == '|')
                {
                    record.player_name[c] = ' ';
                }
            }
            // Ends both texts inside their arrays whatever the service sent, as they are later
            // read as C strings.
            record.player_name[sizeof(record.player_name) - 1] = '\0';
            record.player_id[sizeof(record.player_id) - 1] = '\0';
            // The service may answer past the total it named: the list grows with gaps up to the rank.
            while (records.Count() < first + i)
            {
                records.Add(Gap(records.Count() + 1));
            }
            records[first + i - 1] = record;
        }
    }
    // The pending kind, not the event, tells what the answer was for. A page of rows needs nothing
    // more once stored.
    if (pending == PENDING_RANGE)
    {
        pending = PENDING_NONE;
        return;
    }
    if (pending != PENDING_AROUND_USER)
    {
        return;
    }
    // Must come before the GatePasses call below, which would otherwise find this request still
    // pending and stay closed.
    pending = PENDING_NONE;
    if (total >= 1 && !usable)
    {
        // The user has no score: show the top of the board.
        if (GatePasses())
        {
            int held = records.Count();
            // Asks for one rank more than is held, or for a whole page. With a page of 30, 10 held
            // rows give 11; none, or 30 and more, give 30.
            int n = held >= 1 && held <= pageSize - 1 ? held + 1 : pageSize;
            SendRange(1, n);
        }
        return;
    }
    if (!usable)
    {
        return;
    }
    // A successful answer around the user also holds back further requests for a while.
    notBeforeTime = now + kAroundUserBackOffMs;
    // The first row belonging to a local player sets the rank, moves the selection there and tells
    // the screen; later rows are not looked at.
    for (int i = 0; i < count; ++i)
    {
        if (LocalPlayerIndexOf(answer[i].player_id) < 0)
        {
            continue;
        }
        // The rank comes from the service, so it is held within 0 to kMaxTotal before it is used
        // as a row.
        userRank = answer[i].rank < 0 ? 0 : (answer[i].rank > kMaxTotal ? kMaxTotal : answer[i].rank);
        int row = userRank < 1 ? 1 : userRank;
        currentRow = row < records.Count() ? row : records.Count();
        // The message joins category and rank with a comma, as in "board,12".
        String value = String::Format("%s,%d", category.CStr(), userRank);
        GetScreenManager().SendScreenMessage(Screen::FindScreen("Leaderboards"), "HighestPlayerRank",
                                             value.CStr());
        return;
    }
}

void LeaderboardsScoreList::ScrollTo(UIComp* touchField, int row, bool instant)
{
    if (touchField == nullptr || touchField->type != UICOMP_TOUCHFIELD || records.Count() == 0)
    {
        return;
    }
    SetCurrentRow(row);
    UIPoint point = {0.0f, rowHeight * (float)currentRow};
    static_cast<UICompTouchField*>(touchField)->ScrollToContentPoint(point, instant ? 0.0f : 0.1f);
}

void LeaderboardsScoreList::LayoutMarker(UIComp* marker)
{
    if (marker == nullptr)
    {
        return;
    }
    // Room for one row more than the list holds: 10 rows of 40 give 440.
    float height = rowHeight * (float)(records.Count() + 1);
    if (marker->type == UICOMP_MARKER)
    {
        // A marker's layout takes its height from its area.
        static_cast<UICompMarker*>(marker)->areaHeight = height;
    }
    marker->height = marker->height_before_scaling = height;
    // Goes from the marker up to the root, so that each parent is laid out after its child has the
    // new height.
    for (UIComp* comp = marker; comp != nullptr; comp = comp->parent)
    {
        comp->UpdateLayout();
    }
}

// Draws the rows from first up to but not including end, both 0-based, and also keeps the list
// filled: gaps, rows that disagree and finally the rows nearby can each cause a request.
void LeaderboardsScoreList::DrawRows(int first, int end, LeaderboardsScoreRenderer* renderer, UIComp* comp,
                                     float x, float y)
{
    int count = records.Count();
    end = end < count ? end : count;
    for (int k = first; k < end; ++k)
    {
        LeaderboardsItem item;
        item.row = k;
        item.record = &records[k];
        item.localPlayer = LocalPlayerIndexOf(records[k].player_id);
        item.list = this;
        // Drawn before the entry so that the row's text lies on top of the selection. currentRow
        // is 1-based, k is not.
        if (k + 1 == currentRow && renderer != nullptr)
        {
            renderer->DrawSelection(item, comp, x, y);
        }
        // Once a request is accepted it closes the gate, so the other gaps of this pass send
        // nothing.
        if (!IsEntryLoaded(&records[k]) && GatePasses())
        {
            // Rounds the rank down to a multiple of the page size, so that neighbouring gaps ask
            // for the same page. With pages of 30, k = 44 is rank 45 and gives ranks 30 to 59; k =
            // 9 gives 0, raised to 1, and so ranks 1 to 30.
            int pageFirst = (k + 1) / pageSize * pageSize;
            pageFirst = pageFirst < 1 ? 1 : pageFirst;
            int last = count + 1 < pageFirst + pageSize && count > 0 ? count + 1 : pageFirst + pageSize;
            int n = last - pageFirst + 1;
            SendRange(pageFirst, n > pageSize ? pageSize : n);
        }
        if (renderer != nullptr)
        {
            renderer->DrawEntry(item, comp, x, y);
        }
        y += rowHeight;
    }
    // While an answer is on its way the rows may be about to change, so their order is not judged.
    if (pending != PENDING_NONE)
    {
        return;
    }
    bool inOrder = true;
    for (int k = first; k < end && inOrder; ++k)
    {
        for (int j = k + 1; j < end && inOrder; ++j)
        {
            // The same id twice on screen counts as disorder. Two gaps share the empty id and
            // count as well.
            inOrder = strncmp(records[k].player_id, records[j].player_id, sizeof(records[k].player_id)) != 0;
        }
        if (k + 1 < end)
        {
            int32_t a = records[k].points;
            int32_t b = records[k + 1].points;
            // Equal points are in order in both directions.
            inOrder = inOrder && (ascending ? a <= b : a >= b);
        }
    }
    if (!inOrder)
    {
        if (GatePasses())
        {
            // first is a 0-based index used as a rank, so the range starts one row early: with 100
            // rows, first 9 and end 20 give ranks 9 to 20, while the rows drawn are 10 to 20.
            int from = first < 1 ? 1 : first;
            int last = count + 1 < end && count > 0 ? count + 1 : end;
            int n = last - from + 1;
            SendRange(from, n > pageSize ? pageSize : n);
        }
        return;
    }
    // Reached when the visible rows agree; the search for gaps starts just below them.
    FetchAround(end);
}

const char* LeaderboardsScoreList::EmptyNotice() const
{
    // Null means there is nothing to tell: rows are held, or an answer may still bring some.
    if (pending != PENDING_NONE || records.Count() > 0)
    {
        return nullptr;
    }
    // The boards here are this computer's own: there is no online service to ask for others' scores.
    return filter == 1 ? "No friends' scores: there is no online service on this platform."
                       : "No scores yet. Survival scores are kept on this computer only.";
}

void LeaderboardsScoreList::Draw(UIComp* listComp, LeaderboardsScoreRenderer* renderer)
{
    if (listComp == nullptr)
    {
        return;
    }
    // The list needs a touch field around it: its scroll value picks the first row and its size
    // the number of rows.
    UIComp* field = listComp->FindClippingTouchField();
    if (field == nullptr || field->type != UICOMP_TOUCHFIELD)
    {
        return;
    }
    UICompTouchField* touchField = static_cast<UICompTouchField*>(field);
    cv_graphics_api_t* g = menus::Graphics();
    float scale = listComp->scale > 0.0f ? listComp->scale : 1.0f;
    // Starts one row above the scroll position, so that a partly visible row is drawn. With rows
    // of 40 at scale 1, a scroll of 200 gives 5 - 1 = 4.
    int first = (int)(touchField->GetValueY() / (rowHeight * scale)) - 1;
    first = first < 0 ? 0 : first;
    float y = rowHeight * (float)first;
    Matrix4 world = listComp->GetWorldMatrix();
    if (g != nullptr && g->PushWorldTransform != nullptr)
    {
        g->PushWorldTransform(&world);
    }
    Screen* owner = listComp->ownerScreen;
    if (g != nullptr && g->SetTextAlign != nullptr && g->SetAlpha != nullptr && g->SetColor != nullptr &&
        g->SetBlendMode != nullptr)
    {
        int32_t align = 0;
        float one = 1.0f;
        float fade = owner != nullptr ? owner->alpha : 1.0f;
        g->SetTextAlign(&align);
        g->SetAlpha(&one);
        g->SetColor(&one, &one, &one);
        g->SetBlendMode(CV_BLEND_MODE_NORMAL);
        // The owner screen's alpha is set last, so that the list fades together with its screen.
        g->SetAlpha(&fade);
    }
    cv_leaderboards_api_t* boards = Boards();
    bool loggedOut = false;
    for (int i = 0; i < 4 && boards != nullptr && boards->GetLoginState != nullptr; ++i)
    {
        // One player slot in state 0 is enough to replace the whole list by the notice. Without a
        // login state to ask for, the list is shown.
        loggedOut = loggedOut || boards->GetLoginState(i) == 0;
    }
    float centreX = field->width * 0.5f;
    // Drawing happens in content coordinates, so the scroll value is added to keep the texts in
    // the middle of the visible part.
    float centreY = touchField->GetValueY() + field->height * 0.5f;
    // The rows' font: without one nothing is drawn.
    cv_font_t* font = Leaderboards_SmallFont();
    if (loggedOut)
    {
        if (g != nullptr && g->DrawText != nullptr && g->SetTextAlign != nullptr)
        {
            int32_t align = 12;
            g->SetTextAlign(&align);
            g->DrawText(font, &centreX, &centreY, "%s", "Logged out. Log in to show scores.");
        }
    }
    else
    {
        if (pending != PENDING_NONE && records.Count() == 0 && g != nullptr && g->DrawText != nullptr &&
            g->SetTextTransform != nullptr && g->SetTextAlign != nullptr)
        {
            int32_t align = 12;
            float one = 1.0f;
            float zero = 0.0f;
            // One turn per second: 250 ms gives 1.57 radians. The remainder keeps the number small
            // enough for a float, and since 1000000 ms is a whole number of turns the angle does
            // not jump there.
            float angle = 6.2831855f * (float)(GetScreenManager().GetTime() % 1000000u) / 1000.0f;
            g->SetTextAlign(&align);
            g->SetTextTransform(&one, &one, &angle);
            g->DrawText(font, &centreX, &centreY, "%s", "/");
            // Takes the rotation off again, or the rows below would be drawn turned.
            g->SetTextTransform(&one, &one, &zero);
            align = 0;
            g->SetTextAlign(&align);
        }
        const char* notice = EmptyNotice();
        if (notice != nullptr && g != nullptr && g->DrawText != nullptr && g->SetTextAlign != nullptr)
        {
            int32_t align = 12;
            g->SetTextAlign(&align);
            g->DrawText(font, &centreX, &centreY, "%s", menus::Translate(notice));
            align = 0;
            g->SetTextAlign(&align);
        }
        // With a field 400 high and rows of 40 this is 11 + 2 = 13, which covers the extra row
        // above and a partly visible one below.
        int visible = (int)(field->height / rowHeight + 1.0f) + 2;
        DrawRows(first, first + visible, renderer, listComp, 0.0f, y);
    }
    if (g != nullptr && g->SetTextAlign != nullptr)
    {
        int32_t align = 0;
        g->SetTextAlign(&align);
    }
    if (g != nullptr && g->PopWorldTransform != nullptr)
    {
        // Undoes the push above; the early returns all lie before it, so the two stay paired.
        g->PopWorldTransform();
    }
    GetScreenManager().SetDefaultDrawDepth();
}

// ---------------------------------------------------------------------------------------------------------
// Manager.

LeaderboardsManager& LeaderboardsManager::Get()
{
    static LeaderboardsManager manager;
    return manager;
}

void LeaderboardsManager::Init()
{
    // Later calls do nothing until Reset. HandleEvent takes no score answers before this has run.
    if (initialized)
    {
        return;
    }
    DeveloperPrint("LeaderboardsManager Initializing.");
    initialized = true;
}

void LeaderboardsManager::LoginLocalUsers()
{
    if (!FeatureEnabled("LEADERBOARDS"))
    {
        return;
    }
    cv_leaderboards_api_t* boards = Boards();
    if (boards != nullptr && boards->Login != nullptr)
    {
        boards->Login(0);
    }
    // Says that login was asked for, not that it succeeded. SubmitScore refuses scores until it is
    // set.
    loggedIn = true;
}

// Holds one list per pair of category and filter, made when first asked for; a null category
// counts as "". The manager owns the lists, so a returned pointer lasts until Reset.
LeaderboardsScoreList* LeaderboardsManager::GetList(const char* category, int filter)
{
    const char* name = category != nullptr ? category : "";
    for (LeaderboardsScoreList* list : lists)
    {
        if (list->filter == filter && strcmp(list->category.CStr(), name) == 0)
        {
            return list;
        }
    }
    LeaderboardsScoreList* list = new LeaderboardsScoreList();
    list->category.Assign(name);
    list->filter = filter;
    cv_leaderboards_api_t* boards = Boards();
    int maximum =
        boards != nullptr && boards->GetMaximumScoreCount != nullptr ? boards->GetMaximumScoreCount() : 30;
    list->pageSize =
        maximum > LeaderboardsScoreList::kMaxPageSize ? LeaderboardsScoreList::kMaxPageSize : maximum;
    // A service answering no page size would make every request empty.
    list->pageSize = list->pageSize < 1 ? 1 : list->pageSize;
    // Used by DrawRows to tell which way the points should run.
    list->ascending =
        boards != nullptr && boards->IsCategoryAscending != nullptr && boards->IsCategoryAscending(name);
    lists.Add(list);
    return list;
}

void LeaderboardsManager::SubmitScore(int player, const cv_leaderboard_score_t* record, const char* category)
{
    cv_api_t* api = menus::Api();
    if (!loggedIn)
    {
        if (api != nullptr && api->Report != nullptr)
        {
            api->Report(2, "Submitting leaderboards '%s' score before LoginLocalUsers has been called.",
                        category != nullptr ? category : "");
        }
        return;
    }
    if (record == nullptr || category == nullptr)
    {
        return;
    }
    // The service is given a pointer it could write through, so it gets a copy and the caller's
    // record stays as it is.
    cv_leaderboard_score_t copy = *record;
    cv_leaderboards_api_t* boards = Boards();
    if (boards != nullptr && boards->SubmitScore != nullptr)
    {
        boards->SubmitScore(player, &copy, category);
    }
    // The rows held may predate this score. Emptying both filters makes the next Refresh ask again
    // instead of reusing them.
    GetList(category, 0)->ClearEntries();
    GetList(category, 1)->ClearEntries();
}

// Returns true when the event has been dealt with here. It takes the named message
// "ShowLeaderboards" and score answers that carry a category.
bool LeaderboardsManager::HandleEvent(const cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_NAMED_MESSAGE)
    {
        // The platform's leaderboard view is the game's own screen.
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        if (text == nullptr || strcmp(text, "ShowLeaderboards") != 0)
        {
            return false;
        }
        ScreenManager& manager = GetScreenManager();
        // The view is asked for on a board by its platform id: the screen opens on that category.
        String category = CategoryOfPlatformId(CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_2));
        if (!category.IsEmpty())
        {
            // Sent before the screen is pushed, so that the category is already known when it
            // opens.
            manager.SendScreenMessage(Screen::GetScreen("Leaderboards"), "category_id", category.CStr());
        }
        if (!manager.IsScreenInStackByName("Leaderboards"))
        {
            manager.PushScreenByName("Leaderboards", 0);
        }
        return true;
    }
    if (!initialized || event == nullptr || event->type != CV_EVENT_LEADERBOARD_SCORES)
    {
        return false;
    }
    ScreenManager& manager = GetScreenManager();
    if (CV_EventGet<int32_t>(event, CV_SCORES_AT_SUCCEEDED) == 0 &&
        manager.IsScreenInStackByName("Leaderboards"))
    {
        const char* reason = CV_EventGet<const char*>(event, CV_SCORES_AT_REASON);
        const char* text = reason != nullptr ? reason : "";
        // The same reason as last time brings no second popup, so repeated failures do not stack
        // them up. The event still goes on to its list below, which has to end its pending
        // request.
        if (strcmp(text, lastError.CStr()) != 0)
        {
            lastError.Assign(text);
            manager.ShowPopup("High Scores", text, nullptr, nullptr, nullptr);
            manager.PopScreenByName("Leaderboards", true);
        }
    }
    const char* category = CV_EventGet<const char*>(event, CV_SCORES_AT_CATEGORY);
    if (category == nullptr)
    {
        return false;
    }
    // An answer for a category and filter not seen before makes a new list, so its rows are kept
    // as well.
    GetList(category, CV_EventGet<int32_t>(event, CV_SCORES_AT_FILTER))->HandleAnswer(event);
    return true;
}

// Deletes the lists, so pointers obtained from GetList must not be used afterwards. Init and
// LoginLocalUsers are needed again before answers and scores are taken.
void LeaderboardsManager::Reset()
{
    for (LeaderboardsScoreList* list : lists)
    {
        delete list;
    }
    lists.Free();
    initialized = false;
    loggedIn = false;
    lastError.Assign("");
}
