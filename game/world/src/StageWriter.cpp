// The stage file writer: whole stages, prefabs of selected objects and the editor's snapshots.
#include <cmath>

#include "cv/XMLReader.h"
#include "cv/Bitmap.h"
#include "cv/BlendMode.h"
#include "cv/Audio.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/KeyValue.h"
#include "cv/KeyValueStore.h"
#include "content/ParticleEffect.h"
#include "world/Camera.h"
#include "world/GroundTileType.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"
#include "world/StageDefinition.h"
#include "world/StageLog.h"
#include "world/StageServices.h"

namespace
{
// Angles are held in radians and written in degrees: 1.5708 goes out as "90.00" with two decimals.
const double kRadiansToDegrees = 57.29577951308232;

// Written into the INFO array of every whole stage until StageFile_SetCreator replaces them, so a
// change here also changes the text of later snapshots.
String s_creatorProgram("emberline");
String s_creatorVersion("1.0");

// Decides whether a value differs enough from its default to be written. A NaN makes the
// comparison false, so it counts as the default and its attribute is left out.
bool NearlyNot(float value, float reference)
{
    return fabsf(value - reference) >= 0.000001f;
}

// The caller owns the returned buffer and must append the closing root tag itself, after the last
// array.
TextBuffer* NewBuffer()
{
    TextBuffer* out = new TextBuffer();
    out->Append("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n");
    return out;
}

// Escaped the way the reader gives the value back whole.
void Attribute(TextBuffer* out, const char* name, const char* value)
{
    // A null value drops the whole attribute, while an empty string still writes name="". Callers
    // lean on this difference, passing "" where the attribute has to appear in any case. Only the
    // value is escaped, so the name must be plain attribute text.
    if (value == nullptr)
    {
        return;
    }
    out->AppendFormat(" %s=\"", name);
    XMLAppendEscapedAttributeValue(*out, value);
    out->Append("\"");
}

// Indexed by object kind, so the order must follow the kind constants. Slot 0 has no array, which
// is why the loops over kinds start at 1. A new kind needs its name added here, or its slot stays
// null and would reach a %s format.
const char* kKindArrays[SO_KIND_COUNT] = {
    nullptr, "LIGHT", "MARKER", "ACTOR", "SOUND_SOURCE", "DECAL", "PARTICLE_EMITTER", "CAMERA",
};
} // namespace

void StageFile_SetCreator(const char* program, const char* version)
{
    s_creatorProgram.Assign(program);
    s_creatorVersion.Assign(version);
}

// A written object's number is its place in the write, not its runtime handle: the same stage always gives
// the same text (the editor's undo compares snapshots), however its objects were made.
int StageWriter::NumberOf(const StageObject* object) const
{
    // Numbers start at 1, which leaves 0 free to mean "not written". A null pointer is never a
    // key, so asking for the number of a missing parent also gives 0.
    auto found = numbers.find(object);
    return found != numbers.end() ? found->second : 0;
}

namespace
{
// The hook is a plain function and gets no writer passed in, so the current writer is kept here.
// It is shared by the whole process and set only while a Numbering object exists.
const StageWriter* s_numberingWriter = nullptr;

// Stands in for the key value code's own handle lookup during a write. An object outside the write
// gets 0.
int WrittenNumber(const StageObject* object, void*)
{
    return s_numberingWriter != nullptr ? s_numberingWriter->NumberOf(object) : 0;
}
} // namespace

// References in key values are written by the same numbers while the writer runs.
struct StageWriter::Numbering
{
    // Swaps the hook in for as long as this object lives. The earlier hooks and the earlier writer
    // are both remembered, so a write started inside another one hands control back to the outer
    // writer when it ends.
    explicit Numbering(const StageWriter* writer)
        : saved(*CVI_KeyValue_GetStageHooks()), outer(s_numberingWriter)
    {
        // Starting from a copy of the current hooks changes only the number lookup and leaves the
        // other hooks as they were.
        cv_key_value_stage_hooks_t hooks = saved;
        hooks.GetHandleNumber = WrittenNumber;
        CVI_KeyValue_SetStageHooks(&hooks);
        s_numberingWriter = writer;
    }
    // Runs on scope exit, after the last key value has been written, so handle numbers outside a
    // write come from the earlier hook again.
    ~Numbering()
    {
        CVI_KeyValue_SetStageHooks(&saved);
        s_numberingWriter = outer;
    }
    cv_key_value_stage_hooks_t saved;
    const StageWriter* outer;
};

