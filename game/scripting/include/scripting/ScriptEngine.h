// The root function table through which the script managers reach the engine.
#pragma once

#include "cv/cv_api.h"

// The program sets the table it was handed; until then the engine's own process-wide table serves.
void Scripting_SetEngineApi(cv_api_t* api);
cv_api_t* Scripting_GetEngineApi();
