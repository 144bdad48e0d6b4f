// Particle systems: pools, the step, emission from components and drawing through recorded hooks.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "content/ParticleSystem.h"

namespace
{
// Collects what the hooks receive and also steers them: ground and hitActor decide what the height
// query and the raycast answer.
struct Recorder
{
    struct Quad
    {
        ParticleVertex v[4];
        int blend;
    };
    std::vector<Quad> quads;
    std::vector<std::string> texts;
    int groundDecals = 0;
    int actorDecals = 0;
    int raycasts = 0;
    int sounds = 0;
    // A greater z is lower in these tests, so this ground lies far below anything a particle
    // reaches.
    float ground = 1e9f;
    bool hitActor = false;
};
// The hooks are lambdas without captures and reach the recorder through this pointer, so it has to
// be set before the first hook runs.
Recorder* g_rec = nullptr;

ParticleWorldHooks RecordingHooks()
{
    ParticleWorldHooks h = {};
    h.groundHeight = [](float, float) { return g_rec->ground; };
    h.raycast = [](const float*, const float* to, uint32_t, ParticleHit* hit)
    {
        ++g_rec->raycasts;
        if (!g_rec->hitActor)
        {
            return false;
        }
        hit->hit = true;
        // The hit lies at the end of the ray and its normal faces -x, against a particle flying
        // along +x. The other normal components are left as the caller set them.
        memcpy(hit->point, to, sizeof(hit->point));
        hit->normal[0] = -1;
        return true;
    };
    h.leaveGroundDecal = [](cv_bitmap_t*, const float*, const float*, float, float, int)
    { ++g_rec->groundDecals; };
    h.leaveActorDecal = [](const ParticleHit*, cv_bitmap_t*, const float*, const float*, const float*, bool,
                           float, int) { ++g_rec->actorDecals; };
    h.playSound = [](void*, const float*, void*, float, float) { ++g_rec->sounds; };
    h.drawQuad = [](void*, cv_bitmap_t*, const ParticleVertex* v, int blend, float)
    {
        Recorder::Quad q;
        // The vertices are copied because the pointer belongs to the caller and need not outlast
        // the call.
        memcpy(q.v, v, sizeof(q.v));
        q.blend = blend;
        g_rec->quads.push_back(q);
    };
    h.drawText = [](void*, const float*, float, float, cv_font_t*, const char* text, const float*, int)
    { g_rec->texts.push_back(text); };
    return h;
}

class ParticleSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_rec = &rec;
        ParticleWorldHooks h = RecordingHooks();
        Particle_SetWorldHooks(&h);
        // The uneven size of 16 x 8 lets the quad tests tell width from height.
        bitmap.width = 16;
        bitmap.height = 8;
        font.size = 20;
        srand(1);
    }
    void TearDown() override
    {
        // The hooks are taken out before g_rec becomes null, since they use it unchecked. The
        // manager is a single object shared by the tests, so each test shuts it down and puts the
        // detail level back to 0.
        Particle_SetWorldHooks(nullptr);
        g_rec = nullptr;
        ParticleEffectManager::GetInstance()->Shutdown();
        ParticleEffectManager::GetInstance()->SetDetailLevel(0);
    }
    Particle* Spawn(ParticleSystem& s, float life, uint32_t flags, Vector3 at = {}, Vector3 v = {})
    {
        return s.SpawnBitmapParticle(life, flags, &bitmap, at, v);
    }
    // A bitmap component with the given parameters ("key=value" pairs).
    ParticleEffectComponent* Component(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        auto* c = new ParticleEffectComponent();
        ParticleEffectParameterList* list = c->bitmaps;
        list->entries.Add(ParticleEffectParameterList::Entry{String("b"), &bitmap});
        list->is_set = true;
        for (auto& kv : values)
        {
            // An unknown key fails the test but does not end it: the ASSERT macros cannot be used
            // in a function that returns a value, so the pointer is checked again before use.
            ParticleEffectParameter* p = c->GetParameterByName(kv.first);
            EXPECT_NE(p, nullptr) << kv.first;
            if (p)
            {
                EXPECT_TRUE(p->Parse(kv.second)) << kv.first;
                p->is_set = true;
            }
        }
        // The fixture owns the component from here on and frees it after the test; callers must
        // not delete the returned pointer.
        components.emplace_back(c);
        return c;
    }

    Recorder rec;
    cv_bitmap_t bitmap = {};
    cv_font_t font = {};
    std::vector<std::unique_ptr<ParticleEffectComponent>> components;
};
} // namespace

