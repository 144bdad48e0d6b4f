#include "editors/EditorsRegistration.h"
#include "editors/diagnostics/PlayLogging.h"

void Diagnostics_CreatePerformanceScreens();

void Diagnostics_RegisterScreens()
{
    PlayLogging_Install();
    Diagnostics_CreatePerformanceScreens();
}
