// The HUD's components, anchors and frame update: panels, crystal counter, level-up display, message ageing
// and the arrival of flying icons.
#include "screens/level/Hud.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "HudDraw.h"
#include "cv/BitmapTable.h"
#include "cv/MathUtil.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectUI.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompImage.h"
#include "ui/UICompSlider.h"
#include "ui/UICompTextbox.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
const float kPi = 3.14159265358979f;
// Update's fade thresholds of 3.5 and 0.5 assume this value: the fade-in covers the first half
// second of the 4 and the fade-out the last. Change them together.
const float kCrystalShowSeconds = 4.0f;

// Stands in while no game is set, so GetGame never returns null and callers need no check. It is
// built on the first call.
HudGame& PlainGame()
{
    static HudGame game;
    return game;
}

// A null bitmap leaves both outputs as they were, so callers must fill in default sizes first.
void BitmapSize(cv_bitmap_t* bitmap, float* width, float* height)
{
    if (bitmap != nullptr)
    {
        *width = (float)bitmap->width;
        *height = (float)bitmap->height;
    }
}

// A named bitmap's size, held once loaded.
bool FallbackSize(const char* name, cv_bitmap_t** slot, float* width, float* height)
{
    // A failed load leaves the slot null, so the next call tries again.
    if (*slot == nullptr)
    {
        *slot = hud::Load(name);
    }
    if (*slot == nullptr)
    {
        // Width and height keep the caller's defaults here, 100 in UpdateLayout.
        return false;
    }
    BitmapSize(*slot, width, height);
    return true;
}

// A missing image keeps the one the UI file gives (the silhouette); a new one brings its own size.
// An image of a shown screen holds a reference on its bitmap, which the screen gives back when it leaves: a
// picture put in its place takes that reference over (the old one is given back, the new one held), as the
// image's own bitmap property does.
void SetImageBitmap(UIComp* comp, cv_bitmap_t* bitmap)
{
    if (comp != nullptr && comp->type == UICOMP_IMAGE && bitmap != nullptr)
    {
        UICompImage* image = static_cast<UICompImage*>(comp);
        // UpdatePanels comes here each frame with what is mostly the same picture; the test keeps
        // it from touching reference counts and the layout when nothing changed.
        if (image->bitmap != bitmap)
        {
            cv_bitmap_t* old = image->bitmap;
            if (image->featuresSatisfied && image->IsOwnerSetEntered())
            {
                const int one = 1;
                CV_Graphics_IncreaseBitmapReferenceCount(bitmap, &one);
            }
            // The field is switched before the old bitmap is released, so the image never points
            // at a bitmap it has already given back.
            image->bitmap = bitmap;
            image->ReleaseBitmap(old);
            // The new picture may have another size, so the component is laid out again.
            image->UpdateLayout();
        }
    }
}

void SetComponentColour(UIComp* comp, const Color& colour)
{
    // UpdatePanels passes all of a slot's pointers unchecked, and components absent from the UI
    // set are null.
    if (comp != nullptr)
    {
        comp->color = colour;
    }
}

// Emitter properties by name: components without them are left alone.
void SetCompProperty(UIComp* comp, const char* property, const char* value)
{
    if (comp != nullptr && comp->FindProperty(property) != nullptr)
    {
        comp->SetPropertyValueFromString(property, value);
    }
}
} // namespace

Hud& Hud::Get()
{
    static Hud hud;
    return hud;
}

namespace
{
// The user pointer is the Hud that BindComponents registered with.
void OnSetDeleted(UISet* set, void* user)
{
    static_cast<Hud*>(user)->ForgetSet(set);
}
} // namespace

Hud::~Hud()
{
    // The listener holds a bare pointer to this object, so it must be removed before the object
    // goes.
    if (listening)
    {
        UI_RemoveSetDeletedListener(OnSetDeleted, this);
    }
}

// Forgets the component pointers but not the anchors, the queues or the listener, so drawing can
// go on from the last layout until the components are bound again.
void Hud::DropBindings()
{
    for (HudPlayerSlot& slot : slots)
    {
        slot.panel = slot.weapon = slot.weaponLock = slot.ability = slot.abilityCharges = slot.skull =
            slot.powerups = nullptr;
        // A newly bound panel must not inherit the lock state of the old one, or UpdatePanels
        // would skip its lock effect.
        slot.lockShown = false;
    }
    stageScreen = nullptr;
    boundSet = nullptr;
    crystalHelper = lockEmitter = playerPerks = messageEmitter = nullptr;
}

