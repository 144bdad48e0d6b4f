// What the director and the game modes ask of the gameplay HUD, which lives in the screens layer: the
// Stage screen's HUD fills the table at start-up; a member left null is skipped.
#pragma once

#include "cv/Color.h"

struct cv_bitmap_t;
class UIComp;

struct DirectorHudHooks
{
    // The HUD object handed to the actors' overlay drawing (opaque here).
    void* object = nullptr;
    // A message of a kind (5 level completed, 6 level name, 2 and 3 kill streaks ...) for some seconds.
    void (*ShowMessage)(const char* text, int kind, const Color& colour, float seconds) = nullptr;
    // The per-frame HUD update (also while the stage is paused).
    void (*Update)(float dt) = nullptr;
    void (*UpdateLayout)() = nullptr;
    // At level set-up: binds the Stage screen's components again and empties the message queue and the
    // flying icons, so nothing of the last level (its "Level Completed") is shown over the new one.
    void (*BindComponents)() = nullptr;
    void (*UpdateLevelUpDisplay)() = nullptr;
    void (*DrawMessages)() = nullptr;
    void (*DrawFlyingIcons)() = nullptr;
    void (*DrawPerkRow)() = nullptr;
    void (*DrawPowerupTimers)(int playerIndex) = nullptr;
    // The boss health bar: "ui/gfx/boss-health-panel.png" at 0.75 of its size centred on x, y, filled with
    // "ui/gfx/boss-health-panel-full.png" to the progress, in white at the alpha.
    void (*DrawBossHealthBar)(float x, float y, float progress, float alpha) = nullptr;
    // The boss's name under its health bar: centred at x, y with the medium game font.
    void (*DrawBossName)(const char* text, float x, float y, float alpha) = nullptr;
    // The tester logo and the statue flash images.
    void (*DrawTesterLogo)() = nullptr;
    void (*DrawStatueFlash)(float alpha, float phase) = nullptr;
    void (*DrawTargetPointers)() = nullptr;
    // Forgets every pointer with its emitter (a new level starts without the last level's targets).
    void (*ClearTargetPointers)() = nullptr;
    // The Stage screen's emitter "MechEmitter" spawns "ui/fxs/mech-ready-appear.lua" once.
    void (*ShowMechReadyEffect)() = nullptr;
    void (*DrawTooltips)() = nullptr;
    // Forgets every tooltip (a new game mode starts without the last level's).
    void (*ClearTooltips)() = nullptr;
    // The developer overlay of the survival mode.
    void (*DrawDeveloperText)(const char* text, float x, float y) = nullptr;
    // The Stage screen's custom-drawn components ("mech_place", "mech_place_gamepad").
    void (*DrawStageComponent)(UIComp* comp) = nullptr;
};
