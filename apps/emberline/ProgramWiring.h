// The program's wiring as a whole: every hook and service table the layers call up through, member by
// member, and the members the program leaves empty on purpose.
#pragma once

#include <vector>

struct EmberlineWiringSlot
{
    const char* table;
    const char* member;
    bool set;
};

// Every function member of every table, as the running program has it now.
std::vector<EmberlineWiringSlot> EmberlineWiringSlots();

struct EmberlineOptionalSlot
{
    const char* slot; // "Table.member"
    const char* reason;
    // The program test ("Suite.Name") that shows the reason holds: the behaviour happens by the other path.
    const char* test = nullptr;
};

// The members that may stay empty in the shipped program, each with why.
const std::vector<EmberlineOptionalSlot>& EmberlineOptionalSlots();
