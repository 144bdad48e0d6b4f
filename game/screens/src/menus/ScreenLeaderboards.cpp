// The leaderboards screen and the survival score renderer.
#include "screens/menus/ScreenLeaderboards.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "cv/Core.h"
#include "cv/BlendMode.h"
#include "cv/Input.h"
#include "cv/Manager.h"
#include "cv/LocalizationManager.h"
#include "cv/Matrix4.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/PerkManager.h"
#include "framework/GameTexts.h"
#include "screens/level/Hud.h"
#include "ui/UIComp.h"
#include "ui/UICompTouchField.h"
#include "ui/UISet.h"

namespace
{
ScreenLeaderboards* s_screen = nullptr;
// Which details the rows show: 0 for level, kills and play time, 1 for perk icons, 2 for date,
// time and region. The renderer reads it and the screen steps it.
int s_detailView = 0;

constexpr int kPageStep = 14;
constexpr int kPadBase = 800;
constexpr int kPadStride = 64;

using menus::Translate;

bool Named(UIComp* comp, const char* name)
{
    return comp != nullptr && strcmp(comp->name.CStr(), name) == 0;
}

// Builds the number byte by byte, low byte first, so neither the machine's byte order nor the
// alignment of the address matters.
uint32_t Read16(const uint8_t* at)
{
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8);
}

// Low half first: the bytes 78 56 34 12 give 0x12345678.
uint32_t Read32(const uint8_t* at)
{
    return Read16(at) | (Read16(at + 2) << 16);
}

// The remainder restarts the clock every 3600 seconds, which keeps the float small enough to hold
// fine fractions. DrawEntry's pulse makes one turn per second, so the restart falls on a whole
// turn and causes no jump.
float ClockSeconds()
{
    return (float)(GetScreenManager().GetTime() % 3600000u) / 1000.0f;
}
} // namespace

// Returns a reference, so callers also set the view through it. Preload puts it to 0, and clicks
// and the pad step it modulo 3, which keeps it within 0 to 2.
int& Leaderboards_DetailView()
{
    return s_detailView;
}

// ---------------------------------------------------------------------------------------------------------
// Score details.

bool SurvivalScoreDetails::Decode(const cv_leaderboard_score_t* record)
{
    *this = SurvivalScoreDetails();
    constexpr int kSize = GameDirector::kScoreRecordSize;
    // The object has been reset before this test, so a refused record leaves default fields and
    // nothing from an earlier one. DrawEntry ignores the result and shows whatever the fields then
    // hold.
    if (record == nullptr || record->data_length < kSize)
    {
        return false;
    }
    const uint8_t* data = record->data;
    // The check value lies in bytes 184 to 187 and must match the one computed from the same data.
    // It is compared before any field is taken over, so a mismatch never leaves a half-filled
    // object.
    if (Read32(data + 184) != GameDirector::ComputeScoreRecordCheck(data))
    {
        return false;
    }
    for (int i = 0; i < 2; ++i)
    {
        region[i] = (char)data[17 + i];
    }
    playTimeMs = (int32_t)Read32(data + 20);
    level = data[28];
    // The array's own size sets how much is copied. It may not grow past 33 bytes, or the copy
    // would run into the player count at byte 62.
    memcpy(perkSerials, data + 29, sizeof(perkSerials));
    players = data[62];
    for (int i = 0; i < 4; ++i)
    {
        // Two bytes per counter, at 63, 65, 67 and 69, which ends right before the year at 71.
        kills[i] = (uint16_t)Read16(data + 63 + 2 * i);
    }
    year = (int)Read16(data + 71);
    month = data[73];
    day = data[74];
    hour = data[75];
    minute = data[76];
    return true;
}

// Counters beyond the player count are left out: two players with kills of 10, 20, 5 and 0 give
// 30.
int SurvivalScoreDetails::TotalKills() const
{
    int total = 0;
    // Only four kill counters exist in the record, whatever the player count says.
    for (int i = 0; i < players && i < 4; ++i)
    {
        total += kills[i];
    }
    return total;
}

// ---------------------------------------------------------------------------------------------------------
// Renderer.

float SurvivalLeaderboardsScoreRenderer::NameScale(float width)
{
    // Squeezes a wide name to 190 units, for example a width of 380 gives 0.5. DrawEntry starts
    // the name at 55, so it ends by 245, before the details at 250. A width of 0, used when the
    // text cannot be measured, gives 1.
    return width > 190.0f ? 190.0f / width : 1.0f;
}