// Notes which written objects the key values of one store point to, so that those objects get a
// ref_number. The numbers map must be filled before this is called, since a target without a
// number is passed over.
void StageWriter::CollectStageObjectReferences(const KeyValueStore& store)
{
    for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = store.GetKeyValueByIndex(i);
        if (value == nullptr || value->GetType() != KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE)
        {
            continue;
        }
        StageObject* object = static_cast<KeyValueStageObjectReference*>(value)->GetStageObject();
        // A reference may hold nothing or an object that is no longer live; neither can be a
        // target in the file.
        if (object == nullptr || !object->IsLive())
        {
            continue;
        }
        int number = NumberOf(object);
        // Each target is kept once: two values pointing to object 5 add a single 5. Zero never
        // enters the list, so IsReferenced is false for an object that is not written.
        if (number > 0 && references.IndexOf(number) < 0)
        {
            references.Add(number);
        }
    }
}

bool StageWriter::IsReferenced(const StageObject* object) const
{
    return references.IndexOf(NumberOf(object)) >= 0;
}

// Opens the node tag and leaves it open; WriteTypeAttributes adds to it and WriteObject closes it.
// Values at their default are mostly left out to keep the text short.
void StageWriter::WriteCommonAttributes(TextBuffer* out, StageObject* object)
{
    StageActorServices* actors = GetStageActorServices();
    out->Append(" <node");
    if (object->GetName()[0] != 0)
    {
        Attribute(out, "id", object->GetName());
    }
    // Only objects that others may name need a number in the file: those with children, which
    // write it as their parent, and those found by CollectStageObjectReferences. The references
    // must therefore be complete before the first object is written.
    if (object->GetNumberOfChildren() > 0 || IsReferenced(object))
    {
        out->AppendFormat(" ref_number=\"%d\"", NumberOf(object));
    }
    // A parent that is not written (a prop's owner, say) is no parent in the file.
    if (NumberOf(object->GetParent()) > 0)
    {
        out->AppendFormat(" parent=\"%d\"", NumberOf(object->GetParent()));
    }
    StageObjectTags tags = object->tags;
    // Stays null for anything but an actor, which skips both the tag subtraction here and the
    // scale division further down.
    ActorType* type = object->IsType(SO_KIND_ACTOR) ? actors->GetActorType(object) : nullptr;
    if (type != nullptr)
    {
        StageObjectTags typeTags;
        actors->GetActorTypeTags(type, &typeTags);
        for (int i = 0; i < StageObjectTags::kWords; ++i)
        {
            // Tags that the actor type already supplies are removed from the copy, leaving the
            // object's own. With object bits 0111 and type bits 0101, only 0010 is written.
            tags.words[i] &= ~typeTags.words[i];
        }
    }
    if (!tags.IsEmpty())
    {
        String text = actors->FormatTags(tags);
        // The formatted text can be empty even when some bits are set, and then no tags attribute
        // is written.
        if (!text.IsEmpty())
        {
            Attribute(out, "tags", text.CStr());
        }
    }
    const StageObjectTransform& t = object->transform;
    // Positions are rounded to whole units, so 12.6 is written as 13. The test on z looks at the
    // unrounded value: a z of 0.4 passes it and is written as "0".
    out->AppendFormat(" x=\"%.0f\" y=\"%.0f\"", t.position.x, t.position.y);
    if (NearlyNot(t.position.z, 0.0f))
    {
        out->AppendFormat(" z=\"%.0f\"", t.position.z);
    }
    const char* angleNames[3] = {"angle_x", "angle_y", "angle_z"};
    const float angles[3] = {t.angles.x, t.angles.y, t.angles.z};
    for (int i = 0; i < 3; ++i)
    {
        if (NearlyNot(angles[i], 0.0f))
        {
            out->AppendFormat(" %s=\"%.2f\"", angleNames[i], angles[i] * kRadiansToDegrees);
        }
    }
    float scale = t.scale;
    if (type != nullptr)
    {
        float typeScale = actors->GetActorTypeScale(type);
        // The file holds the actor's scale relative to its type: 3.0 on a type of 2.0 gives
        // "1.50", and 2.0 on the same type gives 1.0 and no attribute. A type scale of zero would
        // divide by zero, so the object's scale is then used as it is.
        scale = typeScale != 0.0f ? scale / typeScale : scale;
    }
    if (NearlyNot(scale, 1.0f))
    {
        out->AppendFormat(" scale=\"%.2f\"", scale);
    }
}

