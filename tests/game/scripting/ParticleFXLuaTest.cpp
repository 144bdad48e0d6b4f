// The FX library's definition files run by Lua: the functions and their conversions, files that are missing,
// do not compile, fail half way or pass bad fields, the game's own FX files, and UI emitters running FX.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Runs FX definition files through the particle FX system with real Lua and checks the ParticleFX
// records they build, then the particles those records emit. AcquireFX runs a file and gives the
// head of a chain of records linked by next; a ParticleFXEmitter, directly or behind a UI emitter,
// turns the chain into particles. Problems arrive on two channels: failures to find, compile or
// run a file in Capture().reports, and unknown fields in the fixture's messages. A clean load
// therefore means that both are empty.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

#include "ScriptTestSupport.h"
#include "cv/Bitmap.h"
#include "content/ParticleEffect.h"
#include "content/ParticleFX.h"
#include "content/ParticleFXEmitter.h"
#include "scripting/LuaManager.h"
#include "scripting/ParticleFXLua.h"
#include "ui/UICompEmitter.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace scripttest;

namespace
{
// Collects what the effect code reports. Hook is static so that it fits a plain function pointer,
// and it finds its object again through the user pointer given at registration.
struct FXMessages
{
    std::vector<std::pair<int, std::string>> lines;
    static void Hook(int severity, const char* text, void* user)
    {
        ((FXMessages*)user)->lines.emplace_back(severity, text);
    }
    // Reports only (developer prints have severity -1).
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> reports;
        for (const auto& line : lines)
        {
            if (line.first >= 0)
            {
                reports.push_back(line.second);
            }
        }
        return reports;
    }
};

// Bitmaps as names only: the test notes which files are missing.
std::vector<std::string> g_missingBitmaps;
// One bitmap stands for every picture. It and the list of missing names are globals because the
// hook lambdas capture nothing and so can't reach the fixture.
cv_bitmap_t g_bitmap = {};

class ParticleFXLuaTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the FX system lives wholly within it.
        ScriptFixture::SetUp();
        ParticleEffect_SetReportHook(&FXMessages::Hook, &messages);
        Scripting_InstallParticleFX();
        // Starts from the current hooks, so any entry not replaced below keeps its value.
        ParticleFXResourceHooks resources = ParticleFX_GetResourceHooks();
        resources.loadBitmap = [](const char* name, int) -> cv_bitmap_t*
        {
            // A missing file is noted but still gets the bitmap, so a record looks the same either
            // way and the list alone shows the gap.
            if (!CV_File_FileExists(name))
            {
                g_missingBitmaps.push_back(name);
            }
            return &g_bitmap;
        };
        // Nothing to free: the bitmap handed out is a global.
        resources.releaseBitmap = [](cv_bitmap_t*) {};
        resources.loadSound = nullptr;
        resources.playSound = nullptr;
        ParticleFX_SetResourceHooks(&resources);
        // The list outlives a single fixture, so names noted by an earlier test must go.
        g_missingBitmaps.clear();
        GetParticleFXSystem().RegisterLuaFunctions();
    }

    void TearDown() override
    {
        // Shut down while the test's hooks are still set, so that a bitmap given back here meets
        // the empty release above.
        GetParticleFXSystem().Shutdown();
        ParticleFX_SetScriptHooks(nullptr);
        ParticleFX_SetResourceHooks(nullptr);
        // The hook holds the address of messages, which dies with the fixture, so it has to be
        // taken out here.
        ParticleEffect_SetReportHook(nullptr, nullptr);
        ScriptFixture::TearDown();
    }

    // Joins both channels, captured reports first, as the text shown when a check fails.
    std::string AllReports() const
    {
        std::string all;
        for (const auto& r : Capture().reports)
        {
            all += r.second + "\n";
        }
        for (const std::string& r : messages.Reports())
        {
            all += r + "\n";
        }
        return all;
    }

    FXMessages messages;
};
} // namespace

