// Supply drops: the interval by plane, the first drop half an interval early, the speed factor, weapons
// held back while two lie on the ground, the supply timer 0, and the mech parts in turn.
#include "../RulesStageSupport.h"
#include "rules/modes/SupplyManager.h"

using namespace rulestest;

namespace
{
// Replaces the director's services with ones that log each step to Events(), so tests can check
// which steps ran, in which order and with what values.
class SupplyManagerTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        s_offer = "actors/rules/gem.xml";
        DirectorServices& s = Director().Services();
        // The log shows how the choice was restricted: "allowed" is missing when weapons are held
        // back. A null s_offer plays the case where nothing is offered.
        s.ChooseLootDrop = [](bool allowed, bool forced, ActorType*) -> ActorType*
        {
            Events().push_back(std::string("choose") + (allowed ? " allowed" : "") +
                               (forced ? " forced" : ""));
            return s_offer != nullptr ? ActorTypeRegistry::Global().GetActorType(s_offer, true) : nullptr;
        };
        s.FindRandomFreeStagePosition = [](Stage*, Vector3* position, float clearance)
        {
            Events().push_back("spot " + std::to_string((int)clearance));
            *position = Vector3{500.0f, 500.0f, 0.0f};
            return true;
        };
        s.SpawnPickup = [](Stage* on, ActorType* type, const Vector3& position, float ttl)
        {
            Events().push_back(std::string("pickup ") + type->GetName() + " " + std::to_string((int)ttl));
            // Creates an actor on the stage, so callers get a pointer they can check against null.
            return SOActor_From(on->CreateActor(type, position, false, 0.0f));
        };
        s.AddTargetPointer = [](StageObject*) { Events().push_back("pointer"); };
    }

    SupplyManager& Manager() { return Director().GetSupplyManager(); }

    void AddPlayerWithActor()
    {
        Player* player = Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        player->SetActor(AddActor("actors/rules/hero.xml", 100.0f, 100.0f));
    }

    // Seconds of stage clock until the next timed drop, in steps of 0.1 s (-1 after a minute).
    float SecondsToDrop()
    {
        // Starts from an empty log, so after the return Events() holds this one drop and nothing
        // earlier.
        Events().clear();
        for (int i = 1; i <= 600; ++i)
        {
            // The stage clock and the manager move by the same step, the clock first, so Update()
            // sees the new time.
            AdvanceClock(0.1f);
            Manager().Update(0.1f);
            if (EventCount("choose allowed") > 0)
            {
                return 0.1f * (float)i;
            }
        }
        return -1.0f;
    }

    // Static so that the hook, which captures nothing, can read it.
    static inline const char* s_offer = nullptr;
};
} // namespace