// Adds the attributes that belong to one kind of object, between the common ones and the key
// values. The kind is checked by the switch before each cast. A kind without a case adds nothing.
void StageWriter::WriteTypeAttributes(TextBuffer* out, StageObject* object)
{
    StageActorServices* actors = GetStageActorServices();
    const StageFileResources& resources = StageFile_GetResources();
    switch (object->GetKind())
    {
    case SO_KIND_LIGHT:
    {
        SOLight* light = static_cast<SOLight*>(object);
        out->AppendFormat(" type=\"%s\"", SOLight::GetLightTypeName(light->lightType));
        // Channels above 1 (over-bright lights) are kept as well as those below.
        if (NearlyNot(light->colorR, 1.0f))
        {
            out->AppendFormat(" color_r=\"%.2f\"", light->colorR);
        }
        if (NearlyNot(light->colorG, 1.0f))
        {
            out->AppendFormat(" color_g=\"%.2f\"", light->colorG);
        }
        if (NearlyNot(light->colorB, 1.0f))
        {
            out->AppendFormat(" color_b=\"%.2f\"", light->colorB);
        }
        if (NearlyNot(light->intensity, 1.0f))
        {
            out->AppendFormat(" intensity=\"%.2f\"", light->intensity);
        }
        out->AppendFormat(" radius=\"%.2f\"", light->GetRadius());
        // Flags are written only when they differ from their usual state: the first and third when
        // true, the others when false. Changing which side is silent changes what an absent
        // attribute means in files already saved.
        if (light->castShadows)
        {
            out->Append(" cast_shadows=\"true\"");
        }
        if (!light->drawHilight)
        {
            out->Append(" draw_hilight=\"false\"");
        }
        if (light->dynamic)
        {
            out->Append(" dynamic=\"true\"");
        }
        if (!light->affectsDynamicActors)
        {
            out->Append(" affects_dynamic_actors=\"false\"");
        }
        if (!light->affectsStaticActors)
        {
            out->Append(" affects_static_actors=\"false\"");
        }
        if (light->glowBitmap != nullptr && light->glowBitmap->name != nullptr)
        {
            Attribute(out, "bm_glow", light->glowBitmap->name);
        }
        break;
    }
    case SO_KIND_MARKER:
    {
        SOMarker* marker = static_cast<SOMarker*>(object);
        float radius = 0.0f;
        float height = 0.0f;
        Vector3 box;
        // A marker without a collider gets shape 0, which matches neither branch, so no collider
        // attributes are written.
        int shape = marker->GetCollider() != nullptr
                        ? actors->GetColliderShape(marker->GetCollider(), &radius, &height, &box)
                        : 0;
        if (shape == 3)
        {
            // The casts cut the fraction instead of rounding, so a radius of 12.9 is written as
            // 12. The box sizes below are cut the same way.
            out->AppendFormat(" radius=\"%d\" collider_type=\"CYLINDER\"", (int)radius);
        }
        else if (shape == 4)
        {
            out->AppendFormat(" collider_type=\"BOX\" size_x=\"%d\" size_y=\"%d\" size_z=\"%d\"", (int)box.x,
                              (int)box.y, (int)box.z);
        }
        if (marker->GetScriptFileName()[0] != 0)
        {
            Attribute(out, "script", marker->GetScriptFileName());
        }
        if (marker->enterCommand != 0)
        {
            // If the command word has no name and null comes back, Attribute leaves the whole
            // attribute out.
            Attribute(out, "command_word_to_send_on_actor_enter",
                      actors->GetCommandWordName(marker->enterCommand));
        }
        if (marker->leaveCommand != 0)
        {
            Attribute(out, "command_word_to_send_on_actor_leave",
                      actors->GetCommandWordName(marker->leaveCommand));
        }
        if (!marker->requiredTags.IsEmpty())
        {
            String text = actors->FormatTags(marker->requiredTags);
            if (!text.IsEmpty())
            {
                Attribute(out, "only_trigger_actors_with_tags", text.CStr());
            }
        }
        break;
    }
    case SO_KIND_ACTOR:
    {
        ActorType* type = actors->GetActorType(object);
        const char* typeName = type != nullptr ? actors->GetActorTypeName(type) : nullptr;
        // An actor always carries a type attribute, empty when its type or the type's name is
        // missing; passing null would drop it.
        Attribute(out, "type", typeName != nullptr ? typeName : "");
        break;
    }
    case SO_KIND_SOUND_SOURCE:
    {
        SOSoundSource* source = static_cast<SOSoundSource*>(object);
        // A play type other than these two writes no play_type attribute.
        if (source->playType == SO_SOUND_AMBIENT)
        {
            out->Append(" play_type=\"AMBIENT_SOUND\"");
        }
        else if (source->playType == SO_SOUND_CHANGE_MUSIC_TRACK)
        {
            out->Append(" play_type=\"CHANGE_MUSIC_TRACK\"");
        }
        out->AppendFormat(" radius_inner=\"%d\" radius_outer=\"%d\"", (int)source->innerRadius,
                          (int)source->outerRadius);
        if (source->GetSound() != nullptr && source->GetSound()->name != nullptr)
        {
            Attribute(out, "sound", source->GetSound()->name);
        }
        // Looping is written as 1 or 0, unlike the true and false of the flags below. Volume keeps
        // one decimal, so 0.66 becomes "0.7".
        out->AppendFormat(" looping=\"%s\" volume=\"%.1f\"", source->looping ? "1" : "0", source->volume);
        if (source->triggerPlayingOncePerLevel)
        {
            out->Append(" trigger_playing_once_per_level=\"true\"");
        }
        if (source->triggerOnGameStart)
        {
            out->Append(" trigger_on_game_start=\"true\"");
        }
        if (!source->triggerOnEnterRadius)
        {
            out->Append(" trigger_on_enter_radius=\"false\"");
        }
        if (!source->triggerEndOnLeaveRadius)
        {
            out->Append(" trigger_end_on_leave_radius=\"false\"");
        }
        break;
    }
    case SO_KIND_DECAL:
    {
        SODecal* decal = static_cast<SODecal*>(object);
        // A text decal is described by its font and text, any other by its bitmap. The font
        // attribute is written even when empty, while a missing bitmap name leaves its attribute
        // out.
        if (decal->decalKind == SO_DECAL_TEXT)
        {
            Attribute(out, "fnt",
                      decal->font != nullptr && decal->font->name != nullptr ? decal->font->name : "");
            Attribute(out, "text", decal->GetText());
        }
        else if (decal->bitmap != nullptr && decal->bitmap->name != nullptr)
        {
            Attribute(out, "bm", decal->bitmap->name);
        }
        const char* colorNames[4] = {"color_r", "color_g", "color_b", "color_a"};
        for (int i = 0; i < 4; ++i)
        {
            // The tolerance is wider here than in NearlyNot: a channel of 0.995 counts as 1 and is
            // not written.
            if (fabsf(decal->color[i] - 1.0f) > 0.01f)
            {
                out->AppendFormat(" %s=\"%.2f\"", colorNames[i], decal->color[i]);
            }
        }
        if (decal->blendMode != CV_BLEND_MODE_NORMAL)
        {
            const char* mode = "NORMAL";
            // The range is checked before the cast and the name lookup. A value outside it is
            // reported and written as NORMAL, so the write still goes through.
            if (decal->blendMode >= CV_BLEND_MODE_NULL && decal->blendMode <= CV_BLEND_MODE_MIX_ADD)
            {
                mode = CV_BlendModeToString((cv_blend_mode_t)decal->blendMode);
            }
            else
            {
                StageReport(1, "CV_BlendModeToString: unknown blend mode %d", decal->blendMode);
            }
            out->AppendFormat(" blend_mode=\"%s\"", mode);
        }
        if (decal->sortLayer != 1)
        {
            out->AppendFormat(" sort_layer=\"%d\"", decal->sortLayer);
        }
        // This asks for a parent in the stage, not for a written one, so the two vectors can
        // appear on a node that has no parent attribute.
        if (decal->GetParent() != nullptr)
        {
            out->AppendFormat(" normal=\"%.2f,%.2f,%.2f\" right_vector=\"%.2f,%.2f,%.2f\"", decal->normal.x,
                              decal->normal.y, decal->normal.z, decal->rightVector.x, decal->rightVector.y,
                              decal->rightVector.z);
        }
        break;
    }
    case SO_KIND_PARTICLE_EMITTER:
    {
        const ParticleEmitterCore& core = static_cast<SOParticleEmitter*>(object)->GetCore();
        out->AppendFormat(" emit_interval=\"%.2f\"", core.emit_interval);
        if (core.effect != nullptr)
        {
            Attribute(out, "effect", resources.getEffectName(core.effect));
        }
        if (NearlyNot(core.particle_spawn_alpha, 1.0f))
        {
            out->AppendFormat(" particle_spawn_alpha=\"%.2f\"", core.particle_spawn_alpha);
        }
        // Zero is a real count and is written; a negative count is expressed by leaving the
        // attribute out.
        if (core.number_of_times_to_emit >= 0)
        {
            out->AppendFormat(" number_of_times_to_emit=\"%d\"", core.number_of_times_to_emit);
        }
        break;
    }
    case SO_KIND_CAMERA:
    {
        SOCamera* camera = static_cast<SOCamera*>(object);
        // The field of view is rounded to whole degrees, so 1.0472 radians becomes 60. The depth
        // planes use %g, which keeps up to six significant digits and drops trailing zeros, so a
        // small near plane such as 0.05 survives.
        out->AppendFormat(" fov=\"%.0f\" near_z=\"%g\" far_z=\"%g\"",
                          camera->GetFieldOfView() * kRadiansToDegrees, camera->GetNearZ(),
                          camera->GetFarZ());
        break;
    }
    default:
        break;
    }
}

