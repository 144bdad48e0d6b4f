// Every monster the bestiary lists gives experience when it dies: a kill adds its type's custom value
// "experience", and without one the hero never levels up and never gets to choose a gadget.
#include <string>

#include "../../content/ContentTestSupport.h"
#include "actors/types/ActorType.h"
#include "cv/DataManager.h"
#include "cv/KeyValueStore.h"
#include "rules/director/GameDirector.h"

using namespace contenttest;

namespace
{
class MonsterExperienceContentTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        FillActorRegistries();
    }
};
} // namespace

TEST_F(MonsterExperienceContentTest, EveryListedMonsterGivesExperienceAndAFewKillsBringALevel)
{
    const char* const monsters[] = {"actors/monsters/dagon.xml", "actors/monsters/crab.xml",
                                    "actors/monsters/cultist.xml", "actors/monsters/giant-tentacle.xml"};
    for (const char* path : monsters)
    {
        SCOPED_TRACE(path);
        ActorType* type = ActorTypeRegistry::Global().GetActorType(path, true);
        ASSERT_NE(type, nullptr);
        const KeyValueStore* values = type->properties.customKeyValues;
        ASSERT_NE(values, nullptr);
        // Only a monster the bestiary lists counts for experience.
        const std::string monster = values->GetString("monster_type", "");
        DMDatabase* bestiary = DataManager::GetFrameworkInstance()->GetDatabase("monsterpedia.xml");
        ASSERT_NE(bestiary, nullptr);
        EXPECT_NE(bestiary->GetArray(monster.c_str()), nullptr) << monster;
        KeyValueFloat* experience = values->GetKeyValueFloat("experience");
        ASSERT_NE(experience, nullptr);
        EXPECT_GT(experience->value, 0.0f);
        // The first level-up within a tutorial level's worth of kills.
        EXPECT_GE(GameDirector::Get().XPToLevel(experience->value * 20.0f), 1.0f);
    }
    EXPECT_EQ(Join(TakeProblems()), "");
}
