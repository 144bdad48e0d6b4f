// FX emitters: the pool's life cycle, what a definition's parameters give its particles, sub-emission, die
// FX, trails, motion functions and many emitters at once.
#include <cmath>

#include "ParticleFXTestSupport.h"

using namespace fxtest;

namespace
{
constexpr float kPi = 3.14159265358979323846f;

// Gives each test an emitter with 64 particles bound to the fixture's system. The live counts
// expected below rely on that size.
class FXEmitterTest : public FXFixture
{
  protected:
    void SetUp() override
    {
        FXFixture::SetUp();
        emitter = std::make_unique<ParticleFXEmitter>(64);
        emitter->SetSystem(system.get());
    }
    // The emitter is destroyed before the system because its particles point into definitions that
    // the system holds.
    void TearDown() override
    {
        emitter.reset();
        FXFixture::TearDown();
    }
    std::unique_ptr<ParticleFXEmitter> emitter;
};
} // namespace

TEST_F(FXEmitterTest, LifeCycleFromEmissionToTheFreeList)
{
    ParticleFX* ten = Define("fx/ten", {{"num_parts", {10}}, {"age_to_die", {1, 1}}});
    ParticleFX* one = Define("fx/one", {{"num_parts", {1}}, {"age_to_die", {0.5, 0.5}}});
    EXPECT_EQ(emitter->GetPoolSize(), 64);
    // Emitting no definition returns null and takes nothing from the pool, as the count of 20
    // after the next emission confirms.
    EXPECT_EQ(emitter->Emit(nullptr, nullptr, true, nullptr, 0, nullptr, 0, 0, 1, 1, 1), nullptr);
    // Count 10 at size 2 makes 20; count 1 makes one whatever the size.
    FXParticle* first = EmitAt(*emitter, ten, 0, 0, 2);
    EXPECT_EQ(emitter->GetLiveCount(), 20);
    // Emit returns the first particle of the burst, which is also the head of the live list.
    EXPECT_EQ(LiveParticles(*emitter).front(), first);
    EmitAt(*emitter, one, 0, 0, 2);
    EXPECT_EQ(emitter->GetLiveCount(), 21);
    // At 0.6 s the particle with lifetime 0.5 has died while the twenty with lifetime 1 go on. The
    // second step brings them to 1.2 s and they die as well.
    emitter->Update(0.6f);
    EXPECT_EQ(emitter->GetLiveCount(), 20);
    emitter->Update(0.6f);
    EXPECT_EQ(emitter->GetLiveCount(), 0);
    EXPECT_EQ(emitter->FirstLive(), nullptr);
    // Freed particles serve again.
    EmitAt(*emitter, ten, 0, 0, 6.4f);
    // 10 x 6.4 = 64 fills the pool exactly, which works only if all 21 earlier particles came back
    // to the free list.
    EXPECT_EQ(emitter->GetLiveCount(), 64);
    // Resizing drops every particle; Clear leaves an empty pool that still answers.
    emitter->Init(8);
    EXPECT_EQ(emitter->GetLiveCount(), 0);
    EXPECT_EQ(emitter->GetPoolSize(), 8);
    emitter->Clear();
    EXPECT_EQ(emitter->GetPoolSize(), 0);
    // With no pool at all, Emit still returns a particle that can be written to, so a caller needs
    // no null check for a full or cleared pool.
    EXPECT_TRUE(emitter->IsScratch(EmitAt(*emitter, one, 0, 0)));
    emitter->Update(0.1f);
    EXPECT_EQ(emitter->GetLiveCount(), 0);
}