// Runs when a UI set is deleted. Sets other than the bound one are ignored; for the bound one the
// pointers are dropped at once, since they would dangle, and the lookup is left to the next Update
// or UpdateLayout.
void Hud::ForgetSet(UISet* set)
{
    if (set == nullptr || set != boundSet)
    {
        return;
    }
    DropBindings();
    rebindPending = true;
}

// Passes false, so queued messages and flying icons survive a reload of the UI set.
void Hud::RebindIfPending()
{
    if (rebindPending)
    {
        rebindPending = false;
        BindComponents(false);
    }
}

// The pointer is only stored and never deleted here, so the game must outlive its use by the HUD.
// Null brings back the plain game.
void Hud::SetGame(HudGame* newGame)
{
    game = newGame;
}

HudGame* Hud::GetGame()
{
    return game != nullptr ? game : &PlainGame();
}

// Returns the HUD to its starting state for everything but the game and the deletion listener. The
// listening flag stays set, which keeps BindComponents from registering a second time.
void Hud::Clear()
{
    HudGame* keep = game;
    messages.Free();
    flyingIcons.Free();
    perkIcons.Free();
    for (HudPlayerSlot& slot : slots)
    {
        // Resets the whole slot, anchors included, where DropBindings would leave the anchors in
        // place.
        slot = HudPlayerSlot();
    }
    DropBindings();
    rebindPending = false;
    // The bitmap pointers are forgotten, not released; Init or the first use loads them again.
    aimingDot = ringBand = perkSizeReference = nullptr;
    crystalTimer = 0;
    displayedCharge = 0;
    lastMechDrawTime = 0;
    // With this false the next DrawMechWidget counts zero elapsed time, so the charge display does
    // not leap by the time since the last stage.
    mechDrawn = false;
    // A null frame is what makes the next Init load the mech pictures again.
    mechFrame = nullptr;
    for (cv_bitmap_t*& part : mechParts)
    {
        part = nullptr;
    }
    mechPartCount = 0;
    game = keep;
}

void Hud::Init()
{
    messages.shrinkOnRemove = true;
    flyingIcons.shrinkOnRemove = true;
    perkIcons.shrinkOnRemove = true;
    ringBand = hud::Load("ui/gfx/grey.png");
    aimingDot = hud::Load("ui/gfx/aiming_dot.png");
    // The frame doubles as the mark that the mech pictures are present, so a set given earlier
    // through SetMechPartBitmaps is kept.
    if (mechFrame == nullptr)
    {
        mechFrame = hud::Load("ui/gfx/mech-hud-frame.png");
        char name[64];
        mechPartCount = 0;
        for (int i = 1; i <= 6; ++i)
        {
            snprintf(name, sizeof(name), "ui/gfx/mech-hud-part-%d.png", i);
            // A part that fails to load leaves no gap: if number 3 is missing, number 4 takes
            // index 2 and the count ends at 5. The drawing loops can then run straight up to
            // mechPartCount.
            if (cv_bitmap_t* part = hud::Load(name))
            {
                mechParts[mechPartCount++] = part;
            }
        }
    }
}

void Hud::SetMechPartBitmaps(cv_bitmap_t* frame, cv_bitmap_t* const* parts, int count)
{
    mechFrame = frame;
    // Limited to 0..6, the number of parts Init can load: 9 becomes 6 and -1 becomes 0. The
    // caller's array must hold at least that many entries.
    mechPartCount = count < 0 ? 0 : (count > 6 ? 6 : count);
    for (int i = 0; i < mechPartCount; ++i)
    {
        mechParts[i] = parts[i];
    }
}

// Gives null while the Stage screen is not bound, so a lookup needs no check of its own
// beforehand.
UIComp* Hud::Find(const char* name) const
{
    return stageScreen != nullptr ? stageScreen->GetComp(name) : nullptr;
}

