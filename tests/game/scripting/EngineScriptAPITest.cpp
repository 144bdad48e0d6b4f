// The engine script API and the manager's resource handles, data and profile functions, run from real scripts
// against recording graphics and audio tables: handles that stay valid, out-of-table handles reported and
// harmless, silent failures on bad arguments, the audio manager's calls and the draw calls scripts make.
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "EngineFakes.h"
#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "scripting/EngineScriptAPI.h"
#include "scripting/ScriptProfileAccess.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
// These are at file scope because the lambdas in SetUp become plain function pointers and cannot
// capture the fixture. SetUp zeroes the two counters but not this copy, so read it only after
// s_reinitializeCount has risen.
cv_parameters_t s_reinitialized;
int s_reinitializeCount = 0;
int s_shutdownSignals = 0;

// Gives each test a new fake engine, new tables and a new SquirrelManager. Tests drive scripts
// through Run and Eval, then compare what the fakes recorded with the exact texts they expect.
class EngineScriptTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // Drops the records, counts and calls of the previous test. This must come before Init,
        // whose own loads already land in the new engine.
        Fake() = FakeEngine();
        InstallFakeGraphics(&graphics);
        InstallFakeAudio(&audio);
        // The API keeps pointers to these members, so the tables have to live as long as the
        // manager uses them.
        api.graphics = &graphics;
        api.audio = &audio;
        // Fixed clocks let the tests compare times exactly.
        api.GetTime = [] { return 1234u; };
        api.GetTimeSecondsElapsedSinceEpoch = [] { return (int64_t)1700000000; };
        api.SignalShutdown = [] { ++s_shutdownSignals; };
        // Copies the whole structure, so a test can look at it after the script call has returned,
        // and restarts nothing.
        api.ReinitializeWithParameters = [](cv_parameters_t* parameters)
        {
            s_reinitialized = *parameters;
            ++s_reinitializeCount;
            return 1;
        };
        s_reinitializeCount = 0;
        s_shutdownSignals = 0;
        program = cv_program_t{};
        strcpy(program.version, "1.2.3");
        // The baseline that the reinitialize test falls back to: 800 by 600, not windowed.
        program.parameters.width = 800;
        program.parameters.height = 600;
        program.parameters.windowed = 0;
        Scripting_SetProgram(&program);
        Scripting_SetAudioServices(&recording);
        // A failed assertion in SetUp makes GoogleTest skip the test body, so tests can use
        // manager and vm unchecked.
        ASSERT_TRUE(manager.Init());
        vm = manager.GetMainVM();
        ASSERT_NE(vm, nullptr);
        // Forgets what Init itself reported and called, so Calls()[0] is the first call a script
        // causes. The reference counts are kept.
        ClearCaptured();
        Fake().calls.clear();
    }

    void TearDown() override
    {
        // The manager goes down first, while the audio services and the program are still
        // registered. Their pointers are cleared next because both objects are members and die
        // with the fixture.
        manager.Shutdown();
        Scripting_SetAudioServices(nullptr);
        Scripting_SetProgram(nullptr);
        // Cleared for every test, as the profile a test registers is a local of its body.
        Scripting_SetProfileAccess(nullptr);
        ScriptFixture::TearDown();
    }

    // Stores the result in the root table slot v and returns it as text, so null comes back as the
    // word null and 8 as the digit. The assignment happens last: an expression that throws leaves
    // v with the value of an earlier Eval.
    std::string Eval(const std::string& expression)
    {
        manager.ExecString(vm, ("v <- " + expression + ";").c_str());
        return Global(vm, "v");
    }

    void Run(const std::string& code) { manager.ExecString(vm, code.c_str()); }

    // Looks up with operator[], so a key that was never counted reads as 0.
    static int References(const std::string& key) { return Fake().references[key]; }
    static std::vector<std::string>& Calls() { return Fake().calls; }

    // Declared ahead of manager, so these members are destroyed after it.
    cv_graphics_api_t graphics = {};
    cv_audio_api_t audio = {};
    RecordingAudio recording;
    cv_program_t program = {};
    SquirrelManager manager;
    HSQUIRRELVM vm = nullptr;
};

