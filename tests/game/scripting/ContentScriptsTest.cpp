// The game's own ability, perk, powerup and elite scripts in assets/data load through the real loaders
// without a report: each gives its id and texts, the hooks the game calls exist, and the perks' modifiers
// are numbers.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ScriptTestSupport.h"
#include "cv/File.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkScriptHooks.h"
#include "scripting/AbilityManager.h"
#include "scripting/Script.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
SquirrelManager* g_manager = nullptr;

// Scans the entries in order and returns null when the key is absent. The text belongs to the map,
// so it must not be used after the map changes or goes away.
const char* FindText(const StringMap& map, const char* key)
{
    for (const StringMapEntry& entry : map)
    {
        if (entry.key.Equals(key))
        {
            return entry.value.CStr();
        }
    }
    return nullptr;
}

// A script of the data package as text ("powerups/nuke.nut"; the res:// prefix may lead).
std::string ScriptText(const char* path)
{
    std::string name = path;
    // rfind with position 0 matches only at the start, which makes it a prefix test.
    if (name.rfind("res://", 0) == 0)
    {
        name = name.substr(6);
    }
    if (name.rfind("data/", 0) != 0)
    {
        name = "data/" + name;
    }
    // A file that cannot be opened gives an empty text, so a search in it fails the caller's
    // check.
    std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/../../assets/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ContentScriptsTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // res:// on the repository's assets/, the package "data" in front, as prog.xml leaves it.
        char resolved[PATH_MAX];
        // realpath returns null when the folder does not exist, which stops the set-up before the
        // file systems are touched.
        ASSERT_NE(realpath((std::string(CV_TEST_DATA_DIR) + "/../../assets").c_str(), resolved), nullptr);
        CVI_ShutdownFileSystems();
        // Set between shutdown and initialisation, so the file systems start up with the new
        // directory.
        CVI_SetBundleDirectory(resolved);
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", false);
        CV_File_AddSearchPath("res://data", true);
        ASSERT_TRUE(manager.Init());
        g_manager = &manager;
        PerkScriptHooks hooks;
        // The caller gets an owning pointer that must come back through releaseScript. A script
        // that fails to load is still handed over, and the failure shows in the captured reports.
        hooks.loadScript = [](const char* path) -> void*
        {
            Script* script = new Script(g_manager);
            script->Load(path);
            return script;
        };
        // The cast back to Script is needed for the destructor to run, as deleting a void pointer
        // is undefined.
        hooks.releaseScript = [](void* script) { delete static_cast<Script*>(script); };
        hooks.getMachine = [](void* script) -> void* { return static_cast<Script*>(script)->GetVM(); };
        hooks.functionExists = [](void* machine, const char* name)
        { return g_manager->FunctionExists(static_cast<HSQUIRRELVM>(machine), name); };
        hooks.callFunctionForTable = [](void* machine, const char* name)
        { return g_manager->CallFunctionReturningTable(static_cast<HSQUIRRELVM>(machine), name); };
        Rules_SetPerkScriptHooks(&hooks);
        ClearCaptured();
    }

    void TearDown() override
    {
        // Perks and abilities are cleared first, while the hooks and the manager their scripts
        // depend on are still in place.
        PerkManager::Get().Clear();
        AbilityManager::Clear();
        Rules_SetPerkScriptHooks(nullptr);
        g_manager = nullptr;
        manager.Shutdown();
        CV_File_RemoveSearchPath("res://data");
        CV_File_RemoveSearchPath("res://");
        ScriptFixture::TearDown();
    }

    SquirrelManager manager;
};
} // namespace

