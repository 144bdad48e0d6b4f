#include "stage_editor/StageEditorResources.h"

#include "cv/BitmapTable.h"
#include "cv/Font.h"

StageEditorResources& GetStageEditorResources()
{
    static StageEditorResources resources;
    return resources;
}

void StageEditorResources::Load()
{
    if (loaded)
    {
        return;
    }
    loaded = true;
    smallFont = CV_Graphics_GetFont("editor/ui/fonts/small.qfn");
    mediumFont = CV_Graphics_GetFont("editor/ui/fonts/medium.qfn");
    soundSourceTab = CV_Graphics_GetBitmap("editor/ui/gfx/tab-sound-sources.png");
    cameraTab = CV_Graphics_GetBitmap("editor/ui/gfx/tab-cameras.png");
}