TEST_F(FXEmitterTest, AFullPoolHandsOutTheScratchParticle)
{
    ParticleFX* many = Define("fx/many", {{"num_parts", {100000000}}, {"age_to_die", {1, 1}}});
    // The request is far larger than the pool. Emission ends when the 64 free particles are used
    // up, and the first of them is returned as usual.
    FXParticle* first = EmitAt(*emitter, many, 0, 0);
    EXPECT_FALSE(emitter->IsScratch(first));
    EXPECT_EQ(emitter->GetLiveCount(), 64);
    FXParticle* scratch = EmitAt(*emitter, many, 0, 0);
    // The scratch particle stands outside the live list. It absorbs what callers write to the
    // result when nothing is free.
    ASSERT_TRUE(emitter->IsScratch(scratch));
    // Writing to it changes nothing that is simulated or drawn.
    scratch->age = -5;
    scratch->position[0] = 99;
    EXPECT_EQ(emitter->GetLiveCount(), 64);
    // A huge request is cut to the largest pool.
    ParticleFXEmitter huge(ParticleFXEmitter::kMaxPoolSize * 2);
    // Asking for twice the maximum gives a pool of the maximum size and one message about the cut,
    // so the caller's request is not reduced silently.
    EXPECT_EQ(huge.GetPoolSize(), ParticleFXEmitter::kMaxPoolSize);
    EXPECT_EQ(messages.Count("cut to"), 1);
}

TEST_F(FXEmitterTest, ParametersReachTheParticles)
{
    bitmaps.Add("spark.png", 4, 4, {});
    // Minimum and maximum are equal throughout, so the random choice within a range has a single
    // outcome and exact values can be expected.
    ParticleFX* fx = Define("fx/params", {{"num_parts", {1}},
                                          {"bitmap", {"spark.png"}},
                                          {"speed", {10, 10}},
                                          {"move_angle", {90}},
                                          {"alpha", {0.5, 0.5}},
                                          {"scale", {2, 2}},
                                          {"color_r", {0.25, 0.25}},
                                          {"color_b", {0.75, 0.75}},
                                          {"age", {0.1, 0.1}},
                                          {"age_to_die", {2, 2}},
                                          {"add_age_to_age_to_die", {true}},
                                          {"pos_offset", {3, 0}},
                                          {"mass", {1, 1}},
                                          {"thickness", {4, 4}},
                                          {"angle", {45}},
                                          {"blend_mode", {"ADDITIVE"}},
                                          {"color_graph", {0, 1, 1, 1}}});
    // The last three arguments are alpha 0.5, scale 3 and size 2. They multiply what the
    // definition gives: alpha 0.5 x 0.5 = 0.25, scale 2 x 3 x 2 = 12, x position 100 + 3 x 2 =
    // 106.
    FXParticle* p =
        emitter->Emit(fx, std::vector<float>{100, 50}.data(), true, nullptr, 0, nullptr, 0, 0, 0.5f, 3, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bitmap, &bitmaps.entries["spark.png"]->bitmap);
    EXPECT_EQ(p->draw, ParticleFX_DrawBitmapParticle);
    // Offset and speed grow with the size; the move angle of 90 degrees points down the screen.
    EXPECT_NEAR(p->position[0], 106, 1e-4);
    EXPECT_NEAR(p->position[1], 50, 1e-4);
    EXPECT_NEAR(p->velocity[0], 0, 1e-4);
    EXPECT_NEAR(p->velocity[1], 20, 1e-4);
    EXPECT_FLOAT_EQ(p->alpha, 0.25f);
    EXPECT_FLOAT_EQ(p->scale, 12.0f);
    EXPECT_FLOAT_EQ(p->color[0], 0.25f);
    EXPECT_FLOAT_EQ(p->color[1], 1.0f);
    EXPECT_FLOAT_EQ(p->color[2], 0.75f);
    EXPECT_FLOAT_EQ(p->age, 0.1f);
    // add_age_to_age_to_die lengthens the life by the starting age, 2 + 0.1, so a particle that
    // starts older still lives its full 2 seconds.
    EXPECT_FLOAT_EQ(p->lifetime, 2.1f);
    EXPECT_FLOAT_EQ(p->mass, 2.0f);
    EXPECT_FLOAT_EQ(p->thickness, 8.0f);
    EXPECT_NEAR(p->startRotation, kPi / 4, 1e-6);
    EXPECT_EQ(p->blendMode, 2);
    // The particle refers to the graphs inside the definition instead of holding copies, so the
    // record must outlive the particles made from it.
    EXPECT_EQ(p->colorGraph, &fx->colorGraph);
    EXPECT_EQ(p->alphaGraph, &fx->alphaGraph);
    // Gravity pulls by the mass: (0, 20 + 9.81 x 2 x 0.5) after half a second, undamped.
    emitter->Update(0.5f);
    EXPECT_NEAR(p->velocity[1], 20 + 9.81f * 2 * 0.5f, 1e-3);
    // The velocity is updated first and the new value moves the particle: 20 + 9.81 = 29.81, then
    // 50 + 29.81 x 0.5 = 64.905. Moving with the old velocity would give 60.
    EXPECT_NEAR(p->position[1], 50 + p->velocity[1] * 0.5f, 1e-3);
    EXPECT_NEAR(p->age, 0.6f, 1e-6);
}