// Fills up to three texts for the given view. All are emptied first, so a value that is missing
// stays empty and DrawEntry skips its column. The icon view puts its whole line into the first
// text.
void SurvivalLeaderboardsScoreRenderer::DetailTexts(int view, const SurvivalScoreDetails& details,
                                                    String texts[3])
{
    for (int i = 0; i < 3; ++i)
    {
        texts[i].Assign("");
    }
    GameTexts& gameTexts = GetGameTexts();
    if (view == 0)
    {
        if (details.level != 0)
        {
            // The translated format takes one number only.
            const char* format = gameTexts.Get(GAME_TEXT_LEADERBOARD_LEVEL);
            // A translation is used only if it has a "%d" with no further percent sign after it.
            // "%d of %d" would ask for a second number that is not passed, so it falls back to the
            // English text, as does a format without "%d".
            texts[0] = strstr(format, "%d") != nullptr && strchr(strstr(format, "%d") + 2, '%') == nullptr
                           ? String::Format(format, details.level)
                           : String::Format("Level %d", details.level);
        }
        int kills = details.TotalKills();
        if (kills != 0)
        {
            const char* format = gameTexts.Get(GAME_TEXT_LEADERBOARD_KILLS);
            texts[1] = strstr(format, "%d") != nullptr && strchr(strstr(format, "%d") + 2, '%') == nullptr
                           ? String::Format(format, kills)
                           : String::Format("%d kills", kills);
        }
        if (details.playTimeMs != 0)
        {
            LocalizationManager* localization = LocalizationManager::GetInstance();
            const char* time =
                localization != nullptr ? localization->FormatTime(details.playTimeMs) : nullptr;
            // Without a localization manager, or without a text from it, the time column stays
            // empty.
            texts[2].Assign(time != nullptr ? time : "");
        }
        return;
    }
    if (view == 1)
    {
        String line;
        for (int i = 0; i < 32; ++i)
        {
            // A serial number of 0 marks an unused slot. Such slots may lie between used ones, so
            // the loop goes on.
            if (details.perkSerials[i] == 0)
            {
                continue;
            }
            const ScriptedPerkDefinition* perk =
                Perk_AsScripted(PerkManager::Get().FindPerkBySerialNumber(details.perkSerials[i]));
            const char* icon = nullptr;
            // An unknown serial number gives a null perk and the loop does not run. There is no
            // early exit, so with several "icon" entries the last one counts.
            for (int m = 0; perk != nullptr && m < perk->ReadMetaData().Count(); ++m)
            {
                if (strcmp(perk->ReadMetaData()[m].key.CStr(), "icon") == 0)
                {
                    icon = perk->ReadMetaData()[m].value.CStr();
                }
            }
            // Perks without an icon are left out of the line.
            if (icon == nullptr || icon[0] == '\0')
            {
                continue;
            }
            const char* name = icon;
            // Each icon is appended as an image tag inside the text. Two perks with the icons a
            // and b give "|img src='a' scale=0.7||img src='b' scale=0.7|".
            line = String::Format("%s|img src='%s' scale=0.7|", line.CStr(), name != nullptr ? name : "");
        }
        texts[0] = line;
        return;
    }
    // Reached for any view other than 0 and 1. The padding keeps the columns even: year 2024,
    // month 3, day 7 reads 2024-03-07.
    texts[0] = String::Format("%04d-%02d-%02d", details.year, details.month, details.day);
    texts[1] = String::Format("%02d:%02d", details.hour, details.minute);
    texts[2].Assign(details.region);
}

// Draws a half-transparent white bar as wide as the component and one list row high. The graphics
// calls take pointers, so even constants need a local variable.
void SurvivalLeaderboardsScoreRenderer::DrawSelection(const LeaderboardsItem& item, UIComp* comp, float x,
                                                      float y)
{
    cv_graphics_api_t* g = menus::Graphics();
    if (g == nullptr || comp == nullptr || item.list == nullptr || g->SetColor == nullptr ||
        g->SetAlpha == nullptr || g->DrawRect == nullptr)
    {
        return;
    }
    float one = 1.0f;
    float alpha = 0.5f * comp->GetEffectiveAlpha();
    float w = comp->width;
    float h = item.list->GetRowHeight();
    g->SetColor(&one, &one, &one);
    g->SetAlpha(&alpha);
    g->DrawRect(&x, &y, &w, &h);
}

