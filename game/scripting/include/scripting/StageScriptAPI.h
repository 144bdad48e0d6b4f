// The stage script API: functions that scripts use on the current stage, its objects and the key-values of
// the engine settings, the stage and the objects.
#pragma once

class SquirrelManager;

// Registers the stage script API; the framework core runs it once at start-up.
void RegisterStageScriptAPI(SquirrelManager* manager);
// The key-value members of the stage script API.
void RegisterScriptKeyValueAPI(SquirrelManager* manager);