TEST_F(FXEmitterTest, SlotsOfTheMoveAngleVariation)
{
    // A spread of 360 degrees over four particles makes slots of 90 degrees. With variation 0 each
    // particle takes the middle of its slot, so no randomness is left.
    ParticleFX* fx = Define("fx/ring", {{"num_parts", {4}},
                                        {"speed", {1, 1}},
                                        {"move_angle_spread", {360}},
                                        {"move_angle_variation", {0}},
                                        {"age_to_die", {1, 1}}});
    EmitAt(*emitter, fx, 0, 0);
    std::vector<FXParticle*> list = LiveParticles(*emitter);
    ASSERT_EQ(list.size(), 4u);
    // Slots -180 + 90 i + 45 degrees.
    for (int i = 0; i < 4; ++i)
    {
        // In degrees the four directions are -135, -45, 45 and 135. The live list keeps the order
        // of emission, so the index i is also the slot number.
        float expected = -kPi + kPi / 2 * i + kPi / 4;
        EXPECT_NEAR(list[i]->velocity[0], cosf(expected), 1e-5) << i;
        EXPECT_NEAR(list[i]->velocity[1], sinf(expected), 1e-5) << i;
    }
}

TEST_F(FXEmitterTest, SubEmissionByTimeAndItsStackPositions)
{
    // The child is known to the fake Lua but not loaded here; loading the parent has to pull it
    // in.
    lua.files["fx/child"] = {{"num_parts", {1}}, {"age_to_die", {10, 10}}};
    ParticleFX* parent = Define("fx/parent", {{"num_parts", {1}},
                                              {"age_to_die", {10, 10}},
                                              {"emitter_fx", {"fx/child"}},
                                              {"emitter_type", {"time"}},
                                              {"emitter_interval", {0.1}},
                                              {"emitter_spawn_pos_in_stack", {"PREV"}}});
    FXParticle* p = EmitAt(*emitter, parent, 0, 0);
    ASSERT_NE(p, nullptr);
    // A name has one record, so loading the child again returns the very pointer the parent
    // already holds.
    EXPECT_EQ(p->emittedFX, system->LoadFX("fx/child", false, 4));
    emitter->Update(0.25f);
    // The countdown falls to -0.25: emissions at -0.25, -0.15 and -0.05, all before the parent.
    std::vector<FXParticle*> list = LiveParticles(*emitter);
    ASSERT_EQ(list.size(), 4u);
    // PREV puts each child in front of its parent in the live list, which leaves the parent last.
    EXPECT_EQ(list.back(), p);
    // The interval is added after each emission until the countdown is no longer negative: -0.25,
    // -0.15, -0.05, then 0.05, which is carried into the next step.
    EXPECT_NEAR(p->emitCountdown, 0.05f, 1e-5);

    // A zero interval emits once a step instead of forever.
    ParticleFX* zero = Define("fx/zero", {{"num_parts", {1}},
                                          {"age_to_die", {10, 10}},
                                          {"emitter_fx", {"fx/child"}},
                                          {"emitter_type", {"time"}},
                                          {"emitter_spawn_pos_in_stack", {"NEXT"}}});
    // Empties the live list, so the count below holds nothing from the first part.
    emitter->Reset();
    FXParticle* z = EmitAt(*emitter, zero, 0, 0);
    emitter->Update(0.1f);
    emitter->Update(0.1f);
    list = LiveParticles(*emitter);
    // The parent and one child from each of the two updates. NEXT puts children behind the parent,
    // so the parent stays in front.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front(), z);
}