// Looks up the Stage screen's components by name and stores the pointers for the frame update. Run
// it again whenever the UI set is replaced; clearQueues also throws away waiting messages and
// flying icons.
void Hud::BindComponents(bool clearQueues)
{
    if (clearQueues)
    {
        messages.Empty();
        flyingIcons.Empty();
    }
    // One registration is enough for the life of the object; a second would call ForgetSet twice
    // for each deletion.
    if (!listening)
    {
        UI_AddSetDeletedListener(OnSetDeleted, this);
        listening = true;
    }
    rebindPending = false;
    stageScreen = Screen::FindScreen("Stage");
    // Remembered so that ForgetSet can tell the deletion of this set from that of any other.
    boundSet = stageScreen != nullptr ? stageScreen->uiSet : nullptr;
    crystalHelper = Find("crystal_helper");
    lockEmitter = Find("lock_emitter");
    playerPerks = Find("player_perks");
    messageEmitter = Find("MessageEmitter");
    char name[64];
    for (int n = 0; n < kSlots; ++n)
    {
        HudPlayerSlot& slot = slots[n];
        // Built from scratch and copied over the slot at the end, so no pointer from an earlier
        // binding survives, even for a component the new set lacks.
        HudPlayerSlot fresh;
        auto bind = [&](const char* format)
        {
            // The slot number goes into the name, so slot 0 gets "player_ui_0" and
            // "player_0_weapon".
            snprintf(name, sizeof(name), format, n);
            return Find(name);
        };
        fresh.panel = bind("player_ui_%d");
        fresh.weapon = bind("player_%d_weapon");
        fresh.weaponLock = bind("player_%d_weapon_lock");
        fresh.ability = bind("player_%d_ability");
        fresh.abilityCharges = bind("player_%d_ability_charges");
        fresh.skull = bind("player_%d_skull");
        fresh.powerups = bind("player_%d_powerups");
        // Anchors stay where the last layout put them.
        for (int i = 0; i < 2; ++i)
        {
            fresh.weaponAnchor[i] = slot.weaponAnchor[i];
            fresh.abilityAnchor[i] = slot.abilityAnchor[i];
            fresh.powerupsAnchor[i] = slot.powerupsAnchor[i];
        }
        slot = fresh;
    }
    if (UIComp* upper = Find("upper_hud_marker"))
    {
        upper->SetVisible(!GetGame()->IsTutorialLevel());
    }
    // "LEVEL UP!" is the mouse's way to the perk choice: a click on it asks for the level-up reward.
    if (UIComp* desc = Find("level_up_desc"))
    {
        desc->interactive = true;
        ScreenManager::SetCompActive(desc, true);
    }
}

