// The world hooks the program installs for every stage, the tools' own included: lights relight the actors
// near them, and the stage's drawing gives the screen manager its 2D depth back.
#pragma once

#include "stage_editor/ScreenStageEditor.h"
#include "world/StageDrawing.h"
#include "world/StageRenderer.h"

namespace toolstest
{
inline void InstallWorldHooks()
{
    StageEditor_InstallRelightHooks();
    StageRendererHooks hooks = StageRenderer_GetHooks();
    hooks.restoreDefaultDrawDepth = StageRenderer_RestoreEngineDrawDepth;
    StageRenderer_SetHooks(&hooks);
}

inline void RemoveWorldHooks()
{
    Stage_SetRelightHooks(nullptr);
    StageRenderer_SetHooks(nullptr);
}
} // namespace toolstest
