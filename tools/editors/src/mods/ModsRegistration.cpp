#include "editors/EditorsRegistration.h"

void Mods_CreateScreens();
void Mods_CreatePublishScreens();

void Mods_RegisterScreens()
{
    // One instance each for the whole run; a second call finds them made.
    Mods_CreateScreens();
    Mods_CreatePublishScreens();
}
