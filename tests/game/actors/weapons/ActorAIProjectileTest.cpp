// The projectile brain (range, height band, facing, trail bends, bounces, piercing with and without damage
// reduction, self-destruction), the trail's place in the stage's index, and the framework's bullet and
// grenade brains.
#include <gtest/gtest.h>

#include "../WeaponsTestSupport.h"
#include "actors/brains/BrainTable.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "actors/weapons/ProjectileLauncher.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkHooks.h"
#include "actors/render/ActorRendererProjectile.h"
#include "actors/types/ActorFlags.h"
#include "actors/weapons/ActorAIProjectile.h"
#include "cv/Bitmap.h"
#include "content/ParticleEffect.h"
#include "world/Camera.h"
#include "world/SOParticleEmitter.h"
#include "world/SpatialDatabase.h"

using namespace weapontest;

namespace
{
const char* kArrow = "actors/weapons/arrow.xml";
const char* kMonster = "actors/weapons/shooter.xml";
const char* kWall = "actors/weapons/wall.xml";
} // namespace

// The tests mostly call the brain's hooks by hand instead of running the stage, so each one sets
// exactly the positions, velocity and key values it depends on. Height is negative z here: the
// arrow starts 60 units above the ground and flies along +x.
class ActorAIProjectileTest : public WeaponStageFixture
{
  protected:
    void SetUp() override
    {
        WeaponStageFixture::SetUp();
        // The brains are registered before the arrow is spawned, because the cast further down
        // needs the arrow to come out of Spawn with an ActorAIProjectile as its ai. If it does
        // not, the fatal assertion keeps the test body from running.
        ActorAIRegistry::Global().Register(new ActorAIProjectile());
        ActorAIRegistry::Global().Register(Actors_CreateBrain("Bullet"));
        ActorAIRegistry::Global().Register(Actors_CreateBrain("Grenade"));
        arrow = Spawn(kArrow, Vector3{100, 100, -60});
        ASSERT_NE(arrow, nullptr);
        brain = dynamic_cast<ActorAIProjectile*>(arrow->ai);
        ASSERT_NE(brain, nullptr);
        // The tests write through brain->pierce, reduce, maxBounces and bounceSound, so those
        // pointers have to be set up by OnBirth first.
        brain->OnBirth(arrow);
        arrow->velocity = Vector3{300, 0, 0};
    }
    // The projectile touching another actor in its own move.
    ActorContact Touch(SOActor* other, const Vector3& point, const Vector3& normal)
    {
        // The contact's respond field is left at its default, which is true. The brain clears it
        // when it has dealt with the touch itself, by a bounce or by passing through, so the
        // returned copy tells the caller whether a hit is still due.
        ActorContact contact;
        contact.actor = arrow;
        contact.other = other;
        contact.point = point;
        contact.normal = normal;
        brain->OnCollision(arrow, &contact);
        return contact;
    }
    // The stage's projectile hit: contact, damage, then the brain's answer.
    bool Hit(SOActor* target)
    {
        // The result means "the projectile flies on". A contact the brain has already dealt with
        // counts as flying on and deals no damage.
        ActorContact contact = Touch(target, Vector3{}, Vector3{-1, 0, 0});
        if (!contact.respond)
        {
            return true;
        }
        // Damage is dealt before OnHitTarget because that call may lower the arrow's damage. With
        // 30 damage against 10 hit points the target loses the full 30, and only afterwards does
        // the arrow drop to 20.
        stage.DealDamage(arrow, target, 1, arrow->properties.damage);
        return brain->OnHitTarget(arrow, target);
    }

    SOActor* arrow = nullptr;
    // This is the arrow's own ai object, not a second one, so it must not be deleted here and is
    // only usable while the arrow exists.
    ActorAIProjectile* brain = nullptr;
};

