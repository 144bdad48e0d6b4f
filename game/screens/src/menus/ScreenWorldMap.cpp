// The world map: the level list, the planes, the buttons, entering and leaving, the frame update, the
// pointer, keys and gamepads, and the level start. The lens, the path and the monster marks are in
// WorldMapLens.cpp.
#include "screens/menus/ScreenWorldMap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/types/ActorType.h"
#include "cv/AudioManager.h"
#include "cv/Core.h"
#include "cv/BlendMode.h"
#include "cv/DataManager.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "cv/MathUtil.h"
#include "cv/Memory.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectUI.h"
#include "cv/UnsetHook.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "framework/GameTexts.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "ui/UICompButton.h"
#include "ui/UICompTouchField.h"
#include "ui/input/InputManager.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using namespace menus;

namespace
{
ScreenWorldMap* s_screen = nullptr;
WorldMapServices s_services;

const char* const kLevelFiles[] = {"meta-game/tutorial.xml", "meta-game/chapter1.xml",
                                   "meta-game/chapter2.xml", "meta-game/chapter3.xml",
                                   "meta-game/chapter4.xml"};
const char* const kPlaneNames[] = {"normal", "aether", "eldritch", "dreamlands"};
const char* const kHints[] = {"collection", "monsterpedia", "daily_quests", "unlocks", "survival"};

void PlaySoundNamed(const char* name)
{
    cv_api_t* api = Api();
    if (api == nullptr || api->audio == nullptr || api->audio->GetSound == nullptr)
    {
        return;
    }
    if (cv_sound_t* sound = api->audio->GetSound(name))
    {
        AudioManager::Get()->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    }
}

float Axis(int index)
{
    cv_api_t* api = Api();
    return api != nullptr && api->GetAxisValue != nullptr ? api->GetAxisValue(index) : 0.0f;
}

bool IsBoolTrue(const char* text)
{
    return text != nullptr && strcmp(text, "true") == 0;
}
} // namespace

const char* const ScreenWorldMap::kBitmapNames[BITMAP_COUNT] = {
    "ui/gfx/button-level-disabled.png",
    "ui/gfx/button-level-tiny.png",
    "ui/gfx/button-level.png",
    "ui/gfx/button-level-new.png",
    "ui/gfx/button-level-disabled-boss.png",
    "ui/gfx/button-level-tiny-boss.png",
    "ui/gfx/button-level-boss.png",
    "ui/gfx/button-level-new-boss.png",
    "ui/gfx/lens-completed-boss.png",
    "ui/gfx/lens-boss.png",
    "ui/gfx/lens-completed.png",
    "ui/gfx/lens.png",
    "ui/gfx/lens-locked.png",
    "ui/gfx/lens-locked-boss.png",
    "stages/preview/survival.png",
};

WorldMapServices& ScreenWorldMap_Services()
{
    return s_services;
}

ScreenWorldMap::ScreenWorldMap()
{
    SetName("WorldMap");
}

