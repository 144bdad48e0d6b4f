#include "editors/EditorsRegistration.h"

void Mods_RegisterScreens()
{
}