// Draws one row from left to right: the rank at x, the name at 55, the details from 250 and the
// points against the right edge. It sets alpha, colour and alignment itself at the start, because
// the previous row leaves its own behind.
void SurvivalLeaderboardsScoreRenderer::DrawEntry(const LeaderboardsItem& item, UIComp* comp, float x,
                                                  float y)
{
    cv_graphics_api_t* g = menus::Graphics();
    if (g == nullptr || comp == nullptr || item.record == nullptr || g->DrawText == nullptr ||
        g->SetColor == nullptr || g->SetAlpha == nullptr || g->SetTextAlign == nullptr ||
        g->SetTextTransform == nullptr)
    {
        return;
    }
    cv_font_t* font = Leaderboards_SmallFont();
    float alpha = comp->GetEffectiveAlpha();
    float r = 1.0f, gr = 1.0f, b = 1.0f;
    // Rows of the local players 0 to 3 take that player's colour, all others stay white.
    if (item.localPlayer >= 0 && item.localPlayer <= 3)
    {
        const Color& colour = GameDirector::Get().GetPlayerColour(item.localPlayer);
        r = colour.r;
        gr = colour.g;
        b = colour.b;
    }
    g->SetAlpha(&alpha);
    g->SetColor(&r, &gr, &b);
    int32_t align = 0;
    g->SetTextAlign(&align);
    const cv_leaderboard_score_t* record = item.record;
    g->DrawText(font, &x, &y, "%d.", record->rank);
    // Until the entry is loaded only its rank and pulsing dots are drawn, and the name and data
    // are not touched.
    if (!LeaderboardsScoreList::IsEntryLoaded(record))
    {
        // The brightness swings between 0.4 and 1.0 of the component's alpha once per second. The
        // row number shifts the phase, so the dots run down the list as a wave.
        float pulse = (0.7f + 0.3f * cosf(0.5f * (float)item.row + 6.2831855f * ClockSeconds())) * alpha;
        float at = x + 100.0f;
        g->SetAlpha(&pulse);
        g->DrawText(font, &at, &y, "%s", "...");
        return;
    }
    // One byte more than the 64 copied, so a name that fills the whole field still gets its
    // terminator.
    char name[65];
    memcpy(name, record->player_name, 64);
    name[64] = '\0';
    float width = g->GetTextWidth != nullptr ? g->GetTextWidth(font, "%s", name) : 0.0f;
    float sx = NameScale(width);
    float one = 1.0f;
    float zero = 0.0f;
    float at = x + 55.0f;
    g->SetTextTransform(&sx, &one, &zero);
    g->DrawText(font, &at, &y, "%s", name);
    // Back to normal width at once, or the details and points would be squeezed as well.
    g->SetTextTransform(&one, &one, &zero);

    SurvivalScoreDetails details;
    details.Decode(record);
    String texts[3];
    DetailTexts(Leaderboards_DetailView(), details, texts);
    float dx = x + 250.0f;
    if (Leaderboards_DetailView() == 1)
    {
        // The icon line may use the space from 250 to the component's right edge and wraps there.
        // The width is put back to 0 afterwards so that it does not act on texts drawn later.
        float wrap = comp->width - 250.0f;
        float none = 0.0f;
        if (g->SetTextWrapWidth != nullptr)
        {
            g->SetTextWrapWidth(&wrap);
        }
        g->DrawText(font, &dx, &y, "%s", texts[0].CStr());
        if (g->SetTextWrapWidth != nullptr)
        {
            g->SetTextWrapWidth(&none);
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            // The columns start at 250, 375 and 500 from the row's left edge.
            float column = dx + 125.0f * (float)i;
            if (!texts[i].IsEmpty())
            {
                g->DrawText(font, &column, &y, "%s", texts[i].CStr());
            }
        }
    }
    // With this alignment the x passed is the right edge, so points of any length end on the same
    // line.
    align = 1;
    g->SetTextAlign(&align);
    float right = x + comp->width;
    g->DrawText(font, &right, &y, "%d", record->points);
}

// ---------------------------------------------------------------------------------------------------------
// Screen.

