// The program's wiring, checked whole: once the game runs a level, every member of every hook and service
// table is filled, or stands on the program's list of optional slots with its reason.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ProgramRun.h"
#include "ProgramWiring.h"
#include "cv/UnsetHook.h"

using programtest::ProgramRun;

TEST(ProgramWiring, EveryTableMemberIsFilledOrOptional)
{
    ProgramRun run({"--developer"});
    std::vector<EmberlineWiringSlot> slots;
    // In a level every layer has started, so whatever a layer installs late is in as well.
    run.RunInLevel(
        [&](int)
        {
            slots = EmberlineWiringSlots();
            // A member the program left empty, called in the running game, is reported by name.
            CV_HookSet((void (*)()) nullptr, "ProgramWiringProbe.member");
            return false;
        });
    ASSERT_FALSE(slots.empty()) << "the game never reached a level";
    std::set<std::string> optional;
    for (const EmberlineOptionalSlot& slot : EmberlineOptionalSlots())
    {
        EXPECT_NE(slot.reason, nullptr);
        EXPECT_TRUE(optional.insert(slot.slot).second) << slot.slot << " stands twice on the optional list";
    }
    std::set<std::string> known;
    for (const EmberlineWiringSlot& slot : slots)
    {
        std::string name = std::string(slot.table) + "." + slot.member;
        known.insert(name);
        EXPECT_TRUE(slot.set || optional.count(name) != 0) << name << " is empty in the program";
        EXPECT_FALSE(slot.set && optional.count(name) != 0)
            << name << " is filled: take it off the optional list";
    }
    for (const std::string& name : optional)
    {
        EXPECT_TRUE(known.count(name) != 0) << name << " on the optional list is no table member";
    }
    // Through the menus into a level, no layer called up through a member the program left empty.
    int probes = 0;
    for (const std::string& line : run.LogLines())
    {
        if (line.find("Unset hook 'ProgramWiringProbe.member' called.") != std::string::npos)
        {
            ++probes;
            continue;
        }
        EXPECT_EQ(line.find("Unset hook"), std::string::npos) << line;
    }
    EXPECT_EQ(probes, 1) << "the program does not report a call through an empty member";
}
