// The title menu, "MainMenu", the game returns to between games: entering it ends whatever game ran before
// (profiles saved, one player, the stage freed, the menu music), and its buttons start the campaign (the
// tutorial intro the first time, else the world map), local co-op, the language choice, the editors and
// the outside links.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

struct cv_bitmap_t;

class ScreenMainMenu : public Screen
{
  public:
    ScreenMainMenu();
    ~ScreenMainMenu() override;
    bool Preload() override;
    // The program's shutdown: a later start in the same process enters the menu as a first start does.
    void Unload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void UpdateLocalizations() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;

    // The language lines in their order; Turkish only when its language file exists.
    void FillLanguageList();
    // Play: the world map for a player who finished the first tutorial level or reached a higher plane,
    // else the tutorial intro.
    void StartCampaign();
    // The version text of the program in the translated format.
    String GetVersionText() const;

    bool testerVersion = false;
    bool showWhatsNew = false;
    bool logoBurstStarted = false;
    float logoBurst = 0.0f;
    float lastStep = 0.0f;
    cv_bitmap_t* logoWhite = nullptr;
    String versionFormat;
};

// Makes the screen and links it into the ring of screens (once; the program's start).
ScreenMainMenu* ScreenMainMenu_Register();
// Takes the screen out again (tests, program exit).
void ScreenMainMenu_Destroy();