// Works out where the drawing code places things, from the current component positions and UI
// scale. It must run again after a change of size or scale; in developer mode Update calls it each
// frame.
void Hud::UpdateLayout()
{
    RebindIfPending();
    EmberlineCore& core = GetEmberlineCore();
    // A setting that does not exist counts as on.
    bool drawUI = core.GetSetting(SETTING_DRAW_UI) == nullptr || core.GetSettingBool(SETTING_DRAW_UI);
    // The anchors keep their last values when the UI is switched off or the stage is unbound.
    if (!drawUI || stageScreen == nullptr)
    {
        return;
    }
    HudGame* g = GetGame();
    ScreenManager& manager = GetScreenManager();
    float s = manager.uiScale;
    messageAnchor[0] = manager.width * 0.5f + manager.offsetX;
    // With a height of 720, a scale of 1 and no offset this gives 720 - 10 - 22 = 688. The 10 is a
    // fixed margin, while the 22 grows with the UI scale.
    messageAnchor[1] = manager.height - 10.0f - 22.0f * s + manager.offsetY;

    UIComp* mechPlace = Find("mech_place");
    UIComp* mechGamepad = Find("mech_place_gamepad");
    float buttonX = 0.0f;
    float buttonY = 0.0f;
    // The mech widget has three homes: its own component, the on-screen USE button, or the gamepad
    // component. One of the two place components is shown and the other hidden in each case.
    if (!g->ProductFeatureExists("VIRTUAL_CONTROLS"))
    {
        ScreenManager::SetCompVisible(mechPlace, true);
        ScreenManager::SetCompVisible(mechGamepad, false);
        if (mechPlace != nullptr)
        {
            UIPoint p = mechPlace->GetPosition();
            mechAnchor[0] = p.x;
            mechAnchor[1] = p.y;
        }
    }
    else if (g->UsesTouchControls() || mechGamepad == nullptr)
    {
        ScreenManager::SetCompVisible(mechPlace, true);
        ScreenManager::SetCompVisible(mechGamepad, false);
        // If the button has no position, the anchor from the last layout stays.
        if (g->GetVirtualButtonPosition("USE", &buttonX, &buttonY))
        {
            mechAnchor[0] = buttonX;
            mechAnchor[1] = buttonY;
        }
    }
    else
    {
        ScreenManager::SetCompVisible(mechPlace, false);
        ScreenManager::SetCompVisible(mechGamepad, true);
        // A zero anchor is a signal: DrawMechWidget then uses its fixed size, and
        // DrawStageComponent supplies the position through the gamepad component's transform.
        mechAnchor[0] = mechAnchor[1] = 0.0f;
    }

    if (crystalHelper != nullptr)
    {
        UIPoint p = crystalHelper->GetPosition();
        crystalAnchor[0] = p.x;
        crystalAnchor[1] = p.y;
    }
    if (UIComp* battery = Find("battery_helper"))
    {
        UIPoint p = battery->GetPosition();
        batteryAnchor[0] = p.x;
        batteryAnchor[1] = p.y;
    }
    if (playerPerks != nullptr)
    {
        // Loaded once and kept until Clear; after a failed load the next layout tries again.
        if (perkSizeReference == nullptr)
        {
            perkSizeReference = hud::Load("perks/icons/small/ability_master.png");
        }
        UIPoint p = playerPerks->GetPosition();
        float referenceHeight = perkSizeReference != nullptr ? (float)perkSizeReference->height : 0.0f;
        perkRowAnchor[0] = p.x;
        // Shifts the row by half a small icon's height: a reference 40 high at scale 1.5 moves it
        // by 30.
        perkRowAnchor[1] = p.y - 0.5f * referenceHeight * s;
    }

    // Held across layouts and across Clear, so the fallback pictures are not loaded again for each
    // layout.
    static cv_bitmap_t* silhouette = nullptr;
    static cv_bitmap_t* nova = nullptr;
    cv_font_t* small = g->GetFont(0);
    float smallHeight = hud::GetTextHeight(small, "A");
    for (int n = 0; n < kSlots; ++n)
    {
        HudPlayerSlot& slot = slots[n];
        if (slot.panel == nullptr)
        {
            continue;
        }
        UIPoint origin = slot.panel->GetPosition();
        // These sizes hold when neither the player's own picture nor the fallback can be loaded.
        float weaponW = 100.0f;
        float weaponH = 100.0f;
        float abilityW = 100.0f;
        // Slots without a player still get anchors, measured from the fallback pictures, as the
        // game is only asked about players that exist.
        bool hasPlayer = n < g->GetPlayerCount();
        cv_bitmap_t* weaponImage = hasPlayer ? g->GetWeaponImage(n) : nullptr;
        if (weaponImage != nullptr)
        {
            BitmapSize(weaponImage, &weaponW, &weaponH);
        }
        else
        {
            FallbackSize("ui/hud-guns/pistol_silhouette.png", &silhouette, &weaponW, &weaponH);
        }
        cv_bitmap_t* abilityIcon = hasPlayer ? g->GetAbilityIcon(n) : nullptr;
        float unused = 0.0f;
        if (abilityIcon != nullptr)
        {
            BitmapSize(abilityIcon, &abilityW, &unused);
        }
        else
        {
            FallbackSize("abilities/icons/nova.png", &nova, &abilityW, &unused);
        }
        // Even slots build away from the panel origin in positive x, odd slots mirror them in
        // negative x.
        float side = (n & 1) == 0 ? 1.0f : -1.0f;
        bool upper = n < 2;
        // The anchor is the middle of the weapon picture, hence half its height. With scale 1,
        // text 20 high and a weapon 60 high, the upper slots get origin.y - 50 and the lower ones
        // origin.y + 30.
        float rowY =
            upper ? origin.y - (smallHeight * s + 0.5f * s * weaponH) : origin.y + 0.5f * s * weaponH;
        if (slot.weapon != nullptr)
        {
            // Only x comes from the component; y stays on the common row, so the anchor follows
            // the height of the current weapon.
            UIPoint c = slot.weapon->GetCenter();
            slot.weaponAnchor[0] = c.x;
            slot.weaponAnchor[1] = rowY;
        }
        else
        {
            slot.weaponAnchor[0] = origin.x + side * 0.5f * s * weaponW;
            slot.weaponAnchor[1] = rowY;
        }
        if (slot.ability != nullptr)
        {
            UIPoint c = slot.ability->GetCenter();
            slot.abilityAnchor[0] = c.x;
            slot.abilityAnchor[1] = c.y;
        }
        else
        {
            // Placed relative to the weapon anchor, so this has to come after the weapon's branch.
            slot.abilityAnchor[0] = slot.weaponAnchor[0] + side * 1.1f * s * abilityW;
            slot.abilityAnchor[1] = rowY;
        }
        if (slot.powerups != nullptr)
        {
            UIPoint c = slot.powerups->GetCenter();
            slot.powerupsAnchor[0] = c.x;
            slot.powerupsAnchor[1] = c.y;
        }
        else
        {
            // Clears the weapon picture plus a margin: a weapon 60 high at scale 1 gives 66 + 50 =
            // 116.
            float offset = (1.1f * weaponH + 50.0f) * s;
            slot.powerupsAnchor[0] = origin.x + side * 50.0f * s;
            slot.powerupsAnchor[1] = upper ? origin.y - offset : origin.y + offset;
        }
    }
}

