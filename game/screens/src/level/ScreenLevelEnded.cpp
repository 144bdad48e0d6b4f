// The level-ended summary.
#include "screens/level/ScreenLevelEnded.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ctime>

#include "HudDraw.h"
#include "LevelEndedSupport.h"
#include "actors/core/SOActor.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Font.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "actors/types/ActorType.h"
#include "content/Model.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompModel.h"
#include "rules/progress/Profile.h"
#include "screens/level/Hud.h"
#include "screens/level/LevelEndedCards.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

using namespace levelended;

namespace
{
// The engine code of Enter (and the keypad's).
constexpr int kKeyEnter = 13;
// Owned here from ScreenLevelEnded_Register to ScreenLevelEnded_Destroy; the director's hook
// reaches the screen through this pointer.
ScreenLevelEnded* s_screen = nullptr;

// Indexed by the TEXT_ constants, so the order must follow theirs and that of kTextConversions.
// Each entry is both the text handed to Translate and the fallback when no usable translation
// exists.
const char* const kSourceTexts[ScreenLevelEnded::TEXT_COUNT] = {"Quest Progress",
                                                                "Quest Completed!",
                                                                "Monster Trophy Gained!",
                                                                "Victory!",
                                                                "Defeat!",
                                                                "The End",
                                                                "XP",
                                                                "Score",
                                                                "Damage",
                                                                "Kills",
                                                                "Powerups",
                                                                "Next",
                                                                "Continue",
                                                                "Leave",
                                                                "Item Completed",
                                                                "Item Piece Found",
                                                                "%d/%d parts found",
                                                                "%s Level %d",
                                                                "+%d%% damage bonus",
                                                                "+%d%% damage",
                                                                "No Perks Used"};
// The conversions each cached text may use (null: none at all).
const char* const kTextConversions[ScreenLevelEnded::TEXT_COUNT] = {
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "dd", "sd", "d", "d", ""};

// OnEnter hides these areas, so that nothing from an earlier showing is visible before a card
// takes its turn.
const char* const kCardAreas[] = {"unlock_parent",  "item_parent",       "trophy_parent", "quests_parent",
                                  "crystal_parent", "elder_sign_parent", "perks_marker",  "stats_marker"};

// Joined with ';' by ShowAll into one perk list. The repeats are kept, so the perk card receives a
// long list with duplicates.
const char* const kSamplePerks[] = {
    "damage_repulser", "ricochet",           "ricochet",        "ricochet",           "regeneration",
    "spark_shield",    "epic_thunder_storm", "damage_repulser", "ricochet",           "regeneration",
    "spark_shield",    "epic_thunder_storm", "spark_shield",    "epic_thunder_storm", "epic_thunder_storm",
    "damage_repulser", "ricochet",           "ricochet",        "ricochet",           "regeneration",
    "spark_shield",    "epic_thunder_storm", "damage_repulser", "ricochet",           "regeneration",
    "spark_shield",    "epic_thunder_storm"};

// Tally index, monster and the sample kills in the level.
struct SampleKills
{
    // The position in the director's kill tally; ShowAll skips an entry whose index lies beyond
    // the tally's end.
    int index;
    // The monster the sample was made for (the tally's own type names the profile node).
    const char* monster;
    int kills;
};
const SampleKills kSampleKills[] = {{0, "Dagon", 50},   {1, "Spiderghoul", 150}, {3, "Bullfish", 22},
                                    {4, "Blimp", 4},    {7, "Tentacle", 50},     {6, "Piggy", 100},
                                    {8, "Cultist", 50}, {9, "Crab", 100}};

GameDirector& D()
{
    return GameDirector::Get();
}

const LevelDefinition& CurrentLevel()
{
    MetaGame& meta = MetaGame::Get();
    return meta.GetLevel(meta.GetCurrentLevel());
}

// The player index becomes part of the node name: "num_kills" for player 1 is stored under
// "num_kills_1".
void WritePlayerResult(int p, const char* key, const char* text)
{
    String node = String::Format("%s_%d", key, p);
    SetProfileValue("LastLevelResult", node.CStr(), "value", text);
}

void WritePlayerInt(int p, const char* key, int value)
{
    String text = String::Format("%d", value);
    WritePlayerResult(p, key, text.CStr());
}

// Fills the four numbers of one player for the preview. The perk list and the killer are not
// touched; ShowAll writes the list for player 0 itself.
void WriteSamplePlayer(int p, int damage, int kills, int powerups, int xp)
{
    WritePlayerInt(p, "damage_dealt", damage);
    WritePlayerInt(p, "num_kills", kills);
    WritePlayerInt(p, "powerups_collected", powerups);
    WritePlayerInt(p, "xp_collected", xp);
}
} // namespace

ScreenLevelEnded::ScreenLevelEnded()
{
    SetName("LevelEnded");
    // Its buttons show while the screen still fades in; a click on one then acts as it looks it will.
    inputWhileFadingIn = true;
}

ScreenLevelEnded::~ScreenLevelEnded()
{
    // Comes first, so a screen destroyed in the middle of a preview still puts the player's
    // profile back.
    EndPreview();
    DeleteCards();
    delete uiSet;
    uiSet = nullptr;
}

