// The world map, "WorldMap", where the campaign is played from: every level of the tutorial and the four
// chapters is a button on the map, one group of buttons per plane; the lens shows a level, the drawn path
// joins the levels of the plane, and monster marks show where one monster can be met. It reads the campaign
// and the profile and writes only the plane (and the developer cheat).
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

struct cv_bitmap_t;
struct cv_quad_t;
class UICompTouchField;

// One level of the map's list.
struct WorldMapLevel
{
    // 0 locked, 1 available and not completed, 2 completed; 3 only in a fresh record.
    int32_t state = 3;
    cv_bitmap_t* preview = nullptr;
    // The file the preview was loaded from; empty for none.
    String previewFile;
    bool tutorialLevel = false;
    bool bossLevel = false;
    bool visible = true;
    int32_t level = 0;
    int32_t chapter = 0;
    int32_t crystals = 0;
    int32_t spawnerCount = 0;
    String title = String("unset");
    String intro;
    String monsters;
    int32_t index = -1;
};

// What the map needs of parts outside the campaign object; a member left null is skipped (false, nothing).
struct WorldMapServices
{
    // An unlock acknowledged in the profile ("crystal_collector").
    bool (*IsUnlocked)(const char* name);
    void (*GrantProgressUnlocks)();
    void (*ChangeCrystals)(int amount, bool notifyMissions);
    void (*UpdateMissions)(float dt);
    void (*UpdateDailyQuests)();
};

class ScreenWorldMap : public Screen
{
  public:
    enum
    {
        BITMAP_BUTTON_DISABLED,
        BITMAP_BUTTON_TINY,
        BITMAP_BUTTON,
        BITMAP_BUTTON_NEW,
        BITMAP_BUTTON_DISABLED_BOSS,
        BITMAP_BUTTON_TINY_BOSS,
        BITMAP_BUTTON_BOSS,
        BITMAP_BUTTON_NEW_BOSS,
        BITMAP_LENS_COMPLETED_BOSS,
        BITMAP_LENS_BOSS,
        BITMAP_LENS_COMPLETED,
        BITMAP_LENS,
        BITMAP_LENS_LOCKED,
        BITMAP_LENS_LOCKED_BOSS,
        BITMAP_SURVIVAL_PREVIEW,
        BITMAP_COUNT,
    };
    static const char* const kBitmapNames[BITMAP_COUNT];
    static constexpr uint32_t kPathReached = 0xff4b824b;
    static constexpr uint32_t kPathRest = 0x32969696;

    ScreenWorldMap();
    ~ScreenWorldMap() override;
    bool Preload() override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void UpdateLocalizations() override {}
    void OnBackAction() override;
    void OnCursorEnter(PointerState* pointer, UIComp* comp) override;
    void OnCursorLeave(PointerState* pointer, UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void LoadLevels();
    void Refresh();
    void SetPlane(int newPlane);
    void SetupLevelButtons(UIComp* container, bool current, float buttonScale);
    void StartLevel(int index);
    void SetGamepadMode(bool on, bool showPanel, bool hidePanel);
    void ResetVirtualCursor(bool place, bool show);
    void SlideBottomPanel(float dt);
    void FreeLevelResources();
    static const char* GetPlaneName(int plane);
    static String GetPlaneTitle(int plane);
    // "plane_%s" of the plane's name.
    UIComp* GetPlaneContainer(int plane) const;
    // "%s_level_%d" of the plane's name and the place in the list.
    UIComp* GetLevelButton(int index) const;
    // The list entry at the place, or null.
    const WorldMapLevel* GetLevelAt(int index) const;
    // Chapter and level of a place in the whole list (tutorial 0-2, then ten per chapter).
    static void MapIndexToLevel(int index, int* chapter, int* level);

    // The lens, the level path and the monster marks.
    void ShowLensForLevel(UIComp* button, int index);
    void ShowLensForSurvival(UIComp* button);
    void HideLens();
    void FollowVirtualCursor();
    WorldMapLevel GetLensLevel() const;
    void DrawLevelPath();
    void ShowMonsters();
    static bool CompareLevelButtonNames(const char* a, const char* b);
    // The centripetal Catmull-Rom curve through the points; split = output points of the first reached
    // windows.
    static void BuildPathPoints(const Array<UIPoint>& points, int reached, Array<UIPoint>* out, int* split);
    // One quad per pair of points, mitred at the joints; green up to the split point.
    static void BuildRibbonQuads(const Array<UIPoint>& points, int split, float ribbonWidth, float depth,
                                 Array<cv_quad_t>* quads);

    int32_t plane = 0;
    Array<WorldMapLevel> levels;
    cv_bitmap_t* bitmaps[BITMAP_COUNT] = {};
    float cursorSpeed = 0.0f;
    float cursorMaxSpeed = 0.35f;
    float cursorAcceleration = 0.35f;
    UIComp* lensTarget = nullptr;
    // A click put the lens on a level: hovering others leaves it there.
    bool lensPinned = false;
    Array<UIComp*> newLevelButtons;
    bool gamepadMode = false;
    String shownMonster;

  private:
    void ReleasePreviews();
    void SetLensFrame(int state, bool boss);
    void PlaceLensBox(UIComp* button);
    void KeepLensBoxOnScreen();
    void KeepCursorHintOnScreen();
    // Scrolls the field to the current plane's levels (the avatar's level, when given, where they do not
    // fit the view).
    void ShowPlaneInField(UICompTouchField* field, UIComp* avatarLevel);
    void CheatCompleteEverything();
    // Some joined player plays with the keyboard and mouse and no pad (a co-op player 1).
    static bool AnyPlayerOnKeyboardAndMouseOnly();
    bool IsMetaPerkActive(const char* name) const;
    // The button under the lens when it names a place of the list; -1 otherwise.
    int GetLensIndex() const;
    float lastStep = 0.0f;
};

WorldMapServices& ScreenWorldMap_Services();
// Makes the screen and links it into the ring of screens (once; the program's start).
ScreenWorldMap* ScreenWorldMap_Register();
// Takes the screen out again (tests, program exit).
void ScreenWorldMap_Destroy();
