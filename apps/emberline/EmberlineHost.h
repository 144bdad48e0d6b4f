// The host loop of the game executable: the engine's start-up, frames and shutdown as the platform shell
// drives them.
#pragma once

#include "cv/PlatformInput.h"
#include "cv/PlatformLinux.h"

struct cv_program_t;

// Fills the shell's host hooks and input sink for the engine.
void EmberlineMakeHost(const cv_platform_options_t* options, cv_platform_host_t* host,
                       cv_platform_input_sink_t* input);

// Runs the game in this process with the options of a command line: the shell's window (or headless
// context), the engine and the program with every layer wired in, frames until the end, then shutdown.
// afterFrame, when set, is called after every frame with its number (from 1) and can stop the run by
// returning false; tests drive the program's input from there. Returns the process exit code.
int EmberlineRun(const cv_platform_options_t* options, bool (*afterFrame)(void* user, int frame), void* user);

// The input sink of the game EmberlineRun runs: SDL events mapped by CVI_PlatformHandleInputEvent go here.
const cv_platform_input_sink_t* EmberlineInputSink();

// The host hooks of the game EmberlineRun runs: SDL window events handled by CVI_PlatformHandleLifeCycleEvent
// (focus, minimise) reach the engine through them.
const cv_platform_host_t* EmberlineHostHooks();

// The program descriptor the engine loads.
cv_program_t* EmberlineGetProgram();

// The script managers behind the engine's and the framework's script hooks.
void EmberlineInstallScriptBridge();

// The screen manager, shader effects, world and actors plugged into the framework and the game manager.
void EmberlineInstallLayers();

// The UI's, texts' and players' services: clipboard, mapped texts, input sources and console font.
void EmberlineInstallScreenServices();