TEST_F(FXEmitterTest, SubEmissionPassesOnAlphaScaleAndColour)
{
    // The child sets its own green to 0, which makes it visible whether the inherited colour
    // replaces or multiplies it.
    lua.files["fx/kid"] = {{"num_parts", {1}}, {"age_to_die", {10, 10}}, {"color_g", {0, 0}}};
    // The parent's alpha graph is held at 1, so no fade over its age enters the expected alpha.
    ParticleFX* parent = Define("fx/mother", {{"num_parts", {1}},
                                              {"age_to_die", {1, 1}},
                                              {"alpha", {0.5, 0.5}},
                                              {"scale", {4, 4}},
                                              {"color_r", {0.5, 0.5}},
                                              {"alpha_graph", {0, 1}},
                                              {"emitter_fx", {"fx/kid"}},
                                              {"emitter_interval", {1}},
                                              {"emitter_type", {}},
                                              {"fx_emit_inherit_alpha", {1}},
                                              {"fx_emit_inherit_scale", {1}},
                                              {"fx_emit_inherit_color", {1}}});
    FXParticle* p = EmitAt(*emitter, parent, 0, 0);
    // emitter_type without a value still means emission by time.
    ASSERT_TRUE(p->emitsByTime);
    // The countdown starts at 0, so the first step of 0.1 s already emits once although the
    // interval is 1.
    emitter->Update(0.1f);
    std::vector<FXParticle*> list = LiveParticles(*emitter);
    ASSERT_EQ(list.size(), 2u);
    FXParticle* child = list[1];
    EXPECT_FLOAT_EQ(child->alpha, 0.5f);
    EXPECT_FLOAT_EQ(child->scale, 4.0f);
    EXPECT_FLOAT_EQ(child->color[0], 0.5f);
    // The parent's green is 1 and the child's own is 0. The result 1 shows that the inherited
    // colour replaces the child's; multiplying would give 0.
    EXPECT_FLOAT_EQ(child->color[1], 1.0f);
}

TEST_F(FXEmitterTest, DieFXAtTheEmittersFrame)
{
    lua.files["fx/puff"] = {{"num_parts", {1}}, {"age_to_die", {1, 1}}};
    ParticleFX* fx =
        Define("fx/dying", {{"num_parts", {1}}, {"age_to_die", {0.1, 0.1}}, {"die_fx", {"fx/puff"}}});
    // Scale and position differ from their defaults, so a die FX placed without regard to the
    // emitter's frame would land somewhere else.
    emitter->scale = 2;
    emitter->position[0] = 10;
    EmitAt(*emitter, fx, 4, 0);
    // The step is longer than the lifetime of 0.1, so the particle dies and its puff is emitted
    // within the same update. One particle is left: the puff.
    emitter->Update(0.2f);
    std::vector<FXParticle*> list = LiveParticles(*emitter);
    ASSERT_EQ(list.size(), 1u);
    // (4 + 10 x 2) / 2
    EXPECT_NEAR(list[0]->position[0], 12, 1e-4);
    EXPECT_TRUE(system->LoadFX("fx/puff", false, 4)->loaded);
}

TEST_F(FXEmitterTest, ADieFXNamingItselfCannotHangAnUpdate)
{
    // Each dying particle asks for two more of the same kind. If an update kept following those
    // deaths without end, it would not return.
    ParticleFX* fx = Define("fx/again", {{"num_parts", {2}}, {"die_fx", {"fx/again"}}});
    EmitAt(*emitter, fx, 0, 0);
    emitter->Update(0.1f);
    EXPECT_LE(emitter->GetLiveCount(), emitter->GetPoolSize());
    // The second step starts from the particles the first one left behind, so the chain must stay
    // bounded over repeated updates as well.
    emitter->Update(0.1f);
    EXPECT_LE(emitter->GetLiveCount(), emitter->GetPoolSize());
}

