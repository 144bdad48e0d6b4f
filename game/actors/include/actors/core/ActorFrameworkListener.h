// The stage's listener as the actor layer installs it: the stage-level calls go to the framework as the
// world forwards them, and the actor calls reach the framework's active listener with the SOActor.
#pragma once

#include "world/StageFrameworkBridge.h"

class SOActor;

class ActorFrameworkListener : public StageFrameworkListener
{
  public:
    void OnActorCreated(StageObject* actor) override;
    void OnActorGameStart(StageObject* actor) override;
    void OnActorEntersMarkerCollider(StageObject* marker, StageObject* actor) override;
    void OnActorLeavesMarkerCollider(StageObject* marker, StageObject* actor) override;
};

// The layer's listener becomes the stage's active one.
void Actors_InstallStageListener();
// EmberlineListener::OnActorKilled of the framework's active listener.
void Actors_NotifyActorKilled(SOActor* actor);