ScreenLeaderboards::ScreenLeaderboards()
{
    SetName("Leaderboards");
    category.Assign("survival_1");
}

ScreenLeaderboards::~ScreenLeaderboards()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenLeaderboards::Preload()
{
    Leaderboards_DetailView() = 0;
    // The game manager's start-up step of the boards, once the product's features are known.
    if (menus::ProductFeatureExists("LEADERBOARDS"))
    {
        LeaderboardsManager::Get().Init();
    }
    if (!LoadUISet("ui/"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Leaderboards: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenLeaderboards::Draw()
{
    DrawComponents();
    cv_graphics_api_t* g = menus::Graphics();
    if (g == nullptr || g->SetTextTransform == nullptr || g->SetTextAlign == nullptr ||
        g->SetAlpha == nullptr || g->SetColor == nullptr || g->SetBlendMode == nullptr)
    {
        return;
    }
    float one = 1.0f;
    float zero = 0.0f;
    int32_t align = 0;
    // The row renderer leaves its own alignment, colour and alpha set. They are put back here so
    // that whatever is drawn after this screen does not inherit them.
    g->SetTextTransform(&one, &one, &zero);
    g->SetTextAlign(&align);
    g->SetAlpha(&one);
    g->SetColor(&one, &one, &one);
    g->SetBlendMode(CV_BLEND_MODE_NORMAL);
}

void ScreenLeaderboards::OnDrawComponent(UIComp* comp)
{
    // The marker only gives the place of the rows; the list draws them there through the renderer.
    // Before ShowList has run there is no list and nothing is drawn.
    if (list != nullptr && Named(comp, "Scores") && comp->type == UICOMP_MARKER)
    {
        list->Draw(comp, &renderer);
    }
}

// Turns a held key into a speed that grows by 0.1 per second, up negative and down positive, and
// lets it run out after release. From rest it takes half a second to pass the 0.05 needed to move
// rows, so a short press moves only the single row stepped by OnInputEvent.
void ScreenLeaderboards::UpdateScrolling(float dt, bool upHeld, bool downHeld)
{
    if (upHeld)
    {
        // A change of direction drops the old speed at once and starts slowly the other way, with
        // no braking phase.
        if (scrollSpeed > 0.001f)
        {
            scrollSpeed = -0.01f;
        }
        scrollSpeed -= 0.1f * dt;
    }
    else if (downHeld)
    {
        if (scrollSpeed < -0.001f)
        {
            scrollSpeed = 0.01f;
        }
        scrollSpeed += 0.1f * dt;
    }
    else
    {
        // After one second 15 percent of the speed is left, since 2 to the power of -2.737 is
        // about 0.15. Using dt in the exponent makes the run-out the same at any frame rate.
        scrollSpeed *= exp2f(-2.7369654f * dt);
        if (fabsf(scrollSpeed) < 0.001f)
        {
            // The decay alone would never reach zero, so a tiny rest is cut off.
            scrollSpeed = 0.0f;
            return;
        }
    }
    if (fabsf(scrollSpeed) > 0.05f && list != nullptr)
    {
        // The target is taken from the current row on each update: at row 20 a speed of 0.3 asks
        // for row 23.
        ScrollTo((int)((float)list->GetCurrentRow() + 10.0f * scrollSpeed), false);
    }
}

void ScreenLeaderboards::Update(float dt)
{
    // The list is null until ShowList has picked one, for example when OnEnter left early.
    if (list == nullptr)
    {
        return;
    }
    UIComp* filterComp = GetComp("shaderfilter");
    if (filterComp != nullptr)
    {
        // Makes this component fade together with the screen.
        filterComp->alpha = alpha;
    }
    ScreenManager& manager = GetScreenManager();
    UpdateScrolling(dt, manager.IsKeyHeld(38), manager.IsKeyHeld(40));
    list->LayoutMarker(GetComp("Scores"));
}

void ScreenLeaderboards::OnEnter()
{
    ScreenManager& manager = GetScreenManager();
    cv_api_t* api = menus::Api();
    if (api == nullptr || api->IsFeatureEnabled == nullptr || !api->IsFeatureEnabled("LEADERBOARDS"))
    {
        manager.ShowPopup("No leaderboards", "Add LEADERBOARDS feature.", nullptr, nullptr, nullptr);
        // Leaves before any board is chosen, so the code below may count on the feature being
        // enabled.
        manager.PopScreen(this, true);
        return;
    }
    playerCount = GameDirector::Get().GetNumberOfPlayers();
    LeaderboardsManager& boards = LeaderboardsManager::Get();
    boards.ClearLastError();
    boards.LoginLocalUsers();
    UpdateTexts();
    // ShowCategory assigns its argument to the category member. Passing the member's own text
    // would read from the string being overwritten, hence the copy.
    const String asked = category;
    // A category asked for by message wins. Otherwise null lets ShowCategory choose the board from
    // the current player count. The request is then used up, so the next visit follows the player
    // count again.
    ShowCategory(categoryAsked ? asked.CStr() : nullptr);
    categoryAsked = false;
}

// Fills the labels that UpdateTexts puts on the player count button, so a new language shows there
// with the next UpdateTexts.
void ScreenLeaderboards::UpdateLocalizations()
{
    static const char* const kLabels[4] = {"Solo", "2 Players", "3 Players", "4 Players"};
    for (int i = 0; i < 4; ++i)
    {
        labels[i].Assign(Translate(kLabels[i]));
    }
    // The filter boxes' captions are the screen's own texts.
    ScreenManager::SetCompText(GetComp("cb_global"), "%s", Translate("Global"));
    ScreenManager::SetCompText(GetComp("cb_friends"), "%s", Translate("Friends"));
}

void ScreenLeaderboards::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

// With a name it shows that board; with null it builds the name from playerCount. The speed is
// cleared first so that a run-out from the old list does not move the new one.
void ScreenLeaderboards::ShowCategory(const char* name)
{
    scrollSpeed = 0.0f;
    if (name != nullptr)
    {
        category.Assign(name);
        // A board of a player count shows that count on its button.
        int players = 0;
        // "survival_3" sets the count to 3. Other names, and numbers outside 1 to 4, still become
        // the category but leave the count as it was.
        if (sscanf(name, "survival_%d", &players) == 1 && players >= 1 && players <= 4)
        {
            playerCount = players;
        }
    }
    else
    {
        // Limited to 1 to 4 so that the name built next is that of one of the four player count
        // boards.
        playerCount = playerCount < 1 ? 1 : (playerCount > 4 ? 4 : playerCount);
        category = String::Format("survival_%d", playerCount);
    }
    ShowList();
    ScreenManager::SetCompActive(GetComp("Play"), true);
}

// Fetches the list for the current category and filter, asks for its entries and brings the row to
// view. It must run after each change of either value, as the list pointer stays on the old board
// until then.
void ScreenLeaderboards::ShowList()
{
    list = LeaderboardsManager::Get().GetList(category.CStr(), filter);
    cv_graphics_api_t* g = menus::Graphics();
    cv_font_t* font = Leaderboards_SmallFont();
    if (font != nullptr && g != nullptr && g->GetTextHeight != nullptr)
    {
        // The sample has a tall letter and one that reaches below the line. The height also serves
        // the selection bar and the search for the pressed row, so it is set before the layout.
        list->SetRowHeight(g->GetTextHeight(font, "%s", "Ag"));
    }
    list->Refresh(0);
    list->LayoutMarker(GetComp("Scores"));
    // Jumps to the user's own rank when it is known, that is above 0, and otherwise keeps the
    // list's current row.
    ScrollTo(list->userRank > 0 ? list->userRank : list->GetCurrentRow(), true);
    UpdateTexts();
}

void ScreenLeaderboards::UpdateTexts()
{
    cv_api_t* api = menus::Api();
    // Each step of the chain may be missing; the title is then translated from an empty text.
    const char* title =
        api != nullptr && api->leaderboards != nullptr && api->leaderboards->GetCategoryAttribute != nullptr
            ? api->leaderboards->GetCategoryAttribute(category.CStr(), "display_name")
            : nullptr;
    ScreenManager::SetCompText(GetComp("level_title"), "%s", Translate(title != nullptr ? title : ""));
    // Both boxes are set from the one filter value, so exactly one of them is checked.
    ScreenManager::SetChecked(GetComp("cb_global"), filter == 0);
    ScreenManager::SetChecked(GetComp("cb_friends"), filter == 1);
    // Turns the count into a label index and limits it: 0 gives 0, 2 gives 1 and 9 gives 3.
    int index = playerCount < 1 ? 0 : (playerCount > 4 ? 3 : playerCount - 1);
    ScreenManager::SetCompText(GetComp("player_count_button"), "%s", labels[index].CStr());
}

// Goes round in a circle: one step up from 4 gives 1, one step down from 1 gives 4. ShowCategory
// reads the same number back out of the name.
void ScreenLeaderboards::StepPlayerCount(int step)
{
    playerCount += step;
    if (playerCount > 4)
    {
        playerCount = 1;
    }
    if (playerCount < 1)
    {
        playerCount = 4;
    }
    String name = String::Format("survival_%d", playerCount);
    ShowCategory(name.CStr());
}

void ScreenLeaderboards::ScrollTo(int row, bool instant)
{
    if (list != nullptr)
    {
        list->ScrollTo(GetComp("TF"), row, instant);
    }
}

bool ScreenLeaderboards::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "Play") == 0)
    {
        // The Solo board chosen plays solo, whoever else joined the game before.
        GameDirector& director = GameDirector::Get();
        if (playerCount == 1 && director.GetNumberOfPlayers() > 1)
        {
            director.ResetToOnePlayer();
        }
        director.PlaySurvival();
        return true;
    }
    if (strcmp(name, "player_count_button") == 0 || strcmp(name, "Next") == 0)
    {
        StepPlayerCount(1);
        return true;
    }
    if (strcmp(name, "Prev") == 0)
    {
        StepPlayerCount(-1);
        return true;
    }
    if (strcmp(name, "cb_global") == 0 || strcmp(name, "cb_friends") == 0)
    {
        // The letter after "cb_" tells the two boxes apart: 'f' for friends gives 1, 'g' for
        // global gives 0. ShowList then loads the other list and sets both check marks.
        filter = name[3] == 'f' ? 1 : 0;
        ShowList();
        return false;
    }
    if (strcmp(name, "Close") == 0)
    {
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    if (strcmp(name, "TF") == 0 || strcmp(name, "Scores") == 0)
    {
        // Steps 0, 1, 2 and back to 0. The rows pick the new view up when they are next drawn.
        Leaderboards_DetailView() = (Leaderboards_DetailView() + 1) % 3;
    }
    return false;
}

// Handles a press on the list, pad buttons and keys. The row changes here are single steps or
// jumps; the movement of a held key comes from UpdateScrolling.
bool ScreenLeaderboards::OnInputEvent(cv_event_t* event)
{
    if (list == nullptr || event == nullptr)
    {
        return false;
    }
    if (event->type == CV_EVENT_POINTER_PRESSED)
    {
        UIComp* scores = GetComp("Scores");
        UIComp* field = GetComp("TF");
        float px = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        float py = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
        if (scores == nullptr || field == nullptr || field->type != UICOMP_TOUCHFIELD ||
            !static_cast<UICompTouchField*>(field)->ContainsPointInArea(px, py))
        {
            // A press outside the touch field must not select a row.
            return true;
        }
        Matrix4 inverse = scores->GetWorldMatrix();
        // The component's depth has to be read before the matrix is inverted, since the inverse no
        // longer holds it there. The pointer is then taken to lie in that depth.
        float z = inverse.At(2, 3);
        inverse.Invert();
        float y = inverse.At(1, 0) * px + inverse.At(1, 1) * py + inverse.At(1, 2) * z + inverse.At(1, 3);
        // A matrix that has no inverse can give a y that is no finite number, and turning that
        // into an int is undefined.
        if (std::isfinite(y))
        {
            // Rows count from 1: with rows 20 high, a y of 50 gives 2.5 + 1, cut to row 3.
            list->SetCurrentRow((int)(y / list->GetRowHeight() + 1.0f));
        }
        return false;
    }
    if (event->type != CV_EVENT_KEY_DOWN)
    {
        return false;
    }
    int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    cv_api_t* api = menus::Api();
    int row = list->GetCurrentRow();
    if (key >= kPadBase && key < kPadBase + 4 * kPadStride)
    {
        // Each pad owns 64 codes from 800 on. Code 889 is 89 past the base, so it is pad 1 with
        // offset 25, which steps the player count up.
        int pad = (key - kPadBase) / kPadStride;
        int offset = (key - kPadBase) % kPadStride;
        // The first code of a pad's block tells whether the pad is there. Codes of an absent pad
        // do nothing but still return true.
        bool connected = api != nullptr && api->GetKeyState != nullptr &&
                         api->GetKeyState(kPadBase + kPadStride * pad) != 0;
        if (connected)
        {
            float axis = api->GetAxisValue != nullptr ? api->GetAxisValue(key) : 0.0f;
            switch (offset)
            {
            case 24:
                StepPlayerCount(-1);
                return true;
            case 25:
                StepPlayerCount(1);
                return true;
            case 28:
                Leaderboards_DetailView() = (Leaderboards_DetailView() + 1) % 3;
                return true;
            case 29:
            {
                cv_leaderboard_score_t* record = list->GetEntry(row);
                // The entry must be loaded, and the second call is made only when the first has
                // accepted the same record.
                if (LeaderboardsScoreList::IsEntryLoaded(record) && api->leaderboards != nullptr &&
                    api->leaderboards->Reserved8 != nullptr && api->leaderboards->Reserved8(1, record) &&
                    api->leaderboards->Reserved9 != nullptr)
                {
                    api->leaderboards->Reserved9(reinterpret_cast<const char*>(record));
                }
                return true;
            }
            case 10:
                // From 0.2 on the running scroll already moves the list by itself, so single steps
                // are dropped until it has slowed down.
                if (fabsf(scrollSpeed) < 0.2f)
                {
                    ScrollTo(row - 1, false);
                }
                return true;
            case 11:
                if (fabsf(scrollSpeed) < 0.2f)
                {
                    ScrollTo(row + 1, false);
                }
                return true;
            case 7:
                // The middle half of the axis range is ignored, so a stick slightly off centre
                // does not move the list. Negative values go up.
                if (fabsf(scrollSpeed) < 0.2f && (axis < -0.5f || axis > 0.5f))
                {
                    ScrollTo(axis < 0.0f ? row - 1 : row + 1, false);
                }
                return true;
            default:
                break;
            }
        }
        return true;
    }
    switch (key)
    {
    case 116:
    case 82:
        // The entries are thrown away before the refresh, so that it does not keep the ones
        // already loaded.
        list->ClearEntries();
        list->Refresh(0);
        break;
    case 36:
        ScrollTo(1, false);
        break;
    case 35:
        // Rows count from 1, so the count is also the last row.
        ScrollTo(list->GetCount(), false);
        break;
    case 33:
        // A page is 14 rows: from row 30 this asks for 16, and the opposite key for 44.
        ScrollTo(row - kPageStep, false);
        break;
    case 34:
        ScrollTo(row + kPageStep, false);
        break;
    case 38:
        if (fabsf(scrollSpeed) < 0.2f)
        {
            ScrollTo(row - 1, false);
        }
        break;
    case 40:
        if (fabsf(scrollSpeed) < 0.2f)
        {
            ScrollTo(row + 1, false);
        }
        break;
    case 32:
        // Brings the current row back into view at once, without changing it.
        ScrollTo(row, true);
        break;
    default:
        break;
    }
    return true;
}

void ScreenLeaderboards::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    // A missing value counts as empty text, so the comparisons below need no null test.
    const char* text = value != nullptr ? value : "";
    if (strcmp(key, "category_id") == 0)
    {
        // Shown at once on the open screen; otherwise when it enters.
        category.Assign(text);
        categoryAsked = true;
        if (GetScreenManager().IsScreenInStack(this) && list != nullptr)
        {
            // Copied for the same reason as in OnEnter: ShowCategory writes to the member this
            // text comes from.
            const String asked = category;
            ShowCategory(asked.CStr());
        }
    }
    else if (strcmp(key, "filter") == 0)
    {
        // Only stores the filter; it takes effect with the next ShowList. On an open screen it
        // must therefore come before the "category_id" message to show both at once. Any text but
        // "FRIENDS" means global.
        filter = strcmp(text, "FRIENDS") == 0 ? 1 : 0;
    }
    else if (strcmp(key, "HighestPlayerRank") == 0 && list != nullptr)
    {
        // The value is a category and a rank: "survival_2,57" scrolls to row 57 if survival_2 is
        // the board shown. For another board, or without a comma, the message is ignored.
        const char* comma = strchr(text, ',');
        if (comma == nullptr)
        {
            return;
        }
        String name;
        name.Assign(text, (int)(comma - text));
        if (strcmp(name.CStr(), category.CStr()) != 0)
        {
            return;
        }
        list->LayoutMarker(GetComp("Scores"));
        ScrollTo(atoi(comma + 1), true);
    }
}

