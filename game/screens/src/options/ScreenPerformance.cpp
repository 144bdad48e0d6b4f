// The graphics options.
#include "screens/options/ScreenPerformance.h"

#include <cstdlib>
#include <cstring>

#include "../menus/MenuSupport.h"
#include "cv/Core.h"
#include "cv/KeyValueStore.h"
#include "cv/LocalizationManager.h"
#include "content/ParticleEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/DeviceTierSettings.h"
#include "framework/GameTexts.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompDropDownList.h"
#include "ui/UISet.h"

using namespace menus;

namespace
{
ScreenPerformance* s_screen = nullptr;

const char* const kCheckboxes[] = {"checkbox_post_processing", "checkbox_bloom", "checkbox_fxaa",
                                   "checkbox_uhq_textures", "checkbox_30fps_mode"};
const char* const kResolutionIds[] = {"100", "75", "50", "25"};

bool HasPrefix(const char* name, const char* prefix)
{
    return strncmp(name, prefix, strlen(prefix)) == 0;
}

bool Flag(const char* key, bool fallback)
{
    const char* text = ProfileValue("!INFO", key, "value");
    return text != nullptr ? strcmp(text, "1") == 0 : fallback;
}

const char* Translated(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : text;
}

void SelectResolutionLine(UICompDropDownList* list, const char* id)
{
    if (list == nullptr)
    {
        return;
    }
    for (int i = 0; i < list->GetLineCount(); ++i)
    {
        if (strcmp(list->GetLine(i)->id.CStr(), id != nullptr ? id : "") == 0)
        {
            list->SetSelectedLineIndex(i);
            return;
        }
    }
    // An unknown stored percentage shows the first line.
    if (list->GetLineCount() > 0)
    {
        list->SetSelectedLineIndex(0);
    }
}
} // namespace

ScreenPerformance::ScreenPerformance()
{
    SetName("Performance");
}

ScreenPerformance::~ScreenPerformance()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenPerformance::Preload()
{
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Performance: the screen's UI file could not be loaded.");
    }
    restartRequired = false;
    ScreenManager::SetCompVisible(GetComp("textbox_requires_restart"), false);
    return true;
}

void ScreenPerformance::OnEnter()
{
    const DeviceTierSettings& tier = DeviceTierSettings::Get();
    bool values[] = {Flag("use_post_processing", tier.postProcessing), Flag("use_bloom", tier.bloom),
                     Flag("use_fxaa", tier.fxaa), Flag("4k_textures", false), Flag("use_30fps_mode", false)};
    for (int i = 0; i < 5; ++i)
    {
        ScreenManager::SetChecked(GetComp(kCheckboxes[i]), values[i]);
    }
    const char* detailText = ProfileValue("!INFO", "particle_detail_level", "value");
    int detail = detailText != nullptr ? atoi(detailText) : tier.particleDetailLevel;
    if (auto* particles = GetComp<UICompDropDownList>("particle_details"))
    {
        particles->RemoveAllLines();
        GameTexts& texts = GetGameTexts();
        particles->AddLine("0", texts.Get(GAME_TEXT_QUALITY_HIGH));
        particles->AddLine("1", texts.Get(GAME_TEXT_QUALITY_MEDIUM));
        particles->AddLine("2", texts.Get(GAME_TEXT_QUALITY_LOW));
        particles->SetSelectedLineIndex(detail);
    }
    const char* resolution = ProfileValue("!INFO", "resolution_detail", "value");
    if (auto* list = GetComp<UICompDropDownList>("resolution_detail"))
    {
        list->RemoveAllLines();
        for (const char* id : kResolutionIds)
        {
            String caption;
            caption.AssignFormat("%s%%", id);
            list->AddLine(id, caption.CStr());
        }
        SelectResolutionLine(list, resolution != nullptr ? resolution : tier.resolutionDetail.CStr());
    }
}

