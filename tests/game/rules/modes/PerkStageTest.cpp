// Loot on a running stage: pick-ups with a lifetime, perk pick-ups and what they are told to grant.
#include "../RulesStageSupport.h"
#include "actors/collision/ActorPerks.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "rules/modes/LootManager.h"
#include "rules/modes/PerkManager.h"

using namespace rulestest;

namespace
{
// Counts the target pointers requested since SetUp.
int s_pointers = 0;

class PerkStageTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        s_pointers = 0;
        Director().Services().AddTargetPointer = [](StageObject*) { ++s_pointers; };
    }

    void TearDown() override
    {
        // The perk manager is shared between tests, so a perk left in it could be drawn by the
        // next one.
        PerkManager::Get().Clear();
        LevelFixture::TearDown();
    }
};

TEST_F(PerkStageTest, PickupsLiveForTheirTimeToLive)
{
    LootManager& loot = LootManager::Get();
    SOActor* timed = loot.SpawnPickup(&stage, Load("actors/rules/gem.xml"), 100.0f, 120.0f, 0.0f, 2.5f);
    ASSERT_NE(timed, nullptr);
    // The lifetime is passed in seconds and stored in whole milliseconds: 2.5 becomes 2500.
    EXPECT_EQ(timed->keyValues.GetInteger("time_to_live", -1), 2500);
    EXPECT_FLOAT_EQ(timed->transform.worldPosition.x, 100.0f);
    SOActor* lasting = loot.SpawnPickup(&stage, Load("actors/rules/gem.xml"), 200.0f, 120.0f, 0.0f, 0.0f);
    ASSERT_NE(lasting, nullptr);
    // A lifetime of 0 writes no key at all, so the lookup gives null. A stored 0 would be a
    // different state from a pick-up that simply stays.
    EXPECT_EQ(lasting->keyValues.GetKeyValueInteger("time_to_live"), nullptr);
    EXPECT_EQ(loot.SpawnPickup(nullptr, Load("actors/rules/gem.xml"), 0.0f, 0.0f, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(loot.SpawnPickup(&stage, nullptr, 0.0f, 0.0f, 0.0f, 1.0f), nullptr);
}

TEST_F(PerkStageTest, PerkPickupIsToldWhichPerkItGrants)
{
    LootManager& loot = LootManager::Get();
    // No perk to draw: nothing drops.
    loot.DropPerkPickup(&stage, true, 300.0f, 300.0f, 0.0f);
    EXPECT_EQ(CountActorsOfType("actors/pick-ups/perk.xml"), 0);

    ScriptedPerkDefinition* perk = new ScriptedPerkDefinition();
    perk->id.Assign("thorns");
    PerkManager::Get().AddPerk(perk, PERK_CATEGORY_PERKS);
    loot.DropPerkPickup(&stage, true, 300.0f, 300.0f, 0.0f);
    ASSERT_EQ(CountActorsOfType("actors/pick-ups/perk.xml"), 1);
    SOActor* pickup = nullptr;
    // The drop's result is not used here, so the pick-up is found by its type name; the count of 1
    // above makes the match unambiguous.
    for (int i = 0; i < stage.GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
        if (actor != nullptr && actor->GetActorType()->name.Equals("actors/pick-ups/perk.xml"))
        {
            pickup = actor;
        }
    }
    ASSERT_NE(pickup, nullptr);
    EXPECT_FLOAT_EQ(pickup->transform.worldPosition.x, 300.0f);
    // The count covers both calls, so the earlier one that dropped nothing asked for no pointer
    // either.
    EXPECT_EQ(s_pointers, 1);
    // The perk id travels as the text of a message to the pick-up. With "thorns" as the only perk
    // added, the draw has just one possible result.
    bool told = false;
    for (const StageMessage& message : pickup->messages)
    {
        told = told || (message.command == g_commandWords.add_perk_upgrade && message.text.Equals("thorns"));
    }
    EXPECT_TRUE(told);
}

} // namespace
