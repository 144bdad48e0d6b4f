// The stage's frame and actor motion on a real stage with a spatial index, with stand-in actors whose frame
// state and brain calls live in the test's frame services.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/EmberlineCore.h"
#include "world/GroundTileType.h"
#include "world/Pathfinding.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"
#include "world/StageUpdate.h"

namespace
{
// An upright cylinder (radius, height up from its z), or with box set an axis-aligned box of half sizes
// halfX, halfY.
class MotionActor : public StageObject
{
  public:
    MotionActor() { kind = SO_KIND_ACTOR; }
    // Member initialisers run only at construction, so an object used again needs its starting
    // values set here.
    void Reset() override
    {
        StageObject::Reset();
        flags = 0;
        radius = 10.0f;
        height = 20.0f;
        box = false;
        colliderKind = 3;
        lifeState = 0;
        progress = 0.0f;
        seconds = 0.0f;
        velocity = Vector3{};
        input = Vector3{};
        hitPoints = 100.0f;
        maxHitPoints = 100.0f;
        mass = 100.0f;
        restitution = 0.5f;
        damage = 0.0f;
        awakeFlags = 1;
        awakeUntil = 0;
        deathCommand = 0;
        deathTime = 0;
        sunk = false;
        owner = StageObjectHandle();
        redirect = ActorHandle();
        children.clear();
        acceleration = Vector3{};
        alwaysActive = false;
        deathFinished = true;
        hitTargetAnswer = false;
        damageCut = 0.0f;
        previous = StageObjectTransform();
    }
    // Z grows downwards and the position is the foot of the body: with height 20 at z 0 the box
    // runs from -20 to 0. The box keeps to the collider, while the centre and the radius use the
    // taller of model and collider. A model of 120 over a collider of 28 puts the centre at -60
    // and not at -14.
    void UpdateBounds() override
    {
        const Vector3& p = transform.worldPosition;
        float hx = box ? halfX : radius;
        float hy = box ? halfY : radius;
        // A model taller than the collider raises the bounding centre, as the actors' merged bounds do.
        float tall = modelHeight > height ? modelHeight : height;
        bounds.center = Vector3{p.x, p.y, p.z - tall * 0.5f};
        // Half the diagonal of the enclosing box, hence a quarter of the squared height: radius 10
        // and height 20 give sqrt(100 + 100 + 100), about 17.3.
        bounds.radius = sqrtf(hx * hx + hy * hy + tall * tall * 0.25f);
        bounds.boxMin = Vector3{p.x - hx, p.y - hy, p.z - height};
        bounds.boxMax = Vector3{p.x + hx, p.y + hy, p.z};
    }