TEST_F(ParticleSystemTest, PoolRunsOutAndReusesDeadSlots)
{
    ParticleSystem s(3, 0, 0);
    EXPECT_EQ(s.modelPool, nullptr);
    EXPECT_EQ(s.SpawnModelParticle(1, 0, (Model*)&bitmap, {}, {}), nullptr); // no pool: silently nothing
    for (int i = 0; i < 3; ++i)
    {
        // The lifetimes are 1, 2 and 3 seconds, so the step of 1.5 below ends just the first and
        // frees one slot for the next spawn.
        ASSERT_NE(Spawn(s, 1.0f + i, 0), nullptr);
    }
    EXPECT_EQ(Spawn(s, 1, 0), nullptr);
    EXPECT_EQ(s.SpawnBitmapParticle(1, 0, nullptr, {}, {}), nullptr);
    EXPECT_EQ(s.GetLiveCount(), 3);
    s.Update(1.5f); // the first (lifetime 1) dies
    EXPECT_EQ(s.GetLiveCount(), 2);
    EXPECT_NE(Spawn(s, 1, 0), nullptr);
    EXPECT_EQ(s.GetLiveCount(), 3);
    s.Clear();
    EXPECT_EQ(s.GetLiveCount(), 0);
    // After Clear the free list begins at the first slot again, whatever order the slots were used
    // in before.
    EXPECT_EQ(s.bitmapPool->freeHead, s.bitmapPool->GetAt(0));
}

TEST_F(ParticleSystemTest, PoolSizingKeepsOnlyALargerBitmapPool)
{
    ParticleSystem s;
    EXPECT_EQ(s.bitmapPool->capacity, 1024);
    ParticlePool* models = s.modelPool;
    // The sizes are for bitmaps, models and texts. The request for 100 bitmaps leaves the larger
    // pool of 1024 alone, the model pool gets its 256, and 0 removes the text pool.
    s.SetPoolSizes(100, 256, 0);
    EXPECT_EQ(s.bitmapPool->capacity, 1024);
    EXPECT_EQ(s.textPool, nullptr);
    EXPECT_EQ(s.modelPool->capacity, 256);
    (void)models;
    float lo[3], hi[3];
    // Without live particles the bounds collapse to the origin instead of keeping inverted start
    // values. The distance is then 1 as long as a pool exists, and 0 for a system without pools.
    s.GetBounds(lo, hi);
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(hi[2], 0);
    EXPECT_EQ(s.GetMaxDistance(Vector3{}), 1.0f);
    ParticleSystem none(0, 0, 0);
    EXPECT_EQ(none.GetMaxDistance(Vector3{}), 0.0f);
}

