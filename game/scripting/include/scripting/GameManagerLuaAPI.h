// The game manager's nine Lua functions ("SetActiveGame" to "DeleteGameState") for every Lua state.
#pragma once

void GameManagerLua_Register();
