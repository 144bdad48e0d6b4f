// What the models ask of the world: the engine settings (lighting, skinning, atlases, static shadows on
// actors) and the current stage's ground light for ground-textured surfaces.
#include "cv/ModelInstance.h"
#include "framework/EmberlineCore.h"
#include "world/GroundGrid.h"
#include "world/ModelWorldServices.h"

void World_InstallModelServices()
{
    ModelDrawServices draw = ModelDraw_Services();
    draw.isSettingOn = [](const char* name)
    { return GetEmberlineCore().GetEngineSettings().GetBoolean(name, true); };
    draw.getGroundLightColor = [](float x, float y, Color* color)
    {
        GroundGrid* grid = GroundGrid_FindForStage(GetEmberlineCore().GetStage());
        if (grid == nullptr)
        {
            return false;
        }
        *color = grid->GetLightColorAt(x, y);
        return true;
    };
    ModelDraw_SetServices(&draw);
}
