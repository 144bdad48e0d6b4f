#include "rules/progress/ProgressHooks.h"

#include "cv/Manager.h"
#include "framework/FrameworkHooks.h"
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
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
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

void StopProfileSaving()
{
    ProfileManager::Get().WaitForSaving();
}
} // namespace

void Rules_InstallProgressHooks()
{
    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    rules.SetProfileChangeListener = SetListener;
    rules.GetProfileValue = GetProfileValue;
    rules.IsProfileNodeAcknowledged = IsNodeAcknowledged;
    rules.AcknowledgeProfileNode = AcknowledgeNode;
    rules.UpdateMusic = UpdateMusic;

    cv_game_manager_hooks_t hooks = *CVI_GetGameManagerHooks();
    hooks.InitializeProfiles = InitializeProfiles;
    hooks.StopProfileSaving = StopProfileSaving;
    CVI_SetGameManagerHooks(&hooks);
}