TEST_F(ParticleSystemTest, LifetimeUnbornAndFrameTimeEdges)
{
    ParticleSystem s(8, 0, 0);
    s.gravity = Vector3{};
    Particle* unborn = Spawn(s, 1, 0, {}, {10, 0, 0});
    // A negative age delays the birth: -0.25 becomes -0.05 after the step of 0.2 and 0.05 after
    // the further 0.1, which is when the particle first moves.
    unborn->age = -0.25f;
    Particle* immortal = Spawn(s, 1, PARTICLE_IMMORTAL);
    FloatCurve flat;
    flat.AddKey(0, 1);
    flat.AddKey(1, 1);
    immortal->alphaCurve = &flat;
    immortal->scaleCurve = &flat;
    // The immortal flag alone does not keep a particle: after the long step the one with flat
    // curves is left, while this one, whose alpha has run out, is gone.
    Particle* fading = Spawn(s, 1, PARTICLE_IMMORTAL); // default alpha curve ends at 0
    (void)fading;

    s.Update(0); // a paused frame changes nothing
    EXPECT_EQ(s.GetLiveCount(), 3);
    EXPECT_EQ(unborn->position.x, 0);
    s.Draw(nullptr);
    EXPECT_EQ(rec.quads.size(), 2u); // the unborn one is not drawn
    s.Update(0.2f);
    EXPECT_EQ(unborn->position.x, 0); // still unborn: neither moved nor drawn
    s.Update(0.1f);
    EXPECT_GT(unborn->position.x, 0);
    s.Update(1000.0f); // a huge step: every mortal particle dies at once
    EXPECT_EQ(s.GetLiveCount(), 1);
    EXPECT_EQ(s.bitmapPool->liveHead, immortal);
}

TEST_F(ParticleSystemTest, RestStopsAndGroundBounceDampsAndDecals)
{
    ParticleSystem s(8, 0, 0);
    s.gravity = Vector3{};
    Particle* resting = Spawn(s, 10, PARTICLE_COLLIDE_GROUND, {0, 0, 0}, {0.2f, 0.2f, 0});
    // With z growing downwards, the particle at z 0 is already 5 units under this ground. A ground
    // collision would move it, so an unchanged z shows that a resting particle skips the check.
    rec.ground = -5;
    s.Update(0.1f);
    EXPECT_EQ(resting->velocity.x, 0); // speed² 0.08 stops dead, no collision
    EXPECT_EQ(resting->position.z, 0);

    Particle* p =
        Spawn(s, 10, PARTICLE_COLLIDE_GROUND | PARTICLE_DECAL_ON_COLLISION, {0, 0, -10}, {100, 0, 200});
    p->restitution = 0.5f;
    p->angularVelocity = Vector3{0, 0, 4};
    p->decalBitmap = &bitmap;
    rec.ground = 0;
    // The step carries the particle from z -10 to 10, through the ground at 0. It is put back 0.01
    // above the ground, z speed 200 turns into -100, and restitution 0.5 also halves the sideways
    // speed and the spin.
    s.Update(0.1f);
    EXPECT_FLOAT_EQ(p->position.z, -0.01f);
    EXPECT_FLOAT_EQ(p->velocity.x, 50);
    EXPECT_FLOAT_EQ(p->velocity.z, -100);
    EXPECT_FLOAT_EQ(p->angularVelocity.z, 2);
    EXPECT_EQ(rec.groundDecals, 1);
}

TEST_F(ParticleSystemTest, DecalsOnDeathFollowTheFlagRules)
{
    struct Case
    {
        uint32_t flags;
        bool hitGround;
        int decals;
    };
    // A particle that dies of age leaves a decal if it collides with the ground, but not if it was
    // meant to die on collision and never hit anything. In that last combination the hit itself
    // has to be the cause of death.
    const Case cases[] = {
        {PARTICLE_DECAL_ON_DEATH | PARTICLE_COLLIDE_GROUND, false, 1},
        {PARTICLE_DECAL_ON_DEATH, false, 0},
        {PARTICLE_DECAL_ON_DEATH | PARTICLE_COLLIDE_GROUND | PARTICLE_DIE_ON_COLLISION, false, 0},
        {PARTICLE_DECAL_ON_DEATH | PARTICLE_COLLIDE_GROUND | PARTICLE_DIE_ON_COLLISION, true, 1},
    };
    for (const Case& k : cases)
    {
        rec.groundDecals = 0;
        ParticleSystem s(4, 0, 0);
        s.gravity = Vector3{};
        // With the ground at 0, the first step takes the particle from z -1 to 9 and so through
        // it; at 1e9 it meets nothing. The second step then exceeds the lifetime of 0.5 for any
        // particle still alive.
        rec.ground = k.hitGround ? 0 : 1e9f;
        Particle* p = Spawn(s, 0.5f, k.flags, {0, 0, -1}, {0, 0, 100});
        p->decalBitmap = &bitmap;
        s.Update(0.1f);
        s.Update(1.0f);
        EXPECT_EQ(s.GetLiveCount(), 0);
        EXPECT_EQ(rec.groundDecals, k.decals) << k.flags;
    }
}

