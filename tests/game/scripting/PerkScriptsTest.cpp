// Perk scripts through the hooks the program installs: loading one never hangs the game, whatever it does.
#include <string>

#include "ScriptTestSupport.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkScriptHooks.h"
#include "scripting/PerkScripts.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
class PerkScriptsTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_TRUE(GetSquirrelManager().Init());
        Scripting_InstallPerkScripts();
        ClearCaptured();
    }
    void TearDown() override
    {
        Rules_SetPerkScriptHooks(nullptr);
        GetSquirrelManager().Shutdown();
        ScriptFixture::TearDown();
    }
};

// Answers a copy, so the text outlives a temporary map passed in. An absent key and an empty value
// both give "".
std::string FindText(const StringMap& map, const char* key)
{
    for (const StringMapEntry& entry : map)
    {
        if (entry.key.Equals(key))
        {
            return entry.value.CStr();
        }
    }
    return "";
}

const char* const kMetaData = "function OnMetaDataRead() { return { id = \"steady\" }; }\n";

TEST_F(PerkScriptsTest, AnEndlessLoopAtLoadStopsWithAnErrorAndTheLoadGoesOn)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* id; // what the definition gets
        // Compared for equality with the search result, so a limit message in a case that should
        // finish fails the test too.
        bool stopped;
    } cases[] = {
        {"the file's own run", "while (true) {}\n", "", true},
        {"endless tail calls", "function F() { return F(); }\nF();\n", "", true},
        {"the metadata read", "function OnMetaDataRead() { for (;;) {} }\n", "", true},
        {"the modifier read", std::string(kMetaData) + "function OnModifierRead() { while (true) {} }\n",
         "steady", true},
        // Real definitions are far below the budget, also with some work of their own.
        {"a definition that counts",
         "local n = 0; for (local i = 0; i < 10000; ++i) { n += i; }\n" + std::string(kMetaData), "steady",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // AllReports joins everything since the last clear, so a message from the previous case
        // would count for this one.
        ClearCaptured();
        std::string path = WriteUserFile("perk.nut", c.text);
        ScriptedPerkDefinition perk;
        perk.Load(path.c_str());
        // In the modifier case the id is still "steady": what the metadata read delivered stays
        // when the later read is cut off.
        EXPECT_STREQ(perk.id.CStr(), c.id);
        EXPECT_EQ(AllReports().find("instruction limit exceeded") != std::string::npos, c.stopped)
            << AllReports();
    }
}

// The budget is the load's: the perk's events during play do as much work as they need.
TEST_F(PerkScriptsTest, EventsDuringPlayRunWithoutTheLoadBudget)
{
    std::string path = WriteUserFile("perk.nut", std::string(kMetaData) +
                                                     "count <- 0;\n"
                                                     "function OnActivated(actor) {\n"
                                                     "  for (local i = 0; i < 3000000; ++i) { count++; }\n"
                                                     "}\n");
    const PerkScriptHooks& hooks = Rules_GetPerkScriptHooks();
    void* script = hooks.loadScript(path.c_str());
    HSQUIRRELVM vm = static_cast<HSQUIRRELVM>(hooks.getMachine(script));
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(FindText(hooks.callFunctionForTable(vm, "OnMetaDataRead"), "id"), "steady");
    hooks.callFunctionWithInteger(vm, "OnActivated", 0);
    EXPECT_EQ(AllReports(), "");
    // With the root table below the key, the table is at -2. sq_get replaces the key with the
    // value, which leaves two entries for sq_pop to remove.
    sq_pushroottable(vm);
    sq_pushstring(vm, "count", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm, -2)));
    SQInteger count = 0;
    sq_getinteger(vm, -1, &count);
    sq_pop(vm, 2);
    EXPECT_EQ(count, 3000000);
    // The machine was obtained from this script, so its last use has to come before the release.
    hooks.releaseScript(script);
}
} // namespace