// The screen owns its cards. The list is emptied together with them, so that no deleted card can
// be found by GetRunningCard.
void ScreenLevelEnded::DeleteCards()
{
    for (BaseDisplay* card : cards)
    {
        delete card;
    }
    cards.Empty();
}

bool ScreenLevelEnded::Preload()
{
    if (!LoadUISet("ui/"))
    {
        // The failure is logged and Preload goes on to report success.
        CV_Core_Log(CV_LOG_WARNING, "LevelEnded: the screen's UI file could not be loaded.");
    }
    UpdateLocalizations();
    return true;
}

// Caches the translations, so a change of language reaches these texts when this runs again.
void ScreenLevelEnded::UpdateLocalizations()
{
    for (int i = 0; i < TEXT_COUNT; ++i)
    {
        texts[i].Assign(Translate(kSourceTexts[i]));
    }
}

// An index out of range gives an empty string, and an empty cache entry gives the source text, so
// this also works before UpdateLocalizations has run.
const char* ScreenLevelEnded::GetText(int index) const
{
    if (index < 0 || index >= TEXT_COUNT)
    {
        return "";
    }
    return texts[index].IsEmpty() ? kSourceTexts[index] : texts[index].CStr();
}

// For texts that are used as printf formats. A translation with "%s" where "%d" is expected would
// make the formatting read the wrong argument, so it is logged and the source text is used
// instead.
const char* ScreenLevelEnded::GetFormat(int index) const
{
    const char* text = GetText(index);
    // The range is tested again because GetText accepts any index, while the conversions table is
    // read directly.
    if (index >= 0 && index < TEXT_COUNT && !FormatMatches(text, kTextConversions[index], false))
    {
        CV_Core_Log(CV_LOG_WARNING, "LevelEnded: the translation of '%s' asks for other values.",
                    kSourceTexts[index]);
        return kSourceTexts[index];
    }
    return text;
}

void ScreenLevelEnded::ShowCrystalCounter()
{
    SetText(GetComp("crystal_amount"), CrystalText(crystalCounter, true).CStr());
}

// Changes the number on the screen and nothing else; the crystal balance itself goes through
// ChangeCrystals.
void ScreenLevelEnded::AddCrystals(int amount)
{
    crystalCounter += amount;
    ShowCrystalCounter();
}

// The way in for a finished level, reached through the director's ShowLevelEnded hook. The results
// are set before the screen is pushed, because the cards made in the first Update read what
// SetResult stored. The callback is kept until OnLeave.
void ScreenLevelEnded::Show(int kind, CloseCallback closeCallback)
{
    GameDirector& director = D();
    LevelParameters& parameters = director.GetLevelParameters();
    const char* keys[] = {"LevelNumber", "Difficulty", "GameMode", "PlayerNum", "Completed"};
    // Chapter and level share one number: chapter 2, level 5 is reported as 205.
    int values[] = {parameters.level + 100 * parameters.chapter, MetaGame::Get().GetActiveDifficulty(),
                    parameters.gameType, director.GetNumberOfPlayers(), kind == RESULT_WON ? 1 : 0};
    SendAnalytics("LevelEnd", keys, values, 5);
    // A preview still open is rolled back before real results are written; ending it later would
    // restore the old snapshot over them.
    EndPreview();
    sampleMode = false;
    callback = closeCallback;
    // From here until OnLeave the ITEM and UNLOCKED messages are accepted.
    summing = true;
    SetResult(kind);
    GetScreenManager().PushScreen(this, 0);
}

