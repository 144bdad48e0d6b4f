// The mech: set-up parked at "player_1" (or 100, 100), mount and eject, the drain by armour, the
// low-energy emitter, the powered-down mech, crushing what it walks into, and the charge announcement.
#include "../RulesStageSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/types/ActorFlags.h"
#include "rules/director/MechManager.h"

using namespace rulestest;

namespace
{
// Shared set-up for the mech tests: one player with a hero actor at (400, 400), and hooks that
// write what the mech reports into Events(). No mech exists until a test calls Setup, so a test
// can choose the armour level or place a marker first.
class MechManagerTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // A static outlives each test, so the level goes back to 0 here.
        s_armour = 0;
        ActorRulesHooks hooks;
        // Captures nothing and reads s_armour when it is called, so a test changes the perk level
        // just by assigning the static.
        hooks.getMetaPerkLevel = [](const char* id, void*)
        { return strcmp(id, "mech_armor") == 0 ? s_armour : 0; };
        Actors_SetRulesHooks(&hooks);
        Director().Services().MissionsMechUsed = [] { Events().push_back("mech used"); };
        Director().HudHooks().ShowMechReadyEffect = [] { Events().push_back("mech ready"); };
        player = Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        player->SetActor(AddActor("actors/rules/hero.xml", 400.0f, 400.0f));
    }

    void TearDown() override
    {
        // The hook reads this fixture's static, so it is taken out before later tests of the
        // process run.
        Actors_SetRulesHooks(nullptr);
        LevelFixture::TearDown();
    }

    MechManager& Mech() { return Director().GetMechManager(); }

    static inline int s_armour = 0;
    Player* player = nullptr;
};
} // namespace

TEST_F(MechManagerTest, SetUpParksTheMechAtTheFirstPlayersMarker)
{
    SOActor* mech = Mech().Setup(&stage, player);
    ASSERT_NE(mech, nullptr);
    EXPECT_NEAR(mech->transform.worldPosition.x, 100.0f, 1e-3) << "no marker: (100, 100)";
    EXPECT_NEAR(mech->transform.worldPosition.y, 100.0f, 1e-3);
    EXPECT_EQ(Mech().GetRider(), -1);
    EXPECT_EQ(Mech().GetEnergy(), 0.0f);
    EXPECT_FALSE(mech->HasFlags(ACTOR_FLAG_SOLID));
    EXPECT_TRUE(
        mech->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR | ACTOR_FLAG_STATIC));
    ASSERT_NE(Mech().GetLowEnergyEmitter(), nullptr);
    EXPECT_FALSE(Mech().GetLowEnergyEmitter()->IsEnabled());
    EXPECT_EQ(Director().GetMechPosition().x, mech->transform.worldPosition.x);

    // A second set-up replaces the old mech, now at the marker.
    AddMarker("player_1", 700.0f, 300.0f, 1.0f);
    // The marker was added after the first Setup, so the position must be looked up again on each
    // call. The old actor is replaced, so mech is not used past this point.
    SOActor* second = Mech().Setup(&stage, player);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountActorsOfType("actors/player/mech.xml"), 1);
    EXPECT_NEAR(second->transform.worldPosition.x, 700.0f, 1e-3);
    EXPECT_NEAR(second->transform.GetAngle(), 1.0f, 1e-5);
}

TEST_F(MechManagerTest, MountingAndEjectingSwitchTheMechOnAndOff)
{
    SOActor* mech = Mech().Setup(&stage, player);
    ASSERT_NE(mech, nullptr);
    // The first argument is the rider that GetRider returns; true makes the ride count as a use of
    // the mech, which the last mount leaves out.
    Mech().Mount(0, true);
    EXPECT_EQ(Mech().GetRider(), 0);
    EXPECT_TRUE(Director().HasTag(mech, TAG_PLAYER));
    EXPECT_FALSE(mech->HasFlags(ACTOR_FLAG_STATIC));
    EXPECT_FALSE(mech->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE));
    EXPECT_EQ(EventCount("mech used"), 1);
    Mech().Eject();
    EXPECT_EQ(Mech().GetRider(), -1);
    EXPECT_FALSE(Director().HasTag(mech, TAG_PLAYER));
    EXPECT_TRUE(mech->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE));
    Mech().Mount(0, false);
    EXPECT_EQ(EventCount("mech used"), 1) << "the start ride is not reported";
}

