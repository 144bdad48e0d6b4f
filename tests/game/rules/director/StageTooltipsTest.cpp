// Game mode creation forgets the last level's tooltips, then gives the stage objects theirs: an object's own
// "tooltip" text (every button token), and a pointer on the screen's edge for an object marked "arrow".
#include <string>
#include <vector>

#include "../RulesStageSupport.h"
#include "actors/behaviors/BehaviorServices.h"

using namespace rulestest;

namespace
{
// One recorded call of the addTooltip hook. The text is copied into a std::string, so it can still
// be compared after the caller's pointer is gone.
struct Attached
{
    StageObject* object;
    std::string text;
    int action;
    float scale;
};
// The hooks below are lambdas without captures, so what they see has to go into variables at
// namespace scope.
std::vector<Attached> s_tooltips;
std::vector<StageObject*> s_pointers;
int s_clears = 0;

class StageTooltipsTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // The recordings outlive a test, so they are emptied before the hooks can write to them.
        s_tooltips.clear();
        s_pointers.clear();
        s_clears = 0;
        ActorBehaviorServices behaviors = Actors_GetBehaviorServices();
        // Copied before the hook is replaced: TearDown puts this state back, and the other
        // services stay as they were.
        saved = behaviors;
        behaviors.addTooltip = [](StageObject* object, const char* text, int32_t action, float scale, void*) {
            s_tooltips.push_back(Attached{object, text, action, scale});
        };
        Actors_SetBehaviorServices(&behaviors);
        Director().Services().AddTargetPointer = [](StageObject* object) { s_pointers.push_back(object); };
        Director().HudHooks().ClearTooltips = [] { ++s_clears; };
    }
    void TearDown() override
    {
        Actors_SetBehaviorServices(&saved);
        LevelFixture::TearDown();
    }
    ActorBehaviorServices saved;
};
} // namespace

TEST_F(StageTooltipsTest, StageObjectsGetTheirTooltipsAndArrowsWhenTheGameModeStarts)
{
    StageObject* sign = AddMarker("sign", 100.0f, 100.0f);
    sign->keyValues.SetString("tooltip", "Press {button} to read");
    sign->keyValues.SetFloat("tooltip_scale", 0.5f);
    StageObject* goal = AddMarker("goal", 300.0f, 100.0f);
    goal->keyValues.SetBoolean("arrow", true);
    StageObject* plain = AddMarker("plain", 500.0f, 100.0f);
    // The key is present but false, so a pointer for this marker would mean that its presence
    // counted instead of its value.
    plain->keyValues.SetBoolean("arrow", false);

    Director().SetupLevel(&stage);

    EXPECT_EQ(s_clears, 1);
    // Three markers were added, but only "sign" has a text.
    ASSERT_EQ(s_tooltips.size(), 1u);
    EXPECT_EQ(s_tooltips[0].object, sign);
    EXPECT_EQ(s_tooltips[0].text, "Press {button} to read");
    // The marker sets no action itself; the number comes from the rules.
    EXPECT_EQ(s_tooltips[0].action, 17);
    EXPECT_FLOAT_EQ(s_tooltips[0].scale, 0.5f);
    ASSERT_EQ(s_pointers.size(), 1u);
    EXPECT_EQ(s_pointers[0], goal);
}
