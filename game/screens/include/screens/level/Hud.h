// The gameplay HUD on the Stage screen: the per-player panels, the crystal counter and level-up display, the
// message queue, icons flying to the HUD, the first player's perk row, the mech widget, bars, and the
// overlays drawn around actors. What it shows of the running game it reads through a HudGame.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/String.h"

class UIComp;
class UISet;
class Screen;
class SOActor;
class StageObject;
struct cv_bitmap_t;
struct cv_font_t;

// A powerup running on a player's actor, in stage milliseconds.
struct HudPowerup
{
    cv_bitmap_t* icon = nullptr;
    uint32_t start = 0;
    uint32_t end = 0;
};

// A perk of the perk row: its small icon (the flight's bitmap when it is epic) and its epic flag.
struct HudPerk
{
    cv_bitmap_t* smallIcon = nullptr;
    bool epic = false;
};

// What the overlays need of one actor, in stage coordinates.
struct HudActorView
{
    float x = 0;
    float y = 0;
    float hitPoints = 0;
    float maxHitPoints = 0;
    float boundingRadius = 0;
    float collisionRadius = 0;
    bool live = false;
    bool statue = false;
    bool boss = false;
    bool indestructible = false;
};

// What tooltips and pointers need of a stage object.
struct HudObjectView
{
    float x = 0;
    float y = 0;
    float z = 0;
    bool actor = false;
    float hitPoints = 0;
    bool onlyVisibleInEditor = false;
};

// What a target pointer needs of its target actor.
struct HudPointerTarget
{
    // The actor type's name (its file path).
    String typeName;
    // A weapon's hud_image; an ability pick-up's ability icon.
    cv_bitmap_t* weaponImage = nullptr;
    cv_bitmap_t* abilityIcon = nullptr;
    bool epic = false;
    bool usable = false;
    float x = 0;
    float y = 0;
    float z = 0;
    bool live = false;
    float hitPoints = 0;
};

// The running game as the HUD reads it. The defaults answer "nothing there"; the game director's adapter and
// the tests fill in what they have.
class HudGame
{
  public:
    virtual ~HudGame() = default;
    // Players.
    virtual int GetPlayerCount() { return 0; }
    virtual Color GetPlayerColour(int) { return Color{1, 1, 1, 1}; }
    virtual bool HasActor(int) { return false; }
    // The actor is still live and has hit points above 0.
    virtual bool IsActorAlive(int) { return false; }
    virtual bool IsRidingMech(int) { return false; }
    // The weapon type's hud_image; the mech's minigun while riding.
    virtual cv_bitmap_t* GetWeaponImage(int) { return nullptr; }
    virtual bool IsWeaponEpic(int) { return false; }
    virtual bool IsWeaponLocked(int) { return false; }
    virtual cv_bitmap_t* GetAbilityIcon(int) { return nullptr; }
    virtual const char* GetAbilityIconPath(int) { return nullptr; }
    virtual int GetAbilityActivationsLeft(int) { return 0; }
    virtual float GetAbilityCharge(int) { return 0; }
    virtual float GetTeleportCharge(int) { return 0; }
    virtual int GetPowerups(int, HudPowerup*, int) { return 0; }
    // The perks of the player whose definition has a small icon, in the player's order.
    virtual int GetPerks(int, HudPerk*, int) { return 0; }
    // Mech and level.
    virtual float GetMechEnergy() { return 0; }
    virtual float GetMechMaximumEnergy() { return 30; }
    virtual bool IsMechDisabled() { return true; }
    virtual int GetBatteryCount() { return 0; }
    virtual bool IsBatteryLevel() { return false; }
    virtual bool IsTutorialLevel() { return false; }
    // The plane's name above plane 0 (the level title's second line); null on plane 0.
    virtual const char* GetPlaneName() { return nullptr; }
    // The profile's aether crystals plus those collected in the level.
    virtual int GetCrystalCount() { return 0; }
    virtual int GetPlayerLevel() { return 0; }
    // The level reached by the game's experience (fractional) and the levels already taken.
    virtual float GetLevelFromXP() { return 0; }
    virtual float GetAcknowledgedLevel() { return 0; }
    virtual int GetLivingEnemies() { return 0; }
    virtual uint32_t GetStageTime() { return 0; }
    // Stage messages of arriving icons: to the actor while it lives (serial unchanged), else to the listener.
    virtual void DeliverMessage(SOActor*, uint32_t, uint16_t, const char*) {}
    // Input and platform.
    virtual bool UsesTouchControls() { return false; }
    // The rich-text prompt of an action for a player (the button's image).
    virtual String GetActionPrompt(int, const char*) { return String(); }
    virtual bool ProductFeatureExists(const char*) { return false; }
    virtual bool IsDeveloperMode() { return false; }
    // 0 small, 1 medium, 2 large.
    virtual cv_font_t* GetFont(int) { return nullptr; }
    // Virtual touch controls.
    virtual void SetVirtualButtonEnabled(const char*, bool) {}
    virtual void SetVirtualButtonHighlighted(const char*, bool) {}
    // The button's centre in screen pixels; false without it.
    virtual bool GetVirtualButtonPosition(const char*, float*, float*) { return false; }
    virtual float GetVirtualButtonScale() { return 1; }
    // A one-off particle effect on a component (an emitter) at a screen point.
    virtual void SpawnEffect(UIComp*, const char*, float, float) {}
    virtual bool DescribeActor(SOActor*, HudActorView*) { return false; }
    // Stage objects by pointer and serial: false once the object is gone (or reused).
    virtual bool DescribeObject(StageObject*, uint32_t, HudObjectView*) { return false; }
    // The player whose live actor is near enough to the object for its tooltip; -1 for none.
    virtual int FindNearestPlayer(StageObject*) { return -1; }
    // 0 keyboard and mouse, 1 gamepad, 2 touch, 4 not decided.
    virtual int GetPlayerScheme(int) { return 4; }
    // The prompt of an input action by its index (0 fire ... 15 aim).
    virtual String GetActionPromptByIndex(int, int) { return String(); }
    // The set camera distance and the main camera's z.
    virtual float GetCameraDistance() { return 1500; }
    virtual float GetCameraZ() { return -1500; }
    virtual bool IsStageInEditorMode() { return false; }
    // Target pointers: the actor behind an object (false when the object is not an actor or is gone), the
    // screen position of a world point and of the point the camera follows.
    virtual bool DescribePointerTarget(StageObject*, uint32_t, HudPointerTarget*) { return false; }
    virtual bool WorldToScreen(float, float, float, float*, float*) { return false; }
    virtual bool GetCameraFocus(float*, float*) { return false; }
    // The icon of a perk of category 0 by id; null when there is no such perk.
    virtual cv_bitmap_t* GetPerkIcon(const char*) { return nullptr; }
};