TEST_F(ParticleSystemTest, CollisionHooksAreSkippedWhenMissing)
{
    ParticleSystem s(4, 0, 0);
    s.gravity = Vector3{};
    rec.hitActor = true;
    uint32_t flags =
        PARTICLE_COLLIDE_DYNAMIC_ACTORS | PARTICLE_DECAL_ON_COLLISION | PARTICLE_DIE_ON_COLLISION;
    Particle* p = Spawn(s, 10, flags, {}, {100, 0, 0});
    p->decalBitmap = &bitmap;
    // One step covers the whole chain: the ray hits, the decal is left and the particle dies.
    s.Update(0.1f);
    EXPECT_EQ(rec.raycasts, 1);
    EXPECT_EQ(rec.actorDecals, 1);
    EXPECT_EQ(s.GetLiveCount(), 0);

    // The flags are the same plus ground collision, but now there are no hooks. Update and Draw
    // have to run without them, the particle flies on, and the counters keep their values of 1
    // from the first half.
    Particle_SetWorldHooks(nullptr);
    p = Spawn(s, 10, flags | PARTICLE_COLLIDE_GROUND, {}, {100, 0, 0});
    p->decalBitmap = &bitmap;
    s.Update(0.1f);
    s.Draw(nullptr);
    EXPECT_EQ(s.GetLiveCount(), 1);
    EXPECT_EQ(rec.raycasts, 1);
    EXPECT_EQ(rec.actorDecals, 1);
}

TEST_F(ParticleSystemTest, ActorDecalNeedsVisibleAlpha)
{
    ParticleSystem s(4, 0, 0);
    // The flags are 0 and OnCollision is called directly, so the decal here depends on the decal
    // bitmap and the alpha, not on PARTICLE_DECAL_ON_COLLISION.
    Particle* p = Spawn(s, 1, 0);
    p->decalBitmap = &bitmap;
    ParticleHit hit;
    hit.normal[2] = -1;
    p->alpha = 0.001f;
    p->OnCollision(hit);
    EXPECT_EQ(rec.actorDecals, 0);
    p->alpha = 0.5f;
    p->OnCollision(hit);
    EXPECT_EQ(rec.actorDecals, 1);
}

TEST_F(ParticleSystemTest, CurvesEvaluateByTheirKeys)
{
    FloatCurve c;
    // A curve without keys gives 0 rather than reading a key that does not exist.
    EXPECT_EQ(ParticleCurve_Evaluate(&c, 0.5f), 0);
    c.AddKey(0.2f, 2);
    c.AddKey(0.6f, 4);
    // A negative time gives the value of the first key, unlike a time from 0 up to that key, which
    // gives 0.
    EXPECT_EQ(ParticleCurve_Evaluate(&c, -1), 2);
    EXPECT_EQ(ParticleCurve_Evaluate(&c, 0.1f), 0); // before every key
    // 0.4 lies halfway between the keys at 0.2 and 0.6, so the result is halfway between 2 and 4.
    // Past the last key its value holds.
    EXPECT_FLOAT_EQ(ParticleCurve_Evaluate(&c, 0.4f), 3);
    EXPECT_EQ(ParticleCurve_Evaluate(&c, 0.8f), 4);
    // The bytes are alpha, red, green and blue from the top. Green 0.5 * 255 = 127.5 is cut to
    // 127, which is 7F, and not rounded up.
    EXPECT_EQ(Particle_PackColor(1, 0.5f, 0, 1), 0xFFFF7F00u);
}

