// Everything the world layer answers for the layers below it, installed in one place.
#pragma once

// The framework's world hooks, the stage game's frame, effects' resources and sounds, the models' settings
// and ground light, and the UI's model components.
void World_InstallServices();
