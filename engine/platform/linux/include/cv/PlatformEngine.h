// The shell's part of the engine's start-up: platform services, the stand-in renderer and the configuration
// database reader.
#pragma once

// Platform services, the stand-in renderer (unless the graphics layer installed its own) and the reader.
void CVI_PlatformInstallEngineHooks();
// Only the configuration database reader and the manifest loader of the data layer.
void CVI_PlatformInstallConfigDatabase();
