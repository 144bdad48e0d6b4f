/*
 * Runs the stage editor's commands on the stage it is given: undo and redo, creating, copying,
 * deleting and transforming objects, clearing ground tiles, and the text used to list and search
 * objects. The commands share the entry mode, the undo stack and the selection through pointers. A
 * command that changes the stage checks its arguments first, then records an undo point, then
 * makes the change, so a call refused for its arguments adds nothing to the history.
 */
#include "stage_editor/EditorCommands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "world/SOLight.h"
#include "world/Stage.h"
#include "world/StageServices.h"

// Has to run before the change it covers. In the edit-current-stage mode nothing is recorded:
// edits still go through there, but Undo and Redo refuse.
void EditorCommands::PushUndoPoint(Stage* stage)
{
    if (*enterMode != STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE)
    {
        undoStack->Push(stage);
    }
}

bool EditorCommands::Undo(Stage* stage)
{
    if (*enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE || stage == nullptr)
    {
        return false;
    }
    // Cleared before the stage is restored, so no selection or hover from the state being left
    // survives. This happens even if nothing is restored and the result is false.
    selection->Clear();
    selection->hovered = nullptr;
    undoStack->Push(stage);
    bool restored = undoStack->Pop(stage);
    if (restored)
    {
        stage->PrepareForPlay();
    }
    return restored;
}

bool EditorCommands::Redo(Stage* stage)
{
    if (*enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE || stage == nullptr)
    {
        return false;
    }
    selection->Clear();
    selection->hovered = nullptr;
    bool restored = undoStack->Redo(stage);
    if (restored)
    {
        stage->PrepareForPlay();
    }
    return restored;
}

// Accepts kinds from 1 to SO_KIND_COUNT - 1, except actors. The new object becomes the whole
// selection; if the stage returns null the old selection stays, though the undo point is already
// pushed.
StageObject* EditorCommands::CreateObject(Stage* stage, uint32_t kind, const Vector3& position)
{
    if (stage == nullptr || kind < 1 || kind >= SO_KIND_COUNT || kind == SO_KIND_ACTOR)
    {
        return nullptr;
    }
    PushUndoPoint(stage);
    StageObject* object = stage->CreateStageObject(kind, position);
    if (object == nullptr)
    {
        return nullptr;
    }
    selection->Clear();
    selection->Add(object);
    return object;
}

int EditorCommands::DuplicateSelected(Stage* stage, const Vector3& offset)
{
    if (stage == nullptr || selection->Count() == 0)
    {
        return 0;
    }
    PushUndoPoint(stage);
    // The handles are copied because the selection is emptied here and refilled with the clones
    // while the loop runs.
    Array<StageObjectHandle> sources = selection->handles;
    selection->Clear();
    int made = 0;
    for (int i = 0; i < sources.Count(); ++i)
    {
        StageObject* source = sources[i].Get();
        // Handles that no longer resolve and the main camera are passed over, so the result can be
        // lower than the number selected.
        if (source == nullptr || source == stage->GetMainCamera())
        {
            continue;
        }
        Vector3 p = source->transform.worldPosition;
        StageObject* copy =
            stage->CloneStageObject(source, Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z});
        if (copy != nullptr)
        {
            selection->Add(copy);
            ++made;
        }
    }
    return made;
}

int EditorCommands::DeleteSelected(Stage* stage)
{
    if (stage == nullptr || selection->Count() == 0)
    {
        return 0;
    }
    PushUndoPoint(stage);
    return selection->DeleteSelected(stage);
}

// Checks the parents only, not the object itself, which must not be null.
bool EditorCommands::HasSelectedAncestor(StageObject* object) const
{
    for (StageObject* p = object->GetParent(); p != nullptr; p = p->GetParent())
    {
        if (selection->Contains(p))
        {
            return true;
        }
    }
    return false;
}

// With a parent and its child both selected and an offset of 5 in x, only the parent is moved and
// the child follows it; moving both would shift the child by 10. Only objects moved directly are
// counted.
int EditorCommands::MoveSelected(Stage* stage, const Vector3& offset)
{
    if (stage == nullptr || selection->Count() == 0)
    {
        return 0;
    }
    PushUndoPoint(stage);
    int moved = 0;
    for (int i = 0; i < selection->Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (object == nullptr || HasSelectedAncestor(object))
        {
            continue;
        }
        Vector3 p = object->transform.position;
        stage->SetObjectPosition(object, Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z});
        ++moved;
    }
    return moved;
}

// Adds the angle to each object's own angle and leaves positions alone, so a group does not swing
// round a common centre.
int EditorCommands::RotateSelected(Stage* stage, float angle)
{
    if (stage == nullptr || selection->Count() == 0)
    {
        return 0;
    }
    PushUndoPoint(stage);
    int turned = 0;
    for (int i = 0; i < selection->Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (object != nullptr && !HasSelectedAncestor(object))
        {
            stage->SetObjectAngle(object, object->transform.GetAngle() + angle);
            ++turned;
        }
    }
    return turned;
}

