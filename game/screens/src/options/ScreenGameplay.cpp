// The gameplay options.
#include "screens/options/ScreenGameplay.h"

#include <cstdlib>
#include <cstring>

#include "../menus/MenuSupport.h"
#include "OptionBinding.h"
#include "cv/AudioManager.h"
#include "cv/Core.h"
#include "cv/MathUtil.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/DeviceTierSettings.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UISet.h"

using namespace menus;

namespace
{
ScreenGameplay* s_screen = nullptr;

const GameOptionRow& Camera()
{
    return GameOptions::Row(GameOption::CameraDistance);
}

// The volumes live in the audio manager; the profile index keeps them when the profiles are saved.
void ShowVolumes(UIComp* sound, UIComp* soundText, UIComp* music, UIComp* musicText, float effect, float tune)
{
    ScreenManager::SetSliderValue(sound, Clamp(effect, 0.0f, 1.0f));
    ScreenManager::SetSliderValue(music, Clamp(tune, 0.0f, 1.0f));
    ScreenManager::SetCompText(soundText, "%d%%", (int)(Clamp(effect, 0.0f, 1.0f) * 100.0f + 0.5f));
    ScreenManager::SetCompText(musicText, "%d%%", (int)(Clamp(tune, 0.0f, 1.0f) * 100.0f + 0.5f));
}

bool HasPrefix(const char* name, const char* prefix)
{
    return strncmp(name, prefix, strlen(prefix)) == 0;
}
} // namespace

ScreenGameplay::ScreenGameplay()
{
    SetName("Gameplay");
}

ScreenGameplay::~ScreenGameplay()
{
    delete uiSet;
    uiSet = nullptr;
}

int ScreenGameplay::GetMinimumEnemies()
{
    return GameDirector::GetDefaultMaxEnemies();
}

bool ScreenGameplay::Preload()
{
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Gameplay: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenGameplay::ShowValues()
{
    int minimum = GetMinimumEnemies();
    const char* enemiesText = GameOptions::Stored(GameOption::MaxEnemies);
    // Read wide, so that a stored value far beyond the range still shows the range's end.
    long stored = enemiesText != nullptr ? strtol(enemiesText, nullptr, 10) : minimum;
    stored = stored < minimum ? minimum : (stored > kMaxEnemiesLimit ? kMaxEnemiesLimit : stored);
    int maxEnemies = (int)stored;

    optionbinding::ShowBoundOptions(*this);
    float span = (float)(kMaxEnemiesLimit - minimum);
    ScreenManager::SetSliderValue(GetComp("slider_max_enemies"),
                                  span > 0.0f ? (float)(maxEnemies - minimum) / span : 0.0f);
    ShowTexts((float)optionbinding::NumberValue(GameOption::DecayDelay), maxEnemies,
              (float)optionbinding::NumberValue(GameOption::CameraDistance));
    AudioManager* audio = AudioManager::Get();
    ShowVolumes(GetComp("slider_sound"), GetComp("textbox_sound"), GetComp("slider_music"),
                GetComp("textbox_music"), audio->effectVolume, audio->musicVolume);
}

void ScreenGameplay::ShowTexts(float decay, int maxEnemies, float camera)
{
    ScreenManager::SetCompText(GetComp("textbox_decay"), "%d s", (int)(decay + 0.5f));
    ScreenManager::SetCompText(GetComp("textbox_max_enemies"), "%d", maxEnemies);
    ScreenManager::SetCompText(
        GetComp("textbox_camera"), "%d%%",
        (int)(100.0f * (camera - Camera().low) / (Camera().high - Camera().low) + 0.5f));
}

void ScreenGameplay::Apply()
{
    int minimum = GetMinimumEnemies();
    int maxEnemies = minimum + (int)((float)(kMaxEnemiesLimit - minimum) *
                                     ScreenManager::GetSliderValue(GetComp("slider_max_enemies")));
    optionbinding::StoreBoundOptions(*this);
    GameOptions::SetMaxEnemies(maxEnemies);
    // Without a profile nothing is stored: the values shown are the sliders'.
    float decay = (float)optionbinding::SliderValue(*this, GameOption::DecayDelay);
    float camera = (float)optionbinding::SliderValue(*this, GameOption::CameraDistance);
    GameDirector::Get().GetLevelState().maxEnemies = maxEnemies;
    // The level's camera moves at once, without easing.
    GameDirector::Get().GetCamera().SetCameraDistance(camera);
    ShowTexts(decay, maxEnemies, camera);
    if (GetComp("slider_sound") != nullptr && GetComp("slider_music") != nullptr)
    {
        AudioManager* audio = AudioManager::Get();
        audio->SetEffectVolume(ScreenManager::GetSliderValue(GetComp("slider_sound")));
        audio->SetMusicVolume(ScreenManager::GetSliderValue(GetComp("slider_music")), 0.0f);
        ShowVolumes(GetComp("slider_sound"), GetComp("textbox_sound"), GetComp("slider_music"),
                    GetComp("textbox_music"), audio->effectVolume, audio->musicVolume);
    }
}

void ScreenGameplay::ResetValues()
{
    optionbinding::ShowBoundDefaults(*this);
    ScreenManager::SetSliderValue(GetComp("slider_max_enemies"), 0.0f);
    AudioManager defaults;
    ShowVolumes(GetComp("slider_sound"), GetComp("textbox_sound"), GetComp("slider_music"),
                GetComp("textbox_music"), defaults.effectVolume, defaults.musicVolume);
    Apply();
}

void ScreenGameplay::OnEnter()
{
    ShowValues();
}

void ScreenGameplay::OnLeave()
{
    Apply();
    ProfileManager::Get().SaveAllProfiles();
}

void ScreenGameplay::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenGameplay::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (HasPrefix(name, "Ok"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (HasPrefix(name, "slider"))
    {
        Apply();
    }
    else if (HasPrefix(name, "reset"))
    {
        ResetValues();
    }
    else if (optionbinding::FlipBoundCheckbox(comp))
    {
        Apply();
    }
    return true;
}

ScreenGameplay* ScreenGameplay_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenGameplay();
    }
    return s_screen;
}

void ScreenGameplay_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
