// Renderers of actors: shared objects registered once by name, each drawing every actor of every type that
// names it. The base draws the blob shadow, the overlay text line and the editor preview.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/Vector3.h"

class ActorType;
class RenderQueue;
class SOActor;
struct StageMessage;
struct StageRenderContext;
struct cv_bitmap_t;
struct cv_font_t;

enum ActorRendererKind : int32_t
{
    ACTOR_RENDERER_KIND_MODEL = 1,
    ACTOR_RENDERER_KIND_SKINNED_MODEL = 2,
    ACTOR_RENDERER_KIND_BITMAP = 3,
    ACTOR_RENDERER_KIND_DEFAULT = 4,
};

// Per-actor data of a renderer that needs more than the actor holds; made by AttachActor, deleted by
// DetachActor.
class ActorRendererState
{
  public:
    virtual ~ActorRendererState() = default;
};

// One blob-shadow sprite as the base renderer puts it into the ground-level queue.
struct ActorShadowSprite
{
    cv_bitmap_t* bitmap = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
    float scale = 0.0f;
    float alpha = 0.0f;
};

class ActorRenderer
{
  public:
    ActorRenderer(const char* name, int32_t kind);
    virtual ~ActorRenderer();
    ActorRenderer(const ActorRenderer&) = delete;
    ActorRenderer& operator=(const ActorRenderer&) = delete;

    // While the engine assets load: nothing any kind needs yet.
    virtual void Preload() {}
    virtual float GetBoundingRadius(const SOActor* actor) const;
    // Full sizes along x, y and z.
    virtual Vector3 GetBoundingExtents(const SOActor* actor) const;
    virtual Vector3 GetBoundingCenter(const SOActor* actor) const;
    virtual void Update(SOActor* actor, float dt) { (void)actor, (void)dt; }
    virtual void DrawShadow(SOActor* actor, StageRenderContext* pass);
    virtual void Draw(SOActor* actor, StageRenderContext* pass) { DrawShadow(actor, pass); }
    virtual void DrawOverlay(SOActor* actor);
    virtual void UpdateModelTransform(SOActor* actor) { (void)actor; }
    virtual void UpdateLighting(SOActor* actor) { (void)actor; }
    // The pose UpdateLighting gives the actor, without the lighting and the skinned vertices.
    virtual void UpdatePose(SOActor* actor) { (void)actor; }
    virtual void OnMessage(SOActor* actor, const StageMessage& message) { (void)actor, (void)message; }
    virtual void AttachActor(SOActor* actor) { (void)actor; }
    virtual void DetachActor(SOActor* actor) { (void)actor; }
    virtual bool HasModel() const { return false; }
    virtual void DrawPreview(ActorType* type, bool drawCollider, float previewSize);
    virtual void OnActorRemoved(SOActor* actor) { (void)actor; }
    virtual bool IsDeathFinished(SOActor* actor) { return (void)actor, true; }

    // The base blob shadow of the actor; false when none is drawn.
    static bool ComputeBlobShadow(const SOActor* actor, ActorShadowSprite* sprite);
    // The preview text of a type file name: "/" becomes a blank and ".xml" goes.
    static String GetPreviewText(const char* typeName);
    // The ground-level render queue of a renderer pass; null when none is installed.
    static RenderQueue* GetGroundQueue(StageRenderContext* pass);

    String name;
    int32_t serial = 0;
    int32_t kind = ACTOR_RENDERER_KIND_DEFAULT;
};

// The renderers by name, in registration order; owns them.
class ActorRendererRegistry
{
  public:
    ActorRendererRegistry() = default;
    ~ActorRendererRegistry();
    ActorRendererRegistry(const ActorRendererRegistry&) = delete;
    ActorRendererRegistry& operator=(const ActorRendererRegistry&) = delete;

    static ActorRendererRegistry& Global();

    // Takes ownership and gives the renderer the next serial; duplicate names are kept (the first wins).
    void Register(ActorRenderer* renderer);
    // The first of that name (exact); otherwise "Unknown SOActor Renderer '%s'." and null.
    ActorRenderer* Find(const char* name) const;
    // Whether a renderer of that name is registered (no report).
    bool Has(const char* name) const;
    // The first registered renderer ("Default" after framework start), null when empty.
    ActorRenderer* GetDefault() const { return renderers.Count() > 0 ? renderers[0] : nullptr; }
    int GetCount() const { return renderers.Count(); }
    ActorRenderer* GetByIndex(int index) const;
    void Clear();

  private:
    Array<ActorRenderer*> renderers;
    int32_t nextSerial = 0;
};

// The renderer class of that name in RendererTable.cpp; the base class, with that name and kind, for names
// the table does not hold (they draw as "Default" does).
ActorRenderer* ActorRenderer_CreateFrameworkRenderer(const char* name, int32_t kind);

// What the renderers need of the stage's drawing and the framework that is not theirs: the ground-level
// render queue of a renderer pass (unset, no blob shadows) and the developer text font (unset, the
// framework's console font).
typedef RenderQueue* (*actor_ground_queue_lookup_t)(StageRenderContext* pass);
void ActorRenderer_SetGroundQueueLookup(actor_ground_queue_lookup_t lookup);
void ActorRenderer_SetDeveloperFont(cv_font_t* font);