// Writes the current count and restarts the timer. A call while the counter is already up begins
// the full four seconds again, fade-in included.
void Hud::ShowCrystalCount()
{
    if (crystalHelper == nullptr)
    {
        return;
    }
    ScreenManager::SetCompText(crystalHelper, "%d |img src='ui/gfx/crystal_shard.png' scale=0.4|",
                               GetGame()->GetCrystalCount());
    ScreenManager::SetCompVisible(crystalHelper, true);
    crystalTimer = kCrystalShowSeconds;
}

void Hud::UpdateLevelUpDisplay()
{
    HudGame* g = GetGame();
    if (UIComp* level = Find("level_textbox"))
    {
        ScreenManager::SetCompText(level, "%d", g->GetPlayerLevel());
    }
    float fromXP = g->GetLevelFromXP();
    // Counts whole levels reached but not yet acknowledged: 5.4 from XP with 3 acknowledged gives
    // 2.
    int pending = (int)floorf(fromXP) - (int)g->GetAcknowledgedLevel();
    // The acknowledged level can be ahead of the XP level; that counts as nothing pending.
    if (pending < 0)
    {
        pending = 0;
    }
    UIComp* bar = Find("level_bar");
    if (bar != nullptr && bar->type == UICOMP_SLIDER)
    {
        UICompSlider* slider = static_cast<UICompSlider*>(bar);
        slider->ChangeBitmap(&slider->bmFull,
                             pending < 1 ? "ui/gfx/slider-full.png" : "ui/gfx/slider-highlight.png");
        // The bar shows progress within the level, so 5.4 gives 0.4. While a level-up is waiting
        // it stays full with the highlighted picture.
        slider->value = pending < 1 ? fromXP - floorf(fromXP) : 1.0f;
    }
    if (UIComp* desc = Find("level_up_desc"))
    {
        // Touch players tap, so no key or button prompt is put before the text.
        String prompt = g->UsesTouchControls() ? String() : g->GetActionPrompt(0, "level_up");
        if (pending == 0)
        {
            ScreenManager::SetCompText(desc, "%s", "");
        }
        else if (pending == 1)
        {
            ScreenManager::SetCompText(desc, "%s LEVEL UP!", prompt.CStr());
        }
        else
        {
            ScreenManager::SetCompText(desc, "%s LEVEL UP (x%d)!", prompt.CStr(), pending);
        }
    }
    g->SetVirtualButtonEnabled("LEVEL_UP", pending > 0);
    SetCompProperty(Find("level_up_emitter"), "emitter.emitting", pending > 0 ? "1" : "0");
}

