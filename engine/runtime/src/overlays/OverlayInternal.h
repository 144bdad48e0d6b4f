// Shared by the overlay units: the installed drawing calls and the memory history's start values.
#pragma once

#include "cv/DeveloperOverlays.h"

// Null until the graphics layer installs a complete set.
const cv_overlay_draw_hooks_t* CVI_GetOverlayDrawHooks();
cv_memory_history_t* CVI_NewMemoryHistory();
