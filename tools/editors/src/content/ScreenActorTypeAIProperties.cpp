/*
 * Edits the brain and the behaviour list of one actor type. The type is the first registry entry
 * until a screen message brings another, and Refresh fills the texts and the list from it. Clicks
 * open a value selector or the key-value editor; a selector's pick comes back as a screen message
 * and ends in SetAI or AddBehavior, which change the type and call Refresh again. The list puts
 * known behaviours first, so a line number doubles as an index into the type's behaviour array.
 */
#include <cstring>

#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/types/ActorType.h"
#include "actors/types/BehaviorNeeds.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"

namespace
{
UICompListbox* ListOf(Screen* screen)
{
    UIComp* comp = screen->GetComp("AIBehaviors");
    // static_cast checks nothing itself, so the type tag is tested first. A missing component or
    // one of another kind gives null, which the callers test for.
    return comp != nullptr && comp->type == UICOMP_LISTBOX ? static_cast<UICompListbox*>(comp) : nullptr;
}

bool IsKnownBehavior(const char* name)
{
    const AIBehaviorRegistry& registry = AIBehaviorRegistry::Global();
    // The null test sits in the loop condition, so a null name falls through to false.
    for (int i = 0; name != nullptr && i < registry.GetCount(); ++i)
    {
        if (registry.GetByIndex(i)->name.Equals(name))
        {
            return true;
        }
    }
    return false;
}

// The behaviours the type's file lists that the game does not know: the type goes without them (its Save
// keeps them in the file), and the list shows them apart.
Array<String> UnknownBehaviorsInFile(const ActorType* type)
{
    Array<String> unknown;
    DMDatabase database;
    String path = FindFileInSearchPaths(type->GetName());
    // A type without a file and a file that fails to load both leave this null, and the loop below
    // then adds nothing. The nodes belong to the local database, so they are read before it goes
    // out of scope.
    const DMArray* behaviors = !path.IsEmpty() && database.Load(path.CStr()) ? database.GetArray("AI_BEHAVIORS")
                                                                            : nullptr;
    for (int i = 0; behaviors != nullptr && i < behaviors->GetNumberOfNodes(); ++i)
    {
        const char* id = behaviors->GetNodeByIndex(i)->GetId();
        if (id != nullptr && !IsKnownBehavior(id))
        {
            unknown.Add(String(id));
        }
    }
    return unknown;
}
} // namespace

ScreenActorTypeAIProperties::ScreenActorTypeAIProperties()
{
    SetName("ActorTypeAIProperties");
}

bool ScreenActorTypeAIProperties::Preload()
{
    LoadUISet("editor/ui");
    actor_type = ActorTypeRegistry::Global().GetByIndex(0);
    selectorDisabled = true;
    return true;
}

void ScreenActorTypeAIProperties::OnEnter()
{
    Refresh();
}

void ScreenActorTypeAIProperties::OnBecomeTopScreen()
{
    // The key-value editor may have changed the counts shown in the captions while it was on top.
    Refresh();
}

int ScreenActorTypeAIProperties::GetSelectedBehavior()
{
    UICompListbox* list = ListOf(this);
    if (list == nullptr || actor_type == nullptr)
    {
        return -1;
    }
    int index = list->GetSelectedLineIndex();
    return index >= 0 && index < actor_type->properties.behaviors.Count() ? index : -1;
}

void ScreenActorTypeAIProperties::Update(float)
{
    bool any = actor_type != nullptr && actor_type->properties.behaviors.Count() > 0;
    ScreenManager::SetCompActive(GetComp("EditBehaviorKeyValues"), any);
    ScreenManager::SetCompActive(GetComp("RemoveSelectedAIBehavior"), any);
}

void ScreenActorTypeAIProperties::Refresh()
{
    if (actor_type == nullptr)
    {
        return;
    }
    ActorAI* ai = actor_type->ai;
    // Names go in as an argument, not as the format, so a percent sign in one is not read as a
    // conversion.
    ContentEditor_SetText(this, "ActorAI", "%s", ai != nullptr ? ai->name.CStr() : "");
    UICompListbox* list = ListOf(this);
    if (list != nullptr)
    {
        // The selected index survives the refill.
        int selected = list->GetSelectedLineIndex();
        list->RemoveAllLines();
        for (AIBehavior* behavior : actor_type->properties.behaviors)
        {
            list->AddLine(nullptr, "%s", behavior->name.CStr());
        }
        // After the known ones, so that a line's index stays that of its behaviour.
        for (const String& name : UnknownBehaviorsInFile(actor_type))
        {
            list->AddLine(nullptr, "%s (unknown behaviour: the monster goes without it)", name.CStr());
        }
        // The index may now lie past the known behaviours, for instance after the last one was
        // removed. GetSelectedBehavior then answers -1 and the caption below drops its count.
        list->selectedLine = selected;
    }
    ContentEditor_SetText(this, "EditAIKeyValues", "Edit AI key values... (%d)",
                          ai != nullptr ? ai->parameters.GetNumberOfKeyValues() : 0);
    int behavior = GetSelectedBehavior();
    if (behavior >= 0)
    {
        ContentEditor_SetText(this, "EditBehaviorKeyValues", "Edit Behavior key values... (%d)",
                              actor_type->properties.behaviors[behavior]->parameters.GetNumberOfKeyValues());
    }
    else
    {
        ContentEditor_SetText(this, "EditBehaviorKeyValues", "Edit Behavior key values...");
    }
    // A behaviour that waits for an animation's command word does nothing without it.
    ContentEditor_SetText(this, "BehaviorNeeds", "%s", ActorType_DescribeUnmetBehaviorNeeds(*actor_type).CStr());
}

