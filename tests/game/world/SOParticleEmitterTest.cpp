// The stage's particle emitter object: its pool class, placement from the transform, the object slots
// driving the emitter core, bounds and refiling, and the editor's replay.
#include "WorldQueryTestSupport.h"
#include "content/ParticleEffect.h"
#include "world/SOParticleEmitter.h"

namespace
{
// Records what the core asks of its particles; the particles reach `reach` units from any point.
class RecordingEmitter : public SOParticleEmitter
{
  public:
    // Runs when a pooled emitter is handed out again. The records are cleared after the base call,
    // so whatever that call notes here is wiped too and the next user starts from zero.
    void Reset() override
    {
        SOParticleEmitter::Reset();
        steps.clear();
        resizes = 0;
        clears = 0;
        reach = 0.0f;
    }

    std::vector<float> steps;
    int resizes = 0;
    int clears = 0;
    float reach = 0.0f;

  protected:
    void ResizePools(ParticleEffect*, float) override { ++resizes; }
    void UpdateParticles(float dt) override { steps.push_back(dt); }
    void ClearParticles() override { ++clears; }
    // Ignores the point it is given. A test sets reach and so decides the visible radius and the
    // bounds.
    float GetMaxDistance(const float*) const override { return reach; }
};

class EmitterTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        ParticleEffectManager::GetInstance()->Shutdown();
        // The class has to be set before the base SetUp prepares the pools, since Emitter() casts
        // to RecordingEmitter without a check.
        StageObjectPool::SetKindClass(SO_KIND_PARTICLE_EMITTER, &MakeStageObjectBlock<RecordingEmitter>);
        WorldQueryFixture::SetUp();
        effect = ParticleEffectManager::GetInstance()->CreateEffect("effects/e.xml");
    }
    void TearDown() override
    {
        // The stage goes first, because its emitters point at effects that belong to the manager
        // shut down last.
        WorldQueryFixture::TearDown();
        StageObjectPool::SetKindClass(SO_KIND_PARTICLE_EMITTER, nullptr);
        ParticleEffectManager::GetInstance()->Shutdown();
    }
    RecordingEmitter* Emitter(const Vector3& at)
    {
        return static_cast<RecordingEmitter*>(stage.CreateParticleEmitter(at));
    }

    // Owned by the effect manager, not by the fixture.
    ParticleEffect* effect = nullptr;
};
} // namespace

// Uses no fixture, because EmitterTest puts its own class in place of the one checked here.
// Setting a null class brings the default back, and registering again changes nothing.
TEST(SOParticleEmitterPool, TheWorldsEmitterClassIsTheDefault)
{
    StageObjectBlockFactory world = &MakeStageObjectBlock<SOParticleEmitter>;
    EXPECT_EQ(StageObjectPool::GetKindClass(SO_KIND_PARTICLE_EMITTER), world);
    StageObjectPool::SetKindClass(SO_KIND_PARTICLE_EMITTER, nullptr);
    EXPECT_EQ(StageObjectPool::GetKindClass(SO_KIND_PARTICLE_EMITTER), world);
    SOParticleEmitter_Register();
    EXPECT_EQ(StageObjectPool::GetKindClass(SO_KIND_PARTICLE_EMITTER), world);

    StageObjectPool::SetSize(SO_KIND_PARTICLE_EMITTER, 4);
    // A pool of its own, so the global one is not touched. Only the size setting is shared, and it
    // is put back at the end.
    StageObjectPool pool;
    pool.Init();
    StageObject* object = pool.Allocate(SO_KIND_PARTICLE_EMITTER);
    ASSERT_NE(object, nullptr);
    SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(object);
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->IsType(SO_KIND_PARTICLE_EMITTER));
    EXPECT_EQ(emitter->GetCore().emit_interval, 0.5f);
    pool.Free(object);
    pool.Destroy();
    StageObjectPool::SetSize(SO_KIND_PARTICLE_EMITTER,
                             StageObjectPool::GetDefaultSize(SO_KIND_PARTICLE_EMITTER));
}

