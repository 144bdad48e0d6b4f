// The title menu.
#include "screens/menus/ScreenMainMenu.h"

#include <cmath>
#include <cstring>

#include "MenuSupport.h"
#include "cv/UnsetHook.h"
#include "cv/BlendMode.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/LocalizationManager.h"
#include "cv/ProgramConfig.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "framework/GameTexts.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompDropDownList.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageServices.h"
#include "options/GameOptions.h"

using namespace menus;

namespace
{
ScreenMainMenu* s_screen = nullptr;

struct LanguageLine
{
    const char* id;
    const char* text;
};

// The flag and the language's name: a flag alone leaves the box looking empty and says little.
const LanguageLine kLanguages[] = {
    {"en", "|img src='localization/en.png' scale=0.2| English"},
    {"fr", "|img src='localization/fr.png' scale=0.2| French"},
    {"de", "|img src='localization/de.png' scale=0.2| German"},
    {"es", "|img src='localization/es.png' scale=0.2| Spanish"},
    {"pt-BR", "|img src='localization/pt-BR.png' scale=0.2| Portuguese (Brazil)"},
    {"ru", "|img src='localization/ru.png' scale=0.2| Russian"},
    {"tr", "|img src='localization/tr.png' scale=0.2| Turkish"},
    {"ko", "|img src='localization/ko.png' scale=0.2| Korean"},
    {"ja", "|img src='localization/ja.png' scale=0.2| Japanese"},
    {"zh-CN", "|img src='localization/zh-CN.png' scale=0.2| Chinese (Simplified)"},
};

void SetupSinglePlayerInput()
{
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    if (CV_HookSet(services.SetupPlayers, "EmberlineServiceHooks.SetupPlayers"))
    {
        services.SetupPlayers(1);
    }
    if (CV_HookSet(services.ResetPlayerSources, "EmberlineServiceHooks.ResetPlayerSources"))
    {
        services.ResetPlayerSources(0);
    }
}

// The store pages and the feedback address are settings of the build (product values).
void CallExtensionWithSetting(const char* extension, const char* setting, const char* prefix)
{
    const char* value = ProductValue(setting);
    if (value == nullptr || value[0] == 0)
    {
        CV_Core_Log(CV_LOG_WARNING, "MainMenu: the build has no '%s'.", setting);
        return;
    }
    String parameter = String::Format("%s%s", prefix, value);
    CallExtension(extension, parameter.CStr());
}
} // namespace

ScreenMainMenu::ScreenMainMenu()
{
    SetName("MainMenu");
    // A player who knows the menu need not wait for its fade-in.
    inputWhileFadingIn = true;
}

ScreenMainMenu::~ScreenMainMenu()
{
    if (logoWhite != nullptr)
    {
        if (cv_graphics_api_t* graphics = Graphics();
            graphics != nullptr && graphics->ReleaseBitmap != nullptr)
        {
            graphics->ReleaseBitmap(logoWhite);
        }
        logoWhite = nullptr;
    }
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenMainMenu::Preload()
{
    // What's New is shown once per program start; whether it and the tester screens show at all is read
    // from the product features at entry.
    showWhatsNew = true;
    // Without its UI file the menu still works as far as it can: content may not exist yet.
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "MainMenu: the screen's UI file could not be loaded.");
    }
    GetGameTexts().Localize();
    FillLanguageList();
    return true;
}

void ScreenMainMenu::Unload()
{
    // The screen outlives a program start (a later start in the same process keeps it preloaded): what
    // once per start means begins again, with that start's product features.
    showWhatsNew = true;
    logoBurstStarted = false;
    logoBurst = 0.0f;
}

void ScreenMainMenu::FillLanguageList()
{
    UICompDropDownList* list = GetComp<UICompDropDownList>("LanguageList");
    if (list == nullptr)
    {
        return;
    }
    list->RemoveAllLines();
    // Only the languages whose texts the build ships: a line for a missing one would change nothing.
    for (const LanguageLine& line : kLanguages)
    {
        String file = String::Format("res://data-%s/language.xml", line.id);
        if (!FileExists(file.CStr()))
        {
            continue;
        }
        list->AddLine(line.id, line.text);
    }
    const char* language = GameOptions::Language();
    if (language == nullptr)
    {
        language = CallExtension("GetLanguage", nullptr);
    }
    if (language != nullptr)
    {
        list->SelectLineById(language);
    }
    // A system language the build has no texts for (or none, as with LANG=C) leaves the game in the one it
    // loaded: the box shows that one rather than the first line.
    DropDownLine* selected = list->GetSelectedLine();
    const char* loaded = LocalizationManager::GetInstance()->GetLanguage();
    if (selected != nullptr && language != nullptr && selected->id.Equals(language))
    {
        return;
    }
    for (int i = 0; loaded != nullptr && i < list->GetLineCount(); ++i)
    {
        if (list->GetLine(i)->id.Equals(loaded))
        {
            list->SetSelectedLineIndex(i);
        }
    }
}

