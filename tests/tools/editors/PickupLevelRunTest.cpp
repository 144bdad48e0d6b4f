// The game's pick-ups and the mech in a running level: each pick-up dropped beside the hero is pulled in,
// collected and gives what it stands for, and the mech is charged by its parts, ridden, fought in and left.
#include "PlayedLevelTestSupport.h"
#include "rules/director/MechManager.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"

using namespace playedlevel;

namespace
{
// Runs five scenarios, one for each test below, as methods that start a level, act on it and
// return a status number: 90 when the level does not start, otherwise Result(). Failed checks
// inside a scenario are reported through Check and Fail, and the run mostly goes on after them, so
// one run can report several. DropAndCollect is the shared step that puts a pick-up on the stage
// and advances frames until it is gone. Input goes through ThePad(), which keeps its values
// between Run calls, so whatever a step presses it must also release.
class PickupLevelRunTest : public PlayedLevelFixture
{
  protected:
    // Drops the pick-up beside the hero and runs until it is gone (at most three seconds); true when it went.
    bool DropAndCollect(const char* typeName, const Vector3& at)
    {
        // An unknown type name gives a null type, which skips the spawn and ends in the same
        // failure as a spawn that returns nothing.
        ActorType* type = ActorTypeRegistry::Global().GetActorType(typeName, true);
        SOActor* pickup = type != nullptr
                              ? LootManager::Get().SpawnPickup(&stage, type, at.x, at.y, at.z - 20.0f, 0.0f)
                              : nullptr;
        if (pickup == nullptr)
        {
            Fail("%s was not dropped", typeName);
            return false;
        }
        // The serial is taken while the pick-up is surely there. Later the pointer alone proves
        // nothing, because the same object may by then carry another actor with another serial.
        uint32_t serial = pickup->GetSerial();
        Run(90, [&] { return !(pickup->GetSerial() == serial && pickup->IsLive()); });
        // Run stops either on the condition or after its 90 frames, so the condition is evaluated
        // once more to tell the two apart.
        bool collected = !(pickup->GetSerial() == serial && pickup->IsLive());
        if (!collected)
        {
            Fail("%s beside the hero is not collected", typeName);
        }
        return collected;
    }

    // Dagons in a ring around the hero, each facing him.
    std::vector<std::pair<SOActor*, uint32_t>> Dagons(int count, float radius)
    {
        std::vector<std::pair<SOActor*, uint32_t>> made;
        for (int i = 0; i < count; ++i)
        {
            // The circle is split evenly: with count 4 and radius 250 the offsets are about
            // (250,0), (0,250), (-250,0) and (0,-250). Adding half a turn to the angle points each
            // dagon back at the centre.
            float angle = 6.2831853f * (float)i / (float)count;
            if (SOActor* dagon = Spawn("actors/monsters/dagon.xml",
                                       Beside(radius * cosf(angle), radius * sinf(angle)), angle + 3.14159f))
            {
                // A spawn that fails is left out, so the list can be shorter than count.
                made.push_back({dagon, dagon->GetSerial()});
            }
        }
        return made;
    }

    int AbilityPickup()
    {
        if (StartLevel() == nullptr)
        {
            return 90;
        }
        actors::Player* logic = Logic();
        Check(logic->abilityId.Equals("abilities/nova.nut"), "the hero starts with his own ability, nova");
        if (DropAndCollect("actors/pick-ups/ability-repulse.xml", Beside(60, 0)))
        {
            Check(logic->abilityId.Equals("abilities/repulse.nut"), "the pick-up gives the repulse ability");
            // The charges are asked for by the ability's own id, so this counts repulse and not
            // the nova he started with.
            const int charges = logic->GetAbilityActivationsLeft("abilities/repulse.nut");
            if (charges != 4)
            {
                Fail("the repulse pick-up gives %d charges, not repulse's 4", charges);
            }
        }
        return Result();
    }

