// The script side of the stage services: marker scripts in VMs of their own with their hooks, and ".nut"
// stages run in the main VM.
#include <string>

#include "StageScriptTestSupport.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/StageScriptAPI.h"
#include "world/SOMarker.h"

using namespace scripttest;

namespace
{
// Covers two ways a stage runs scripts: markers, whose scripts get a VM each, and ".nut" stages,
// which run in the main VM. Results come back through the stage's key-values, the globals of the
// main VM, the live VM count and the captured reports. The key-values matter most for markers,
// because their globals do not appear in the main VM.
class ScriptStageServicesTest : public StageServicesScriptFixture
{
  protected:
    SOMarker* NewMarker()
    {
        SOMarker* marker = static_cast<SOMarker*>(stage.CreateMarker(Vector3{}, 5.0f));
        // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
        EXPECT_NE(marker, nullptr);
        return marker;
    }
};

TEST_F(ScriptStageServicesTest, MarkerScriptsRunInVMsOfTheirOwn)
{
    // The marker's VM is its own: the script hands its log to the stage's key-values.
    std::string path = WriteUserFile(
        "marker.nut", "noted <- \"\";\n"
                      "function Note(text) { noted += text; Stage_SetKeyValue(\"log\", noted); }\n"
                      "function OnGameStart() { Note(\"start;\"); }\n"
                      "function OnUpdate(dt) {\n"
                      "  Note(\"update \" + dt + \";\");\n"
                      "  if (dt > 1) throw \"too slow\";\n"
                      "}\n");
    int live = manager.GetLiveVMCount();
    SOMarker* marker = NewMarker();
    marker->SetScript(path.c_str());
    ASSERT_TRUE(marker->HasScript());
    EXPECT_EQ(manager.GetLiveVMCount(), live + 1);

    marker->OnGameStart();
    marker->Update(0.5f);
    // 2 is above the script's limit of 1, so this update throws. Note runs before the throw, so
    // "update 2;" is in the log all the same, and the update after it still reaches the script.
    marker->Update(2.0f);
    marker->Update(0.25f);
    ASSERT_EQ(Reports().size(), 2u) << AllReports();
    EXPECT_EQ(Reports()[1].second, "Squirrel Script error : too slow");
    EXPECT_STREQ(stage.keyValues.GetString("log", ""), "start;update 0.5;update 2;update 0.25;");
    EXPECT_EQ(Global(vm, "noted"), "<missing>") << "nothing ran in the main VM";

    SOMarker* other = NewMarker();
    // The same file gets a second VM, so the count is now live + 2, and clearing the first
    // marker's script brings it down to live + 1.
    other->SetScript(path.c_str());
    other->OnGameStart();
    ClearCaptured();

    marker->SetScript(nullptr);
    EXPECT_FALSE(marker->HasScript());
    EXPECT_EQ(manager.GetLiveVMCount(), live + 1) << "the first marker's VM went, the second's stays";
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(ScriptStageServicesTest, AMissingMarkerHookIsReported)
{
    std::string path = WriteUserFile("quiet.nut", "x <- 1;");
    SOMarker* marker = NewMarker();
    marker->SetScript(path.c_str());
    // A marker calls its hook without looking for it first, so an absent OnUpdate is reported,
    // where a StageScript would skip it silently.
    marker->Update(0.1f);
    ASSERT_EQ(Reports().size(), 1u) << AllReports();
    EXPECT_EQ(Reports()[0].second, "Squirrel Script error: unable to get error string");
}

TEST_F(ScriptStageServicesTest, NutStagesBuildThemselvesInTheMainVM)
{
    std::string path = WriteUserFile("level.nut", "built <- true; Stage_SetKeyValue(\"built\", 1);");
    // The script writes to the stage while it is being loaded, so the stage must already be the
    // current one for the script API.
    stage.Load(path.c_str());
    EXPECT_EQ(Global(vm, "built"), "true");
    ASSERT_NE(stage.keyValues.GetKeyValue("built"), nullptr);
    EXPECT_TRUE(Reports().empty()) << AllReports();

    EXPECT_FALSE(scriptstage::ExecStageScript("user://no_level.nut"));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].second,
              "WARNING: SquirrelManager::ExecFile: File 'user://no_level.nut' not found.\n");
}
} // namespace