    uint32_t flags = 0;
    float radius = 10.0f;
    float height = 20.0f;
    float modelHeight = 0.0f;
    bool box = false;
    float halfX = 0.0f;
    float halfY = 0.0f;
    int colliderKind = 3;
    int32_t lifeState = 0;
    float progress = 0.0f;
    float seconds = 0.0f;
    Vector3 velocity;
    Vector3 input;
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    float mass = 100.0f;
    float restitution = 0.5f;
    float damage = 0.0f;
    uint32_t awakeFlags = 1;
    int32_t awakeUntil = 0;
    uint16_t deathCommand = 0;
    int32_t deathTime = 0;
    bool sunk = false;
    StageObjectHandle owner;
    ActorHandle redirect;
    std::vector<StageObject*> children;
    StageObjectTransform previous;
    // What the stand-in brain answers.
    Vector3 acceleration;
    bool alwaysActive = false;
    bool deathFinished = true;
    bool hitTargetAnswer = false;
    // Amount the brain takes off each hit.
    float damageCut = 0.0f;
    // Actors of one side above 0 are friends.
    int side = 0;
};

// An unchecked downcast that also drops const. Null stays null, which GetState relies on.
MotionActor* M(const StageObject* o)
{
    return (MotionActor*)static_cast<const MotionActor*>(o);
}

class MotionActorServices : public StageActorServices
{
  public:
    bool HasActorType(const StageObject*) override { return true; }
    uint32_t GetFlags(const StageObject* a) override { return M(a)->flags; }
    void SetFlags(StageObject* a, uint32_t flags) override { M(a)->flags = flags; }
    // Bit 0 of the flags means awake. Clearing it also zeroes awakeUntil and records the name;
    // setting it leaves awakeUntil as it is.
    void SetAwake(StageObject* a, uint32_t flags) override
    {
        M(a)->awakeFlags = flags;
        if ((flags & 1u) == 0)
        {
            M(a)->awakeUntil = 0;
            slept.push_back(a->GetName());
        }
    }
    bool IsDying(const StageObject* a) override { return M(a)->lifeState == STAGE_ACTOR_DYING; }
    int GetNumberOfChildActors(const StageObject* a) override { return (int)M(a)->children.size(); }
    StageObject* GetChildActor(const StageObject* a, int i) override { return M(a)->children[i]; }
    int GetColliderKind(const StageObject* a) override { return M(a)->colliderKind; }
    float GetHorizontalRadius(const StageObject* a) override { return M(a)->radius; }
    float GetHalfHeight(const StageObject* a) override { return M(a)->height * 0.5f; }
    // Half the collider's height above the foot, so less on the z axis. modelHeight plays no part,
    // which is why this can differ from bounds.center.
    bool GetColliderCentre(const StageObject* a, Vector3* centre) override
    {
        const Vector3& p = a->transform.worldPosition;
        *centre = Vector3{p.x, p.y, p.z - M(a)->height * 0.5f};
        return true;
    }
    // A side's group stands in for a friend group.
    const ActorFriendGroup* GetFriendGroup(const StageObject* a) override
    {
        // Only the addresses matter: actors of one side get the same address and so the same
        // group. The array has four entries, so a side must not exceed 3; side 0 gives null, no
        // group.
        static const int sides[4] = {0, 1, 2, 3};
        return M(a)->side > 0 ? reinterpret_cast<const ActorFriendGroup*>(&sides[M(a)->side]) : nullptr;
    }
    // The null test keeps two actors without a side from counting as friends because both their
    // groups are null.
    bool IsFriendOf(const ActorFriendGroup* group, const StageObject* a) override
    {
        return group != nullptr && group == GetFriendGroup(a);
    }
    std::vector<std::string> slept;
};

class MotionFrameServices : public StageActorFrameServices
{
  public:
    // Hands out pointers into the actor, so whatever the stage writes through the state lands in
    // the fields that the tests read. Null is tested first because IsType is called on the object.
    bool GetState(StageObject* o, StageActorState* s) override
    {
        MotionActor* a = M(o);
        if (a == nullptr || !o->IsType(SO_KIND_ACTOR))
        {
            return false;
        }
        s->lifeState = &a->lifeState;
        s->stateProgress = &a->progress;
        s->seconds = &a->seconds;
        s->velocity = &a->velocity;
        s->moveInput = &a->input;
        s->previousTransform = &a->previous;
        s->flags = &a->flags;
        s->hitPoints = &a->hitPoints;
        s->maxHitPoints = &a->maxHitPoints;
        s->mass = &a->mass;
        s->restitution = &a->restitution;
        s->damage = &a->damage;
        s->awakeFlags = &a->awakeFlags;
        s->awakeUntil = &a->awakeUntil;
        s->deathCommand = &a->deathCommand;
        s->deathTime = &a->deathTime;
        s->sunk = &a->sunk;
        s->owner = &a->owner;
        s->damageRedirect = &a->redirect;
        return true;
    }
    bool IsAlwaysActive(StageObject* o) override { return M(o)->alwaysActive; }
    void Think(StageObject* o, float dt) override { Log("think", o, dt); }
    void ProcessMessages(StageObject* o) override { Log("messages", o, 0.0f); }
    // Logged as "move", and the one event whose step is kept, in moveSteps. The tests take it as
    // the sign that an actor went through its move phase.
    void UpdateAnimations(StageObject* o, float dt) override { Log("move", o, dt); }
    void OnBirth(StageObject* o) override { Log("birth", o, 0.0f); }
    Vector3 ComputeAcceleration(StageObject* o) override { return M(o)->acceleration; }
    // The cut is written into the caller's record, so the stage sees the lowered amount when the
    // call returns. The copy kept for the tests is made after the cut.
    void OnDealtDamage(StageObject* o, DamageRecord* record) override
    {
        record->amount -= M(o)->damageCut;
        damage.push_back(*record);
    }
    void OnGroundCollision(StageObject* o, const Vector3&) override
    {
        Log("ground", o, 0.0f);
        Knock(o, "ground");
    }
    // The contact is copied before Knock, so a test reads it as the stage handed it over.
    void OnCollision(StageObject* o, StageContact* contact) override
    {
        Log("collision", o, 0.0f);
        contacts.push_back(*contact);
        Knock(o, "collision");
    }
    void OnHit(StageObject* o, StageObject*, StageContact*) override { Log("hit", o, 0.0f); }
    // The answer decides the fate of a projectile: with true it flies on after the hit, with false
    // it ends there.
    bool OnHitTarget(StageObject* o, StageObject*) override { return M(o)->hitTargetAnswer; }
    // Both names are logged in call order, the mover first; only the first actor can be knocked.
    void PushApart(StageObject* a, StageObject* b) override
    {
        log.push_back(std::string("apart:") + a->GetName() + "," + b->GetName());
        Knock(a, "apart");
    }
    // A brain that throws its actor elsewhere when it hears of the event, writing the position only.
    void Knock(StageObject* o, const char* event)
    {
        // Compares the object by address and the event by text, so one actor reacts to one chosen
        // kind of event. A null knocked matches nothing.
        if (o == knocked && knockOn == event)
        {
            o->transform.position = knockTo;
        }
    }
    StageObject* knocked = nullptr;
    std::string knockOn;
    Vector3 knockTo;
    // Puts the actor into the dying state but does not remove it; FinishDeath does that later. Hit
    // points already below zero are left as they are.
    void Kill(StageObject* o) override
    {
        Log("kill", o, 0.0f);
        M(o)->lifeState = STAGE_ACTOR_DYING;
        M(o)->progress = 0.0f;
        if (M(o)->hitPoints > 0.0f)
        {
            M(o)->hitPoints = 0.0f;
        }
    }
    // The name is logged before the delete, while the object is still live.
    void FinishDeath(StageObject* o) override
    {
        Log("finish", o, 0.0f);
        o->GetStage()->DeleteStageObject(o);
    }
    bool IsDeathFinished(StageObject* o) override { return M(o)->deathFinished; }
    bool GetDeathAnimation(StageObject*, float* played, float* length) override
    {
        *played = deathPlayed;
        *length = deathLength;
        return deathLength >= 0.0f;
    }
    float deathPlayed = 0.0f;
    // Negative: no death animation plays.
    float deathLength = -1.0f;
    // Circle against the cylinder or box of the candidate, in its frame.
    bool PushOutCircle(StageObject* o, const Vector3& c, float r, Vector3* push) override
    {
        MotionActor* a = M(o);
        if (a->box)
        {
            // The point of the box nearest to the circle's centre, found by clamping. The push
            // then points from the circle into the box: with halfX 1, a centre at x = -8 and r =
            // 10, the nearest point is -1, the distance 7 and the push +3 along x.
            float nx = c.x < -a->halfX ? -a->halfX : (c.x > a->halfX ? a->halfX : c.x);
            float ny = c.y < -a->halfY ? -a->halfY : (c.y > a->halfY ? a->halfY : c.y);
            float dx = nx - c.x;
            float dy = ny - c.y;
            float d = sqrtf(dx * dx + dy * dy);
            if (d >= r)
            {
                return false;
            }
            // A centre inside the box is its own nearest point, so the distance is 0 and gives no
            // direction to divide by.
            if (d <= 0.0f)
            {
                // Centre inside: out along the shallower axis.
                float px = a->halfX - fabsf(c.x) + r;
                // The depth to the nearer face plus the circle's radius: with halfX 1, c.x = 0.5
                // and r = 10, px is 10.5. The sign below keeps the sense of the outside case, so
                // this centre gets -10.5.
                float py = a->halfY - fabsf(c.y) + r;
                *push = px < py ? Vector3{c.x >= 0.0f ? -px : px, 0.0f, 0.0f}
                                : Vector3{0.0f, c.y >= 0.0f ? -py : py, 0.0f};
                return true;
            }
            *push = Vector3{dx / d * (r - d), dy / d * (r - d), 0.0f};
            return true;
        }
        // Distance between the two axes. Radius 10 against r = 10 with c.x = -15 overlaps by 5 and
        // gives a push of +5 along x, again from the circle towards the candidate.
        float d = sqrtf(c.x * c.x + c.y * c.y);
        float overlap = a->radius + r - d;
        // Axes that coincide have no direction between them, so they report no push; this also
        // keeps the division below away from zero.
        if (overlap <= 0.0f || d <= 0.0f)
        {
            return false;
        }
        *push = Vector3{-c.x / d * overlap, -c.y / d * overlap, 0.0f};
        return true;
    }

