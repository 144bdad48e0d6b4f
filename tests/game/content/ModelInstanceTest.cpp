// Model instances: transforms, own world-space copies, CPU skinning and vertex lighting against values
// worked out by hand; draw states binding whole models.
#include <cmath>

#include "ModelInstanceTestSupport.h"
#include <thread>

#include "cv/GeometryBuffers.h"
#include "cv/Threading.h"

using namespace instancetest;

namespace
{
// Starts from the identity matrix and fills the fourth column, so points are moved by row: x' = m0
// x + m1 y + m2 z + m3.
Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

class ModelInstanceTest : public ::testing::Test
{
  protected:
    void SetUp() override { CVI_InitThreading(); }
    void TearDown() override
    {
        // Released first, since the instance still refers to the model's surfaces. The fake
        // services are members, so they stay installed until after TearDown.
        instance.Release();
        delete model;
    }
    // With copies the instance keeps its own world-space vertices and bakes lighting into them;
    // without, it draws the model's shared ones.
    void Bind(const std::vector<std::string>& materials, bool copies = true)
    {
        model = MakeModel(materials);
        instance.SetModel(model, copies, true);
    }
    // Packed colours read alpha, red, green, blue from the top byte down: opaque red is
    // 0xFFFF0000.
    uint32_t Color0(int v = 0) const { return instance.GetVertexColor(0, v); }
    FakeServices services;
    ModelMessages messages;
    Model* model = nullptr;
    ModelInstance instance;
};
} // namespace

TEST_F(ModelInstanceTest, TransformMovesCopiesSphereAndBox)
{
    Bind({"a"});
    Matrix4 m = Translation(100, 50, -5);
    // Vertex 1 at x 10 goes to 10 x 2 + 100 = 120, and the top of the box at y 10 goes to 10 x 2 +
    // 50 = 70.
    m.m[0] = m.m[5] = m.m[10] = 2.0f; // uniform scale 2
    instance.SetTransform(m);
    // Setting the transform just marks the copies as stale; the vertices are rewritten by the next
    // Update.
    EXPECT_FALSE(instance.upToDate);
    instance.Update(false);
    EXPECT_TRUE(instance.upToDate);
    const float* p1 = instance.GetVertexPosition(0, 1); // model (10, 0, 0)
    EXPECT_FLOAT_EQ(p1[0], 120);
    EXPECT_FLOAT_EQ(p1[1], 50);
    EXPECT_FLOAT_EQ(p1[2], -5);
    EXPECT_FLOAT_EQ(instance.surfaces[0].normalCopy[2], -2); // the 3x3 part, not renormalised
    EXPECT_FLOAT_EQ(instance.sphereCenter[0], model->sphereCenter[0] * 2 + 100);
    EXPECT_FLOAT_EQ(instance.sphereRadius, model->sphereRadius * 2);
    float lo[3], hi[3];
    instance.GetBoundingBox(lo, hi);
    EXPECT_FLOAT_EQ(lo[0], 100);
    EXPECT_FLOAT_EQ(hi[0], 120);
    EXPECT_FLOAT_EQ(hi[1], 70);
    // Surfaces with own copies are drawn from world space: no transform of their own.
    EXPECT_EQ(instance.surfaces[0].worldTransform, nullptr);
}

TEST_F(ModelInstanceTest, NearlyEqualTransformIsIgnored)
{
    Bind({"a"});
    instance.Update(false);
    Matrix4 m;
    for (float& e : m.m)
    {
        e += 0.0005f;
    }
    // A difference of 0.0005 per element counts as no change. The copies stay current and the
    // stored matrix keeps exactly 1.0, which spares a rebuild for rounding noise.
    instance.SetTransform(m);
    EXPECT_TRUE(instance.upToDate);
    EXPECT_FLOAT_EQ(instance.transform.m[0], 1.0f);
}