TEST_F(ActorAIProjectileTest, BirthAddsTheMissingKeyValuesAsDeclaredParameters)
{
    KeyValueStore* custom = arrow->properties.customKeyValues;
    ASSERT_NE(custom, nullptr);
    // This compares pointers, not values: the brain keeps the store's own key value object, so a
    // later change to its value is seen by the brain without another birth.
    EXPECT_EQ(brain->maxBounces, custom->GetKeyValueInteger("max_bounces"));
    EXPECT_EQ(brain->maxBounces->value, 5) << "the type's value stays";
    // A reduction key that the type lacks is created as false and marked persistent, so the brain
    // can read it without a null check.
    ASSERT_NE(brain->reduce, nullptr);
    EXPECT_FALSE(brain->reduce->value);
    EXPECT_TRUE(brain->reduce->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    EXPECT_NE(custom->GetKeyValueSound("bounce_sound"), nullptr);
    EXPECT_EQ(brain->travelled_distance, 0.0f);
}

TEST_F(ActorAIProjectileTest, ThePathLengthReachingTheRangeEndsTheProjectileInTheSameUpdate)
{
    // The first step brings the path to 60, below the range of 100. The second brings it to 120,
    // although the arrow is then back where it started.
    arrow->properties.range = 100.0f;
    ActorInput input;
    // Back and forth: 60 + 60 of path, while the distance from the start stays 60.
    arrow->previousTransform.position = Vector3{100, 100, -60};
    arrow->transform.position = Vector3{160, 100, -60};
    // The step is measured from previousTransform to transform, which is why both are set by hand
    // before each think.
    brain->OnThink(arrow, &input, 0.1f, 1.0f);
    arrow->ProcessMessages();
    EXPECT_FALSE(arrow->IsDying());
    arrow->previousTransform.position = Vector3{160, 100, -60};
    arrow->transform.position = Vector3{100, 100, -60};
    brain->OnThink(arrow, &input, 0.1f, 1.0f);
    // OnThink does not kill the arrow directly but queues one message; the arrow is dying only
    // once ProcessMessages has run.
    EXPECT_EQ(arrow->GetNumberOfQueuedMessages(), 1);
    arrow->ProcessMessages();
    EXPECT_TRUE(arrow->IsDying());
}

TEST_F(ActorAIProjectileTest, OutsideTheHeightBandTheVerticalSpeedTurnsBackQuartered)
{
    // At -95 the arrow is too high and still rising, so -40 becomes 40 / 4 = 10, downwards. At -20
    // it is too low and sinking, so 8 becomes -2. At -60 it is inside the band and keeps its
    // speed. The exact edges are not tested.
    const struct
    {
        float z;
        float vz;
        float expected;
    } cases[] = {{-95.0f, -40.0f, 10.0f}, {-60.0f, -40.0f, -40.0f}, {-20.0f, 8.0f, -2.0f}};
    ActorInput input;
    // A huge range keeps the range check from ending the arrow during these thinks.
    arrow->properties.range = 1e9f;
    for (const auto& c : cases)
    {
        stage.SetObjectPosition(arrow, Vector3{100, 100, c.z});
        // Equal transforms make the step length zero, so the jumps between the cases add nothing
        // to the travelled path.
        arrow->previousTransform = arrow->transform;
        arrow->velocity.z = c.vz;
        brain->OnThink(arrow, &input, 0.1f, 1.0f);
        EXPECT_EQ(arrow->velocity.z, c.expected) << c.z;
    }
}

TEST_F(ActorAIProjectileTest, TheSpriteTurnsTowardItsFlightAtTenRadiansPerSecond)
{
    // The flight points to pi/2, about 1.57, but 10 radians per second over 0.1 s allow a turn of
    // only 1.0, so the sprite stops short of it.
    EXPECT_NEAR(ActorAIProjectile::TurnTowardsFlight(0.0f, Vector3{0, 10, 0}, 0.1f), 1.0f, 1e-6f);
    EXPECT_NEAR(ActorAIProjectile::TurnTowardsFlight(0.0f, Vector3{0, -10, 0}, 0.1f), -1.0f, 1e-6f);
    // The target angle is about 0.0997, less than the 1.0 allowed, so the sprite lands on it
    // instead of overshooting.
    EXPECT_NEAR(ActorAIProjectile::TurnTowardsFlight(0.0f, Vector3{10, 1, 0}, 0.1f), atan2f(1, 10), 1e-3f);
    // Across the half turn the short way round.
    float across = ActorAIProjectile::TurnTowardsFlight(3.0f, Vector3{-10, -1, 0}, 1.0f);
    // The target is about -3.04, which is the same direction as 3.24. The short way from 3.0 is
    // therefore 0.24 upwards, across pi, and not six radians back down.
    EXPECT_GT(across, 3.0f);
    // AngleDiff ignores whole turns, so the check holds whether the result is given as 3.24 or as
    // -3.04.
    EXPECT_NEAR(AngleDiff(across, atan2f(-1, -10)), 0.0f, 1e-3f);
    // At rest it keeps its angle.
    EXPECT_EQ(ActorAIProjectile::TurnTowardsFlight(0.7f, Vector3{0.0001f, 0, 0}, 1.0f), 0.7f);
}

TEST_F(ActorAIProjectileTest, WallsBounceItUpToMaxBouncesThenTheContactIsAHit)
{
    SOActor* wall = Spawn(kWall, Vector3{200, 100, 0});
    FakeSound ping("sfx/ping");
    brain->bounceSound->value = &ping;
    // Two bounces are allowed, so the loop uses them up and the third touch has to be answered
    // differently.
    brain->maxBounces->value = 2;
    arrow->velocity = Vector3{300, 0, -400};
    for (int i = 0; i < 2; ++i)
    {
        ActorContact contact = Touch(wall, Vector3{180, 100, -60}, Vector3{-1, 0, 0});
        EXPECT_FALSE(contact.respond) << i;
        // The arrow is put 0.1 off the contact point along the wall's normal: 180 - 0.1 = 179.9.
        // This leaves it clear of the surface it has just touched.
        EXPECT_NEAR(arrow->transform.position.x, 179.9f, 1e-3f);
        // Reflected in x, laid flat, speed kept: |(300, 0, -400)| = 500.
        EXPECT_NEAR(arrow->velocity.x, -500.0f, 1e-3f);
        EXPECT_NEAR(arrow->transform.angles.z, 3.14159265f, 1e-5f);
        EXPECT_EQ(arrow->velocity.z, 0.0f);
        // The bounce has turned the arrow away from the wall, so the approach velocity is restored
        // for the next round.
        arrow->velocity = Vector3{300, 0, -400};
    }
    // One sound for each bounce taken, both through category 2. The touch that becomes a hit comes
    // after this check.
    EXPECT_EQ(sounds.PlaysOf(&ping), 2);
    EXPECT_EQ(sounds.plays[0].category, 2);
    ActorContact third = Touch(wall, Vector3{180, 100, -60}, Vector3{-1, 0, 0});
    EXPECT_TRUE(third.respond);
    // The counter also rises on the touch that is refused as a bounce, so it ends at 3, one above
    // the limit of 2.
    EXPECT_EQ(brain->bounce_count, 3);
    // With the bounces used up, the wall counts as an ordinary target, and false means that the
    // projectile ends there.
    EXPECT_FALSE(brain->OnHitTarget(arrow, wall));
}

TEST_F(ActorAIProjectileTest, AProjectileWithoutBouncesHitsTheFirstWallAndCreaturesNeverBounceIt)
{
    SOActor* wall = Spawn(kWall, Vector3{200, 100, 0});
    SOActor* monster = Spawn(kMonster, Vector3{200, 200, 0});
    brain->maxBounces->value = 0;
    // A creature is a hit at once and does not use up a bounce, so the counter stays at zero.
    EXPECT_TRUE(Touch(monster, Vector3{}, Vector3{1, 0, 0}).respond);
    EXPECT_EQ(brain->bounce_count, 0);
    EXPECT_TRUE(Touch(wall, Vector3{}, Vector3{1, 0, 0}).respond);
    // A contact of someone else's move is not the projectile's.
    ActorContact other;
    // Here the monster is the moving actor and the arrow only the one touched. The brain compares
    // contact.actor with its own actor and leaves such a contact as it was.
    other.actor = monster;
    other.other = arrow;
    brain->OnCollision(arrow, &other);
    EXPECT_TRUE(other.respond);
}

TEST_F(ActorAIProjectileTest, APiercingProjectilePassesThroughWhatItPiercedUntilItBounces)
{
    brain->pierce->value = true;
    SOActor* monsters[6];
    for (int i = 0; i < 6; ++i)
    {
        monsters[i] = Spawn(kMonster, Vector3{150.0f + 20 * i, 100, 0});
        ASSERT_NE(monsters[i], nullptr);
        // With this many hit points each monster survives its hit, so the later checks deal with
        // living actors.
        monsters[i]->properties.hitPoints = 1000.0f;
        EXPECT_TRUE(Hit(monsters[i])) << i;
    }
    // Six hits are more than the list can hold. It stays at its limit by dropping the oldest
    // entry, which makes the first monster hittable again.
    EXPECT_EQ(brain->piercedCount, ActorAIProjectile::kMaxPierced);
    EXPECT_FALSE(brain->HasPierced(monsters[0])) << "the oldest dropped out";
    EXPECT_TRUE(brain->HasPierced(monsters[5]));
    float hp = monsters[5]->GetHitPoints();
    // An actor still in the list is passed through: the contact is answered without a hit, so its
    // hit points do not change.
    EXPECT_FALSE(Touch(monsters[5], Vector3{}, Vector3{1, 0, 0}).respond);
    EXPECT_EQ(monsters[5]->GetHitPoints(), hp);

    SOActor* wall = Spawn(kWall, Vector3{400, 100, 0});
    EXPECT_FALSE(Touch(wall, Vector3{300, 100, -60}, Vector3{-1, 0, 0}).respond);
    // A bounce empties the list, since the projectile may now come back through the same actors
    // and should hurt them again. The next touch of the last monster is therefore a hit.
    EXPECT_EQ(brain->piercedCount, 0);
    EXPECT_TRUE(Touch(monsters[5], Vector3{}, Vector3{1, 0, 0}).respond);
}

TEST_F(ActorAIProjectileTest, ReductionUsesUpDamageByTheHitPointsOfEachPiercedActor)
{
    brain->pierce->value = true;
    brain->reduce->value = true;
    // The cases share one arrow, so their order matters. Its damage starts at 30 and goes 30 - 10
    // = 20, then 20 - 15 = 5. The last target has 20 hit points, more than the 5 left, so the
    // damage stops at 0 and the arrow ends.
    const struct
    {
        float hitPoints;
        float damageLeft;
        bool fliesOn;
    } cases[] = {{10.0f, 20.0f, true}, {15.0f, 5.0f, true}, {20.0f, 0.0f, false}};
    for (const auto& c : cases)
    {
        SOActor* monster = Spawn(kMonster, Vector3{150, 150, 0});
        monster->properties.hitPoints = c.hitPoints;
        float before = arrow->properties.damage;
        EXPECT_EQ(Hit(monster), c.fliesOn) << c.hitPoints;
        EXPECT_EQ(arrow->properties.damage, c.damageLeft);
        // The target takes the damage as it was before the reduction, and its hit points may go
        // below zero: 10 - 30 = -20. The last target is left with 20 - 5 = 15.
        EXPECT_EQ(monster->GetHitPoints(), c.hitPoints - before);
    }
}

TEST_F(ActorAIProjectileTest, IndestructibleTargetsStopPiercingUnlessSummoningProtected)
{
    brain->pierce->value = true;
    SOActor* statue = Spawn(kMonster, Vector3{150, 150, 0});
    // The flag is added to the existing ones, so the statue differs from an ordinary monster in
    // this one respect only.
    statue->SetFlags(statue->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
    EXPECT_FALSE(brain->OnHitTarget(arrow, statue));
    // The tag is looked up or registered by name. Once it is set, the same indestructible statue
    // no longer stops the arrow.
    statue->tags.Set(TagRegistry::Global().FindOrRegister("SUMMONING_PROTECTION"));
    EXPECT_TRUE(brain->OnHitTarget(arrow, statue));
    // Without piercing every hit ends it.
    brain->pierce->value = false;
    EXPECT_FALSE(brain->OnHitTarget(arrow, Spawn(kMonster, Vector3{160, 150, 0})));
}

TEST_F(ActorAIProjectileTest, TheTrailGetsAPointAtEveryBendAndFadesOnceDying)
{
    ActorRendererBitmapProjectile renderer;
    // The trail's points live in the renderer's state on the actor, not in the brain. PreMove
    // writes to that state, so the renderer has to be attached first.
    renderer.AttachActor(arrow);
    BitmapProjectileRendererState* state = ActorRendererBitmapProjectile::GetState(arrow);
    ASSERT_NE(state, nullptr);
    float dt = 0.1f;
    // Without a trail bitmap nothing is recorded.
    brain->PreMove(arrow, &dt);
    EXPECT_EQ(state->points.Count(), 0);
    cv_bitmap_t trail{};
    trail.width = 8;
    trail.height = 8;
    // The arrow only points to this local bitmap, so the pointer is cleared again before the test
    // returns, while the arrow is still on the stage.
    arrow->bitmapB = &trail;

    brain->PreMove(arrow, &dt);
    ASSERT_EQ(state->points.Count(), 1);
    stage.SetObjectPosition(arrow, Vector3{130, 100, -60});
    brain->PreMove(arrow, &dt);
    ASSERT_EQ(state->points.Count(), 1) << "no bend: the newest point follows";
    // In straight flight the newest point is moved along with the arrow instead of a new one being
    // added, so a long straight trail costs no extra points.
    EXPECT_EQ(state->points[0].x, 130.0f);
    EXPECT_EQ(state->points[0].age, 0.0f);

    // A quarter turn is a bend: the point so far is fixed in place and a new one starts to follow
    // the arrow. From the next PreMove on, the fixed point ages.
    arrow->velocity = Vector3{0, 300, 0};
    brain->PreMove(arrow, &dt);
    ASSERT_EQ(state->points.Count(), 2);
    EXPECT_EQ(state->points[0].age, 0.0f) << "the newest point does not age while alive";
    brain->PreMove(arrow, &dt);
    EXPECT_FLOAT_EQ(state->points[0].age, 0.1f);
    EXPECT_EQ(state->points[1].age, 0.0f);

    // The life state is set by hand and the arrow is then moved by 50 in y. The trail must ignore
    // that move, because a dying projectile no longer leads its newest point.
    arrow->lifeState = ACTOR_LIFE_DYING;
    stage.SetObjectPosition(arrow, Vector3{130, 150, -60});
    brain->PreMove(arrow, &dt);
    EXPECT_TRUE(state->dyingHandled);
    EXPECT_FLOAT_EQ(state->points[1].age, 0.1f) << "the newest ages while dying";
    EXPECT_FLOAT_EQ(state->points[0].age, 0.2f);
    EXPECT_EQ(state->points[1].y, 100.0f) << "and stays where the projectile died";
    EXPECT_FALSE(renderer.IsDeathFinished(arrow));
    // Nine more steps of 0.1 bring the newest point from 0.1 to about 1.0 second and the older one
    // to about 1.1. The death counts as finished then, but not before the loop.
    for (int i = 0; i < 9; ++i)
    {
        brain->PreMove(arrow, &dt);
    }
    EXPECT_TRUE(renderer.IsDeathFinished(arrow));
    arrow->bitmapB = nullptr;
    renderer.DetachActor(arrow);
    EXPECT_EQ(arrow->rendererState, nullptr);
}

TEST_F(ActorAIProjectileTest, SelfDestructKillsIt)
{
    StageMessage message;
    message.command = g_commandWords.self_destruct;
    // Unlike the end by range, this takes effect within the call, so no ProcessMessages is needed
    // before the check.
    brain->OnMessage(arrow, message);
    EXPECT_TRUE(arrow->IsDying());
}

TEST_F(ActorAIProjectileTest, ACloneCarriesThePiercedList)
{
    SOActor* monster = Spawn(kMonster, Vector3{150, 150, 0});
    brain->pierce->value = true;
    // With piercing on, a hit through OnHitTarget enters the monster in the pierced list. No
    // contact or damage is needed for that.
    brain->OnHitTarget(arrow, monster);
    brain->travelled_distance = 12.0f;
    ActorAI* copy = brain->Clone();
    ActorAIProjectile* clone = dynamic_cast<ActorAIProjectile*>(copy);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->HasPierced(monster));
    EXPECT_EQ(clone->travelled_distance, 12.0f);
    EXPECT_STREQ(clone->name.CStr(), "Projectile");
    // The clone belongs to the caller and is attached to no actor, so the test deletes it.
    delete copy;
}

TEST_F(ActorAIProjectileTest, BulletsEndAtTheirRangeFromWhereTheyWerePlaced)
{
    SOActor* bullet = Spawn("actors/weapons/bullet.xml", Vector3{0, 0, -50});
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->HasFlags(ACTOR_FLAG_SOLID | ACTOR_FLAG_PROJECTILE));
    bullet->properties.range = 400.0f;
    ActorInput input;
    // The second step lies sqrt(300² + 250²), about 390.5, from the start, so the bullet lives on
    // although its path is already far longer than 400. Unlike the arrow, a bullet measures the
    // straight distance. Exactly 400 is enough to end it.
    const struct
    {
        float x;
        float y;
        bool ends;
    } steps[] = {{399.0f, 0.0f, false}, {300.0f, 250.0f, false}, {400.0f, 0.0f, true}};
    for (const auto& s : steps)
    {
        stage.SetObjectPosition(bullet, Vector3{s.x, s.y, -50});
        bullet->ai->OnThink(bullet, &input, 0.1f, 1.0f);
        bullet->ProcessMessages();
        EXPECT_EQ(bullet->IsDying(), s.ends) << s.x << "," << s.y;
    }
    SOActor* instant = Spawn("actors/weapons/bullet.xml", Vector3{0, 0, -50});
    // With a range of zero the distance of zero already reaches it, so the first think ends the
    // bullet without any movement.
    instant->properties.range = 0.0f;
    instant->ai->OnThink(instant, &input, 0.1f, 1.0f);
    instant->ProcessMessages();
    EXPECT_TRUE(instant->IsDying());
}

