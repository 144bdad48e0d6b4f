/*
 * Checks that an actor type listing certain behaviors also has the animations and events that make
 * them act. A table ties a behavior name to an animation and a command word, and the check walks
 * it, skipping rows whose behavior the type doesn't list and adding one sentence for each row that
 * isn't met. Nothing is stored between calls: the answer comes from the type as it stands.
 */
#include "actors/types/BehaviorNeeds.h"

#include "actors/core/AIBehavior.h"
#include "actors/types/ActorType.h"

namespace
{
// The command words come from the shipped monsters' animations that make these behaviours act.
const AIBehaviorNeed kNeeds[] = {
    {"MeleeAttack", "melee_attack", "melee_attack"},
    {"MeleeAttack", "melee_attack", "melee_attack_end"},
    {"ChargeAttack", "charge", "charge"},
    {"MonsterTeleport", "teleport_start", "teleport"},
    {"Dig", "dig_out", "dug_out"},
    {"TentacleAttack", "melee_attack", "tentacle_attack"},
    {"TentacleAttack", "melee_attack", "tentacle_attack_end"},
    {"TentacleAttack", "relocation_start", "relocate"},
    {"ExplodeOnContact", "trigger", "self_destruct"},
    {"Spawner", "spawn", "spawn_enemy"},
    {nullptr, nullptr, nullptr},
};

bool AnimationSends(const ActorTypeAnimation* animation, const char* word)
{
    for (const ActorTypeAnimationEvent* event : animation->events)
    {
        if (event->commandWordName.Equals(word))
        {
            return true;
        }
    }
    return false;
}

bool ListsBehavior(const ActorType& type, const char* name)
{
    for (const AIBehavior* behavior : type.properties.behaviors)
    {
        if (behavior->name.Equals(name))
        {
            return true;
        }
    }
    return false;
}
} // namespace

const AIBehaviorNeed* AIBehavior_GetNeeds()
{
    return kNeeds;
}

String ActorType_DescribeUnmetBehaviorNeeds(const ActorType& type)
{
    String text;
    // The all-null row ends the walk, so new rows belong above it. A behavior with two rows must
    // meet both: a MeleeAttack type sending 'melee_attack' but not 'melee_attack_end' still gets
    // one sentence.
    for (const AIBehaviorNeed* need = kNeeds; need->behavior != nullptr; ++need)
    {
        if (!ListsBehavior(type, need->behavior))
        {
            continue;
        }
        const ActorTypeAnimation* animation = type.FindAnimation(need->animation);
        if (animation != nullptr && AnimationSends(animation, need->commandWord))
        {
            continue;
        }
        if (!text.IsEmpty())
        {
            // Goes between sentences only, so an empty result means no listed behavior has an
            // unmet need.
            text.Append("\n");
        }
        text.AppendFormat("%s needs an animation '%s' whose event sends the command word '%s'.", need->behavior,
                          need->animation, need->commandWord);
    }
    return text;
}