TEST_F(EngineScriptTest, BitmapHandlesStayAndCountReferences)
{
    EXPECT_EQ(Eval("CV_GetBitmapName(0)"), "!NONE") << "handle 0 is the placeholder";
    // Width 8 is what FindBitmap gives a name that starts with an exclamation mark.
    EXPECT_EQ(Eval("CV_GetBitmapWidth(0)"), "8");

    EXPECT_EQ(Eval("CV_LoadBitmap(\"a\")"), "1") << "the first script bitmap gets handle 1";
    EXPECT_EQ(Eval("CV_LoadBitmap(\"a\")"), "1");
    EXPECT_EQ(References("bitmap:a"), 2) << "every load holds one more reference";
    // Being entry 0 also shows that the two queries on the placeholder made no recorded engine
    // call.
    EXPECT_EQ(Calls()[0], "LoadBitmap a 4") << "scripts load in their own cache mode";

    EXPECT_EQ(Eval("CV_GetBitmap(\"a\")"), "1") << "a listed bitmap keeps its handle";
    // A name not loaded before is listed on the spot and takes the next handle.
    EXPECT_EQ(Eval("CV_GetBitmap(\"b\")"), "2");
    // A bitmap that cannot be found yields the placeholder's handle rather than null.
    EXPECT_EQ(Eval("CV_GetBitmap(\"missing.png\")"), "0");
    // The placeholder, a and b; the missing name added no entry.
    EXPECT_EQ(manager.GetLoadedBitmaps().Count(), 3);

    // Two loads need two releases to bring the count back to 0.
    Run("CV_ReleaseBitmap(1); CV_ReleaseBitmap(1);");
    EXPECT_EQ(References("bitmap:a"), 0);
    EXPECT_EQ(Eval("CV_GetBitmapName(1)"), "a") << "a released handle still names its bitmap";
    EXPECT_EQ(Eval("CV_GetBitmapHeight(1)"), "32");
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(EngineScriptTest, SoundAndFontHandlesTakeOneReferencePerName)
{
    // There is no placeholder for sounds and fonts, so the first loaded one gets handle 0.
    EXPECT_EQ(Eval("CV_LoadSound(\"boom\")"), "0");
    EXPECT_EQ(Eval("CV_LoadSound(\"boom\")"), "0");
    EXPECT_EQ(Eval("CV_LoadSound(\"hiss\")"), "1");
    // The second load found the listed name and took no further engine reference, unlike bitmaps.
    // One release is therefore enough to reach 0.
    EXPECT_EQ(References("sound:boom"), 1);
    EXPECT_EQ(Eval("CV_LoadFont(\"fonts/a\")"), "0");
    EXPECT_EQ(Eval("CV_LoadFont(\"fonts/a\")"), "0");
    EXPECT_EQ(References("font:fonts/a"), 1);
    Run("CV_ReleaseSound(0); CV_ReleaseFont(0);");
    EXPECT_EQ(References("sound:boom"), 0);
    EXPECT_EQ(References("font:fonts/a"), 0);
    EXPECT_EQ(manager.GetLoadedSounds().Count(), 2) << "entries stay";
    EXPECT_EQ(manager.GetLoadedSoundByIndex(0), Fake().sounds["boom"].get());
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(EngineScriptTest, HandlesOutsideTheirTablesAreReportedAndHarmless)
{
    // With one sound and one font loaded, index 0 is valid and 1 is the first beyond the end.
    // Bitmaps hold just the placeholder, so 1 is out of range there as well.
    Run("CV_LoadSound(\"boom\"); CV_LoadFont(\"f\");");
    struct Case
    {
        const char* code;
        const char* report;
    } cases[] = {
        {"CV_ReleaseBitmap(-1);", "SquirrelManager::ReleaseBitmapByIndex index -1 out of bounds."},
        {"CV_ReleaseBitmap(1);", "SquirrelManager::ReleaseBitmapByIndex index 1 out of bounds."},
        {"v <- CV_GetBitmapWidth(-1);", "SquirrelManager::GetLoadedBitmapByIndex index -1 out of bounds."},
        {"v <- CV_GetBitmapName(5);", "SquirrelManager::GetLoadedBitmapByIndex index 5 out of bounds."},
        {"CV_ReleaseSound(9999);", "SquirrelManager::ReleaseSoundByIndex index 9999 out of bounds."},
        {"v <- CV_PlaySound(3, 1, 0, 1);", "SquirrelManager::GetLoadedSoundByIndex index 3 out of bounds."},
        {"CV_ReleaseFont(1);", "SquirrelManager::ReleaseFontByIndex index 1 out of bounds."},
        {"v <- CV_GetTextWidth(-7, \"x\");", "SquirrelManager::GetLoadedFontByIndex index -7 out of bounds."},
        {"CV_DrawBitmap(42, 1, 2);", "SquirrelManager::GetLoadedBitmapByIndex index 42 out of bounds."},
    };
    for (const Case& c : cases)
    {
        // Cleared per case, so the size check below proves one report for each call and not a sum.
        ClearCaptured();
        Run(c.code);
        ASSERT_EQ(Reports().size(), 1u) << c.code << "\n" << AllReports();
        EXPECT_EQ(Reports()[0], std::make_pair(1, std::string(c.report))) << c.code;
    }
    // Still 1 each: the refused releases lowered no counter.
    EXPECT_EQ(References("sound:boom"), 1);
    EXPECT_EQ(References("font:f"), 1);
    // With no resource the call goes on: nothing to play, nothing to measure, nothing to draw.
    EXPECT_EQ(Eval("CV_PlaySound(3, 1, 0, 1)"), "77");
    EXPECT_EQ(Eval("CV_GetTextWidth(-7, \"x\")"), "0");
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "DrawBitmap <none> 1 2"), Calls().end());
    EXPECT_EQ(manager.GetLoadedBitmaps().Count(), 1);
}