// One queued announcement.
struct HudMessage
{
    cv_font_t* font = nullptr;
    int32_t kind = 0;
    String text;
    float scale = 1;
    float color[4] = {1, 1, 1, 1};
    float duration = 4;
    float elapsed = 0;
    bool appeared = false;
};

// An icon flying across the screen; it delivers its stage message when it arrives.
struct HudFlyingIcon
{
    SOActor* target = nullptr;
    uint32_t targetSerial = 0;
    uint16_t command = 0;
    String text;
    float start[2] = {0, 0};
    float end[2] = {0, 0};
    cv_bitmap_t* bitmap = nullptr;
    float elapsed = 0;
    float duration = 1;
    float startScale = 1;
    float endScale = 1;
};

// The components of one player slot.
struct HudPlayerSlot
{
    UIComp* panel = nullptr;
    UIComp* weapon = nullptr;
    UIComp* weaponLock = nullptr;
    UIComp* ability = nullptr;
    UIComp* abilityCharges = nullptr;
    UIComp* skull = nullptr;
    UIComp* powerups = nullptr;
    float weaponAnchor[2] = {0, 0};
    float abilityAnchor[2] = {0, 0};
    float powerupsAnchor[2] = {0, 0};
    bool lockShown = false;
};

class Hud
{
  public:
    static constexpr int kSlots = 4;
    static constexpr float kTwoPi = 6.28318530718f;

    static Hud& Get();
    ~Hud();

    // The game the HUD reads; null restores the plain one that shows nothing.
    void SetGame(HudGame* newGame);
    HudGame* GetGame();

    void Init();
    // Level set-up: empties the queue and the flying icons unless told to keep them.
    void BindComponents(bool clearQueues = true);
    void UpdateLayout();
    void Update(float dt);
    void ShowCrystalCount();
    void UpdateLevelUpDisplay();

    // Messages, flying icons and the perk row.
    void ShowMessage(const char* text, int kind, cv_font_t* font, float r, float g, float b, float a,
                     float duration);
    void AddFlyingIcon(const HudFlyingIcon& icon);
    void AddFlyingIconTo(cv_bitmap_t* bitmap, float startX, float startY, float endX, float endY,
                         float duration, float scale);
    void AddPerkIcon(const HudFlyingIcon& icon);
    void DrawMessages();
    void DrawFlyingIcons();
    void DrawPerkRow();
    void DrawEpicIcon(cv_bitmap_t* bitmap, float x, float y, float scale, float alpha);
    // A perk's icon in the epic look at a component's origin, in the component's frame.
    void DrawEpicPerkIcon(UIComp* comp, const char* perkId);
    // The message fade at a life fraction.
    static float MessageAlpha(float t);
    // The message text with the live enemy count put in.
    String ExpandMessageText(const char* text);
    // The x of perk j of n in the row, for an icon of width w at row scale s.
    float PerkSlotX(int j, int n, float w, float s) const;
    // The second line of a message of the kind, or null.
    const char* GetSecondLine(int kind) const;