TEST_F(SupplyManagerTest, TheIntervalFollowsThePlane)
{
    // Planes 1 and 2 stretch 10000 ms to 12500 and 16600, while plane 3 is back at the base. The
    // last drop time is minus half the unstretched interval, so it stays -5000 on all four planes.
    struct Case
    {
        int plane;
        float seconds;
        int interval;
        int lastDrop;
        bool disabled;
    } cases[] = {
        {0, 10.0f, 10000, -5000, false}, {1, 10.0f, 12500, -5000, false},  {2, 10.0f, 16600, -5000, false},
        {3, 10.0f, 10000, -5000, false}, {0, 20.0f, 20000, -10000, false}, {0, 0.0f, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        // The plane is set before SetInterval(), which works out the stretched interval from it.
        MetaGame::Get().SetActiveDifficulty(c.plane);
        Manager().SetInterval(c.seconds);
        EXPECT_EQ(Manager().GetInterval(), c.interval) << c.plane << " " << c.seconds;
        EXPECT_EQ(Manager().GetLastDropTime(), c.lastDrop) << c.plane << " " << c.seconds;
        EXPECT_EQ(Manager().IsDisabled(), c.disabled) << c.plane << " " << c.seconds;
        EXPECT_EQ(Manager().GetNextSupply(), 0);
    }
}

TEST_F(SupplyManagerTest, TheFirstDropComesHalfABaseIntervalEarly)
{
    AddPlayerWithActor();
    Manager().SetInterval(10.0f);
    // Due 10000 ms after -5000, that is at 5 s. The clock has to go past that moment, which costs
    // one more step of 0.1 s.
    EXPECT_NEAR(SecondsToDrop(), 5.1f, 0.05f);
    std::vector<std::string> expected = {"choose allowed", "spot 40", "pickup actors/rules/gem.xml 30",
                                         "pointer", "effect effects/loot-teleport-appear.xml"};
    EXPECT_EQ(Events(), expected);
    // The head start applies once; from here on a full interval passes between drops.
    EXPECT_NEAR(SecondsToDrop(), 10.1f, 0.05f);

    MetaGame::Get().SetActiveDifficulty(2);
    Manager().SetInterval(10.0f);
    // The clock stands near 15.2 s and the last drop was put back to -5 s, so about 20 s have
    // passed against an interval of 16.6 s.
    EXPECT_NEAR(SecondsToDrop(), 0.1f, 0.05f) << "the clock is already far past the new start";
}

TEST_F(SupplyManagerTest, OnTheEldritchPlaneDropsComeLater)
{
    AddPlayerWithActor();
    MetaGame::Get().SetActiveDifficulty(2);
    Manager().SetInterval(10.0f);
    // 16600 - 5000 = 11600 ms plus one step. Later drops wait the whole 16600 ms.
    EXPECT_NEAR(SecondsToDrop(), 11.7f, 0.05f);
    EXPECT_NEAR(SecondsToDrop(), 16.7f, 0.05f);
}

TEST_F(SupplyManagerTest, PlayersSpeedTheRhythmUp)
{
    // The factor is 0.6 plus 0.4 for each player added here: 0.6, 1.0, 1.4. The interval is
    // divided by it.
    EXPECT_NEAR(Manager().GetSpeedFactor(), 0.6f, 1e-6);
    AddPlayerWithActor();
    EXPECT_NEAR(Manager().GetSpeedFactor(), 1.0f, 1e-6);
    AddPlayerWithActor();
    EXPECT_NEAR(Manager().GetSpeedFactor(), 1.4f, 1e-6);
    Manager().SetInterval(10.0f);
    // 10000 / 1.4 = 7143 ms, less the 5000 ms head start.
    EXPECT_NEAR(SecondsToDrop(), 2.2f, 0.05f);
}

TEST_F(SupplyManagerTest, NoTimedDropsWhenDisabledOrOverButDirectDropsStillWork)
{
    AddPlayerWithActor();
    Manager().SetInterval(0.0f);
    EXPECT_EQ(SecondsToDrop(), -1.0f);
    Vector3 at = {300.0f, 300.0f, 0.0f};
    // A disabled interval stops the timer alone; a drop asked for at a given position still
    // returns its pick-up.
    EXPECT_NE(Manager().DropSupplyItem(&at, true, 180.0f), nullptr) << "the kill streak's drop";
    Manager().SetInterval(10.0f);
    Director().GetLevelState().won = true;
    EXPECT_EQ(SecondsToDrop(), -1.0f);
    Director().GetLevelState().won = false;
    Director().GetLevelState().lost = true;
    Manager().DropSupplies(3);
    // SecondsToDrop() emptied the log before the level was marked lost, so a count of 0 means that
    // DropSupplies() did not even look for a spot.
    EXPECT_EQ(EventCount("spot 80"), 0);
}

TEST_F(SupplyManagerTest, TwoWeaponsOnTheGroundHoldTheNextWeaponBack)
{
    AddPlayerWithActor();
    AddActor("actors/rules/weapon-pickup.xml", 200.0f, 200.0f);
    Events().clear();
    Manager().DropSupplyItem(nullptr, true, 0.0f);
    EXPECT_EQ(EventCount("choose allowed"), 1);
    AddActor("actors/rules/weapon-pickup.xml", 300.0f, 200.0f);
    Events().clear();
    Manager().DropSupplyItem(nullptr, true, 0.0f);
    // The choice is still made with two weapons lying there, just without weapons allowed, so
    // other supplies can keep coming.
    EXPECT_EQ(EventCount("choose"), 1);
    EXPECT_EQ(EventCount("choose allowed"), 0);
    // Nothing offered or no free spot: the timer stays for the next frame.
    s_offer = nullptr;
    int32_t last = Manager().GetLastDropTime();
    // Moves the clock on, so a failed drop that wrongly stamped the current time would differ from
    // the saved value.
    AdvanceClock(1.0f);
    EXPECT_EQ(Manager().DropSupplyItem(nullptr, true, 0.0f), nullptr);
    EXPECT_EQ(Manager().GetLastDropTime(), last);
}

TEST_F(SupplyManagerTest, MechPartsComeInTurnAndWrapAround)
{
    Manager().DropSupplies(7);
    std::vector<std::string> parts;
    for (const std::string& e : Events())
    {
        // True when the text starts with "pickup ": rfind with position 0 can match only at the
        // beginning.
        if (e.rfind("pickup ", 0) == 0)
        {
            parts.push_back(e);
        }
    }
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0], "pickup actors/pick-ups/mech-part-1.xml 0");
    EXPECT_EQ(parts[5], "pickup actors/pick-ups/mech-part-6.xml 0");
    EXPECT_EQ(parts[6], "pickup actors/pick-ups/mech-part-1.xml 0");
    // Seven drops over six parts leave the index at 7 - 6 = 1, so the next drop would be the
    // second part.
    EXPECT_EQ(Manager().GetNextSupply(), 1);
    EXPECT_EQ(EventCount("spot 80"), 7);
    // Asking for zero drops must leave the turn where it is.
    Manager().DropSupplies(0);
    EXPECT_EQ(Manager().GetNextSupply(), 1);
}