TEST_F(MechManagerTest, RidingDrainsByArmour)
{
    struct Case
    {
        int armour;
        // Each armour level takes a tenth off the drain: 2.4, then 2.4 * 0.9 = 2.16, then 2.16 *
        // 0.9 = 1.944. One second from 30 therefore leaves 27.6, 27.84 and 28.056.
        float perSecond;
    } cases[] = {{0, 2.4f}, {1, 2.16f}, {2, 1.944f}};
    for (const Case& c : cases)
    {
        s_armour = c.armour;
        Mech().Setup(&stage, player);
        EXPECT_EQ(Mech().GetArmour(), c.armour);
        Mech().Mount(0, false);
        Mech().SetEnergy(false, 30.0f);
        EXPECT_TRUE(Mech().Update(&stage, 1.0f));
        EXPECT_NEAR(Mech().GetEnergy(), 30.0f - c.perSecond, 1e-4) << c.armour;
    }
    // At armour 0 a full charge lasts 12.5 s.
    s_armour = 0;
    Mech().Setup(&stage, player);
    Mech().Mount(0, false);
    Mech().SetEnergy(false, 30.0f);
    // 12.4 s use 29.76 of the 30, leaving 0.24. The next 0.2 s would need 0.48, so Update returns
    // false and the energy stops at exactly 0 instead of going negative.
    EXPECT_TRUE(Mech().Update(&stage, 12.4f));
    EXPECT_FALSE(Mech().Update(&stage, 0.2f));
    EXPECT_EQ(Mech().GetEnergy(), 0.0f);
}

TEST_F(MechManagerTest, LowEnergyShowsTheEmitterUntilTheNextEject)
{
    SOActor* mech = Mech().Setup(&stage, player);
    Mech().Mount(0, false);
    Mech().SetEnergy(false, 9.5f);
    // Armour 0 drains 0.24 here, so the emitter comes on with about 9.26 left. Update also moves
    // it to the mech.
    Mech().Update(&stage, 0.1f);
    StageObject* emitter = Mech().GetLowEnergyEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->IsEnabled());
    EXPECT_NEAR(emitter->transform.position.x, mech->transform.worldPosition.x, 1e-3);
    Mech().SetEnergy(false, 25.0f);
    Mech().Update(&stage, 0.1f);
    EXPECT_TRUE(emitter->IsEnabled()) << "stays on until the eject";
    Mech().Eject();
    EXPECT_FALSE(emitter->IsEnabled());
}

TEST_F(MechManagerTest, EnergyIsClampedAndTheChargeAnnouncedOnce)
{
    Mech().Setup(&stage, player);
    Mech().SetEnergy(true, 29.0f);
    EXPECT_EQ(EventCount("mech ready"), 0);
    // This reaches the maximum of 30 and announces the charge; the next call finds the mech
    // already full and stays silent.
    Mech().SetEnergy(true, 31.0f);
    EXPECT_EQ(EventCount("mech ready"), 1);
    Mech().SetEnergy(true, 40.0f);
    EXPECT_EQ(EventCount("mech ready"), 1);
    EXPECT_EQ(Mech().GetEnergy(), 30.0f) << "capped at the maximum";
    Mech().SetEnergy(true, -100.0f);
    EXPECT_EQ(Mech().GetEnergy(), 0.0f);
    // NaN compares false with every number, so it can slip through a plain range check; the stored
    // energy has to stay a real number.
    Mech().SetEnergy(true, NAN);
    EXPECT_EQ(Mech().GetEnergy(), 0.0f);
    // With a higher maximum 500 is kept, so the cap follows this value and is not fixed at 30.
    Mech().SetMaxEnergy(10000.0f);
    Mech().SetEnergy(false, 500.0f);
    EXPECT_EQ(Mech().GetEnergy(), 500.0f);
}

TEST_F(MechManagerTest, TheRiddenMechCrushesWhatItWalksInto)
{
    SOActor* mech = Mech().Setup(&stage, player);
    Mech().Mount(0, false);
    Mech().SetEnergy(false, 30.0f);
    // The crate and the rock both stand exactly on the mech, so only their tags can separate them;
    // the far crate has the right type but is out of reach.
    SOActor* crate =
        AddActor("actors/rules/crate.xml", mech->transform.worldPosition.x, mech->transform.worldPosition.y);
    SOActor* far = AddActor("actors/rules/crate.xml", 1000.0f, 1000.0f);
    SOActor* rock =
        AddActor("actors/rules/rock.xml", mech->transform.worldPosition.x, mech->transform.worldPosition.y);
    // One Update of a ridden mech with energy left is enough to crush, with no other step of the
    // stage.
    Mech().Update(&stage, 0.1f);
    EXPECT_TRUE(crate->IsDying());
    EXPECT_FALSE(far->IsDying());
    EXPECT_FALSE(rock->IsDying()) << "only what is tagged MECH_DESTRUCTIBLE";
}
