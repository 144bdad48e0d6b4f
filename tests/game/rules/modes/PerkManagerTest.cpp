// Perk, powerup and elite definitions from their scripts: the folders and what is left out, the
// definition keys and their conversions, the modifier table, the registry's look-ups and the scripts'
// activation calls.
#include <cmath>

#include "../PerkTestSupport.h"
#include "actors/collision/ActorPerks.h"

using namespace rulestest;

namespace
{
class PerkManagerTest : public PerkFixture
{
  protected:
    static PerkManager& Perks() { return PerkManager::Get(); }

    static const ScriptedPerkDefinition* Scripted(const char* id, int category = PERK_CATEGORY_PERKS)
    {
        return Perk_AsScripted(Perks().FindPerk(id, category));
    }
};

// The values deliberately differ in type: texts, whole numbers, floats and booleans, some of them
// for fields of another type. "coop_only" is a text and "epic" a number, yet both end up as
// booleans.
const char* kFullPerk = R"(
function OnMetaDataRead()
{
    return { id = "fire_rounds", has_virtual_machine = true, num_limit = 2, coop_only = "TRUE",
             epic = 1, duration = 12.5, serial_number = 300, prop_angle = "90", prop_offset = "1,2",
             powerup_group = "ammo", prop_bone = "hand", black_listed_perks = "frost_rounds,,x",
             name = "Fire rounds" };
}
function OnModifierRead()
{
    return { damage_increase = 0.2, fire_bullets = "1", backfire = true, trail = "red", off = false };
}
)";

TEST_F(PerkManagerTest, FoldersLoadInCategoriesAndBadScriptsAreLeftOut)
{
    WriteResource("perks/a.nut", kFullPerk);
    WriteResource("perks/b.nut", "function OnMetaDataRead() { return { id = \"plain\" }; }");
    WriteResource("perks/broken.nut", "function OnMetaDataRead( { return { id = \"broken\" }; ");
    WriteResource("perks/nameless.nut", "x <- 1;");
    WriteResource("perks/again.nut", "function OnMetaDataRead() { return { id = \"plain\", epic = true }; }");
    // A valid script under another file ending, which must not be loaded.
    WriteResource("perks/notes.txt", "function OnMetaDataRead() { return { id = \"text\" }; }");
    WriteResource("powerups/speed.nut",
                  "function OnMetaDataRead() { return { id = \"speed\", duration = 8 }; }");
    // The id "plain" again, this time in another folder. This is no repetition, as ids only have
    // to differ within their category.
    WriteResource("elite-monsters/plain.nut", "function OnMetaDataRead() { return { id = \"plain\" }; }");

    Perks().LoadAll();

    // Of the five scripts in the folder, two give no id and two share one, which leaves two
    // definitions.
    EXPECT_EQ(Perks().GetCount(PERK_CATEGORY_PERKS), 2);
    EXPECT_NE(Perks().FindPerk("fire_rounds", PERK_CATEGORY_PERKS), nullptr);
    // Of two scripts with one id the first listed stays.
    ASSERT_NE(Scripted("plain"), nullptr);
    EXPECT_EQ(Perks().FindPerk("broken", PERK_CATEGORY_PERKS), nullptr);
    EXPECT_EQ(Perks().FindPerk("text", PERK_CATEGORY_PERKS), nullptr);
    // A script that does not compile is reported in the same way as one that runs but has no
    // metadata function.
    EXPECT_EQ(CountLines("gives no id"), 2) << "the syntax error and the script without metadata";
    EXPECT_EQ(CountLines("repeats the id 'plain'"), 1);

    // Each category answers only for its own folder.
    EXPECT_EQ(Perks().GetCount(PERK_CATEGORY_POWERUPS), 1);
    EXPECT_EQ(Perks().FindPerk("speed", PERK_CATEGORY_PERKS), nullptr);
    EXPECT_FLOAT_EQ(Perks().FindPerk("speed", PERK_CATEGORY_POWERUPS)->duration, 8.0f);
    EXPECT_NE(Perks().FindPerk("plain", PERK_CATEGORY_ELITE), Perks().FindPerk("plain", PERK_CATEGORY_PERKS));
    EXPECT_EQ(Perks().FindPerk(nullptr, PERK_CATEGORY_PERKS), nullptr);
    // A category number that does not exist gives null, like an unknown id.
    EXPECT_EQ(Perks().FindPerk("plain", 3), nullptr);
}

TEST_F(PerkManagerTest, MissingFolderAddsNothing)
{
    // This test writes no such folder; a null name is accepted as well.
    Perks().LoadFolder("perks", PERK_CATEGORY_PERKS);
    Perks().LoadFolder(nullptr, PERK_CATEGORY_PERKS);
    EXPECT_EQ(Perks().GetCount(PERK_CATEGORY_PERKS), 0);
}

