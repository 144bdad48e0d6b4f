#include "editors/EditorsRegistration.h"
#include "editors/effects/EffectEditors.h"

void EffectEditors_RegisterScreens()
{
    // One instance of each for the whole run; a second registration finds them in the ring of screens.
    if (Screen::FindScreen("EditorFloatCurveEditor") == nullptr)
    {
        new ScreenEditorFloatCurveEditor();
    }
    if (Screen::FindScreen("ParticleEffectEditor") == nullptr)
    {
        new ScreenParticleEffectEditor();
    }
    if (Screen::FindScreen("ModelViewer") == nullptr)
    {
        new ScreenModelViewer();
    }
}
