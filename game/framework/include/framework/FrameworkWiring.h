// The framework's install for the program, after the layers above it have registered their screens.
#pragma once

// The task queue's and the frame statistics' steps, the stage loading screen, the timeline's game manager
// and service steps and its screen.
void Framework_InstallHooks();
