#include "editors/EditorsRegistration.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/StagePreview.h"

ScreenActorTypeEditor& GetActorTypeEditor()
{
    // Built with the other screens at start-up; the first call builds it when a caller comes earlier.
    static ScreenActorTypeEditor* editor = new ScreenActorTypeEditor();
    return *editor;
}

void ContentEditors_RegisterScreens()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    // Singletons for the whole run, like every screen.
    GetActorTypeEditor();
    new ScreenAddActorType();
    new ScreenActorTypeAIProperties();
    new ScreenActorTypePropsEditor();
    new ScreenActorTypeColliderProperties();
    new ScreenActorTypeRendererProperties();
    new ScreenActorTypeAnimations();
    new ScreenActorTypeAnimationEvents();
    StagePreview_InstallHooks();
}
