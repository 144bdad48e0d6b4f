/*
 * Builds what the stage editor shows about one actor: a store of editable numbers bound to the
 * live actor, and two text listings, one of its animation layers and one of its mounted props. The
 * store is filled from a table that pairs a name with a pointer to an ActorProperties member, so
 * one value class serves every row. The listings are snapshots, whereas a store value goes back to
 * the actor on each string read or write.
 */
#include "stage_editor/StageEditorActorInfo.h"

#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/ActorType.h"

namespace
{
// A FLOAT value that reads and writes one attribute of a live actor; the actor is held by handle so a
// deleted actor leaves the last value instead of a dangling field.
class ActorAttributeValue : public KeyValueFloat
{
  public:
    ActorAttributeValue(const char* name, SOActor* actor, float ActorProperties::*field)
        : KeyValueFloat(name), actor(actor), field(field)
    {
        // The actor is dereferenced unchecked here, so it must not be null; CreateAttributeStore
        // returns early for that case.
        value = actor->properties.*field;
    }
    String GetValueAsString() const override
    {
        if (SOActor* live = Live())
        {
            // Reading refreshes the cached number first, so a change made elsewhere shows up; the
            // cast is needed because the overridden method is const.
            const_cast<ActorAttributeValue*>(this)->value = live->properties.*field;
        }
        return KeyValueFloat::GetValueAsString();
    }
    void SetValueFromString(const char* text) override
    {
        // The base turns the text into value first, and only then is that number copied to the
        // actor; in the other order the actor would get the previous number.
        KeyValueFloat::SetValueFromString(text);
        if (SOActor* live = Live())
        {
            live->properties.*field = value;
        }
    }
    // A copy holds the number only.
    KeyValue* Clone() const override
    {
        KeyValueFloat* copy = new KeyValueFloat(GetName());
        copy->SetFlag(GetFlags(), true);
        copy->value = value;
        return copy;
    }

  private:
    SOActor* Live() const { return SOActor_From(actor.Get()); }

    StageObjectHandle actor;
    float ActorProperties::*field;
};

struct AttributeField
{
    const char* name;
    float ActorProperties::*field;
};

const AttributeField kAttributes[] = {
    {"mass", &ActorProperties::mass},
    {"gravity_multiplier", &ActorProperties::gravityMultiplier},
    {"turn_speed", &ActorProperties::turnSpeed},
    {"move_acceleration", &ActorProperties::moveAcceleration},
    {"max_move_speed", &ActorProperties::maxMoveSpeed},
    {"dampening_factor", &ActorProperties::dampeningFactor},
    {"restitution_coefficient", &ActorProperties::restitutionCoefficient},
    {"friction", &ActorProperties::friction},
    {"minimum_damage_threshold", &ActorProperties::minimumDamageThreshold},
    {"hit_points", &ActorProperties::hitPoints},
    {"max_hit_points", &ActorProperties::maxHitPoints},
};
} // namespace

namespace StageEditorActorInfo
{
ActorAttributeStore* CreateAttributeStore(SOActor* actor)
{
    if (actor == nullptr)
    {
        return nullptr;
    }
    ActorAttributeStore* store = new ActorAttributeStore();
    for (const AttributeField& attribute : kAttributes)
    {
        store->AddValue(new ActorAttributeValue(attribute.name, actor, attribute.field));
    }
    return store;
}

String AnimationStackText(const SOActor* actor)
{
    String text;
    if (actor == nullptr)
    {
        return text;
    }
    for (int i = 0; i < actor->animations.Count(); ++i)
    {
        const ActorAnimationPlayback& layer = actor->animations[i];
        const char* name = layer.entry != nullptr ? layer.entry->name.CStr() : "";
        text.AppendFormat("#%d '%s' %.1f/%.1f blend factor %.2f\n", i, name,
                          (double)layer.GetElapsedSeconds(), (double)layer.GetDuration(),
                          (double)layer.weight);
    }
    return text;
}

String PropsText(const SOActor* actor)
{
    String text;
    if (actor == nullptr)
    {
        return text;
    }
    for (int i = 0; i < actor->childActors.Count(); ++i)
    {
        const ActorPropMount* mount = actor->childActors[i];
        // Skipped mounts still use up their index: with mounts at 0 and 2 and null at 1, the lines
        // read #0 and #2, matching the positions in childActors.
        if (mount == nullptr)
        {
            continue;
        }
        const ActorType* type = mount->prop != nullptr ? mount->prop->GetActorType() : nullptr;
        text.AppendFormat("#%d '%s' '%s'\n", i, mount->id.CStr(), type != nullptr ? type->GetName() : "");
    }
    return text;
}
} // namespace StageEditorActorInfo