String ScreenMainMenu::GetVersionText() const
{
    cv_program_t* program = Framework_GetProgram();
    char version[sizeof(program->version) + 1] = {};
    if (program != nullptr)
    {
        memcpy(version, program->version, sizeof(program->version));
    }
    return FormatOneText(versionFormat.IsEmpty() ? "Version %s" : versionFormat.CStr(), version);
}

void ScreenMainMenu::UpdateLocalizations()
{
    GetGameTexts().Localize();
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* format = localization != nullptr ? localization->Translate("Version %s") : nullptr;
    versionFormat.Assign(format != nullptr ? format : "Version %s");
    ScreenManager::SetCompText(GetComp("version_text"), "%s", GetVersionText().CStr());
}

void ScreenMainMenu::OnEnter()
{
    ProfileManager::Get().SaveAllProfiles();
    SetupSinglePlayerInput();
    // A co-op game left for the main menu is over: what starts from here (the Leaderboards' Play too) is
    // one player's.
    GameDirector& director = GameDirector::Get();
    if (director.GetNumberOfPlayers() > 1)
    {
        director.ResetToOnePlayer();
    }
    GetEmberlineCore().SetActiveListener("Qrv");
    if (Stage* stage = GetCurrentStage())
    {
        stage->Free();
    }
    MusicManager::Get().PlayCategory(MusicManager::kIntro);

    ScreenManager& manager = GetScreenManager();
    // The features belong to the start running now, which may not be the one that preloaded the screen.
    testerVersion = ProductFeatureExists("TESTER_VERSION");
    if (ProductFeatureExists("CONSOLE_CONTROLS"))
    {
        showWhatsNew = false;
    }
    if (!testerVersion)
    {
        showWhatsNew = false;
    }
    else
    {
        if (showWhatsNew)
        {
            manager.PushScreenByName("WhatsNew", 0);
            showWhatsNew = false;
        }
        manager.PushScreenByName("WelcomeTester", 0);
    }

    MetaGame& meta = MetaGame::Get();
    meta.SetChapter(1);
    const char* plane = ProfileValue("INFO", "active_difficulty", "value");
    meta.SetActiveDifficulty(plane != nullptr ? atoi(plane) : 0);

    ScreenManager::SetCompVisible(GetComp("developer_aligner"), manager.IsDeveloperMode());
    if (UIComp* version = GetComp("version_text"))
    {
        ScreenManager::SetCompText(version, "%s", GetVersionText().CStr());
        ScreenManager::SetCompActive(version, false);
    }
    if (UICompDropDownList* list = GetComp<UICompDropDownList>("LanguageList"))
    {
        list->scale = ProductFeatureExists("SMALL_UI") ? 1.5f : 1.0f;
        // Applying mods loads the UI files again, which leaves the box without its lines.
        if (list->GetLineCount() == 0)
        {
            FillLanguageList();
        }
    }
}

void ScreenMainMenu::OnBackAction()
{
    if (ProductFeatureExists("EXIT_BUTTON"))
    {
        GetScreenManager().PushScreenByName("ExitConfirm", 0);
    }
}

void ScreenMainMenu::StartCampaign()
{
    GameDirector& director = GameDirector::Get();
    director.ResetToOnePlayer();

    ScreenManager& manager = GetScreenManager();
    MetaGame& meta = MetaGame::Get();
    if (ProfileValueIs("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1") || meta.GetHighestDifficulty() > 0)
    {
        manager.SwitchScreen("WorldMap");
        return;
    }
    meta.SetActiveDifficulty(0);
    if (Profile* profile = ActiveProfile())
    {
        profile->SetAcknowledged("INTRO", "FirstEntry", true);
    }
    Screen* intro = Screen::FindScreen("QuillonGameIntro");
    if (intro == nullptr)
    {
        // A build without the intro screen starts the first tutorial level as the intro would after it.
        CV_Core_Log(CV_LOG_WARNING, "MainMenu: no intro screen; starting the first tutorial level.");
        meta.SetChapter(0);
        director.StartLevel(0);
        return;
    }
    manager.SendScreenMessage(intro, "IntroSourceFile", "tutorial-intro.xml");
    manager.SendScreenMessage(intro, "ReturnTarget", "PLAY_LEVEL_0_0");
    manager.SwitchScreen("QuillonGameIntro");
}

