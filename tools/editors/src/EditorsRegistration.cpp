#include "editors/EditorsRegistration.h"

void Editors_RegisterScreens()
{
    EditorsShared_RegisterScreens();
    ContentEditors_RegisterScreens();
    EffectEditors_RegisterScreens();
    Mods_RegisterScreens();
    Diagnostics_RegisterScreens();
}