TEST_F(ModelInstanceTest, SharedBuffersKeepModelSpaceAndTheLitEffect)
{
    Bind({"a"}, false);
    // The surface points at the instance's own matrix, so later transforms reach the draw without
    // binding again. The shared vertices carry no baked light, hence the lit effect.
    EXPECT_EQ(instance.surfaces[0].worldTransform, &instance.transform);
    EXPECT_EQ(instance.surfaces[0].vertexCopy, nullptr);
    EXPECT_EQ((FakeEffect*)instance.surfaces[0].effect, &Record().lit);
    // The model has to be released and deleted by hand here, because Bind overwrites the pointer.
    instance.Release();
    delete model;
    Bind({"a"}, true);
    EXPECT_EQ((FakeEffect*)instance.surfaces[0].effect, &Record().unlit); // lighting baked into copies
}

TEST_F(ModelInstanceTest, BindingTheSameModelKeepsSurfacesButResetsColoursAndLights)
{
    Bind({"a", "b"});
    ModelInstanceSurface* before = instance.surfaces.data;
    ModelLight light;
    instance.AddLight(&light);
    instance.SetAmbientColor({0.5f, 0.5f, 0.5f, 1});
    instance.Update(false);
    instance.SetModel(model, true, false);
    // The same array address shows that the surfaces were reused and not built again.
    EXPECT_EQ(instance.surfaces.data, before);
    EXPECT_FALSE(instance.upToDate); // the copies carry the old colours
    EXPECT_EQ(instance.lights.Count(), 0);
    EXPECT_FLOAT_EQ(instance.ambientColor.r, 0);
    EXPECT_FALSE(instance.shadowedLighting);
    instance.SetModel(nullptr, true, true);
    EXPECT_EQ(instance.surfaces.Count(), 0);
    EXPECT_FALSE(instance.skinningAllowed);
}

// A root bone and a child; a surface of two vertices weighted to them.
TEST_F(ModelInstanceTest, SkinningBlendsBoneMatricesByWeight)
{
    model = MakeModel({"a"});
    Skeleton* skeleton = new Skeleton("rig");
    skeleton->AddBone("root", "", Matrix4());
    skeleton->AddBone("arm", "root", Matrix4());
    // Parents are given by name, so they are linked once both bones exist. The skeleton has to be
    // on the model before SetModel, which creates the pose from it.
    skeleton->LinkBoneParents();
    model->skeleton = skeleton;
    ModelSurface* s = model->surfaces[0];
    s->positions[0] = 1;
    s->positions[1] = 2;
    s->positions[2] = 3;
    s->singleBone = false;
    s->vertexWeightCount = 4;
    s->vertexWeights = (VertexWeight*)malloc(sizeof(VertexWeight) * 4);
    // An entry holds bone, vertex and weight. Vertex 1 has two entries of 0.5, and the weights of
    // a vertex add up to 1; otherwise the blend would shrink or stretch its position.
    s->vertexWeights[0] = {0, 0, 1.0f};
    s->vertexWeights[1] = {0, 1, 0.5f};
    s->vertexWeights[2] = {1, 1, 0.5f};
    s->vertexWeights[3] = {1, 2, 1.0f};
    instance.SetModel(model, true, true);
    ASSERT_NE(instance.pose, nullptr);
    EXPECT_EQ(instance.surfaces[0].worldTransform, nullptr); // the skin matrices carry the transform
    // Raising the arm by 20 lifts vertex 2 from y 10 to 30. Vertex 1 gets half of it, 0.5 x 0 +
    // 0.5 x 20 = 10. All three also move by 100 in x with the instance.
    instance.pose->bones[1].position[1] = 20;
    instance.SetTransform(Translation(100, 0, 0));
    instance.Update(false);
    // A skinning pass leaves the instance to be lit and uploaded once more.
    EXPECT_FALSE(instance.upToDate);
    EXPECT_FALSE(instance.pose->dirty);
    const float* v0 = instance.GetVertexPosition(0, 0);
    EXPECT_FLOAT_EQ(v0[0], 101);
    EXPECT_FLOAT_EQ(v0[1], 2);
    EXPECT_FLOAT_EQ(v0[2], 3);
    const float* v1 = instance.GetVertexPosition(0, 1); // (10, 0, 0): half root, half arm
    EXPECT_FLOAT_EQ(v1[0], 110);
    EXPECT_FLOAT_EQ(v1[1], 10);
    const float* v2 = instance.GetVertexPosition(0, 2); // (0, 10, 0) on the arm
    EXPECT_FLOAT_EQ(v2[0], 100);
    EXPECT_FLOAT_EQ(v2[1], 30);
    // The z of vertex 1's normal. Moving a bone or the instance does not turn a normal, so it
    // stays at -1.
    EXPECT_FLOAT_EQ(instance.surfaces[0].normalCopy[5], -1);
    instance.Update(false);
    EXPECT_TRUE(instance.upToDate);

    // With skinning switched off by the engine setting the copies stay as they are.
    Record().settingsOff.push_back("enabled_skinning");
    // If skinning still ran, vertex 2 would land at y 50. Both the instance and the pose are
    // marked stale, so the setting alone holds it at 30.
    instance.pose->bones[1].position[1] = 40;
    instance.Invalidate();
    instance.pose->dirty = true;
    instance.Update(false);
    EXPECT_FLOAT_EQ(instance.GetVertexPosition(0, 2)[1], 30);
}