TEST_F(FXEmitterTest, TrailGrowsAfterSixUnits)
{
    // Speed 10 makes the head's position easy to follow: 0.1 s moves it 1 unit.
    ParticleFX* fx = Define("fx/trail", {{"num_parts", {1}},
                                         {"bitmap_trail", {"trail.png"}},
                                         {"trail_max_len", {3, 3}},
                                         {"speed", {10, 10}},
                                         {"age_to_die", {100, 100}}});
    FXParticle* p = EmitAt(*emitter, fx, 0, 0);
    ASSERT_NE(p->trail, nullptr);
    EXPECT_EQ(p->draw, ParticleFX_DrawTrailParticle);
    EXPECT_EQ(p->trailLengthLimit, 3);
    emitter->Update(0.1f); // head at 1: the first point
    emitter->Update(0.1f); // head at 2: the second point
    ASSERT_EQ(p->trail->count, 2);
    emitter->Update(0.4f); // head at 6: 5 from the first point
    // The gap to the first point is 6 - 1 = 5, below the 6 units a new point needs, so the count
    // stays at 2.
    EXPECT_EQ(p->trail->count, 2);
    emitter->Update(0.2f); // head at 8: 7 from it
    ASSERT_EQ(p->trail->count, 3);
    // The distance is counted from the trail's first point at 1: 8 - 1 = 7. From the second point
    // at 2 it would be 6.
    EXPECT_NEAR(p->trail->points[2].distance, 7.0f, 1e-4);
    // Each of these steps moves the head 10 units, enough for a new point. The count must stay at
    // 3 all the same.
    for (int i = 0; i < 5; ++i)
    {
        emitter->Update(1.0f);
    }
    // The limit drops the oldest points.
    EXPECT_EQ(p->trail->count, 3);
}

TEST_F(FXEmitterTest, MotionFunctions)
{
    // Amplitude and frequency are given as text, which the definition turns into numbers.
    ParticleFX* fx = Define("fx/wind", {{"num_parts", {1}},
                                        {"speed", {10, 10}},
                                        {"age_to_die", {10, 10}},
                                        {"pos_offset_func", {"Wind"}},
                                        {"pos_offset_func_amplitude", {"2"}},
                                        {"pos_offset_func_frequency", {"3"}}});
    FXParticle* p = EmitAt(*emitter, fx, 0, 0);
    ASSERT_NE(p->motionFunction, nullptr);
    // The age is set directly instead of through Update, so no simulation step comes between
    // reading the rotation and calling the function.
    p->age = 0.5f;
    float before = p->startRotation;
    float x = 0, y = 0;
    // The function writes its offset to x and y and leaves the particle's position alone, but it
    // does change the rotation.
    p->motionFunction(p, &x, &y);
    // Wind rewrites the rotation, which is also its phase.
    EXPECT_NE(p->startRotation, before);
    EXPECT_EQ(p->startRotation, p->endRotation);
    EXPECT_NEAR(x, 0, 1e-5); // moving along x: the sway is across it

    ParticleFX* spiral = Define("fx/spiral", {{"num_parts", {1}},
                                              {"age_to_die", {10, 10}},
                                              {"pos_offset_func", {"SpiralConstantAmplitude"}},
                                              {"pos_offset_func_amplitude", {"5"}},
                                              {"pos_offset_func_frequency", {"0"}}});
    FXParticle* s = EmitAt(*emitter, spiral, 0, 0);
    s->motionFunction(s, &x, &y);
    // With frequency 0 the spiral does not turn, so the offset is the whole amplitude along x: (5,
    // 0).
    EXPECT_NEAR(x, 5, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);
    int count = 0;
    ParticleFX_GetMotionFunctions(&count);
    // The size of the table of motion functions. Adding or removing one there means changing this
    // number.
    EXPECT_EQ(count, 9);
}

