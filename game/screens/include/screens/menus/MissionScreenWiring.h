// Start-up wiring of the mission manager into the level-ended screen's and the quests screen's service
// tables. Members that something else already filled are left alone.
#pragma once

void MissionScreens_InstallServices();