TEST_F(ActorAIProjectileTest, GrenadesBlowAfterMoreThanFourSecondsOfTheirOwnTime)
{
    SOActor* grenade = Spawn("actors/weapons/grenade.xml", Vector3{0, 0, -50});
    ASSERT_NE(grenade, nullptr);
    EXPECT_TRUE(grenade->HasFlags(ACTOR_FLAG_SOLID | ACTOR_FLAG_AFFECTED_BY_GRAVITY));
    ActorInput input;
    // Steps of a whole second add up exactly in floating point, so the fuse can be compared with
    // 4.0 without a tolerance and the strict limit tested right at its edge.
    for (int i = 0; i < 4; ++i)
    {
        grenade->ai->OnThink(grenade, &input, 1.0f, 1.0f);
        grenade->ProcessMessages();
    }
    EXPECT_EQ(ActorAIGrenade::GetFuseTime(grenade), 4.0f);
    EXPECT_FALSE(grenade->IsDying()) << "exactly 4 seconds is not past the fuse";
    grenade->ai->OnThink(grenade, &input, 0.001f, 1.0f);
    grenade->ProcessMessages();
    EXPECT_TRUE(grenade->IsDying());

    // Other words are ignored; "self_destruct" from anyone kills at once.
    SOActor* other = Spawn("actors/weapons/grenade.xml", Vector3{10, 0, -50});
    StageMessage message;
    message.command = g_commandWords.death_slide_body_underground;
    other->ai->OnMessage(other, message);
    EXPECT_FALSE(other->IsDying());
    message.command = g_commandWords.self_destruct;
    other->ai->OnMessage(other, message);
    EXPECT_TRUE(other->IsDying());
}