TEST_F(FXEmitterTest, FreedWhileRunningWithTrailsAndTexts)
{
    // Texts need a font: the stand-in answers one for this test.
    static cv_font_t* font = (cv_font_t*)0x1;
    // Starts from the hooks already in place and replaces one of them, so the fixture's bitmap
    // hooks stay active.
    ParticleFXResourceHooks hooks = ParticleFX_GetResourceHooks();
    // The font is static so that the lambda can use it without capturing. Its address is made up,
    // so nothing in this test draws the texts.
    hooks.getFont = [](const char*) { return font; };
    ParticleFX_SetResourceHooks(&hooks);
    // The keys after add go to a second record. One emission thus makes three particles with
    // trails and three with texts, 3 + 3 = 6.
    ParticleFX* fx = Define("fx/mixed", {{"num_parts", {3}},
                                         {"age_to_die", {5, 5}},
                                         {"bitmap_trail", {"trail.png"}},
                                         {"speed", {100, 100}},
                                         {"add", {}},
                                         {"num_parts", {3}},
                                         {"age_to_die", {5, 5}},
                                         {"font", {"any"}},
                                         {"text", {"+10"}}});
    auto running = std::make_unique<ParticleFXEmitter>(32);
    running->SetSystem(system.get());
    EmitAt(*running, fx, 0, 0);
    EXPECT_EQ(running->GetLiveCount(), 6);
    std::vector<FXParticle*> list = LiveParticles(*running);
    // The particles follow the order of the chain, so the last one belongs to the text record.
    EXPECT_STREQ(list[5]->text, "+10");
    EXPECT_EQ(list[5]->draw, ParticleFX_DrawTextParticle);
    // Ten steps of 0.05 s at speed 100 move each particle 50 units, so the trails hold several
    // points when the emitter is destroyed. The lifetime of 5 keeps all particles alive until
    // then.
    for (int i = 0; i < 10; ++i)
    {
        running->Update(0.05f);
    }
    EXPECT_GT(list[0]->trail->count, 2);
    // The sanitizer's leak check stands behind these: trails and texts go with the pool.
    running.reset();
    running = std::make_unique<ParticleFXEmitter>(32);
    running->SetSystem(system.get());
    EmitAt(*running, fx, 0, 0);
    // The second way to lose running particles: resizing the pool must free their trails and texts
    // just as destruction does.
    running->Init(16);
    EXPECT_EQ(running->GetLiveCount(), 0);
}

TEST_F(FXEmitterTest, ManyEmittersRunSideBySide)
{
    ParticleFX* fx = Define("fx/burst", {{"num_parts", {20}},
                                         {"age_to_die", {0.2, 1}},
                                         {"speed", {5, 50}},
                                         {"move_angle_spread", {360}},
                                         {"bitmap_trail", {"trail.png"}}});
    std::vector<std::unique_ptr<ParticleFXEmitter>> emitters;
    for (int i = 0; i < 200; ++i)
    {
        // Every third emitter has room for only 10 of the 20 particles in the burst, so full pools
        // and roomy ones run side by side.
        emitters.push_back(std::make_unique<ParticleFXEmitter>(i % 3 == 0 ? 10 : 64));
        emitters.back()->SetSystem(system.get());
        EmitAt(*emitters.back(), fx, (float)i, 0);
    }
    // 45 steps of 1/30 s make 1.5 s, longer than the longest lifetime of 1, so every pool must be
    // empty afterwards.
    for (int frame = 0; frame < 45; ++frame)
    {
        for (auto& e : emitters)
        {
            e->Update(1 / 30.0f);
            EXPECT_LE(e->GetLiveCount(), e->GetPoolSize());
        }
    }
    for (auto& e : emitters)
    {
        EXPECT_EQ(e->GetLiveCount(), 0);
    }
    // Asking for more particles than fit did not enlarge the pool.
    EXPECT_EQ(emitters[0]->GetPoolSize(), 10);
}