void StageWriter::WriteObject(TextBuffer* out, StageObject* object)
{
    WriteCommonAttributes(out, object);
    WriteTypeAttributes(out, object);
    // Keeps the last attribute apart from whatever the key value writer puts out first.
    out->Append(" ");
    object->keyValues.WriteXMLAttributes(out);
    out->Append("/>\n");
}

// Writes the stage-wide settings and, on the way, gathers the references of the whole stage. It
// must run after the numbers are given out and before any object is written, because
// WriteCommonAttributes asks IsReferenced.
void StageWriter::WriteInfo(TextBuffer* out)
{
    out->Append("<array id=\"INFO\">\n");
    out->Append(" <node id=\"creator_program\"");
    Attribute(out, "value", s_creatorProgram.CStr());
    out->Append(" />\n <node id=\"creator_version\"");
    Attribute(out, "value", s_creatorVersion.CStr());
    out->Append(" />\n");
    out->AppendFormat(" <node id=\"cells_width\" value=\"%d\" />\n", stage->GetWidth());
    out->AppendFormat(" <node id=\"cells_height\" value=\"%d\" />\n", stage->GetHeight());
    out->AppendFormat(" <node id=\"ambient_light\" r=\"%.2f\" g=\"%.2f\" b=\"%.2f\" />\n",
                      stage->ambientLight.r, stage->ambientLight.g, stage->ambientLight.b);
    const char* script = stage->GetStageScriptFileName();
    if (script != nullptr && script[0] != 0)
    {
        out->Append(" <node id=\"script\"");
        Attribute(out, "value", script);
        out->Append(" />\n");
    }
    if (!stage->name.IsEmpty())
    {
        out->Append(" <node id=\"name\"");
        Attribute(out, "value", stage->name.CStr());
        out->Append(" />\n");
    }
    if (!stage->musicTrack.IsEmpty())
    {
        out->Append(" <node id=\"music_track\"");
        Attribute(out, "value", stage->musicTrack.CStr());
        out->Append(" />\n");
    }
    // The stage's own key values can point to objects too. The loop below also reads objects that
    // are not written themselves, so their targets still receive a ref_number.
    CollectStageObjectReferences(stage->keyValues);
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        for (int i = 0; i < stage->GetNumberOfObjectsOfKind(kind); ++i)
        {
            CollectStageObjectReferences(stage->GetObjectOfKind(kind, i)->keyValues);
        }
    }
    out->Append(" <node id=\"key_values\"\n ");
    stage->keyValues.WriteXMLAttributes(out);
    out->Append("/>\n</array>\n\n");
}