namespace
{
// Only the name is overridden, so ShouldActorsCollide answers as the base listener does.
class PlainListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "Plain"; }
};
} // namespace

TEST_F(ActorAIProjectileTest, ALaunchedProjectileFliesIntoAMonsterDamagesItAndDies)
{
    // A shooter heads along its local +y, so a turn of -pi/2 points it along world +x, towards the
    // monster 200 units away.
    SOActor* shooter = Spawn(kMonster, Vector3{100, 300, -50}, -1.5707963f);
    SOActor* monster = Spawn("actors/weapons/monster.xml", Vector3{300, 300, 0});
    ASSERT_NE(monster, nullptr);
    ProjectileShot shot;
    shot.projectileType = Load(kArrow);
    shot.accuracySpread = 0.0f;
    ProjectileLauncher launcher;
    SOActor* flying = launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, 0);
    ASSERT_NE(flying, nullptr);
    // The stage may remove the projectile during an update. The handle then gives null, and it is
    // tested before the raw pointer is used, both in the loop and in the last check.
    ActorHandle handle(flying);
    EXPECT_NEAR(Heading(flying), 0.0f, 1e-5f);
    // Thirty frames are one second. At the default speed of 500, lowered by at most a tenth, the
    // 200 units take under half a second, so the limit only stops a run in which nothing is hit.
    for (int frame = 0; frame < 30 && handle.Get() != nullptr && !flying->IsDying(); ++frame)
    {
        stage.Update(1.0f / 30.0f);
    }
    EXPECT_EQ(monster->GetHitPoints(), 70.0f);
    EXPECT_EQ(monster->lastDamage.type, 1);
    EXPECT_TRUE(handle.Get() == nullptr || flying->IsDying());
}