struct LightCase
{
    const char* what;
    ModelLight light;
    Color ambient;
    uint32_t vertex0;
    uint32_t vertex1;
};

TEST_F(ModelInstanceTest, VertexLightingMatchesHandComputedBytes)
{
    ModelLight point;
    point.position[2] = -10;
    point.radius = 20;
    // For vertex 1, f = 105.6 gives red 105 (0x69) and green 0.5 x 105.6 = 52 (0x34), both
    // truncated. At vertex 0, f is 255 x (20 - 10) x 2 / 20 = 255.
    point.color = {1, 0.5f, 0, 1};
    ModelLight darkening = point;
    // A negative colour takes light away, and its falloff leaves out k: 255 x 10 / 20 = 127.5 and
    // 255 x 5.858 / 20 = 74.7. From the ambient 127, red falls to 0 at vertex 0 and to 127 - 74 =
    // 53 (0x35) at vertex 1.
    darkening.color = {-1, 0, 0, 1};
    ModelLight directional;
    directional.type = ModelLight::TYPE_DIRECTIONAL;
    directional.color = {0, 0, 1, 1};
    ModelLight spot = point;
    spot.type = ModelLight::TYPE_SPOT;
    spot.direction[2] = 1; // straight down onto the ground
    spot.spotLength = 20;
    ModelLight far = point;
    // Far outside the radius of 20, so just the ambient 0.5 is left, which packs as 127 (0x7F).
    far.position[0] = 1000;
    const Color black{0, 0, 0, 1};
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    // Vertex 0 at (0, 0, 0): d = 10, k = 2; vertex 1 at (10, 0, 0): d = 14.142, k = 1.4142, f = 105.6.
    const LightCase cases[] = {
        {"point", point, black, 0xFFFF7F00u, 0xFF693400u},
        {"darkening point: f 127.5 and 74.7 off 127", darkening, grey, 0xFF007F7Fu, 0xFF357F7Fu},
        {"directional against the normal", directional, black, 0xFF0000FFu, 0xFF0000FFu},
        // e = -10 and 0 (<= 5): f = 255 x clamp((R - d) x 1 x k / R) and the same with the cone factor 1.
        {"spot", spot, black, 0xFFFF7F00u, 0xFF693400u},
        {"point out of reach of the sphere", far, grey, 0xFF7F7F7Fu, 0xFF7F7F7Fu},
    };
    Bind({"a"});
    for (const LightCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Lights from the previous case would otherwise add up.
        instance.ClearLights();
        instance.AddLight(&c.light);
        instance.SetAmbientColor(c.ambient);
        instance.Update(false);
        EXPECT_EQ(Color0(0), c.vertex0);
        EXPECT_EQ(Color0(1), c.vertex1);
    }
}

