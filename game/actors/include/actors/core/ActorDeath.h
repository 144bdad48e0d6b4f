// The ends of an actor's life as the actor layer runs them: killing (the dying state with its message,
// brain call and listener call) and the finished death that gives the actor back to its stage's pool.
#pragma once

class SOActor;

// Children first; hit points to 0, "death_start" queued, dying state with progress 0, the brain's
// OnStartDying and the listener's OnActorKilled. Nothing for null or an actor already dying.
void Actors_KillActor(SOActor* actor);
// A finished death: the last messages, the brain's OnDeath, the renderer's OnActorRemoved, and the actor
// deleted from its stage (back to the pool). Nothing for null or an actor that is not dying.
void Actors_FinishDeath(SOActor* actor);
