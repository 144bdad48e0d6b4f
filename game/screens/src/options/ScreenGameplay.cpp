// The gameplay options.
#include "screens/options/ScreenGameplay.h"

#include <cstdlib>
#include <cstring>

#include "../menus/MenuSupport.h"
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

// Any value other than "0" is on; missing is on.
bool FlagValue(const char* key)
{
    const char* text = ProfileValue("!INFO", key, "value");
    return text == nullptr || strcmp(text, "0") != 0;
}

float FloatValue(const char* key, float fallback)
{
    const char* text = ProfileValue("!INFO", key, "value");
    return text != nullptr ? (float)atof(text) : fallback;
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
    bool gore = FlagValue("show_gore");
    bool shake = FlagValue("screen_shake");
    float decay = FloatValue("decay_delay", DeviceTierSettings::Get().decayDefault);
    const char* enemiesText = ProfileValue("!INFO", "max_enemies", "value");
    // Read wide, so that a stored value far beyond the range still shows the range's end.
    long stored = enemiesText != nullptr ? strtol(enemiesText, nullptr, 10) : minimum;
    stored = stored < minimum ? minimum : (stored > kMaxEnemiesLimit ? kMaxEnemiesLimit : stored);
    int maxEnemies = (int)stored;
    float camera = FloatValue("camera_distance", kCameraDefault);

    ScreenManager::SetChecked(GetComp("checkbox_gore"), gore);
    ScreenManager::SetChecked(GetComp("checkbox_screen_shake"), shake);
    ScreenManager::SetSliderValue(GetComp("slider_decay"), Clamp(decay / kDecayLimit, 0.0f, 1.0f));
    float span = (float)(kMaxEnemiesLimit - minimum);
    ScreenManager::SetSliderValue(GetComp("slider_max_enemies"),
                                  span > 0.0f ? (float)(maxEnemies - minimum) / span : 0.0f);
    ScreenManager::SetSliderValue(GetComp("slider_camera"),
                                  Clamp((camera - kCameraNear) / (kCameraFar - kCameraNear), 0.0f, 1.0f));
    ShowTexts(decay, maxEnemies, camera);
    AudioManager* audio = AudioManager::Get();
    ShowVolumes(GetComp("slider_sound"), GetComp("textbox_sound"), GetComp("slider_music"),
                GetComp("textbox_music"), audio->effectVolume, audio->musicVolume);
}

void ScreenGameplay::ShowTexts(float decay, int maxEnemies, float camera)
{
    ScreenManager::SetCompText(GetComp("textbox_decay"), "%d s", (int)(decay + 0.5f));
    ScreenManager::SetCompText(GetComp("textbox_max_enemies"), "%d", maxEnemies);
    ScreenManager::SetCompText(GetComp("textbox_camera"), "%d%%",
                               (int)(100.0f * (camera - kCameraNear) / (kCameraFar - kCameraNear) + 0.5f));
}

void ScreenGameplay::Apply()
{
    int minimum = GetMinimumEnemies();
    bool gore = ScreenManager::IsChecked(GetComp("checkbox_gore"));
    bool shake = ScreenManager::IsChecked(GetComp("checkbox_screen_shake"));
    float decay = kDecayLimit * ScreenManager::GetSliderValue(GetComp("slider_decay"));
    int maxEnemies = minimum + (int)((float)(kMaxEnemiesLimit - minimum) *
                                     ScreenManager::GetSliderValue(GetComp("slider_max_enemies")));
    float camera =
        kCameraNear + (kCameraFar - kCameraNear) * ScreenManager::GetSliderValue(GetComp("slider_camera"));
    if (Profile* profile = ActiveProfile())
    {
        profile->SetValue("!INFO", "show_gore", "value", gore ? "1" : "0");
        profile->SetValue("!INFO", "screen_shake", "value", shake ? "1" : "0");
        profile->SetValueFormat("!INFO", "decay_delay", "value", "%g", (double)decay);
        profile->SetValueFormat("!INFO", "max_enemies", "value", "%d", maxEnemies);
        profile->SetValueFormat("!INFO", "camera_distance", "value", "%g", (double)camera);
    }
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
    ScreenManager::SetChecked(GetComp("checkbox_gore"), true);
    ScreenManager::SetChecked(GetComp("checkbox_screen_shake"), true);
    ScreenManager::SetSliderValue(GetComp("slider_decay"),
                                  Clamp(DeviceTierSettings::Get().decayDefault / kDecayLimit, 0.0f, 1.0f));
    ScreenManager::SetSliderValue(GetComp("slider_max_enemies"), 0.0f);
    ScreenManager::SetSliderValue(GetComp("slider_camera"),
                                  (kCameraDefault - kCameraNear) / (kCameraFar - kCameraNear));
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
    else if (HasPrefix(name, "checkbox"))
    {
        ScreenManager::SetChecked(comp, !ScreenManager::IsChecked(comp));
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