TEST_F(ActorAIProjectileTest, ProjectilesPassTheShootersFriendsButNotItsEnemies)
{
    // The hooks are shared by the whole program, so they are copied here and put back at the end
    // to keep later tests unaffected.
    EmberlineHooks saved = GetEmberlineHooks();
    Actors_InstallFrameworkHooks();
    SOActor* shooter = Spawn(kMonster, Vector3{100, 300, -50});
    SOActor* ally = Spawn(kMonster, Vector3{200, 300, 0});
    SOActor* enemy = Spawn("actors/weapons/monster.xml", Vector3{300, 300, 0});
    ProjectileShot shot;
    shot.projectileType = Load(kArrow);
    ProjectileLauncher launcher;
    SOActor* flying = launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, 0);
    ASSERT_NE(flying, nullptr);
    PlainListener rules;
    // The ally is spawned from the shooter's own type and the enemy from another. The projectile
    // is judged by the side it took over from its shooter at launch.
    EXPECT_FALSE(rules.ShouldActorsCollide(flying, ally));
    EXPECT_TRUE(rules.ShouldActorsCollide(flying, enemy));
    GetEmberlineHooks() = saved;
}

TEST_F(ActorAIProjectileTest, AThrownGrenadeArcsUnderGravityAndBlowsOnItsFuse)
{
    SOActor* grenade = Spawn("actors/weapons/grenade.xml", Vector3{100, 300, -50});
    ASSERT_NE(grenade, nullptr);
    ActorHandle handle(grenade);
    grenade->velocity = Vector3{100, 0, -400};
    float highest = 0.0f;
    float seconds = 0.0f;
    // Two hundred frames are about 6.7 seconds, well past the fuse, so it is normally the fuse
    // that ends the loop.
    for (int frame = 0; frame < 200 && handle.Get() != nullptr && !grenade->IsDying(); ++frame)
    {
        stage.Update(1.0f / 30.0f);
        seconds += 1.0f / 30.0f;
        // Up is negative z, so the smallest value seen is the highest point reached.
        highest = fminf(highest, grenade->transform.position.z);
        if (frame == 20)
        {
            EXPECT_GT(grenade->velocity.z, 0.0f) << "falling again";
            EXPECT_GT(grenade->transform.position.x, 110.0f);
        }
    }
    EXPECT_LT(highest, -100.0f) << "rose before it fell";
    EXPECT_TRUE(handle.Get() == nullptr || grenade->IsDying());
    // The fuse is checked once per frame and must be exceeded, so the end comes a frame or so
    // after 4 seconds. The upper limit of 4.2 leaves room for that and for rounding.
    EXPECT_GT(seconds, 4.0f);
    EXPECT_LT(seconds, 4.2f);
}

