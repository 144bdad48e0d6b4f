#include "editors/EditorsRegistration.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/ActorAIPerformanceTestRunner.h"
#include "editors/diagnostics/PlayLogging.h"
#include "editors/diagnostics/ScreenPerformanceTests.h"

void Diagnostics_RegisterScreens()
{
    // The benchmark stage's brain is one of the framework's engine brains.
    ActorAIPerformanceTestRunner_InstallFactory();
    PlayLogging_Install();
    AIPlayer_Install();
    // Bound into every Squirrel machine made from now on; a second registration is ignored.
    PlayLogger::Get().RegisterScriptFunctions();
    Diagnostics_CreatePerformanceScreens();
}