// Does three jobs in order: it dresses the widgets for the kind of result, writes the outcome into
// the profile's LastLevelResult, and moves the level's crystals into the balance. The cards and
// the final callback come later and build on these values.
void ScreenLevelEnded::SetResult(int kind)
{
    GameDirector& director = D();
    LevelState& state = director.GetLevelState();
    LevelParameters& parameters = director.GetLevelParameters();
    const LevelDefinition& level = CurrentLevel();
    resultKind = kind;
    tutorialLevel = level.rules.GetBoolean("tutorial_level", false);

    // The same widgets serve each result, so the markers are hidden first and the switch shows
    // those that fit.
    ScreenManager::SetCompVisible(GetComp("victory_marker"), false);
    ScreenManager::SetCompVisible(GetComp("lose_marker"), false);
    ScreenManager::SetCompVisible(GetComp("cthulhu"), false);
    for (const char* name : {"title_xp", "title_level", "xp_gained", "level_reached", "crystal_amount",
                             "crystals_collected_title"})
    {
        // A tutorial level shows no experience, level or crystal figures.
        ScreenManager::SetCompVisible(GetComp(name), !tutorialLevel);
    }
    ScreenManager::SetCompVisible(GetComp("title_high_score"), kind == RESULT_SURVIVAL);
    LayOutResultColumns(kind == RESULT_SURVIVAL);

    bool retryShown = false;
    float buttonScale = 1.0f;
    switch (kind)
    {
    case RESULT_WON:
        SetText(GetComp("title"), GetText(TEXT_VICTORY));
        resultWord.Assign("win");
        ScreenManager::SetCompVisible(GetComp("victory_marker"), true);
        SetText(GetComp("ok"), GetText(TEXT_CONTINUE));
        ScreenManager::SetCompVisible(GetComp("leaderboards"), false);
        SetText(GetComp("title_xp"), GetText(TEXT_XP));
        break;
    case RESULT_LOST:
    // A lost level and a survival run share the layout. Survival differs in its title, the "Score"
    // caption, the leaderboards button and the smaller buttons.
    case RESULT_SURVIVAL:
        SetText(GetComp("title"), GetText(kind == RESULT_LOST ? TEXT_DEFEAT : TEXT_THE_END));
        resultWord.Assign(kind == RESULT_LOST ? "lose" : "survival");
        ScreenManager::SetCompVisible(GetComp("lose_marker"), true);
        ScreenManager::SetCompVisible(GetComp("cthulhu"), true);
        SetText(GetComp("ok"), GetText(TEXT_LEAVE));
        ScreenManager::SetCompVisible(GetComp("leaderboards"), kind == RESULT_SURVIVAL);
        SetText(GetComp("title_xp"), GetText(kind == RESULT_LOST ? TEXT_XP : TEXT_SCORE));
        retryShown = true;
        // A survival run shows three buttons at 0.9 of their size; a lost level shows two at full
        // size.
        buttonScale = kind == RESULT_SURVIVAL ? 0.9f : 1.0f;
        break;
    default:
        break;
    }
    for (const char* name : {"retry", "ok", "leaderboards"})
    {
        // Written for each result, since a survival run before this one may have left the buttons
        // at 0.9.
        SetFloatProperty(GetComp(name), "scale", buttonScale);
    }
    ScreenManager::SetCompVisible(GetComp("retry"), retryShown);

    SetText(GetComp("level_name"), parameters.survival ? "" : Translate(level.title.CStr()));
    // Taken while the director still holds the count, which is cleared at the end of this method.
    crystalCounter = state.crystals;

    Stage* stage = director.GetStage();
    // A negative end clock means that none was recorded; the stage's current time is used then, or
    // 0 without a stage.
    uint32_t clock = state.endClock >= 0 ? (uint32_t)state.endClock : (stage != nullptr ? stage->GetTime() : 0);
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* elapsed = localization != nullptr ? localization->FormatTime((int)clock) : nullptr;
    SetText(GetComp("time_elapsed"), elapsed != nullptr ? elapsed : "");
    ScreenManager::SetCompText(GetComp("level_reached"), "%d", director.GetLevel());
    ScreenManager::SetCompText(GetComp("xp_gained"), "%.0f", director.GetExperience());
    ShowCrystalCounter();
    int players = director.GetNumberOfPlayers();
    ScreenManager::SetCompVisible(GetComp("stats_1"), players > 1);

    String scoreNode = String::Format("survival_%d", players);
    // High scores are kept per party size, so two players are compared with "survival_2".
    int highScore = ProfileInt("HighScore", scoreNode.CStr(), "value");
    int score = (int)director.GetExperience();
    // Shows the larger of the stored and the current score: with 900 stored and 1200 reached it
    // reads 1200. Nothing is stored here.
    ScreenManager::SetCompText(GetComp("high_score"), "%d", highScore > score ? highScore : score);

    String stageName(stage != nullptr ? stage->fileName.CStr() : "");
    // Leaves the bare name for the event: "stages/dock.xml" becomes "dock", and a won level is
    // logged as "Stage:dock:Levelwin:Playtime".
    stageName.Replace("stages/", "");
    stageName.Replace(".xml", "");
    String playtime = String::Format("Stage:%s:Level%s:Playtime", stageName.CStr(), resultWord.CStr());
    LogPlayEventI(playtime.CStr(), (int)clock);

    LevelEndedServices& services = LevelEnded_Services();
    if (CV_HookSet(services.SaveQuests, "LevelEndedServices.SaveQuests"))
    {
        services.SaveQuests();
    }
    SetProfileValue("LastLevelResult", "status", "value", resultWord.CStr());
    bool completed = MetaGame::Get().IsLevelCompleted(parameters.chapter, parameters.level);
    SetProfileValue("LastLevelResult", "goto", "value", completed ? "" : "next_level");

    // All four slots are written even for a smaller party, so that slots 2 and 3 of an earlier
    // four-player game do not survive a game for two. The preview skips this and writes its own
    // samples.
    for (int p = 0; p < 4 && !sampleMode; ++p)
    {
        Player* player = p < players ? director.GetPlayer(p) : nullptr;
        if (player == nullptr)
        {
            WritePlayerResult(p, "perk_list", "");
            WritePlayerResult(p, "damage_dealt", "0");
            WritePlayerResult(p, "killed_by", "0");
            WritePlayerResult(p, "num_kills", "0");
            WritePlayerResult(p, "powerups_collected", "0");
            WritePlayerResult(p, "xp_collected", "0");
            continue;
        }
        const PlayerLevelStats& stats = state.playerStats[p];
        WritePlayerResult(p, "perk_list", player->GetPerksString().CStr());
        WritePlayerInt(p, "damage_dealt", (int)stats.damageDealt);
        WritePlayerResult(p, "killed_by", stats.killerType.CStr());
        WritePlayerInt(p, "num_kills", stats.kills);
        WritePlayerInt(p, "powerups_collected", stats.itemsCollected);
        WritePlayerInt(p, "xp_collected", stats.experienceEarned);
    }

    // The level's crystals go into the balance once: the director's count is cleared below.
    int crystals = state.crystals;
    ChangeCrystals(crystals, false);
    if (crystals > 0)
    {
        String node = String::Format("LEVEL_%d_%d", parameters.chapter, parameters.level);
        // The time is stamped once, on the first crystals from this level; later visits keep it.
        if (ProfileValue("CRYSTALS_COLLECTED", node.CStr(), "time_collected") == nullptr)
        {
            String now = String::Format("%lu", (unsigned long)::time(nullptr));
            SetProfileValue("CRYSTALS_COLLECTED", node.CStr(), "time_collected", now.CStr());
        }
        // The level's total grows with each visit: 12 stored and 5 collected gives 17.
        int before = ProfileInt("CRYSTALS_COLLECTED", node.CStr(), "crystals_collected");
        String total = String::Format("%d", before + crystals);
        SetProfileValue("CRYSTALS_COLLECTED", node.CStr(), "crystals_collected", total.CStr());
        String event = String::Format("Crystal:%s", level.title.CStr());
        LogPlayEventI(event.CStr(), crystals);
        // Without crystals the results written above wait for the save in OnLeave. While a preview
        // holds the writes, this call stores nothing.
        SaveProfiles();
    }
    state.crystals = 0;
    if (CV_HookSet(services.SaveQuests, "LevelEndedServices.SaveQuests"))
    {
        services.SaveQuests();
    }
}