TEST_F(PerkManagerTest, DefinitionKeysAndModifiersAreConverted)
{
    WriteResource("perks/a.nut", kFullPerk);
    Perks().LoadFolder("perks", PERK_CATEGORY_PERKS);
    const ScriptedPerkDefinition* perk = Scripted("fire_rounds");
    ASSERT_NE(perk, nullptr);
    EXPECT_TRUE(perk->hasVirtualMachine);
    EXPECT_NE(perk->virtualMachine, nullptr);
    EXPECT_EQ(perk->numLimit, 2);
    EXPECT_TRUE(perk->coopOnly);
    EXPECT_TRUE(perk->epic);
    EXPECT_FLOAT_EQ(perk->duration, 12.5f);
    EXPECT_EQ(perk->serialNumber, 44) << "the low eight bits of 300";
    // The script gives degrees and the field holds radians: 90 becomes pi / 2. A single number
    // fills the first angle and leaves the others at 0.
    EXPECT_NEAR(perk->propAngles[0], 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(perk->propAngles[1], 0.0f);
    // "1,2" fills the first two parts of the offset, and the third keeps its 0.
    EXPECT_FLOAT_EQ(perk->propOffset[0], 1.0f);
    EXPECT_FLOAT_EQ(perk->propOffset[1], 2.0f);
    EXPECT_FLOAT_EQ(perk->propOffset[2], 0.0f);
    EXPECT_TRUE(perk->powerupGroup.Equals("ammo"));
    EXPECT_TRUE(perk->propBone.Equals("hand"));
    // The list is kept as written; its empty item is not removed at this point.
    EXPECT_TRUE(perk->blackListedPerks.Equals("frost_rounds,,x"));

    const ModifierSet& m = perk->modifiers;
    EXPECT_FLOAT_EQ(m.GetFloat("damage_increase", 0.0f), 0.2f);
    EXPECT_FLOAT_EQ(m.GetFloat("fire_bullets", 0.0f), 1.0f) << "a text starting with a digit is a number";
    EXPECT_TRUE(m.GetBoolean("backfire", false));
    // A modifier set to false is stored, not dropped. The look-up finds the key, and the default
    // of true is not used.
    EXPECT_TRUE(m.GetKeyValueBoolean("off") != nullptr && !m.GetBoolean("off", true));
    EXPECT_STREQ(m.GetString("trail", ""), "red");

    // Keys the definition does not use stay readable.
    bool named = false;
    for (const StringMapEntry& entry : perk->ReadMetaData())
    {
        named = named || (entry.key.Equals("name") && entry.value.Equals("Fire rounds"));
    }
    EXPECT_TRUE(named);
}

TEST_F(PerkManagerTest, SerialNumbersKeepTheirLowByteSigned)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // The low byte is read as a signed number: 300 - 256 = 44, and 128 becomes 128 - 256 = -128.
    // Text that is not a number gives 0.
    const Case cases[] = {{"300", 44}, {"-1", -1}, {"127", 127}, {"128", -128}, {"abc", 0}};
    int n = 0;
    for (const Case& c : cases)
    {
        // The ids follow the order of the table, so the second loop can find the definition for a
        // row by its index.
        std::string id = "p" + std::to_string(n++);
        WriteResource("perks/" + id + ".nut", "function OnMetaDataRead() { return { id = \"" + id +
                                                  "\", serial_number = \"" + c.text + "\" }; }");
    }
    Perks().LoadFolder("perks", PERK_CATEGORY_PERKS);
    for (int i = 0; i < n; ++i)
    {
        std::string id = "p" + std::to_string(i);
        ASSERT_NE(Scripted(id.c_str()), nullptr) << id;
        EXPECT_EQ(Scripted(id.c_str())->serialNumber, cases[i].expected) << cases[i].text;
    }
    // "p3" is the row with 128. It is found under the converted value of -128.
    EXPECT_EQ(Perks().FindPerkBySerialNumber(-128), Perks().FindPerk("p3", PERK_CATEGORY_PERKS));
    EXPECT_EQ(Perks().FindPerkBySerialNumber(99), nullptr);
}

TEST_F(PerkManagerTest, ScriptWithoutMetadataHasDefaultsAndAnEpicEntry)
{
    ScriptedPerkDefinition definition;
    WriteResource("loose/none.nut", "function OnModifierRead() { return { speed_increase = -0.5 }; }");
    // Loaded directly, without the manager, so the script's lack of an id does not keep it out.
    definition.Load("loose/none.nut");
    EXPECT_TRUE(definition.id.IsEmpty());
    EXPECT_FALSE(definition.hasVirtualMachine);
    // Even without a metadata function the table has one entry, "epic" with the text "false".
    ASSERT_EQ(definition.ReadMetaData().Count(), 1);
    EXPECT_TRUE(definition.ReadMetaData()[0].key.Equals("epic"));
    EXPECT_TRUE(definition.ReadMetaData()[0].value.Equals("false"));
    // The modifiers are read on their own, so they arrive although the metadata function is
    // absent.
    EXPECT_FLOAT_EQ(definition.modifiers.GetFloat("speed_increase", 0.0f), -0.5f);

    // A missing file leaves every default and no modifiers.
    ScriptedPerkDefinition missing;
    missing.Load("loose/absent.nut");
    EXPECT_EQ(missing.virtualMachine, nullptr);
    // Getting the default of 7 back shows that the key is absent, which a result of 0 would not.
    EXPECT_EQ(missing.modifiers.GetFloat("speed_increase", 7.0f), 7.0f);
}

