// Physics materials: the file's two passes, reactions with their resources, and which reaction a hit plays.
#include <string>
#include <vector>

#include "StageFileTestSupport.h"
#include "world/PhysicsMaterial.h"

namespace
{
// Part record, part script: the hooks add to sounds, decals and effects, while isStatic and
// movingMaterial are answers a test sets before a hit for the hooks to give back.
struct Played
{
    std::vector<std::string> sounds;
    int decals = 0;
    int effects = 0;
    bool isStatic = true;
    PhysicsMaterial* movingMaterial = nullptr;
};
// The hook lambdas capture nothing, so they reach the running test's record through this pointer.
// It has to be set whenever a hook can fire.
Played* s_played = nullptr;

class PhysicsMaterialTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        s_played = &played;
        PhysicsMaterialHooks hooks;
        hooks.loadBitmap = [](const char* name) { return Bitmap(name); };
        hooks.loadSound = [](const char* name) { return reinterpret_cast<cv_sound_t*>(Bitmap(name)); };
        hooks.getEffect = [](const char* name) { return reinterpret_cast<ParticleEffect*>(Bitmap(name)); };
        hooks.playSound = [](cv_sound_t* sound, const Vector3&, StageObject*)
        { s_played->sounds.push_back(reinterpret_cast<cv_bitmap_t*>(sound)->name); };
        hooks.placeDecal = [](cv_bitmap_t*, StageObject*, const Vector3&, const Vector3&)
        { s_played->decals++; };
        hooks.spawnEffect = [](ParticleEffect*, const Vector3&, float) { s_played->effects++; };
        hooks.wantsDecal = [](StageObject*) { return s_played->isStatic; };
        hooks.getMaterial = [](StageObject*) { return s_played->movingMaterial; };
        PhysicsMaterial::SetHooks(&hooks);
        // The message recorder has to exist before LoadAll runs, because the tests look up the
        // warnings given while the file is read. The hooks are set first for the same reason:
        // loading takes its resources from them.
        messages.reset(new StageMessages());
        PhysicsMaterial::LoadAll("res://stages/physics-materials.xml");
        ASSERT_TRUE(stage.Init(2, 2, 60, 2));
        hit = stage.CreateMarker(Vector3{}, 5);
        mover = stage.CreateMarker(Vector3{}, 5);
    }
    void TearDown() override
    {
        PhysicsMaterial::SetHooks(nullptr);
        PhysicsMaterial::FreeAll();
        messages.reset();
        s_played = nullptr;
        StageFileFixture::TearDown();
    }
    // The speed runs along y, so its part along the last vector, x, is 0. Hits still reach their
    // thresholds, so it cannot be that part which is compared with them.
    const PhysicsMaterialReaction* Hit(const char* target, const char* moving, float speed)
    {
        played.movingMaterial = PhysicsMaterial::GetByName(moving);
        // The target has to name a loaded material, since the lookup result is used unchecked. The
        // moving name may be null, which leaves the mover without a material.
        return PhysicsMaterial::GetByName(target)->React(hit, mover, Vector3{0, speed, 0}, Vector3{},
                                                         Vector3{1, 0, 0});
    }

    Played played;
    std::unique_ptr<StageMessages> messages;
    StageObject* hit = nullptr;
    StageObject* mover = nullptr;
};