TEST_F(ContentScriptsTest, AbilitiesLoadWithTheirHooksAndIcons)
{
    AbilityManager::Load(&manager);
    // Comparing with an empty string, not testing a flag, prints the reports themselves on
    // failure.
    EXPECT_EQ(AllReports(), "");
    std::set<std::string> ids;
    for (Ability* ability : AbilityManager::GetAbilities())
    {
        SCOPED_TRACE(ability->id.CStr());
        ids.insert(ability->id.CStr());
        EXPECT_FALSE(ability->name.IsEmpty());
        EXPECT_FALSE(ability->description.IsEmpty());
        EXPECT_GE(ability->numberOfActivations, 1);
        EXPECT_GT(ability->cooldownTime, 0.0f);
        EXPECT_TRUE(CV_File_FileExists(ability->iconName.CStr())) << ability->iconName.CStr();
        // Sounds are named without their extension; the sound system adds it.
        const std::string sound = std::string(ability->activationSoundName.CStr()) + ".wav";
        EXPECT_TRUE(CV_File_FileExists(sound.c_str())) << sound;
        HSQUIRRELVM vm = ability->script.GetVM();
        // An assertion, because the hook checks below need a VM to look in.
        ASSERT_NE(vm, nullptr);
        for (const char* hook :
             {"OnInitialize", "OnUpdate", "IsFinished", "OnTriggerDown", "OnTriggerUp", "OnDestroy"})
        {
            EXPECT_TRUE(manager.FunctionExists(vm, hook)) << hook;
        }
    }
    // The hero's default ability and the one its pick-up grants.
    EXPECT_EQ(ids.count("abilities/nova.nut"), 1u);
    // Ids in the shipped scripts are whole paths, unlike the short "dash" of the test fixtures.
    EXPECT_EQ(ids.count("abilities/repulse.nut"), 1u);
}

TEST_F(ContentScriptsTest, PerksPowerupsAndElitesLoadWithNumericModifiers)
{
    PerkManager& perks = PerkManager::Get();
    perks.LoadAll();
    EXPECT_EQ(AllReports(), "");
    // Lower bounds, so adding content does not break the test.
    EXPECT_GE(perks.GetCount(PERK_CATEGORY_PERKS), 5);
    EXPECT_GE(perks.GetCount(PERK_CATEGORY_POWERUPS), 1);
    EXPECT_GE(perks.GetCount(PERK_CATEGORY_ELITE), 1);
    std::set<int> serials;
    for (int category = 0; category < PERK_CATEGORY_COUNT; ++category)
    {
        for (int i = 0; i < perks.GetCount(category); ++i)
        {
            const ScriptedPerkDefinition* perk = Perk_AsScripted(perks.GetByIndex(category, i));
            ASSERT_NE(perk, nullptr);
            SCOPED_TRACE(perk->GetPath());
            EXPECT_FALSE(perk->id.IsEmpty());
            // The set spans the categories, so a number shared by a perk and a powerup fails too;
            // insert gives false in second for a duplicate.
            EXPECT_TRUE(serials.insert(perk->serialNumber).second) << "serial numbers identify a perk";
            if (perk->modifiers.GetNumberOfKeyValues() == 0)
            {
                // Without modifiers the item acts through its script when it starts (the instant nuke).
                EXPECT_NE(ScriptText(perk->GetPath()).find("function OnActivated("), std::string::npos);
            }
            for (int m = 0; m < perk->modifiers.GetNumberOfKeyValues(); ++m)
            {
                // A modifier read as text or as an integer fails here, since just the float type
                // is accepted.
                EXPECT_EQ(perk->modifiers.GetKeyValueByIndex(m)->GetType(), KEY_VALUE_TYPE_FLOAT);
            }
            if (category == PERK_CATEGORY_ELITE)
            {
                // Elites are excused from the texts and icons that perks and powerups must supply.
                continue;
            }
            const StringMap& meta = perk->ReadMetaData();
            for (const char* key : {"name", "desc", "icon", "small_icon"})
            {
                const char* value = FindText(meta, key);
                ASSERT_NE(value, nullptr) << key;
                EXPECT_NE(value[0], 0) << key;
            }
            // The assertions in the loop above have already ruled out a null path for both icon
            // keys.
            EXPECT_TRUE(CV_File_FileExists(FindText(meta, "icon")));
            EXPECT_TRUE(CV_File_FileExists(FindText(meta, "small_icon")));
        }
    }
    const PerkDefinition* boost = perks.FindPerk("speed_boost", PERK_CATEGORY_POWERUPS);
    ASSERT_NE(boost, nullptr);
    EXPECT_FLOAT_EQ(boost->duration, 10.0f);
}