// Each cell carries its own x and y, so cells without a tile type can be skipped without shifting
// the others. A stage without cells still gets the array, empty.
void StageWriter::WriteCells(TextBuffer* out)
{
    out->Append("<array id=\"CELLS\">\n");
    for (int y = 0; y < stage->GetHeight() && stage->HasCells(); ++y)
    {
        for (int x = 0; x < stage->GetWidth(); ++x)
        {
            StageCellTile* cell = stage->GetCell(x, y);
            const char* id = cell->tileType != nullptr ? cell->tileType->id.CStr() : nullptr;
            if (id == nullptr)
            {
                continue;
            }
            out->AppendFormat(" <node x=\"%d\" y=\"%d\"", x, y);
            Attribute(out, "type", id);
            if (NearlyNot(cell->angle, 0.0f))
            {
                out->AppendFormat(" a=\"%.2f\"", cell->angle * kRadiansToDegrees);
            }
            if (NearlyNot(cell->scale, 1.0f))
            {
                out->AppendFormat(" s=\"%.2f\"", cell->scale);
            }
            if (NearlyNot(cell->color.r, 1.0f))
            {
                out->AppendFormat(" r=\"%.2f\"", cell->color.r);
            }
            if (NearlyNot(cell->color.g, 1.0f))
            {
                out->AppendFormat(" g=\"%.2f\"", cell->color.g);
            }
            if (NearlyNot(cell->color.b, 1.0f))
            {
                out->AppendFormat(" b=\"%.2f\"", cell->color.b);
            }
            out->Append(" />\n");
        }
    }
    out->Append("</array>\n\n");
}

