// What the level-ended screen and its cards need of parts that live outside this layer or are not there
// yet: the quests of the mission manager, the crystal balance, the unlock catalogue, the kill counts, the
// play log and analytics, and the emitter and model components. A member left null gives a neutral answer:
// no quests, no unlock entry, crystals and kill counts left alone, nothing logged, no burst, no model.
#pragma once

#include "cv/String.h"

struct cv_bitmap_t;
class UIComp;

// One current quest with what its definition says of it.
struct LevelEndedQuest
{
    String id;
    int target = 0;
    int progress = 0;
    int progressAtStart = 0;
    bool completed = false;
    // Translated and used as a format with the shown progress and the target.
    String textId;
    // False when no definition has the quest's id: no icon, no title and no reward.
    bool hasDefinition = false;
    String icon;
    String name;
    // The definition's reward before the plane scales it.
    int reward = 0;
};

// One entry of the unlock catalogue.
struct LevelEndedUnlock
{
    // 0 weapon, 1 perk, 2 ability, anything else a feature (meta perk).
    int type = 0;
    // For a weapon the weapon's actor name.
    String id;
    String title;
    String description;
    cv_bitmap_t* icon = nullptr;
};

struct LevelEndedServices
{
    // The mission manager's current quests.
    int (*GetNumberOfQuests)();
    bool (*GetQuest)(int index, LevelEndedQuest* quest);
    // Pays the quest, marks it rewarded, rewrites the profile's quest list and saves the profiles.
    void (*CompleteQuest)(const char* id);
    void (*SaveQuests)();
    // The player's crystal balance; reportToMissions tells the missions about the change.
    void (*ChangeCrystals)(int amount, bool reportToMissions);
    // Rebuilds the director's monster kill tally from the profile (null: the campaign's service).
    void (*ReloadKillCounts)();
    bool (*FindUnlock)(const char* id, LevelEndedUnlock* entry);
    // null: the event's name goes through the engine's statistic table without parameters.
    void (*SendAnalyticsEvent)(const char* name, const char* const* keys, const int* values, int count);
    // The play log (null: the director's and the campaign's play-log services).
    void (*LogPlayEvent)(const char* text);
    void (*LogPlayEventI)(const char* text, int value);
    // A burst of the emitter's own effect at its position (count 1, parameters 0 and 0.1).
    void (*SpawnEffect)(UIComp* emitter);
    // The model of the actor type file shown by the model component; null clears it.
    void (*SetModel)(UIComp* model, const char* actorTypeFile);
};

LevelEndedServices& LevelEnded_Services();
