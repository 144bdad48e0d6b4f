// A sound played while its screen is shown: started (optionally fading in) when the screen is entered and
// faded out when it is left. Draws nothing and takes no input.
#pragma once

#include <cstdint>

#include "ui/UIComp.h"

class UICompSoundSource : public UIComp
{
  public:
    UICompSoundSource();

    bool UsesTransformMatrix() override { return false; }
    UIComp* Clone(const char* newName) override;
    void Update(float) override {}
    void Draw() override {}
    void ApplyCacheMode(int mode) override;
    void OnEnter(Screen* screen) override;
    void OnLeave(Screen* screen) override;
    bool CopyFromTemplate(UIComp* templateComp) override;

    cv_sound_t* sound = nullptr;
    float fadeOutDuration = 1; // seconds
    float fadeInDuration = 1;  // seconds; 0 or less starts at full volume
    bool looping = true;
    float volume = 1;
    float pan = 0;
    float frequencyMultiplier = 1;
    uint64_t channel = 0; // the playing channel while the screen is shown
};
