// The native dialog's answers as the desktop platform gives them: a file chosen inside one of the engine's
// roots arrives as that root's path ("docs://..."), one outside them as a native path.
#include <fstream>
#include <map>

#include "../../game/world/StageFileTestSupport.h"
#include "cv/Engine.h"
#include "framework/EmberlineCore.h"
#include "stage_editor/StageEditorFiles.h"

namespace
{
using namespace StageEditorFiles;

// The scripted desktop: extension name to answer. The hook returns a pointer into the stored
// string, so the map is static and an answer stays readable until its entry is changed or cleared.
std::map<std::string, std::string>& Answers()
{
    static std::map<std::string, std::string> answers;
    return answers;
}

class StageEditorNativeDialogTest : public StageFileFixture
{
  protected:
    cv_platform_services_t saved = {};

    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(4, 4, 60, 2));
        // A copy of the whole table, which TearDown puts back.
        saved = *CVI_GetPlatformServices();
        // Starts from the real services, so only CallExtension is replaced. The name hides the
        // fixture's own `services` for the rest of this function.
        cv_platform_services_t services = saved;
        services.CallExtension = [](const char* name, const char*) -> const char*
        {
            auto found = Answers().find(name);
            // An extension without a scripted answer gives null.
            return found != Answers().end() ? found->second.c_str() : nullptr;
        };
        CVI_SetPlatformServices(&services);
        Answers().clear();
        // The desktop of these tests has a dialog program.
        Answers()["DialogsAvailable"] = "1";
    }

    void TearDown() override
    {
        // The real services return before the base fixture is torn down, so its cleanup does not
        // run against the scripted ones.
        CVI_SetPlatformServices(&saved);
        Answers().clear();
        StageFileFixture::TearDown();
    }
};

TEST_F(StageEditorNativeDialogTest, AStageSavedAsInTheDocumentsFolderIsSavedAgainAndLoadedFromThere)
{
    Answers()["SaveFileDialog"] = "docs://new stage";
    stage.name.Assign("Harbour");
    ASSERT_TRUE(SaveStage(&stage, false)) << "an unnamed stage goes to save as";
    EXPECT_STREQ(stage.fileName.CStr(), "docs://new stage.xml");
    std::string native = CV_ConvertStaticPathToNativeOSPath("docs://new stage.xml").CStr();
    EXPECT_TRUE(std::ifstream(native).good());
    // With the first file removed, only the second save can make the check below succeed.
    std::remove(native.c_str());
    EXPECT_TRUE(SaveStage(&stage, false)) << "saved again under the chosen name";
    EXPECT_TRUE(std::ifstream(native).good());

    // Changed in memory only, so reading "Harbour" again proves that the file was loaded.
    stage.name.Assign("Changed");
    Answers()["OpenFileDialog"] = "docs://new stage.xml";
    EXPECT_TRUE(OpenLoadStageDialog(&stage, true));
    EXPECT_STREQ(stage.name.CStr(), "Harbour");
    EXPECT_STREQ(stage.fileName.CStr(), "docs://new stage.xml");
}

TEST_F(StageEditorNativeDialogTest, AFileOutsideTheEngineRootsIsNotWrittenAndTheAuthorIsTold)
{
    OnScreenConsole& console = GetEmberlineCore().GetConsole();
    console.Initialize();
    console.Clear();
    Answers()["SaveFileDialog"] = "/no-such-root/stage";
    EXPECT_FALSE(SaveStageAs(&stage));
    // A failed save must not leave its name on the stage.
    EXPECT_TRUE(stage.fileName.IsEmpty());
    // With an empty console the index below would be -1.
    ASSERT_GE(console.GetLineCount(), 1);
    EXPECT_STREQ(console.GetLineText(console.GetLineCount() - 1).CStr(),
                 "Stage NOT saved: '/no-such-root/stage.xml' cannot be written.");
    console.Clear();
}
} // namespace