ScreenWorldMap::~ScreenWorldMap()
{
    ReleasePreviews();
    levels.Free();
    newLevelButtons.Free();
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenWorldMap::IsMetaPerkActive(const char* name) const
{
    CampaignServices& campaign = MetaGame::Get().Services();
    return CV_HookSet(campaign.IsMetaPerkActive, "CampaignServices.IsMetaPerkActive") &&
           campaign.IsMetaPerkActive(name);
}

bool ScreenWorldMap::Preload()
{
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "WorldMap: the screen's UI file could not be loaded.");
    }
    cv_graphics_api_t* graphics = Graphics();
    for (int i = 0; i < BITMAP_COUNT; ++i)
    {
        bitmaps[i] = graphics != nullptr && graphics->GetBitmap != nullptr
                         ? graphics->GetBitmap(kBitmapNames[i])
                         : nullptr;
    }
    if (ProductFeatureExists("VIRTUAL_CONTROLS"))
    {
        ScreenManager::SetCompActive(GetComp("lens_image"), true);
        ScreenManager::SetCompActive(GetComp("lens_frame"), true);
        ScreenManager::SetCompActive(GetComp("lens_box"), true);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Planes and levels

const char* ScreenWorldMap::GetPlaneName(int plane)
{
    if (plane < 0)
    {
        return "unknown";
    }
    return kPlaneNames[plane < 3 ? plane : 3];
}

String ScreenWorldMap::GetPlaneTitle(int plane)
{
    static const int titles[] = {GAME_TEXT_NORMAL_PLANE, GAME_TEXT_AETHER_PLANE, GAME_TEXT_ELDRITCH_PLANE};
    if (plane < 0)
    {
        return String("unknown");
    }
    GameTexts& texts = GetGameTexts();
    if (plane < 3)
    {
        return String(texts.Get(titles[plane]));
    }
    String numeral = FormatRomanNumeral((uint32_t)(plane - 2));
    return String::Format("%s %s", texts.Get(GAME_TEXT_DREAMLANDS), numeral.CStr());
}

UIComp* ScreenWorldMap::GetPlaneContainer(int forPlane) const
{
    String name = String::Format("plane_%s", GetPlaneName(forPlane));
    return GetComp(name.CStr());
}

UIComp* ScreenWorldMap::GetLevelButton(int index) const
{
    String name = String::Format("%s_level_%d", GetPlaneName(plane), index);
    return GetComp(name.CStr());
}

const WorldMapLevel* ScreenWorldMap::GetLevelAt(int index) const
{
    return index >= 0 && index < levels.Count() ? &levels[index] : nullptr;
}

void ScreenWorldMap::MapIndexToLevel(int index, int* chapter, int* level)
{
    int i = index < 3 ? index : index + 7;
    *chapter = (int)((float)i * 0.1f);
    *level = i % 10;
}

void ScreenWorldMap::ReleasePreviews()
{
    cv_graphics_api_t* graphics = Graphics();
    for (WorldMapLevel& level : levels)
    {
        if (level.preview != nullptr && graphics != nullptr && graphics->ReleaseBitmap != nullptr)
        {
            graphics->ReleaseBitmap(level.preview);
        }
        level.preview = nullptr;
    }
}

void ScreenWorldMap::LoadLevels()
{
    ReleasePreviews();
    levels.Empty();
    DataManager* data = DataManager::GetFrameworkInstance();
    if (data == nullptr)
    {
        return;
    }
    MetaGame& meta = MetaGame::Get();
    CampaignServices& campaign = meta.Services();
    cv_graphics_api_t* graphics = Graphics();
    int difficulty = meta.GetActiveDifficulty();
    int index = 0;
    for (int chapter = 0; chapter < (int)(sizeof(kLevelFiles) / sizeof(kLevelFiles[0])); ++chapter)
    {
        DMDatabase* database = data->GetDatabase(kLevelFiles[chapter]);
        if (database == nullptr)
        {
            continue;
        }
        int counter = 0;
        for (int a = 0; a < database->GetNumberOfArrays(); ++a)
        {
            const DMArray* array = database->GetArrayByIndex(a);
            if (array == nullptr || array->GetId() == nullptr || strstr(array->GetId(), "LEVEL_") == nullptr)
            {
                continue;
            }
            WorldMapLevel level;
            bool completed = meta.IsLevelCompleted(chapter, counter);
            bool available = meta.IsLevelAvailable(chapter, counter);
            level.tutorialLevel = IsBoolTrue(array->GetNodeValue("node_rules", "key_BOOLEAN_tutorial_level"));
            level.bossLevel = IsBoolTrue(array->GetNodeValue("node_rules", "key_BOOLEAN_boss_level"));
            const char* intro = array->GetNodeValue("intro", "value");
            level.intro.Assign(intro != nullptr ? intro : "");
            String monsters;
            for (int m = 1; m <= 3; ++m)
            {
                String node = String::Format("monster_%d", m);
                const char* type = array->GetNodeValue(node.CStr(), "actor_type");
                if (type != nullptr)
                {
                    monsters.AppendFormat("%s%s", monsters.IsEmpty() ? "" : ",", type);
                }
            }
            level.monsters = monsters;
            const char* preview = array->GetNodeValue("preview", "value");
            if (preview != nullptr && preview[0] != 0 && graphics != nullptr &&
                graphics->LoadBitmap != nullptr)
            {
                level.preview = graphics->LoadBitmap(preview, 4);
                level.previewFile.Assign(preview);
            }
            level.visible = true;
            if (plane != 0 && level.tutorialLevel)
            {
                level.visible = false;
                level.state = 2;
            }
            else
            {
                level.state = completed ? 2 : (available ? 1 : 0);
            }
            if (chapter == 0)
            {
                level.crystals = 0;
            }
            else
            {
                level.crystals = meta.GetLevelCrystalOffer(difficulty);
                if (CV_HookSet(campaign.GetCollectedCrystals, "CampaignServices.GetCollectedCrystals"))
                {
                    level.crystals -= campaign.GetCollectedCrystals(counter, chapter);
                }
            }
            const char* spawners = array->GetNodeValue("node_rules", "key_INTEGER_spawner_count");
            level.spawnerCount = spawners != nullptr ? atoi(spawners) : 0;
            const char* title = array->GetNodeValue("title", "value");
            level.title.Assign(title != nullptr ? Translate(title) : "");
            level.level = counter;
            level.chapter = chapter;
            level.index = index;
            levels.Add(level);
            ++counter;
            ++index;
        }
    }
}

void ScreenWorldMap::Refresh()
{
    MetaGame::Get().SetActiveDifficulty(plane);
    LoadLevels();
    newLevelButtons.Empty();
    UIComp* map = GetComp("map");
    UIComp* title = GetComp("plane_title");
    if (map != nullptr && title != nullptr)
    {
        ScreenManager::SetCompText(title, "%s", GetPlaneTitle(plane).CStr());
        const char* effect = nullptr;
        if (plane == 1)
        {
            effect = "Aether";
        }
        else if (plane == 2)
        {
            effect = "Eldritch";
        }
        else if (plane >= 3)
        {
            effect = plane % 2 == 1 ? "Dreamlands" : "Dreamlands2";
        }
        ShaderEffectManager* effects = ShaderEffectManager::Get();
        map->shader_effect = effect != nullptr && effects != nullptr ? effects->GetUIEffect(effect) : nullptr;
    }
    UIComp* avatar = GetComp("avatar");
    UIComp* shortcut = GetComp("play_shortcut");
    if (avatar != nullptr && shortcut != nullptr)
    {
        ScreenManager::SetCompActive(shortcut, false);
        ScreenManager::SetCompVisible(avatar, false);
    }
    for (int p = 0; p < 4; ++p)
    {
        UIComp* container = GetPlaneContainer(p);
        if (container == nullptr)
        {
            continue;
        }
        ScreenManager::SetCompVisible(container, true);
        container->alpha = 1.0f;
        bool current = p == (plane < 3 ? plane : 3);
        ScreenManager::SetCompActive(container, current);
        SetupLevelButtons(container, current, current ? 1.0f : 0.75f);
    }
    int greenChapter = 0;
    int greenLevel = 0;
    CampaignServices& campaign = MetaGame::Get().Services();
    bool green = CV_HookSet(campaign.GetGreenCrystalLocation, "CampaignServices.GetGreenCrystalLocation") &&
                 campaign.GetGreenCrystalLocation(&greenChapter, &greenLevel);
    UIComp* emitter = GetComp("emitter_green_crystal");
    if (green && emitter != nullptr)
    {
        for (const WorldMapLevel& level : levels)
        {
            if (level.chapter == greenChapter && level.level == greenLevel)
            {
                if (UIComp* button = GetLevelButton(level.index))
                {
                    SetParent(emitter, button);
                }
                break;
            }
        }
    }
    ScreenManager::SetCompVisible(emitter, IsMetaPerkActive("crystal_collector"));
    lensTarget = nullptr;
    HideLens();
    if (UIComp* field = GetComp("map_tf"); field != nullptr && field->type == UICOMP_TOUCHFIELD)
    {
        UICompTouchField* touchField = static_cast<UICompTouchField*>(field);
        touchField->xAxis.mode = UIAXIS_CLAMPED;
        touchField->yAxis.mode = UIAXIS_CLAMPED;
        ShowPlaneInField(touchField, avatar != nullptr && avatar->visible ? avatar->parent : nullptr);
    }
}

void ScreenWorldMap::ShowPlaneInField(UICompTouchField* field, UIComp* avatarLevel)
{
    // The planes lie side by side in the field: centring on the avatar alone would show a plane whose
    // levels fit the view off to one side, with the next plane's buttons beside it. The view is centred
    // on the plane's levels; only where they are wider (or taller) than the view does the avatar's level
    // decide, kept so that the view stays on the plane.
    UIComp* container = GetPlaneContainer(plane);
    bool any = false;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    for (int i = 0; uiSet != nullptr && container != nullptr && i < uiSet->comps.Count(); ++i)
    {
        UIComp* comp = uiSet->comps[i];
        if (comp->parent != container || !comp->visible)
        {
            continue;
        }
        UIPoint at = comp->GetPosition();
        left = any ? fminf(left, at.x) : at.x;
        right = any ? fmaxf(right, at.x) : at.x;
        top = any ? fminf(top, at.y) : at.y;
        bottom = any ? fmaxf(bottom, at.y) : at.y;
        any = true;
    }
    if (!any)
    {
        if (avatarLevel != nullptr)
        {
            field->CenterOnPoint(avatarLevel->GetPosition());
        }
        return;
    }
    UIPoint centre{(left + right) * 0.5f, (top + bottom) * 0.5f};
    // Nor does a drag take the view off the plane: the map scrolls only where its levels do not fit.
    field->xAxis.enabled = right - left > field->width;
    field->yAxis.enabled = bottom - top > field->height;
    if (avatarLevel != nullptr)
    {
        UIPoint at = avatarLevel->GetPosition();
        if (right - left > field->width)
        {
            centre.x = Clamp(at.x, left + field->width * 0.5f, right - field->width * 0.5f);
        }
        if (bottom - top > field->height)
        {
            centre.y = Clamp(at.y, top + field->height * 0.5f, bottom - field->height * 0.5f);
        }
    }
    field->CenterOnPoint(centre);
}

void ScreenWorldMap::SetPlane(int newPlane)
{
    plane = newPlane;
    if (Profile* profile = ActiveProfile())
    {
        profile->SetValueFormat("INFO", "active_difficulty", "value", "%d", newPlane);
        // Saved at once: a player who quits from the map would otherwise find the old plane on the next
        // start, as nothing else saves before a level ends.
        ProfileManager::Get().SaveAllProfiles();
    }
    Refresh();
}

void ScreenWorldMap::SetupLevelButtons(UIComp* container, bool current, float buttonScale)
{
    if (uiSet == nullptr || container == nullptr)
    {
        return;
    }
    UIComp* avatar = GetComp("avatar");
    UIComp* shortcut = GetComp("play_shortcut");
    for (UIComp* comp : uiSet->comps)
    {
        if (comp->parent != container)
        {
            continue;
        }
        comp->angle_offset.x = 0.0f;
        comp->angle_offset.y = 0.0f;
        comp->angle_offset.z = (float)rand() / 2147483648.0f * 0.5f - 0.25f;
        comp->scale = buttonScale;
        comp->can_be_accessed_with_gamepads = false;
        ScreenManager::SetCompVisible(comp, true);
        NameSegments segments = SplitName(comp->name.CStr());
        const WorldMapLevel* level = GetLevelAt(segments.number);
        UICompButton* button = comp->type == UICOMP_BUTTON ? static_cast<UICompButton*>(comp) : nullptr;
        if (current)
        {
            comp->alpha = 1.0f;
            if (button != nullptr)
            {
                button->SetBitmapDisabled(bitmaps[BITMAP_BUTTON_DISABLED]);
            }
            if (level == nullptr)
            {
                ScreenManager::SetCompActive(comp, true);
                continue;
            }
            int idle;
            if (level->state == 1)
            {
                idle = level->bossLevel ? BITMAP_BUTTON_NEW_BOSS : BITMAP_BUTTON_NEW;
                newLevelButtons.Add(comp);
                if (avatar != nullptr)
                {
                    ScreenManager::SetCompVisible(avatar, true);
                    avatar->position.x = 0.0f;
                    avatar->position.y = 0.0f;
                    SetParent(avatar, comp);
                }
                ScreenManager::SetCompActive(shortcut, true);
            }
            else if (level->state == 2)
            {
                idle = level->bossLevel ? BITMAP_BUTTON_BOSS : BITMAP_BUTTON;
            }
            else
            {
                idle = level->bossLevel ? BITMAP_BUTTON_DISABLED_BOSS : BITMAP_BUTTON_DISABLED;
            }
            if (button != nullptr)
            {
                button->SetBitmapIdle(bitmaps[idle]);
            }
            ScreenManager::SetCompActive(comp, true);
            if (!level->visible)
            {
                ScreenManager::SetCompVisible(comp, false);
            }
        }
        else
        {
            comp->alpha = 0.6f;
            if (button != nullptr)
            {
                bool boss = level != nullptr && level->bossLevel;
                button->SetBitmapDisabled(bitmaps[boss ? BITMAP_BUTTON_TINY_BOSS : BITMAP_BUTTON_TINY]);
            }
            ScreenManager::SetCompActive(comp, false);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Entering and leaving

void ScreenWorldMap::FreeLevelResources()
{
    if (!ProductFeatureExists("RESOURCE_OPTIMIZATION"))
    {
        return;
    }
    if (Stage* stage = GetCurrentStage())
    {
        stage->Free();
    }
    cv_api_t* api = Api();
    if (api == nullptr || api->file == nullptr || api->file->FindFiles == nullptr)
    {
        return;
    }
    for (const char* folder : {"actors/monsters", "actors/props"})
    {
        cv_string_list_t* files = api->file->FindFiles(folder, "*.xml", true);
        if (files == nullptr)
        {
            continue;
        }
        ActorTypeRegistry& registry = ActorTypeRegistry::Global();
        for (int i = 0; i < files->count; ++i)
        {
            ActorType* type = files->items[i] != nullptr ? registry.Find(files->items[i]) : nullptr;
            if (type != nullptr && type->GetLoadState() == ACTOR_TYPE_DONE)
            {
                type->Release();
            }
        }
        if (api->FreeStringList != nullptr)
        {
            api->FreeStringList(files);
        }
    }
}

void ScreenWorldMap::OnEnter()
{
    FreeLevelResources();
    cv_api_t* api = Api();
    if (api != nullptr && api->SetAxisValue != nullptr && api->SetKeyState != nullptr)
    {
        const int axes[] = {CV_INPUT_GAMEPAD_LEFT_THUMB_X, CV_INPUT_GAMEPAD_LEFT_THUMB_Y,
                            CV_INPUT_GAMEPAD_RIGHT_THUMB_X, CV_INPUT_GAMEPAD_RIGHT_THUMB_Y};
        const int keys[] = {CV_INPUT_GAMEPAD_LEFT_TRIGGER,
                            CV_INPUT_GAMEPAD_RIGHT_TRIGGER,
                            CV_INPUT_GAMEPAD_LEFT_SHOULDER,
                            CV_INPUT_GAMEPAD_RIGHT_SHOULDER,
                            CV_INPUT_GAMEPAD_LEFT_THUMB,
                            CV_INPUT_GAMEPAD_RIGHT_THUMB,
                            CV_INPUT_GAMEPAD_A,
                            CV_INPUT_GAMEPAD_B,
                            CV_INPUT_GAMEPAD_X,
                            CV_INPUT_GAMEPAD_Y};
        for (int pad = 0; pad < 4; ++pad)
        {
            for (int axis : axes)
            {
                api->SetAxisValue(axis + 64 * pad, 0.0f);
            }
            for (int key : keys)
            {
                api->SetKeyState(key + 64 * pad, 0);
            }
        }
    }
    ScreenManager& manager = GetScreenManager();
    if (UIComp* panel = GetComp("bottom_panel"))
    {
        ScreenManager::SetCompVisible(panel, true);
        manager.SetSelectedComp(GetComp("play_shortcut"));
    }
    MetaGame& meta = MetaGame::Get();
    if (meta.GetHighestDifficulty() == 2 && ProfileValueIs("LEVEL_COMPLETED", "LEVEL_4_0", "completed", "1"))
    {
        meta.AdvanceDifficulty();
        Refresh();
    }
    if (CV_HookSet(s_services.GrantProgressUnlocks, "WorldMapServices.GrantProgressUnlocks"))
    {
        s_services.GrantProgressUnlocks();
    }
    if (CV_HookSet(meta.Services().UpdateRichPresence, "CampaignServices.UpdateRichPresence"))
    {
        meta.Services().UpdateRichPresence("Default");
    }
    const char* active = ProfileValue("INFO", "active_difficulty", "value");
    int activePlane = active != nullptr ? atoi(active) : 0;
    int highest = meta.GetHighestDifficulty();
    plane = activePlane < highest ? activePlane : highest;
    UIComp* lens = GetComp("lens_image");
    UIComp* lensBase = GetComp("lens_base_parent");
    if (lens != nullptr && lensBase != nullptr)
    {
        ScreenManager::SetCompVisible(lens, false);
        SetParent(lens, lensBase);
    }
    manager.SendScreenMessage(Screen::FindScreen("Collection"), "UpdatePurchaseable", "");
    ScreenManager::SetCompVisible(GetComp("survival_shortcut"), IsMetaPerkActive("survival"));
    Refresh();
    ScreenManager::SetCompVisible(GetComp("cheat"), manager.IsDeveloperMode());
    ScreenManager::SetCompVisible(GetComp("daily_quests"), IsMetaPerkActive("quests"));
    MusicManager::Get().PlayCategory(MusicManager::kMap);
    // The manager keeps no separate navigation flag: a connected gamepad stands for it.
    bool navigation = manager.gamepadConnected;
    SetGamepadMode(navigation, false, false);
    if (navigation)
    {
        ResetVirtualCursor(true, true);
    }
    else if (UIComp* cursor = GetComp("vcursor"))
    {
        cursor->position.x = 0.5f;
        cursor->position.y = 0.5f;
        ScreenManager::SetCompVisible(cursor, false);
    }
    Profile* profile = ActiveProfile();
    int enters = profile != nullptr ? profile->AddStat("map_enters", 1) : 0;
    ScreenManager::SetCompVisible(GetComp("vcursor_tutorial"), enters < 3);
    if (CV_HookSet(s_services.UpdateDailyQuests, "WorldMapServices.UpdateDailyQuests"))
    {
        s_services.UpdateDailyQuests();
    }
    if (ProfileValueIs("INFO", "UI_HINTS", "difficulty_levels", "1"))
    {
        profile->SetValue("INFO", "UI_HINTS", "difficulty_levels", "0");
        manager.PushScreenByName("DifficultyInfo", 0);
    }
}

void ScreenWorldMap::OnLeave()
{
    ReleasePreviews();
    levels.Empty();
}

void ScreenWorldMap::OnBackAction()
{
    UIComp* panel = GetComp("bottom_panel");
    if (panel == nullptr)
    {
        return;
    }
    if (panel->visible)
    {
        GetScreenManager().SwitchScreen("MainMenu");
    }
    else
    {
        ScreenManager::SetCompVisibleWithAnimation(panel, true);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Frame update and drawing

void ScreenWorldMap::SetGamepadMode(bool on, bool showPanel, bool hidePanel)
{
    if (on)
    {
        SetVisible(GetComp("image_gamepad_lb"), plane == 1 || plane == 2, true);
        SetVisible(GetComp("image_gamepad_rb"), plane == 0 || plane == 1, true);
        // A pad cannot press the X (its B goes back), but a co-op player on the keyboard and mouse can,
        // and a pad's press must not take his one way off the map away.
        SetVisible(GetComp("close"), AnyPlayerOnKeyboardAndMouseOnly(), true);
        if (hidePanel)
        {
            SetVisible(GetComp("bottom_panel"), false, true);
        }
        else if (showPanel)
        {
            SetVisible(GetComp("bottom_panel"), true, true);
        }
    }
    else
    {
        SetVisible(GetComp("image_gamepad_lb"), false, true);
        SetVisible(GetComp("image_gamepad_rb"), false, true);
        SetVisible(GetComp("bottom_panel"), true, true);
        SetVisible(GetComp("close"), true, true);
    }
    gamepadMode = on;
}

bool ScreenWorldMap::AnyPlayerOnKeyboardAndMouseOnly()
{
    InputManager& input = GetInputManager();
    for (int player = 0; player < input.GetNumberOfPlayers(); ++player)
    {
        bool keyboard = false;
        bool pad = false;
        for (const InputSource& source : input.GetPlayerSources(player))
        {
            keyboard = keyboard || source.kind == CONTROL_SCHEME_WASDMOUSE;
            pad = pad || source.kind == CONTROL_SCHEME_GAMEPAD;
        }
        if (keyboard && !pad)
        {
            return true;
        }
    }
    return false;
}

void ScreenWorldMap::ResetVirtualCursor(bool place, bool show)
{
    UIComp* cursor = GetComp("vcursor");
    if (cursor == nullptr)
    {
        return;
    }
    ScreenManager::SetCompVisibleWithAnimation(cursor, show);
    if (!cursor->visible)
    {
        cursor->position.x = 0.5f;
        cursor->position.y = 0.5f;
    }
    if (!place)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    for (const WorldMapLevel& level : levels)
    {
        if (level.state != 1)
        {
            continue;
        }
        if (UIComp* button = GetLevelButton(level.index))
        {
            UIPoint position = button->GetPosition();
            cursor->position.x = position.x / (float)manager.width;
            cursor->position.y = position.y / (float)manager.height;
            ShowLensForLevel(button, level.index);
            return;
        }
        break;
    }
    cursor->position.x = 0.5f;
    cursor->position.y = 0.5f;
}

void ScreenWorldMap::SlideBottomPanel(float dt)
{
    UIComp* panel = GetComp("bottom_panel");
    if (panel == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    Screen* transition = Screen::FindScreen("TimelineTransition");
    if (transition != nullptr && manager.IsScreenInStack(transition))
    {
        panel->position_offset.y = 0.2f * sinf((float)M_PI / 2.0f * transition->alpha);
    }
    else if (alpha >= 1.0f)
    {
        float u = panel->position_offset.y * 5.0f + 4.0f * (manager.GetTopScreen() == this ? -dt : dt);
        u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
        panel->position_offset.y = 0.2f * u;
    }
    else
    {
        panel->position_offset.y = 0.2f + 0.2f * sinf(-(float)M_PI / 2.0f * alpha);
    }
}

void ScreenWorldMap::Update(float dt)
{
    lastStep = dt;
    ScreenManager& manager = GetScreenManager();
    UIComp* field = GetComp("map_tf");
    if (field != nullptr && field->type == UICOMP_TOUCHFIELD)
    {
        static_cast<UICompTouchField*>(field)->xAxis.mode = UIAXIS_CLAMPED;
        static_cast<UICompTouchField*>(field)->yAxis.mode = UIAXIS_CLAMPED;
    }
    Profile* profile = ActiveProfile();
    if (fullyShown && profile != nullptr && ProfileValueIs("UI_HINTS", "collection", "show", "1") &&
        !ProfileValueIs("UI_HINTS", "collection", "popup", "1"))
    {
        profile->SetValue("UI_HINTS", "collection", "popup", "1");
        manager.PushScreenByName("Collection", 0);
    }
    ScreenManager::SetCompVisible(GetComp("dev_tools"), manager.IsDeveloperMode());
    if (UIComp* map = GetComp("map"))
    {
        map->alpha = alpha;
    }

    if (UIComp* cursor = GetComp("vcursor"))
    {
        bool leftActive = false;
        float moveX = 0.0f;
        float moveY = 0.0f;
        float length = 0.0f;
        bool moving = false;
        for (int pad = 0; pad < 4 && !moving; ++pad)
        {
            float lx = Axis(CV_INPUT_GAMEPAD_LEFT_THUMB_X + 64 * pad);
            float ly = Axis(CV_INPUT_GAMEPAD_LEFT_THUMB_Y + 64 * pad);
            float rx = Axis(CV_INPUT_GAMEPAD_RIGHT_THUMB_X + 64 * pad);
            float ry = Axis(CV_INPUT_GAMEPAD_RIGHT_THUMB_Y + 64 * pad);
            leftActive = leftActive || sqrtf(lx * lx + ly * ly) > 0.45f;
            float right = sqrtf(rx * rx + ry * ry);
            if (right > 0.45f)
            {
                SetGamepadMode(true, leftActive, true);
                moving = true;
                moveX = rx;
                moveY = ry;
                length = right;
            }
        }
        if (!moving && leftActive)
        {
            SetGamepadMode(true, true, false);
        }
        if (moving)
        {
            bool wasVisible = cursor->visible;
            ScreenManager::SetCompVisibleWithAnimation(cursor, true);
            if (!wasVisible)
            {
                cursor->position.x = 0.5f;
                cursor->position.y = 0.5f;
            }
            cursorSpeed += 2.0f * cursorAcceleration * dt;
            cursorSpeed = cursorSpeed < cursorMaxSpeed ? cursorSpeed : cursorMaxSpeed;
            float x = cursor->position.x + moveX * dt * cursorSpeed / length;
            float y = cursor->position.y + moveY * dt * cursorSpeed / length;
            cursor->position.x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
            cursor->position.y = y < 0.0f ? 0.0f : (y > 1.0f ? 1.0f : y);
            FollowVirtualCursor();
        }
        else
        {
            cursorSpeed = 0.0f;
        }
    }

    UIComp* lens = GetComp("lens_image");
    if (lens != nullptr && manager.GetTopScreen() == this)
    {
        float rock = -0.2f * sinf((float)M_PI * manager.secondCycle);
        for (UIComp* button : newLevelButtons)
        {
            if (button == lens->parent)
            {
                // The chosen level stands still, so its lens and title are not drawn askew.
                button->angle_offset.z = 0.0f;
                continue;
            }
            button->angle_offset.x = 0.0f;
            button->angle_offset.y = 0.0f;
            button->angle_offset.z = rock;
        }
    }
    else
    {
        lensTarget = nullptr;
        HideLens();
    }

    KeepLensBoxOnScreen();
    KeepCursorHintOnScreen();

    UIComp* cursor = GetComp("vcursor");
    UIComp* avatar = GetComp("avatar");
    bool shortcutActive = cursor != nullptr && cursor->visible ? true : avatar != nullptr && avatar->visible;
    // A level selected by a click is played with Play, also when every level is done (no avatar shows).
    shortcutActive = shortcutActive || (lensPinned && lens != nullptr && lens->visible);
    ScreenManager::SetCompActive(GetComp("play_shortcut"), shortcutActive);

    if (CV_HookSet(s_services.UpdateMissions, "WorldMapServices.UpdateMissions"))
    {
        s_services.UpdateMissions(dt);
    }
    SlideBottomPanel(dt);
}

void ScreenWorldMap::Draw()
{
    DrawComponents();
    cv_graphics_api_t* graphics = Graphics();
    if (graphics == nullptr || graphics->DrawBitmapRS == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    UIComp* panel = GetComp("bottom_panel");
    bool drawn = false;
    for (const char* hint : kHints)
    {
        if (!ProfileValueIs("UI_HINTS", hint, "show", "1"))
        {
            continue;
        }
        UIComp* comp = GetComp(strcmp(hint, "survival") == 0 ? "survival_shortcut" : hint);
        if (comp == nullptr || comp->type != UICOMP_BUTTON)
        {
            continue;
        }
        UICompButton* button = static_cast<UICompButton*>(comp);
        cv_bitmap_t* bitmap = button->bmIdle;
        // A nine-patch button's bitmap is only its pattern: drawn whole it is a stray square on the button.
        if (bitmap == nullptr || button->drawMode == UIBUTTON_NINEPATCH)
        {
            continue;
        }
        graphics->SetBlendMode(CV_BLEND_MODE_ADDITIVE);
        float hintAlpha = panel != nullptr ? panel->GetEffectiveAlpha() : 1.0f;
        graphics->SetAlpha(&hintAlpha);
        UIPoint position = comp->GetPosition();
        float angle = 0.0f;
        float scale = (comp->scale + 0.05f * sinf((float)M_PI * manager.secondCycle)) * manager.uiScale;
        graphics->DrawBitmapRS(bitmap, &position.x, &position.y, &angle, &scale);
        drawn = true;
    }
    if (drawn)
    {
        graphics->SetBlendMode(CV_BLEND_MODE_NORMAL);
        float one = 1.0f;
        graphics->SetAlpha(&one);
    }
}

void ScreenWorldMap::OnDrawComponent(UIComp* comp)
{
    if (comp != nullptr && strcmp(comp->name.CStr(), "top_of_map") == 0)
    {
        DrawLevelPath();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Input

void ScreenWorldMap::OnCursorEnter(PointerState*, UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    const char* name = comp->name.CStr();
    if (strstr(name, "lens_") != nullptr || strstr(name, "plane_") != nullptr)
    {
        return;
    }
    NameSegments segments = SplitName(name);
    if (strcmp(segments.second.CStr(), "level") == 0 && segments.number >= 0)
    {
        // Hovering shows a level until one is selected by a click.
        if (!lensPinned)
        {
            ShowLensForLevel(comp, segments.number);
        }
    }
    else if (strcmp(name, "Survival") == 0)
    {
        ShowLensForSurvival(comp);
    }
}

void ScreenWorldMap::OnCursorLeave(PointerState*, UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    const char* name = comp->name.CStr();
    if (strstr(name, "plane_") != nullptr)
    {
        return;
    }
    if (strstr(name, "lens_") != nullptr || strcmp(name, "Survival") == 0)
    {
        lensTarget = nullptr;
        HideLens();
    }
}

bool ScreenWorldMap::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    if (strncmp(name, "lens", 4) == 0)
    {
        WorldMapLevel level = GetLensLevel();
        if (level.index >= 0)
        {
            StartLevel(level.index);
        }
    }
    if (strncmp(name, "plane", 5) == 0 || strcmp(name, "map") == 0)
    {
        lensTarget = nullptr;
        lensPinned = false;
        HideLens();
    }
    NameSegments segments = SplitName(name);
    if (strcmp(segments.first.CStr(), GetPlaneName(plane)) == 0 &&
        strcmp(segments.second.CStr(), "level") == 0 && segments.number >= 0)
    {
        ScreenManagerServices& services = ScreenManager_Services();
        bool autoPlayer =
            CV_HookSet(services.isAutoPlayerActive, "ScreenManagerServices.isAutoPlayerActive") &&
            services.isAutoPlayerActive();
        if (autoPlayer)
        {
            StartLevel(segments.number);
        }
        else
        {
            // A click selects the level (the lens stays on it); the lens or Play starts it, so that a
            // player can read the level's card first.
            ShowLensForLevel(comp, segments.number);
            lensPinned = true;
        }
    }
    if (strcmp(name, "Survival") == 0 || strcmp(name, "survival_shortcut") == 0)
    {
        if (Profile* profile = ActiveProfile())
        {
            profile->SetValue("UI_HINTS", "survival", "show", "0");
        }
        SetPlane(0);
        GetScreenManager().PushScreenByName("SurvivalNote", 0);
    }
    if (strcmp(name, "play_shortcut") == 0)
    {
        UIComp* lens = GetComp("lens_image");
        WorldMapLevel underLens = GetLensLevel();
        if (lens != nullptr && lens->visible && (underLens.state == 1 || underLens.state == 2))
        {
            StartLevel(underLens.index);
        }
        else
        {
            for (const WorldMapLevel& level : levels)
            {
                if (level.state == 1)
                {
                    StartLevel(level.index);
                    break;
                }
            }
        }
    }
    if (strcmp(name, "cheat") == 0)
    {
        CheatCompleteEverything();
        return false;
    }
    for (const char* hint : {"collection", "monsterpedia", "daily_quests", "unlocks"})
    {
        if (strcmp(name, hint) == 0 && ProfileValueIs("UI_HINTS", hint, "show", "1"))
        {
            ActiveProfile()->SetValue("UI_HINTS", hint, "show", "0");
        }
    }
    return false;
}

bool ScreenWorldMap::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return true;
    }
    if (event->type == CV_EVENT_POINTER_MOVED || event->type == CV_EVENT_POINTER_PRESSED)
    {
        SetGamepadMode(false, false, false);
        UIComp* cursor = GetComp("vcursor");
        if (cursor != nullptr && cursor->visible)
        {
            ScreenManager::SetCompVisibleWithAnimation(cursor, false);
        }
        return true;
    }
    if (event->type != CV_EVENT_KEY_DOWN)
    {
        return true;
    }
    int code = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    UIComp* panel = GetComp("bottom_panel");
    bool panelVisible = panel != nullptr && panel->visible;
    if (code == 71)
    {
        if (ShaderEffectManager* effects = ShaderEffectManager::Get())
        {
            effects->ReloadAll();
        }
    }
    SetGamepadMode(code >= 800 && code <= 1055, false, false);
    int plain = code & ~0xc0;
    if (plain == CV_INPUT_GAMEPAD_LEFT_SHOULDER || plain == CV_INPUT_GAMEPAD_RIGHT_SHOULDER)
    {
        int highest = MetaGame::Get().GetHighestDifficulty();
        int next = plane + (plain == CV_INPUT_GAMEPAD_LEFT_SHOULDER ? -1 : 1);
        next = next < 0 ? 0 : (next > highest ? highest : next);
        if (next != plane)
        {
            SetPlane(next);
        }
        SetVisible(GetComp("image_gamepad_lb"), plane > 0, true);
        SetVisible(GetComp("image_gamepad_rb"), plane < highest, true);
    }
    bool startKey = false;
    for (int pad = 0; pad < 4; ++pad)
    {
        startKey = startKey || code == CV_INPUT_GAMEPAD_Y + 64 * pad ||
                   (code == CV_INPUT_GAMEPAD_A + 64 * pad && !panelVisible);
    }
    if (startKey)
    {
        int index = GetLensIndex();
        if (index >= 0)
        {
            StartLevel(index);
        }
    }
    return true;
}

void ScreenWorldMap::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    if (strcmp(key, "change_plane") == 0)
    {
        if (value == nullptr)
        {
            if (plane != 0)
            {
                SetPlane(0);
            }
            return;
        }
        char* end = nullptr;
        long parsed = strtol(value, &end, 10);
        if (end != value && parsed >= 0 && parsed <= 1000 && parsed != plane)
        {
            SetPlane((int)parsed);
        }
    }
    else if (strcmp(key, "display_monsters") == 0)
    {
        const char* text = value != nullptr ? value : "";
        if (strcmp(text, shownMonster.CStr()) != 0)
        {
            shownMonster.Assign(text);
            ShowMonsters();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Starting a level and the developer cheat

void ScreenWorldMap::StartLevel(int index)
{
    const WorldMapLevel* found = GetLevelAt(index);
    if (found == nullptr)
    {
        return;
    }
    WorldMapLevel level = *found;
    if (level.state == 0)
    {
        PlaySoundNamed("sfx/locked");
        return;
    }
    PlaySoundNamed("sfx/mech/mech-powerup");
    int chapter = 0;
    int levelNumber = 0;
    MapIndexToLevel(index, &chapter, &levelNumber);
    MetaGame::Get().SetChapter(chapter);
    Screen* intro = Screen::FindScreen("QuillonGameIntro");
    if (!level.intro.IsEmpty() && intro == nullptr)
    {
        // Without the intro screen the level starts as the intro would start it after playing.
        CV_Core_Log(CV_LOG_WARNING, "WorldMap: no intro screen for '%s'; starting the level.",
                    level.intro.CStr());
    }
    if (level.intro.IsEmpty() || intro == nullptr)
    {
        GameDirector::Get().StartLevel(levelNumber);
        return;
    }
    ScreenManager& manager = GetScreenManager();
    manager.SendScreenMessage(intro, "IntroSourceFile", level.intro.CStr());
    String target = String::Format("PLAY_LEVEL_%d_%d", chapter, levelNumber);
    manager.SendScreenMessage(intro, "ReturnTarget", target.CStr());
    manager.SwitchScreen("QuillonGameIntro");
}

void ScreenWorldMap::CheatCompleteEverything()
{
    Profile* profile = ActiveProfile();
    if (s_services.ChangeCrystals != nullptr)
    {
        s_services.ChangeCrystals(1000, true);
    }
    if (profile != nullptr)
    {
        auto complete = [profile](int chapter, int level)
        {
            String key = String::Format("LEVEL_%d_%d", chapter, level);
            profile->SetValue("LEVEL_COMPLETED", key.CStr(), "completed", "1");
        };
        for (int level = 0; level <= 2; ++level)
        {
            complete(0, level);
        }
        for (int chapter = 1; chapter <= 3; ++chapter)
        {
            for (int level = 0; level <= 9; ++level)
            {
                complete(chapter, level);
            }
        }
        complete(4, 0);
        for (int chapter = 0; chapter <= 4; ++chapter)
        {
            String key = String::Format("chapter_%d", chapter);
            profile->SetValue("CHAPTER_COMPLETED", key.CStr(), "completed", "1");
        }
        profile->SetValue("INFO", "highest_difficulty", "value", "3");
        for (const char* perk : {"mech", "ability", "teleport"})
        {
            profile->SetAcknowledged("META_PERKS", perk, true);
        }
        for (const char* epic : {"epic_thunder_storm", "epic_superconductor", "epic_theseus_paradox",
                                 "epic_prodigy", "epic_quillon_death_ray"})
        {
            profile->SetValue("EPIC", epic, "seen", "1");
        }
    }
    CampaignServices& campaign = MetaGame::Get().Services();
    if (CV_HookSet(campaign.UnlockUpTo, "CampaignServices.UnlockUpTo"))
    {
        campaign.UnlockUpTo(99);
    }
    ScreenWorldMap::OnEnter();
}

ScreenWorldMap* ScreenWorldMap_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenWorldMap();
    }
    // Entering the map grants the unlocks the campaign's progress has earned.
    WorldMapServices& services = ScreenWorldMap_Services();
    if (services.GrantProgressUnlocks == nullptr)
    {
        services.GrantProgressUnlocks = [] { UnlockManager::Get().GrantProgressUnlocks(); };
    }
    if (services.IsUnlocked == nullptr)
    {
        services.IsUnlocked = [](const char* name) { return UnlockManager::Get().IsUnlocked(name); };
    }
    if (services.ChangeCrystals == nullptr)
    {
        services.ChangeCrystals = [](int amount, bool notifyMissions)
        { MetaCrystals::Get().ChangeCrystals(amount, notifyMissions); };
    }
    return s_screen;
}

void ScreenWorldMap_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
