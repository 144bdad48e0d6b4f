#include "editors/EditorsRegistration.h"

void Diagnostics_RegisterScreens()
{
}
