// The summary after a campaign level or a survival game, "LevelEnded": it writes the level's result into
// the active profile, shows the title, time, experience, level and crystals, plays its cards one after the
// other and hands the chosen button back to the game director as "Close", "Restart" or "Leaderboards".
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

class Profile;

class BaseDisplay;

class ScreenLevelEnded : public Screen
{
  public:
    enum
    {
        RESULT_WON = 0,
        RESULT_LOST = 1,
        RESULT_SURVIVAL = 2,
    };

    // The cached translations, in the order of their source texts.
    enum
    {
        TEXT_QUEST_PROGRESS,
        TEXT_QUEST_COMPLETED,
        TEXT_TROPHY_GAINED,
        TEXT_VICTORY,
        TEXT_DEFEAT,
        TEXT_THE_END,
        TEXT_XP,
        TEXT_SCORE,
        TEXT_DAMAGE,
        TEXT_KILLS,
        TEXT_POWERUPS,
        TEXT_NEXT,
        TEXT_CONTINUE,
        TEXT_LEAVE,
        TEXT_ITEM_COMPLETED,
        TEXT_ITEM_PIECE_FOUND,
        TEXT_PARTS_FOUND,
        TEXT_LEVEL_OF,
        TEXT_DAMAGE_BONUS,
        TEXT_DAMAGE_PLUS,
        TEXT_NO_PERKS,
        TEXT_COUNT,
    };

    typedef void (*CloseCallback)(const char* word);

    ScreenLevelEnded();
    ~ScreenLevelEnded() override;
    bool Preload() override;
    void Update(float dt) override;
    void Draw() override;
    void OnEnter() override;
    void OnLeave() override;
    // Esc shows Retry / Leave at once; with them shown it leaves as Leave (Continue) does.
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;
    void UpdateLocalizations() override;

    // The game director's entry: analytics, the result written, the screen pushed.
    void Show(int kind, CloseCallback callback);
    void SetResult(int kind);
    // Spreads the result columns (XP, level, crystals and, in survival, the high score) evenly over the panel.
    void LayOutResultColumns(bool withHighScore);
    void CreateCards();
    // Inserted after the cards of the same or a lower priority.
    void AddCard(BaseDisplay* card);
    void AddQuestsCard();
    void AddElderSignCard();
    void AddTrophyCard();
    void AddPerkCard();
    void AddUnlockCards();
    void AddCollectibleCard();
    // The "SHOW_ALL" preview with sample results.
    void ShowAll(const char* value);
    void BeginPreview();
    void EndPreview();

    // The cached translation of a source text (its index above).
    const char* GetText(int index) const;
    // A cached format, or its source text when the translation asks for other arguments.
    const char* GetFormat(int index) const;
    // Adds to the crystal counter and shows it in "crystal_amount".
    void AddCrystals(int amount);
    void ShowCrystalCounter();
    // The first card that is not finished, or null.
    BaseDisplay* GetRunningCard() const;
    bool IsReady() const;

    Array<BaseDisplay*> cards;
    String texts[TEXT_COUNT];
    int32_t resultKind = RESULT_WON;
    String resultWord;
    CloseCallback callback = nullptr;
    String returnWord;
    String unlockIds;
    bool sampleMode = false;
    // The sample preview works on the active profile and puts it back as it was when the screen is left.
    Profile* previewProfile = nullptr;
    String previewSnapshot;
    bool previewDirty = false;
    bool buttonsEnabled = false;
    bool cardsCreated = false;
    int32_t crystalCounter = 0;
    bool tutorialLevel = false;
    // From Show (or a sample preview) until the screen is left: only then do unlocks and collectible pieces
    // belong to the level being summed up. One announced at another time (the world map's recount of the
    // unlocks) is already the player's and gets no card.
    bool summing = false;

  private:
    void DeleteCards();
};

// Makes the screen, links it into the ring of screens and makes it the game director's level-ended view.
ScreenLevelEnded* ScreenLevelEnded_Register();
ScreenLevelEnded* ScreenLevelEnded_Get();
void ScreenLevelEnded_Destroy();