TEST_F(ModelInstanceTest, ColourSaturationSelfIlluminationAndMultiplier)
{
    Bind({"a", "glow"});
    // Set after binding, so the flag has to be read from the model's material when the surface is
    // lit.
    model->surfaces[1]->material->selfIlluminated = true;
    ModelLight point;
    point.position[2] = -10;
    point.radius = 20;
    point.color = {-1, -1, -1, 1};
    instance.AddLight(&point);
    instance.SetAmbientColor({0.8f, 0.5f, 0.5f, 1});
    instance.SetAdditiveColor({0.5f, 0, 0, 0});
    instance.SetColorMultiplier({0.5f, 0.5f, 0.5f, 0.5f});
    instance.Update(false);
    EXPECT_EQ(instance.GetVertexColor(1, 0),
              0xFFFFFFFFu); // self-illuminated: white under lights and multiplier
    // Ambient 0.8 plus additive 0.5. The sum stays above 1 in the setup and is cut off only when
    // packed into bytes.
    EXPECT_FLOAT_EQ(instance.lightSetup.baseColor.r, 1.3f);

    // Red is cut to 255 before the multiplier is applied: half of it gives 127 (0x7F), whereas 1.3
    // x 0.5 would have given 165.
    struct
    {
        Color multiplier;
        uint32_t expected;
    } multipliers[] = {
        {{1, 1, 1, 0.5f}, 0x7FFF7F7Fu}, // only alpha halves
        {{0.5f, 1, 1, 1}, 0xFF7F7F7Fu}, // all four channels, alpha by 1
        {{1, 1, 1, 1}, 0xFFFF7F7Fu},    // unchanged
    };
    instance.ClearLights();
    for (const auto& m : multipliers)
    {
        instance.SetColorMultiplier(m.multiplier);
        instance.Update(false);
        // Red saturates: 0.8 + 0.5 packs as 255.
        EXPECT_EQ(Color0(2), m.expected);
    }
}

TEST_F(ModelInstanceTest, NineLightsLightCopiesButOnlyEightEnterTheSetup)
{
    Bind({"a"});
    // The light setup holds at most eight lights, while the copies lit on the CPU take all nine.
    // Each contribution is truncated before it is added: 9 x 25 = 225, where 9 x 25.5 would give
    // 229.
    ModelLight lights[9];
    for (ModelLight& l : lights)
    {
        l.type = ModelLight::TYPE_DIRECTIONAL;
        l.color = {0.1f, 0, 0, 1};
    }
    for (ModelLight& l : lights)
    {
        instance.AddLight(&l);
    }
    instance.Invalidate();
    instance.Update(false);
    EXPECT_EQ(instance.lightSetup.lightCount, 8);
    EXPECT_EQ(Color0(0), 0xFF000000u | (9u * 25u) << 16); // trunc(255 x 0.1) = 25, nine times
}

TEST_F(ModelInstanceTest, UploadOffTheMainThreadWaitsForTheMainThread)
{
    Bind({"a"});
    // An upload is asked for from a worker thread. No buffer is made and the instance stays out of
    // date, so a later Update on the main thread still has work to do. The join comes first so
    // that the checks do not race with the worker.
    std::thread worker([this] { instance.Update(true); });
    worker.join();
    EXPECT_FALSE(instance.upToDate);
    EXPECT_EQ(instance.surfaces[0].vertexBuffer, nullptr);
}

