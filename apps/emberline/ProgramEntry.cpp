// The program the engine hosts: the game's own descriptor, with the script managers plugged in behind the
// hooks of the engine's game manager and of the framework, and the layers above the framework wired in.
#include "EmberlineHost.h"
#include "framework/ProgramModule.h"

cv_program_t* EmberlineGetProgram()
{
    Emberline_InstallGameManagerHooks();
    EmberlineInstallScriptBridge();
    EmberlineInstallLayers();
    return GetProgramDescriptor();
}
