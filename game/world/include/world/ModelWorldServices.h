// The models' questions to the world (engine settings, ground light), as the program answers them.
#pragma once

// Fills the settings and ground-light members of the models' draw services.
void World_InstallModelServices();

// The UI's model components: models found, released and drawn through the model manager and draw states,
// animations loaded and bound to the model's skeleton, on the screen manager's UI clock.
void World_InstallUIModels();
