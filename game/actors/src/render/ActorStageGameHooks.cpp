// The visible actors of the stage's last drawn frame and their renderers' overlays, for the stage game.
#include "actors/render/ActorStageGameHooks.h"

#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "framework/FrameworkHooks.h"
#include "world/Stage.h"
#include "world/StageRenderer.h"

void Actors_InstallStageGameHooks()
{
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    actors.ForEachVisibleActor = [](Stage* stage, void (*visit)(SOActor*, void*), void* context)
    {
        // A stage never drawn has no renderer and no visible actors yet.
        StageRenderer* renderer = stage != nullptr ? stage->drawing.PeekRenderer() : nullptr;
        if (renderer == nullptr || visit == nullptr)
        {
            return;
        }
        const Array<StageObject*>& visible = renderer->GetVisibleObjects(SO_KIND_ACTOR);
        for (int i = 0; i < visible.Count(); ++i)
        {
            if (visible[i] != nullptr)
            {
                visit(static_cast<SOActor*>(visible[i]), context);
            }
        }
    };
    actors.DrawRendererOverlay = [](SOActor* actor)
    {
        ActorRenderer* renderer = actor != nullptr ? actor->GetRenderer() : nullptr;
        if (renderer != nullptr)
        {
            renderer->DrawOverlay(actor);
        }
    };
}
