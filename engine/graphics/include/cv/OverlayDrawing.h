// The graphics layer's side of the developer overlays and the console: the text, rectangle and line calls
// and the resource counts they draw with.
#pragma once

#include "cv/DeveloperOverlays.h"

// Installs the overlay and console drawing calls. Call after CVI_InstallFonts.
void CVI_InstallOverlayDrawing();

// Developer tool: bitmaps and fonts in use whose files changed are read again.
void CVI_ReloadChangedGraphics();

// The bitmap and font sections of the resource usage report; each returns its bytes.
uint64_t CVI_ListBitmapUsage(Array<cv_resource_usage_t>* usage);
uint64_t CVI_ListFontUsage(Array<cv_resource_usage_t>* usage);
