// The world hooks the program installs for every stage, the tools' own included: lights relight the actors
// near them, actors take part in the stage renderer's passes (shadows, combined models, the collider and
// velocity views, the draw depth), and the physics materials and spatial index know the actors.
#pragma once

#include "actors/render/ActorWorldHooks.h"
#include "stage_editor/ScreenStageEditor.h"
#include "world/PhysicsMaterial.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawing.h"
#include "world/StageRenderer.h"

namespace toolstest
{
inline void InstallWorldHooks()
{
    StageEditor_InstallRelightHooks();
    Actors_InstallWorldHooks();
}

inline void RemoveWorldHooks()
{
    Stage_SetRelightHooks(nullptr);
    StageRenderer_SetHooks(nullptr);
    PhysicsMaterial::SetHooks(nullptr);
    SpatialDatabase_SetHooks(nullptr);
}
} // namespace toolstest
