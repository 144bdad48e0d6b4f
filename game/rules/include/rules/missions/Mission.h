// Achievements and daily quests share one mechanism: a mission made from one entry of a definition file
// watches game events, counts progress towards a target and ends up completed. The kind is chosen by the
// entry's "type" text.
#pragma once

#include "cv/String.h"

// Turns game events into progress on a goal. A definition supplies the ids, texts and conditions,
// and a concrete kind of mission overrides the event hooks it reacts to. Progress and target live
// in the base, where CheckCompleted compares them. Callers can handle missions purely through the
// base class, reading the completed flag and asking for a progress text. For a quest, LoadProgress
// and SaveProgress carry the count between the profile and the mission.
class DMNode;
class SOActor;

// One entry of the achievements or the quests file; the node stays owned by its database.
struct MissionDefinition
{
    String id;
    String type;
    String description;
    String icon;
    String name;
    String requirement;
    bool isAchievement = false;
    // Borrowed pointer: it must not be deleted through the definition and is unusable once the
    // database is gone.
    const DMNode* node = nullptr;
    float points = 0.0f;
    String progressDescriptor;
    int requiredLevel = 0;
};

// Pick-up type numbers of the actor layer by their names; 0 for anything unknown.
int Mission_ItemTypeFromName(const char* name);

class Mission
{
  public:
    // The mission gets no pointer back to the definition, so whatever it needs later has to be
    // taken over during construction.
    explicit Mission(const MissionDefinition& definition, bool keepDescription = true);
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;
    // Virtual because missions are held and deleted through Mission pointers, while the derived
    // kinds own further strings.
    virtual ~Mission() = default;

    // The hooks from here on have empty bodies instead of being pure, so an event can be sent to a
    // mission without asking its kind, and a kind overrides just those it counts.
    virtual void Update(float dt) { (void)dt; }
    // Quests only: CURRENT_QUESTS/<index> of the active profile.
    virtual void SaveProgress(int index) { (void)index; }
    virtual void LoadProgress(int position) { (void)position; }
    virtual void OnLevelStarted() {}
    virtual void OnLevelFinished(int level, int chapter, int difficulty)
    {
        (void)level, (void)chapter, (void)difficulty;
    }
    virtual void OnPlayerDied() {}
    virtual void OnEnemyKilled(SOActor* actor) { (void)actor; }
    virtual void OnMechUsed() {}
    virtual void OnItemCollected(SOActor* pickup, int itemType) { (void)pickup, (void)itemType; }
    virtual void OnItemsAdded(int itemType, int count) { (void)itemType, (void)count; }
    virtual void OnMultikill(int tier) { (void)tier; }
    virtual void OnCharacterLevel(int level) { (void)level; }
    virtual void OnScore(float score) { (void)score; }
    virtual void OnMetaPerkReceived(const char* perkId, bool purchased) { (void)perkId, (void)purchased; }
    virtual void OnPerkChosen(const char* perkId) { (void)perkId; }
    virtual String GetProgressText() const { return String(); }
    virtual String GetTextId() const { return progressKey; }
    String GetDescription() const;
    // A description text (a translation key) with the mission's numbers filled in.
    String FormatDescription(const char* key) const;

    // Points into the mission's own string, so it must not be kept beyond the mission's life or a
    // change of id.
    const char* GetId() const { return id.CStr(); }
    const char* GetDescriptionKey() const { return descriptionKey.CStr(); }
    bool IsAchievement() const { return isAchievement; }
    bool IsCompleted() const { return completed; }
    int GetRequiredLevel() const { return requiredLevel; }
    int GetTarget() const { return target; }
    int GetProgress() const { return progress; }

    String id;
    String descriptionKey;
    String progressKey;
    int requiredLevel = 0;
    // Separate from completed, so a mission can have reached its target while its reward is still
    // to be paid.
    bool rewardGiven = false;
    bool completed = false;
    bool isAchievement = false;
    int target = 0;
    int progress = 0;
    int progressAtLevelStart = 0;

