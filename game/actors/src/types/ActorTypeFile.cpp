// The actor type file: reading an XML database into an ActorType and writing one back.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/ActorsLog.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "content/ParticleEffect.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"

namespace
{
// Pi / 180. Angles are degrees in the XML and radians in memory for shadowAngle and
// spawnEffectAngleZ: 90 in the file becomes about 1.5708, and the writer divides by the same
// constant to get 90 back. The mount rotation angles of props are not converted in this code.
const float kDegreesToRadians = 0.017453292519943295f;
// Upper bound on the events ReadAnimations takes from one node, so the highest event number read
// is 63.
const int kMaximumEvents = 64;

// Both hooks stay null until ActorType_SetPhysicsMaterialLookup installs them. Without the first,
// types are read with no physics material; without the second, the writer leaves the material out.
actor_physics_material_find_t g_findMaterial = nullptr;
actor_physics_material_name_t g_materialName = nullptr;

// Only these three exact spellings count as true. Null, "True", "yes" or " 1" all give false, so
// callers that must tell "absent" from "false" test for null before calling.
bool ParseBool(const char* text)
{
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

// The fallback covers a missing attribute only. Text that is present but not numeric goes through
// atof and gives 0, so an empty mass is read as 0 and not as the default 100.
float ParseFloat(const char* text, float fallback)
{
    return text != nullptr ? (float)atof(text) : fallback;
}

// Attribute "value" of the node, null when the node or the attribute is missing.
const char* NodeValue(const DMArray* array, const char* node)
{
    return array != nullptr ? array->GetNodeValue(node, "value") : nullptr;
}

// An empty value means "no bitmap", the same as a missing one. An animation node can therefore
// clear a bitmap inherited from a template by giving an empty string.
cv_bitmap_t* LoadBitmapOrNull(const char* name)
{
    return name != nullptr && name[0] != '\0' ? CV_Graphics_LoadBitmap(name, 4) : nullptr;
}

const char* BitmapName(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->name != nullptr ? bitmap->name : nullptr;
}

// Every ".xml" of a name of at least four characters that ends in ".xml" becomes ".model".
String ModelFileName(const char* text)
{
    // The length test has to come first: it keeps text + length - 4 from pointing before the start
    // of a short name.
    size_t length = strlen(text);
    if (length < 4 || strcmp(text + length - 4, ".xml") != 0)
    {
        return String(text);
    }
    String result;
    const char* at = text;
    // Copies the text between matches and puts ".model" in place of each match, so "a.xml/b.xml"
    // gives "a.model/b.model". A name that does not end in ".xml" was returned untouched above,
    // even if it has ".xml" in the middle.
    while (const char* found = strstr(at, ".xml"))
    {
        result.Append(at, (int)(found - at));
        result.Append(".model");
        at = found + 4;
    }
    result.Append(at);
    return result;
}

// What an actor type whose model cannot be loaded is drawn with: plainly not the monster it stands for.
const char* const kModelStandIn = "models/props/cthulhu-statue.model";

// Returns null for a missing or empty name without asking the ModelManager. In ReadAnimations this
// lets an empty "model" value drop the model a template supplied.
Model* LoadModel(const char* name)
{
    if (name == nullptr || name[0] == '\0')
    {
        return nullptr;
    }
    String file = ModelFileName(name);
    return ModelManager::GetInstance()->GetModel(file.CStr());
}

const char* EffectName(const ParticleEffect* effect)
{
    return effect != nullptr ? effect->GetName().CStr() : nullptr;
}

ParticleEffect* LoadEffect(const char* name)
{
    return name != nullptr && name[0] != '\0' ? ParticleEffectManager::GetInstance()->GetEffect(name)
                                              : nullptr;
}

void SetNodeValue(DMArray* array, const char* node, const char* value)
{
    array->SetNodeValue(node, "value", value != nullptr ? value : "");
}

// "%g" keeps six significant digits and drops trailing zeros: 100.0f is written as "100" and
// 0.12345678f as "0.123457".
void SetNodeFloat(DMArray* array, const char* node, float value)
{
    array->SetNodeValueFormatted(node, "value", "%g", (double)value);
}

// Calls f(item) for each item of a comma-separated list whose length is at most maxLength.
template <class F> void ForEachListItem(const char* text, size_t maxLength, F f)
{
    // Items are passed on exactly as they stand between the commas: spaces are not trimmed, and
    // "a,,b" calls f with "a", "" and "b". An item longer than maxLength is skipped and the walk
    // goes on with the next one. The string f receives lives only for the duration of that call.
    if (text == nullptr || text[0] == '\0')
    {
        return;
    }
    const char* item = text;
    for (;;)
    {
        const char* end = strchr(item, ',');
        size_t length = end != nullptr ? (size_t)(end - item) : strlen(item);
        if (length <= maxLength)
        {
            String copy;
            copy.Assign(item, (int)length);
            f(copy.CStr());
        }
        if (end == nullptr)
        {
            return;
        }
        item = end + 1;
    }
}

// Fills one event from the node's flat keys, which carry the event's number: for n = 2 the bone is
// under "event_2_bone_id". Values that depend on the skeleton are left to
// ActorTypeAnimation::Resolve, which runs after all events of the entry are read.
void ReadEvent(ActorTypeAnimationEvent* e, const DMNode* node, int n)
{
    char key[64];
    // All keys are built in the one buffer, so each call overwrites the key before it. That is
    // fine because what is returned is the node's value and not the key. The longest key,
    // "event_63_spawn_effect_to_local_particle_system", has 46 characters and fits.
    auto value = [&](const char* suffix) -> const char*
    {
        snprintf(key, sizeof(key), "event_%d_%s", n, suffix);
        return node->GetValue(key);
    };
    e->triggerTime = ParseFloat(value("trigger_time"), 0.0f);
    e->id.Assign(value("id"));
    e->boneId.Assign(value("bone_id"));
    e->ignoreBoneOrientation = ParseBool(value("ignore_bone_orientation"));
    e->spawnEffectToLocalParticleSystem = ParseBool(value("spawn_effect_to_local_particle_system"));
    e->effect = LoadEffect(value("effect"));
    e->spawnEffectAngleZ = ParseFloat(value("spawn_effect_angle_z"), 0.0f) * kDegreesToRadians;
    e->spawnEffectOffset.x = ParseFloat(value("spawn_effect_offset_x"), 0.0f);
    e->spawnEffectOffset.y = ParseFloat(value("spawn_effect_offset_y"), 0.0f);
    e->spawnEffectOffset.z = ParseFloat(value("spawn_effect_offset_z"), 0.0f);
    const char* word = value("command_word");
    // Index 0 is treated as "no command". A missing or unknown word ends up with the name "null",
    // which the writer recognises and leaves out.
    uint16_t id = word != nullptr ? CommandWordTable::Global().FindIndex(word) : 0;
    e->commandWordName.Assign(id != 0 ? word : "null");
    e->message = StageMessage();
    e->message.command = id;
}

// Tolerance for deciding whether a value is worth writing. It is absolute, not relative to the
// size of the numbers.
bool Differs(float a, float b)
{
    return fabsf(a - b) >= 1e-6f;
}

// Compares the lists in order, so the same events in a different order count as different. The
// floats are compared exactly, which works because an inherited event and its template are both
// parsed from the same text. The bone index and the message are not compared, as both are derived
// from fields that are.
bool SameEvents(const ActorTypeAnimation& a, const ActorTypeAnimation& b)
{
    if (a.events.Count() != b.events.Count())
    {
        return false;
    }
    for (int i = 0; i < a.events.Count(); ++i)
    {
        const ActorTypeAnimationEvent& x = *a.events[i];
        const ActorTypeAnimationEvent& y = *b.events[i];
        if (x.triggerTime != y.triggerTime || !(x.id == y.id) || !(x.boneId == y.boneId) ||
            x.ignoreBoneOrientation != y.ignoreBoneOrientation ||
            x.spawnEffectToLocalParticleSystem != y.spawnEffectToLocalParticleSystem ||
            x.effect != y.effect || x.spawnEffectAngleZ != y.spawnEffectAngleZ ||
            x.spawnEffectOffset.x != y.spawnEffectOffset.x ||
            x.spawnEffectOffset.y != y.spawnEffectOffset.y ||
            x.spawnEffectOffset.z != y.spawnEffectOffset.z || !(x.commandWordName == y.commandWordName))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Has to be called before types are parsed: the lookup happens once in ReadAttributes, and a type
// read earlier keeps a null material.
void ActorType_SetPhysicsMaterialLookup(actor_physics_material_find_t find,
                                        actor_physics_material_name_t name)
{
    g_findMaterial = find;
    g_materialName = name;
}

// ---------------------------------------------------------------------------------------------------------

void ActorTypeAnimation::Resolve(const Model* typeModel)
{
    // Works out everything about an entry that depends on other resources: its length, and the
    // bone and command of each event. It starts from zero each time, so it can be run again after
    // a later node has changed the entry, as happens when a type's own values are laid over a
    // template's.
    length = 0.0f;
    // An entry with its own model is bound to that model's skeleton; the type's model serves only
    // entries without one.
    const Model* source = model != nullptr ? model : typeModel;
    Skeleton* skeleton = source != nullptr ? source->skeleton : nullptr;
    if (skeletonAnimation != nullptr)
    {
        if (skeleton != nullptr)
        {
            skeletonAnimation->BindToSkeleton(skeleton);
        }
        length = skeletonAnimation->duration;
    }
    // A bitmap sequence's own length wins over the skeletal one when an entry has both.
    const cv_bitmap_t* sequence = bitmapSequenceA != nullptr ? bitmapSequenceA : bitmapSequenceB;
    // 24 frames at 12 frames per second give 2 seconds. The frame rate test guards the division.
    // Sequence B is looked at only when there is no A; an A without frames does not fall through
    // to B.
    if (sequence != nullptr && sequence->frame_count > 0 && sequence->frame_rate > 0.0f)
    {
        length = (float)sequence->frame_count / sequence->frame_rate;
    }
    for (ActorTypeAnimationEvent* e : events)
    {
        const char* word = e->commandWordName.IsEmpty() ? "null" : e->commandWordName.CStr();
        e->message = StageMessage();
        e->message.command = CommandWordTable::Global().FindIndex(word);
        // -1 stands for "no bone": the event names none, or there is no skeleton to look it up in.
        // The index belongs to the skeleton chosen above, so it has to be looked up again if the
        // entry's model changes.
        e->boneIndex =
            skeleton != nullptr && !e->boneId.IsEmpty() ? skeleton->GetBoneIndexByName(e->boneId.CStr()) : -1;
    }
    // The forced length is a last resort and does not override a length found above. It takes
    // effect only for an entry whose animation and bitmap sequences give no duration.
    if (fabsf(length) < 1e-6f)
    {
        length = forcedLength;
    }
}

// ---------------------------------------------------------------------------------------------------------

String ActorType::GetDefaultDisplayName() const
{
    // Builds a readable name from the file name: "monsters/deep-one.xml" loses its folder to give
    // "deep-one.xml", then its extension to give "deep-one", then becomes "deep one" and finally
    // "Deep One". The writer calls this too, to decide whether a display name needs storing, so a
    // change here alters which names are written.
    const char* path = name.CStr();
    const char* slash = strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    String text;
    const char* at = base;
    while (const char* found = strstr(at, ".xml"))
    {
        text.Append(at, (int)(found - at));
        at = found + 4;
    }
    text.Append(at);
    for (int i = 0; i < text.Length(); ++i)
    {
        if (text[i] == '-')
        {
            // Rebuilds the text with a space in place of the dash at i. The length stays the same,
            // so the loop index remains valid.
            text = String::Format("%.*s %s", i, text.CStr(), text.CStr() + i + 1);
        }
    }
    String result;
    int length = text.Length();
    // Trims white space at the end only. If nothing is left, as for a file called just ".xml", the
    // type is called "Unnamed".
    while (length > 0 && strchr(" \t\r\n", text[length - 1]) != nullptr)
    {
        --length;
    }
    if (length == 0)
    {
        return String("Unnamed");
    }
    bool wordStart = true;
    for (int i = 0; i < length; ++i)
    {
        char c = text[i];
        if (wordStart && c >= 'a' && c <= 'z')
        {
            c = (char)(c - 'a' + 'A');
        }
        // Only a space starts a new word, so "deep_one" becomes "Deep_one". Letters that are not
        // at a word start keep their case.
        wordStart = c == ' ';
        result.Append(&c, 1);
    }
    return result;
}

void ActorType::ReadAttributes(ActorProperties* p, const DMArray* array, const char* path)
{
    // Fills the properties from the ATTRIBUTES array. Each number here has its own default, used
    // when its node is missing; WriteAttributes writes these numbers unconditionally, so a default
    // changed here affects only files that lack the node.
    p->flags = ParseActorFlags(NodeValue(array, "initial_flags"));
    const char* material = NodeValue(array, "physics_material");
    p->physicsMaterial =
        material != nullptr && g_findMaterial != nullptr ? g_findMaterial(material) : nullptr;
    p->mass = ParseFloat(NodeValue(array, "mass"), 100.0f);
    p->gravityMultiplier = ParseFloat(NodeValue(array, "gravity_multiplier"), 1.0f);
    p->turnSpeed = ParseFloat(NodeValue(array, "turn_speed"), 1.0f);
    p->moveAcceleration = ParseFloat(NodeValue(array, "move_acceleration"), 200.0f);
    p->maxMoveSpeed = ParseFloat(NodeValue(array, "max_move_speed"), 1.0f);
    p->dampeningFactor = ParseFloat(NodeValue(array, "dampening_factor"), 0.0f);
    p->restitutionCoefficient = ParseFloat(NodeValue(array, "restitution_coefficient"), 0.5f);
    p->friction = ParseFloat(NodeValue(array, "friction"), 0.2f);
    p->minimumDamageThreshold = ParseFloat(NodeValue(array, "minimum_damage_threshold"), 0.0f);
    p->aggroRadius = ParseFloat(NodeValue(array, "aggro_radius"), 128.0f);
    p->friendAvoidanceRadius = ParseFloat(NodeValue(array, "friend_avoidance_radius"), 10.0f);
    p->initialScale = ParseFloat(NodeValue(array, "initial_scale"), 1.0f);
    p->damage = ParseFloat(NodeValue(array, "damage"), 0.0f);
    p->range = ParseFloat(NodeValue(array, "range"), 400.0f);
    p->maxHitPoints = ParseFloat(NodeValue(array, "max_hit_points"), 100.0f);
    // Current hit points are not a value of the file: a type starts at its maximum. This must come
    // after maxHitPoints is read.
    p->hitPoints = p->maxHitPoints;

    const char* groupName = NodeValue(array, "friend_group");
    FriendGroup* group = FindFriendGroup(groupName);
    // A missing or misspelt group falls back to the first registered one, with a message. When no
    // groups are registered at all, the type is left with a null group, which WriteAttributes
    // checks for.
    if (group == nullptr && GetNumberOfFriendGroups() > 0)
    {
        group = GetFriendGroupByIndex(0);
        ActorsDeveloperPrint("Unknown friend group '%s' for '%s'. Using default group '%s' instead.",
                             groupName != nullptr ? groupName : "", path != nullptr ? path : "",
                             group->name.CStr());
    }
    p->friendGroup.Set(group);
    p->effectOnDeath = LoadEffect(NodeValue(array, "effect_on_death"));
    // White and opaque when there is no colour node. A node that gives only some channels gets 1
    // for the others, so r="0.5" alone yields (0.5, 1, 1, 1).
    p->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    if (const DMNode* color = array != nullptr ? array->GetNode("color") : nullptr)
    {
        p->color.r = ParseFloat(color->GetValue("r"), 1.0f);
        p->color.g = ParseFloat(color->GetValue("g"), 1.0f);
        p->color.b = ParseFloat(color->GetValue("b"), 1.0f);
        p->color.a = ParseFloat(color->GetValue("a"), 1.0f);
    }
}

void ActorType::WriteAttributes(const ActorProperties& p, DMArray* array)
{
    // Flags, material, friend group and death effect are written only when set. The numbers always
    // are, even when they equal the defaults of ReadAttributes; ApplyChanges then keeps unchanged
    // ones out of an existing file.
    if (p.flags != 0)
    {
        SetNodeValue(array, "initial_flags", FormatActorFlags(p.flags).CStr());
    }
    if (p.physicsMaterial != nullptr && g_materialName != nullptr)
    {
        SetNodeValue(array, "physics_material", g_materialName(p.physicsMaterial));
    }
    SetNodeFloat(array, "mass", p.mass);
    SetNodeFloat(array, "gravity_multiplier", p.gravityMultiplier);
    SetNodeFloat(array, "turn_speed", p.turnSpeed);
    SetNodeFloat(array, "move_acceleration", p.moveAcceleration);
    SetNodeFloat(array, "max_move_speed", p.maxMoveSpeed);
    SetNodeFloat(array, "dampening_factor", p.dampeningFactor);
    SetNodeFloat(array, "restitution_coefficient", p.restitutionCoefficient);
    SetNodeFloat(array, "friction", p.friction);
    SetNodeFloat(array, "minimum_damage_threshold", p.minimumDamageThreshold);
    SetNodeFloat(array, "aggro_radius", p.aggroRadius);
    SetNodeFloat(array, "friend_avoidance_radius", p.friendAvoidanceRadius);
    SetNodeFloat(array, "initial_scale", p.initialScale);
    SetNodeFloat(array, "damage", p.damage);
    SetNodeFloat(array, "range", p.range);
    SetNodeFloat(array, "max_hit_points", p.maxHitPoints);
    if (p.friendGroup.group != nullptr)
    {
        SetNodeValue(array, "friend_group", p.friendGroup.group->name.CStr());
    }
    if (p.effectOnDeath != nullptr)
    {
        SetNodeValue(array, "effect_on_death", EffectName(p.effectOnDeath));
    }
    DMNode* color = array->GetOrCreateNode("color");
    color->SetValueFormatted("r", "%g", (double)p.color.r);
    color->SetValueFormatted("g", "%g", (double)p.color.g);
    color->SetValueFormatted("b", "%g", (double)p.color.b);
    color->SetValueFormatted("a", "%g", (double)p.color.a);
}

void ActorType::ReadAnimations(Array<ActorTypeAnimation*>* list, const DMArray* array) const
{
    // A null array is an ordinary case: a template that cannot be found, or one without
    // animations, adds nothing to the list.
    if (array == nullptr)
    {
        return;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = array->GetNodeByIndex(i);
        const char* id = node->GetId() != nullptr ? node->GetId() : "";
        ActorTypeAnimation* entry = nullptr;
        // Entries are matched by name, and this is what makes templates work. If a template sets
        // "idle" to playback speed 1 and the type's own "idle" node gives only a playback speed of
        // 2, the second call finds the same entry, changes that one value and keeps the rest. Two
        // nodes with the same id in one array merge in the same way.
        for (ActorTypeAnimation* a : *list)
        {
            if (a->name.Equals(id))
            {
                entry = a;
                break;
            }
        }
        if (entry == nullptr)
        {
            entry = new ActorTypeAnimation();
            entry->name.Assign(id);
            list->Add(entry);
        }
        const char* v = nullptr;
        // From here on a key that is absent leaves the entry as it was, whether that is a
        // template's value or the default of a new entry. Tests for null are therefore not the
        // same as tests for empty: a value that is present but empty still overrides.
        if ((v = node->GetValue("category")) != nullptr)
        {
            entry->category.Assign(v);
        }
        if ((v = node->GetValue("model")) != nullptr)
        {
            // The entry may already hold a model from a template. It is released before the
            // pointer is overwritten, since nothing else in the entry remembers it.
            if (entry->model != nullptr)
            {
                ModelManager::GetInstance()->ReleaseModel(entry->model);
            }
            entry->model = LoadModel(v);
        }
        if ((v = node->GetValue("skeleton_animation")) != nullptr)
        {
            SkeletonAnimation::Delete(entry->skeletonAnimation);
            entry->skeletonAnimation = v[0] != '\0' ? SkeletonAnimation::LoadFromFile(v) : nullptr;
        }
        if ((v = node->GetValue("bone_group_id")) != nullptr)
        {
            entry->boneGroupId.Assign(v);
        }
        if ((v = node->GetValue("wrap_mode")) != nullptr)
        {
            entry->wrapMode = SkeletonAnimation::WrapModeFromString(v);
        }
        if ((v = node->GetValue("tags")) != nullptr)
        {
            entry->tags.Parse(v);
        }
        if ((v = node->GetValue("switch_model_on_animation_start")) != nullptr)
        {
            entry->switchModel = ParseBool(v);
        }
        if ((v = node->GetValue("play_on_create")) != nullptr)
        {
            entry->playOnCreate = ParseBool(v);
        }
        // The current value is passed as the fallback, so a missing key keeps the inherited
        // number. The other numbers below work the same way.
        entry->playOnCreateDelay =
            ParseFloat(node->GetValue("play_on_create_delay"), entry->playOnCreateDelay);
        if ((v = node->GetValue("pause_at_end")) != nullptr)
        {
            entry->pauseAtEnd = ParseBool(v);
        }
        if ((v = node->GetValue("start_playing_at_random_time_key")) != nullptr)
        {
            entry->randomStart = ParseBool(v);
        }
        if ((v = node->GetValue("animation_controller")) != nullptr)
        {
            // An unknown name is reported and the entry plays without a controller.
            entry->controllerName.Assign(v);
            // The name is kept next to the looked-up controller. The writer saves the name, so an
            // unknown controller is still written back.
            entry->controller = ActorAnimationControllerRegistry::Global().Find(v);
        }
        if ((v = node->GetValue("bm_sequence_a")) != nullptr)
        {
            if (entry->bitmapSequenceA != nullptr)
            {
                CV_Graphics_ReleaseBitmap(entry->bitmapSequenceA);
            }
            entry->bitmapSequenceA = LoadBitmapOrNull(v);
        }
        if ((v = node->GetValue("bm_sequence_b")) != nullptr)
        {
            if (entry->bitmapSequenceB != nullptr)
            {
                CV_Graphics_ReleaseBitmap(entry->bitmapSequenceB);
            }
            entry->bitmapSequenceB = LoadBitmapOrNull(v);
        }
        entry->forcedLength =
            ParseFloat(node->GetValue("forced_animation_length_in_seconds"), entry->forcedLength);
        entry->playbackSpeed = ParseFloat(node->GetValue("playback_speed"), entry->playbackSpeed);
        entry->fadeInDuration = ParseFloat(node->GetValue("fade_in_duration"), entry->fadeInDuration);
        entry->fadeOutDuration = ParseFloat(node->GetValue("fade_out_duration"), entry->fadeOutDuration);

        char key[64];
        // Events are numbered from 0 without gaps, and the trigger time is the key that proves an
        // event exists. Numbers 0, 1 and 3 give two events, because reading stops at the missing
        // 2.
        for (int n = 0; n < kMaximumEvents; ++n)
        {
            snprintf(key, sizeof(key), "event_%d_trigger_time", n);
            if (node->GetValue(key) == nullptr)
            {
                break;
            }
            // Event lists are replaced, not merged. The first event of this node discards all
            // those inherited from a template; a node without event 0 keeps them.
            if (n == 0)
            {
                entry->ClearEvents();
            }
            ActorTypeAnimationEvent* e = new ActorTypeAnimationEvent();
            ReadEvent(e, node, n);
            entry->events.Add(e);
        }
        // Has to be last, when the model, animation, sequences and events of the node are all in
        // place. It also needs the type's own model, which is why Parse loads that before it reads
        // animations.
        entry->Resolve(model);
    }
}

// Replaces the content of the type with that of the database. It can run on a type that already
// holds content, so each section clears its old state before filling it. The order of the sections
// matters: the model comes before animations and the collider, which both use it.
void ActorType::Parse(DMDatabase* database)
{
    // 1. Properties back to their reset values.
    DestroyBehaviors();
    properties.ResetValues();
    const char* path = name.CStr();
    // Reports of what this file names (models, behaviours, bitmaps) say which copy of it asked: the mod's or
    // the game's.
    String readFrom = FindFileInSearchPaths(path);
    // Lasts until Parse returns, so reports from all the loading below carry this file's name. It
    // is declared after readFrom and is therefore destroyed before it, which keeps the text it was
    // given alive for as long as the scope.
    ReportContextScope reading(readFrom.IsEmpty() ? path : readFrom.CStr());
    const DMArray* info = database->GetArray("INFO");
    const DMArray* attributes = database->GetArray("ATTRIBUTES");
    const DMArray* rendering = database->GetArray("RENDERER_PARAMETERS");
    const DMArray* aiParameters = database->GetArray("AI_PARAMETERS");
    // These four arrays are required, and WriteToDatabaseNamed creates them even when they have
    // little to hold. AI_BEHAVIORS, CUSTOM_KEY_VALUES, ANIMATIONS and PROPS may be missing.
    if (info == nullptr || attributes == nullptr || rendering == nullptr || aiParameters == nullptr)
    {
        ActorsReport(1, "ActorType file '%s' is not valid (arrays missing).", path);
        ForgetContent();
        return;
    }

    // 3. Name, use and tags. A direct load counts as one use; a load under uses keeps them.
    displayName = GetDefaultDisplayName();
    {
        // The test and the assignment are two steps, so the registry's lock is held across both.
        // Otherwise a use counted between them by a holder of the lock would be overwritten.
        ActorTypeRegistry::Global().Lock();
        useCount = useCount.load() < 1 ? 1 : useCount.load();
        ActorTypeRegistry::Global().Unlock();
    }
    // The name from the file replaces the default derived from the path, which has to be set first
    // for files that give none.
    if (const char* text = NodeValue(info, "name"))
    {
        displayName.Assign(text);
    }
    tags.Clear();
    tags.Parse(NodeValue(info, "tags"));

    // 4. Brain.
    ActorAIRegistry& brains = ActorAIRegistry::Global();
    const char* aiName = aiParameters->GetValue("ai");
    ActorAI* prototype = aiName != nullptr ? brains.Find(aiName) : nullptr;
    // Covers both a file without an "ai" value and one naming a brain that is not registered. If
    // there is no default either, the type has no brain and ai stays null.
    if (prototype == nullptr)
    {
        prototype = brains.GetDefault();
    }
    delete ai;
    // Each type owns a clone, for the same reason as with the behaviours below: the parameters
    // read next must not end up in the shared prototype. The brain is told about the type only
    // after its parameters are filled in.
    ai = prototype != nullptr ? prototype->Clone() : nullptr;
    if (ai != nullptr)
    {
        ai->parameters.ReadFromArray(aiParameters);
        ai->OnActorTypeLoaded(this);
    }

    // 5. Behaviours.
    if (const DMArray* behaviors = database->GetArray("AI_BEHAVIORS"))
    {
        for (int i = 0; i < behaviors->GetNumberOfNodes(); ++i)
        {
            const DMNode* node = behaviors->GetNodeByIndex(i);
            AIBehavior* behaviorPrototype = AIBehaviorRegistry::Global().Find(node->GetId());
            if (behaviorPrototype == nullptr)
            {
                ActorsDeveloperPrint("Skipping Unknown AI Behavior '%s' in '%s'",
                                     node->GetId() != nullptr ? node->GetId() : "", path);
                continue;
            }
            // The file's key values go into this type's own copy: read into the shared prototype they would
            // become the defaults of every type loaded later (one monster's bite, every monster's).
            AIBehavior* clone = behaviorPrototype->Clone();
            if (clone != nullptr)
            {
                clone->parameters.ReadFromNode(node);
                properties.behaviors.Add(clone);
            }
            behaviorPrototype->OnAddedToActorType(this, node);
        }
    }

    // 6, 7. Attributes and custom key values.
    ReadAttributes(&properties, attributes, path);
    // The store is replaced as a whole, so no key from an earlier parse survives, and it exists
    // even when the file has no custom values.
    delete properties.customKeyValues;
    properties.customKeyValues = new KeyValueStore();
    if (const DMArray* custom = database->GetArray("CUSTOM_KEY_VALUES"))
    {
        properties.customKeyValues->ReadFromArray(custom);
    }

    // 8. Renderer and its parameters.
    ActorRendererRegistry& renderers = ActorRendererRegistry::Global();
    const char* rendererName = NodeValue(rendering, "renderer");
    // A missing name means "Default" and is not reported; only a name that is given but unknown
    // is. The renderer can still be null if "Default" is not registered, which the writer allows
    // for.
    renderer = renderers.Find(rendererName != nullptr ? rendererName : "Default");
    if (renderer == nullptr && rendererName != nullptr)
    {
        ActorsReport(1, "Unknown ActorRenderer '%s' for '%s'. Reverting to 'Default'", rendererName, path);
        renderer = renderers.Find("Default");
    }
    // Old props and rendering values go before new ones are assigned over the same fields.
    DestroyProps();
    ResetRenderingParameters();
    shadowBitmap = LoadBitmapOrNull(NodeValue(rendering, "bm_shadow"));
    shadowAngle = ParseFloat(NodeValue(rendering, "shadow_angle"), 0.0f) * kDegreesToRadians;
    shadowScale = ParseFloat(NodeValue(rendering, "shadow_scale"), 1.0f);
    shadowAlpha = ParseFloat(NodeValue(rendering, "shadow_alpha"), 1.0f);
    const char* blend = NodeValue(rendering, "blend_mode");
    blendMode = blend != nullptr ? CV_BlendModeFromString(blend) : CV_BLEND_MODE_NORMAL;
    renderScale = ParseFloat(NodeValue(rendering, "render_scale"), 1.0f);
    const char* v = nullptr;
    // The three switches are assigned only when the file mentions them, so otherwise the values
    // set by ResetRenderingParameters hold. The writer relies on those values when it leaves a
    // switch out.
    if ((v = NodeValue(rendering, "casts_shadow")) != nullptr)
    {
        castsShadow = ParseBool(v);
    }
    if ((v = NodeValue(rendering, "receives_shadow")) != nullptr)
    {
        receivesShadow = ParseBool(v);
    }
    if ((v = NodeValue(rendering, "has_reflection")) != nullptr)
    {
        hasReflection = ParseBool(v);
    }
    model = LoadModel(NodeValue(rendering, "model"));
    if (model != nullptr && model->surfaces.Count() == 0)
    {
        // The loader has named the model (and this file): the actors are drawn with a stand-in meanwhile.
        modelStandIn = ModelManager::GetInstance()->GetModel(kModelStandIn);
    }
    initialBitmapA = LoadBitmapOrNull(NodeValue(rendering, "initial_bitmap_a"));
    initialBitmapB = LoadBitmapOrNull(NodeValue(rendering, "initial_bitmap_b"));

    // 9. Animations: the templates' first, then the type's own over them.
    DestroyAnimations();
    if (const DMArray* own = database->GetArray("ANIMATIONS"))
    {
        templates.Assign(own->GetValue("templates"));
        // Templates are applied in list order, so with "a.xml,b.xml" a value given in both comes
        // from b.xml. The type's own nodes are read last and win over all of them.
        ForEachListItem(templates.CStr(), 1022,
                        [&](const char* item) {
                            ReadAnimations(&animations,
                                           DataManager::GetFrameworkInstance()->GetArray(item, "ANIMATIONS"));
                        });
        ReadAnimations(&animations, own);
    }

    // 10. Props; without them the collider keeps its reset values.
    const DMArray* propArray = database->GetArray("PROPS");
    if (propArray == nullptr)
    {
        return;
    }
    for (int i = 0; i < propArray->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = propArray->GetNodeByIndex(i);
        ActorTypeProp* prop = new ActorTypeProp();
        prop->id.Assign(node->GetId());
        prop->boneId.Assign(node->GetValue("bone_id"));
        const char* propType = node->GetValue("actor_type");
        // A type already in use (this one included) is not loaded again, so prop cycles end.
        if (propType != nullptr && propType[0] != '\0')
        {
            prop->actorType = ActorTypeRegistry::Global().GetActorType(propType, true);
        }
        prop->mountScale = ParseFloat(node->GetValue("mount_scale"), 1.0f);
        prop->mountOffset.x = ParseFloat(node->GetValue("mount_offset_x"), 0.0f);
        prop->mountOffset.y = ParseFloat(node->GetValue("mount_offset_y"), 0.0f);
        prop->mountOffset.z = ParseFloat(node->GetValue("mount_offset_z"), 0.0f);
        prop->mountRotation.x = ParseFloat(node->GetValue("mount_rotation_angles_x"), 0.0f);
        prop->mountRotation.y = ParseFloat(node->GetValue("mount_rotation_angles_y"), 0.0f);
        prop->mountRotation.z = ParseFloat(node->GetValue("mount_rotation_angles_z"), 0.0f);
        // The matrix is derived from scale, offset and rotation, so it is computed once all three
        // are read and has to be computed again whenever one of them changes.
        prop->ComputeMountMatrix();
        props.Add(prop);
    }

    // 11. Collider.
    collider.Read(path, model, database);
}

DMDatabase* ActorType::WriteToDatabase()
{
    // Writes under the type's own name, which releases any database the manager holds under that
    // name. A caller that needs to keep such a database must write with WriteToDatabaseNamed under
    // another name.
    return WriteToDatabaseNamed(name.CStr());
}

DMDatabase* ActorType::WriteToDatabaseNamed(const char* databaseName)
{
    DataManager* manager = DataManager::GetFrameworkInstance();
    // Any database already registered under this name is released first, so the new one starts
    // blank. Pointers to the earlier one must not be used after this call. The result is
    // registered with the manager, and SaveTo and SaveToFile hand it back with ReleaseDatabase.
    manager->ReleaseDatabaseByName(databaseName);
    DMDatabase* database = manager->CreateDatabase(databaseName);
    if (database == nullptr)
    {
        return nullptr;
    }

    DMArray* info = database->CreateArray("INFO");
    SetNodeValue(info, "version", "1");
    String defaultName = GetDefaultDisplayName();
    // A name equal to the one derived from the path is left out: Parse derives it again. For
    // "deep-one.xml" the name "Deep One" is not written, while "Deep One Elder" is.
    if (!displayName.IsEmpty() && !displayName.Equals(defaultName.CStr()))
    {
        SetNodeValue(info, "name", displayName.CStr());
    }
    String tagText = tags.Format();
    if (!tagText.IsEmpty())
    {
        SetNodeValue(info, "tags", tagText.CStr());
    }

    WriteAttributes(properties, database->CreateArray("ATTRIBUTES"));
    if (properties.customKeyValues != nullptr)
    {
        properties.customKeyValues->WriteToArray(database->CreateArray("CUSTOM_KEY_VALUES"));
    }
    // Created even without a brain, because Parse rejects a file that lacks this array.
    DMArray* aiArray = database->CreateArray("AI_PARAMETERS");
    if (ai != nullptr)
    {
        aiArray->SetValue("ai", ai->name.CStr());
        ai->parameters.WriteToArray(aiArray);
    }
    DMArray* behaviorArray = database->CreateArray("AI_BEHAVIORS");
    for (AIBehavior* behavior : properties.behaviors)
    {
        DMNode* node = behaviorArray->AddNode();
        node->AppendValue("id", behavior->name.CStr());
        behavior->parameters.WriteToNode(node);
    }

    // Animations: only what differs from the template entry of the same name, or from a new entry.
    DMArray* animationArray = database->CreateArray("ANIMATIONS");
    if (!templates.IsEmpty())
    {
        animationArray->SetValue("templates", templates.CStr());
    }
    // The type's own list holds template and own values already merged, so the templates are read
    // again into a separate list to find out which values came from them. These entries are
    // temporary and are deleted below.
    Array<ActorTypeAnimation*> templateEntries;
    ForEachListItem(templates.CStr(), 1022,
                    [&](const char* item)
                    { ReadAnimations(&templateEntries, manager->GetArray(item, "ANIMATIONS")); });
    // A new entry holds the defaults. It is the base for animations that no template has, so the
    // same comparisons work for both cases.
    ActorTypeAnimation fresh;
    for (const ActorTypeAnimation* a : animations)
    {
        const ActorTypeAnimation* base = &fresh;
        for (const ActorTypeAnimation* t : templateEntries)
        {
            if (t->name.Equals(a->name.CStr()))
            {
                base = t;
                break;
            }
        }
        DMNode* node = animationArray->GetOrCreateNode(a->name.CStr());
        auto setText = [&](const char* key, const String& value, const String& baseValue)
        {
            // An empty text is not written: on reading, a missing key keeps what the base has.
            if (!value.IsEmpty() && !value.Equals(baseValue.CStr()))
            {
                node->SetValue(key, value.CStr());
            }
        };
        // Resources are compared by file name and not by pointer, since the template entries were
        // loaded separately from the type's own.
        auto setName = [&](const char* key, const char* value, const char* baseValue)
        {
            if (value != nullptr && (baseValue == nullptr || strcmp(value, baseValue) != 0))
            {
                node->SetValue(key, value);
            }
        };
        auto setBool = [&](const char* key, bool value, bool baseValue)
        {
            if (value != baseValue)
            {
                node->SetValue(key, value ? "true" : "false");
            }
        };
        setText("category", a->category, base->category);
        setText("animation_controller", a->controllerName, base->controllerName);
        setName("skeleton_animation",
                a->skeletonAnimation != nullptr ? a->skeletonAnimation->fileName.CStr() : nullptr,
                base->skeletonAnimation != nullptr ? base->skeletonAnimation->fileName.CStr() : nullptr);
        // Unlike the other values this one is not compared with the base, so a bone group is
        // written even when the template has the same one. Such an entry always keeps its node.
        if (!a->boneGroupId.IsEmpty())
        {
            node->SetValue("bone_group_id", a->boneGroupId.CStr());
        }
        setName("model", a->model != nullptr ? a->model->name.CStr() : nullptr,
                base->model != nullptr ? base->model->name.CStr() : nullptr);
        setName("bm_sequence_a", BitmapName(a->bitmapSequenceA), BitmapName(base->bitmapSequenceA));
        setName("bm_sequence_b", BitmapName(a->bitmapSequenceB), BitmapName(base->bitmapSequenceB));
        if (Differs(a->playbackSpeed, base->playbackSpeed))
        {
            node->SetValueFormatted("playback_speed", "%g", (double)a->playbackSpeed);
        }
        if (Differs(a->fadeInDuration, base->fadeInDuration))
        {
            node->SetValueFormatted("fade_in_duration", "%g", (double)a->fadeInDuration);
        }
        if (Differs(a->fadeOutDuration, base->fadeOutDuration))
        {
            node->SetValueFormatted("fade_out_duration", "%g", (double)a->fadeOutDuration);
        }
        if (a->wrapMode != base->wrapMode)
        {
            node->SetValue("wrap_mode", SkeletonAnimation::WrapModeToString(a->wrapMode));
        }
        String tagList = a->tags.Format();
        String baseTags = base->tags.Format();
        if (!tagList.IsEmpty() && !tagList.Equals(baseTags.CStr()))
        {
            node->SetValue("tags", tagList.CStr());
        }
        setBool("switch_model_on_animation_start", a->switchModel, base->switchModel);
        setBool("play_on_create", a->playOnCreate, base->playOnCreate);
        setBool("pause_at_end", a->pauseAtEnd, base->pauseAtEnd);
        setBool("start_playing_at_random_time_key", a->randomStart, base->randomStart);
        if (a->playOnCreateDelay != base->playOnCreateDelay)
        {
            node->SetValueFormatted("play_on_create_delay", "%g", (double)a->playOnCreateDelay);
        }
        if (a->forcedLength != base->forcedLength)
        {
            node->SetValueFormatted("forced_animation_length_in_seconds", "%.2f", (double)a->forcedLength);
        }
        char key[64];
        // Events the template already has stay with the template.
        int eventCount = SameEvents(*a, *base) ? 0 : a->events.Count();
        for (int i = 0; i < eventCount; ++i)
        {
            const ActorTypeAnimationEvent* e = a->events[i];
            // Returns the shared buffer, so a key is valid only until the next call. Each key here
            // is used up by the statement that builds it.
            auto k = [&](const char* suffix)
            {
                snprintf(key, sizeof(key), "event_%d_%s", i, suffix);
                return key;
            };
            node->SetValueFormatted(k("trigger_time"), "%g", (double)e->triggerTime);
            if (!e->id.IsEmpty())
            {
                node->SetValue(k("id"), e->id.CStr());
            }
            if (!e->boneId.IsEmpty())
            {
                node->SetValue(k("bone_id"), e->boneId.CStr());
            }
            if (e->ignoreBoneOrientation)
            {
                node->SetValue(k("ignore_bone_orientation"), "true");
            }
            if (e->spawnEffectToLocalParticleSystem)
            {
                node->SetValue(k("spawn_effect_to_local_particle_system"), "true");
            }
            if (e->effect != nullptr)
            {
                node->SetValue(k("effect"), EffectName(e->effect));
            }
            // Angle and offsets near zero are left out, as ReadEvent takes 0 for a missing key.
            // The angle goes back to degrees here, with two decimals: 1.5708 is written as
            // "90.00".
            if (fabsf(e->spawnEffectAngleZ) >= 1e-6f)
            {
                node->SetValueFormatted(k("spawn_effect_angle_z"), "%.2f",
                                        (double)(e->spawnEffectAngleZ / kDegreesToRadians));
            }
            const float offsets[3] = {e->spawnEffectOffset.x, e->spawnEffectOffset.y, e->spawnEffectOffset.z};
            const char* const axes[3] = {"spawn_effect_offset_x", "spawn_effect_offset_y",
                                         "spawn_effect_offset_z"};
            for (int axis = 0; axis < 3; ++axis)
            {
                if (fabsf(offsets[axis]) >= 1e-6f)
                {
                    node->SetValueFormatted(k(axes[axis]), "%.2f", (double)offsets[axis]);
                }
            }
            if (!e->commandWordName.IsEmpty() && !e->commandWordName.Equals("null"))
            {
                node->SetValue(k("command_word"), e->commandWordName.CStr());
            }
        }
        // The id counts as one of the node's values. A count of one means that nothing differs
        // from the base, and the node is taken out again so that the animation keeps following its
        // template.
        if (node->GetNumberOfValues() <= 1)
        {
            animationArray->RemoveNode(a->name.CStr());
        }
    }
    for (ActorTypeAnimation* t : templateEntries)
    {
        delete t;
    }

    DMArray* rendering = database->CreateArray("RENDERER_PARAMETERS");
    SetNodeValue(rendering, "renderer", renderer != nullptr ? renderer->name.CStr() : "Default");
    if (shadowBitmap != nullptr)
    {
        SetNodeValue(rendering, "bm_shadow", BitmapName(shadowBitmap));
    }
    // The reverse of the conversion in Parse: radians in memory, degrees in the file.
    SetNodeFloat(rendering, "shadow_angle", shadowAngle / kDegreesToRadians);
    SetNodeFloat(rendering, "shadow_scale", shadowScale);
    SetNodeFloat(rendering, "shadow_alpha", shadowAlpha);
    SetNodeValue(rendering, "blend_mode", CV_BlendModeToString(blendMode));
    // Left out at 1, the value Parse uses when the node is missing. The switches below follow the
    // same idea, but their defaults come from ResetRenderingParameters: shadows on, reflection
    // off. If those defaults change, these conditions must change with them.
    if (renderScale != 1.0f)
    {
        SetNodeFloat(rendering, "render_scale", renderScale);
    }
    if (!castsShadow)
    {
        SetNodeValue(rendering, "casts_shadow", "false");
    }
    if (!receivesShadow)
    {
        SetNodeValue(rendering, "receives_shadow", "false");
    }
    if (hasReflection)
    {
        SetNodeValue(rendering, "has_reflection", "true");
    }
    if (model != nullptr)
    {
        // This is the model the type asked for, even when actors are being drawn with
        // modelStandIn.
        SetNodeValue(rendering, "model", model->name.CStr());
    }
    if (initialBitmapA != nullptr)
    {
        SetNodeValue(rendering, "initial_bitmap_a", BitmapName(initialBitmapA));
    }
    if (initialBitmapB != nullptr)
    {
        SetNodeValue(rendering, "initial_bitmap_b", BitmapName(initialBitmapB));
    }

    // Created even when there are no props, because Parse returns before it reads the collider if
    // the array is missing.
    DMArray* propArray = database->CreateArray("PROPS");
    for (const ActorTypeProp* prop : props)
    {
        DMNode* node = propArray->GetOrCreateNode(prop->id.CStr());
        node->SetValue("bone_id", prop->boneId.CStr());
        if (prop->actorType != nullptr)
        {
            node->SetValue("actor_type", prop->actorType->GetName());
        }
        if (Differs(prop->mountScale, 1.0f))
        {
            node->SetValueFormatted("mount_scale", "%g", (double)prop->mountScale);
        }
        const Vector3& o = prop->mountOffset;
        // The three components are written together if any one of them matters, so (0, 5, 0) gives
        // all three nodes' values and not just y. Missing ones would be read as 0.
        if (fabsf(o.x) >= 1e-6f || fabsf(o.y) >= 1e-6f || fabsf(o.z) >= 1e-6f)
        {
            node->SetValueFormatted("mount_offset_x", "%g", (double)o.x);
            node->SetValueFormatted("mount_offset_y", "%g", (double)o.y);
            node->SetValueFormatted("mount_offset_z", "%g", (double)o.z);
        }
        const Vector3& r = prop->mountRotation;
        if (fabsf(r.x) >= 1e-6f || fabsf(r.y) >= 1e-6f || fabsf(r.z) >= 1e-6f)
        {
            node->SetValueFormatted("mount_rotation_angles_x", "%g", (double)r.x);
            node->SetValueFormatted("mount_rotation_angles_y", "%g", (double)r.y);
            node->SetValueFormatted("mount_rotation_angles_z", "%g", (double)r.z);
        }
    }
    collider.Write(database);
    return database;
}

namespace
{
// The k-th node (0 first) of an array whose id is `id`, and its index; null when there is none.
DMNode* NthNodeWithId(const DMArray* array, const char* id, int k, int* index = nullptr)
{
    // The null test sits in the loop condition, so a null array simply has no such node.
    // ApplyChanges relies on this when an array did not exist before the edit.
    for (int i = 0; array != nullptr && i < array->GetNumberOfNodes(); ++i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        const char* nodeId = node != nullptr && node->GetId() != nullptr ? node->GetId() : "";
        // The count goes down only when the id matches, because && stops before k-- otherwise. For
        // ids bite, claw, bite and k = 1, the first bite lowers k to 0, claw is passed over and
        // index 2 is returned.
        if (strcmp(nodeId, id) == 0 && k-- == 0)
        {
            if (index != nullptr)
            {
                *index = i;
            }
            return node;
        }
    }
    return nullptr;
}

// How many nodes before `index` share the id of the node at `index`.
int OccurrenceOf(const DMArray* array, int index)
{
    // Together with NthNodeWithId this identifies nodes whose ids repeat, such as two behaviours
    // of the same kind: the second "bite" is occurrence 1 in whichever array it is looked up. The
    // index must be a valid one.
    const DMNode* node = array->GetNodeByIndex(index);
    const char* id = node->GetId() != nullptr ? node->GetId() : "";
    int k = 0;
    for (int i = 0; i < index; ++i)
    {
        const DMNode* other = array->GetNodeByIndex(i);
        k += strcmp(other->GetId() != nullptr ? other->GetId() : "", id) == 0;
    }
    return k;
}

bool SameText(const char* a, const char* b)
{
    // Keeps a missing value apart from an empty one: null equals only null.
    return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && strcmp(a, b) == 0);
}

// Carries into `source` what the writer's text of the edited type (`edited`) says differently from its text
// of the type as the source file gave it (`unedited`): values set or removed, nodes added or removed,
// arrays added or removed. Everything else in `source` stays as it is.
void ApplyChanges(DMDatabase* source, const DMDatabase* unedited, const DMDatabase* edited)
{
    for (int a = 0; a < edited->GetNumberOfArrays(); ++a)
    {
        const DMArray* after = edited->GetArrayByIndex(a);
        const DMArray* before = unedited->GetArray(after->GetId());
        DMArray* target = source->GetArray(after->GetId());
        if (target == nullptr)
        {
            // The writer creates several arrays even when they are empty. They are not added to a
            // source file that did without them.
            if (after->GetNumberOfNodes() == 0 && after->GetNumberOfValues() == 0)
            {
                continue;
            }
            target = source->CreateArray(after->GetId());
        }
        for (int v = 0; v < after->GetNumberOfValues(); ++v)
        {
            const char* key = after->GetValueKeyByIndex(v);
            const char* value = after->GetValueByIndex(v);
            // Compared with the text before the edit and not with the source. A value the writer
            // merely spells differently from the file, such as "1" for "1.0", is the same in both
            // texts and leaves the file's spelling alone.
            if (before == nullptr || !SameText(before->GetValue(key), value))
            {
                target->SetValue(key, value);
            }
        }
        for (int n = 0; n < after->GetNumberOfNodes(); ++n)
        {
            const DMNode* node = after->GetNodeByIndex(n);
            const char* id = node->GetId() != nullptr ? node->GetId() : "";
            const int k = OccurrenceOf(after, n);
            const DMNode* old = NthNodeWithId(before, id, k);
            // The node may be in the unedited text but not in the source, because the writer also
            // puts out defaults. If the file has no "mass", both texts say 100 and nothing is
            // added; only when the edit makes it 150 is a node created, in the loop below.
            DMNode* into = NthNodeWithId(target, id, k);
            // A node the edit added comes whole; one it kept only where its values changed.
            if (into == nullptr && old == nullptr)
            {
                into = target->AddNode();
                into->AppendValue("id", id);
            }
            for (int v = 0; v < node->GetNumberOfValues(); ++v)
            {
                const char* key = node->GetValueKeyByIndex(v);
                const char* value = node->GetValueByIndex(v);
                // The id is skipped because it was set when the node was added and is what the
                // nodes were matched by.
                if (strcmp(key, "id") != 0 && (old == nullptr || !SameText(old->GetValue(key), value)))
                {
                    if (into == nullptr)
                    {
                        into = target->AddNode();
                        into->AppendValue("id", id);
                    }
                    into->SetValue(key, value);
                }
            }
            // Removes values the edit dropped, such as a "render_scale" style key that is back at
            // its default. Only keys the unedited text had are considered, so anything in the
            // source that the writer does not know stays.
            for (int v = 0; old != nullptr && into != nullptr && v < old->GetNumberOfValues(); ++v)
            {
                const char* key = old->GetValueKeyByIndex(v);
                if (strcmp(key, "id") != 0 && node->GetValue(key) == nullptr)
                {
                    into->RemoveValue(key);
                }
            }
        }
        // Nodes the edit took away, last first so that the indices hold.
        for (int n = before != nullptr ? before->GetNumberOfNodes() - 1 : -1; n >= 0; --n)
        {
            const DMNode* old = before->GetNodeByIndex(n);
            const char* id = old->GetId() != nullptr ? old->GetId() : "";
            const int k = OccurrenceOf(before, n);
            int index = -1;
            if (NthNodeWithId(after, id, k) == nullptr && NthNodeWithId(target, id, k, &index) != nullptr)
            {
                target->RemoveNodeByIndex(index);
            }
        }
    }
    // Only arrays that the writer produced before the edit and no longer produces are removed. An
    // array in the source that appears in neither text is kept.
    for (int a = 0; a < unedited->GetNumberOfArrays(); ++a)
    {
        const char* id = unedited->GetArrayByIndex(a)->GetId();
        if (edited->GetArray(id) == nullptr)
        {
            source->RemoveArray(id);
        }
    }
}
} // namespace

bool ActorType::SaveTo(const char* path, const DMDatabase* uneditedText)
{
    // Writes the type to path by merging its changes into the file it was read from. If
    // uneditedText is given, it must come from the same writer before the edit, and it must not be
    // registered under the type's own name, since WriteToDatabase releases the database of that
    // name.
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* edited = WriteToDatabase();
    if (edited == nullptr || path == nullptr || path[0] == 0)
    {
        if (edited != nullptr)
        {
            manager->ReleaseDatabase(edited);
        }
        return false;
    }
    // The file the game reads for this type now: a mod's copy or the shipped one.
    String found = FindFileInSearchPaths(name.CStr());
    // This database is created here and not through the manager, so it is deleted by hand on each
    // way out, while the edited text goes back to the manager.
    DMDatabase* source = nullptr;
    if (!found.IsEmpty())
    {
        source = new DMDatabase();
        // The ATTRIBUTES array is the sign that the loaded file really is an actor type and not
        // some other XML.
        if (!source->Load(found.CStr()) || source->GetArray("ATTRIBUTES") == nullptr)
        {
            // What the file holds is not known: the whole type written in its place would lose it.
            delete source;
            manager->ReleaseDatabase(edited);
            ActorsReport(1, "Actor type file '%s' cannot be read; it is not written over.", found.CStr());
            return false;
        }
    }
    bool saved = false;
    if (source == nullptr)
    {
        // There is no existing file to merge with, so the whole text is saved.
        saved = edited->Save(path, 0);
    }
    else if (uneditedText != nullptr)
    {
        ApplyChanges(source, uneditedText, edited);
        // The layout is taken from the file that was found, while the result goes to path. The two
        // can differ, as when a type is saved to a new place.
        saved = source->SaveKeepingLayout(path, found.CStr());
        delete source;
    }
    else
    {
        // Without the text of the type before the edit, the file read again stands for it.
        ActorType unedited(name.CStr());
        // Must run before ApplyChanges alters the source, as it is meant to show the type as the
        // file had it.
        unedited.Parse(source);
        // A separate name is needed because writing releases any database of the same name. Under
        // the type's own name this would release the edited text, which is still needed for the
        // comparison.
        String uneditedName = String::Format("%s#unedited", name.CStr());
        DMDatabase* fromFile = unedited.WriteToDatabaseNamed(uneditedName.CStr());
        if (fromFile != nullptr)
        {
            ApplyChanges(source, fromFile, edited);
            manager->ReleaseDatabase(fromFile);
            saved = source->SaveKeepingLayout(path, found.CStr());
        }
        delete source;
    }
    manager->ReleaseDatabase(edited);
    if (!saved)
    {
        ActorsReport(1, "Actor type '%s' could not be saved to '%s'.", name.CStr(), path);
    }
    return saved;
}

bool ActorType::SaveToFile(bool asNewFile)
{
    // Saves over the file the search paths resolve to, or under the data folder when the type has
    // no file yet. With asNewFile false, SaveTo merges the edit into the existing file and reports
    // failures itself; with true, the complete text replaces whatever is at the path.
    String path = FindFileInSearchPaths(name.CStr());
    if (path.IsEmpty())
    {
        path = String::Format("res://data/%s", name.CStr());
    }
    if (!asNewFile)
    {
        return SaveTo(path.CStr());
    }
    DMDatabase* database = WriteToDatabase();
    const bool saved = database != nullptr && database->Save(path.CStr(), 0);
    if (database != nullptr)
    {
        DataManager::GetFrameworkInstance()->ReleaseDatabase(database);
    }
    if (!saved)
    {
        ActorsReport(1, "Actor type '%s' could not be saved to '%s'.", name.CStr(), path.CStr());
    }
    return saved;
}