// Runs for each result, because the number of columns, and with it each position, depends on
// whether the high score is shown.
void ScreenLevelEnded::LayOutResultColumns(bool withHighScore)
{
    // Each column: its title, and the value below it (null: the value follows its title).
    struct Column
    {
        const char* title;
        const char* value;
    };
    const Column columns[] = {{"title_xp", "xp_gained"},
                              {"title_level", "level_reached"},
                              {"crystals_collected_title", "crystal_amount"},
                              {"title_high_score", nullptr}};
    // The columns stand this far apart (a fraction of the screen's width), centred on the panel.
    constexpr float kColumnSpacing = 0.2f;
    // The high score is the last entry, so a count of three leaves it out.
    const int count = withHighScore ? 4 : 3;
    for (int i = 0; i < count; ++i)
    {
        // Positions are symmetric about 0.5: three columns stand at 0.3, 0.5 and 0.7, four at 0.2,
        // 0.4, 0.6 and 0.8.
        const float x = 0.5f + kColumnSpacing * ((float)i - 0.5f * (float)(count - 1));
        SetFloatProperty(GetComp(columns[i].title), "position.x", x);
        if (columns[i].value != nullptr)
        {
            SetFloatProperty(GetComp(columns[i].value), "position.x", x);
        }
    }
}

// Takes ownership and keeps the list sorted by rising priority, which is the order in which the
// cards run. Null is ignored.
void ScreenLevelEnded::AddCard(BaseDisplay* card)
{
    if (card == nullptr)
    {
        return;
    }
    int at = cards.Count();
    for (int i = 0; i < cards.Count(); ++i)
    {
        // The strict comparison puts a card behind those of equal priority: into 1, 3, 3 a new 3
        // goes to the end and a new 2 goes after the 1.
        if (cards[i]->priority > card->priority)
        {
            at = i;
            break;
        }
    }
    cards.Insert(at, card);
}

void ScreenLevelEnded::AddQuestsCard()
{
    QuestsDisplay* card = new QuestsDisplay();
    // The card itself knows how many quests it has to show, so it is built first and dropped when
    // there are none.
    if (card->GetQuestCount() == 0)
    {
        delete card;
        return;
    }
    AddCard(card);
}

// The card is earned by winning a campaign level that is no tutorial, with no player hurt, and
// once per level and difficulty.
void ScreenLevelEnded::AddElderSignCard()
{
    GameDirector& director = D();
    LevelParameters& parameters = director.GetLevelParameters();
    if (resultKind != RESULT_WON || parameters.survival || tutorialLevel)
    {
        return;
    }
    // The difficulty is part of the node, unlike in CRYSTALS_COLLECTED: difficulty 1, chapter 2,
    // level 5 is "LEVEL_1_2_5", so another difficulty has a sign of its own.
    String node =
        String::Format("LEVEL_%d_%d_%d", parameters.difficulty, parameters.chapter, parameters.level);
    if (IsTrueText(ProfileValue("ELDER_SIGNS", node.CStr(), "elder_sign")))
    {
        return;
    }
    for (int p = 0; p < director.GetNumberOfPlayers(); ++p)
    {
        Player* player = director.GetPlayer(p);
        SOActor* actor = player != nullptr ? player->GetActor() : nullptr;
        // One player below full health is enough to withhold the card. A player without an actor
        // is passed over and does not block it.
        if (actor != nullptr && actor->properties.hitPoints + 0.000001f < actor->properties.maxHitPoints)
        {
            return;
        }
    }
    AddCard(new ElderSignDisplay());
}

void ScreenLevelEnded::AddTrophyCard()
{
    for (const MonsterKillTally& tally : D().GetMonsterKillTally())
    {
        if (tally.killsThisLevel > 0)
        {
            // One card covers the whole tally, so the search ends at the first monster killed in
            // this level.
            AddCard(new TrophyDisplay());
            return;
        }
    }
}