namespace
{
// The handler that was installed before ServiceResult; it gets the events the boards do not take.
void (*s_nextServiceResult)(cv_event_t* event) = nullptr;

void ServiceResult(cv_event_t* event)
{
    if (!LeaderboardsManager::Get().HandleEvent(event) && s_nextServiceResult != nullptr)
    {
        s_nextServiceResult(event);
    }
}

void SubmitSurvivalScore(int player, const char* category, const uint8_t* data, int size)
{
    // The points are read from bytes 24 to 27, so anything shorter than 28 bytes is refused.
    if (data == nullptr || size < 28)
    {
        return;
    }
    cv_leaderboard_score_t record;
    memset(&record, 0, sizeof(record));
    // Data longer than the record's field is cut to fit. Shorter data leaves zeros behind it from
    // the memset.
    int length = size < (int)sizeof(record.data) ? size : (int)sizeof(record.data);
    memcpy(record.data, data, (size_t)length);
    record.data_length = length;
    record.points = (int32_t)Read32(data + 24);
    LeaderboardsManager::Get().SubmitScore(player, &record, category);
}

// The local player's loaded score in the global list of the category, -1 when none.
int CachedScore(const char* category)
{
    LeaderboardsManager& manager = LeaderboardsManager::Get();
    for (LeaderboardsScoreList* list : manager.lists)
    {
        // Only lists with filter 0 are searched, so a friends list of the same category is passed
        // over.
        if (list->filter != 0 || category == nullptr || strcmp(list->category.CStr(), category) != 0)
        {
            continue;
        }
        for (int row = 1; row <= list->GetCount(); ++row)
        {
            const cv_leaderboard_score_t* record = list->GetEntry(row);
            // The loaded test comes first because the player id is read only from a loaded entry.
            // The first row of local player 0 ends the search.
            if (LeaderboardsScoreList::IsEntryLoaded(record) && LocalPlayerIndexOf(record->player_id) == 0)
            {
                return record->points;
            }
        }
    }
    return -1;
}
} // namespace

