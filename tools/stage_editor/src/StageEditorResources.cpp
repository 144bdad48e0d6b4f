/*
 * Loads the editor's fonts and tab icons into one function-static instance that callers share.
 * Load has to run before its pointers are used.
 */
#include "stage_editor/StageEditorResources.h"

#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/ShaderEffect.h"

StageEditorResources& GetStageEditorResources()
{
    static StageEditorResources resources;
    return resources;
}

const char* StageEditorResources::GetIconFile(uint32_t typeId)
{
    switch (typeId)
    {
    case 1:
        return "editor/ui/gfx/tab-lights.png";
    case 2:
        return "editor/ui/gfx/tab-markers.png";
    case 4:
        return "editor/ui/gfx/tab-sound-sources.png";
    case 6:
        return "editor/ui/gfx/tab-particle-emitters.png";
    case 7:
        return "editor/ui/gfx/tab-cameras.png";
    default:
        return nullptr;
    }
}

void StageEditorResources::Load()
{
    if (loaded)
    {
        return;
    }
    // Set before any loading, so a second call does nothing, even after an asset failed to load.
    loaded = true;
    ++loadCount;
    // The manager keeps a reference to everything for the rest of the run.
    assets = new AssetManager();
    smallFont = assets->LoadFont("editor/ui/fonts/small.qfn");
    mediumFont = assets->LoadFont("editor/ui/fonts/medium.qfn");
    for (uint32_t type = 0; type < (uint32_t)kIconCount; ++type)
    {
        const char* file = GetIconFile(type);
        // Types that GetIconFile has no picture for, such as 0, 3 and 5, get a null icon.
        icons[type] = file != nullptr ? assets->LoadBitmap(file) : nullptr;
    }
    soundSourceTab = icons[4];
    cameraTab = icons[7];
}
