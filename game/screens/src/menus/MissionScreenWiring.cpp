#include "screens/menus/MissionScreenWiring.h"

#include "rules/missions/MissionManager.h"
#include "screens/level/LevelEndedServices.h"
#include "screens/menus/ScreenQuests.h"
#include "screens/menus/ScreenWorldMap.h"

namespace
{
MissionManager& Missions()
{
    return MissionManager::Get();
}

template <typename F> void Fill(F& slot, F value)
{
    if (slot == nullptr)
    {
        slot = value;
    }
}

bool LevelEndedQuestAt(int index, LevelEndedQuest* quest)
{
    Mission* mission = Missions().GetQuestByIndex(index);
    if (mission == nullptr || quest == nullptr)
    {
        return false;
    }
    quest->id = mission->id;
    quest->target = mission->target;
    quest->progress = mission->progress;
    quest->progressAtStart = mission->progressAtLevelStart;
    quest->completed = mission->completed;
    quest->textId = mission->GetTextId();
    const MissionDefinition* definition = Missions().FindDefinition(mission->GetId());
    quest->hasDefinition = definition != nullptr;
    quest->icon = definition != nullptr ? definition->icon : String();
    quest->name = definition != nullptr ? definition->name : String();
    quest->reward = definition != nullptr ? (int)definition->points : 0;
    return true;
}

bool QuestRowAt(int index, QuestRow* row)
{
    Mission* mission = Missions().GetQuestByIndex(index);
    if (mission == nullptr || row == nullptr)
    {
        return false;
    }
    const MissionDefinition* definition = Missions().FindDefinition(mission->GetId());
    row->name = definition != nullptr ? definition->name : String();
    row->icon = definition != nullptr ? definition->icon : String();
    row->description = mission->GetDescription();
    row->progressText = mission->GetProgressText();
    row->reward = definition != nullptr ? (int)definition->points : 0;
    return true;
}

// The first quest with the id that is finished and unpaid; an id may be on the list only once.
void CompleteQuestById(const char* id)
{
    for (int i = 0; i < Missions().GetNumberOfQuests(); ++i)
    {
        Mission* mission = Missions().GetQuestByIndex(i);
        if (mission != nullptr && mission->id == id)
        {
            Missions().CompleteMission(mission);
            return;
        }
    }
}
} // namespace

void MissionScreens_InstallServices()
{
    LevelEndedServices& ended = LevelEnded_Services();
    Fill(
        ended.GetNumberOfQuests, +[] { return Missions().GetNumberOfQuests(); });
    Fill(ended.GetQuest, LevelEndedQuestAt);
    Fill(ended.CompleteQuest, CompleteQuestById);
    Fill(
        ended.SaveQuests, +[] { Missions().SaveQuests(); });

    QuestsScreenServices& quests = ScreenQuests_Services();
    Fill(
        quests.Update, +[](float dt) { Missions().Update(dt); });
    Fill(
        quests.GetSecondsUntilNextQuest, +[] { return (float)Missions().GetSecondsUntilNextQuest(); });
    Fill(
        quests.UpdateDailyQuests, +[] { Missions().UpdateDailyQuests(); });
    Fill(
        quests.GetNumberOfQuests, +[] { return Missions().GetNumberOfQuests(); });
    Fill(quests.GetQuest, QuestRowAt);
    Fill(
        quests.PickRandomQuest, +[] { return Missions().PickRandomQuest(); });
    Fill(
        quests.AddMissionById, +[](const char* id) { Missions().AddMissionById(id); });
    Fill(
        quests.SaveQuests, +[] { Missions().SaveQuests(); });
    Fill(
        quests.ReplaceQuest, +[](int index) { Missions().ReplaceQuest(index); });

    WorldMapServices& map = ScreenWorldMap_Services();
    Fill(map.UpdateMissions, +[](float dt) { Missions().Update(dt); });
    Fill(map.UpdateDailyQuests, +[] { Missions().UpdateDailyQuests(); });

    // Quest rewards go through the level-ended screen's crystal service, whoever fills it.
    MissionServices& missions = Missions().Services();
    Fill(
        missions.ChangeCrystals,
        +[](int amount, bool notify)
        {
            void (*change)(int, bool) = LevelEnded_Services().ChangeCrystals;
            if (change != nullptr)
            {
                change(amount, notify);
            }
        });
}