void ScreenLevelEnded::AddPerkCard()
{
    // Reads the list of the first player, which SetResult, or ShowAll for the preview, must have
    // stored before.
    const char* list = ProfileValue("LastLevelResult", "perk_list_0", "value");
    if (list != nullptr && list[0] != 0)
    {
        AddCard(new PerkDisplay(list));
    }
}

// Makes one card per id in the ';'-separated unlockIds: "shotgun;radiator" is looked up as two
// unlocks. An empty list makes no card.
void ScreenLevelEnded::AddUnlockCards()
{
    const char* ids = unlockIds.CStr();
    if (ids[0] == 0)
    {
        return;
    }
    const char* start = ids;
    while (true)
    {
        const char* end = strchr(start, ';');
        size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
        String id;
        // An id longer than 511 characters is left empty rather than cut short, as a shortened
        // text could name a different unlock.
        if (length <= 511)
        {
            id.Assign(start, (int)length);
        }
        // An unlock the catalogue does not know would be a card with nothing but the padlock on it.
        UnlockDisplay* card = new UnlockDisplay(id.CStr());
        if (card->hasEntry)
        {
            AddCard(card);
        }
        else
        {
            CV_Core_Log(CV_LOG_WARNING, "LevelEnded: no catalogue entry for the unlock '%s'; no card.",
                        id.CStr());
            delete card;
        }
        // The last id has no separator behind it, so the end test comes after its card has been
        // handled.
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
}

// Looks for a collectible with at least one value of "1" in the active profile and makes a card
// for it. Without a profile or a match there is no card.
void ScreenLevelEnded::AddCollectibleCard()
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr)
    {
        return;
    }
    const char* candidate = nullptr;
    int nodes = profile->GetNumberOfNodesInArray("COLLECTIBLES");
    for (int i = 0; i < nodes; ++i)
    {
        const char* item = profile->GetArrayNodeIdByIndex("COLLECTIBLES", i);
        if (item == nullptr)
        {
            continue;
        }
        int count = profile->GetNumberOfValuesInArrayNode("COLLECTIBLES", item);
        for (int k = 0; k < count; ++k)
        {
            const char* value = profile->GetNodeValueByIndex("COLLECTIBLES", item, k);
            if (value != nullptr && strcmp(value, "1") == 0)
            {
                candidate = item;
                // Leaves the inner loop only, so the search goes on through the other items and
                // the last match wins: if the first and third items qualify, the third gets the
                // card.
                break;
            }
        }
    }
    if (candidate != nullptr)
    {
        AddCard(new CollectibleDisplay(candidate));
    }
}

// Adds to the list without clearing it, since cards from ITEM and UNLOCKED messages may already be
// there. AddCard sorts them in, so the order of the calls here matters just between equal
// priorities.
void ScreenLevelEnded::CreateCards()
{
    AddQuestsCard();
    AddElderSignCard();
    AddTrophyCard();
    AddPerkCard();
    // The preview shows this card even with one player, using the samples for players 0 and 1.
    if (D().GetNumberOfPlayers() > 1 || sampleMode)
    {
        AddCard(new CoopStatsDisplay());
    }
    cardsCreated = true;
}

// The list is sorted by priority, so the first unfinished card is the one on show. Null means that
// all have finished or that there are none.
BaseDisplay* ScreenLevelEnded::GetRunningCard() const
{
    for (BaseDisplay* card : cards)
    {
        if (!card->IsFinished())
        {
            return card;
        }
    }
    return nullptr;
}

// The buttons may appear once no card is left to wait for: all are finished, or the last one is
// fully shown. Without any cards this holds at once.
bool ScreenLevelEnded::IsReady() const
{
    BaseDisplay* running = GetRunningCard();
    // The last index is used just when a card is running, so the list cannot be empty there.
    return running == nullptr || (running == cards[cards.Count() - 1] && running->IsShown());
}

void ScreenLevelEnded::Update(float dt)
{
    ScreenManager& manager = GetScreenManager();
    // The summary stands still while that screen is in the stack; not even the cards are created.
    if (manager.IsScreenInStackByName("QuillonGameIntro"))
    {
        return;
    }
    if (!cardsCreated)
    {
        // Created on the first update after entering, by when SetResult has stored the values they
        // read. The first card starts on the following update.
        CreateCards();
        return;
    }
    if (BaseDisplay* card = GetRunningCard())
    {
        card->Update(dt);
        // Called on the same card even if the update above has just finished it, so its components
        // get its final state.
        card->UpdateScreenComponents(this);
    }
    if (IsReady())
    {
        // Set and not cleared here: once the buttons are out they stay until OnEnter resets them.
        // OnBackAction can set the flag earlier.
        buttonsEnabled = true;
    }
    UIComp* aligner = GetComp("aligner_2");
    if (aligner != nullptr)
    {
        // The old state is remembered to catch the moment of appearing. The selection is moved at
        // that moment alone; doing it on each update would undo the player's own choice.
        bool wasVisible = aligner->visible;
        ScreenManager::SetCompVisibleWithAnimation(aligner, buttonsEnabled);
        if (!wasVisible && aligner->visible)
        {
            UIComp* retry = GetComp("retry");
            // Retry gets the selection where it is shown, which is after a lost level or a
            // survival run; otherwise it goes to ok.
            manager.SetSelectedComp(retry != nullptr && retry->visible ? retry : GetComp("ok"));
        }
    }
    // A card that waits for a tap says so; on a desktop nothing else tells the player the screen goes on.
    BaseDisplay* waiting = buttonsEnabled ? nullptr : GetRunningCard();
    ScreenManager::SetCompVisible(GetComp("continue_hint"), waiting != nullptr && waiting->IsShown());
    // Replaces the caption that SetResult gave the button: it reads "Next" while cards still have
    // to pass, then "Continue" after a win or "Leave" otherwise.
    int caption = !buttonsEnabled ? TEXT_NEXT : (resultKind == RESULT_WON ? TEXT_CONTINUE : TEXT_LEAVE);
    SetText(GetComp("ok"), GetText(caption));
}