TEST_F(ParticleFXLuaTest, DefinitionFileReachesTheRecords)
{
    ParticleFX* fx = GetParticleFXSystem().AcquireFX("res://fxs/spark.lua");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(Capture().reports.empty()) << AllReports();
    EXPECT_TRUE(messages.Reports().empty()) << AllReports();
    EXPECT_EQ(fx->particleCount, 3);
    EXPECT_FLOAT_EQ(fx->alpha[0], 0.5f);
    EXPECT_FLOAT_EQ(fx->alpha[1], 0.0f);
    EXPECT_FLOAT_EQ(fx->speed[1], 40.0f);
    // The record holds the angle in radians; this is a quarter turn.
    EXPECT_NEAR(fx->moveAngle, 3.14159265f / 2, 1e-6);
    EXPECT_FLOAT_EQ(fx->scale[0], 1.5f);
    EXPECT_TRUE(fx->orientationFromTravelDirection);
    EXPECT_FALSE(fx->soundAtParticleBirth);
    EXPECT_FALSE(fx->emitterTypeIsTime);
    EXPECT_FLOAT_EQ(fx->colorMax[0], 0.25f);
    EXPECT_FLOAT_EQ(fx->motionAmplitude, 2.0f);
    ASSERT_EQ(fx->alphaGraph.count, 3);
    EXPECT_FLOAT_EQ(fx->alphaGraph.Evaluate(0.75f), 0.25f);
    // FXAddNew, AddFX and PartFXAddNew: a chain of four.
    ASSERT_NE(fx->next, nullptr);
    EXPECT_STREQ(fx->next->name, "&");
    EXPECT_EQ(fx->next->particleCount, 2);
    EXPECT_FLOAT_EQ(fx->next->moveAngleVariation, 0.0f);
    ASSERT_NE(fx->next->next, nullptr);
    ASSERT_NE(fx->next->next->next, nullptr);
    EXPECT_STREQ(fx->next->next->next->text, "12");
    EXPECT_EQ(fx->next->next->next->next, nullptr);

    // The parameters reach the particles.
    ParticleFXEmitter emitter(64);
    const float at[2] = {10, 20};
    emitter.Emit(fx, at, true, nullptr, FX_STACK_END, nullptr, 0, 0, 1, 1, 1);
    // The head gives 3 particles and the second record 2; the other two records add nothing to
    // this count.
    ASSERT_EQ(emitter.GetLiveCount(), 5);
    FXParticle* p = emitter.FirstLive();
    // At a quarter turn the whole speed goes into the second component: 40 * sin(pi / 2) = 40.
    EXPECT_NEAR(p->velocity[1], 40, 1e-4);
    // A single alpha value: the range runs from it down to 0.
    EXPECT_LE(p->alpha, 0.5f);
    EXPECT_FLOAT_EQ(p->color[0], 0.25f);
    EXPECT_FLOAT_EQ(p->scale, 1.5f);
    EXPECT_FLOAT_EQ(p->lifetime, 2.0f);
    // A step of 2.5 passes the lifetime of 2, so one update is enough to end all five particles.
    emitter.Update(2.5f);
    EXPECT_EQ(emitter.GetLiveCount(), 0);
}

