// The world's services the rules layer answers: the camera manager's and the director's sounds.
#pragma once

// Fills the camera manager's services (movement lead, focus message, looping-sound pause, vibration, view
// distance setting, editor fly mode, screen size) and the director's level-start and game-over sounds.
void Rules_InstallWorldServices();
