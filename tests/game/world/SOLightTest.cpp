// Lights: type names, fall-off, bounds and direction, creation and copies, and the light reaching a point.
#include <cmath>

#include "WorldQueryTestSupport.h"
#include "world/SOLight.h"
#include "world/StageLog.h"

namespace
{
class LightTest : public WorldQueryFixture
{
  protected:
    // One test keeps 530 lights alive at once, so the light pool gets 600 places. The other kinds
    // keep the size the base fixture gives them.
    int PoolSize(uint32_t kind) override
    {
        return kind == SO_KIND_LIGHT ? 600 : WorldQueryFixture::PoolSize(kind);
    }

    // Makes a point light at z 0 and gives it the wanted radius. The position is set a second time
    // after SetRadius, so that call already sees the final radius. Returns null when no light
    // could be created, which the callers check where they need the pointer.
    SOLight* Light(float x, float y, float radius, float r, float g, float b)
    {
        SOLight* light = static_cast<SOLight*>(
            stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{r, g, b, 1.0f}, Vector3{x, y, 0.0f}));
        if (light != nullptr)
        {
            light->SetRadius(radius);
            stage.SetObjectPosition(light, Vector3{x, y, 0.0f});
        }
        return light;
    }
};
} // namespace

TEST_F(LightTest, TypeNamesAndWhichSpheresTheyReach)
{
    struct Case
    {
        const char* name;
        int32_t type;
        const char* back;
        bool nearSphere;
        bool farSphere;
    };
    // One light takes the names in turn, so an unknown name has to overwrite the type left by the
    // row before it. The match is case-sensitive: "spot" gives type 0, as a null name does, and a
    // light of type 0 reaches neither sphere.
    const Case cases[] = {
        {"POINT", 1, "POINT", true, false},      {"DIRECTIONAL", 2, "DIRECTIONAL", true, true},
        {"SPOT", 3, "SPOT", true, false},        {"spot", 0, "UNKNOWN", false, false},
        {"AMBIENT", 0, "UNKNOWN", false, false}, {nullptr, 0, "UNKNOWN", false, false},
    };
    SOLight* light = static_cast<SOLight*>(stage.CreateStageObject(SO_KIND_LIGHT, Vector3{100, 100, 0}));
    ASSERT_NE(light, nullptr);
    light->SetRadius(50.0f);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name != nullptr ? k.name : "(null)");
        light->SetTypeFromName(k.name);
        EXPECT_EQ(light->lightType, k.type);
        EXPECT_STREQ(light->GetLightTypeName(), k.back);
        // Reach is radius + sphere radius, strictly.
        EXPECT_EQ(light->AffectsSphere(Vector3{100, 159, 0}, 10.0f), k.nearSphere);
        // With a radius of 50 the light just touches a sphere of radius 10 at a distance of 60.
        // The sphere at y 159 is 59 away and is reached, the one at y 160 is exactly 60 away and
        // is not. A DIRECTIONAL light takes no notice of distance and reaches both.
        EXPECT_EQ(light->AffectsSphere(Vector3{100, 160, 0}, 10.0f), k.farSphere);
    }
}