TEST_F(ParticleFXLuaTest, FailingFilesAreReportedAndLeaveDefaults)
{
    // The last column is the particle count left in the record: 0 when nothing of the file ran, 4
    // when the count was set before the run time error.
    struct Case
    {
        const char* path;
        const char* report;
        int particles;
    } cases[] = {
        {"res://fxs/none.lua", "WARNING: ExecLuaFile: File 'res://fxs/none.lua' not found.", 0},
        {"res://fxs/syntax_error.lua",
         "WARNING: ExecLuaFile: error compiling 'res://fxs/syntax_error.lua':\n\n", 0},
        // What ran before the error stays.
        {"res://fxs/run_error.lua", "WARNING: ExecLuaFile: error running 'res://fxs/run_error.lua':\n\n", 4},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case so that the count of one report belongs to this file alone.
        Capture().reports.clear();
        ParticleFX* fx = GetParticleFXSystem().AcquireFX(c.path);
        // A file that fails still yields a record with defaults, never null, so callers get
        // something they can emit.
        ASSERT_NE(fx, nullptr) << c.path;
        ASSERT_EQ(Capture().reports.size(), 1u) << AllReports();
        EXPECT_EQ(Capture().reports[0].first, 1);
        const std::string& report = Capture().reports[0].second;
        EXPECT_EQ(report.substr(0, strlen(c.report)), c.report) << report;
        EXPECT_EQ(fx->particleCount, c.particles) << c.path;
        EXPECT_EQ(fx->next, nullptr);
        // Two points is the graph a record has when its file sets none.
        EXPECT_EQ(fx->alphaGraph.count, 2);
        // Loaded once: asking again reports nothing more.
        EXPECT_EQ(GetParticleFXSystem().AcquireFX(c.path), fx);
        EXPECT_EQ(Capture().reports.size(), 1u);
    }
}

TEST_F(ParticleFXLuaTest, BadAndMissingFieldsKeepTheRecordSane)
{
    ParticleFX* fx = GetParticleFXSystem().AcquireFX("res://fxs/bad_fields.lua");
    ASSERT_NE(fx, nullptr);
    // Every line ran: the last sets the count (cut to the largest int) and the trail lengths.
    EXPECT_EQ(fx->particleCount, INT32_MAX);
    EXPECT_EQ(fx->speed[0], 0.0f);
    EXPECT_EQ(fx->speed[1], 0.0f);
    EXPECT_EQ(fx->scale[0], 0.0f);
    EXPECT_EQ(fx->bitmaps.Count(), 0);
    EXPECT_EQ(fx->emittedFX, nullptr);
    EXPECT_EQ(fx->blendMode, 1);
    // Ages must not become infinite or NaN, because comparisons with NaN are false and such a
    // particle might never count as expired.
    EXPECT_TRUE(std::isfinite(fx->ageToDie[0]));
    EXPECT_TRUE(std::isfinite(fx->ageToDie[1]));
    EXPECT_EQ(fx->trailLength[0], 0);
    EXPECT_EQ(fx->trailLength[1], INT32_MAX);
    std::vector<std::string> reports = messages.Reports();
    // Searches for each warning instead of comparing the whole list, so neither order nor further
    // reports matter. The second one shows that a number used as a field name is reported by its
    // text.
    for (const char* expected : {"WARNING: unknown fx parm 'colour_r' for 'res://fxs/bad_fields.lua'",
                                 "WARNING: unknown fx parm '42' for 'res://fxs/bad_fields.lua'",
                                 "WARNING: unknown fx parm '' for 'res://fxs/bad_fields.lua'"})
    {
        EXPECT_NE(std::find(reports.begin(), reports.end(), expected), reports.end()) << expected;
    }
    // Such a record still emits into a bounded pool.
    ParticleFXEmitter emitter(32);
    EXPECT_NE(emitter.Emit(fx, nullptr, true, nullptr, 0, nullptr, 0, 0, 1, 1, 1), nullptr);
    EXPECT_EQ(emitter.GetLiveCount(), 32);
    // The estimate is used to size pools, as in the test of the game's files, so it has to be
    // capped however large the record's count is.
    EXPECT_LE(GetParticleFXSystem().EstimateParticleCount(fx, 0.1f), ParticleFXEmitter::kMaxPoolSize);
}

TEST_F(ParticleFXLuaTest, FunctionsOutsideALoadDoNothing)
{
    // The system hands out its state as an untyped pointer, hence the cast.
    lua_State* state = (lua_State*)GetParticleFXSystem().GetLuaState();
    ASSERT_NE(state, nullptr);
    int before = GetParticleFXSystem().GetRecordCount();
    // No file is being loaded, so there is no record for these calls to change. Even the unknown
    // name, which gives a warning inside a file, passes silently.
    EXPECT_EQ(luaL_dostring(state, "PartFXParm('num_parts', 5) FXAddNew() AddFX() FXParm('bogus')"), 0);
    EXPECT_EQ(GetParticleFXSystem().GetRecordCount(), before);
    EXPECT_TRUE(messages.Reports().empty());
}