TEST_F(ParticleSystemTest, PackedColoursSaturateInsteadOfWrapping)
{
    struct Case
    {
        float r, g, b, a;
        uint32_t packed;
    };
    // The clamp has to come before the conversion, since casting a float that does not fit the
    // integer type is undefined in C++. Without a clamp, alpha 1.5 would be 382, and its low byte
    // is 126.
    const Case cases[] = {
        {1, 1, 1, 1.5f, 0xFFFFFFFFu},          // over-bright alpha stays opaque (not 126)
        {2, -0.5f, 0.5f, 1, 0xFFFF007Fu},      // red saturates, a negative green is 0
        {1e30f, -1e30f, 0, 0, 0x00FF0000u},    // values no integer holds
        {std::nanf(""), 0, 0, 1, 0xFF000000u}, // NaN counts as 0
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Particle_PackColor(c.r, c.g, c.b, c.a), c.packed) << c.r << " " << c.g << " " << c.a;
    }
}

TEST_F(ParticleSystemTest, BitmapModesBuildTheirQuads)
{
    ParticleSystem s(4, 0, 0);
    BitmapParticle* p = static_cast<BitmapParticle*>(Spawn(s, 1, 0, {100, 50, -3}));
    p->scaleCurve = nullptr;
    FloatCurve one;
    one.AddKey(0, 2);
    // The corners lie at 100 ± 16 and 50 ± 8, with vertex 0 at the low end of both axes and vertex
    // 3 at the high end; z is passed through.
    p->scaleCurve = &one; // h = 0.5 * 1 * 2 = 1: W = 16, H = 8
    p->BuildVertices();
    EXPECT_FLOAT_EQ(p->vertices[0].x, 84);
    EXPECT_FLOAT_EQ(p->vertices[0].y, 42);
    EXPECT_FLOAT_EQ(p->vertices[3].x, 116);
    EXPECT_FLOAT_EQ(p->vertices[3].y, 58);
    EXPECT_FLOAT_EQ(p->vertices[3].z, -3);

    p->lineLength = 10; // at rest: a degenerate quad on the particle
    p->velocity = Vector3{};
    // A line is stretched along the velocity, and a zero velocity has no direction, so all four
    // corners have to fall on the centre instead of becoming NaN.
    p->BuildVertices();
    for (const ParticleVertex& v : p->vertices)
    {
        EXPECT_FLOAT_EQ(v.x, 100);
        EXPECT_FLOAT_EQ(v.y, 50);
    }

    p->lineLength = 0;
    p->flags |= PARTICLE_ALIGN_TO_CAMERA;
    p->BuildVertices(); // right (1,0,0) × 16, up (0,1,0) × 8
    EXPECT_FLOAT_EQ(p->vertices[1].x, 116);
    EXPECT_FLOAT_EQ(p->vertices[1].y, 42);

    s.localSpace = true;
    // Element 3 of the matrix is the x translation, so vertex 0 moves from 84 to 1084. The flags
    // are cleared first to return to the plain quad.
    s.localToWorld.m[3] = 1000;
    p->flags = 0;
    p->BuildVertices();
    EXPECT_FLOAT_EQ(p->vertices[0].x, 1084);
}