    // Entries have the form "event:name", which Filter relies on to pick events by prefix.
    void Log(const char* what, StageObject* o, float dt)
    {
        log.push_back(std::string(what) + ":" + o->GetName());
        if (std::string(what) == "move")
        {
            moveSteps.push_back(dt);
        }
    }
    std::vector<std::string> log;
    std::vector<float> moveSteps;
    std::vector<DamageRecord> damage;
    std::vector<StageContact> contacts;
};

// The stage's script hooks, recorded, and a pause that a test can ask for at one update.
class ScriptServices : public SpatialDatabaseStageServices
{
  public:
    // The update is recorded before the comparison, so pauseAtUpdate counts from 1: the value 2
    // pauses inside the second sub-step. The default of -1 matches no count.
    void StageScriptOnUpdate(Stage* stage, float dt) override
    {
        updates.push_back(dt);
        log->push_back("script-update");
        if ((int)updates.size() == pauseAtUpdate)
        {
            stage->SetPaused(true);
        }
    }
    void StageScriptOnGameStart(Stage*) override { log->push_back("script-start"); }
    void StageScriptOnActorBirth(Stage*, StageObject* actor) override
    {
        log->push_back(std::string("script-birth:") + actor->GetName());
    }
    void StageScriptOnActorDeath(Stage*, StageObject* actor) override
    {
        log->push_back(std::string("script-death:") + actor->GetName());
    }
    std::vector<float> updates;
    // Points at the frame services' log, set in SetUp, so script and brain events share one list
    // and their order can be compared. It must be set before a hook runs.
    std::vector<std::string>* log = nullptr;
    int pauseAtUpdate = -1;
};

// Records the object pass's time through the sound-source kind.
class RecordingSource : public StageObject
{
  public:
    RecordingSource() { kind = SO_KIND_SOUND_SOURCE; }
    void Update(float dt) override { steps.push_back(dt); }
    // Counts the calls and ignores the value, so a repeated notice would show.
    void SetPaused(bool) override { ++pauses; }
    std::vector<float> steps;
    int pauses = 0;
};

// One tile shared by the ground cells. At namespace scope it outlives the stages that point to it.
GroundTileType s_groundTile;

class StageUpdateFixture : public ::testing::Test
{
  protected:
    // Kind classes and sizes come before Init, and the services before the stage is used. The
    // script services need their log pointer by then, since their hooks write through it without a
    // test.
    void SetUp() override
    {
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, &MakeStageObjectBlock<MotionActor>);
        StageObjectPool::SetKindClass(SO_KIND_SOUND_SOURCE, &MakeStageObjectBlock<RecordingSource>);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, kind == SO_KIND_CAMERA ? 8 : 64);
        }
        StageObjectPool::Global()->Init();
        services.log = &frame.log;
        SetStageActorServices(&actors);
        SetStageActorFrameServices(&frame);
        SetStageServices(&services);
        SetCurrentStage(&stage);
        // Twenty by twenty cells of 60 units, so the stage spans 1200 on a side. A failed
        // assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(stage.Init(20, 20, 60, 2));
        // Ground everywhere but the last column (a pit).
        for (int row = 0; row < 20; ++row)
        {
            // Stops before column 19, which covers x from 1140 to 1200; the pit test walks over
            // that edge.
            for (int column = 0; column < 19; ++column)
            {
                stage.SetCell(column, row, &s_groundTile, 0.0f, 1.0f, Color{1, 1, 1, 1});
            }
        }
    }
    // The pool is destroyed while the services are still set, so objects that go with it can still
    // reach them. Sizes and kind classes are process-wide and go back to their defaults last.
    void TearDown() override
    {
        stage.Free();
        // The game-start hook of an active framework listener builds a pathfinder for the stage; the
        // framework's stage hooks release it, and this stage was not made through them.
        Stage_ReleasePathfinding(&stage);
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        SetStageActorFrameServices(nullptr);
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
        StageObjectPool::SetKindClass(SO_KIND_SOUND_SOURCE, nullptr);
    }

    // Makes an actor that is alive and stays awake: awakeUntil is set to about a billion
    // milliseconds, far past the clock of any test. previous is copied after the placing, so a
    // first move starts from where the actor stands.
    MotionActor* Actor(const char* name, const Vector3& position, uint32_t flags = 0)
    {
        MotionActor* actor = static_cast<MotionActor*>(stage.CreateStageObject(SO_KIND_ACTOR, position));
        EXPECT_NE(actor, nullptr);
        actor->SetName(name);
        actor->flags = flags;
        stage.SetObjectPosition(actor, position);
        actor->previous = actor->transform;
        // Born already, unless a test wants the birth.
        actor->lifeState = STAGE_ACTOR_LIVING;
        actor->awakeUntil = 1 << 30;
        return actor;
    }
    // Actor places it as a cylinder of radius 10, so the wall is placed again once its box sizes
    // are set; otherwise the stage would go on working with the old extent. At z 0 it reaches up
    // to -100.
    MotionActor* Wall(const char* name, const Vector3& position, float halfX, float halfY)
    {
        MotionActor* wall = Actor(name, position, STAGE_ACTOR_FLAG_STATIC | STAGE_ACTOR_FLAG_SOLID);
        wall->box = true;
        wall->halfX = halfX;
        wall->halfY = halfY;
        wall->colliderKind = 4;
        wall->height = 100.0f;
        stage.SetObjectPosition(wall, position);
        return wall;
    }
    // Moves as Stage::UpdateActor does: from the transform at the start of the step.
    void Move(MotionActor* actor, const Vector3& d)
    {
        actor->previous = actor->transform;
        // The displacement comes from the test and not from the velocity, so a test that checks
        // both has to set both.
        stage.MoveActor(actor, d.x, d.y, d.z);
    }
    // rfind with position 0 can match only at the start of a line, so an event name inside an
    // actor's name is not picked up.
    std::vector<std::string> Filter(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : frame.log)
        {
            if (line.rfind(prefix, 0) == 0)
            {
                out.push_back(line);
            }
        }
        return out;
    }

    MotionActorServices actors;
    MotionFrameServices frame;
    ScriptServices services;
    Stage stage;
};

// The solid flag on its own is enough to meet other bodies; the tests that run into box walls add
// the static-edges flag.
const uint32_t kSolidMover = STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_COLLIDE_AGAINST_STATIC_EDGES;
} // namespace

// The script's update hook runs once in each sub-step, so the number of recorded updates is the
// number of sub-steps.
TEST_F(StageUpdateFixture, SubStepsFollowTheFrameTime)
{
    struct Case
    {
        float timeScale;
        float dt;
        size_t steps;
        float step;
    };
    // The frame time is scaled first and then cut into equal steps: at scale 2 a frame of 0.05
    // becomes 0.1 and runs as three steps of 0.0333. Zero, negative and NAN times still run one
    // step, of length 0, so the script hears of those frames too. The cap of sixty steps of 1/30
    // lets at most 2 seconds pass in one frame.
    const Case cases[] = {
        {1.0f, 1.0f / 60.0f, 1, 1.0f / 60.0f},
        {1.0f, 0.05f, 2, 0.025f},
        {1.0f, 0.1f, 3, 0.1f / 3.0f},
        {1.0f, 1.0f / 30.0f, 2, 1.0f / 60.0f},
        {0.0f, 0.1f, 1, 0.0f},
        {2.0f, 0.05f, 3, 0.1f / 3.0f},
        {1.0f, 0.0f, 1, 0.0f},
        {1.0f, -0.5f, 1, 0.0f},
        {1.0f, NAN, 1, 0.0f},
        // A long frame is capped at sixty sub-steps of the longest step: the rest of the time is dropped.
        {1.0f, 2.0f, 60, 2.0f / 60.0f},
        {1.0f, 10.0f, 60, 2.0f / 60.0f},
        {10.0f, 200.0f, 60, 2.0f / 60.0f},
        {1.0f, 3.0e38f, 60, 2.0f / 60.0f},
        {1.0f, INFINITY, 60, 2.0f / 60.0f},
    };
    for (const Case& c : cases)
    {
        // The cases share one stage, so the updates of the case before must go first.
        services.updates.clear();
        stage.SetTimeScale(c.timeScale);
        stage.Update(c.dt);
        // Has to be an ASSERT, since the next line reads element 0.
        ASSERT_EQ(services.updates.size(), c.steps) << c.dt;
        EXPECT_NEAR(services.updates[0], c.step, 1e-6f) << c.dt;
    }
}

// A frame of 0.1 is planned as three steps of 0.0333, and the script pauses in the second. Only
// the first step was completed, so the object pass, which runs once a frame, gets 0.0333 and not
// 0.1.
TEST_F(StageUpdateFixture, PausingMidFrameStopsThePassesAndShortensTheObjectPass)
{
    RecordingSource* source =
        static_cast<RecordingSource*>(stage.CreateStageObject(SO_KIND_SOUND_SOURCE, Vector3{}));
    ASSERT_NE(source, nullptr);
    services.pauseAtUpdate = 2;
    stage.Update(0.1f);
    EXPECT_EQ(services.updates.size(), 2u);
    ASSERT_EQ(source->steps.size(), 1u);
    EXPECT_NEAR(source->steps[0], 0.1f / 3.0f, 1e-6f);

    // Without a pause the object pass gets the whole frame.
    stage.SetPaused(false);
    services.pauseAtUpdate = -1;
    stage.Update(0.1f);
    EXPECT_NEAR(source->steps.back(), 0.1f, 1e-6f);
}