TEST_F(EngineScriptTest, BadArgumentsEndSilently)
{
    // Covers wrong types, missing arguments and values that only look right: 1 is not accepted for
    // the windowed flag, which has to be a bool, and the string 2 is not accepted as a blend mode.
    const char* calls[] = {
        "CV_LoadBitmap(1)",
        "CV_GetBitmap(null)",
        "CV_GetBitmapWidth(\"a\")",
        "CV_LoadSound()",
        "CV_LoadFont([])",
        "CV_GetTextWidth(0)",
        "CV_GetTextWidthAndHeight({}, \"x\")",
        "CV_DrawRect(1, 2, 3)",
        "CV_SetColor(\"r\", 0, 0)",
        "CV_DrawLine(1, 2, 3, \"4\")",
        "CV_DrawText(0, 1, 2)",
        "CV_DrawBitmapStretched(0, 1, 2, 3, 4)",
        "CV_SetBlend(\"2\")",
        "CV_PlaySound()",
        "CV_PlaySound([], 1, 0, 1)",
        "CV_SwitchMusic(1.0, 2.0)",
        "CV_StopMusic()",
        "CV_SetMusicVolume(\"loud\")",
        "CV_ReinitializeWithParameters(640, 480)",
        "CV_ReinitializeWithParameters(640, 480, 1)",
        "CV_Print(12)",
        "CV_Popup()",
        "DM_GetNumberOfArrays(3)",
        "DM_GetArrayNumberOfNodes(\"res://xml/engine_sample.xml\", [])",
        "Profile_GetValue(1, 2, 3)",
        "Include(7)",
    };
    for (const char* call : calls)
    {
        EXPECT_EQ(Eval(call), "null") << call;
    }
    EXPECT_TRUE(Reports().empty()) << AllReports();
    // CV_Print(12) printed nothing, so a number is not turned into text.
    EXPECT_TRUE(Capture().prints.empty());
    EXPECT_EQ(s_reinitializeCount, 0);
    // Matches parts of names, so Draw covers each drawing call and Music covers switching,
    // stopping and volume. Other entries are not checked.
    for (const std::string& call : Calls())
    {
        EXPECT_EQ(call.find("Draw"), std::string::npos) << call;
        EXPECT_EQ(call.find("Music"), std::string::npos) << call;
        EXPECT_EQ(call.find("PlaySound"), std::string::npos) << call;
    }
    EXPECT_EQ(Eval("CV_GetTime(1, 2, 3)"), "1234") << "surplus arguments are ignored";
}