// Handles the buttons and a click anywhere else alike. A null component is such a plain click,
// which is how Enter and the pads come in. One call moves at most one card on.
bool ScreenLevelEnded::OnClick(UIComp* comp)
{
    bool buttonClick = false;
    if (comp != nullptr && buttonsEnabled)
    {
        const char* name = comp->name.CStr();
        const char* word = nullptr;
        // Just the beginning of the name is compared, so a component called "ok_2" would count as
        // ok too.
        if (strncmp(name, "ok", 2) == 0)
        {
            word = "Close";
        }
        else if (strncmp(name, "retry", 5) == 0)
        {
            word = "Restart";
        }
        else if (strncmp(name, "leaderboards", 12) == 0)
        {
            word = "Leaderboards";
        }
        if (word != nullptr)
        {
            // The word is handed to the callback in OnLeave, so it has to be set before the screen
            // is popped.
            returnWord.Assign(word);
            GetScreenManager().PopScreen(this, true);
            buttonClick = true;
        }
    }
    // The count is read after the pop: if leaving has already emptied the list, nothing is left to
    // do here.
    for (int i = 0; i < cards.Count(); ++i)
    {
        BaseDisplay* card = cards[i];
        if (card->IsFinished())
        {
            continue;
        }
        bool moreFollow = false;
        for (int k = i + 1; k < cards.Count(); ++k)
        {
            moreFollow = moreFollow || !cards[k]->IsFinished();
        }
        // A card still coming in ignores clicks. The last unfinished card stays on view after a
        // plain click and needs a button: of three cards, clicks move on the first and second, and
        // the third waits.
        if (card->IsShown() && (buttonClick || moreFollow))
        {
            card->Advance();
        }
        break;
    }
    return true;
}

void ScreenLevelEnded::OnBackAction()
{
    // The screen manager asks only the top screen.
    if (!buttonsEnabled)
    {
        // The first back press just brings the buttons out, so leaving this way while cards are
        // running takes a second one, which acts as ok.
        buttonsEnabled = true;
        return;
    }
    if (UIComp* ok = GetComp("ok"))
    {
        OnClick(ok);
    }
}

bool ScreenLevelEnded::OnInputEvent(cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_KEY_DOWN)
    {
        int code = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        // The keyboard's Enter goes on as a click does (the continue hint names it).
        if (code == kKeyEnter)
        {
            OnClick(nullptr);
            return true;
        }
        for (int pad = 0; pad < 4; ++pad)
        {
            // Each pad's codes begin 64 after those of the pad before, from 800: code 866 is
            // offset 2 of pad 1 and goes on like a click.
            int offset = code - (800 + 64 * pad);
            if (offset == 1 || offset == 2 || (offset >= 24 && offset <= 29))
            {
                OnClick(nullptr);
                break;
            }
        }
    }
    return true;
}

void ScreenLevelEnded::Draw()
{
    // The components come first, so the running card is drawn over them.
    DrawComponents();
    if (BaseDisplay* card = GetRunningCard())
    {
        card->Draw(this);
    }
    // Set again after the card, which may have left another alpha behind, so the banner fades with
    // the screen.
    hud::SetAlpha(alpha);
    if (D().GetLevelState().completedByCommand)
    {
        HudGame* game = Hud::Get().GetGame();
        // Centred across with its top on the line: the components and cards drawn before leave their own
        // alignment behind, and a vertically centred banner would lose its upper half off the screen.
        hud::SetTextAlign(CV_ALIGN_HCENTER | CV_ALIGN_TOP);
        hud::DrawText(game != nullptr ? game->GetFont(1) : nullptr, GetScreenManager().width * 0.5f, 10.0f,
                      "LEVEL SKIPPED");
        hud::SetTextAlign(0);
    }
    // Put back to full, so that what is drawn after this screen does not inherit its fade.
    hud::SetAlpha(1.0f);
}