ScreenLeaderboards* ScreenLeaderboards_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenLeaderboards();
    }
    // The online answers reach the achievements first when they chain in later, then the boards.
    ScreenManagerServices& screens = ScreenManager_Services();
    // Without this test a second call would save ServiceResult as its own successor, and an event
    // nobody takes would call it without end.
    if (screens.serviceResultEvent != ServiceResult)
    {
        s_nextServiceResult = screens.serviceResultEvent;
        screens.serviceResultEvent = ServiceResult;
    }
    // The game manager's start-up logs the local users in, so that a survival score is recorded before the
    // Leaderboards screen has ever been opened.
    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    // The hooks are copied, changed and set back as a whole, so the other hooks stay. A start-up
    // step that is already there is not replaced.
    if (manager.InitializeLeaderboards == nullptr)
    {
        manager.InitializeLeaderboards = []
        {
            LeaderboardsManager::Get().Init();
            LeaderboardsManager::Get().LoginLocalUsers();
        };
        CVI_SetGameManagerHooks(&manager);
    }
    DirectorServices& director = GameDirector::Get().Services();
    director.SubmitLeaderboardScore = SubmitSurvivalScore;
    director.GetLeaderboardScore = CachedScore;
    // Returns false when the platform has no view of its own, so the caller can tell that nothing
    // was shown.
    director.ShowPlatformLeaderboard = [](const char* name)
    {
        cv_api_t* api = menus::Api();
        cv_leaderboards_api_t* boards = api != nullptr ? api->leaderboards : nullptr;
        if (boards == nullptr || boards->IsNativeViewSupported == nullptr ||
            !boards->IsNativeViewSupported() || boards->ShowNativeView == nullptr)
        {
            return false;
        }
        boards->ShowNativeView(0, name);
        return true;
    };
    return s_screen;
}

// Only the screen goes. The handlers set by ScreenLeaderboards_Register stay in place; they work
// through LeaderboardsManager and do not use the screen.
void ScreenLeaderboards_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