// The think phase runs over both actors before either moves, so one actor's move cannot come
// before another's thinking in the same step. Messages are handled in that phase even for
// newborns.
TEST_F(StageUpdateFixture, ActorsThinkThenMoveAndAreBornOnTheirFirstUpdate)
{
    MotionActor* a = Actor("a", Vector3{100, 100, 0});
    MotionActor* b = Actor("b", Vector3{200, 100, 0});
    a->lifeState = STAGE_ACTOR_NEWBORN;
    b->lifeState = STAGE_ACTOR_NEWBORN;
    stage.Update(1.0f / 60.0f);
    // Newborns do not think; their birth comes in the move phase, with the script told after the brain.
    EXPECT_EQ(frame.log, (std::vector<std::string>{"script-update", "messages:a", "messages:b", "move:a",
                                                   "birth:a", "move:b", "birth:b"}));
    EXPECT_EQ(a->lifeState, STAGE_ACTOR_LIVING);
    // Cleared so that the second frame can be compared as a whole. Both actors are living now, so
    // thinking appears and births do not.
    frame.log.clear();
    stage.Update(1.0f / 60.0f);
    EXPECT_EQ(frame.log, (std::vector<std::string>{"script-update", "think:a", "messages:a", "think:b",
                                                   "messages:b", "move:a", "move:b"}));
}

// A frame of 1/60 at actor scale 0.5 gives a step of 0.00833. The actor's own clock, seconds,
// advances by the same scaled step, while the stage keeps its full one.
TEST_F(StageUpdateFixture, ActorTimeScaleScalesTheActorStep)
{
    MotionActor* a = Actor("a", Vector3{100, 100, 0});
    a->timeScale = 0.5f;
    stage.Update(1.0f / 60.0f);
    ASSERT_EQ(frame.moveSteps.size(), 1u);
    EXPECT_NEAR(frame.moveSteps[0], 0.5f / 60.0f, 1e-7f);
    EXPECT_NEAR(a->seconds, 0.5f / 60.0f, 1e-7f);
}

// The grace is 4000 ms past awakeUntil. With the clock at 0, -4000 is just inside and stays awake,
// while -4001 is out. A sleeper is not moved in that pass, and an always-active actor is kept
// whatever its time.
TEST_F(StageUpdateFixture, UnseenActorsSleepAfterTheGrace)
{
    MotionActor* stays = Actor("stays", Vector3{100, 100, 0});
    MotionActor* sleeps = Actor("sleeps", Vector3{200, 100, 0});
    MotionActor* active = Actor("active", Vector3{300, 100, 0});
    stays->awakeUntil = -4000;
    sleeps->awakeUntil = -4001;
    active->awakeUntil = -100000;
    active->alwaysActive = true;
    stage.UpdateActors(0.0f);
    EXPECT_EQ(actors.slept, std::vector<std::string>{"sleeps"});
    EXPECT_EQ(Filter("move:"), (std::vector<std::string>{"move:stays", "move:active"}));

    // Damage wakes for 5 seconds.
    stage.DealDamage(nullptr, sleeps, 0, 1.0f);
    EXPECT_EQ(sleeps->awakeFlags & 1u, 1u);
    EXPECT_EQ(sleeps->awakeUntil, (int32_t)stage.GetTime() + 5000);
}

TEST_F(StageUpdateFixture, VelocityIntegratesByTheTrapezoidRule)
{
    // High above the ground, and given collider kind 1 below, so neither ground nor contacts
    // disturb the numbers.
    MotionActor* a = Actor("a", Vector3{300, 300, -500});
    a->colliderKind = 1;
    a->acceleration = Vector3{600, 0, 0};
    a->velocity = Vector3{60, 0, 0};
    stage.UpdateActor(a, 0.1f);
    EXPECT_NEAR(a->velocity.x, 120.0f, 1e-3f);
    // The velocity goes from 60 to 60 + 600 x 0.1 = 120, and the move uses the mean of the two: 90
    // x 0.1 = 9, ending at 309. The old velocity alone would give 306, the new one alone 312.
    EXPECT_NEAR(a->transform.position.x, 300.0f + 0.05f * (60.0f + 120.0f), 1e-3f);
    // STAYS_ON_GROUND drops the vertical velocity.
    a->flags = STAGE_ACTOR_FLAG_STAYS_ON_GROUND;
    a->velocity = Vector3{0, 0, 50};
    a->acceleration = Vector3{};
    stage.UpdateActor(a, 0.1f);
    EXPECT_EQ(a->velocity.z, 0.0f);
}

// The child list is walked before the parent is killed, so a brain that hears of its actor's death
// finds the children dying already.
TEST_F(StageUpdateFixture, KillingGoesChildrenFirstAndTellsTheScript)
{
    MotionActor* parent = Actor("parent", Vector3{100, 100, 0});
    MotionActor* child = Actor("child", Vector3{110, 100, 0});
    parent->children.push_back(child);
    stage.KillActor(parent);
    EXPECT_EQ(frame.log, (std::vector<std::string>{"kill:child", "kill:parent"}));
    // Already dying: nothing more; null is ignored.
    frame.log.clear();
    // Kill logs whenever it is called, so an empty log shows that the stage stopped before
    // reaching the brain.
    stage.KillActor(parent);
    stage.KillActor(nullptr);
    EXPECT_TRUE(frame.log.empty());
}

// Three updates take away one obstacle at a time: first the renderer holds the body back, then a
// dying child, then nothing.
TEST_F(StageUpdateFixture, DeathWaitsForRendererAndDyingChildren)
{
    MotionActor* parent = Actor("parent", Vector3{100, 100, 0}, STAGE_ACTOR_FLAG_SOLID);
    MotionActor* child = Actor("child", Vector3{110, 100, 0});
    parent->children.push_back(child);
    stage.KillActor(parent);
    // The child was killed along with its parent; taking it off the list leaves the renderer as
    // the only reason to wait.
    parent->children.clear();
    parent->deathFinished = false;
    stage.UpdateActor(parent, 0.01f);
    EXPECT_TRUE(parent->IsLive());
    // The solid flag goes as soon as the dying actor is updated, so a corpse that waits no longer
    // blocks others.
    EXPECT_EQ(parent->flags & STAGE_ACTOR_FLAG_SOLID, 0u);
    // The renderer is done but a child still dies: the parent waits and wakes the child for a second.
    parent->deathFinished = true;
    parent->children.push_back(child);
    // Put to sleep on purpose. A sleeping child would not get on with its death and the parent
    // would wait for ever, so the parent has to wake it.
    child->awakeFlags = 0;
    stage.UpdateActor(parent, 0.01f);
    EXPECT_TRUE(parent->IsLive());
    EXPECT_EQ(child->awakeUntil, (int32_t)stage.GetTime() + 1000);
    parent->children.clear();
    stage.UpdateActor(parent, 0.01f);
    // FinishDeath deletes the actor through the stage, which is why it stops being live in the
    // same update.
    EXPECT_EQ(Filter("finish:"), std::vector<std::string>{"finish:parent"});
    EXPECT_FALSE(parent->IsLive());
}

