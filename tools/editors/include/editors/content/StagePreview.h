// The small live 3D view of the content editors: a private stage (usually the actor type preview stage with
// one actor of the edited type at its centre) rendered through its main camera into two render targets of
// the preview's own and drawn into a UI component. The private stage is current only while one of the
// preview's operations runs; afterwards the framework core's stage is current again.
#pragma once

#include "cv/Vector3.h"
#include "world/StageObjectPool.h"

class ActorType;
class Screen;
class SOActor;
class SOCamera;
class Stage;
class UIComp;
struct cv_bitmap_t;
struct cv_event_t;

// The stage the actor-type editors show their type on.
extern const char* const kActorTypePreviewStage;

class StagePreview
{
  public:
    void Init();
    // Builds the preview on the stage file; the actor type may be null (the stage alone).
    void Create(const char* stageFile, ActorType* type, Screen* owner);
    // Rebuilds on the actor type preview stage; the camera survives only for the type already shown.
    void ShowActorType(ActorType* type);
    // Rebuilds a built preview with the same content, camera kept.
    void Reload();
    // Frees the private stage and the render targets; nothing when no stage is built.
    void Release();
    void Update(float dt);
    void DrawToComponent(UIComp* comp);
    // The current stage through the camera (the stage editor's camera view); builds no stage.
    void DrawStageThroughCamera(UIComp* comp, SOCamera* camera);
    void HandleInput(const cv_event_t* event);
    void PlayAnimation(const char* name);
    void RefreshProps();

    void EnsureRenderTargets(int width, int height);
    void PlaceCamera();
    void Render(Stage* target, int width, int height, float alpha, float scale);
    static void DrawImage(cv_bitmap_t* bitmap, float width, float height, float alpha);
    // Frees both render targets whether or not a stage is built.
    void ReleaseTargets();

    // The preview actor while it is still a live actor of the stage, else null.
    SOActor* GetLiveActor() const;
    // The point the camera looks at: the actor's bounding centre, or the stage centre.
    Vector3 GetTargetPoint() const;
    // Whether the stage is a preview's private stage (the player brain asks).
    static bool IsPreviewStage(const Stage* stage);
    // The stage the previews hand back to after each operation: the framework core's.
    static Stage* GetHomeStage();

    float distance = 100.0f;
    float target_distance = 100.0f;
    float yaw = 0.0f;
    float pitch = 0.25f;
    Vector3 pan;
    ActorType* actor_type = nullptr;
    Stage* stage = nullptr;
    SOActor* actor = nullptr;
    cv_bitmap_t* color_target = nullptr;
    cv_bitmap_t* depth_target = nullptr;
    Screen* owner = nullptr;
    bool paused = false;
    bool run_ai = false;
    bool dragging = false;
    UIComp* component = nullptr;

  private:
    struct Camera
    {
        float distance, target_distance, yaw, pitch;
        Vector3 pan;
    };
    Camera SaveCamera() const { return Camera{distance, target_distance, yaw, pitch, pan}; }
    void RestoreCamera(const Camera& c);
    void FreeStage();

    ActorHandle actorHandle;
};

// Fills the stage editor's camera view hooks and the player brain's preview stage test from StagePreview.
void StagePreview_InstallHooks();
