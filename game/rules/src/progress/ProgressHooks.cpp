#include "rules/progress/ProgressHooks.h"

#include <cstring>

#include "cv/Manager.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "options/GameOptions.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"
#include "rules/progress/ProfileManager.h"

namespace
{
void SetListener(ProfileChangeListener* listener)
{
    ProfileManager::Get().SetListener(listener);
}

const char* GetProfileValue(const char* array, const char* node, const char* key)
{
    // The display's settings are every profile's: the display options keep them in the profile index.
    if (array != nullptr && strcmp(array, "!SETTINGS") == 0 && key != nullptr && strcmp(key, "value") == 0)
    {
        return ProfileManager::Get().GetStoredGlobalValue(node);
    }
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
}

void SetProfileValue(const char* array, const char* node, const char* key, const char* value)
{
    if (Profile* profile = ProfileManager::Get().GetActiveProfile())
    {
        profile->SetValue(array, node, key, value);
    }
}

bool IsNodeAcknowledged(const char* array, const char* node)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr && profile->IsAcknowledged(array, node);
}

void AcknowledgeNode(const char* array, const char* node)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile != nullptr)
    {
        profile->SetAcknowledged(array, node, true);
    }
}

void UpdateMusic(float dt)
{
    MusicManager::Get().Update(dt);
}

void InitializeProfiles()
{
    ProfileManager::Get().Initialize();
}

// The writes end, then the profiles and the knowledge of the user folder go: a later start in the same
// process (which may have another user folder) reads its own.
void StopProfileSaving()
{
    // The time played since the last save is kept: the next start's count goes on from it.
    ProfileManager::Get().SavePlayTime();
    ProfileManager::Get().Shutdown();
}

// The director reaches the campaign through its services.
void InstallCampaignServices()
{
    DirectorServices& services = GameDirector::Get().Services();
    services.StartCampaignLevel = [](int level) { MetaGame::Get().StartLevel(level); };
    services.PlayCampaignSurvival = [] { MetaGame::Get().PlaySurvival(); };
    services.GetCurrentLevelIndex = [] { return MetaGame::Get().GetCurrentLevel(); };
    services.GetLevelCount = [] { return MetaGame::Get().GetLevelCount(); };
    services.IsLevelCompleted = [](int chapter, int level)
    { return MetaGame::Get().IsLevelCompleted(chapter, level); };
    services.IsBatteryLevel = [] { return MetaGame::Get().IsBatteryLevel(); };
    services.GetOutroFile = [](int plane) { return MetaGame::Get().GetOutroFile(plane); };
    services.OnCampaignLevelWon = [] { MetaGame::Get().OnLevelWon(); };
    services.ReportLevelPlayed = [] { MetaGame::Get().ReportLevelPlayed(); };
}
} // namespace

void Rules_InstallProfileValues()
{
    ProfileValueHooks& values = Options_ProfileValueHooks();
    values.getProfileValue = GetProfileValue;
    values.setProfileValue = SetProfileValue;
}

void Rules_InstallProgressHooks()
{
    Rules_InstallProfileValues();
    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    rules.SetProfileChangeListener = SetListener;
    rules.IsProfileNodeAcknowledged = IsNodeAcknowledged;
    rules.AcknowledgeProfileNode = AcknowledgeNode;
    rules.UpdateMusic = UpdateMusic;
    rules.GetHighestDifficulty = [] { return MetaGame::Get().GetHighestDifficulty(); };
    rules.SetActiveDifficulty = [](int plane) { MetaGame::Get().SetActiveDifficulty(plane); };
    InstallCampaignServices();
    // The screen manager's frame tick is the profile's play clock (the Profiles screen and the achievements'
    // unlock times read it).
    ScreenManager_Services().tickProfiles = [](float dt) { ProfileManager::Get().Update(dt); };

    cv_game_manager_hooks_t hooks = *CVI_GetGameManagerHooks();
    hooks.InitializeProfiles = InitializeProfiles;
    hooks.StopProfileSaving = StopProfileSaving;
    CVI_SetGameManagerHooks(&hooks);
}