    int Nuke()
    {
        if (StartLevel() == nullptr)
        {
            return 90;
        }
        auto dagons = Dagons(4, 250.0f);
        Run(10);
        for (auto& [dagon, serial] : dagons)
        {
            // Checked before the drop, so that a dagon missing afterwards was not already gone
            // before the nuke.
            Check(Alive(dagon, serial), "the dagons stand before the nuke");
        }
        // Read before the pick-up is dropped, since the gain is measured against it.
        const float experience = GameDirector::Get().GetExperience();
        if (DropAndCollect("actors/pick-ups/instant-nuke.xml", Beside(40, 0)))
        {
            // The deaths are counted 30 frames after the pick-up has gone, not at the moment of
            // collection.
            Run(30);
            int living = 0;
            for (auto& [dagon, serial] : dagons)
            {
                living += Alive(dagon, serial) ? 1 : 0;
            }
            if (living != 0)
            {
                Fail("the nuke leaves %d of 4 dagons around the hero alive", living);
            }
            Check(GameDirector::Get().GetExperience() > experience, "the nuked dagons give their experience");
            Check(Hero()->IsAlive() && Hero()->GetHitPoints() > 0.0f, "the nuke spares the hero");
        }
        return Result();
    }

    int SpeedBoost()
    {
        SOActor* hero = StartLevel();
        if (hero == nullptr)
        {
            return 90;
        }
        // Taken before the boost, as the base for both comparisons below.
        const float speed = hero->properties.maxMoveSpeed;
        Check(speed > 0.0f, "the hero has a walking speed");
        if (DropAndCollect("actors/pick-ups/speed-boost.xml", Beside(50, 0)))
        {
            Run(5);
            const float boosted = hero->properties.maxMoveSpeed;
            // With a base of 100 the boosted speed must be above 130. Written as a negated
            // comparison, it also fails on a NaN.
            if (!(boosted > speed * 1.3f))
            {
                Fail("the speed boost leaves the hero's speed at %g (was %g)", boosted, speed);
            }
            // The boost lasts ten seconds of the stage's clock, then the speed is back.
            const int64_t collected = stage.GetTime();
            // The wait follows the stage's clock, in milliseconds, and not the frame count; 600
            // frames is only the limit that keeps a stopped clock from hanging the run. The start
            // is read five frames after collection, which adds to the half second of margin.
            const int frames = Run(600, [&] { return stage.GetTime() > collected + 10500; });
            fprintf(stderr, "ten and a half seconds of stage clock took %d frames\n", frames);
            const float after = hero->properties.maxMoveSpeed;
            // One percent either way is accepted: a base of 200 passes from 198 to 202.
            if (std::fabs(after - speed) > 0.01f * speed)
            {
                Fail("ten seconds on the hero's speed is %g, not back at %g", after, speed);
            }
        }
        return Result();
    }

    int Perk()
    {
        if (StartLevel() == nullptr)
        {
            return 90;
        }
        // Perks come from those the player has unlocked: a fresh profile's first ones.
        ProfileManager::Get().Initialize();
        Profile* profile = ProfileManager::Get().CreateProfile(0);
        if (profile == nullptr)
        {
            Fail("no profile");
            return Result();
        }
        UnlockManager::Get().UnlockUpTo(0);
        actors::Player* logic = Logic();
        const int perks = logic->perkIds.Count();
        const Vector3 at = Beside(50, 0);
        LootManager::Get().DropPerkPickup(&stage, true, at.x, at.y, at.z);
        SOActor* pickup = nullptr;
        // The drop hands back no actor here, so the stage's actors are searched by type name. If
        // several match, the last one is used.
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            if (actor != nullptr && actor->IsLive() && actor->type != nullptr &&
                actor->type->name.Equals("actors/pick-ups/perk.xml"))
            {
                pickup = actor;
            }
        }
        if (pickup == nullptr)
        {
            Fail("no perk pick-up was dropped");
            return Result();
        }
        uint32_t serial = pickup->GetSerial();
        Run(90, [&] { return !(pickup->GetSerial() == serial && pickup->IsLive()); });
        Check(!(pickup->GetSerial() == serial && pickup->IsLive()),
              "the perk pick-up beside the hero is collected");
        if (logic->perkIds.Count() != perks + 1)
        {
            Fail("the hero holds %d perks after the pick-up, %d before", logic->perkIds.Count(), perks);
        }
        else
        {
            // The new perk is looked for at the end of the list. This branch runs only when the
            // count grew by exactly one, so the list is not empty and the index is valid.
            const String& taken = logic->perkIds[logic->perkIds.Count() - 1];
            Check(UnlockManager::Get().IsUnlocked(taken.CStr()),
                  "the perk given is one the player has unlocked");
        }
        return Result();
    }

