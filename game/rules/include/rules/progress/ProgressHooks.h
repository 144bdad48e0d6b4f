// Hands the profiles, the music and the campaign to the framework, the director and the game manager: the
// profile values every layer reads and writes through the options layer, the framework's rules hooks
// (profile listener, music update, the plane), the director's
// campaign services and the game manager's profile steps (loading at initialisation, waiting for the save
// jobs at shutdown). The host calls it once at start-up.
#pragma once

void Rules_InstallProgressHooks();

// The options layer's profile values over the active profile ("!SETTINGS" / name / "value": the profile
// index's global settings); part of the above.
void Rules_InstallProfileValues();
