// Static shadows on the models of actors: the models' shadowed point lights ask the stage's static solid
// actors and its ground whether they keep the light off a vertex.
#pragma once

void Actors_InstallModelShadows();
