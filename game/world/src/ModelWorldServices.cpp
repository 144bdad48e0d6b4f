// What the models ask of the world: the engine settings (lighting, skinning, atlases, static shadows on
// actors) and the current stage's ground light for ground-textured surfaces.
#include "cv/Font.h"
#include "content/ModelInstance.h"
#include "framework/screens/ScreenManager.h"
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
    // A bone's name beside it (the model viewer's skeleton of a posed model), in the UI's text font.
    draw.drawDeveloperText = [](const float* position, float scale, const char* text)
    {
        cv_font_t* font = GetScreenManager().defaultTextFont;
        if (font == nullptr || position == nullptr || text == nullptr)
        {
            return;
        }
        const int32_t align = 0;
        const float angle = 0.0f;
        CV_Graphics_SetTextAlign(&align);
        CV_Graphics_SetTextTransform(&scale, &scale, &angle);
        CV_Graphics_DrawText(font, &position[0], &position[1], "%s", text);
    };
    ModelDraw_SetServices(&draw);
}