// The slide command in deathCommand is what makes the body sink, and progress 1 marks the dying as
// played out. Down is positive z, so sinking raises the coordinate.
TEST_F(StageUpdateFixture, SinkingBodyGoesDownFasterUntilBelowTheGround)
{
    MotionActor* body = Actor("body", Vector3{100, 100, 0});
    body->lifeState = STAGE_ACTOR_DYING;
    body->progress = 1.0f;
    body->deathCommand = GetStageActorServices()->GetDeathSlideCommand();
    body->deathTime = 0;
    stage.AdvanceClock(2.0f);
    stage.UpdateActor(body, 0.1f);
    // f = 0.5: f^2 x t x 100.
    EXPECT_NEAR(body->transform.position.z, 0.25f * 0.1f * 100.0f, 1e-4f);
    EXPECT_TRUE(body->IsLive());
    stage.AdvanceClock(3.0f);
    // The bound of 100 updates turns a body that never gets low enough into a failure and not an
    // endless loop.
    for (int i = 0; i < 100 && body->IsLive(); ++i)
    {
        stage.UpdateActor(body, 0.1f);
    }
    EXPECT_FALSE(body->IsLive());
    EXPECT_EQ(Filter("finish:"), std::vector<std::string>{"finish:body"});
}

// Damage to the shield is moved to the holder before any brain is asked, so there is one record
// and its target is the holder. The holder's brain cuts 60 to 50, which takes its hit points from
// 100 to 50.
TEST_F(StageUpdateFixture, DamageFollowsRedirectsAndKillsAtZero)
{
    MotionActor* shield = Actor("shield", Vector3{100, 100, 0});
    MotionActor* holder = Actor("holder", Vector3{120, 100, 0});
    MotionActor* shooter = Actor("shooter", Vector3{300, 100, 0});
    shield->redirect.Set(holder);
    holder->damageCut = 10.0f;
    stage.DealDamage(shooter, shield, 3, 60.0f);
    EXPECT_EQ(shield->hitPoints, 100.0f);
    EXPECT_EQ(holder->hitPoints, 50.0f);
    ASSERT_EQ(frame.damage.size(), 1u);
    EXPECT_EQ(frame.damage[0].type, 3);
    EXPECT_EQ(frame.damage[0].target.GetActorObject(), (StageObject*)holder);
    EXPECT_EQ(frame.damage[0].source.GetActorObject(), (StageObject*)shooter);
    // The brain cutting the amount to nothing leaves the hit points.
    holder->damageCut = 100.0f;
    // 60 less a cut of 100 is -40, and a negative amount must not heal.
    stage.DealDamage(shooter, holder, 1, 60.0f);
    EXPECT_EQ(holder->hitPoints, 50.0f);
    holder->damageCut = 0.0f;
    // Takes the last 50 points exactly, so reaching 0 is enough to kill.
    stage.DealDamage(shooter, holder, 1, 50.0f);
    EXPECT_EQ(holder->lifeState, STAGE_ACTOR_DYING);
    // Indestructible targets take nothing; redirect loops end.
    shooter->flags = STAGE_ACTOR_FLAG_INDESTRUCTIBLE;
    stage.DealDamage(nullptr, shooter, 1, 50.0f);
    EXPECT_EQ(shooter->hitPoints, 100.0f);
    MotionActor* x = Actor("x", Vector3{400, 100, 0});
    MotionActor* y = Actor("y", Vector3{420, 100, 0});
    x->redirect.Set(y);
    y->redirect.Set(x);
    stage.DealDamage(nullptr, x, 1, 5.0f);
    // The two redirect to each other, so the search has to give up somewhere. Which of them pays
    // is left open: the sum falls from 200 to 195, so the 5 points are taken exactly once.
    EXPECT_EQ(x->hitPoints + y->hitPoints, 195.0f);
}

// 90 + 30 stops at the maximum of 100. An actor at 0 is not brought back by healing, and a
// negative amount does not turn into damage.
TEST_F(StageUpdateFixture, HealingIsCappedAndSkipsTheDead)
{
    MotionActor* a = Actor("a", Vector3{100, 100, 0});
    a->hitPoints = 90.0f;
    stage.HealActor(a, 30.0f);
    EXPECT_EQ(a->hitPoints, 100.0f);
    a->hitPoints = 0.0f;
    stage.HealActor(a, 30.0f);
    EXPECT_EQ(a->hitPoints, 0.0f);
    a->hitPoints = 50.0f;
    stage.HealActor(a, -5.0f);
    EXPECT_EQ(a->hitPoints, 50.0f);
}

// Both the stage and the actor carry their own started flag, and the single log entry shows that
// the script hook ran once.
TEST_F(StageUpdateFixture, StartGameStartsEveryObjectOnceAndRunsTheScript)
{
    MotionActor* a = Actor("a", Vector3{100, 100, 0});
    stage.StartGame();
    EXPECT_TRUE(stage.gameStarted);
    EXPECT_TRUE(a->gameStarted);
    EXPECT_EQ(Filter("script-start"), std::vector<std::string>{"script-start"});
}

// Motion.

TEST_F(StageUpdateFixture, GroundBounceKeepsHorizontalSpeedAndStopsSlowBodies)
{
    MotionActor* ball = Actor("ball", Vector3{300, 300, 0});
    ball->velocity = Vector3{0, 0, 10};
    Move(ball, Vector3{0, 0, 1});
    EXPECT_EQ(ball->transform.position.z, 0.0f);
    EXPECT_FLOAT_EQ(ball->velocity.z, -5.0f);
    EXPECT_EQ(Filter("ground:"), std::vector<std::string>{"ground:ball"});

    // The bounce would leave only 0.075, which counts as rest; without such a limit a lying body
    // would go on bouncing by ever smaller amounts.
    ball->velocity = Vector3{0, 0, 0.15f};
    Move(ball, Vector3{0, 0, 1});
    EXPECT_EQ(ball->velocity.z, 0.0f);

    ball->velocity = Vector3{30, 0, 10};
    Move(ball, Vector3{3, 0, 1});
    // The bounce reverses the vertical part alone: the horizontal speed and the full horizontal
    // move of 3 are kept.
    EXPECT_FLOAT_EQ(ball->velocity.x, 30.0f);
    EXPECT_FLOAT_EQ(ball->velocity.z, -5.0f);
    EXPECT_FLOAT_EQ(ball->transform.position.x, 303.0f);
}

TEST_F(StageUpdateFixture, PitsTakeGroundedActorsAtOnceAndOthersWhenTheyFallThrough)
{
    // Column 19 has no ground.
    MotionActor* walker = Actor("walker", Vector3{1130, 300, 0}, STAGE_ACTOR_FLAG_STAYS_ON_GROUND);
    Move(walker, Vector3{20, 0, 0});
    EXPECT_EQ(walker->transform.position.z, 50000.0f);

    MotionActor* faller = Actor("faller", Vector3{1160, 400, 0});
    // A free body keeps its own height until it passes the floor: 40000 stands, and 40000 + 20000
    // is brought back to 50000.
    Move(faller, Vector3{0, 0, 40000});
    EXPECT_EQ(faller->transform.position.z, 40000.0f);
    Move(faller, Vector3{0, 0, 20000});
    EXPECT_EQ(faller->transform.position.z, 50000.0f);
}

