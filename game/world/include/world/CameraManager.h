// Places the stage's main camera every frame of play: frames the living players from above, leads a single
// player's view where the hero faces, keeps the view inside the stage, swings over to a focused actor and
// back, follows a fixed point, and adds short camera shakes.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "cv/Vector3.h"

class Stage;
class StageObject;

// What the manager asks of the game above the world (players, HUD, input, sounds); unset entries answer
// "none": no players, nothing shown, no input. The camera distance and screen shake are the player's options
// (options/GameOptions.h).
struct CameraManagerServices
{
    // The actors of the game director's players (their mech when riding one); the count written.
    int (*getPlayerActors)(StageObject** actors, int maximum) = nullptr;
    bool (*isActorAlive)(StageObject* actor) = nullptr;
    float (*getAimAngle)(StageObject* actor) = nullptr;
    // Player 0's move input.
    void (*getMoveDirection)(float* x, float* y) = nullptr;
    // The type's display name, translated, or the game's message for an actor no longer alive.
    void (*showFocusMessage)(StageObject* actor, bool alive) = nullptr;
    void (*pauseLoopingSounds)() = nullptr;
    void (*resumeLoopingSounds)() = nullptr;
    void (*vibrate)(float strength, float duration) = nullptr;
    bool (*isThirdPersonMode)() = nullptr;
    float (*getViewDistanceMultiplier)() = nullptr;
    // The editor's fly mode owns the camera.
    bool (*isEditorFlying)() = nullptr;
    void (*getScreenSize)(int* width, int* height) = nullptr;
};
// Null restores the empty table.
void CameraManager_SetServices(const CameraManagerServices* services);
const CameraManagerServices& CameraManager_GetServices();

class CameraManager
{
  public:
    class CamFX
    {
      public:
        virtual ~CamFX() = default;
        virtual void Update(float timeDelta) { elapsed += timeDelta; }
        virtual bool IsFinished() const { return duration <= elapsed; }

        float duration = 0.0f;
        float elapsed = 0.0f;
        Vector3 offset;
    };

    class CamShake : public CamFX
    {
      public:
        ~CamShake() override = default;
        void Update(float timeDelta) override;

        float phase[3] = {0, 0, 0};
        float amplitude[3] = {0, 0, 0};
        float frequency[3] = {0, 0, 0};
    };

    enum FocusState
    {
        FOCUS_IDLE = 0,
        FOCUS_MOVING_IN = 1,
        FOCUS_HOLDING = 2,
        FOCUS_MOVING_BACK = 3,
        FOCUS_ENDING = 4,
    };

    CameraManager() = default;
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // At level start: focus idle, dirty flags set, the distance from the option "camera_distance"
    // (650..2000, 1500 when absent), every effect dropped.
    void Reset();
    void SetCameraDistance(float distance);
    float GetCameraDistance() const { return baseDistance; }
    Vector3 GetTargetPosition() const { return cameraTarget; }
    void MarkCameraDirty() { projectionDirty = orientationDirty = true; }
    void SetFixedTarget(StageObject* object) { fixedTarget.Set(object); }
    // Ignored while a focus runs.
    void FocusOnActor(StageObject* actor);
    void AddCamShake(float strength, float frequency, float duration);
    void Update(Stage* stage, bool snap, float timeDelta);

    int GetNumberOfEffects() const { return effects.Count(); }
    CamFX* GetEffect(int index) const { return effects[index]; }
    int GetFocusState() const { return focusState; }
    float GetFocusDuration() const { return focusDuration; }
    float GetFocusProgress() const { return focusProgress; }
    float GetSpreadDistance() const { return spreadDistance; }
    float GetCurrentDistance() const { return currentDistance; }
    Vector3 GetDesiredTarget() const { return desiredTarget; }

    float pitch = 0.25f;

  private:
    void ClearEffects();
    void MoveByDeveloperKeys(float dt);

    Array<CamFX*> effects;
    Vector3 desiredTarget;
    float leadGoalX = 0.0f;
    float leadGoalY = 0.0f;
    Vector3 leadOffset;
    Vector3 cameraTarget;
    float baseDistance = 1500.0f;
    float currentDistance = 1500.0f;
    float spreadDistance = 0.0f;
    bool projectionDirty = true;
    bool orientationDirty = true;
    float appliedDistance = 0.0f;
    float focusDuration = 1.0f;
    int32_t focusState = FOCUS_IDLE;
    float focusProgress = 0.0f;
    StageObjectHandle focusedActor;
    StageObjectHandle fixedTarget;
};