  protected:
    // Changing progress does not trigger this check, so code that raises the count has to call it
    // afterwards. With target 3, progress 2 leaves the flag alone, while 3 or an overshoot to 5
    // sets it. The flag is never cleared here, even if progress drops later. A target left at 0
    // completes on the first check, since 0 >= 0.
    void CheckCompleted()
    {
        if (progress >= target)
        {
            completed = true;
        }
    }
    // The shared saving of the five counting kinds.
    void SaveCounter(int index) const;
    void LoadCounter(int position);
    // progress_key translated and formatted with (progress, shownTarget); empty for an empty key.
    String FormatProgress(int shownTarget) const;
};

class FinishLevelMission : public Mission
{
  public:
    explicit FinishLevelMission(const MissionDefinition& definition);
    void SaveProgress(int index) override { SaveCounter(index); }
    void LoadProgress(int position) override;
    void OnLevelFinished(int level, int chapter, int difficulty) override;
    String GetProgressText() const override { return FormatProgress(target); }

    // These three start at -1, which keeps an unset condition distinct from a real 0.
    int requiredLevelNum = -1;
    int requiredChapterNum = -1;
    int requiredDifficulty = -1;
    String withPerk;
};

class KillEnemiesMission : public Mission
{
  public:
    explicit KillEnemiesMission(const MissionDefinition& definition);
    void SaveProgress(int index) override { SaveCounter(index); }
    void LoadProgress(int position) override;
    void OnEnemyKilled(SOActor* actor) override;
    String GetProgressText() const override { return FormatProgress(target); }

    String monsterType;
    bool requireDash = false;
    bool requireExplosion = false;
    String ability;
};

// Adds no fields: the inherited progress and target are its whole state, and the event carries no
// details to filter on.
class UseMechMission : public Mission
{
  public:
    explicit UseMechMission(const MissionDefinition& definition);
    void SaveProgress(int index) override { SaveCounter(index); }
    void LoadProgress(int position) override;
    void OnMechUsed() override;
    String GetProgressText() const override { return FormatProgress(target); }
};

class CollectItemsMission : public Mission
{
  public:
    explicit CollectItemsMission(const MissionDefinition& definition);
    void SaveProgress(int index) override { SaveCounter(index); }
    void LoadProgress(int position) override;
    void OnItemCollected(SOActor* pickup, int itemType) override;
    // A second way to gain items, with a count and no pick-up actor, so one call can raise
    // progress by more than one.
    void OnItemsAdded(int itemType, int count) override;
    String GetProgressText() const override { return FormatProgress(target); }

    // 0 is also what Mission_ItemTypeFromName gives for an unknown name, so the two cases look the
    // same here.
    int itemType = 0;
};

class ReachMission : public Mission
{
  public:
    explicit ReachMission(const MissionDefinition& definition);
    void SaveProgress(int index) override { SaveCounter(index); }
    void LoadProgress(int position) override;
    void OnMultikill(int tier) override;
    void OnCharacterLevel(int level) override;
    void OnScore(float score) override;
    // Not fixed to the inherited target as in the other four counting kinds, because this kind has
    // three goals of its own.
    String GetProgressText() const override;

    int targetSurvivalScore = 0;
    int targetCharacterLevel = 0;
    int targetMultikillCount = 0;
};

// Keeps the base's empty SaveProgress and LoadProgress and its empty progress text, so those calls
// store, restore and show nothing for it.
class ReceiveMetaPerkMission : public Mission
{
  public:
    explicit ReceiveMetaPerkMission(const MissionDefinition& definition);
    void OnMetaPerkReceived(const char* perkId, bool purchased) override;

    String requiredId;
    bool mustBePurchased = false;
};

// Like the meta perk kind, it inherits the empty saving, loading and progress text.
class ChoosePerkMission : public Mission
{
  public:
    explicit ChoosePerkMission(const MissionDefinition& definition);
    void OnPerkChosen(const char* perkId) override;

    bool mustBeEpic = false;
};