void ScreenPerformance::ApplySettings()
{
    bool post = ScreenManager::IsChecked(GetComp("checkbox_post_processing"));
    bool bloom = ScreenManager::IsChecked(GetComp("checkbox_bloom"));
    bool fxaa = ScreenManager::IsChecked(GetComp("checkbox_fxaa"));
    bool textures = ScreenManager::IsChecked(GetComp("checkbox_uhq_textures"));
    bool thirty = ScreenManager::IsChecked(GetComp("checkbox_30fps_mode"));
    auto* particles = GetComp<UICompDropDownList>("particle_details");
    int detail = particles != nullptr ? particles->GetSelectedLineIndex()
                                      : DeviceTierSettings::Get().particleDetailLevel;
    // Without a chosen line the level stays within the three the particle manager knows.
    detail = detail < 0 ? 0 : (detail > 2 ? 2 : detail);
    auto* resolutionList = GetComp<UICompDropDownList>("resolution_detail");
    DropDownLine* line = resolutionList != nullptr ? resolutionList->GetSelectedLine() : nullptr;
    String resolution = line != nullptr ? line->id : DeviceTierSettings::Get().resolutionDetail;
    float factor = (float)atoi(resolution.CStr()) * 0.01f;

    if (Profile* profile = ActiveProfile())
    {
        profile->SetValue("!INFO", "4k_textures", "value", textures ? "1" : "0");
        profile->SetValue("!INFO", "use_post_processing", "value", post ? "1" : "0");
        profile->SetValue("!INFO", "use_bloom", "value", bloom ? "1" : "0");
        profile->SetValue("!INFO", "resolution_detail", "value", resolution.CStr());
        profile->SetValue("!INFO", "use_fxaa", "value", fxaa ? "1" : "0");
        profile->SetValue("!INFO", "use_30fps_mode", "value", thirty ? "1" : "0");
        profile->SetValueFormat("!INFO", "particle_detail_level", "value", "%d", detail);
    }
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    settings.SetBoolean("use_fxaa", fxaa);
    settings.SetBoolean("draw_post_processing", post);
    settings.SetBoolean("draw_post_processing_color_grading", post);
    settings.SetBoolean("draw_bloom_filter", bloom);
    settings.SetFloat("resolution_detail", factor);
    if (ProductFeatureExists("MOBILE_PERFORMANCE_OPTIONS"))
    {
        CallExtension("SetRenderFrameInterval", thirty ? "2" : "1");
    }
    if (ParticleEffectManager* manager = ParticleEffectManager::GetInstance())
    {
        manager->SetDetailLevel(detail);
    }
}

void ScreenPerformance::RestoreDefaults()
{
    const DeviceTierSettings& tier = DeviceTierSettings::Get();
    ScreenManager::SetChecked(GetComp("checkbox_uhq_textures"), false);
    ScreenManager::SetChecked(GetComp("checkbox_post_processing"), tier.postProcessing);
    ScreenManager::SetChecked(GetComp("checkbox_bloom"), tier.bloom);
    ScreenManager::SetChecked(GetComp("checkbox_fxaa"), tier.fxaa);
    ScreenManager::SetChecked(GetComp("checkbox_30fps_mode"), false);
    if (auto* particles = GetComp<UICompDropDownList>("particle_details"))
    {
        particles->SetSelectedLineIndex(tier.particleDetailLevel);
    }
    SelectResolutionLine(GetComp<UICompDropDownList>("resolution_detail"), tier.resolutionDetail.CStr());
}

void ScreenPerformance::OnLeave()
{
    auto* particles = GetComp<UICompDropDownList>("particle_details");
    if (particles != nullptr && particles->open)
    {
        particles->ToggleOpen();
    }
    ApplySettings();
    ProfileManager::Get().SaveAllProfiles();
    if (restartRequired && !ProductFeatureExists("NO_RESTART"))
    {
        GetScreenManager().ShowPopup(Translated("Restart Required"), Translated("Restart now?"), "Yes,No",
                                     this, "restart_required");
    }
}

void ScreenPerformance::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenPerformance::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    // The texture option as stored before this click: a difference afterwards needs a restart.
    bool storedTextures = ProfileValueIs("!INFO", "4k_textures", "value", "1");
    const char* name = comp->name.CStr();
    if (HasPrefix(name, "Ok"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (HasPrefix(name, "checkbox"))
    {
        ScreenManager::SetChecked(comp, !ScreenManager::IsChecked(comp));
        ApplySettings();
    }
    else if (HasPrefix(name, "slider"))
    {
        ApplySettings();
    }
    else if (HasPrefix(name, "reset"))
    {
        RestoreDefaults();
        ApplySettings();
    }
    if (ScreenManager::IsChecked(GetComp("checkbox_uhq_textures")) != storedTextures)
    {
        restartRequired = true;
    }
    ScreenManager::SetCompVisible(GetComp("textbox_requires_restart"), restartRequired);
    return true;
}

void ScreenPerformance::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr || value == nullptr || strcmp(key, "restart_required") != 0 ||
        strcmp(value, "Yes") != 0)
    {
        return;
    }
    cv_api_t* api = Api();
    if (api != nullptr && api->threading != nullptr && api->threading->SleepMilliseconds != nullptr)
    {
        api->threading->SleepMilliseconds(300);
    }
    if (api != nullptr && api->SignalShutdown != nullptr)
    {
        api->SignalShutdown();
    }
}

ScreenPerformance* ScreenPerformance_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenPerformance();
    }
    return s_screen;
}

void ScreenPerformance_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
