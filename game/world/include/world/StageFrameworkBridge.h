// The world's side of the framework: fills the framework's world hook table (pools, the stage, the main
// camera) and forwards the stage's listener calls to the framework's active listener.
#pragma once

#include "world/StageServices.h"

// Forwards the stage-level hooks to EmberlineCore's active listener. The actor layer derives from it to
// forward the actor hooks with its own SOActor.
class StageFrameworkListener : public StageListener
{
  public:
    void OnStageInit(Stage* stage) override;
    void OnStageFree(Stage* stage) override;
    void OnStageMessage(const StageMessage& message) override;
};

// Fills GetEmberlineHooks().world, lets the stage ask the screen stack for the particle effect editor and,
// when no stage listener is active, installs a StageFrameworkListener.
void World_InstallFrameworkHooks();
// Bitmap, sound and particle effect key values find their resources by name (part of the above).
void World_InstallKeyValueResources();