TEST_F(ModelInstanceTest, DrawStateBindsEightSurfacesAtMost)
{
    model = MakeModel({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    ModelDrawState state;
    // The ninth surface is left out. Init looks up no effects, so the Draw that follows renders
    // nothing.
    state.Init(model, nullptr);
    EXPECT_EQ(state.itemCount, 8);
    state.Draw();
    EXPECT_TRUE(Record().rendered.empty());
    EXPECT_FLOAT_EQ(state.lighting.baseColor.a, 1);
    EXPECT_FLOAT_EQ(state.lighting.colorMultiplier.r, 1);
    // The items point into the state object itself, so it has to stay in place while they are
    // used.
    EXPECT_EQ(state.items[3].worldTransform, &state.worldMatrix);
}

TEST_F(ModelInstanceTest, DrawStateSkipsSurfacesWithoutEffectAndRestoresTags)
{
    model = MakeModel({"a", "b"});
    model->surfaces[1]->material->tags.Add("NO_EFFECT");
    model->surfaces[0]->material->tags.Add("WALL");
    ModelDrawState state;
    state.Init(model, nullptr);
    MaterialTags shadow;
    shadow.Add("SHADOW");
    // The extra tags are put on the material for the search and taken off again. Leaving them
    // would change later searches by other users of the same material.
    state.SelectShaderEffectsWithTags(true, shadow);
    EXPECT_EQ(model->surfaces[0]->material->tags.Format(), String("WALL,"));
    EXPECT_EQ(model->surfaces[1]->material->tags.Format(), String("NO_EFFECT,"));
    // The search saw the added tag.
    EXPECT_EQ(Record().events[0], "find a WALL,SHADOW,");
    EXPECT_EQ((FakeEffect*)state.items[0].effect, &Record().lit);
    // Without an effect there is no vertex format to pick a buffer by, so both stay null.
    EXPECT_EQ(state.items[1].effect, nullptr);
    EXPECT_EQ(state.items[1].vertexBuffer, nullptr);
}

TEST(ModelCylinderTest, RingsAtBothEndsAndEveryStep)
{
    Model model;
    model.boundsMin[2] = -25;
    model.boundsMax[2] = 0;
    float heights[16];
    // Bottom and top come first, then the steps upwards: a height of 25 is split into three of
    // 8.33, the last of which ends on the top again. A flat box still gets one step, so the count
    // is 3.
    ASSERT_EQ(ModelCylinderRingHeights(&model, heights, 16), 5);
    EXPECT_FLOAT_EQ(heights[0], -25);
    EXPECT_FLOAT_EQ(heights[1], 0);
    EXPECT_FLOAT_EQ(heights[2], -25 + 25.0f / 3);
    EXPECT_FLOAT_EQ(heights[3], -25 + 50.0f / 3);
    EXPECT_NEAR(heights[4], 0, 1e-4);
    model.boundsMax[2] = -25;
    ASSERT_EQ(ModelCylinderRingHeights(&model, heights, 16), 3);
    EXPECT_FLOAT_EQ(heights[2], -25);
}

TEST_F(ModelInstanceTest, GroundSurfacesTakeTheGroundLightOnlyWithLights)
{
    Bind({"ground"});
    model->surfaces[0]->material->tags.Add("GROUND_TEXTURE");
    instance.SetAmbientColor({0.5f, 0.5f, 0.5f, 1});
    instance.Update(false);
    EXPECT_EQ(Color0(1), 0xFF7F7F7Fu); // no lights: the packed base colour
    // Without lights the ground is not asked at all. Adding one light turns the query on, and its
    // own colour leaves no trace in the result.
    EXPECT_EQ(Record().groundQueries, 0);
    ModelLight light;
    light.type = ModelLight::TYPE_DIRECTIONAL;
    instance.AddLight(&light);
    instance.Invalidate();
    instance.Update(false);
    // The base colour of 0.5 would show in red and blue if the ground light were added to it.
    EXPECT_EQ(Color0(0), 0xFF007F00u); // set from the ground light at x 0, not added
    EXPECT_EQ(Color0(1), 0xFFFF7F00u); // at x 10
}

TEST_F(ModelInstanceTest, FoliageKeepsTheModelVertexAlpha)
{
    Bind({"leaves"});
    model->surfaces[0]->material->tags.Add("FOLIAGE");
    // Only vertex 1 gets a partial alpha, 0x40. It comes through unchanged, and vertex 0 stays at
    // 0xFF although the multiplier would halve it. The colour is black because there is neither
    // ambient nor light.
    model->surfaces[0]->colors[1] = 0x40FFFFFFu;
    instance.SetColorMultiplier({1, 1, 1, 0.5f});
    instance.Update(false);
    EXPECT_EQ(Color0(0), 0xFF000000u);
    EXPECT_EQ(Color0(1), 0x40000000u);
}

TEST_F(ModelInstanceTest, ShadowedPointLightAsksOnlyForSteepVerticesOfUnposedInstances)
{
    Bind({"a"});
    ModelLight light;
    light.position[2] = -10;
    light.radius = 20;
    light.castsShadows = true;
    instance.AddLight(&light);
    instance.Update(false);
    // Vertex 1 (x 10) is shadowed by the stage; vertex 0 is lit as without shadows.
    EXPECT_EQ(Color0(0), 0xFFFFFFFFu);
    EXPECT_EQ(Color0(1), 0xFF000000u);
    // One light and three vertices make three queries.
    EXPECT_EQ(Record().shadowQueries, 3);

    // Without the engine setting or the instance's flag the stage is not asked.
    Record().shadowQueries = 0;
    // With the setting off, vertex 1 gets its plain distance falloff, 105.6, which packs as 0x69
    // in all three channels of the white light.
    Record().settingsOff.push_back("cast_static_shadows_on_actors");
    instance.Invalidate();
    instance.Update(false);
    EXPECT_EQ(Record().shadowQueries, 0);
    EXPECT_EQ(Color0(1), 0xFF696969u);
}

TEST_F(ModelInstanceTest, UploadWritesTheFormatTheEffectExpects)
{
    // Format 111 is format 7 plus normal, tangent and bitangent. It is set on the unlit effect,
    // the one used for own copies, before the model is bound.
    Record().unlit.format = 111;
    // Run on a second thread so that the buffer bytes can be read back from memory without a GL
    // context.
    std::thread loader(
        [this]
        {
            Bind({"plain", "mapped"});
            // Only the second surface has a tangent frame when the instance copies it.
            instance.Release();
            model->surfaces[1]->CalculateTangents();
            instance.SetModel(model, true, true);
            instance.SetTransform(Translation(5, 0, 0));
            instance.Update(false);
            instance.UploadBuffers(); // off the main thread the bytes stay in memory
            for (int s = 0; s < 2; ++s)
            {
                const cv_vertex_buffer_t* b = instance.surfaces[s].vertexBuffer;
                ASSERT_NE(b, nullptr);
                ASSERT_NE(b->data, nullptr);
                EXPECT_EQ(b->format, 111u);
                float f[15];
                // A vertex is 12 + 4 + 8 + 3 x 12 = 60 bytes, so vertex 1 starts at 60. As floats,
                // the normal is at 6 to 8 and the tangent at 9 to 11; slot 3 is the packed colour.
                memcpy(f, b->data + 60, sizeof(f)); // vertex 1
                // Vertex 1 sits at x 10, the second surface begins 20 further on, and the
                // transform adds 5: 15 and 35.
                EXPECT_FLOAT_EQ(f[0], 15.0f + 20.0f * (float)s);
                EXPECT_FLOAT_EQ(f[8], -1); // normal z
                const float tangentLength = f[9] * f[9] + f[10] * f[10] + f[11] * f[11];
                // This is the squared length, about 1 for a real tangent. The surface without a
                // tangent frame has no usable one, so it stays below the limit.
                EXPECT_EQ(tangentLength > 0.5f, s == 1) << s;
            }
            instance.Release();
            delete model;
            // Cleared so that TearDown does not delete the model again.
            model = nullptr;
        });
    loader.join();
    // Buffer work left queued by the loader is run here, on the main thread, after the join.
    CVI_ProcessQueuedBufferWork();
}