TEST_F(ParticleSystemTest, TextAndModelKindsDraw)
{
    ParticleSystem s(0, 2, 2);
    // A null text is refused even though the pool has room, so no particle is created.
    EXPECT_EQ(s.SpawnTextParticle(1, 0, &font, nullptr, {}, {}), nullptr);
    Particle* t = s.SpawnTextParticle(1, 0, &font, "+10", {}, {});
    ASSERT_NE(t, nullptr);
    FloatCurve one;
    one.AddKey(0, 1);
    t->scaleCurve = &one;
    // The font size of 20 takes part in the scale: with the curve at 1 the result is 20.
    EXPECT_FLOAT_EQ(t->GetScale(), 20);
    s.Draw(nullptr);
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0], "+10");

    // A model particle of a local-space system is placed by the owner's matrix like the other kinds.
    ModelParticle m;
    // The particle is built on the stack and set up by Init, without a pool slot, so its matrix
    // can be checked without a model to draw. The owner's translation of 100 and the particle's x
    // of 5 add up to 105.
    m.Init(&s, Vector3{5, 0, 0}, Vector3{}, 1, 0);
    m.scaleCurve = &one;
    s.localSpace = true;
    s.localToWorld.m[3] = 100;
    Matrix4 w = m.ComputeWorldMatrix();
    EXPECT_FLOAT_EQ(w.m[3], 105);
    EXPECT_FLOAT_EQ(w.m[0], 1);
}

TEST_F(ParticleSystemTest, EmitRollsStartValuesWithinTheirRanges)
{
    ParticleEffectComponent* c = Component({{"number_of_particles", "5;10"},
                                            {"age_to_die", "1;2"},
                                            {"move_speed", "10;20"},
                                            {"move_direction", "1,0,0"},
                                            {"scale_multiplier", "0.5;1"},
                                            {"initial_age", "0"}});
    // 64 slots are more than the 10 particles the roll can ask for, so the pool does not cut the
    // count and both limits can be checked.
    ParticleSystem s(64, 0, 0);
    ParticleEmitInfo info;
    info.target = &s;
    info.position[0] = 7;
    info.scale = 2;
    // The offset is taken off the initial age of 0, so the particles start at -0.25, still unborn.
    // The scale of 2 acts on speed and size but not on the emit position, which stays 7.
    info.age_offset = 0.25f;
    c->Emit(info);
    int n = s.GetLiveCount();
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 10);
    for (Particle* p = s.bitmapPool->liveHead; p; p = p->next)
    {
        EXPECT_GE(p->lifetime, 1);
        EXPECT_LE(p->lifetime, 2);
        EXPECT_GE(p->velocity.x, 20); // speed × scale 2
        EXPECT_LE(p->velocity.x, 40);
        EXPECT_GE(p->size, 1);
        EXPECT_LE(p->size, 2);
        EXPECT_FLOAT_EQ(p->age, -0.25f);
        EXPECT_EQ(p->position.x, 7);
    }
}

TEST_F(ParticleSystemTest, EmitRotationTurnsVelocityAndAngle)
{
    struct Case
    {
        const char* moveAngleZ;
        float angles[3];
        float vx, vy, rz;
    };
    // A quarter turn of the emitter takes the velocity from +x to +y and is added to the
    // particle's own angle. The parameter move_angle_z is in degrees, turns the velocity the other
    // way and leaves the angle at 0.
    const Case cases[] = {
        {"0", {0, 0, 1.5707964f}, 0, 100, 1.5707964f},
        {"90", {0, 0, 0}, 0, -100, 0},
    };
    for (const Case& k : cases)
    {
        ParticleEffectComponent* c = Component({{"number_of_particles", "1"},
                                                {"move_speed", "100"},
                                                {"move_direction", "1,0,0"},
                                                {"move_angle_z", k.moveAngleZ}});
        ParticleSystem s(4, 0, 0);
        ParticleEmitInfo info;
        info.target = &s;
        ParticleEmitInfo_RotationFromAngles(k.angles, info.rotation);
        c->Emit(info);
        Particle* p = s.bitmapPool->liveHead;
        ASSERT_NE(p, nullptr);
        // Compared with a tolerance, because the cosine of a float quarter turn is not exactly 0.
        EXPECT_NEAR(p->velocity.x, k.vx, 1e-3);
        EXPECT_NEAR(p->velocity.y, k.vy, 1e-3);
        EXPECT_NEAR(p->rotation.z, k.rz, 1e-5);
    }
}

