// The program the engine hosts: the game's own descriptor, with the script managers plugged in behind the
// hooks of the engine's game manager and of the framework, and the layers above the framework wired in.
#include "EmberlineHost.h"
#include "framework/ProgramModule.h"
#include "scripting/EngineScriptAPI.h"

cv_program_t* EmberlineGetProgram()
{
    Emberline_InstallGameManagerHooks();
    EmberlineInstallScriptBridge();
    EmberlineInstallLayers();
    cv_program_t* program = GetProgramDescriptor();
    // The script API reads the flags and display of the descriptor the engine runs.
    Scripting_SetProgram(program);
    return program;
}