TEST_F(EngineScriptTest, CoreAndProgramFunctions)
{
    EXPECT_EQ(Eval("CV_IsDeveloperModeEnabled()"), "false");
    // Switched between two calls, which shows that the flag is read on each call and not
    // remembered from Init.
    Capture().developerMode = true;
    EXPECT_EQ(Eval("CV_IsDeveloperModeEnabled()"), "true");
    EXPECT_EQ(Eval("CV_GetTime()"), "1234");
    EXPECT_EQ(Eval("CV_GetTimeSecondsElapsedSinceEpoch()"), "1700000000");
    EXPECT_EQ(Eval("CV_GetProgramVersionString()"), "1.2.3");
    EXPECT_EQ(Eval("CV_IsWindowed()"), "false");
    // Scripting_SetProgram was given a pointer, so a change to the member is visible to the next
    // script call.
    program.parameters.windowed = 1;
    EXPECT_EQ(Eval("CV_IsWindowed()"), "true");

    // Used as a format, these texts would read arguments that were never passed, and %n would even
    // write through one.
    Run("CV_Print(\"100% done %s %d\"); CV_Popup(\"50% %n\");");
    ASSERT_EQ(Capture().prints.size(), 1u);
    EXPECT_EQ(Capture().prints[0], "100% done %s %d") << "texts are never format strings";
    ASSERT_EQ(Reports().size(), 1u);
    // A popup arrives as a report with first value 0, where the out of bounds reports carry 1.
    EXPECT_EQ(Reports()[0], std::make_pair(0, std::string("50% %n")));

    Run("CV_SignalShutdown();");
    EXPECT_EQ(s_shutdownSignals, 1);
}

TEST_F(EngineScriptTest, ReinitializeKeepsDimensionsThatAreNotPositive)
{
    // A width or height of 0 or less keeps the program's own: -5 by 480 becomes 800 by 480.
    // Fractions are cut and not rounded, so 1024.9 becomes 1024.
    struct Case
    {
        const char* call;
        int width;
        int height;
        int windowed;
    } cases[] = {
        {"CV_ReinitializeWithParameters(0, 0, true)", 800, 600, 1},
        {"CV_ReinitializeWithParameters(-5, 480, false)", 800, 480, 0},
        {"CV_ReinitializeWithParameters(1024.9, 768, true)", 1024, 768, 1},
    };
    for (const Case& c : cases)
    {
        // Reset for each case, so the assertion proves one engine call per script call.
        s_reinitializeCount = 0;
        Run(c.call);
        ASSERT_EQ(s_reinitializeCount, 1) << c.call;
        EXPECT_EQ(s_reinitialized.width, c.width) << c.call;
        EXPECT_EQ(s_reinitialized.height, c.height) << c.call;
        EXPECT_EQ(s_reinitialized.windowed, c.windowed) << c.call;
    }
    // The changed sizes went into a copy. The second case depends on this too, since its width
    // falls back to 800.
    EXPECT_EQ(program.parameters.width, 800) << "the descriptor itself is not changed";
}

