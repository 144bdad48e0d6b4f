// Everything the actors layer answers for the layers below it, installed in one place.
#pragma once

// The framework's actor hooks, the stage's actor services, the stage game's actor overlays, the world's
// questions about actors (materials, spatial index, renderer passes) and the blob shadows' ground queue.
void Actors_InstallServices();

// The program's install of the layer: the services above and the shutdown step that frees the models (the
// actor types' own first).
void Actors_InstallHooks();
