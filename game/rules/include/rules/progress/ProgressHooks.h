// Hands the profiles and the music to the framework and to the game manager: the framework's rules hooks
// (profile listener, profile values, music update) and the game manager's profile steps (loading at
// initialisation, waiting for the save jobs at shutdown). The host calls it once at start-up.
#pragma once

void Rules_InstallProgressHooks();