TEST_F(EngineScriptTest, AudioGoesThroughTheAudioManager)
{
    struct Case
    {
        const char* value;
        const char* stored;
    } volumes[] = {{"1.7", "1"}, {"-0.2", "0"}, {"1", "1"}, {"0.25", "0.25"}, {"sqrt(-1)", "0"}};
    // Volumes are limited to 0 through 1 before they reach RecordingAudio, which stores what it
    // gets. The square root of -1 is NaN, which fails ordinary comparisons, and must end up as 0.
    for (const Case& c : volumes)
    {
        Run(std::string("CV_SetSoundEffectVolume(") + c.value + ");");
        EXPECT_EQ(Eval("CV_GetSoundEffectVolume()"), c.stored) << c.value;
    }
    Run("CV_SetMusicVolume(0.5);");
    // With the volume as the only argument, the fade time passed on is 0.15.
    EXPECT_EQ(Calls().back(), "SetMusicVolume 0.5 0.15");
    EXPECT_EQ(Eval("CV_GetMusicVolume()"), "0.5");

    // Without the frequency factor nothing plays, but the name has been listed already.
    EXPECT_EQ(Eval("CV_PlaySound(\"boom\", 0.5, 0)"), "null");
    // The incomplete call loaded boom before it gave up, so the calls below find it as handle 0.
    EXPECT_EQ(manager.GetLoadedSounds().Count(), 1);
    EXPECT_EQ(Eval("CV_PlaySound(\"boom\", 0.5, -1, 1)"), "77");
    EXPECT_EQ(Calls().back(), "PlaySound boom 0.5 -1 1");
    EXPECT_EQ(Eval("CV_PlaySound(0, 1, 0, 1.5)"), "77");
    // Played by name and by handle, the sound still holds the single reference from its first use.
    EXPECT_EQ(References("sound:boom"), 1);

    // The second-last argument fades the new track in, the last fades the old one out.
    Run("CV_SwitchMusic(\"music/b\", 2, 0.5);");
    EXPECT_EQ(Calls().back(), "SwitchMusic music/b in 2 out 0.5");
    Run("CV_StopMusic(1.5);");
    EXPECT_EQ(Calls().back(), "StopMusic 1.5");
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(EngineScriptTest, ConstantsHaveTheirValues)
{
    // Folds the seven constants into one number, each step shifting by a decimal place: 1, 12, 123
    // and so on. A wrong or swapped value changes a digit.
    EXPECT_EQ(
        Eval(
            "[CV_BLEND_NORMAL, CV_BLEND_ADDITIVE, CV_BLEND_REPLACE, CV_BLEND_SUBTRACTIVE, CV_BLEND_MULTIPLY, "
            "CV_BLEND_MULTIPLY_2X, CV_BLEND_MULTIPLY_ADD].reduce(@(a, b) a * 10 + b)"),
        "1234567");
    EXPECT_EQ(Eval("CV_ALIGN_RIGHT + CV_ALIGN_BOTTOM"), "3");
    EXPECT_EQ(Eval("CV_ALIGN_LEFT + CV_ALIGN_TOP"), "0");
    // This is the declared type text; the function really returns an array of two numbers, as
    // TextMeasuresLiterally shows.
    EXPECT_STREQ(manager.FindFunction("CV_GetTextWidthAndHeight")->returnType, "float");
    EXPECT_STREQ(manager.FindFunction("CV_Print")->returnType, "void");
}

TEST_F(EngineScriptTest, DrawCallsOfAScript)
{
    Run("pic <- CV_LoadBitmap(\"pic\"); font <- CV_LoadFont(\"font\");");
    // Taken after the load, so the comparison further down shows whether drawing by name adds
    // entries.
    int bitmaps = manager.GetLoadedBitmaps().Count();
    Calls().clear();
    // Mixes handles and names on purpose. A handle goes straight to the draw, while a name costs a
    // GetBitmap or GetFont call first. The last line passes a string as x, so its bitmap is looked
    // up but never drawn.
    Run("CV_SetBlend(CV_BLEND_ADDITIVE);"
        "CV_SetColor(1, 0, 0); CV_SetAlpha(0.2); CV_SetDepthDefault(0.25);"
        "CV_DrawBitmapStretched(pic, 0, 0, 100, 50, 0.5);"
        "CV_DrawBitmapStretched(pic, 0, 0, 1, 1, 1.5);"
        "CV_DrawBitmap(\"other\", 10, 20);"
        "CV_DrawBitmapRS(pic, 1, 2, 0.5, 2);"
        "CV_DrawRect(1, 2, 3, 4); CV_DrawLine(0, 0, 5, 5);"
        "CV_SetTextAlign(CV_ALIGN_HCENTER + CV_ALIGN_VCENTER); CV_SetTextAlign(CV_ALIGN_CENTER);"
        "CV_SetTextTransform(2, 3, 0.5);"
        "CV_DrawText(font, 5, 6, \"50% %d\");"
        "CV_DrawText(\"byname\", 1, 1, \"x\");"
        "CV_DrawBitmap(\"late\", \"x\", 0);");
    // Read row by row. The two SetTextAlign entries are both 12, so the horizontal and vertical
    // centre flags add up to CV_ALIGN_CENTER.
    std::vector<std::string> expected = {
        "SetBlendMode 2",   "SetColor 1 0 0",           "SetAlpha 0.2",
        "SetDepth 0.25",    "DrawBitmapQuad pic",       "DrawBitmapQuad pic",
        "GetBitmap other",  "DrawBitmap other 10 20",   "DrawBitmapRS pic 1 2 0.5 2",
        "DrawRect 1 2 3 4", "DrawLine 0 0 5 5",         "SetTextAlign 12",
        "SetTextAlign 12",  "SetTextTransform 2 3 0.5", "DrawText font 5 6 '50% %d'",
        "GetFont byname",   "DrawText byname 1 1 'x'",  "GetBitmap late",
    };
    // Comparing the whole list also catches extra calls and a changed order.
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(manager.GetLoadedBitmaps().Count(), bitmaps) << "bitmaps drawn by name are not listed";
    EXPECT_EQ(manager.GetLoadedFonts().Count(), 1);

    ASSERT_EQ(Fake().quads.size(), 2u);
    const cv_quad_t& quad = Fake().quads[0];
    // Each row is x, y, u, v. The order is top row left to right, then bottom row left to right,
    // with the texture spanning 0 to 1 across the 100 by 50 rectangle.
    const float corners[4][4] = {{0, 0, 0, 0}, {100, 0, 1, 0}, {0, 50, 0, 1}, {100, 50, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quad.v[i].x, corners[i][0]) << i;
        EXPECT_EQ(quad.v[i].y, corners[i][1]) << i;
        EXPECT_EQ(quad.v[i].u, corners[i][2]) << i;
        EXPECT_EQ(quad.v[i].v, corners[i][3]) << i;
        // The depth comes from CV_SetDepthDefault, not from an argument of the draw call.
        EXPECT_EQ(quad.v[i].z, 0.25f) << i;
        // Alpha fills the top byte, then red, green and blue. 0.5 * 255 is 127.5, cut to 127,
        // which is 0x7F.
        EXPECT_EQ(quad.v[i].color, 0x7FFF0000u) << "red at the given half alpha, not the current 0.2";
    }
    // 1.5 * 255 is 382.5; without a limit the low byte of 382 would be 126.
    EXPECT_EQ(Fake().quads[1].v[0].color >> 24, 255u) << "alpha 1.5 saturates (it wrapped to 126)";
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(EngineScriptTest, TextMeasuresLiterally)
{
    Run("font <- CV_LoadFont(\"font\");");
    EXPECT_EQ(Eval("CV_GetTextWidth(font, \"%d\")"), "20") << "two characters";
    EXPECT_EQ(Eval("CV_GetTextHeight(font, \"abc\")"), "20");
    // Joins type, length and both values, so one comparison checks that an array of two comes
    // back, width first: three characters give 30, and the height is 20.
    EXPECT_EQ(Eval("(function() { local s = CV_GetTextWidthAndHeight(font, \"abc\"); "
                   "return typeof s + s.len() + \":\" + s[0] + \",\" + s[1]; })()"),
              "array2:30,20");
    EXPECT_EQ(Eval("CV_GetTextWidth(\"other\", \"ab\")"), "20") << "a font by name";
}

TEST_F(EngineScriptTest, DatabaseReadsAndTheirDefaults)
{
    Run("db <- \"res://xml/engine_sample.xml\";");
    // Arrays, nodes and values can be picked by name or by index. An array without nodes counts 0,
    // an unknown one gives null. The last valid value index is the count minus 1; the count itself
    // gives null. 4294967296 is 2 to the 32nd and would become index 0 if cut to 32 bits, so it
    // has to give null.
    struct Case
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"DM_GetNumberOfArrays(db)", "2"},
        {"DM_GetArrayNumberOfNodes(db, \"units\")", "5"},
        {"DM_GetArrayNumberOfNodes(db, 1)", "0"},
        {"DM_GetArrayNumberOfNodes(db, \"nope\")", "null"},
        {"DM_GetArrayNumberOfNodes(db, 7)", "null"},
        {"DM_GetArrayNodeValue(db, \"units\", \"orc\", \"hp\")", "10"},
        {"DM_GetArrayNodeValue(db, 0, 0, \"speed\")", "1.5"},
        {"DM_GetArrayNodeValue(db, \"units\", \"orc\", DM_GetArrayNodeNumberOfValues(db, \"units\", \"orc\") "
         "- 1)",
         "1.5"},
        {"DM_GetArrayNodeValue(db, \"units\", \"orc\", DM_GetArrayNodeNumberOfValues(db, \"units\", "
         "\"orc\"))",
         "null"},
        {"DM_GetArrayNodeValue(db, \"units\", \"orc\", -1)", "null"},
        {"DM_GetArrayNodeValue(db, \"units\", \"nobody\", \"hp\")", "null"},
        {"DM_GetArrayNodeValue(db, \"units\", \"orc\", \"mana\")", "null"},
        {"DM_GetArrayNodeValue(db, \"nothing\", 0, 0)", "null"},
        {"DM_GetArrayNodeValue(db, \"units\", 4294967296, \"hp\")", "null"},
        {"DM_GetArrayNodeValue(db, \"units\", \"orc\")", "null"},
        {"DM_GetArrayNodeNumberOfValues(db, \"units\", \"nobody\")", "null"},
        {"DM_GetArrayNodeNumberOfValues(db, \"empty\", 0)", "null"},
        {"DM_GetNumberOfArrays(\"res://xml/not_there.xml\")", "0"},
        {"DM_GetArrayNodeValue(\"res://xml/not_there.xml\", 0, 0, 0)", "null"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
    }
    // Values arrive as strings even when they look like numbers, so a script has to convert them
    // before calculating.
    EXPECT_EQ(Eval("typeof DM_GetArrayNodeValue(db, \"units\", \"orc\", \"hp\")"), "string");
}

// Keeps values in memory under array/node/key, so the parts must not contain a slash themselves. A
// returned text points into the map and stays valid until that value is set again.
class MapProfile : public ScriptProfileAccess
{
  public:
    const char* GetValue(const char* array, const char* node, const char* key) override
    {
        auto found = values.find(std::string(array) + "/" + node + "/" + key);
        return found != values.end() ? found->second.c_str() : nullptr;
    }
    const char* GetValueByNodeIndex(const char* array, int index, const char* key) override
    {
        // Index 0 stands for the node n; any other index has no node.
        return index == 0 ? GetValue(array, "n", key) : nullptr;
    }
    void SetValue(const char* array, const char* node, const char* key, const char* value) override
    {
        values[std::string(array) + "/" + node + "/" + key] = value;
    }
    int GetNumberOfNodesInArray(const char* array) override { return strcmp(array, "A") == 0 ? 1 : 0; }
    int GetNumberOfValuesInArrayNode(const char* array, const char* node) override
    {
        // Counts all stored values, whichever node they belong to, which fits because the test
        // stores under A and n alone.
        return strcmp(array, "A") == 0 && strcmp(node, "n") == 0 ? (int)values.size() : 0;
    }
    std::map<std::string, std::string> values;
};

TEST_F(EngineScriptTest, ProfileFunctions)
{
    // SetUp registers no profile, so reads give null or 0 and the write below is dropped without a
    // report.
    EXPECT_EQ(Eval("Profile_GetValue(\"A\", \"n\", \"k\")"), "null") << "no profile";
    EXPECT_EQ(Eval("Profile_GetNumberOfNodesInArray(\"A\")"), "0");
    Run("Profile_SetValue(\"A\", \"n\", \"k\", \"v\");");

    MapProfile profile;
    Scripting_SetProfileAccess(&profile);
    Run("Profile_SetValue(\"A\", \"n\", \"k\", \"v\"); Profile_SetValue(\"A\", \"n\", \"k2\");");
    ASSERT_EQ(profile.values.size(), 1u) << "the value argument is needed although the help omits it";
    // A node may be given by index when reading a value, but counting a node's values takes a
    // name: index 0 gives null there, while an unknown name gives 0.
    struct Case
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"Profile_GetValue(\"A\", \"n\", \"k\")", "v"},
        {"Profile_GetValue(\"A\", 0, \"k\")", "v"},
        {"Profile_GetValue(\"A\", -1, \"k\")", "null"},
        {"Profile_GetValue(\"A\", \"zz\", \"k\")", "null"},
        {"Profile_GetNumberOfNodesInArray(\"A\")", "1"},
        {"Profile_GetNumberOfNodesInArray(\"B\")", "0"},
        {"Profile_GetNumberOfValuesInArrayNode(\"A\", \"n\")", "1"},
        {"Profile_GetNumberOfValuesInArrayNode(\"A\", 0)", "null"},
        {"Profile_GetNumberOfValuesInArrayNode(\"A\", \"zz\")", "0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
    }
    EXPECT_TRUE(Reports().empty()) << AllReports();
}
} // namespace

