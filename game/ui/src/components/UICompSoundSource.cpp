#include "ui/UICompSoundSource.h"

#include "cv/Audio.h"
#include "cv/AudioManager.h"

UICompSoundSource::UICompSoundSource()
{
    type = UICOMP_SOUNDSOURCE;
    interactive = false;
    align = UIALIGN_VCENTER | UIALIGN_HCENTER;
    // A size of its own, so that the UI editor can pick it.
    width = 32;
    height = 32;
    const int S = UIVALUE_SAVED;
    AddSound("soundsource.sound", S, &sound);
    AddFloat("soundsource.fade_in_duration", S, &fadeInDuration);
    AddFloat("soundsource.fade_out_duration", S, &fadeOutDuration);
    AddBoolean("soundsource.looping", S, &looping);
    AddFloat("soundsource.volume", S, &volume);
    AddFloat("soundsource.pan", S, &pan);
    AddFloat("soundsource.frequency_multiplier", S, &frequencyMultiplier);
}

UIComp* UICompSoundSource::Clone(const char* newName)
{
    UICompSoundSource* copy = new UICompSoundSource();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    return copy;
}

void UICompSoundSource::ApplyCacheMode(int mode)
{
    if (mode == 2 && sound != nullptr && sound->reference_count < 1 && sound->name != nullptr)
    {
        cv_sound_t* again = CV_Audio_LoadSound(sound->name);
        if (again != nullptr)
        {
            sound = again;
        }
    }
}

void UICompSoundSource::OnEnter(Screen*)
{
    if (sound == nullptr)
    {
        return;
    }
    if (channel != 0)
    {
        // Entered again without leaving: the running loop goes on rather than a second copy starting
        // and the first one playing on unreachable.
        if (CV_Audio_IsSoundPlaying(channel))
        {
            return;
        }
        channel = 0;
    }
    AudioManager* audio = AudioManager::Get();
    bool fade = fadeInDuration > 0.0f;
    channel = audio->PlaySound(sound, fade ? 0.0f : volume, pan, frequencyMultiplier);
    if (fade)
    {
        // The level the play itself would have had: the player's effect volume applies to the fade too.
        float level = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
        CV_Audio_SlideChannelVolume(channel, audio->effectVolume * level, fadeInDuration);
    }
    CV_Audio_SetChannelLooping(channel, looping);
}

void UICompSoundSource::OnLeave(Screen*)
{
    if (channel != 0)
    {
        CV_Audio_StopChannelWithFadeOut(channel, fadeOutDuration);
        channel = 0;
    }
}

bool UICompSoundSource::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompSoundSource* t = dynamic_cast<UICompSoundSource*>(templateComp))
    {
        fadeOutDuration = t->fadeOutDuration;
        fadeInDuration = t->fadeInDuration;
        looping = t->looping;
        volume = t->volume;
        pan = t->pan;
        frequencyMultiplier = t->frequencyMultiplier;
    }
    UpdateLayout();
    return true;
}