bool ScreenMainMenu::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    ScreenManager& manager = GetScreenManager();
    if (strcmp(name, "LanguageList") == 0)
    {
        if (comp->type != UICOMP_DROPDOWNLIST)
        {
            return false;
        }
        DropDownLine* line = static_cast<UICompDropDownList*>(comp)->GetSelectedLine();
        LocalizationManager* localization = LocalizationManager::GetInstance();
        if (line != nullptr && localization != nullptr && localization->ChangeLanguage(line->id.CStr()) != 0)
        {
            GameOptions::SetLanguage(line->id.CStr());
            ProfileManager::Get().SaveAllProfiles();
        }
    }
    else if (strcmp(name, "Editors") == 0)
    {
        manager.PushScreenByName("Editors", 0);
    }
    else if (strcmp(name, "GooglePlayGames") == 0)
    {
        CallExtension("GameCenter", "ShowDashboard");
    }
    else if (strcmp(name, "QuickPlay") == 0)
    {
        // Quick Play is the arena as a fresh start plays it, whatever ran before: a survival run left its
        // chapter and game type behind, which would make this one a survival run too.
        MetaGame::Get().Reset();
        GameDirector::Get().GetLevelState().Reset();
        GameDirector::Get().GetLevelParameters() = LevelParameters();
        // One hero on this keyboard and mouse, as Play has it: a stage that finds no players runs as the
        // stage editor's test play (no waves), and players left from co-op or a test play would come along.
        GameDirector::Get().ResetToOnePlayer();
        MetaGame::Get().PrepareQuickPlay("stages/eldritch-land.xml");
        MetaGame::Get().SetActiveDifficulty(0);
        TimelineStartParameters parameters;
        parameters.resume = false;
        parameters.request = TIMELINE_REQUEST_DEFAULT;
        parameters.store = false;
        GetTimeline().StartEvent("QrvGameVisualTest", parameters);
    }
    else if (strcmp(name, "Play") == 0)
    {
        StartCampaign();
    }
    else if (strcmp(name, "Brightmoor") == 0)
    {
        CallExtensionWithSetting("OpenStoreWithAppId", "STORE_ID_BRIGHTMOOR", "");
    }
    else if (strcmp(name, "Oskel") == 0)
    {
        CallExtensionWithSetting("OpenStoreWithAppId", "STORE_ID_OSKEL", "");
    }
    else if (strcmp(name, "PlayCoop") == 0)
    {
        GameDirector::Get().Reset();
        manager.PushScreenByName("CharacterSelectionCoop", 0);
    }
    else if (strcmp(name, "QuillonGameIntro") == 0)
    {
        GameDirector::Get().ResetToOnePlayer();
        manager.SwitchScreen("QuillonGameIntro");
    }
    else if (strcmp(name, "Feedback") == 0)
    {
        CallExtensionWithSetting("OpenURL", "FEEDBACK_ADDRESS", "mailto:");
    }
    return false;
}

void ScreenMainMenu::Update(float dt)
{
    lastStep = dt;
    if (!logoBurstStarted)
    {
        logoBurstStarted = true;
        logoBurst = 1.0f;
        cv_graphics_api_t* graphics = Graphics();
        if (logoWhite == nullptr && graphics != nullptr && graphics->LoadBitmap != nullptr)
        {
            logoWhite = graphics->LoadBitmap("logo/dlc-logo-white.png", 4);
        }
    }
    // The modifiers' projectile types, once the menu takes input (a frame's work that would otherwise hold
    // back its first frames); the director loads them once.
    if (inputOpened)
    {
        GameDirector::Get().PreloadExtraResources();
    }
    UIComp* logo = GetComp("dlc_logo");
    if (logo == nullptr)
    {
        return;
    }
    // One wobble of 300 ms every 6 s.
    int t = (int)(GetScreenManager().uiTimeMs % 6000);
    float w = 0.0f;
    if ((float)t / 6000.0f > 0.95f)
    {
        w = sinf(((float)t * 0.0033333336f - 19.0f) * 2.0f * (float)M_PI);
    }
    logo->position_offset.y = 0.025f * w;
    logo->angle_offset.z = 0.1f * w;
    ScreenManager::SetCompVisible(logo, logoBurst < 1e-6f);
}

void ScreenMainMenu::Draw()
{
    DrawComponents();
    if (logoBurst < 1e-6f || logoWhite == nullptr)
    {
        return;
    }
    cv_graphics_api_t* graphics = Graphics();
    UIComp* logo = GetComp("dlc_logo");
    if (graphics != nullptr && logo != nullptr && graphics->DrawBitmapRS != nullptr)
    {
        float alpha = 0.1f;
        graphics->SetAlpha(&alpha);
        graphics->SetBlendMode(CV_BLEND_MODE_ADDITIVE);
        UIPoint centre = logo->GetPosition();
        float angle = 0.0f;
        for (int k = 1; k <= 10; ++k)
        {
            float scale = 1.0f + logoBurst * 0.8f * (float)k;
            graphics->DrawBitmapRS(logoWhite, &centre.x, &centre.y, &angle, &scale);
        }
        graphics->SetBlendMode(CV_BLEND_MODE_NORMAL);
        float one = 1.0f;
        graphics->SetAlpha(&one);
    }
    logoBurst = logoBurst - 2.0f * lastStep > 0.0f ? logoBurst - 2.0f * lastStep : 0.0f;
}

ScreenMainMenu* ScreenMainMenu_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenMainMenu();
    }
    return s_screen;
}

void ScreenMainMenu_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