namespace
{
TEST_F(EngineScriptTest, MathsAtTheirEdges)
{
    // Clamping accepts infinity but refuses a bool. m_smooth01f is 3x^2 - 2x^3 without limiting x:
    // -1 gives 3 + 2 = 5, and 0.25 gives 0.1875 - 0.03125 = 0.15625.
    struct Case
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"m_clamp01f(0)", "0"},           {"m_clamp01f(1e30)", "1"},
        {"m_clamp01f(-1e30)", "0"},       {"m_clamp01f(1.0 / 0.0)", "1"},
        {"m_clamp01f(true)", "null"},     {"m_smooth01f(0)", "0"},
        {"m_smooth01f(1)", "1"},          {"m_smooth01f(-1)", "5"},
        {"m_smooth01f(0.25)", "0.15625"}, {"m_randf(7, \"extra\") <= 1", "true"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
    }
    // The C library's generator scaled by 1 / 2147483647: its largest value gives exactly 1.
    srand(12345);
    float expected = (float)((double)rand() * (1.0 / 2147483647.0));
    // Seeding again with the same number makes the script draw the value that rand() has just
    // returned. No other rand() call may come in between.
    srand(12345);
    manager.ExecString(vm, "r <- m_randf();");
    // Lies outside the generator's range, so a value that was never read cannot pass for a result.
    SQFloat value = -1.0f;
    // Reads the float itself, because text could round it. sq_get replaces the key with the value,
    // leaving the root table and the value on the stack, hence the pop of 2.
    sq_pushroottable(vm);
    sq_pushstring(vm, "r", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm, -2)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(vm, -1, &value)));
    sq_pop(vm, 2);
    EXPECT_EQ(value, expected);
    EXPECT_TRUE(Reports().empty()) << AllReports();
}
} // namespace
