// The host loop of the game executable: the engine's start-up, frames and shutdown as the platform shell
// drives them.
#pragma once

#include "cv/PlatformInput.h"
#include "cv/PlatformLinux.h"

struct cv_program_t;

// Fills the shell's host hooks and input sink for the engine.
void EmberlineMakeHost(const cv_platform_options_t* options, cv_platform_host_t* host,
                       cv_platform_input_sink_t* input);

// The program descriptor the engine loads.
cv_program_t* EmberlineGetProgram();

// The script managers behind the engine's and the framework's script hooks.
void EmberlineInstallScriptBridge();

// The screen manager, shader effects, world and actors plugged into the framework and the game manager.
void EmberlineInstallLayers();
