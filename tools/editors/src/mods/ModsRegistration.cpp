#include "editors/EditorsRegistration.h"
#include "editors/mods/ScreenCreateMod.h"
#include "editors/mods/ScreenMods.h"

void Mods_RegisterScreens()
{
    // One instance each for the whole run; a second call finds them made.
    Mods_CreateScreens();
    Mods_CreatePublishScreens();
}