// Three reasons for a move to leave out the collision sweep, each with an actor whose result shows
// it.
TEST_F(StageUpdateFixture, AttachedTinyAndColliderlessMovesSkipCollisions)
{
    MotionActor* wall = Wall("wall", Vector3{330, 300, 0}, 5, 100);
    MotionActor* parent = Actor("parent", Vector3{300, 300, 0});
    MotionActor* attached = Actor("attached", Vector3{300, 300, 0}, kSolidMover);
    // The position becomes relative to the parent, so it is zeroed to put the child on the parent.
    // The move of 50 then takes it to 350 in the world, past the wall at 330, with no contact.
    attached->SetParent(parent);
    attached->transform.position = Vector3{};
    attached->UpdateTransform();
    Move(attached, Vector3{50, 0, 0});
    EXPECT_EQ(attached->transform.position.x, 50.0f);

    MotionActor* still = Actor("still", Vector3{300, 500, 0}, kSolidMover);
    // A move this small is dropped whole: the position stays at exactly 300 and does not creep.
    Move(still, Vector3{0.0005f, 0, 0});
    EXPECT_EQ(still->transform.position.x, 300.0f);

    MotionActor* ghost = Actor("ghost", Vector3{300, 300, 0}, kSolidMover);
    // Without this change the wall would stop it, since the flags are those of a mover that
    // collides; with it the full 60 is made.
    ghost->colliderKind = 1;
    Move(ghost, Vector3{60, 0, 0});
    EXPECT_EQ(ghost->transform.position.x, 360.0f);
    (void)wall;
}