TEST_F(EmitterTest, EmitsFromTheObjectsWorldPlacement)
{
    StageObject* holder = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    RecordingEmitter* emitter = Emitter(Vector3{10, 0, -5});
    ASSERT_TRUE(holder && emitter);
    emitter->SetParent(holder);
    emitter->transform.angles = Vector3{0.1f, 0.2f, 0.5f};
    // Scaling the holder comes last and brings the child up to date, along with the angles written
    // directly above. The emitter lands at 100 + 2 * 10 = 120 in x and 2 * -5 = -10 in z, while
    // its angles come through as they are.
    stage.SetObjectScale(holder, 2.0f);
    float at[3];
    float angles[3];
    float scale = 0.0f;
    emitter->GetCore().GetPlacement(at, angles, &scale);
    EXPECT_NEAR(at[0], 120.0f, 1e-3);
    EXPECT_NEAR(at[1], 100.0f, 1e-3);
    EXPECT_NEAR(at[2], -10.0f, 1e-3);
    EXPECT_FLOAT_EQ(angles[0], 0.1f);
    EXPECT_FLOAT_EQ(angles[2], 0.5f);
    EXPECT_FLOAT_EQ(scale, 2.0f);
}

TEST_F(EmitterTest, UpdatesEmitMoveTheParticlesAndRefileTheObject)
{
    RecordingEmitter* emitter = Emitter(Vector3{400, 400, 0});
    ASSERT_NE(emitter, nullptr);
    emitter->SetEffectAndInterval(effect, 0.5f);
    EXPECT_EQ(emitter->resizes, 1);
    emitter->reach = 35.0f;
    EXPECT_FALSE(emitter->IsInSpatialDatabase());
    emitter->Update(1.3f);
    // 1.3 s holds two whole intervals of 0.5 s, yet one update emits once. The particles still
    // move by the full 1.3 s in a single step.
    EXPECT_EQ(emitter->GetCore().emit_count, 1);
    ASSERT_EQ(emitter->steps.size(), 1u);
    EXPECT_FLOAT_EQ(emitter->steps[0], 1.3f);
    EXPECT_EQ(emitter->GetCore().visible_radius, 35.0f);
    EXPECT_EQ(emitter->bounds.radius, 35.0f);
    EXPECT_EQ(emitter->bounds.boxMax.x, 435.0f);
    EXPECT_TRUE(emitter->IsInSpatialDatabase());
    StageObject* found[8];
    // The circle ends 29 units from the emitter's centre, inside the reach of 35. The emitter is
    // therefore found by its bounds and not by its position.
    EXPECT_EQ(stage.QueryStageObjectsInRadius(found, 8, 1u << SO_KIND_PARTICLE_EMITTER, 430, 400, 1), 1);

    // With a limit of three emits it goes on moving its particles only.
    emitter->GetCore().number_of_times_to_emit = 3;
    for (int i = 0; i < 10; ++i)
    {
        emitter->Update(0.5f);
    }
    // The emit from the first update counts towards the limit, so the ten updates add two more.
    // The steps go on regardless: 1 + 10 = 11.
    EXPECT_EQ(emitter->GetCore().emit_count, 3);
    EXPECT_EQ(emitter->steps.size(), 11u);
}

