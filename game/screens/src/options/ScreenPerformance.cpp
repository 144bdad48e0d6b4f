// The graphics options.
#include "screens/options/ScreenPerformance.h"

#include <cstdlib>
#include <cstring>

#include "../menus/MenuSupport.h"
#include "OptionBinding.h"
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

const char* const kResolutionIds[] = {"100", "75", "50", "25"};

bool HasPrefix(const char* name, const char* prefix)
{
    return strncmp(name, prefix, strlen(prefix)) == 0;
}

const char* const kTexturesNode = "checkbox_4k_textures";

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
    optionbinding::ShowBoundOptions(*this);
    const char* detailText = GameOptions::Stored(GameOption::ParticleDetailLevel);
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
    const char* resolution = GameOptions::ResolutionDetail(tier.resolutionDetail.CStr());
    if (auto* list = GetComp<UICompDropDownList>("resolution_detail"))
    {
        list->RemoveAllLines();
        for (const char* id : kResolutionIds)
        {
            String caption;
            caption.AssignFormat("%s%%", id);
            list->AddLine(id, caption.CStr());
        }
        SelectResolutionLine(list, resolution);
    }
}

void ScreenPerformance::ApplySettings()
{
    optionbinding::StoreBoundOptions(*this);
    bool post = optionbinding::CheckboxValue(*this, GameOption::PostProcessing);
    bool bloom = optionbinding::CheckboxValue(*this, GameOption::Bloom);
    bool fxaa = optionbinding::CheckboxValue(*this, GameOption::Fxaa);
    bool thirty = optionbinding::CheckboxValue(*this, GameOption::ThirtyFpsMode);
    auto* particles = GetComp<UICompDropDownList>("particle_details");
    int detail = particles != nullptr ? particles->GetSelectedLineIndex()
                                      : DeviceTierSettings::Get().particleDetailLevel;
    // Without a chosen line the level stays within the three the particle manager knows.
    detail = detail < 0 ? 0 : (detail > 2 ? 2 : detail);
    auto* resolutionList = GetComp<UICompDropDownList>("resolution_detail");
    DropDownLine* line = resolutionList != nullptr ? resolutionList->GetSelectedLine() : nullptr;
    String resolution = line != nullptr ? line->id : DeviceTierSettings::Get().resolutionDetail;
    float factor = (float)atoi(resolution.CStr()) * 0.01f;

    GameOptions::SetResolutionDetail(resolution.CStr());
    GameOptions::SetParticleDetailLevel(detail);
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
    optionbinding::ShowBoundDefaults(*this);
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
    bool storedTextures = GameOptions::UltraTextures();
    const char* name = comp->name.CStr();
    if (HasPrefix(name, "Ok"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (optionbinding::FlipBoundCheckbox(comp))
    {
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
    if (ScreenManager::IsChecked(GetComp(kTexturesNode)) != storedTextures)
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