// The near face of the wall is at 399 and the runner's radius is 10, so its centre may get to 389;
// without a wall it would end at 430. The part of the motion along the wall is kept, so y goes on
// growing.
TEST_F(StageUpdateFixture, FastActorSlidesAlongAWallInsteadOfPassing)
{
    Wall("wall", Vector3{400, 300, 0}, 1, 200);
    MotionActor* runner = Actor("runner", Vector3{370, 300, 0}, kSolidMover);
    runner->velocity = Vector3{600, 300, 0};
    Move(runner, Vector3{60, 30, 0});
    EXPECT_LT(runner->transform.position.x, 400.0f - 1.0f - 10.0f + 0.01f);
    EXPECT_GT(runner->transform.position.y, 300.0f);
    // Against a wall the speed into it is removed and not reflected, although the restitution is
    // 0.5. A static cylinder makes a body bounce.
    EXPECT_NEAR(runner->velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(runner->velocity.y, 300.0f, 1e-3f);
    ASSERT_FALSE(frame.contacts.empty());
    // For a wall the normal points from the mover into the wall, so +1 when it is met from the
    // left.
    EXPECT_NEAR(frame.contacts[0].normal.x, 1.0f, 1e-4f);
    // Both sides hear of the contact, the mover first.
    EXPECT_EQ(Filter("collision:"), (std::vector<std::string>{"collision:runner", "collision:wall"}));
}

// The wall is one unit thick. At the three speeds a step covers about 10, 100 and 1000 units, so a
// check of the end position alone would miss the wall at the higher two.
TEST_F(StageUpdateFixture, NoTunnellingThroughAThinWallAtTheLongestStep)
{
    Wall("wall", Vector3{600, 300, 0}, 0.5f, 200);
    for (float speed : {300.0f, 3000.0f, 30000.0f})
    {
        MotionActor* bullet = Actor("fast", Vector3{560, 300, 0}, kSolidMover);
        bullet->radius = 2.0f;
        bullet->velocity = Vector3{speed, 0, 0};
        // Just under the limit, so that the frame runs as one sub-step of nearly the greatest
        // length and is not split.
        stage.Update(kStageMaximumSubStep * 0.999f);
        EXPECT_LT(bullet->transform.position.x, 600.0f) << speed;
        // Removed so that the next bullet, which starts at the same place, does not meet it.
        stage.DeleteStageObject(bullet);
    }
}

// The shot sweeps from 250 to 350 across a target at 300, so only a test along the path can find
// the hit.
TEST_F(StageUpdateFixture, ProjectileHitsDealDamageShareMomentumAndEnd)
{
    MotionActor* target = Actor("target", Vector3{300, 300, 0}, STAGE_ACTOR_FLAG_SOLID);
    MotionActor* shot =
        Actor("shot", Vector3{250, 300, 0}, STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_PROJECTILE);
    shot->mass = 100.0f;
    shot->damage = 25.0f;
    shot->velocity = Vector3{1000, 0, 0};
    Move(shot, Vector3{100, 0, 0});
    EXPECT_EQ(target->hitPoints, 75.0f);
    ASSERT_EQ(frame.damage.size(), 1u);
    EXPECT_EQ(frame.damage[0].type, 1);
    // The momentum of the shot is shared over both masses: 100 x 1000 / (100 + 100) = 500.
    EXPECT_FLOAT_EQ(target->velocity.x, 500.0f);
    EXPECT_EQ(shot->lifeState, STAGE_ACTOR_DYING);
    EXPECT_EQ(Filter("hit:"), std::vector<std::string>{"hit:target"});

    // A projectile the brain keeps flies on from where it was.
    MotionActor* pierce =
        Actor("pierce", Vector3{250, 310, 0}, STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_PROJECTILE);
    pierce->hitTargetAnswer = true;
    pierce->damage = 5.0f;
    Move(pierce, Vector3{100, 0, 0});
    EXPECT_EQ(target->hitPoints, 70.0f);
    // The whole move of 100 is made: the hit costs the target 5 points but does not shorten the
    // flight.
    EXPECT_FLOAT_EQ(pierce->transform.position.x, 350.0f);
    EXPECT_EQ(pierce->lifeState, STAGE_ACTOR_LIVING);
}

// A creature's column stands on its position: a shot at chest height hits it, one over its head does not.
TEST_F(StageUpdateFixture, ProjectileHeightIsMeasuredAgainstTheTargetsColumn)
{
    struct Case
    {
        float shotZ;
        bool hits;
    };
    // The target fills z from 0 to -36 and a shot reaches 10 up from its own z. At -34 the shot
    // spans -34 to -44 and overlaps by 2, so it hits; at -60 it spans -60 to -70 and clears the
    // head.
    const Case cases[] = {{-24.0f, true}, {-34.0f, true}, {-6.0f, true}, {-60.0f, false}};
    float y = 300.0f;
    for (const Case& c : cases)
    {
        MotionActor* target = Actor("target", Vector3{300, y, 0}, STAGE_ACTOR_FLAG_SOLID);
        target->height = 36.0f;
        target->radius = 20.0f;
        // Actor computed the bounds from the default sizes, so they must be computed again after
        // the change.
        target->UpdateBounds();
        MotionActor* shot =
            Actor("shot", Vector3{250, y, c.shotZ}, STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_PROJECTILE);
        shot->radius = 5.0f;
        shot->height = 10.0f;
        shot->damage = 10.0f;
        shot->UpdateBounds();
        Move(shot, Vector3{100, 0, 0});
        EXPECT_EQ(target->hitPoints, c.hits ? 90.0f : 100.0f) << c.shotZ;
        // Gives each case a lane of its own, since the targets and shots of earlier cases stay on
        // the stage.
        y += 100.0f;
    }
}

// Heights are compared between colliders: a model far taller than the target's collider (or than the shot's)
// does not lift it out of the shot's way.
TEST_F(StageUpdateFixture, ProjectileHeightIsMeasuredBetweenCollidersNotModels)
{
    struct Case
    {
        float targetModel;
        float shotModel;
    };
    // The colliders are the same in the four cases: the target spans 0 to -28 and the shot -18 to
    // -28, so the shot must hit. Only the bounding centres change: a target model of 120 lifts its
    // centre from -14 to -60, and a shot model of 60 lifts the shot's from -23 to -48.
    const Case cases[] = {{0.0f, 0.0f}, {120.0f, 0.0f}, {0.0f, 60.0f}, {120.0f, 60.0f}};
    float y = 300.0f;
    for (const Case& c : cases)
    {
        MotionActor* target = Actor("target", Vector3{300, y, 0}, STAGE_ACTOR_FLAG_SOLID);
        target->height = 28.0f;
        target->radius = 14.0f;
        target->modelHeight = c.targetModel;
        target->UpdateBounds();
        MotionActor* shot =
            Actor("shot", Vector3{250, y, -18.0f}, STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_PROJECTILE);
        shot->radius = 5.0f;
        shot->height = 10.0f;
        shot->modelHeight = c.shotModel;
        shot->damage = 10.0f;
        shot->UpdateBounds();
        Move(shot, Vector3{100, 0, 0});
        EXPECT_EQ(target->hitPoints, 90.0f) << c.targetModel << " " << c.shotModel;
        y += 100.0f;
    }
}

TEST_F(StageUpdateFixture, ProjectilesSpareTheirOwnerAndEachOther)
{
    MotionActor* owner = Actor("owner", Vector3{300, 300, 0}, STAGE_ACTOR_FLAG_SOLID);
    MotionActor* shot =
        Actor("shot", Vector3{250, 300, 0}, STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_PROJECTILE);
    // With this link the shot passes over the actor that fired it, although their colliders
    // overlap on the way.
    shot->owner.Set(owner);
    shot->damage = 25.0f;
    Move(shot, Vector3{100, 0, 0});
    EXPECT_EQ(owner->hitPoints, 100.0f);

    MotionActor* other =
        Actor("other", Vector3{350, 500, 0}, STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_PROJECTILE);
    MotionActor* crossing =
        Actor("crossing", Vector3{300, 500, 0}, STAGE_ACTOR_FLAG_SOLID | STAGE_ACTOR_FLAG_PROJECTILE);
    // The path from 300 to 400 runs straight through the other projectile at 350. Reaching exactly
    // 400 shows that it was not stopped either.
    Move(crossing, Vector3{100, 0, 0});
    EXPECT_FLOAT_EQ(crossing->transform.position.x, 400.0f);
    EXPECT_EQ(other->lifeState, STAGE_ACTOR_LIVING);
    EXPECT_TRUE(frame.damage.empty());
}

TEST(StagePositionalSoundTest, VolumeFallsFromFullToSilentAndPanIsClamped)
{
    const float w = 1000.0f;
    EXPECT_FLOAT_EQ(StagePositionalVolume(0.0f, w, 0.8f), 0.8f);
    EXPECT_FLOAT_EQ(StagePositionalVolume(0.6f * w, w, 1.0f), 1.0f);
    EXPECT_NEAR(StagePositionalVolume(0.9f * w, w, 1.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(StagePositionalVolume(1.2f * w, w, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(StagePositionalVolume(0.0f, w, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(StagePositionalVolume(0.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(StagePositionalPan(500.0f, w), 0.25f);
    EXPECT_FLOAT_EQ(StagePositionalPan(-5000.0f, w), -0.45f);
}

// Three calls but two changes: the second call finds the stage paused already and must not reach
// the objects.
TEST_F(StageUpdateFixture, PausingTellsObjectsOnlyOfAChange)
{
    RecordingSource* source =
        static_cast<RecordingSource*>(stage.CreateStageObject(SO_KIND_SOUND_SOURCE, Vector3{}));
    ASSERT_NE(source, nullptr);
    stage.SetPaused(true);
    stage.SetPaused(true);
    stage.SetPaused(false);
    EXPECT_EQ(source->pauses, 2);
}

namespace
{
// Switches one engine setting for the test's life and back on afterwards.
class SettingOff
{
  public:
    // Declares the engine settings only when this one is missing, so the class works whether or
    // not an earlier test has declared them.
    explicit SettingOff(int setting) : setting(setting)
    {
        if (GetEmberlineCore().GetSetting(setting) == nullptr)
        {
            GetEmberlineCore().DeclareEngineSettings();
        }
        Value()->value = false;
    }
    // Sets true and not a remembered value, so it suits only settings that are on by default.
    ~SettingOff() { Value()->value = true; }

  private:
    // The cast is unchecked, so the setting must be a boolean one. It is looked up on each use and
    // no pointer is kept.
    KeyValueBoolean* Value() { return static_cast<KeyValueBoolean*>(GetEmberlineCore().GetSetting(setting)); }
    int setting;
};
} // namespace

// The inner blocks end the life of each SettingOff, so one setting is back on before the next goes
// off.
TEST_F(StageUpdateFixture, EngineSettingsSwitchPartsOfTheFrameOff)
{
    MotionActor* a = Actor("a", Vector3{100, 100, 0});
    {
        SettingOff off(SETTING_ENABLED_UPDATE);
        stage.Update(0.1f);
        // The whole frame is skipped: not even the script's update hook runs.
        EXPECT_TRUE(services.updates.empty());
    }
    {
        SettingOff off(SETTING_ENABLED_AI);
        stage.Update(1.0f / 60.0f);
        EXPECT_TRUE(Filter("think:").empty());
        // Switching off the brain stops the thinking and leaves the move phase running.
        EXPECT_EQ(Filter("move:").size(), 1u);
    }
    {
        SettingOff off(SETTING_ENABLED_AWAKE_OPTIMIZATIONS);
        // Far beyond the grace of 4000 ms, so the actor would fall asleep if the setting were on.
        a->awakeUntil = -100000;
        stage.UpdateActors(0.0f);
        EXPECT_TRUE(actors.slept.empty());
    }
    {
        SettingOff off(SETTING_ENABLED_COLLISIONS);
        Wall("wall", Vector3{400, 300, 0}, 1, 200);
        MotionActor* runner = Actor("runner", Vector3{370, 300, 0}, kSolidMover);
        Move(runner, Vector3{60, 0, 0});
        // The sliding test with the same wall and start stops short of 389; here the full 60 is
        // made.
        EXPECT_FLOAT_EQ(runner->transform.position.x, 430.0f) << "only the ground counts";
    }
}

// Three ways for two bodies to meet: a static one makes the mover bounce, a movable one is handed
// to PushApart, and a friend is passed over.
TEST_F(StageUpdateFixture, BodiesBounceOffStaticPillarsAndPushMovingOnesApart)
{
    MotionActor* pillar =
        Actor("pillar", Vector3{300, 300, 0}, STAGE_ACTOR_FLAG_STATIC | STAGE_ACTOR_FLAG_SOLID);
    MotionActor* body = Actor("body", Vector3{250, 300, 0}, STAGE_ACTOR_FLAG_SOLID);
    body->velocity = Vector3{1000, 0, 0};
    Move(body, Vector3{100, 0, 0});
    // Placed on the pillar's circle on the side it came from, 0.1 off, its velocity reflected and damped.
    EXPECT_NEAR(body->transform.position.x, 290.0f - 0.1f, 1e-3f);
    EXPECT_FLOAT_EQ(body->velocity.x, -500.0f);
    EXPECT_EQ(Filter("collision:"), (std::vector<std::string>{"collision:body", "collision:pillar"}));
    // One contact for each of the two that are told, the mover's first. Its normal is -1, from the
    // pillar back to the body, the other way round from a box wall's.
    ASSERT_EQ(frame.contacts.size(), 2u);
    EXPECT_TRUE(frame.contacts[0].resolve);
    EXPECT_NEAR(frame.contacts[0].normal.x, -1.0f, 1e-5f);
    (void)pillar;

    MotionActor* walker = Actor("walker", Vector3{250, 500, 0}, STAGE_ACTOR_FLAG_SOLID);
    Actor("other", Vector3{300, 500, 0}, STAGE_ACTOR_FLAG_SOLID);
    Move(walker, Vector3{40, 0, 0});
    // The stage only asks for the push and leaves the separating to the frame services, which log
    // it here; so the walker ends on its full move.
    EXPECT_EQ(Filter("apart:"), std::vector<std::string>{"apart:walker,other"});
    EXPECT_FLOAT_EQ(walker->transform.position.x, 290.0f) << "no contact is resolved";

    // Of a side: a friend in the way is left be, a foe beside it pushed apart.
    frame.log.clear();
    MotionActor* member = Actor("member", Vector3{250, 700, 0}, STAGE_ACTOR_FLAG_SOLID);
    MotionActor* friendly = Actor("friend", Vector3{300, 700, 0}, STAGE_ACTOR_FLAG_SOLID);
    MotionActor* foe = Actor("foe", Vector3{300, 720, 0}, STAGE_ACTOR_FLAG_SOLID);
    member->side = friendly->side = 1;
    foe->side = 2;
    Move(member, Vector3{40, 0, 0});
    std::vector<std::string> apart = Filter("apart:");
    // The two entries are looked up one by one, so neither their order nor other pairs can decide
    // the result.
    EXPECT_NE(std::find(apart.begin(), apart.end(), "apart:member,foe"), apart.end());
    EXPECT_EQ(std::find(apart.begin(), apart.end(), "apart:member,friend"), apart.end());
}

TEST_F(StageUpdateFixture, AnActorThrownByWhatItMeetsIsPlacedWhereItLands)
{
    // Whatever the brain does on hearing of a contact that the move does not resolve itself, the update
    // leaves the world matrix and the bounds where the actor ends up, not where the move had placed it.
    struct Case
    {
        const char* event;
        Vector3 from;
        Vector3 velocity;
    };
    // In a step of 0.1 the first actor moves 24 towards the other body; the second falls 6 from z
    // -1 and so goes through the ground.
    const Case cases[] = {
        {"apart", Vector3{250, 500, 0}, Vector3{240, 0, 0}},  // into another body
        {"ground", Vector3{300, 700, -1}, Vector3{30, 0, 60}}, // falling onto the ground
    };
    Actor("other", Vector3{300, 500, 0}, STAGE_ACTOR_FLAG_SOLID);
    for (const Case& c : cases)
    {
        MotionActor* thrown = Actor("thrown", c.from, STAGE_ACTOR_FLAG_SOLID);
        thrown->velocity = c.velocity;
        frame.knocked = thrown;
        frame.knockOn = c.event;
        // Far from both starting points, so a matrix or bounds left over from the move cannot pass
        // for the right one.
        frame.knockTo = Vector3{900, 900, 0};
        frame.log.clear();
        stage.UpdateActor(thrown, 0.1f);
        // Makes sure that the event took place; without it the throw would not have been tried at
        // all.
        EXPECT_FALSE(Filter(std::string(c.event) + ":thrown").empty()) << c.event;
        EXPECT_FLOAT_EQ(thrown->transform.worldPosition.x, 900.0f) << c.event;
        EXPECT_FLOAT_EQ(thrown->transform.worldPosition.y, 900.0f) << c.event;
        EXPECT_FLOAT_EQ(thrown->bounds.center.x, 900.0f) << c.event;
        // The landing place plus the radius of 10: the box has followed as well as the centre.
        EXPECT_FLOAT_EQ(thrown->bounds.boxMax.y, 910.0f) << c.event;
        // Removed so that the next case does not meet it; the standing body is shared by both.
        stage.DeleteStageObject(thrown);
    }
}

// While an animation plays, the progress is the time played over the length, 1 / 2 = 0.5, and the
// step of 0.01 does not enter into it.
TEST_F(StageUpdateFixture, ADeathAnimationPacesTheDyingActor)
{
    MotionActor* a = Actor("a", Vector3{100, 100, 0});
    stage.KillActor(a);
    frame.deathLength = 2.0f;
    frame.deathPlayed = 1.0f;
    stage.UpdateActor(a, 0.01f);
    EXPECT_FLOAT_EQ(a->progress, 0.5f);
    EXPECT_TRUE(a->IsLive());
    // An animation too short to measure counts as none.
    frame.deathLength = 0.005f;
    stage.UpdateActor(a, 0.01f);
    EXPECT_FALSE(a->IsLive());

    MotionActor* b = Actor("b", Vector3{200, 100, 0});
    stage.KillActor(b);
    frame.deathLength = 2.0f;
    // More than the length, as when the last step overshoots the end; 2.5 of 2 must count as
    // finished and not wait for an exact match.
    frame.deathPlayed = 2.5f;
    stage.UpdateActor(b, 0.01f);
    EXPECT_FALSE(b->IsLive()) << "played through: finished at once";
}

// The bullet would reach 1060 in one move, far behind the wall at 600.
TEST_F(StageUpdateFixture, HugeMovesStopAtWallsAndWedgedActorsEndTheirSweep)
{
    Wall("wall", Vector3{600, 300, 0}, 0.5f, 200);
    MotionActor* bullet = Actor("bullet", Vector3{560, 300, 0}, kSolidMover);
    bullet->radius = 2.0f;
    Move(bullet, Vector3{500, 0, 0});
    EXPECT_LT(bullet->transform.position.x, 600.0f);
    // A move of nothing must not let the actor slip through the wall it rests against.
    Move(bullet, Vector3{0, 0, 0});
    EXPECT_LT(bullet->transform.position.x, 600.0f);

    // Between two walls closer than its width: the sweep gives up after five restarts.
    Wall("left", Vector3{200, 800, 0}, 1, 300);
    Wall("right", Vector3{226, 800, 0}, 1, 300);
    MotionActor* stuck = Actor("stuck", Vector3{213, 800, 0}, kSolidMover);
    // The gap between the faces at 201 and 225 is 24 wide and the actor is 30, so it overlaps each
    // wall by 3 and leaving one pushes it into the other.
    stuck->radius = 15.0f;
    stuck->velocity = Vector3{0, 600, 0};
    Move(stuck, Vector3{0, 20, 0});
    EXPECT_TRUE(std::isfinite(stuck->transform.position.x));
    // Loose limits on purpose: where the actor ends in the gap is open, as long as it is not
    // thrown out past the walls.
    EXPECT_GT(stuck->transform.position.x, 190.0f);
    EXPECT_LT(stuck->transform.position.x, 236.0f);
    EXPECT_EQ(stuck->velocity.y, 0.0f) << "stopped from the third collision on";
}
