// The plug-in interface through which a game, and the framework's own tools, take part in the framework:
// registration hooks that go to every listener, and stage, game, editor, actor, drawing and input hooks
// that go to the active one. Every hook has a default body.
#pragma once

#include "cv/cv_api.h"

class Stage;
class StageDefinition;
class StageObject;
class SOActor;
class SOMarker;
class DMDatabase;
class UIComp;
struct StageMessage;
struct DamageRecord;

class EmberlineListener
{
  public:
    virtual ~EmberlineListener() = default;
    virtual const char* GetName() = 0;
    virtual void RegisterScriptFunctions() {}
    virtual void RegisterActorAIs() {}
    virtual void RegisterActorEvents() {}
    virtual void RegisterActorRenderers() {}
    virtual void RegisterAnimationControllers() {}
    virtual void OnFrameworkInitialized() {}
    virtual void PreloadResources() {}
    virtual void Reserved10() {}
    virtual void Reserved11() {}
    virtual void OnStageInit(Stage*) {}
    virtual void OnStageFree(Stage*) {}
    virtual void OnWriteStage(Stage*, DMDatabase*) {}
    virtual void OnReadStageDefinition(StageDefinition*, DMDatabase*) {}
    // Default: rebuilds the stage's pathfinding data for its cell grid.
    virtual void OnGameStarting(Stage* stage);
    virtual void OnGameStarted(Stage*) {}
    virtual void OnEditorEntered(bool) {}
    virtual void OnEditorLeft(bool) {}
    virtual void OnDamageDealt(DamageRecord*) {}
    virtual void Reserved21() {}
    virtual void OnStageMessage(StageMessage*) {}
    virtual void OnActorCreated(SOActor*) {}
    virtual void OnActorGameStart(SOActor*) {}
    virtual void OnActorKilled(SOActor*) {}
    virtual void OnRenderSetUpdate() {}
    virtual void DrawStageExtras(Stage*) {}
    virtual void DrawActorOverlay(SOActor*) {}
    // Default: clears depth (with depth writes on for the clear) and then the colour to black.
    virtual void BeginStageDraw();
    virtual void EndStageDraw() {}
    virtual void DrawGroundLayer() {}
    virtual void DrawHUD() {}
    virtual void DrawStageScreenComponent(UIComp*) {}
    virtual void OnStageScreenMessage(const char*, const char*) {}
    virtual bool OnStageScreenPress(UIComp*) { return false; }
    virtual bool OnStageScreenClick(UIComp*) { return false; }
    virtual void OnStageUpdated(Stage*, float) {}
    virtual void Update(Stage*, float) {}
    virtual bool OnInputEvent(cv_event_t*) { return false; }
    virtual void OnPositionalSound(cv_sound_t*, StageObject*) {}
    // Default: friends and the recently dead do not collide (see the source for the rules).
    virtual bool ShouldActorsCollide(SOActor* actor, SOActor* other);
    virtual void OnActorEntersMarkerCollider(SOMarker*, SOActor*) {}
    virtual void OnActorLeavesMarkerCollider(SOMarker*, SOActor*) {}
};

// Tells the particle effect and animation event editors to draw their markers into the stage pass.
class EmberlineListenerForEditor : public EmberlineListener
{
  public:
    const char* GetName() override { return "Editor"; }
    void EndStageDraw() override;
};

// Flies the main camera over the stage for the benchmark and shows the seconds left.
class EmberlineListenerPerformanceMeasurement : public EmberlineListener
{
  public:
    const char* GetName() override { return "PerformanceMeasurement"; }
    void DrawHUD() override;
    void Update(Stage* stage, float dt) override;

    // The camera position at a stage time for a stage of the given size.
    static void GetCameraPosition(uint32_t milliseconds, float width, float depth, float* x, float* y,
                                  float* z);
};
