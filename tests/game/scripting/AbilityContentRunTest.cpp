// The game's own ability scripts used by an actor on a stage: each use initialises, runs its hooks and ends
// without a script report, and Repulse hurts the enemy standing next to the user.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "StageApiTestSupport.h"
#include "scripting/AbilityManager.h"

using namespace scripttest;

namespace
{
class AbilityContentRunTest : public StageApiFixture
{
  protected:
    void SetUp() override
    {
        StageApiFixture::SetUp();
        // The shipped scripts, listed through the docs search path as the game lists "abilities".
        const std::string folder = CV_ConvertStaticPathToNativeOSPath("docs://abilities").CStr();
        std::filesystem::create_directories(folder);
        for (const char* name : {"nova.nut", "repulse.nut"})
        {
            std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/../../assets/data/abilities/" + name,
                             std::ios::binary);
            ASSERT_TRUE(in.good()) << name;
            std::stringstream text;
            text << in.rdbuf();
            std::ofstream(folder + "/" + name, std::ios::binary) << text.str();
        }
        CV_File_AddSearchPath("docs://", true);
        AbilityManager::Load(&manager);
        ClearCaptured();
    }

    void TearDown() override
    {
        AbilityManager::Clear();
        CV_File_RemoveSearchPath("docs://");
        StageApiFixture::TearDown();
    }
};
} // namespace

TEST_F(AbilityContentRunTest, EachAbilityRunsItsHooksAndEndsWithoutAReport)
{
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    SOActor* monster = CreateActor(kMonster, Vector3{140, 100, 0});
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(monster, nullptr);
    for (const char* id : {"abilities/nova.nut", "abilities/repulse.nut"})
    {
        SCOPED_TRACE(id);
        ClearCaptured();
        AbilityInstance use(&manager);
        ASSERT_TRUE(use.Initialize((int32_t)hero->GetHandle(), id)) << AllReports();
        use.OnTriggerDown();
        use.OnTriggerUp();
        bool finished = false;
        for (int frame = 0; frame < 120 && !finished; ++frame)
        {
            use.Update(1.0f / 60.0f);
            finished = use.IsFinished();
        }
        EXPECT_TRUE(finished) << "a use ends by itself";
        use.Destroy();
        EXPECT_EQ(AllReports(), "");
    }
    EXPECT_EQ(monster->lastDamage.type, 7) << "Repulse's jolt is electric";
}
