// Preparing and publishing a local mod: choosing a mod folder by its "mod-info.xml", validating a mod and
// setting its publishing options, and the upload with its result.
#pragma once

#include <cstdint>

#include "editors/mods/ModInfo.h"
#include "framework/screens/Screen.h"

// The modding website that "OpenWebsite" opens.
extern const char* const kModdingWebsite;

class ScreenCreateMod : public Screen
{
  public:
    ScreenCreateMod();
    bool Preload() override;
    void OnDrawComponent(UIComp*) override {}
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override {}
    bool OnClick(UIComp* comp) override;
    // A new mod of that title in a folder named after it, shown and announced.
    void CreateNewMod(const char* title);
    // Escape does what the "Back" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;

    void ShowFields();

    ModInfo mod;
};

class ScreenPublishMod : public Screen
{
  public:
    ScreenPublishMod();
    bool Preload() override;
    void OnDrawComponent(UIComp*) override {}
    void Draw() override;
    void Update(float) override;
    void OnEnter() override;
    void OnLeave() override {}
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Back" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;

    void ShowFields();
    void ShowValidation();
    // Validates, takes the options from the components and hands a copy to the publishing screen.
    void Publish();

    ModInfo mod;
};

class ScreenPublishingMod : public Screen
{
  public:
    ScreenPublishingMod();
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char*, const char*) override {}

    ModInfo mod;
    float elapsed = 0;
    bool upload_started = false;
    bool finished = false;
    float finish_timer = 0;
    uint64_t request = 0;
    // Makes the publish description of the mod (ModInfo::BuildPublishDescription); null when it could not be
    // made, as on a failed allocation.
    cv_ugc_publish_desc_t* (*describe)(const ModInfo& mod) = &DescribeMod;

    static cv_ugc_publish_desc_t* DescribeMod(const ModInfo& mod) { return mod.BuildPublishDescription(); }

  private:
    void Finish(const char* text, const char* popupText);
};

// Builds the three screens once (later calls find them made).
void Mods_CreatePublishScreens();
ScreenCreateMod* GetScreenCreateMod();
ScreenPublishMod* GetScreenPublishMod();
ScreenPublishingMod* GetScreenPublishingMod();
