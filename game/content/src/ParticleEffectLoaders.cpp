// The engine's resource loaders for particle effect lists.
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/LocalizationManager.h"
#include "content/ModelManager.h"
#include "content/ParticleEffect.h"

// Fills a zeroed loader table with captureless lambdas over the bitmap, font, model and
// translation services and takes the sound loader from the caller. Translation returns the text
// unchanged while no LocalizationManager instance exists.
void ParticleEffect_InstallEngineLoaders(void* (*loadSound)(const char* name))
{
    ParticleResourceLoaders loaders = {};
    loaders.loadBitmap = [](const char* name) -> void* { return CV_Graphics_LoadBitmap(name, 4); };
    loaders.loadFont = [](const char* name) -> void* { return CV_Graphics_LoadFont(name); };
    loaders.loadModel = [](const char* name) -> void* { return ModelManager::GetInstance()->GetModel(name); };
    loaders.translate = [](const char* text) -> const char*
    {
        LocalizationManager* manager = LocalizationManager::GetInstance();
        return manager ? manager->Translate(text) : text;
    };
    loaders.loadSound = loadSound;
    // The setter copies the table by value, so this local may go out of scope afterwards.
    ParticleEffect_SetResourceLoaders(&loaders);
}