// A trail's particles live in its own frame, so the stage's index files it with the moving objects: in a
// bucket of the moving objects' grid from its birth on, the cell of its projectile as that flies on (not in
// the emitters' tree, whose boxes only ever grow behind a projectile).
TEST_F(ActorAIProjectileTest, ATrailIsFiledWithTheMovingObjectsAndFollowsItsProjectile)
{
    // The effect is created under its name before the birth below, which refers to it by that
    // name.
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->CreateEffect("effects/trail-test.xml");
    ASSERT_NE(effect, nullptr);
    KeyValueStore* custom = arrow->properties.customKeyValues;
    custom->SetString("effect", "effects/trail-test.xml");
    custom->SetFloat("effect_emit_interval", 0.1f);
    // SetUp already ran the birth once, but without these keys. It is run again so that the brain
    // reads them and adds the trail emitter as a child of the arrow.
    brain->OnBirth(arrow);
    SOParticleEmitter* trail = nullptr;
    for (int i = 0; i < arrow->GetNumberOfChildren() && trail == nullptr; ++i)
    {
        trail = dynamic_cast<SOParticleEmitter*>(arrow->GetChild(i));
    }
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetCore().effect, effect);
    EXPECT_TRUE(trail->GetCore().local_space);
    // The bucket of an object in one of the two grids (0: moving objects, 1: projectiles); -1 elsewhere.
    auto bucket = [](const StageObject* object, int grid)
    {
        auto* node = static_cast<const SpatialDatabaseNode*>(object->spatialDatabaseEntry);
        // A node that is missing, is not a bucket or belongs to the other grid gives -1, so a
        // trail filed in the emitters' tree would fail the check at birth.
        return node != nullptr && node->isBucket && node->grid == grid ? node->bucketIndex : -1;
    };
    const int born = bucket(trail, 0);
    EXPECT_GE(born, 0) << "filed with the moving objects at birth";
    // The two grids are compared by bucket index, which works because both number the same place
    // alike.
    EXPECT_EQ(born, bucket(arrow, 1)) << "in its projectile's cell";

    SOCamera* camera = dynamic_cast<SOCamera*>(stage.GetMainCamera());
    ASSERT_NE(camera, nullptr);
    // The camera is placed 1500 units above the flight path looking straight down, so that the
    // trail is in view while the stage updates and does emit.
    camera->LookAt(Vector3{200, 100, -1500}, Vector3{200, 100, 0}, Vector3{0, -1, 0});
    camera->UpdateMatrices();
    for (int frame = 0; frame < 20; ++frame)
    {
        stage.Update(1.0f / 30.0f);
    }
    // At 300 units per second, 20 frames cover about 200 units, more than the two cells of 45
    // asked for. Without this check, an unchanged bucket could simply mean that the arrow had not
    // left its cell.
    ASSERT_GT(arrow->transform.worldPosition.x, 100.0f + 2 * 45.0f) << "flown on by two cells at least";
    EXPECT_GT(trail->GetCore().emit_count, 0) << "updated in view";
    EXPECT_NE(bucket(trail, 0), born);
    EXPECT_EQ(bucket(trail, 0), bucket(arrow, 1)) << "still in its projectile's cell";
}
