// The actors' part of the stage game's frame: the overlays drawn over the stage's visible actors.
#pragma once

// Fills the visible-actor walk and the renderer overlay of GetEmberlineHooks().actors.
void Actors_InstallStageGameHooks();