    // The hero leaves the mech (as when its charge has run out), its parts charge it again, and the use
    // button seats him in it once it is charged.
    int MechParts()
    {
        if (StartLevel(false) == nullptr)
        {
            return 90;
        }
        GameDirector& director = GameDirector::Get();
        MechManager& mech = director.GetMechManager();
        actors::Player* logic = Logic();
        Check(logic->IsRidingMech(), "survival seats the hero in the mech");
        logic->DismountMech();
        Run(30);
        SOActor* hero = Hero();
        // GetPlayerActor follows what the player controls: the hero on foot here, the mech's actor
        // once he rides.
        Check(!logic->IsRidingMech() && director.GetPlayerActor(0, true) == hero, "the hero is on foot");
        if (mech.GetEnergy() != 0.0f)
        {
            Fail("the emptied mech has %g charge", mech.GetEnergy());
        }
        // Each part adds its number to the charge; one that leaves it short brings a supply drop, which may
        // be another part the hero walks over.
        int part = 1;
        // The counter lives outside the loop because the top-up loop further down goes on from it.
        // The loop ends early as soon as the mech is full.
        for (; part <= 6 && mech.GetEnergy() < mech.GetMaxEnergy(); ++part)
        {
            char name[64];
            snprintf(name, sizeof(name), "actors/pick-ups/mech-part-%d.xml", part);
            // Read anew for each part, since a supply drop may have raised the charge after the
            // last one.
            const float before = mech.GetEnergy();
            const Vector3 at = Hero()->transform.worldPosition;
            if (!DropAndCollect(name, Vector3{at.x + 50.0f, at.y, at.z}))
            {
                continue;
            }
            // The sum is capped at the maximum: with a maximum of 10, part 3 on a charge of 3
            // expects 6, while part 5 on 8 expects 10. Only a charge below this fails, as a supply
            // drop may add more.
            const float expected = std::min(before + (float)part, mech.GetMaxEnergy());
            if (mech.GetEnergy() < expected - 0.01f)
            {
                Fail("mech part %d takes the charge from %g to %g, not %g", part, before, mech.GetEnergy(),
                     expected);
            }
            if (part == 1)
            {
                // Short of its charge the mech cannot be ridden.
                ThePad().use = true;
                Run(3);
                ThePad().use = false;
                Run(3);
                Check(!logic->IsRidingMech(), "a mech short of its charge cannot be ridden");
            }
        }
        // Tops up with the largest part if the first loop ran out short of full: it leaves the
        // counter at 7, which allows six more tries. With a full mech the loop does nothing.
        for (; part <= 12 && mech.GetEnergy() < mech.GetMaxEnergy(); ++part)
        {
            const Vector3 at = Hero()->transform.worldPosition;
            DropAndCollect("actors/pick-ups/mech-part-6.xml", Vector3{at.x + 50.0f, at.y, at.z});
        }
        if (mech.GetEnergy() != mech.GetMaxEnergy())
        {
            Fail("the parts charge the mech to %g, not to the full %g", mech.GetEnergy(),
                 mech.GetMaxEnergy());
        }
        else
        {
            // A full mech takes no more parts: the one dropped now stays on the ground.
            const Vector3 at = Hero()->transform.worldPosition;
            ActorType* type =
                ActorTypeRegistry::Global().GetActorType("actors/pick-ups/mech-part-1.xml", true);
            SOActor* spare =
                LootManager::Get().SpawnPickup(&stage, type, at.x + 50.0f, at.y, at.z - 20.0f, 0.0f);
            const uint32_t serial = spare != nullptr ? spare->GetSerial() : 0;
            Run(30);
            Check(spare != nullptr && spare->GetSerial() == serial && spare->IsLive(),
                  "a part beside the hero stays on the ground while the mech is full");
        }
        ThePad().use = true;
        Run(3);
        ThePad().use = false;
        Check(logic->IsRidingMech(), "the use button seats the hero in the charged mech");
        SOActor* ridden = director.GetPlayerActor(0, true);
        Check(ridden != nullptr && ridden == mech.GetMechActor(), "the player's actor is the mech");
        // Everything below dereferences the ridden actor, so it is skipped when the mounting
        // failed.
        if (ridden != nullptr && ridden == mech.GetMechActor())
        {
            const Vector3 start = ridden->transform.worldPosition;
            ThePad().moveY = 1.0f;
            Run(45);
            ThePad().moveY = 0.0f;
            Check(Distance(ridden->transform.worldPosition, start) > 50.0f, "the stick walks the mech");
            // The mech was full when he got in, so any lower value shows the drain.
            Check(mech.GetEnergy() < mech.GetMaxEnergy(), "riding drains the charge");
            // Its guns bring down a dagon and a crab that come at it.
            for (const char* monster : {"actors/monsters/dagon.xml", "actors/monsters/crab.xml"})
            {
                const Vector3 at = ridden->transform.worldPosition;
                // Placed 250 units along x from where the mech stands now and turned half round,
                // to face it.
                SOActor* target = Spawn(monster, Vector3{at.x + 250.0f, at.y, at.z}, 3.14159265f);
                if (target == nullptr)
                {
                    continue;
                }
                const uint32_t serial = target->GetSerial();
                // Refilled before each fight, so that the drain of riding does not put the hero on
                // foot in the middle of it.
                mech.SetEnergy(false, mech.GetMaxEnergy());
                ThePad().target = target;
                ThePad().fire = true;
                Run(150, [&] { return !Alive(target, serial); });
                // Resets the whole pad, which releases the trigger and also drops the pointer to a
                // target that may be gone.
                ThePad() = Pad();
                if (Alive(target, serial))
                {
                    Fail("the mech's guns leave %s with %g hit points", monster, target->GetHitPoints());
                }
            }
            // Its last charge runs out: the hero is put back on his feet.
            mech.SetEnergy(false, 1.0f);
            // The small charge is left to drain by riding; no button is pressed to get out.
            Run(90, [&] { return !logic->IsRidingMech(); });
            Check(!logic->IsRidingMech() && director.GetPlayerActor(0, true) == Hero(),
                  "the emptied mech puts the hero back on foot");
            Check(mech.GetEnergy() == 0.0f, "the emptied mech has no charge left");
        }
        return Result();
    }
};
} // namespace

TEST_F(PickupLevelRunTest, TheRepulsePickUpGivesTheHeroItsAbility)
{
    PLAYED_LEVEL_RUN(AbilityPickup());
}

TEST_F(PickupLevelRunTest, TheInstantNukeKillsTheMonstersAroundTheHero)
{
    PLAYED_LEVEL_RUN(Nuke());
}

TEST_F(PickupLevelRunTest, TheSpeedBoostRaisesTheHerosSpeedForTenSeconds)
{
    PLAYED_LEVEL_RUN(SpeedBoost());
}

TEST_F(PickupLevelRunTest, APerkPickUpGivesOneOfTheUnlockedPerks)
{
    PLAYED_LEVEL_RUN(Perk());
}

// The steps build on each other within one level: the charge gathered on foot is what lets the
// hero ride, and riding is what the fights and the final drain need.
TEST_F(PickupLevelRunTest, MechPartsChargeTheMechWhichTheHeroRidesFightsInAndLeavesWhenEmpty)
{
    PLAYED_LEVEL_RUN(MechParts());
}
