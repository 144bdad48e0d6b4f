// The scripting layer's install for the program.
#pragma once

// The Squirrel machines behind the UI sets' and screens' scripts (let go at the screen manager's shutdown),
// the stage's services with its scripts, the game texts' script and actor type readers, the unlocks' weapon
// numbers, the game manager's Lua functions and the UI particle effects with the FX library's. After the
// world's install, whose shutdown step lets the stage's services go, and after the UI's clipboard services.
void Scripting_InstallHooks();
