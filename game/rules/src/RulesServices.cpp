#include "rules/RulesServices.h"

#include "rules/director/GameListener.h"
#include "rules/director/InputLinks.h"
#include "rules/director/WorldLinks.h"
#include "rules/modes/PerkLinks.h"
#include "rules/progress/ProgressHooks.h"

void Rules_InstallServices()
{
    // The rules fill the framework's rules hooks and the game manager's profile steps first.
    Rules_InstallProgressHooks();
    Rules_InstallDirector();
    // Perks, modifiers and loot behind the actors' and the director's hooks the director left empty.
    Rules_InstallPerks();
    // The camera's services over the director's own.
    Rules_InstallWorldServices();
    // Player input through the input manager's bindings, in place of the director's stand-in.
    Rules_InstallInput();
}