TEST_F(ParticleFXLuaTest, TheGamesFXFilesLoadWithoutWarnings)
{
    // The file systems are restarted around the change of directory so that they come up on the
    // game's assets instead of the test data. The search path is added afterwards and lets names
    // such as "ui/gfx/glow.png" be found below data.
    CVI_ShutdownFileSystems();
    const std::string assets = std::string(CV_TEST_DATA_DIR) + "/../../assets";
    CVI_SetBundleDirectory(assets.c_str());
    CVI_InitializeFileSystems();
    CV_File_AddSearchPath("res://data/", false);
    // One file that exists and one that doesn't show that the lookup tells them apart; otherwise
    // an empty list of missing bitmaps at the end would prove nothing.
    ASSERT_TRUE(CV_File_FileExists("ui/gfx/glow.png"));
    ASSERT_FALSE(CV_File_FileExists("ui/gfx/no-such-picture.png"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(assets + "/data/ui/fxs"))
    {
        if (entry.path().extension() == ".lua")
        {
            names.push_back("ui/fxs/" + entry.path().filename().string());
        }
    }
    // Directory order is unspecified, so sorting makes each run load the files in the same order.
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 4u);
    for (const char* used : {"ui/fxs/weapon-locked.lua", "ui/fxs/message-appear.lua",
                             "ui/fxs/message-continuous.lua", "ui/fxs/mech-ready-appear.lua"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), used), names.end()) << used;
    }
    for (const std::string& name : names)
    {
        ParticleFX* fx = GetParticleFXSystem().AcquireFX(name.c_str());
        ASSERT_NE(fx, nullptr) << name;
        int particles = 0;
        int pictures = 0;
        // Sums over the chain, because a single record may have no particles or no picture of its
        // own; the definition as a whole must have both. A trail bitmap counts as a picture.
        for (ParticleFX* record = fx; record != nullptr; record = record->next)
        {
            particles += record->particleCount;
            pictures += record->bitmaps.Count() + (record->trailBitmap != nullptr ? 1 : 0);
        }
        EXPECT_GT(particles, 0) << name;
        EXPECT_GT(pictures, 0) << name;
        ParticleFXEmitter emitter(GetParticleFXSystem().EstimateParticleCount(fx, 0.3f));
        const float at[2] = {0, 0};
        emitter.Emit(fx, at, true, nullptr, 0, nullptr, 0, 0, 1, 1, 1);
        EXPECT_GT(emitter.GetLiveCount(), 0) << name;
        // Sixty steps of 1/30 run two seconds of each effect, so updating is exercised as well as
        // emitting.
        for (int i = 0; i < 60; ++i)
        {
            emitter.Update(1 / 30.0f);
        }
    }
    EXPECT_TRUE(Capture().reports.empty()) << AllReports();
    EXPECT_TRUE(messages.Reports().empty()) << AllReports();
    // The text after the check is evaluated just when it fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(g_missingBitmaps.empty()) << g_missingBitmaps.front();
}