TEST_F(ParticleSystemTest, FullPoolEndsTheEmitAndUnknownClassPlaysOnlyItsSound)
{
    ParticleEffectComponent* c = Component({{"number_of_particles", "10"}});
    ParticleSystem s(3, 0, 0);
    ParticleEmitInfo info;
    info.target = &s;
    // Ten particles are asked for and three fit; the emit ends there without an error.
    c->Emit(info);
    EXPECT_EQ(s.GetLiveCount(), 3);

    ParticleEffectComponent* u = Component({{"class", "UNKNOWN"}, {"number_of_particles", "4"}});
    // The sound hook just counts its calls, so the bitmap's address can serve as the sound
    // pointer.
    u->sounds->entries.Add(ParticleEffectParameterList::Entry{String("s"), &bitmap});
    u->sounds->is_set = true;
    ParticleSystem empty(8, 0, 0);
    info.target = &empty;
    u->Emit(info);
    EXPECT_EQ(empty.GetLiveCount(), 0);
    EXPECT_EQ(rec.sounds, 1);
    // With sounds switched off the same emit adds nothing, so the count stays at 1.
    info.play_sounds = false;
    u->Emit(info);
    EXPECT_EQ(rec.sounds, 1);
}

TEST_F(ParticleSystemTest, DetailLevelsReduceCountsAndActorCollisions)
{
    struct Case
    {
        const char* count;
        int level;
        int lo, hi;
    };
    // Level 0 keeps the range, level 1 turns 5;10 into 3;6, and level 2 makes it a single
    // particle. A range that already starts at 1 keeps its maximum of 10 at level 2.
    const Case cases[] = {{"5;10", 2, 1, 1}, {"1;10", 2, 1, 10}, {"5;10", 1, 3, 6}, {"5;10", 0, 5, 10}};
    for (const Case& k : cases)
    {
        ParticleEffectComponent* c = Component({{"number_of_particles", k.count},
                                                {"collide_to_ground", "true"},
                                                {"collide_to_static_actors", "true"},
                                                {"collide_to_dynamic_actors", "true"}});
        // The level is written into the component's own parameters, so each case needs a fresh
        // component; a second call would start from reduced values.
        c->ApplyDetailLevel(k.level);
        EXPECT_EQ(c->numberOfParticles->minimum, k.lo) << k.count << " " << k.level;
        EXPECT_EQ(c->numberOfParticles->maximum, k.hi) << k.count << " " << k.level;
        // Ground collision survives all levels, while collisions with actors remain at level 0
        // alone.
        EXPECT_TRUE(c->collideToGround->value);
        EXPECT_EQ(c->collideToStaticActors->value, k.level == 0);
        EXPECT_EQ(c->collideToDynamicActors->value, k.level == 0);
    }
}

TEST_F(ParticleSystemTest, PoolEstimateCountsEmitsOverALifetimeAndEndsOnCycles)
{
    ParticleEffectComponent* c =
        Component({{"number_of_particles", "3"}, {"initial_age", "0"}, {"age_to_die", "2"}});
    int32_t counts[4] = {0, 0, 0, 0};
    c->EstimatePoolCounts(counts, 0.5f);
    // A lifetime of 2 at an interval of 0.5 spans 4 intervals and so 5 emits, counting both ends:
    // 5 * 3 = 15.
    EXPECT_EQ(counts[PARTICLE_CLASS_BITMAP], 15);
    int32_t huge[4] = {0, 0, 0, 0};
    // Dividing the lifetime by an interval of 0 has no usable result, so the number of emits is
    // capped at 2048.
    c->EstimatePoolCounts(huge, 0); // no emit interval: bounded, not undefined
    EXPECT_EQ(huge[PARTICLE_CLASS_BITMAP], 3 * 2048);

    // An effect whose component names the effect itself on death.
    ParticleEffect* self = ParticleEffectManager::GetInstance()->CreateEffect("effects/self.xml");
    ParticleEffectComponent* own = (*self->lists[0])[0];
    own->numberOfParticles->Parse("2");
    own->ageToDie->Parse("1");
    // The effect now leads back to itself, so an estimate that followed death effects without a
    // limit would never return. The test asks for a positive count, not an exact one.
    own->effectOnDeath->effect = self;
    own->effectOnDeath->is_set = true;
    int32_t cyc[4] = {0, 0, 0, 0};
    self->EstimatePoolCounts(cyc, 1);
    EXPECT_GT(cyc[PARTICLE_CLASS_BITMAP], 0);
    ParticleSystem s(0, 0, 0);
    // The system starts without pools, so the bitmap pool has to be created here. Its capacity
    // must match the estimate for the same interval of 1.
    s.ResizeForEffect(self, 1);
    ASSERT_NE(s.bitmapPool, nullptr);
    EXPECT_EQ(s.bitmapPool->capacity, cyc[PARTICLE_CLASS_BITMAP]);
}

