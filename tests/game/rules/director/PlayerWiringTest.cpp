// The director's players carry the actor layer's player logic, and the actor layer's player services
// answer from the director.
#include <gtest/gtest.h>

#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"

class PlayerWiringTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved = GameDirector::Get().Services();
        GameDirector::Get().Services().CreatePlayer = nullptr;
        GameDirector::Get().Clear();
        Actors_SetPlayerInputServices(nullptr);
        Rules_InstallPlayerServices();
    }
    void TearDown() override
    {
        GameDirector::Get().Clear();
        GameDirector::Get().Services() = saved;
        Actors_SetPlayerServices(nullptr);
        Actors_SetPlayerInputServices(nullptr);
        Actors_SetRulesHooks(nullptr);
    }
    DirectorServices saved;
};

TEST_F(PlayerWiringTest, DirectorPlayersCarryTheirLogicAndTheLevelSettingsReachTheActors)
{
    GameDirector& director = GameDirector::Get();
    Player* first = director.AddPlayer("characters/none.xml", GameDirector::kHeroColour);
    Player* second = director.AddPlayer("characters/none.xml", GameDirector::kHeroColour);
    ASSERT_NE(Rules_GetPlayerLogic(first), nullptr);
    EXPECT_NE(Rules_GetPlayerLogic(first), Rules_GetPlayerLogic(second));
    EXPECT_EQ(Rules_GetPlayerLogic(nullptr), nullptr);
    EXPECT_EQ(PlayerRules_GetNumberOfPlayers(), 2);

    EXPECT_FALSE(PlayerRules_IsMechDisabled());
    director.GetLevelParameters().mechDisabled = true;
    director.GetLevelParameters().teleportLocked = true;
    director.GetLevelParameters().gameType = 1;
    EXPECT_TRUE(PlayerRules_IsMechDisabled());
    EXPECT_TRUE(PlayerRules_IsTeleportDisabled());
    EXPECT_FALSE(PlayerRules_AreAbilitiesDisabled());
    EXPECT_EQ(PlayerRules_GetGameMode(), 1);
    EXPECT_EQ(PlayerRules_FindPlayerByActor(nullptr), nullptr);
    EXPECT_EQ(PlayerRules_GetMechActor(), nullptr);

    // A player whose character cannot be read spawns nothing.
    EXPECT_FALSE(first->Spawn(nullptr));
    EXPECT_NE(Actors_GetPlayerInputServices().getMoveDirection, nullptr) << "the stand-in input is installed";
    EXPECT_NE(Actors_GetRulesHooks().setPlayerWeapon, nullptr);
}

// Before, a gadget given to the logic never reached the director's record, so the level's results and the
// missions read an empty list; the records now read and clear the logic's one list.
TEST_F(PlayerWiringTest, TheDirectorsPlayerListsThePerksItsLogicHolds)
{
    GameDirector& director = GameDirector::Get();
    Player* first = director.AddPlayer("characters/none.xml", GameDirector::kHeroColour);
    actors::Player* logic = Rules_GetPlayerLogic(first);
    ASSERT_NE(logic, nullptr);
    // As the gadget choice and the scripts give perks, and as the director gives the start perks.
    logic->AddPerk("ricochet", true, true);
    first->AddPerk("regeneration");
    first->AddPerk("");
    EXPECT_EQ(first->GetNumberOfPerks(), 2);
    EXPECT_STREQ(first->GetPerksString().CStr(), "ricochet;regeneration");
    EXPECT_STREQ(logic->GetPerksString().CStr(), "ricochet;regeneration");

    // A new level starts with none, on both sides.
    first->ClearPerks();
    EXPECT_EQ(first->perksCleared, 1);
    EXPECT_EQ(first->GetNumberOfPerks(), 0);
    EXPECT_EQ(logic->perkIds.Count(), 0);
}