TEST_F(EmitterTest, ResetReleaseAndCopyGoThroughTheObjectSlots)
{
    RecordingEmitter* source = Emitter(Vector3{200, 200, 0});
    ASSERT_NE(source, nullptr);
    source->SetEffectAndInterval(effect, 0.25f);
    source->GetCore().local_space = true;
    source->GetCore().number_of_times_to_emit = 4;
    source->GetCore().particle_spawn_alpha = 0.5f;
    source->Update(0.3f);
    ASSERT_EQ(source->GetCore().emit_count, 1);

    RecordingEmitter* copy =
        static_cast<RecordingEmitter*>(stage.CloneStageObject(source, Vector3{600, 200, 0}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCore().effect, effect);
    EXPECT_EQ(copy->GetCore().emit_interval, 0.25f);
    EXPECT_TRUE(copy->GetCore().local_space);
    EXPECT_EQ(copy->GetCore().number_of_times_to_emit, 4);
    EXPECT_EQ(copy->GetCore().particle_spawn_alpha, 0.5f);
    // The settings are copied but the progress is not, so the copy starts its emits from the
    // beginning.
    EXPECT_EQ(copy->GetCore().emit_count, 0);
    EXPECT_NEAR(copy->transform.worldPosition.x, 600.0f, 1e-3);

    // Deleting releases the object (its particles go) and the next user gets a reset emitter.
    stage.DeleteStageObject(source);
    // The pool keeps the object's memory after deletion, so the old pointer can still be read. The
    // count also shows that the object is not reset until it is handed out again.
    EXPECT_EQ(source->clears, 1);
    RecordingEmitter* next = Emitter(Vector3{});
    // The new emitter must be the very object just freed. Otherwise the checks below would look at
    // one that never held other settings.
    ASSERT_EQ(next, source);
    EXPECT_EQ(next->GetCore().effect, nullptr);
    EXPECT_EQ(next->GetCore().emit_interval, 0.5f);
    EXPECT_FALSE(next->GetCore().local_space);
    EXPECT_EQ(next->GetCore().emit_count, 0);
}

TEST_F(EmitterTest, MovingAnEmitterWhileEditingReplaysTenSeconds)
{
    RecordingEmitter* emitter = Emitter(Vector3{300, 300, 0});
    ASSERT_NE(emitter, nullptr);
    emitter->SetEffectAndInterval(effect, 0.5f);
    stage.SetObjectPosition(emitter, Vector3{310, 300, 0});
    // Outside the editor a move does not replay anything.
    EXPECT_TRUE(emitter->steps.empty());
    stage.editing = true;
    stage.SetObjectPosition(emitter, Vector3{320, 300, 0});
    // Ten seconds of 0.05 s sub-steps (the interval is above 0.1 s): 200 steps and 20 emits.
    EXPECT_EQ(emitter->steps.size(), 200u);
    EXPECT_EQ(emitter->clears, 1);
    // One emit comes every ten sub-steps, so 200 give 20. Adding 0.05 in floats can push an emit
    // over the edge of a step, hence the tolerance of 1.
    EXPECT_NEAR(emitter->GetCore().emit_count, 20, 1);
    stage.editing = false;
}

TEST_F(EmitterTest, LocalSpaceEmittersAreFiledWithTheMovingActors)
{
    RecordingEmitter* trail = Emitter(Vector3{500, 500, 0});
    RecordingEmitter* fountain = Emitter(Vector3{700, 500, 0});
    ASSERT_TRUE(trail && fountain);
    trail->GetCore().local_space = true;
    // The flag was set directly, so the object is moved to where it already stands to have it
    // filed again.
    stage.SetObjectPosition(trail, trail->transform.position);
    stage.SetObjectPosition(fountain, fountain->transform.position);
    auto* index = dynamic_cast<SpatialDatabaseImplementation*>(SpatialDatabase::Of(&stage));
    ASSERT_NE(index, nullptr);
    auto* trailNode = static_cast<SpatialDatabaseNode*>(trail->spatialDatabaseEntry);
    auto* fountainNode = static_cast<SpatialDatabaseNode*>(fountain->spatialDatabaseEntry);
    ASSERT_TRUE(trailNode && fountainNode);
    // The local-space emitter sits in a bucket of grid 0, the other one in a node that is not a
    // bucket.
    EXPECT_TRUE(trailNode->isBucket);
    EXPECT_EQ(trailNode->grid, 0);
    EXPECT_FALSE(fountainNode->isBucket);
}
