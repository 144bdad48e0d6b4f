#include "editors/EditorsRegistration.h"

void ContentEditors_RegisterScreens()
{
}