void StageWriter::WriteGroundHeights(TextBuffer* out)
{
    StageServices* services = GetStageServices();
    int gridWidth = 0;
    int gridHeight = 0;
    services->GetGroundHeightGridSize(stage, &gridWidth, &gridHeight);
    // Flat ground and an empty grid write no array at all, unlike the cells and the object kinds.
    if (services->IsGroundFlat(stage) || gridWidth < 1 || gridHeight < 1)
    {
        return;
    }
    out->AppendFormat("<array id=\"GROUND_HEIGHTS\" width=\"%d\" height=\"%d\">\n", gridWidth, gridHeight);
    for (int y = 0; y < gridHeight; ++y)
    {
        // One node holds one grid row, and its place in the array is its y. Heights lose their
        // fraction, so a row of 0, 4.7 and 8 becomes z="0,4,8".
        out->Append(" <node z=\"");
        for (int x = 0; x < gridWidth; ++x)
        {
            out->AppendFormat(x == 0 ? "%d" : ",%d", (int)services->GetGroundGridHeight(stage, x, y));
        }
        out->Append("\" />\n");
    }
    out->Append("</array>\n\n");
}

// Builds the text of the whole stage; the caller owns the buffer and deletes it. The order is
// fixed: give out numbers, install the hook, gather references in WriteInfo, then write the
// objects.
TextBuffer* StageWriter::WriteStageXML()
{
    references.Empty();
    // The map is keyed by address, so entries from an earlier write must not remain: a new object
    // could sit at an old address and take its number.
    numbers.clear();
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        for (int i = 0; i < stage->GetNumberOfObjectsOfKind(kind); ++i)
        {
            StageObject* object = stage->GetObjectOfKind(kind, i);
            if (object->IsSerializable())
            {
                // Numbers run without gaps in the order of writing. Two lights, a marker that is
                // not serializable and one actor give 1, 2, none and 3. The loop that writes the
                // objects must visit them in this same order.
                numbers.emplace(object, (int)numbers.size() + 1);
            }
        }
    }
    // Must stay in scope until the last key values are written, or their references would go out
    // with other numbers.
    Numbering numbering(this);
    TextBuffer* out = NewBuffer();
    WriteInfo(out);
    WriteCells(out);
    WriteGroundHeights(out);
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        // Every kind gets its array here, even with no objects in it.
        out->AppendFormat("<array id=\"%s\">\n", kKindArrays[kind]);
        for (int i = 0; i < stage->GetNumberOfObjectsOfKind(kind); ++i)
        {
            StageObject* object = stage->GetObjectOfKind(kind, i);
            if (object->IsSerializable())
            {
                WriteObject(out, object);
            }
        }
        out->Append("</array>\n\n");
    }
    if (StageListener* listener = GetActiveStageListener())
    {
        // Called before the root is closed, so what the listener appends lands inside it, and
        // while the numbering is still in force.
        listener->OnWriteStage(stage, out);
    }
    out->Append("</root>\n");
    return out;
}