    // Gauges and actor overlays.
    void DrawStageComponent(UIComp* comp);
    void DrawMechWidget();
    void DrawProgressBar(cv_bitmap_t* background, cv_bitmap_t* fill, uint32_t argb, float x, float y,
                         float progress, float alpha, float width, float height);
    void DrawProgressMeter(cv_bitmap_t* background, cv_bitmap_t* fill, float x, float y, float progress);
    void DrawFramedBar(cv_bitmap_t* bitmap, uint32_t argb, float x, float y, float progress, float alpha,
                       float width, float height);
    void DrawHealthBar(SOActor* actor);
    void DrawHealthBarFor(const HudActorView& view);
    void DrawActorMarkers(SOActor* actor, int auraBits);
    void DrawActorMarkersFor(const HudActorView& view, int auraBits);
    // Reload ring of a pending reload (remaining fraction r); true when it drew.
    bool DrawReloadRing(float x, float y, float remaining, const Color& colour);
    void DrawAimDot(float x, float y, const Color& colour);
    void DrawAbilityCount(int player, float x, float y, const Color& colour);
    void DrawPowerupTimers(int slot);
    void DrawPie(cv_bitmap_t* bitmap, uint32_t argb, float x, float y, float scale, float startAngle,
                 float endAngle);
    void DrawPartialBitmap(cv_bitmap_t* bitmap, float x, float y, float fraction, float scale);
    // The director's overlays: the boss bar and name, the tester logo, the statue flash, developer text.
    void DrawBossHealthBar(float x, float y, float progress, float alpha);
    void DrawBossName(const char* text, float x, float y, float alpha);
    void DrawTesterLogo();
    void DrawStatueFlash(float alpha, float phase);
    void DrawDeveloperText(const char* text, float x, float y);
    // Tooltips: the text over an object in stage coordinates, and the boxed text itself.
    void DrawTooltipAtObject(float x, float y, float z, const char* text, float scale, float alpha);
    void DrawTooltipText(cv_font_t* font, const char* text, float x, float y, float depth, float scale,
                         float alpha);
    // The number of mech parts lit at a displayed charge.
    static int MechPieces(float displayed, int partCount);
    // The health bar's fill and colour bytes for an actor; false when no bar is drawn.
    static bool HealthBarLook(const HudActorView& view, float* progress, uint32_t* argb, float* width,
                              float* height);

    // State read by the tests and the callers.
    const Array<HudMessage>& GetMessages() const { return messages; }
    const Array<HudFlyingIcon>& GetFlyingIcons() const { return flyingIcons; }
    const Array<HudFlyingIcon>& GetPerkIcons() const { return perkIcons; }
    const HudPlayerSlot& GetSlot(int slot) const { return slots[slot & 3]; }
    Screen* GetStageScreen() const { return stageScreen; }
    float GetCrystalTimer() const { return crystalTimer; }
    float GetDisplayedMechCharge() const { return displayedCharge; }
    void SetMechPartBitmaps(cv_bitmap_t* frame, cv_bitmap_t* const* parts, int count);

    float messageAnchor[2] = {0, 0};
    float mechAnchor[2] = {0, 0};
    float crystalAnchor[2] = {0, 0};
    float batteryAnchor[2] = {0, 0};
    float perkRowAnchor[2] = {0, 0};

    // Back to the program-start state (tests).
    void Clear();
    // The Stage screen's set went away (its screen destroyed or its UI reloaded): every binding into it is
    // dropped, and the next update binds the Stage screen's set again.
    void ForgetSet(UISet* set);

  private:
    void DropBindings();
    void RebindIfPending();
    void UpdatePanels();
    void UpdateVirtualButtons();
    void AgeIcons(float dt);
    UIComp* Find(const char* name) const;

    HudGame* game = nullptr;
    Screen* stageScreen = nullptr;
    // The set the bindings point into and whether the HUD hears of deleted sets.
    UISet* boundSet = nullptr;
    bool listening = false;
    bool rebindPending = false;
    UIComp* crystalHelper = nullptr;
    UIComp* lockEmitter = nullptr;
    UIComp* playerPerks = nullptr;
    UIComp* messageEmitter = nullptr;
    HudPlayerSlot slots[kSlots];
    Array<HudMessage> messages;
    Array<HudFlyingIcon> flyingIcons;
    Array<HudFlyingIcon> perkIcons;
    cv_bitmap_t* aimingDot = nullptr;
    cv_bitmap_t* ringBand = nullptr;
    cv_bitmap_t* perkSizeReference = nullptr;
    float crystalTimer = 0;
    float displayedCharge = 0;
    uint32_t lastMechDrawTime = 0;
    bool mechDrawn = false;
    cv_bitmap_t* mechFrame = nullptr;
    cv_bitmap_t* mechParts[6] = {};
    int mechPartCount = 0;
};