// A null name, or one the registry does not find, leaves the type without a brain.
void ScreenActorTypeAIProperties::SetAI(const char* name)
{
    if (actor_type == nullptr)
    {
        return;
    }
    ActorAI* prototype = name != nullptr ? ActorAIRegistry::Global().Find(name) : nullptr;
    // The type owns its brain: it gets its own copy of the registered one.
    delete actor_type->ai;
    actor_type->ai = prototype != nullptr ? prototype->Clone() : nullptr;
    Refresh();
}

void ScreenActorTypeAIProperties::AddBehavior(const char* name)
{
    if (actor_type == nullptr)
    {
        return;
    }
    AIBehavior* prototype = name != nullptr ? AIBehaviorRegistry::Global().Find(name) : nullptr;
    if (prototype != nullptr)
    {
        // The registry keeps its prototype; the type owns the clone, and RemoveSelectedBehavior
        // deletes it.
        actor_type->properties.behaviors.Add(prototype->Clone());
    }
    Refresh();
    UICompListbox* list = ListOf(this);
    if (list != nullptr)
    {
        list->selectedLine = actor_type->properties.behaviors.Count() - 1;
        Refresh();
    }
}

void ScreenActorTypeAIProperties::RemoveSelectedBehavior()
{
    int index = GetSelectedBehavior();
    if (index >= 0)
    {
        // The type owns its behaviours: the one taken out goes with it.
        AIBehavior* removed = actor_type->properties.behaviors[index];
        // The pointer leaves the array before the delete, so the Refresh below does not walk over
        // a deleted behaviour.
        actor_type->properties.behaviors.RemoveAt(index);
        delete removed;
    }
    Refresh();
}

// Returns true when the click was handled here, false for a null component or a name that no
// branch knows.
bool ScreenActorTypeAIProperties::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const String& name = comp->name;
    if (LeaveOnBackClick(name))
    {
        return true;
    }
    if (name.Equals("AIBehaviors"))
    {
        // The key-value caption belongs to the selected line, so a new selection needs new texts.
        Refresh();
    }
    else if (name.Equals("ActorAI"))
    {
        Array<String> names;
        ActorAIRegistry& registry = ActorAIRegistry::Global();
        // The registry is walked until it hands back null, so no count is needed.
        for (int i = 0; registry.GetByIndex(i) != nullptr; ++i)
        {
            names.Add(registry.GetByIndex(i)->name);
        }
        const char* current =
            actor_type != nullptr && actor_type->ai != nullptr ? actor_type->ai->name.CStr() : "";
        requests.openValueSelector("Select AI", this, "SelectedActorAI", names, current, false);
    }
    else if (name.Equals("AddAIBehavior"))
    {
        Array<String> names;
        AIBehaviorRegistry& registry = AIBehaviorRegistry::Global();
        for (int i = 0; registry.GetByIndex(i) != nullptr; ++i)
        {
            names.Add(registry.GetByIndex(i)->name);
        }
        requests.openValueSelector("Add Behavior", this, "SelectedAIBehavior", names, nullptr, false);
    }
    else if (name.Equals("EditAIKeyValues"))
    {
        if (actor_type != nullptr && actor_type->ai != nullptr)
        {
            // The editor is given the address of the brain's own store, so its edits land in the
            // type directly. SetAI deletes that brain, and the address ends with it.
            requests.sendObjectMessage("KeyValueStoreEditor", "KeyValueStore", &actor_type->ai->parameters);
            requests.pushScreen("KeyValueStoreEditor", 0);
        }
    }
    else if (name.Equals("EditBehaviorKeyValues"))
    {
        int index = GetSelectedBehavior();
        if (index >= 0)
        {
            requests.sendObjectMessage("KeyValueStoreEditor", "KeyValueStore",
                                       &actor_type->properties.behaviors[index]->parameters);
            requests.pushScreen("KeyValueStoreEditor", 0);
        }
    }
    else if (name.Equals("RemoveSelectedAIBehavior"))
    {
        RemoveSelectedBehavior();
    }
    else
    {
        return false;
    }
    return true;
}

void ScreenActorTypeAIProperties::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    if (TakeActorType(key, value))
    {
        Refresh();
    }
    else if (strcmp(key, "SelectedActorAI") == 0)
    {
        // A null value is dropped here, because SetAI would take it as a request to remove the
        // brain.
        if (value != nullptr)
        {
            SetAI(value);
        }
    }
    else if (strcmp(key, "SelectedAIBehavior") == 0)
    {
        if (value != nullptr)
        {
            AddBehavior(value);
        }
    }
}