TEST_F(PhysicsMaterialTest, TheFileMakesEveryMaterialBeforeAnyReaction)
{
    // The three are wood, stone and metal, so the array without an id is reported and not counted.
    ASSERT_EQ(PhysicsMaterial::GetNumberOfMaterials(), 3);
    EXPECT_TRUE(messages->Has("Array #1 is missing id in res://stages/physics-materials.xml.", 1));
    PhysicsMaterial* wood = PhysicsMaterial::GetByName("wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_FLOAT_EQ(wood->friction, 0.8f);
    EXPECT_FLOAT_EQ(wood->restitution_coefficient, 0.5f);
    EXPECT_FLOAT_EQ(wood->density, 0.3f);
    EXPECT_FLOAT_EQ(wood->dampening_factor, 0.0f);
    EXPECT_FLOAT_EQ(PhysicsMaterial::GetByName("stone")->dampening_factor, 0.25f);
    // Names match by exact case. A null name yields null, which Hit relies on for a mover without
    // a material.
    EXPECT_EQ(PhysicsMaterial::GetByName("Wood"), nullptr);
    EXPECT_EQ(PhysicsMaterial::GetByName(nullptr), nullptr);

    // The first material's reactions name "metal", defined last; "glass" and a node without id are dropped.
    ASSERT_EQ(wood->reactions.Count(), 2);
    EXPECT_EQ(wood->reactions[0]->other, PhysicsMaterial::GetByName("metal"));
    EXPECT_EQ(wood->reactions[1]->decals.Count(), 2); // decal_0 and decal_5; decal_8 is not read
    EXPECT_TRUE(messages->Has("Unknown material id 'glass' reaction in material 'wood'. Not loading.", 1));
    // A reaction node without an id is reported with the text '(null)' in place of the name.
    EXPECT_TRUE(messages->Has("Unknown material id '(null)' reaction in material 'wood'. Not loading.", 1));
    const PhysicsMaterialReaction* bare = PhysicsMaterial::GetByName("stone")->reactions[0];
    EXPECT_FLOAT_EQ(bare->velocity_threshold, 50.0f);
    // A reaction may carry an effect and no sound at all, so playing one has to cope with an empty
    // sound list.
    EXPECT_EQ(bare->sounds.Count(), 0);
    EXPECT_NE(bare->hit_effect, nullptr);
}

TEST_F(PhysicsMaterialTest, AHitPlaysTheFirstReactionItReaches)
{
    struct Case
    {
        const char* target;
        const char* moving;
        float speed;
        float threshold; // 0: nothing plays
    };
    // Wood's two reactions are both for metal, at 100 and 50. A speed of 120 passes both and gets
    // the 100 one, 70 falls through to 50, and 49 reaches neither. Exactly 100 still counts, so
    // the threshold is inclusive. Swapping the roles gives 50 at 120, because the reactions come
    // from the material that is hit.
    const Case cases[] = {
        {"wood", "metal", 120, 100}, {"wood", "metal", 70, 50},  {"wood", "metal", 100, 100},
        {"wood", "metal", 49, 0},    {"metal", "wood", 120, 50}, {"metal", "wood", 70, 50},
        {"wood", "stone", 500, 0},   {"wood", nullptr, 500, 0},
    };
    for (const Case& c : cases)
    {
        const PhysicsMaterialReaction* reaction = Hit(c.target, c.moving, c.speed);
        if (c.threshold == 0)
        {
            EXPECT_EQ(reaction, nullptr) << c.target << " " << c.speed;
        }
        else
        {
            // An assertion that ends the test is needed here, as the next line reads through the
            // pointer.
            ASSERT_NE(reaction, nullptr) << c.target << " " << c.speed;
            EXPECT_FLOAT_EQ(reaction->velocity_threshold, c.threshold) << c.target << " " << c.speed;
        }
    }
}

TEST_F(PhysicsMaterialTest, DecalsOnlyOnStaticActors)
{
    // A speed of 60 lies between wood's thresholds of 50 and 100, so the softer reaction plays.
    Hit("wood", "metal", 60);
    EXPECT_EQ(played.sounds, (std::vector<std::string>{"wood-hit-soft"}));
    EXPECT_EQ(played.decals, 1);
    played.isStatic = false;
    Hit("wood", "metal", 60);
    // The counters run on through the test: the second hit adds a sound, but the refused decal
    // leaves that count at 1.
    EXPECT_EQ(played.sounds.size(), 2u);
    EXPECT_EQ(played.decals, 1);
    Hit("stone", "metal", 60);
    EXPECT_EQ(played.effects, 1);
}
} // namespace