TEST_F(ParticleSystemTest, DeathEffectSpawnsIntoTheSameSystem)
{
    ParticleEffect* spark = ParticleEffectManager::GetInstance()->CreateEffect("effects/spark.xml");
    ParticleEffectComponent* sc = (*spark->lists[0])[0];
    sc->numberOfParticles->Parse("2");
    sc->ageToDie->Parse("5");
    sc->bitmaps->entries.Add(ParticleEffectParameterList::Entry{String("b"), &bitmap});
    ParticleSystem s(8, 0, 0);
    Particle* p = Spawn(s, 0.1f, 0, {3, 4, 0});
    p->effectOnDeath = spark;
    // The step exceeds the lifetime of 0.1, so the particle dies and its effect is emitted within
    // the same Update. The two live particles are the sparks, born where the parent was.
    s.Update(0.5f);
    EXPECT_EQ(s.GetLiveCount(), 2);
    EXPECT_FLOAT_EQ(s.bitmapPool->liveHead->position.x, 3);
}

TEST_F(ParticleSystemTest, EmittedEffectsByTimeAndDistance)
{
    ParticleEffect* trail = ParticleEffectManager::GetInstance()->CreateEffect("effects/trail.xml");
    ParticleEffectComponent* tc = (*trail->lists[0])[0];
    tc->numberOfParticles->Parse("1");
    // Long life, no speed and no gravity: the trail particles stay where they are spawned and none
    // dies during the test.
    tc->ageToDie->Parse("100");
    tc->moveSpeed->Parse("0");
    tc->gravityMultiplier->Parse("0");
    tc->bitmaps->entries.Add(ParticleEffectParameterList::Entry{String("b"), &bitmap});

    ParticleSystem s(64, 0, 0);
    s.gravity = Vector3{};
    Particle* timed = Spawn(s, 100, 0);
    timed->emittedEffect = trail;
    timed->emitTimeInterval = 0.1f;
    s.Update(0.05f);
    EXPECT_EQ(s.GetLiveCount(), 1);
    // The times add up over the steps: 0.05 is short of the interval of 0.1, while 0.05 + 0.06 =
    // 0.11 passes it and gives one spawn.
    s.Update(0.06f);
    EXPECT_EQ(s.GetLiveCount(), 2);
    // Empties the pool so that the count in the distance half starts from 0.
    s.Clear();

    Particle* mover = Spawn(s, 100, 0, {0, 0, 0}, {100, 0, 0});
    mover->emittedEffect = trail;
    mover->emitDistanceInterval = 10;
    s.Update(0.35f); // 35 units: three spawns spaced along the way, the last on the particle
    ASSERT_EQ(s.GetLiveCount(), 4);
    EXPECT_FLOAT_EQ(s.bitmapPool->liveHead->position.x, 35);
    // The last emit position is the particle's own 35 and not 30, so the next distance is measured
    // from there and the 5 units beyond three full intervals are not carried over.
    EXPECT_FLOAT_EQ(mover->lastEmitPosition.x, 35);
}
