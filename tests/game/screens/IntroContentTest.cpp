// The game's intro files load through the real loaders from res:// without a warning: every event finds its
// object, every image loads, every text is in the English language file, every scene ends itself, and the
// whole intro plays through in a short while.
#include <string>

#include "../../content/ContentTestSupport.h"
#include "cv/Audio.h"
#include "cv/DataManager.h"
#include "cv/HighLevelRenderer.h"
#include "framework/ScreenIntro.h"
#include "framework/screens/ScreenManager.h"

using namespace contenttest;

namespace
{
// The framework reaches the renderer through the engine's table: the real graphics functions in it.
class IntroContentTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (!IsSkipped())
        {
            CVI_FillGraphicsApi(CVI_GetApi()->graphics);
            // The scenes' sounds load through the audio sub-table (its silent back end here).
            CVI_AudioFillApi(CVI_GetApi());
        }
    }
};
} // namespace

TEST_F(IntroContentTest, TheIntroFilesLoadAndPlayThroughWithoutAReport)
{
    DMDatabase* english = DataManager::GetFrameworkInstance()->GetDatabase("res://data-en/language.xml");
    ASSERT_NE(english, nullptr);
    DMArray* strings = english->GetArray("STRINGS");
    ASSERT_NE(strings, nullptr);
    for (const char* file : {"animated_intro.xml", "tutorial-intro.xml"})
    {
        SCOPED_TRACE(file);
        DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(file);
        ASSERT_NE(database, nullptr);
        ASSERT_GT(database->GetNumberOfArrays(), 0);
        ScreenIntro intro;
        ASSERT_TRUE(intro.LoadScenes(database));
        EXPECT_EQ(Join(TakeProblems()), "");
        ASSERT_EQ(intro.scenes.Count(), database->GetNumberOfArrays());
        for (IntroScene* scene : intro.scenes)
        {
            SCOPED_TRACE(scene->id.CStr());
            EXPECT_FALSE(scene->id.IsEmpty());
            ASSERT_GT(scene->objects.Count(), 0);
            ASSERT_GT(scene->actions.Count(), 0);
            EXPECT_EQ(scene->actions[scene->actions.Count() - 1]->type, INTRO_END_SCENE)
                << "the scene ends itself";
            for (IntroAction* action : scene->actions)
            {
                EXPECT_TRUE(action->target != nullptr || !action->needsTarget) << action->id.CStr();
            }
            for (IntroObject* object : scene->objects)
            {
                const DMNode* node = nullptr;
                for (int a = 0; a < database->GetNumberOfArrays() && node == nullptr; ++a)
                {
                    const DMArray* array = database->GetArrayByIndex(a);
                    for (int n = 0; n < array->GetNumberOfNodes(); ++n)
                    {
                        const char* id = array->GetNodeByIndex(n)->GetValue("id");
                        if (array->GetValue("scene_id") != nullptr &&
                            scene->id == array->GetValue("scene_id") && id != nullptr && object->id == id)
                        {
                            node = array->GetNodeByIndex(n);
                        }
                    }
                }
                ASSERT_NE(node, nullptr) << object->id.CStr();
                if (node->GetValue("image") != nullptr)
                {
                    ASSERT_NE(object->bitmap, nullptr) << object->id.CStr();
                    EXPECT_GT(object->bitmap->width, 0);
                }
                if (node->GetValue("text") != nullptr)
                {
                    const char* translation = strings->GetNodeValue(node->GetValue("text"), "to");
                    EXPECT_STREQ(translation != nullptr ? translation : "(none)", node->GetValue("text"));
                }
            }
        }

        // Played on top of the stack, scene after scene, to its end within half a minute.
        ScreenManager& manager = GetScreenManager();
        manager.stack.Add(&intro);
        intro.running = true;
        float seconds = 0.0f;
        while (intro.running && seconds < 60.0f)
        {
            intro.Update(0.05f);
            seconds += 0.05f;
        }
        manager.stack.Free();
        EXPECT_FALSE(intro.running);
        EXPECT_GT(seconds, 3.0f * intro.scenes.Count());
        EXPECT_LT(seconds, 30.0f);
        EXPECT_EQ(intro.currentScene, intro.scenes.Count() - 1);
        EXPECT_EQ(Join(TakeProblems()), "");
        for (const ScreenIntro::PreloadedBitmap& entry : intro.images)
        {
            CV_Graphics_ReleaseBitmap(entry.bitmap);
        }
        intro.images.Free();
    }
}
