// The director's install: the game's framework listener (DirectorListener) and the director's rules hooks.
#pragma once

// Adds the game's listener to the framework core (it becomes the active one when it is the first) and
// fills the director's members of the framework's rules hooks. The host calls it once at start-up.
void Rules_InstallDirector();
