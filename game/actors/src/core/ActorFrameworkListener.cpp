/*
 * Turns stage events about plain stage objects into events for the active game listener, which
 * deals in SOActor and SOMarker. An event is dropped when no listener is active or an object is
 * not of the expected kind. Kills come in through a free function with the actor already typed, so
 * there only the listener is tested.
 */
#include "actors/core/ActorFrameworkListener.h"

#include "actors/core/SOActor.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "world/SOMarker.h"

namespace
{
// Asked for anew at each event, so a listener changed between two events gets the second one.
EmberlineListener* Active()
{
    return GetEmberlineCore().GetActiveListener();
}
} // namespace

void ActorFrameworkListener::OnActorCreated(StageObject* actor)
{
    EmberlineListener* listener = Active();
    if (listener != nullptr && SOActor_From(actor) != nullptr)
    {
        listener->OnActorCreated(SOActor_From(actor));
    }
}

void ActorFrameworkListener::OnActorGameStart(StageObject* actor)
{
    EmberlineListener* listener = Active();
    if (listener != nullptr && SOActor_From(actor) != nullptr)
    {
        listener->OnActorGameStart(SOActor_From(actor));
    }
}

void ActorFrameworkListener::OnActorEntersMarkerCollider(StageObject* marker, StageObject* actor)
{
    EmberlineListener* listener = Active();
    // Null for a null marker as well as for an object of another kind.
    SOMarker* m = dynamic_cast<SOMarker*>(marker);
    if (listener != nullptr && m != nullptr && SOActor_From(actor) != nullptr)
    {
        listener->OnActorEntersMarkerCollider(m, SOActor_From(actor));
    }
}

void ActorFrameworkListener::OnActorLeavesMarkerCollider(StageObject* marker, StageObject* actor)
{
    EmberlineListener* listener = Active();
    SOMarker* m = dynamic_cast<SOMarker*>(marker);
    if (listener != nullptr && m != nullptr && SOActor_From(actor) != nullptr)
    {
        listener->OnActorLeavesMarkerCollider(m, SOActor_From(actor));
    }
}

void Actors_InstallStageListener()
{
    // Static because the stage holds on to this address after the function returns.
    static ActorFrameworkListener listener;
    SetActiveStageListener(&listener);
}

void Actors_NotifyActorKilled(SOActor* actor)
{
    if (EmberlineListener* listener = Active())
    {
        listener->OnActorKilled(actor);
    }
}
