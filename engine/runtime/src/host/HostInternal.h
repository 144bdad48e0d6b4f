// Hooks and lists of the engine host shared by its start-up, frame and extension units.
#pragma once

#include "cv/Engine.h"

const cv_service_hooks_t* CVI_GetServiceHooks();
const cv_overlay_hooks_t* CVI_GetOverlayHooks();
const cv_sound_hooks_t* CVI_GetSoundHooks();
// The registered extension modules in list order; returns their count.
int CVI_GetExtensionModules(cv_extension_module_t*** modules);
