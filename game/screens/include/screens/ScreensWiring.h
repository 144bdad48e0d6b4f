// The screens layer's install for the program.
#pragma once

// Every screen of the game (the framework's dialogs and intro among them) in the order the registry keeps
// them, then the quest screens' and the HUD's hooks behind the director's (the rules' install comes first).
void Screens_InstallHooks();
