#include "editors/EditorsRegistration.h"

void EditorsShared_RegisterScreens()
{
}
