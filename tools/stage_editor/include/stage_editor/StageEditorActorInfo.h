// What the inspector's actor buttons show: an attribute store bound to an actor's live fields for the
// key-value store editor, and the texts of the animation stack and props popups.
#pragma once

#include "cv/KeyValueStore.h"
#include "cv/String.h"

class SOActor;

// A store to which the attribute values are added as they are made.
class ActorAttributeStore : public KeyValueStore
{
  public:
    void AddValue(KeyValue* value) { values.Add(value); }
};

namespace StageEditorActorInfo
{
// A new store (the caller owns it) of eleven FLOAT values bound to the actor's attributes "mass",
// "gravity_multiplier", "turn_speed", "move_acceleration", "max_move_speed", "dampening_factor",
// "restitution_coefficient", "friction", "minimum_damage_threshold", "hit_points" and "max_hit_points":
// reading a value reads the actor's field and setting it from text writes the field. Once the actor is
// gone the values keep what they last held. Null for a null actor.
ActorAttributeStore* CreateAttributeStore(SOActor* actor);
// "#%d '%s' %.1f/%.1f blend factor %.2f\n" per animation layer, oldest first.
String AnimationStackText(const SOActor* actor);
// "#%d '%s' '%s'\n" per prop: its id and the path its actor's type was loaded from.
String PropsText(const SOActor* actor);
} // namespace StageEditorActorInfo