TEST_F(PerkManagerTest, RemovedDefinitionsPassToTheCallerAndRunTimeOnesJoin)
{
    ScriptedPerkDefinition* first = new ScriptedPerkDefinition();
    first->id.Assign("DIFFICULTY_PERK");
    PerkDefinition* second = new PerkDefinition();
    KeyValueStore values;
    values.SetFloat("health_increase", 0.5f);
    second->InitFromKeyValues("DIFFICULTY_PERK", &values);
    // Both definitions have the same id and both are taken. Unlike scripts loaded from a folder,
    // definitions added at run time are not checked for repeats.
    Perks().AddPerk(first, PERK_CATEGORY_PERKS);
    Perks().AddPerk(second, PERK_CATEGORY_PERKS);
    // Null is ignored, so the count below stays at 2.
    Perks().AddPerk(nullptr, PERK_CATEGORY_PERKS);
    EXPECT_EQ(Perks().GetCount(PERK_CATEGORY_PERKS), 2);
    EXPECT_TRUE(Perks().HasPerk("DIFFICULTY_PERK", PERK_CATEGORY_PERKS));
    EXPECT_FALSE(Perks().HasPerk("DIFFICULTY_PERK", PERK_CATEGORY_POWERUPS));

    PerkDefinition* taken = Perks().RemovePerk("DIFFICULTY_PERK", PERK_CATEGORY_PERKS);
    // The definition added first is the one removed. The second was hidden behind it and is found
    // from now on.
    EXPECT_EQ(taken, first);
    EXPECT_EQ(Perks().FindPerk("DIFFICULTY_PERK", PERK_CATEGORY_PERKS), second);
    EXPECT_FLOAT_EQ(second->modifiers.GetFloat("health_increase", 0.0f), 0.5f);
    EXPECT_EQ(Perks().RemovePerk("nothing", PERK_CATEGORY_PERKS), nullptr);
    // RemovePerk passes ownership to the caller. The second definition is still with the manager
    // and must not be deleted here.
    delete taken;
}

TEST_F(PerkManagerTest, ActivationCallsTheScriptWithTheActorHandle)
{
    // The script notes its calls in a variable of its own machine, so the order of the calls and
    // their arguments can be read back afterwards.
    WriteResource("perks/calls.nut", R"(
calls <- "";
function OnMetaDataRead() { return { id = "calls" }; }
function OnActivated(actor) { calls += "on " + actor + ";"; }
function OnDeactivated(actor) { calls += "off " + actor + ";"; }
function Calls() { return { text = calls }; }
)");
    Perks().LoadFolder("perks", PERK_CATEGORY_PERKS);
    ScriptedPerkDefinition* perk = Perk_AsScripted(Perks().FindPerk("calls", PERK_CATEGORY_PERKS));
    ASSERT_NE(perk, nullptr);
    // A null actor reaches the script as the handle 0, which is why the text reads "on 0" and "off
    // 0".
    perk->ActivateOnActor(nullptr);
    perk->DeactivateOnActor(nullptr);
    // The call hands back a table, so the script wraps its text in one under the key "text".
    StringMap result = GetSquirrelManager().CallFunctionReturningTable(
        static_cast<HSQUIRRELVM>(perk->virtualMachine), "Calls");
    EXPECT_TRUE(result.GetValue("text").Equals("on 0;off 0;")) << result.GetValue("text").CStr();
}

TEST_F(PerkManagerTest, PropMatrixIsTheRotationsThenTheOffset)
{
    ScriptedPerkDefinition perk;
    // The field is set directly and is therefore in radians; the conversion from degrees happens
    // only when a script is read.
    perk.propAngles[2] = 1.5707963f;
    perk.propOffset[0] = 3.0f;
    perk.propOffset[1] = 4.0f;
    Matrix4 m = perk.ComputePropMatrix();
    // Rz maps the row (1, 0) to (0, 1); the offset lands in the last column turned the same way.
    EXPECT_NEAR(m.At(0, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(m.At(1, 0), -1.0f, 1e-6f);
    // The offset (3, 4) goes through the rotated rows: 0 x 3 + 1 x 4 = 4 for the first and -1 x 3
    // + 0 x 4 = -3 for the second. Left unturned, the column would hold 3 and 4.
    EXPECT_NEAR(m.At(0, 3), 4.0f, 1e-5f);
    EXPECT_NEAR(m.At(1, 3), -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.At(3, 3), 1.0f);
}
} // namespace
