// Start-up wiring of the missions and achievements into the director's services, the framework's rules hooks
// and the screen manager's per-frame steps. Members that something else already filled are left alone.
#pragma once

void Missions_InstallServices();
// The achievements (when the product lists "ACHIEVEMENTS") and then the missions of the active profile;
// called once the profiles are loaded.
void Missions_StartAfterProfiles();
