// The brain of the benchmark stage's actors: every actor walks forward and turns at a rate of its own, so
// that the stage keeps moving the same way on every run.
#pragma once

#include "actors/core/ActorAI.h"

class ActorAIPerformanceTestRunner : public ActorAI
{
  public:
    explicit ActorAIPerformanceTestRunner(const char* name = "PerformanceTestRunner") : ActorAI(name) {}
    bool IsShareable() const override { return false; }
    ActorAI* Clone() const override;
    void OnGameStart(SOActor* actor) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    bool IsAlwaysActive() const override { return true; }

    // The facing angle after a think of dt seconds for the handle, kept within -2 pi .. 2 pi.
    static float NextAngle(float angle, float dt, uint32_t handle);
};

// Registers the prototype under "PerformanceTestRunner" unless the registry has one.
void ActorAIPerformanceTestRunner_Register();
// Lets the framework's registration of the engine brains make this one under its name.
void ActorAIPerformanceTestRunner_InstallFactory();
