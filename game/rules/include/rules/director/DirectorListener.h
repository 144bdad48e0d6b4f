// The game's framework listener: every hook that concerns the running level goes to the one director.
#pragma once

#include "framework/EmberlineListener.h"

class DirectorListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "Qrv"; }
    // The game's brains, behaviours and renderers after the framework's own.
    void RegisterActorAIs() override;
    void RegisterActorRenderers() override;
    void OnFrameworkInitialized() override;
    void PreloadResources() override;
    void OnGameStarting(Stage* stage) override;
    void OnGameStarted(Stage* stage) override;
    void OnEditorEntered(bool testPlay) override;
    void OnEditorLeft(bool reset) override;
    void OnStageMessage(StageMessage* message) override;
    void Update(Stage* stage, float dt) override;
    void OnDamageDealt(DamageRecord* record) override;
    void OnActorCreated(SOActor* actor) override;
    void OnActorGameStart(SOActor* actor) override;
    void OnActorKilled(SOActor* actor) override;
    void DrawHUD() override;
    void DrawStageExtras(Stage* stage) override;
    void DrawActorOverlay(SOActor* actor) override;
    // The Stage screen's custom-drawn components go to the HUD; a click on the level bar levels up.
    void DrawStageScreenComponent(UIComp* comp) override;
    bool OnStageScreenClick(UIComp* comp) override;
    // The default answer, except that flying and low actors pass over each other and friend-or-foe actors
    // that are no projectiles pass through crystals.
    bool ShouldActorsCollide(SOActor* actor, SOActor* other) override;
    // Losing the application's focus pauses (outside developer mode), a resize lays the controls and the
    // HUD out again, Esc or a pad's pause button clicks the Stage screen's "Pause"; developer keys.
    bool OnInputEvent(cv_event_t* event) override;
};