TEST_F(FXEmitterTest, SubEmissionByDistanceAndTheSpawnScale)
{
    lua.files["fx/dot"] = {{"num_parts", {1}}, {"age_to_die", {10, 10}}};
    ParticleFX* fx = Define("fx/comet", {{"num_parts", {1}},
                                         {"speed", {100, 100}},
                                         {"age_to_die", {10, 10}},
                                         {"emitter_fx", {"fx/dot"}},
                                         {"emitter_interval", {25}}});
    // Without an emitter_type key the interval is a distance, not a time.
    ASSERT_FALSE(fx->emitterTypeIsTime);
    // A step of 100 units drops a dot every 25, the first at the step's end.
    FXParticle* p = EmitAt(*emitter, fx, 0, 0);
    // The step covers 100 units. The countdown goes from 0 to -100 and each dot adds 25, so four
    // dots bring it back to 0. With the parent that makes five live particles.
    emitter->Update(1.0f);
    std::vector<FXParticle*> list = LiveParticles(*emitter);
    ASSERT_EQ(list.size(), 5u);
    std::vector<float> xs;
    for (size_t i = 1; i < list.size(); ++i)
    {
        xs.push_back(list[i]->position[0]);
    }
    // The dots are spread back along the path of the step. Placing them all at the parent's end
    // position would bunch them at low frame rates.
    EXPECT_EQ(xs, (std::vector<float>{100, 75, 50, 25}));
    EXPECT_NEAR(p->emitCountdown, 0, 1e-4);

    // Spawn scale 2 spreads positions about the emit point and doubles speed, mass and the distance interval.
    emitter->Reset();
    emitter->spawnScale = 2;
    ParticleFX* offset = Define("fx/offset", {{"num_parts", {1}},
                                              {"pos_offset", {5, 0}},
                                              {"speed", {10, 10}},
                                              {"mass", {1, 1}},
                                              {"age_to_die", {10, 10}},
                                              {"emitter_fx", {"fx/dot"}},
                                              {"emitter_interval", {25}}});
    FXParticle* s = EmitAt(*emitter, offset, 100, 0);
    // The offset from the emit point doubles, 100 + 5 x 2 = 110, while the emit point itself stays
    // at 100.
    EXPECT_FLOAT_EQ(s->position[0], 110.0f);
    EXPECT_FLOAT_EQ(s->velocity[0], 20.0f);
    EXPECT_FLOAT_EQ(s->mass, 2.0f);
    // The distance grows with the spawn scale, 25 x 2 = 50, so dots keep their spacing relative to
    // the larger effect.
    EXPECT_FLOAT_EQ(s->emitInterval, 50.0f);
}

TEST_F(FXEmitterTest, SoundsAtEmissionAndAtBirth)
{
    // Static, because the hook lambda cannot capture a local. It therefore outlives the test and
    // is cleared first in case the test runs more than once in a process.
    static std::vector<std::pair<void*, float>> played;
    played.clear();
    ParticleFXResourceHooks hooks = ParticleFX_GetResourceHooks();
    // The handle is only a number that must not be null. Adding 1 keeps it non-null even for an
    // empty name.
    hooks.loadSound = [](const char* name) -> void* { return (void*)(uintptr_t)(strlen(name) + 1); };
    hooks.playSound = [](void* sound, float delay, float, float, float)
    { played.emplace_back(sound, delay); };
    ParticleFX_SetResourceHooks(&hooks);
    ParticleFX* once =
        Define("fx/bang", {{"num_parts", {3}}, {"sound", {"sfx/bang"}}, {"age_to_die", {1, 1}}});
    ParticleFX* each = Define("fx/pops", {{"num_parts", {3}},
                                          {"sound", {"sfx/pop"}},
                                          {"sound_on_part_birth", {"1"}},
                                          {"age", {0.5, 0.5}},
                                          {"age_to_die", {1, 1}}});
    ASSERT_EQ(once->sounds.Count(), 1);
    const float at[2] = {0, 0};
    // Three particles but one sound: without the birth flag a sound belongs to the emission and
    // takes the delay passed to Emit.
    emitter->Emit(once, at, true, nullptr, 0, nullptr, 0, 0.25f, 1, 1, 1);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FLOAT_EQ(played[0].second, 0.25f);
    emitter->Emit(each, at, true, nullptr, 0, nullptr, 0, 0.25f, 1, 1, 1);
    // One sound from the first emission and three more, one for each particle born.
    ASSERT_EQ(played.size(), 4u);
    // The starting age is taken off the delay: 0.25 - 0.5 = -0.25, since a particle that starts at
    // age 0.5 was born that much earlier.
    EXPECT_FLOAT_EQ(played[3].second, -0.25f);
    // Without the sounds flag nothing plays.
    emitter->Emit(each, at, false, nullptr, 0, nullptr, 0, 0, 1, 1, 1);
    EXPECT_EQ(played.size(), 4u);
}