TEST_F(LightTest, FallOffAlongTheRadiusAndTheNormal)
{
    SOLight* light = static_cast<SOLight*>(stage.CreateStageObject(SO_KIND_LIGHT, Vector3{0, 0, -100}));
    ASSERT_NE(light, nullptr);
    light->SetRadius(200.0f);
    // Negative z points up here, so the light at z -100 hangs above the origin and a normal of (0,
    // 0, -1) faces it.
    const Vector3 up{0, 0, -1};
    const Vector3 down{0, 0, 1};
    struct Case
    {
        const char* what;
        Vector3 point;
        Vector3 normal;
        // Plain is the fall-off alone, 1 - distance / radius and not below 0. The other two
        // multiply it by the cosine between the normal and the way to the light: oneSided turns a
        // negative cosine into 0, twoSided uses its absolute value.
        float plain;
        float oneSided;
        float twoSided;
    };
    // At the foot the distance is 100 of 200, so the fall-off is 0.5. In the sideways row the
    // distance is 141.42, the fall-off 1 - 0.7071 = 0.2929, and the cosine of 45 degrees brings
    // that down to 0.2071.
    const Case cases[] = {
        {"at the light's foot", {0, 0, 0}, up, 0.5f, 0.5f, 0.5f},
        {"facing away", {0, 0, 0}, down, 0.5f, 0.0f, 0.5f},
        {"at the exact radius", {0, 0, 100}, up, 0.0f, 0.0f, 0.0f},
        {"beyond the radius", {0, 0, 250}, up, 0.0f, 0.0f, 0.0f},
        {"sideways at 45 degrees",
         {100, 0, 0},
         up,
         1.0f - sqrtf(2.0f) * 0.5f,
         (1.0f - sqrtf(2.0f) * 0.5f) / sqrtf(2.0f),
         (1.0f - sqrtf(2.0f) * 0.5f) / sqrtf(2.0f)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        EXPECT_NEAR(light->GetAttenuation(k.point), k.plain, 1e-5);
        EXPECT_NEAR(light->GetDiffuseFactor(k.point, k.normal), k.oneSided, 1e-5);
        EXPECT_NEAR(light->GetTwoSidedDiffuseFactor(k.point, k.normal), k.twoSided, 1e-5);
    }
    // A point at the light itself is fully lit rather than NaN.
    EXPECT_EQ(light->GetDiffuseFactor(Vector3{0, 0, -100}, up), 1.0f);
}

TEST_F(LightTest, BoundsFollowTheWorldScaleAndDirectionTheWorldZAxis)
{
    StageObject* holder = stage.CreateStageObject(SO_KIND_MARKER, Vector3{300, 300, 0});
    SOLight* light = static_cast<SOLight*>(stage.CreateStageObject(SO_KIND_LIGHT, Vector3{10, 0, 0}));
    ASSERT_TRUE(holder && light);
    // A light made through CreateStageObject starts with a radius of 200. The CreateLight spot in
    // the copy test starts with 450.
    EXPECT_EQ(light->GetRadius(), 200.0f);
    EXPECT_EQ(light->GetRadiusSquared(), 40000.0f);
    light->SetParent(holder);
    stage.SetObjectScale(holder, 2.0f);
    // The holder's scale of 2 applies to the child's offset and to its radius: the centre is 300 +
    // 2 * 10 = 320, the radius 2 * 200 = 400, and the top of the box in y is 300 + 400 = 700.
    EXPECT_NEAR(light->bounds.radius, 400.0f, 1e-3);
    EXPECT_NEAR(light->bounds.center.x, 320.0f, 1e-3);
    EXPECT_NEAR(light->bounds.boxMax.y, 700.0f, 1e-3);
    // Tipped a quarter turn about y, its z axis lies along x.
    light->transform.angles.y = (float)M_PI / 2;
    // The angle was written straight into the transform, so the matrix and the direction are stale
    // until this call.
    light->UpdateTransform();
    const Matrix4& m = light->transform.worldMatrix;
    EXPECT_EQ(light->direction.x, m.At(0, 2));
    EXPECT_EQ(light->direction.y, m.At(1, 2));
    EXPECT_EQ(light->direction.z, m.At(2, 2));
    // The direction is the matrix's third column as it stands, not normalised, so its length
    // carries the holder's scale of 2. The check takes the absolute value and leaves the sign
    // open.
    EXPECT_NEAR(fabsf(light->direction.x), 2.0f, 1e-4);
    EXPECT_NEAR(light->direction.z, 0.0f, 1e-4);
}

TEST_F(LightTest, CreatedLightsAndCopies)
{
    SOLight* light = static_cast<SOLight*>(
        stage.CreateLight(SO_LIGHT_TYPE_SPOT, Color{0.2f, 0.4f, 0.6f, 0.8f}, Vector3{50, 60, -5}));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->lightType, SO_LIGHT_TYPE_SPOT);
    EXPECT_EQ(light->GetRadius(), 450.0f);
    // The alpha of the creation colour is used twice, as the light's intensity and as the alpha of
    // its base colour.
    EXPECT_FLOAT_EQ(light->intensity, 0.8f);
    EXPECT_FLOAT_EQ(light->colorG, 0.4f);
    EXPECT_FLOAT_EQ(light->baseColorB, 0.6f);
    EXPECT_FLOAT_EQ(light->baseColorA, 0.8f);
    EXPECT_FALSE(light->dynamic);
    light->castShadows = true;
    // This differs from the default of pi, so a copy that took it over would show up below.
    light->coneAngleSpread = 1.0f;
    light->spotValue = 12.0f;

    SOLight* copy = static_cast<SOLight*>(stage.CloneStageObject(light, Vector3{500, 500, 0}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->lightType, SO_LIGHT_TYPE_SPOT);
    EXPECT_EQ(copy->GetRadius(), 450.0f);
    EXPECT_TRUE(copy->castShadows);
    EXPECT_EQ(copy->spotValue, 12.0f);
    EXPECT_FLOAT_EQ(copy->baseColorR, 0.2f);
    // The cone spread is the editor's template value and is not copied.
    EXPECT_NEAR(copy->coneAngleSpread, 3.14159265f, 1e-6);
    EXPECT_NEAR(copy->transform.worldPosition.x, 500.0f, 1e-4);
}

TEST_F(LightTest, StaticAndDynamicActorsAreLitByTheirOwnFlag)
{
    // Both actors stand well within the radius of 100, at 10 and 20 units, so only the two flags
    // can decide the answers.
    SOLight* light = Light(100, 100, 100, 1, 1, 1);
    QueryActor* wall = Actor(110, 100, STAGE_ACTOR_STATIC);
    QueryActor* monster = Actor(120, 100, 0);
    ASSERT_TRUE(light && wall && monster);
    light->affectsStaticActors = false;
    EXPECT_FALSE(light->AffectsActor(wall));
    EXPECT_TRUE(light->AffectsActor(monster));
    light->affectsStaticActors = true;
    light->affectsDynamicActors = false;
    EXPECT_TRUE(light->AffectsActor(wall));
    EXPECT_FALSE(light->AffectsActor(monster));
}

TEST_F(LightTest, LightingAtAPoint)
{
    stage.ambientLight = Color{0.2f, 0.2f, 0.2f, 0.9f};
    SOLight* light = Light(1000, 1000, 100, 1.0f, 0.5f, 0.0f);
    ASSERT_NE(light, nullptr);
    struct Case
    {
        const char* what;
        Vector3 at;
        float r, g, b;
    };
    // At 50 of 100 units the fall-off is 0.5, and the light's colour is added to the ambient
    // colour: red 0.2 + 0.5 * 1.0 = 0.7, green 0.2 + 0.5 * 0.5 = 0.45, blue stays 0.2. Alpha is
    // the ambient 0.9 throughout.
    const Case cases[] = {
        {"at half the radius", {1050, 1000, 0}, 0.7f, 0.45f, 0.2f},
        {"at the exact radius", {1100, 1000, 0}, 0.2f, 0.2f, 0.2f},
        {"far away", {200, 200, 0}, 0.2f, 0.2f, 0.2f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Color c = stage.GetLightingAtPosition(k.at, true, true);
        EXPECT_NEAR(c.r, k.r, 1e-5);
        EXPECT_NEAR(c.g, k.g, 1e-5);
        EXPECT_NEAR(c.b, k.b, 1e-5);
        EXPECT_NEAR(c.a, 0.9f, 1e-6);
    }
    // Only the requested kind of actor light counts; a light for neither never does.
    light->affectsDynamicActors = false;
    // The two bools ask for light meant for static and for dynamic actors, in that order. This
    // light now serves static actors only, so the first call gets just the ambient 0.2 and the
    // second gets 0.7.
    EXPECT_NEAR(stage.GetLightingAtPosition(Vector3{1050, 1000, 0}, false, true).r, 0.2f, 1e-5);
    EXPECT_NEAR(stage.GetLightingAtPosition(Vector3{1050, 1000, 0}, true, false).r, 0.7f, 1e-5);
    light->affectsStaticActors = false;
    EXPECT_NEAR(stage.GetLightingAtPosition(Vector3{1050, 1000, 0}, true, true).r, 0.2f, 1e-5);
    // Two lights together clamp at 1.
    light->affectsStaticActors = true;
    ASSERT_NE(Light(1000, 1000, 100, 1.0f, 1.0f, 1.0f), nullptr);
    // Each light gives 0.9 red at 10 units, so the unclamped sum would be 0.2 + 0.9 + 0.9 = 2.0.
    Color both = stage.GetLightingAtPosition(Vector3{1010, 1000, 0}, true, true);
    EXPECT_EQ(both.r, 1.0f);
    // The one-sided rule sees the light from below as nothing.
    Color below = stage.GetLightingAtPositionWithNormal(Vector3{1050, 1000, 0}, Vector3{0, 0, 1}, true, true);
    // Both lights lie at z 0 like the point, so the way to them is at right angles to the normal.
    // The cosine is 0 and only the ambient 0.2 is left.
    EXPECT_NEAR(below.r, 0.2f, 1e-5);
}

TEST_F(LightTest, AtMost512LightsAreKeptForAPoint)
{
    for (int i = 0; i < 530; ++i)
    {
        ASSERT_NE(Light(600.0f + (float)(i % 10), 600.0f, 200, 0.001f, 0.001f, 0.001f), nullptr) << i;
    }
    // The query is not told the size of the array. The array could hold all 530 lights, so the 512
    // below comes from the query's own limit.
    StageObject* near[600];
    EXPECT_EQ(stage.GetLightsNearPosition(near, Vector3{600, 600, 0}, 5.0f), 512);
    EXPECT_EQ(stage.GetLightsNearPosition(near, Vector3{600, 1000, 0}, 5.0f), 0);
    // Only the first 512 reaching lights add to the sum.
    stage.ambientLight = Color{0, 0, 0, 1};
    Color c = stage.GetLightingAtPosition(Vector3{605, 600, 0}, true, true);
    // The lights are 0 to 5 units from the point, so each gives 0.975 to 1 times 0.001. 512 of
    // them come to about 0.506, while all 530 would give about 0.523 and break this upper bound.
    EXPECT_LT(c.r, 0.001f * 512.0f + 1e-4f);
    EXPECT_GT(c.r, 0.001f * 500.0f);
}

TEST_F(LightTest, AnActorTakesItsNearestLightsUpToTheLimit)
{
    QueryActor* monster = Actor(1000, 1000, 0);
    ASSERT_NE(monster, nullptr);
    std::vector<SOLight*> lights;
    // The offsets are out of order so that creation order cannot pass for order by distance. The
    // nearest four are 10, 30, 50 and 70, which are lights 1, 3, 4 and 2.
    const float offsets[] = {90, 10, 70, 30, 50, 110};
    for (float offset : offsets)
    {
        lights.push_back(Light(1000.0f + offset, 1000, 300, 1, 1, 1));
        ASSERT_NE(lights.back(), nullptr);
    }
    // A light only for static actors is not counted for a monster.
    Light(1000, 1005, 300, 1, 1, 1)->affectsDynamicActors = false;
    StageObject* found[512];
    ASSERT_EQ(stage.GetLightsAffectingActor(found, monster), 4);
    EXPECT_EQ(found[0], lights[1]);
    EXPECT_EQ(found[1], lights[3]);
    EXPECT_EQ(found[2], lights[4]);
    EXPECT_EQ(found[3], lights[2]);

    // Three lights are all taken.
    for (int i = 3; i < 6; ++i)
    {
        stage.DeleteStageObject(lights[i]);
    }
    EXPECT_EQ(stage.GetLightsAffectingActor(found, monster), 3);
    // A static actor takes the static light too.
    monster->flags = STAGE_ACTOR_STATIC;
    EXPECT_EQ(stage.GetLightsAffectingActor(found, monster), 4);
}

namespace
{
// The report hook's callback. The user pointer is the vector given to Stage_SetReportHook, and the
// text is copied into a string, so it need not outlive the call.
void KeepReport(int, const char* text, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(text);
}
} // namespace

// More than ten lights on a moving actor are worth a developer's notice; a static one, or ten, are not.
TEST_F(LightTest, AnActorUnderMoreThanTenLightsIsReported)
{
    std::vector<std::string> reports;
    Stage_SetReportHook(&KeepReport, &reports);
    QueryActor* monster = Actor(1000, 1000, 0);
    ASSERT_NE(monster, nullptr);
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_NE(Light(1000.0f + (float)i, 1000, 300, 1, 1, 1), nullptr);
    }
    StageObject* found[512];
    EXPECT_EQ(stage.GetLightsAffectingActor(found, monster), 4);
    EXPECT_TRUE(reports.empty());
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(Light(1020.0f + (float)i, 1000, 300, 1, 1, 1), nullptr);
    }
    EXPECT_EQ(stage.GetLightsAffectingActor(found, monster), 4);
    ASSERT_EQ(reports.size(), 1u);
    // The report counts every light that reaches the actor, 12, not the 4 that are returned. A
    // result of 0 from rfind with start 0 means the text begins with these words; what follows is
    // left open.
    EXPECT_EQ(reports[0].rfind("12 lights affecting actor ", 0), 0u) << reports[0];
    monster->flags = STAGE_ACTOR_STATIC;
    reports.clear();
    stage.GetLightsAffectingActor(found, monster);
    EXPECT_TRUE(reports.empty());
    // The hook points at the local vector, so it is taken away before the vector goes out of
    // scope.
    Stage_SetReportHook(nullptr, nullptr);
}