void ScreenLevelEnded::OnEnter()
{
    buttonsEnabled = false;
    // Lets the first Update build the cards. The list itself is left alone, as messages may
    // already have put cards into it.
    cardsCreated = false;
    for (const char* name : kCardAreas)
    {
        ScreenManager::SetCompVisible(GetComp(name), false);
    }
    ScreenManager::SetCompVisible(GetComp("aligner_2"), false);
    ScreenManager::SetCompVisible(GetComp("continue_hint"), false);
    LevelEndedServices& services = LevelEnded_Services();
    if (UIComp* model = GetComp("feature_model");
        model != nullptr && CV_HookSet(services.SetModel, "LevelEndedServices.SetModel"))
    {
        // Takes away the model that a card of an earlier showing may have left.
        services.SetModel(model, nullptr);
    }
}

void ScreenLevelEnded::OnLeave()
{
    // A button can leave while the trophy card is still stepping: its kill totals are the only record of
    // the level's kills, so they are kept rather than lost with the card.
    for (BaseDisplay* card : cards)
    {
        TrophyDisplay* trophies = dynamic_cast<TrophyDisplay*>(card);
        if (trophies != nullptr && !sampleMode)
        {
            trophies->StoreKillTotals();
        }
    }
    // Deleted after the kill totals are stored, as the trophy card holds them.
    DeleteCards();
    // Item and unlock messages that come after this are ignored until the next result.
    summing = false;
    if (uiSet != nullptr)
    {
        // Removes the components added at run time, so the next showing starts from the loaded
        // layout.
        uiSet->RemoveDynamicComps();
    }
    if (sampleMode)
    {
        // The preview ends by restoring the profile and returns before the callback and the save,
        // so the game does not act on a sample result.
        EndPreview();
        return;
    }
    if (callback != nullptr)
    {
        // A copy, so the text the callback receives stays intact if the callback changes
        // returnWord.
        String word = returnWord;
        callback(word.CStr());
    }
    unlockIds.Assign(nullptr);
    // Saved after the callback, so that changes it makes to the profile are written too.
    SaveProfiles();
}

void ScreenLevelEnded::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    // Outside a running summary nothing would show these cards, so the messages are dropped.
    // SHOW_ALL is let through because it starts a summary of its own.
    if ((strcmp(key, "ITEM") == 0 || strcmp(key, "UNLOCKED") == 0) && !summing)
    {
        return;
    }
    if (strcmp(key, "ITEM") == 0)
    {
        AddCollectibleCard();
    }
    else if (strcmp(key, "UNLOCKED") == 0)
    {
        // Replaces the former ids, so cards from an earlier message are not made a second time.
        unlockIds.Assign(value);
        AddUnlockCards();
    }
    else if (strcmp(key, "SHOW_ALL") == 0)
    {
        ShowAll(value);
    }
}

// Keeps the whole profile database as text, together with its dirty flag, and holds back profile
// writes. A previewProfile that is not null marks a running preview.
void ScreenLevelEnded::BeginPreview()
{
    // A second preview keeps the first snapshot; taking another would record sample values as the
    // player's own.
    if (previewProfile != nullptr)
    {
        return;
    }
    Profile* profile = ActiveProfile();
    DMDatabase* database = profile != nullptr ? profile->GetDatabase() : nullptr;
    TextBuffer* text = database != nullptr ? database->SaveToMemory() : nullptr;
    if (text == nullptr)
    {
        return;
    }
    previewSnapshot.Assign(text->CStr(), (int)text->Length());
    // The buffer belongs to the caller once it is returned, and its text has been copied by now.
    delete text;
    previewProfile = profile;
    previewDirty = profile->IsDirty();
    LevelEnded_HoldProfileWrites(true);
}

// Undoes BeginPreview and does nothing without a preview, so Show, OnLeave and the destructor can
// call it freely.
void ScreenLevelEnded::EndPreview()
{
    if (previewProfile == nullptr)
    {
        return;
    }
    LevelEnded_HoldProfileWrites(false);
    // The remembered pointer is compared before it is used: if another profile has become active,
    // neither of them is changed.
    DMDatabase* database = previewProfile == ActiveProfile() ? previewProfile->GetDatabase() : nullptr;
    if (database != nullptr)
    {
        // Emptied before loading, so that nodes the preview added, which the snapshot lacks, do
        // not remain.
        database->RemoveAllArrays();
        database->LoadFromMemory(previewSnapshot.CStr(), (uint64_t)previewSnapshot.Length());
        // Put back last, because rebuilding the database may itself change the flag.
        previewProfile->SetDirty(previewDirty);
    }
    previewProfile = nullptr;
    previewSnapshot.Assign(nullptr);
}

