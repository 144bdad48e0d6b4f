// The game's own copy of the engine's root table, through which every call of the game into the engine
// goes, and the program descriptor the game hands to the engine.
#pragma once

#include "cv/cv_api.h"

// The program's Init takes the table from its descriptor; until then the engine's process-wide table
// serves, so that code running before Init (the loader's tests, pre-initialisation) still finds one.
void Framework_SetEngineApi(cv_api_t* api);
cv_api_t* Framework_GetEngineApi();
// Hands the named event, with no parameters, to the engine's statistic table (player 0, flags 0); nothing
// without a name or without the table's send slot.
void Framework_SendStatisticEvent(const char* name);

// The game's descriptor (filled by GetProgramDescriptor).
cv_program_t* Framework_GetProgram();
// Whether the engine asked the program to end (the descriptor's quit flag).
bool Framework_IsQuitSignalled();
bool Framework_IsDeveloperMode();
