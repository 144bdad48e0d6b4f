/*
 * Installs the world's services by calling five installers in a fixed order, framework hooks first
 * and UI models last.
 */
#include "world/WorldServices.h"

#include "world/ModelWorldServices.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageGameHooks.h"
#include "world/StageParticles.h"

void World_InstallServices()
{
    World_InstallFrameworkHooks();
    World_InstallStageGameHooks();
    World_InstallParticleServices();
    World_InstallModelServices();
    World_InstallUIModels();
}