void ScreenLevelEnded::ShowAll(const char* value)
{
    // A developer's look at every card with sample results: nothing of it may reach the player's profile.
    if (!GetScreenManager().IsDeveloperMode())
    {
        CV_Core_Log(CV_LOG_WARNING, "LevelEnded: SHOW_ALL is a developer mode preview; ignored.");
        return;
    }
    // Has to come before the first change to the profile, or the snapshot would contain samples.
    BeginPreview();
    if (Profile* profile = ActiveProfile())
    {
        profile->SetAcknowledged("UNLOCKS", "radiator", false);
    }
    // Set before SetResult, which then leaves the per-player results alone, and read again in
    // OnLeave to take the preview's way out.
    sampleMode = true;
    summing = true;
    // "win" previews a victory; any other value, or none, previews a defeat.
    SetResult(value != nullptr && strcmp(value, "win") == 0 ? RESULT_WON : RESULT_LOST);
    // Gives AddCollectibleCard at least one item with a value of "1" to find.
    SetProfileValue("COLLECTIBLES", "mech", "Legs", "1");
    AddCollectibleCard();
    String perks;
    for (size_t i = 0; i < sizeof(kSamplePerks) / sizeof(kSamplePerks[0]); ++i)
    {
        // The separator goes in front of each id but the first, so the list has no empty item at
        // either end.
        perks.AppendFormat("%s%s", i > 0 ? ";" : "", kSamplePerks[i]);
    }
    SetProfileValue("LastLevelResult", "perk_list_0", "value", perks.CStr());
    SaveProfiles();
    unlockIds.Assign("shotgun");
    AddUnlockCards();
    LevelEndedServices& services = LevelEnded_Services();
    // The screen's own hook comes first, and the campaign's is tried just when that one is not
    // set.
    if (services.ReloadKillCounts != nullptr)
    {
        services.ReloadKillCounts();
    }
    else if (CV_HookSet(MetaGame::Get().Services().ReloadKillCounts, "CampaignServices.ReloadKillCounts"))
    {
        MetaGame::Get().Services().ReloadKillCounts();
    }
    Array<MonsterKillTally>& tally = D().GetMonsterKillTally();
    for (const SampleKills& sample : kSampleKills)
    {
        if (sample.index < tally.Count())
        {
            MonsterKillTally& entry = tally[sample.index];
            // The count before the level comes from the profile, and the sample kills are added on
            // top, so the trophy card has a change to show.
            entry.killsBefore = ProfileInt("KILLCOUNT", entry.monsterType.CStr(), "kills");
            entry.killsThisLevel += sample.kills;
        }
    }
    // Written before the next Update creates the co-op card, which the preview shows with these
    // two players.
    WriteSamplePlayer(0, 3200, 50, 10, 9900);
    WriteSamplePlayer(1, 1200, 45, 15, 12000);
}

// The crystal balance, the unlock catalogue and the cards' emitters and models; a test's own fillers stay.
static void InstallLevelEndedServices()
{
    LevelEndedServices& services = LevelEnded_Services();
    if (services.ChangeCrystals == nullptr)
    {
        services.ChangeCrystals = [](int amount, bool reportToMissions)
        { MetaCrystals::Get().ChangeCrystals(amount, reportToMissions); };
    }
    if (services.FindUnlock == nullptr)
    {
        services.FindUnlock = [](const char* id, LevelEndedUnlock* entry)
        {
            const UnlockEntry* found = UnlockManager::Get().FindEntry(id);
            // Reports failure for an unknown id or when there is nowhere to put the result. On
            // success the catalogue's fields are copied into the caller's entry.
            if (found == nullptr || entry == nullptr)
            {
                return false;
            }
            entry->type = found->type;
            entry->id = found->id;
            entry->title = found->title;
            entry->description = found->description;
            entry->icon = found->icon;
            return true;
        };
    }
    if (services.SpawnEffect == nullptr)
    {
        services.SpawnEffect = [](UIComp* comp)
        {
            UICompEmitter* emitter = dynamic_cast<UICompEmitter*>(comp);
            // A component of another kind, or an emitter without an effect, is passed over
            // silently.
            if (emitter != nullptr && emitter->effect != nullptr)
            {
                UIPoint centre = emitter->GetCenter();
                emitter->SpawnEffect(emitter->effect, 1, centre.x, centre.y, 0.0f, 0.1f);
            }
        };
    }
    if (services.SetModel == nullptr)
    {
        services.SetModel = [](UIComp* comp, const char* actorTypeFile)
        {
            UICompModel* model = dynamic_cast<UICompModel*>(comp);
            if (model == nullptr)
            {
                return;
            }
            ActorType* type = actorTypeFile != nullptr
                                  ? ActorTypeRegistry::Global().GetActorType(actorTypeFile, true)
                                  : nullptr;
            // Without a file name, or with a type that has no model, the component is emptied;
            // OnEnter uses that with a null name.
            if (type != nullptr && type->model != nullptr)
            {
                model->SetModel(type->model->name.CStr());
            }
            else
            {
                model->SetModelHandle(nullptr);
            }
        };
    }
}

// May be called again: the existing screen and the hooks already filled are kept, and the
// director's hook is simply set anew.
ScreenLevelEnded* ScreenLevelEnded_Register()
{
    InstallLevelEndedServices();
    if (s_screen == nullptr)
    {
        s_screen = new ScreenLevelEnded();
    }
    DirectorServices& director = GameDirector::Get().Services();
    director.ShowLevelEnded = [](int kind, void (*onAction)(const char*))
    {
        // The pointer is looked up when a level ends, not when the hook is set, so the hook does
        // nothing after ScreenLevelEnded_Destroy.
        if (s_screen != nullptr)
        {
            s_screen->Show(kind, onAction);
        }
    };
    return s_screen;
}

// Null before registration and after destruction.
ScreenLevelEnded* ScreenLevelEnded_Get()
{
    return s_screen;
}

void ScreenLevelEnded_Destroy()
{
    // The destructor also ends a preview and deletes the remaining cards, so it needs the profile
    // manager to be still alive.
    delete s_screen;
    s_screen = nullptr;
}