// Writes only the given objects, as a document of the same shape. A parent outside the selection
// gets no parent attribute, and a reference to an object outside it is numbered 0. The caller owns
// the buffer.
TextBuffer* StageWriter::WriteStageObjectsToXML(const Array<StageObject*>& objects)
{
    references.Empty();
    Array<StageObject*> sorted;
    for (StageObject* object : objects)
    {
        // Null entries and objects that are no longer live are dropped first, so the steps below
        // can use every pointer left.
        if (object != nullptr && object->IsLive())
        {
            sorted.Add(object);
        }
    }
    // Stable order by descending kind: cameras first, lights last.
    for (int i = 0; i < sorted.Count(); ++i)
    {
        for (int j = i + 1; j < sorted.Count(); ++j)
        {
            if (sorted[i]->GetKind() < sorted[j]->GetKind())
            {
                StageObject* swap = sorted[i];
                sorted[i] = sorted[j];
                sorted[j] = swap;
            }
        }
    }
    // Numbering comes after the sort so that numbers follow the order of the file: a camera and
    // two lights become 1, 2 and 3.
    numbers.clear();
    for (StageObject* object : sorted)
    {
        if (object->IsSerializable())
        {
            numbers.emplace(object, (int)numbers.size() + 1);
        }
    }
    Numbering numbering(this);
    // All references are gathered before the first node, since an early object may be the target
    // of a later one.
    for (StageObject* object : sorted)
    {
        CollectStageObjectReferences(object->keyValues);
    }
    TextBuffer* out = NewBuffer();
    // A selection has no stage settings, so the INFO array is present but empty.
    out->Append("<array id=\"INFO\">\n</array>\n\n");
    int i = 0;
    while (i < sorted.Count())
    {
        uint32_t kind = sorted[i]->GetKind();
        int end = i;
        // Finds the end of a run of equal kinds, which the sort has put side by side. Kinds 7, 3,
        // 3, 1 give the runs 0 to 1, 1 to 3 and 3 to 4, one array each. Kinds absent from the
        // selection get no array.
        while (end < sorted.Count() && sorted[end]->GetKind() == kind)
        {
            ++end;
        }
        // Keeps the index inside kKindArrays and off its null slot; a run of any other kind is
        // passed over.
        if (kind > 0 && kind < SO_KIND_COUNT)
        {
            out->AppendFormat("<array id=\"%s\">\n", kKindArrays[kind]);
            for (int k = i; k < end; ++k)
            {
                if (sorted[k]->IsSerializable())
                {
                    WriteObject(out, sorted[k]);
                }
            }
            out->Append("</array>\n\n");
        }
        i = end;
    }
    out->Append("</root>\n");
    return out;
}

// Returns true only when the whole file was written. The text is built in memory first, so the
// disk is touched only once the document is complete.
bool StageWriter::WriteStageFile(const char* path)
{
    if (path == nullptr)
    {
        // Leaves before any text is built, so there is no buffer to free on this path.
        StageReport(1, "Can't open stage file '%s' for writing.", "(null)");
        return false;
    }
    TextBuffer* text = WriteStageXML();
    // Whole or not at all: a failed write keeps the old file and says so.
    bool opened = false;
    bool written = XMLWriteFileAtomic(path, text->CStr(), text->Length(), &opened);
    delete text;
    // The two failures are told apart for the log: the file could not be opened, or it was opened
    // but not written in full. Both return false to the caller.
    if (!opened)
    {
        StageReport(1, "Can't open stage file '%s' for writing.", path);
    }
    else if (!written)
    {
        StageReport(1, "Can't write stage file '%s' whole; the file saved before is kept.", path);
    }
    return written;
}
