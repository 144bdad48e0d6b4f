// Hands the profiles, the music and the campaign to the framework, the director and the game manager: the
// framework's rules hooks (profile listener, profile values, music update, the plane), the director's
// campaign services and the game manager's profile steps (loading at initialisation, waiting for the save
// jobs at shutdown). The host calls it once at start-up.
#pragma once

void Rules_InstallProgressHooks();
