// The world's particle emitter over its own particle system on a real stage: emits land where the object is,
// local-space particles follow it, and particles collide with the stage's ground through the world's hooks.
#include <vector>

#include "WorldQueryTestSupport.h"
#include "cv/Bitmap.h"
#include "content/ParticleSystem.h"
#include "world/SOParticleEmitter.h"
#include "world/StageRenderer.h"

namespace
{
// Drives emitters on a real stage step by step and checks where their particles end up: in the
// pools, as drawn quads or in a render queue. The fixture builds one effect whose particles stand
// still and live 5 s, so counts and positions can be worked out by hand. A test creates an
// emitter, gives it the effect, updates it to emit and then inspects or draws the particles. The
// last test swaps the hook that records quads here for the world's own.
std::vector<ParticleVertex> g_quads;

class EmitterStageTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        ParticleEffectManager::GetInstance()->Shutdown();
        WorldQueryFixture::SetUp();
        SOParticleEmitter_InstallParticleHooks();
        // Copied after the install, so only the drawing is replaced and the world's other hooks,
        // such as ground collision, stay in use.
        ParticleWorldHooks hooks = Particle_GetWorldHooks();
        hooks.drawQuad = [](void*, cv_bitmap_t*, const ParticleVertex* v, int, float)
        { g_quads.insert(g_quads.end(), v, v + 4); };
        Particle_SetWorldHooks(&hooks);
        g_quads.clear();
        bitmap.width = bitmap.height = 4;
        effect = ParticleEffectManager::GetInstance()->CreateEffect("effects/stage.xml");
        component = (*effect->lists[0])[0];
        component->bitmaps->entries.Add(ParticleEffectParameterList::Entry{String("b"), &bitmap});
        component->numberOfParticles->Parse("3");
        component->ageToDie->Parse("5");
        component->initialAge->Parse("0");
        component->gravityMultiplier->Parse("0");
        component->moveSpeed->Parse("0");
    }
    void TearDown() override
    {
        WorldQueryFixture::TearDown();
        // The hooks and the manager's effects are global and would carry over into the next test.
        Particle_SetWorldHooks(nullptr);
        ParticleEffectManager::GetInstance()->Shutdown();
    }
    SOParticleEmitter* Emitter(const Vector3& at)
    {
        SOParticleEmitter* e = dynamic_cast<SOParticleEmitter*>(stage.CreateParticleEmitter(at));
        EXPECT_NE(e, nullptr);
        return e;
    }

    cv_bitmap_t bitmap = {};
    ParticleEffect* effect = nullptr;
    ParticleEffectComponent* component = nullptr;
};
} // namespace

TEST_F(EmitterStageTest, EmitsAtTheObjectIntoItsOwnSizedPools)
{
    SOParticleEmitter* e = Emitter(Vector3{300, 200, -40});
    ASSERT_NE(e, nullptr);
    e->SetEffectAndInterval(effect, 0.5f);
    ParticleSystem& s = e->GetParticleSystem();
    ASSERT_NE(s.bitmapPool, nullptr);
    // The 11 is 5 / 0.5 = 10 emits within one life, plus one.
    EXPECT_EQ(s.bitmapPool->capacity, 3 * 11); // 3 a time, lives of 5 s at one emit per 0.5 s
    // 0.6 s passes the 0.5 s interval once, giving 3 particles; the later 0.5 s makes 1.1 s in
    // all, a second emit and 6.
    e->Update(0.6f);
    ASSERT_EQ(s.GetLiveCount(), 3);
    for (Particle* p = s.bitmapPool->liveHead; p; p = p->next)
    {
        EXPECT_FLOAT_EQ(p->position.x, 300);
        EXPECT_FLOAT_EQ(p->position.y, 200);
    }
    EXPECT_GE(e->GetCore().visible_radius, 10);

    stage.SetObjectPosition(e, Vector3{600, 200, -40});
    e->Update(0.5f);
    EXPECT_EQ(s.GetLiveCount(), 6);
    // New particles go to the head of the live list, so the head shows the new place.
    EXPECT_FLOAT_EQ(s.bitmapPool->liveHead->position.x, 600);
    e->Release();
    EXPECT_EQ(s.GetLiveCount(), 0);
}

TEST_F(EmitterStageTest, LocalSpaceParticlesMoveWithTheObject)
{
    SOParticleEmitter* e = Emitter(Vector3{300, 200, -40});
    ASSERT_NE(e, nullptr);
    e->GetCore().local_space = true;
    e->SetEffectAndInterval(effect, 0.5f);
    e->Update(0.6f);
    e->Draw(nullptr);
    ASSERT_EQ(g_quads.size(), 12u);
    // Vertices 0 and 3 lie on opposite sides, so their mean is the quad's centre whatever its
    // size.
    float centre = (g_quads[0].x + g_quads[3].x) / 2;
    EXPECT_NEAR(centre, 300, 1e-3);

    stage.SetObjectPosition(e, Vector3{500, 200, -40});
    g_quads.clear();
    // No update since the move: the object's position is applied while drawing.
    e->Draw(nullptr);
    ASSERT_EQ(g_quads.size(), 12u);
    centre = (g_quads[0].x + g_quads[3].x) / 2;
    EXPECT_NEAR(centre, 500, 1e-3);
}

TEST_F(EmitterStageTest, ParticlesBounceOffTheStageGround)
{
    SOParticleEmitter* e = Emitter(Vector3{300, 200, 0});
    ASSERT_NE(e, nullptr);
    component->collideToGround->Parse("true");
    e->SetEffectAndInterval(effect, 0.5f);
    e->Update(0.6f);
    ParticleSystem& s = e->GetParticleSystem();
    ASSERT_EQ(s.GetLiveCount(), 3);
    float h = stage.GetGroundHeightAtPosition(300, 200);
    Particle* p = s.bitmapPool->liveHead;
    // Z grows downwards, so this is 1 above the ground. At speed 100, 0.1 s would carry the
    // particle to h + 9; the collision puts it back just above the ground and turns it upwards.
    p->position.z = h - 1;
    p->velocity = Vector3{0, 0, 100};
    s.Update(0.1f);
    EXPECT_FLOAT_EQ(p->position.z, h - 0.01f);
    EXPECT_LT(p->velocity.z, 0);
}

TEST_F(EmitterStageTest, BitmapParticlesFillTheRenderQueueOfTheirHeight)
{
    SOParticleEmitter_InstallParticleHooks(); // the world's own drawing hooks
    SOParticleEmitter* e = Emitter(Vector3{300, 200, -40});
    ASSERT_NE(e, nullptr);
    component->blendMode->Parse("ADDITIVE");
    e->SetEffectAndInterval(effect, 0.5f);
    e->Update(0.6f);
    StageRenderer renderer(&stage);
    StageRenderContext* context = renderer.GetContext();
    context->renderer = &renderer;
    e->Draw(context);
    RenderQueue* queue = renderer.GetRenderQueueForHeight(-40);
    // Three quads with the same bitmap and blend mode share one bucket.
    ASSERT_EQ(queue->GetNumberOfBuckets(2), 1);
    RenderQueueBucket* bucket = queue->GetBucket(2, 0);
    EXPECT_EQ(bucket->bitmap, &bitmap);
    ASSERT_EQ(bucket->items.Count(), 3);
    EXPECT_FLOAT_EQ((bucket->items[0].v[0].x + bucket->items[0].v[3].x) / 2, 300);
    // The queue of another height stays empty, so the emitter's z chose the queue.
    EXPECT_EQ(renderer.GetRenderQueueForHeight(-200)->GetNumberOfBuckets(2), 0);
    renderer.ReleaseResources();
}
