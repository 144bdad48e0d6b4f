#include "editors/EditorsRegistration.h"

void EffectEditors_RegisterScreens()
{
}
