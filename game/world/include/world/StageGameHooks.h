// The world's part of the stage game's frame: the framework's GameStage updates, loads, starts and draws the
// current stage through these members of the framework's world hook table.
#pragma once

// Fills the stage game's members of GetEmberlineHooks().world.
void World_InstallStageGameHooks();
