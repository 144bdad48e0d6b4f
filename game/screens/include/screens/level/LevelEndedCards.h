// The cards of the level-ended screen: each fades in, fills and animates components of the screen's UI file
// (cloning prototypes where it shows a list), waits for the player, fades out, and pays its rewards on the
// way. The screen plays them one at a time in the order of their priorities.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "screens/level/LevelEndedServices.h"

struct cv_bitmap_t;
class UIComp;
class ScreenLevelEnded;

class BaseDisplay
{
  public:
    BaseDisplay() = default;
    BaseDisplay(const BaseDisplay&) = delete;
    BaseDisplay& operator=(const BaseDisplay&) = delete;

    virtual ~BaseDisplay() = default;
    virtual void Update(float dt);
    virtual bool IsFinished() { return finished; }
    virtual bool IsShown() { return shown; }
    virtual void UpdateScreenComponents(ScreenLevelEnded* screen) { (void)screen; }
    virtual void Draw(ScreenLevelEnded* screen) { (void)screen; }
    virtual void Reset();
    // The player tapped or pressed a button.
    virtual void Advance() { closing = true; }

    int32_t priority = 0;
    bool shown = false;
    float alpha = 0.0f;
    float fadeInSpeed = 5.0f;
    float fadeOutSpeed = 8.0f;
    bool finished = false;
    bool built = false;
    bool closing = false;

  protected:
    // The base fade; true when the alpha is above one half afterwards (the timers run then).
    bool UpdateFade(float dt);
    // Plays the slider tick when a slider moved and the last tick is old enough.
    void TickSound(bool moved, uint32_t* lastTick);
};

// Monster kill levels reached in the level.
class TrophyDisplay : public BaseDisplay
{
  public:
    struct Entry
    {
        int32_t position = 0;
        String monsterType;
        int32_t killsBefore = 0;
        int32_t killsThisLevel = 0;
        int32_t killLevel = 0;
    };

    // Copies the director's monster kill tally.
    TrophyDisplay();
    void Update(float dt) override;
    void UpdateScreenComponents(ScreenLevelEnded* screen) override;
    void Advance() override;
    // Writes each monster's kill total and level into the profile, once.
    void StoreKillTotals();

    int32_t step = 0;
    int32_t stepCount = 0;
    float timer = 0.0f;
    uint32_t lastTick = 0;
    bool totalsStored = false;
    Array<Entry> entries;

  private:
    void Build(ScreenLevelEnded* screen);
    ScreenLevelEnded* owner = nullptr;
};

// Quest progress made in the level.
class QuestsDisplay : public BaseDisplay
{
  public:
    // Keeps the current quests that moved in the level or are completed.
    QuestsDisplay();
    void Update(float dt) override;
    void UpdateScreenComponents(ScreenLevelEnded* screen) override;
    void Advance() override;
    int GetQuestCount() const { return quests.Count(); }

    float timer = 0.0f;
    bool rewarded = false;
    uint32_t lastTick = 0;
    Array<LevelEndedQuest> quests;

  private:
    void Build(ScreenLevelEnded* screen);
    ScreenLevelEnded* owner = nullptr;
};

// The elder sign of a flawless won level: 2 x plane + 1 crystals, once per level and plane.
class ElderSignDisplay : public BaseDisplay
{
  public:
    ElderSignDisplay();
    void UpdateScreenComponents(ScreenLevelEnded* screen) override;
    void Advance() override;
    int GetReward() const;

    // Set by the first advance; a second one while the card fades out pays nothing.
    bool paid = false;

  private:
    ScreenLevelEnded* owner = nullptr;
};

// One unlocked weapon, perk, ability or feature.
class UnlockDisplay : public BaseDisplay
{
  public:
    explicit UnlockDisplay(const char* id);
    void UpdateScreenComponents(ScreenLevelEnded* screen) override;

    bool hasEntry = false;
    LevelEndedUnlock entry;
};

// The pieces of one collectible item.
class CollectibleDisplay : public BaseDisplay
{
  public:
    struct Piece
    {
        String id;
        cv_bitmap_t* bitmap = nullptr;
        float alpha = 0.0f;
        float scale = 0.0f;
        // 0 not found, 1 found but not shown yet, 2 shown before.
        int32_t state = 0;
    };

    explicit CollectibleDisplay(const char* itemName);
    ~CollectibleDisplay() override;
    void UpdateScreenComponents(ScreenLevelEnded* screen) override;
    void Draw(ScreenLevelEnded* screen) override;
    void Advance() override;

    String itemName;
    int32_t foundCount = -1;
    int32_t pieceCount = -1;
    bool complete = false;
    bool soundPlayed = false;
    bool hasItem = false;
    Array<Piece> pieces;
};

// The perks the first player used.
class PerkDisplay : public BaseDisplay
{
  public:
    explicit PerkDisplay(const char* perkList);
    void UpdateScreenComponents(ScreenLevelEnded* screen) override;
    void Draw(ScreenLevelEnded* screen) override;

    // Ids in the list: one more than the ';' count (a final ';' names an empty id), 0 for an empty list.
    static int CountIds(const char* list);
    static float IconScale(int count);

    String perkList;
};

// Bar charts comparing the players of a co-op game.
class CoopStatsDisplay : public BaseDisplay
{
  public:
    enum
    {
        CATEGORY_DAMAGE,
        CATEGORY_XP,
        CATEGORY_KILLS,
        CATEGORY_POWERUPS,
        CATEGORY_COUNT,
    };

    // Reads the players' statistics from the profile's last level result.
    CoopStatsDisplay();
    ~CoopStatsDisplay() override;
    void UpdateScreenComponents(ScreenLevelEnded* screen) override;
    void Draw(ScreenLevelEnded* screen) override;
    // The bar's height fraction of the player in the category (0 when the category's largest is not above 0).
    float GetFraction(int category, int player) const;

    cv_bitmap_t* bar = nullptr;
    String labels[CATEGORY_COUNT];
    float values[CATEGORY_COUNT][4] = {};
    float largest[CATEGORY_COUNT] = {};
};