// Moves both icon lists on by dt, then removes the icons that have reached their duration. A
// flying icon with a command delivers it to its target on arrival.
void Hud::AgeIcons(float dt)
{
    HudGame* g = GetGame();
    // Icons stand still until the stage clock has passed 1000, so none arrives during the very
    // start of a stage.
    if (g->GetStageTime() <= 1000)
    {
        return;
    }
    // All icons age before any is delivered, so one added by a delivery below does not lose this
    // frame's dt.
    for (int i = 0; i < flyingIcons.Count(); ++i)
    {
        flyingIcons[i].elapsed += dt;
    }
    for (int i = 0; i < perkIcons.Count(); ++i)
    {
        perkIcons[i].elapsed += dt;
    }
    for (int i = 0; i < flyingIcons.Count();)
    {
        if (flyingIcons[i].elapsed >= flyingIcons[i].duration)
        {
            // Copied first: delivering may add icons and move the array.
            HudFlyingIcon arrived = flyingIcons[i];
            // Taken out before the delivery, so code that runs inside DeliverMessage cannot meet
            // the arrived icon again.
            flyingIcons.RemoveAt(i);
            // Command 0 marks an icon that only flies and has nothing to deliver.
            if (arrived.command != 0)
            {
                g->DeliverMessage(arrived.target, arrived.targetSerial, arrived.command, arrived.text.CStr());
            }
            // The index stays, because another icon may now sit at i.
            continue;
        }
        ++i;
    }
    for (int i = 0; i < perkIcons.Count();)
    {
        if (perkIcons[i].elapsed >= perkIcons[i].duration)
        {
            perkIcons.RemoveAt(i);
            continue;
        }
        ++i;
    }
}

void Hud::UpdateVirtualButtons()
{
    HudGame* g = GetGame();
    if (!g->IsMechDisabled())
    {
        bool charged = g->GetMechEnergy() > g->GetMechMaximumEnergy() - 0.000001f;
        g->SetVirtualButtonHighlighted("USE", charged);
        g->SetVirtualButtonEnabled("USE", charged || g->IsBatteryLevel());
    }
    else
    {
        g->SetVirtualButtonEnabled("USE", false);
    }
    // The on-screen buttons follow player 0 only, and without a player they keep their last
    // highlight.
    if (g->GetPlayerCount() > 0)
    {
        g->SetVirtualButtonHighlighted("ABILITY", g->GetAbilityCharge(0) >= 1.0f);
        g->SetVirtualButtonHighlighted("TELEPORT", g->GetTeleportCharge(0) >= 1.0f);
        g->SetVirtualButtonHighlighted("RELOAD", g->IsWeaponLocked(0));
    }
}