TEST_F(ParticleFXLuaTest, UIEmittersRunFXAndAreFreedWhileRunning)
{
    // Drops hooks left from elsewhere, so that the ones found below come from the install call.
    UI_SetHooks(nullptr);
    UI_SetParticleHooks(nullptr);
    Scripting_InstallUIParticleFX();
    Scripting_InstallUIParticleFX(); // a second call changes nothing
    const UIHooks& ui = UI_GetHooks();
    ASSERT_NE(ui.acquireFX, nullptr);
    // This name is turned down with null, unlike a missing .lua file, for which AcquireFX still
    // gives a record.
    EXPECT_EQ(ui.acquireFX("fx/sparkle.xml"), nullptr);
    ParticleEffect* effect = ui.acquireFX("res://fxs/spark.lua");
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(ui.getFXName(effect), "res://fxs/spark.lua");
    // The UI passes the same object around as a ParticleEffect pointer, so casting it back must
    // give the same estimate.
    EXPECT_EQ(UI_GetParticleHooks().estimateParticleCount(effect, 0.5f),
              GetParticleFXSystem().EstimateParticleCount((ParticleFX*)effect, 0.5f));
    {
        // Lives in its own block so that it is destroyed while the particle hooks are still
        // installed.
        UISet set("ui/fx-test.xml");
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"COMPONENTS\">\n"
            "<node name=\"sparks\" type=\"EMITTER\" emitter.fx=\"res://fxs/spark.lua\" "
            "emitter.emitting=\"1\" emitter.time_interval=\"0.1\"/>\n"
            "<node name=\"burst\" type=\"EMITTER\"/>\n</array>\n</root>\n";
        ASSERT_TRUE(set.LoadFromText(xml.c_str()));
        UICompEmitter* sparks = dynamic_cast<UICompEmitter*>(set.GetComp("sparks"));
        UICompEmitter* burst = dynamic_cast<UICompEmitter*>(set.GetComp("burst"));
        ASSERT_NE(sparks, nullptr);
        ASSERT_NE(burst, nullptr);
        // The node names the file acquired above and must share that record instead of loading a
        // second one.
        EXPECT_EQ(sparks->effect, effect);
        // Five steps of 0.05 make 0.25, which is more than two of the 0.1 intervals, so emission
        // must have begun.
        for (int i = 0; i < 5; ++i)
        {
            sparks->Update(0.05f);
        }
        ParticleFXEmitter* fx = Scripting_GetUIPoolFXEmitter(sparks->GetPool());
        ASSERT_NE(fx, nullptr);
        EXPECT_GT(fx->GetLiveCount(), 0);
        EXPECT_LE(fx->GetLiveCount(), fx->GetPoolSize());
        // This node has no emitter.fx, so its particles come from this call alone: 3 from the head
        // and 2 from the second record make 5.
        burst->SpawnEffect(effect, 1, 0, 0, 0, 0);
        ParticleFXEmitter* burstFX = Scripting_GetUIPoolFXEmitter(burst->GetPool());
        ASSERT_NE(burstFX, nullptr);
        EXPECT_EQ(burstFX->GetLiveCount(), 5);
        // The set goes with particles, trails and texts still running.
    }
    // Reset after the set is gone, since freeing its running emitters goes through these hooks.
    UI_SetHooks(nullptr);
    UI_SetParticleHooks(nullptr);
}

TEST_F(ParticleFXLuaTest, ReloadAllTakesEditedFiles)
{
    std::string path =
        WriteUserFile("glow.lua", "PartFXParm('num_parts', 2)\nFXAddNew()\nFXParm('num_parts', 1)\n");
    ParticleFX* fx = GetParticleFXSystem().AcquireFX(path.c_str());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->particleCount, 2);
    // Same path, and both counts differ from before, so a value left over from the first load
    // would show up.
    WriteUserFile("glow.lua", "PartFXParm('num_parts', 6)\nFXAddNew()\nFXParm('num_parts', 4)\n");
    GetParticleFXSystem().ReloadAll();
    // The definition stays where it was, so what holds it sees the edit.
    EXPECT_EQ(GetParticleFXSystem().AcquireFX(path.c_str()), fx);
    EXPECT_EQ(fx->particleCount, 6);
    // Read again through fx and not kept from before the reload, as the head is the one record
    // checked to stay in place.
    ASSERT_NE(fx->next, nullptr);
    EXPECT_EQ(fx->next->particleCount, 4);
    EXPECT_TRUE(fx->loaded);
    EXPECT_TRUE(Capture().reports.empty()) << AllReports();
}