int EditorCommands::ScaleSelected(Stage* stage, float factor)
{
    // The negated comparison refuses NaN as well as zero and negative factors.
    if (stage == nullptr || selection->Count() == 0 || !(factor > 0.0f))
    {
        return 0;
    }
    PushUndoPoint(stage);
    int scaled = 0;
    for (int i = 0; i < selection->Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (object != nullptr && !HasSelectedAncestor(object))
        {
            stage->SetObjectScale(object, object->transform.GetScale() * factor);
            ++scaled;
        }
    }
    return scaled;
}

// Reads up to three comma-separated numbers with atoi, so fractions are dropped and missing parts
// stay 0: "12.7,-3" gives (12, -3, 0). A part of 512 or more characters also counts as 0.
Vector3 EditorCommands::ParsePosition(const char* text)
{
    float values[3] = {0.0f, 0.0f, 0.0f};
    const char* part = text;
    for (int i = 0; i < 3 && part != nullptr; ++i)
    {
        const char* end = strchr(part, ',');
        size_t length = end != nullptr ? (size_t)(end - part) : strlen(part);
        values[i] = length < 512 ? (float)atoi(part) : 0.0f;
        part = end != nullptr ? end + 1 : nullptr;
    }
    return Vector3{values[0], values[1], values[2]};
}

bool EditorCommands::SetSelectedPosition(Stage* stage, const char* text)
{
    StageObject* object = selection->GetFirst();
    if (stage == nullptr || object == nullptr || text == nullptr)
    {
        return false;
    }
    PushUndoPoint(stage);
    stage->SetObjectPosition(object, ParsePosition(text));
    return true;
}

void EditorCommands::ClearAllGroundTiles(Stage* stage)
{
    if (stage == nullptr || !stage->HasCells())
    {
        return;
    }
    PushUndoPoint(stage);
    for (int row = 0; row < stage->GetHeight(); ++row)
    {
        for (int column = 0; column < stage->GetWidth(); ++column)
        {
            stage->GetCell(column, row)->tileType = nullptr;
        }
    }
    stage->BakeGroundDecals();
}

// Writes the handle, a type field for actors and lights, and the name, each followed by a space:
// "17 Point lamp " for a light. A sound gets an empty type field, so two spaces follow its handle.
// When an actor is refused, the line already holds the handle.
bool EditorCommands::FormatObjectLine(StageObject* object, String* line)
{
    if (object == nullptr || line == nullptr)
    {
        return false;
    }
    line->Assign("");
    line->AppendFormat("%d ", (int)object->GetHandle());
    if (object->IsType(SO_KIND_ACTOR))
    {
        StageActorServices* actors = GetStageActorServices();
        if (actors == nullptr || !actors->HasActorType(object))
        {
            return false;
        }
        const char* typeName = actors->GetActorTypeName(actors->GetActorType(object));
        line->AppendFormat("%s ", typeName != nullptr ? typeName : "");
    }
    else if (object->IsType(SO_KIND_LIGHT))
    {
        line->AppendFormat("%s ", static_cast<SOLight*>(object)->GetLightTypeName());
    }
    else if (object->IsType(SO_KIND_SOUND_SOURCE))
    {
        // Sounds keep no name once loaded.
        line->Append(" ");
    }
    line->AppendFormat("%s ", object->GetName());
    return true;
}

namespace
{
String Lowered(const char* text)
{
    String out(text != nullptr ? text : "");
    char* data = const_cast<char*>(out.CStr());
    for (int i = 0; i < out.Length(); ++i)
    {
        data[i] = (data[i] >= 'A' && data[i] <= 'Z') ? (char)(data[i] - 'A' + 'a') : data[i];
    }
    return out;
}
bool Has(const char* text, const char* filter)
{
    return text != nullptr && strstr(text, filter) != nullptr;
}
} // namespace

// An empty filter matches everything, even a null object. Type names are lowered but the filter is
// not, so "light" can match a type name and "Light" cannot; object names and key names are
// compared with their case kept.
bool EditorCommands::MatchesObjectFilter(StageObject* object, const char* filter)
{
    if (filter == nullptr || filter[0] == 0)
    {
        return true;
    }
    if (object == nullptr)
    {
        return false;
    }
    char serial[32];
    snprintf(serial, sizeof(serial), "%d", (int)object->GetSerial());
    if (Has(object->GetName(), filter) ||
        Has(Lowered(StageObject::GetTypeName(object->GetKind())).CStr(), filter) || Has(serial, filter))
    {
        return true;
    }
    if (object->IsType(SO_KIND_LIGHT) &&
        Has(Lowered(static_cast<SOLight*>(object)->GetLightTypeName()).CStr(), filter))
    {
        return true;
    }
    if (object->IsType(SO_KIND_ACTOR))
    {
        StageActorServices* actors = GetStageActorServices();
        ActorType* type = actors != nullptr ? actors->GetActorType(object) : nullptr;
        if (type != nullptr && (Has(actors->GetActorTypeName(type), filter) ||
                                Has(actors->GetActorTypeDisplayName(type), filter)))
        {
            return true;
        }
    }
    // Only the names of the key values are searched, not what they hold.
    for (int i = 0; i < object->keyValues.GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = object->keyValues.GetKeyValueByIndex(i);
        if (value != nullptr && Has(value->GetName(), filter))
        {
            return true;
        }
    }
    return false;
}