// Brings each player's panel in line with the game: visibility, tint, weapon, lock, ability and
// skull. It reads the game afresh each frame; the only state kept between frames is lockShown.
void Hud::UpdatePanels()
{
    HudGame* g = GetGame();
    int players = g->GetPlayerCount();
    for (int n = 0; n < kSlots; ++n)
    {
        HudPlayerSlot& slot = slots[n];
        bool present = n < players;
        ScreenManager::SetCompVisible(slot.panel, present);
        if (!present)
        {
            continue;
        }
        cv_bitmap_t* weaponImage = g->GetWeaponImage(n);
        if (g->IsRidingMech(n))
        {
            // Replaces the state set by UpdateVirtualButtons: while a mech is ridden, USE needs at
            // least four batteries.
            g->SetVirtualButtonEnabled("USE", g->GetBatteryCount() > 3);
            // A mech rider sees the weapon in the ability's place; the ability branch further down
            // leaves it alone for the same reason.
            SetImageBitmap(slot.ability, weaponImage);
        }
        // A single player keeps untinted white; player colours appear only when there is someone
        // to tell apart.
        Color tint = players > 1 ? g->GetPlayerColour(n) : Color{1, 1, 1, 1};
        for (UIComp* comp : {slot.panel, slot.weapon, slot.weaponLock, slot.ability, slot.abilityCharges,
                             slot.skull, slot.powerups})
        {
            SetComponentColour(comp, tint);
        }
        // Without an actor there is nothing to ask about, so everything but the panel's visibility
        // and tint stays as last set.
        if (!g->HasActor(n))
        {
            continue;
        }
        bool alive = g->IsActorAlive(n);
        bool locked = alive && g->IsWeaponLocked(n);
        if (slot.weaponLock != nullptr)
        {
            ScreenManager::SetCompVisibleWithAnimation(slot.weaponLock, locked);
            // Spawns the effect only on the frame the lock appears; testing locked alone would
            // spawn one each frame.
            if (locked && !slot.lockShown && lockEmitter != nullptr)
            {
                UIPoint c = slot.weaponLock->GetCenter();
                g->SpawnEffect(lockEmitter, "ui/fxs/weapon-locked.lua", c.x, c.y);
            }
        }
        // Stored after the test above, and also when the lock goes away, so the next lock gets its
        // effect again.
        slot.lockShown = locked;
        ScreenManager::SetCompVisible(slot.weapon, alive);
        SetImageBitmap(slot.weapon, weaponImage);
        if (slot.weapon != nullptr)
        {
            // Cleared first each frame, so the effect goes away when an epic weapon is swapped for
            // a plain one.
            slot.weapon->shader_effect = nullptr;
            if (g->IsWeaponEpic(n))
            {
                slot.weapon->shader_effect = ShaderEffectManager::Get()->GetUIEffect("Epic");
            }
        }
        int activations = g->GetAbilityActivationsLeft(n);
        bool showAbility = alive && activations >= 1;
        ScreenManager::SetCompVisible(slot.ability, showAbility);
        ScreenManager::SetCompVisible(slot.abilityCharges, showAbility);
        if (showAbility)
        {
            if (!g->IsRidingMech(n))
            {
                SetImageBitmap(slot.ability, g->GetAbilityIcon(n));
            }
            ScreenManager::SetCompText(slot.abilityCharges, "%d", activations);
        }
        // The skull takes the weapon's place: the weapon shows while the actor lives, the skull
        // once it is dead.
        ScreenManager::SetCompVisible(slot.skull, !alive);
    }
}

// One frame of the HUD: a pending rebind first, since the rest uses the component pointers, then
// messages, crystal counter and icons, and last the buttons and panels.
void Hud::Update(float dt)
{
    RebindIfPending();
    HudGame* g = GetGame();
    if (g->IsDeveloperMode())
    {
        UpdateLayout();
    }
    if (messages.Count() > 0)
    {
        // Only the front message ages, and faster when others wait: single speed alone, double
        // with two, triple from three on. A 3 second message with four behind it is gone after 1
        // second.
        int speed = messages.Count() < 3 ? messages.Count() : 3;
        messages[0].elapsed += (float)speed * dt;
        if (messages[0].elapsed > messages[0].duration)
        {
            messages.RemoveAt(0);
        }
    }
    if (crystalTimer > 0.0f)
    {
        crystalTimer -= dt;
        float b = crystalTimer;
        float alpha = 1.0f;
        if (b < 0.5f)
        {
            // Fade-out: 1 at half a second left, about 0.29 at a quarter, 0 at the end. It meets
            // the full alpha of the middle stretch without a jump.
            alpha = 1.0f - cosf(kPi * b);
        }
        else if (b > 3.5f)
        {
            // Fade-in: 0 with 4 seconds left, about 0.71 at 3.75 and 1 at 3.5.
            alpha = sinf(kPi * (kCrystalShowSeconds - b));
        }
        if (crystalHelper != nullptr)
        {
            // A long frame can push the timer well below zero, where the cosine form exceeds 1; at
            // -1 it gives 2.
            crystalHelper->alpha = Clamp01(alpha);
        }
        if (crystalTimer <= 0.0f)
        {
            crystalTimer = 0.0f;
            ScreenManager::SetCompVisible(crystalHelper, false);
        }
    }
    // Comes before the stage test, so icons still arrive and deliver their messages while no stage
    // is bound.
    AgeIcons(dt);
    if (stageScreen == nullptr)
    {
        return;
    }
    UpdateVirtualButtons();
    // Must follow UpdateVirtualButtons, so that the battery rule for a mech rider has the last
    // word on USE.
    UpdatePanels();
}
