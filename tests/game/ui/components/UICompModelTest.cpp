// The model component over a model system that counts what it is asked: properties through UI files,
// references, animations, the lights of its screen and the looping animation time.
#include <map>
#include <string>

#include "../UITestSupport.h"
#include "ui/UICompLight.h"
#include "ui/UICompModel.h"

namespace
{
// The hook lambdas below capture nothing, so they reach this record through s_models. operator[]
// adds an absent model with count 0 or false, so a model nobody has touched reads as unreferenced
// and not skinned.
struct FakeModels
{
    std::map<Model*, int> references;
    std::map<Model*, bool> skinned;
    int draws = 0;
    int animationsLoaded = 0;
    // Starts at -1 so that no draw yet can be told from a draw with zero lights.
    int lastLightCount = -1;
};
FakeModels* s_models = nullptr;
// Made-up handles: the hooks here compare them or use them as map keys and do not read through
// them.
Model* const kCrate = (Model*)0x100;
Model* const kHero = (Model*)0x200;
// Its address serves as the non-null handle of every loaded animation.
int s_animationTag = 0;

class UIModelTest : public UIScreenSetFixture
{
  protected:
    void SetUp() override
    {
        UIScreenSetFixture::SetUp();
        // Must be set before a hook runs, since the counting hooks write through it.
        s_models = &models;
        models.skinned[kHero] = true;
        // Starts from the hooks the base fixture left in place, so that replacing three of them
        // keeps the others.
        UIHooks ui = UI_GetHooks();
        ui.findOrCreateModel = [](const char* name) -> Model*
        {
            return std::string(name) == "models/crate.xml"  ? kCrate
                   : std::string(name) == "models/hero.xml" ? kHero
                                                            : nullptr;
        };
        ui.getModelName = [](Model* model) -> const char* {
            return model == kCrate ? "models/crate.xml" : model == kHero ? "models/hero.xml" : nullptr;
        };
        ui.releaseModel = [](Model* model) { --s_models->references[model]; };
        UI_SetHooks(&ui);
        UIModelHooks hooks;
        hooks.acquireModel = [](Model* model) { ++s_models->references[model]; };
        hooks.getReferenceCount = [](Model* model) { return s_models->references[model]; };
        hooks.isSkinned = [](Model* model) { return s_models->skinned[model]; };
        // The state is a real heap int, so each one has to come back to freeDrawState, which casts
        // it to the same type before deleting it.
        hooks.createDrawState = [](Model*) -> void* { return new int(1); };
        hooks.freeDrawState = [](void* state) { delete (int*)state; };
        hooks.loadAnimation = [](const char*, Model*) -> void*
        {
            ++s_models->animationsLoaded;
            return &s_animationTag;
        };
        // Ties the animation to the hero alone, so one loaded for the hero does not count as bound
        // after a switch to the crate.
        hooks.isAnimationBoundTo = [](void*, Model* model) { return model == kHero; };
        hooks.getAnimationLength = [](void*) { return 2500; };
        hooks.draw = [](Model*, void*, void*, const UIModelDrawInput* input)
        {
            ++s_models->draws;
            s_models->lastLightCount = input->lightCount;
        };
        UI_SetModelHooks(&hooks);
    }
    void TearDown() override
    {
        UI_SetModelHooks(nullptr);
        s_models = nullptr;
        UIScreenSetFixture::TearDown();
    }
    // A member of the fixture, which is built anew for each test, so the counts start from
    // nothing.
    FakeModels models;
};

TEST_F(UIModelTest, PropertiesLoadAndSaveThroughAUIFile)
{
    ASSERT_TRUE(set->LoadFromText(UIFile("<node name=\"hero\" type=\"MODEL\" model.model=\"models/hero.xml\" "
                                         "model.animation=\"anims/idle.xml\"/>\n")
                                      .c_str()));
    UICompModel* hero = dynamic_cast<UICompModel*>(set->GetComp("hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->model, kHero);
    EXPECT_STREQ(hero->animationName.CStr(), "anims/idle.xml");
    // The node sets neither this flag nor a size, so the check here and the width of 16 below show
    // what the component supplies itself.
    EXPECT_FALSE(hero->interactive);
    std::string text = UIWrittenText(*set);
    EXPECT_NE(text.find("model.model=\"models/hero.xml\""), std::string::npos);
    EXPECT_NE(text.find("model.animation=\"anims/idle.xml\""), std::string::npos);
    hero->UpdateLayout();
    EXPECT_FLOAT_EQ(hero->width, 16);
}

TEST_F(UIModelTest, AReleasedModelDrawsNothingAndAFlatModelIgnoresItsAnimation)
{
    UICompModel crate;
    crate.cacheMode = 0;
    // The crate is not skinned, so this name must not lead to a load: GetAnimation gives null and
    // the load count stays 0.
    crate.animationName = "anims/spin.xml";
    crate.SetModelHandle(kCrate);
    EXPECT_EQ(models.references[kCrate], 1);
    EXPECT_NE(crate.GetDrawState(), nullptr);
    EXPECT_EQ(crate.GetAnimation(), nullptr);
    EXPECT_EQ(models.animationsLoaded, 0);
    crate.Draw();
    EXPECT_EQ(models.draws, 1);
    // The same model again touches no count.
    crate.SetModelHandle(kCrate);
    EXPECT_EQ(models.references[kCrate], 1);
    // Cache mode 3 gives the reference back, taking the count from 1 to 0. The draw state goes
    // with it, and the Draw below leaves the draw count at 1.
    crate.ApplyCacheMode(3);
    EXPECT_EQ(models.references[kCrate], 0);
    EXPECT_EQ(crate.GetDrawState(), nullptr);
    crate.Draw();
    EXPECT_EQ(models.draws, 1);

    UICompModel hero;
    hero.cacheMode = 0;
    hero.SetModel("models/hero.xml");
    hero.SetAnimation("anims/run.xml");
    EXPECT_NE(hero.GetAnimation(), nullptr);
    EXPECT_EQ(models.animationsLoaded, 1);
    // Initialising again keeps the bound animation of the same name.
    hero.Initialize();
    EXPECT_EQ(models.animationsLoaded, 1);
    // Changing the model drops the hero's reference and its animation together, because the crate
    // can't carry one.
    hero.SetModel("models/crate.xml");
    EXPECT_EQ(hero.GetAnimation(), nullptr);
    EXPECT_EQ(models.references[kHero], 0);
}

TEST_F(UIModelTest, AtMostEightVisibleLightsOfTheScreenLightTheModel)
{
    std::string nodes;
    for (int i = 0; i < 10; ++i)
    {
        // Light i gets radius 10 + i, so a radius tells which light was taken. l0 is hidden, which
        // leaves nine visible lights, l1 to l9, for eight places.
        nodes += "<node name=\"l" + std::to_string(i) + "\" type=\"LIGHT\" light.radius=\"" +
                 std::to_string(10 + i) + "\"" + (i == 0 ? " visible=\"0\"" : "") + "/>\n";
    }
    nodes += "<node name=\"crate\" type=\"MODEL\"/>\n";
    ASSERT_TRUE(set->LoadFromText(UIFile(nodes).c_str()));
    UICompModel* crate = dynamic_cast<UICompModel*>(set->GetComp("crate"));
    ASSERT_NE(crate, nullptr);
    crate->ownerScreen = kScreen;
    crate->model = kCrate;
    UIModelLight lights[8];
    ASSERT_EQ(crate->CollectLights(lights, 8), 8);
    // The hidden l0 takes up no place: the array runs from l1 with radius 11 to l8 with radius 18,
    // and l9 is left out.
    EXPECT_FLOAT_EQ(lights[0].radius, 11);
    EXPECT_FLOAT_EQ(lights[7].radius, 18);
    EXPECT_FLOAT_EQ(lights[0].color[3], 1);
}

TEST_F(UIModelTest, TheAnimationLoopsOnTheUIClock)
{
    struct
    {
        double clock;
        // The clock and the length are in milliseconds, the result in seconds. 1000.7 loses its
        // fraction and gives 1.0, 2500 is one full pass and starts again at 0, and 5100 is two
        // passes plus 100, so 0.1.
        float time;
    } cases[] = {{0, 0}, {1000.7, 1.0f}, {2500, 0}, {2600, 0.1f}, {5100, 0.1f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(UICompModel::AnimationTime(c.clock, 2500), c.time, 1e-6f) << c.clock;
    }
    // A length of zero gives time 0 instead of a division by it.
    EXPECT_EQ(UICompModel::AnimationTime(100, 0), 0.0f);
}
} // namespace
