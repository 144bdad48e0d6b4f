// The models' questions to the world (engine settings, ground light), as the program answers them.
#pragma once

// Fills the settings and ground-light members of the models' draw services.
void World_InstallModelServices();
