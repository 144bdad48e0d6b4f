/*
 * Makes a new actor type from a name, an optional model and an optional template, and saves it as
 * an XML file. The pickers' answers are kept in the screen's fields until Create uses them. Create
 * checks the name, fills a record of the registry, saves it, and hands its name to the type editor
 * before closing the screen. A name already taken needs two passes: the first shows a popup and
 * stops, and the popup's answer stores the confirmed name and calls Create again.
 */
#include <cstring>

#include "actors/core/ActorAI.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Matrix4.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/screens/ScreenManager.h"

ScreenAddActorType::ScreenAddActorType()
{
    SetName("AddActorType");
}

bool ScreenAddActorType::Preload()
{
    LoadUISet("editor/ui");
    selectorDisabled = true;
    model = nullptr;
    template_type = nullptr;
    return true;
}

void ScreenAddActorType::OnEnter()
{
    name.Assign("actors/new.xml");
    // A confirmation given on an earlier visit must not let this one overwrite a type unasked.
    confirmedName.Clear();
    Refresh();
}

void ScreenAddActorType::Refresh()
{
    ContentEditor_SetText(this, "Name", "%s", name.CStr());
    ContentEditor_SetText(this, "SelectModel", "%s",
                          model != nullptr ? model->name.CStr() : "Select Model...");
    ContentEditor_SetText(this, "SelectActorTypeTemplate", "%s",
                          template_type != nullptr ? template_type->GetName()
                                                   : "Select SOActor Type Template...");
}

// Proposes a type name that mirrors the model's path: "models/props/crate.model" gives
// "actors/props/crate.xml". Null gives an empty name, which IsValidTypeName refuses.
String ScreenAddActorType::NameForModel(const char* modelFile)
{
    String result(modelFile != nullptr ? modelFile : "");
    result.Replace("models/", "actors/");
    result.Replace(".model", ".xml");
    return result;
}

bool ScreenAddActorType::IsValidTypeName(const char* text)
{
    // Refuses absolute paths, scheme prefixes, steps to a parent folder, backslashes and doubled
    // slashes. The test for ".." looks at the whole text, so "actors/a..b.xml" is refused too.
    if (text == nullptr || text[0] == 0 || text[0] == '/' || strstr(text, "://") != nullptr ||
        strstr(text, "..") != nullptr || strchr(text, '\\') != nullptr || strstr(text, "//") != nullptr)
    {
        return false;
    }
    // The length test comes first because text[length - 5] needs at least five characters.
    // "actors/.xml" has 11, and its character 6 is the slash, so it is refused for having no file
    // name.
    size_t length = strlen(text);
    // A file name before the extension, not only a folder.
    if (length <= 4 || !ContentEditor_EndsWith(text, ".xml") || text[length - 5] == '/')
    {
        return false;
    }
    // ".xml" ends the name only: as an extension of a folder or inside the file name it makes a second one.
    for (const char* at = strstr(text, ".xml"); at != nullptr && at < text + length - 4;
         at = strstr(at + 1, ".xml"))
    {
        // "a.xml.xml" and "a.xml/b.xml" are refused here, while "a.xmlb.xml" passes because a
        // plain letter follows. The loop's bound leaves out the ending itself.
        if (at[4] == '.' || at[4] == '/')
        {
            return false;
        }
    }
    return true;
}

bool ScreenAddActorType::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    if (LeaveOnBackClick(comp->name))
    {
        return true;
    }
    if (comp->name.Equals("SelectModel"))
    {
        requests.openFilePicker("FilePickerSelectModel", "models", "*.model", true, false);
    }
    else if (comp->name.Equals("SelectActorTypeTemplate"))
    {
        requests.openFilePicker("FilePickerSelectActorTypeTemplate", "actors", "*.xml", true, true);
    }
    else if (comp->name.Equals("Create"))
    {
        Create();
    }
    else
    {
        return false;
    }
    return true;
}

void ScreenAddActorType::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    bool hasValue = value != nullptr && value[0] != 0;
    if (strcmp(key, "FilePickerSelectModel") == 0)
    {
        if (!hasValue)
        {
            // An empty answer keeps the model chosen before. For the template below, an empty
            // answer clears the choice instead.
            return;
        }
        // Picking a model replaces the name as well, including one typed by the user.
        name = NameForModel(value);
        model = ModelManager::GetInstance()->GetModel(value);
        Refresh();
    }
    else if (strcmp(key, "FilePickerSelectActorTypeTemplate") == 0)
    {
        template_type = hasValue ? ActorTypeRegistry::Global().GetActorType(value, true) : nullptr;
        Refresh();
    }
    else if (strcmp(key, "ConfirmOverwrite") == 0 && hasValue && strcmp(value, "Overwrite") == 0)
    {
        String text;
        // Stores the same text that Create is about to read from the widget, so its comparison
        // succeeds and the popup is not shown a second time.
        confirmedName.Assign(ContentEditor_GetText(this, "Name", &text) ? text.CStr() : name.CStr());
        Create();
    }
}

bool ScreenAddActorType::TypeExists(const char* typeName)
{
    // A type held by the registry counts as existing even when it has no file.
    if (ActorTypeRegistry::Global().Find(typeName) != nullptr)
    {
        return true;
    }
    // An empty file holds no type yet.
    String found = FindFileInSearchPaths(typeName);
    cv_file_info_t info = {};
    return !found.IsEmpty() && CV_File_GetFileInfo(found.CStr(), &info) && info.size > 0;
}

bool ScreenAddActorType::Create()
{
    String text;
    if (ContentEditor_GetText(this, "Name", &text))
    {
        // The widget's text wins over the stored name. Without the widget, the name set by OnEnter
        // or by the model choice is used.
        name.Assign(text.CStr());
    }
    // The name becomes a file under the game's folders: nothing outside them, nothing but an XML file.
    if (!IsValidTypeName(name.CStr()))
    {
        CV_Core_Report(1, "Can't create actor type '%s': the name must be a relative path ending in '.xml'.",
                       name.CStr());
        return false;
    }
    // Another type's data is never replaced unasked: the popup's "Overwrite" confirms this name.
    if (!confirmedName.Equals(name.CStr()) && TypeExists(name.CStr()))
    {
        String text = String::Format("Actor type '%s' already exists. Overwrite it?", name.CStr());
        ContentEditors_Requests().showPopup("Add Actor Type", text.CStr(), "Overwrite,Cancel", this,
                                            "ConfirmOverwrite");
        return false;
    }
    // A confirmation is good for one creation only.
    confirmedName.Clear();
    // For a confirmed overwrite this can be the record already in use, so the steps below must
    // release or delete what it holds before replacing it.
    ActorType* record = ActorTypeRegistry::Global().FindOrCreate(name.CStr());
    if (record == nullptr)
    {
        return false;
    }
    // There are three cases: another type as template is copied, no template gives the defaults
    // below, and a template that is the record itself leaves its data as they are.
    if (template_type != nullptr && template_type != record)
    {
        record->CopyFrom(*template_type);
        // Set after the copy, so that the record ends up with its own name whatever the copy
        // brought along.
        record->name.Assign(name.CStr());
    }
    else if (template_type == nullptr)
    {
        record->renderer = ActorRendererRegistry::Global().GetByIndex(0);
        ActorAI* brain = ActorAIRegistry::Global().GetByIndex(0);
        delete record->ai;
        // The record owns its brain and deletes it above, so it gets a clone and not the
        // registry's shared object.
        record->ai = brain != nullptr ? brain->Clone() : nullptr;
        record->properties.flags = 7;
    }
    if (model != nullptr)
    {
        if (record->model != model)
        {
            ModelManager::GetInstance()->ReleaseModel(record->model);
            // The record takes a reference of its own, apart from the one this screen got when the
            // model was picked. If it already holds this model, its reference stays as it is.
            record->model = ModelManager::GetInstance()->AcquireModel(model);
        }
        if (record->renderer == nullptr)
        {
            record->renderer = ActorRendererRegistry::Global().Find("Model");
        }
    }
    // The display name comes from the path: "actors/forest-wolf.xml" becomes "forest wolf".
    String display(name.CStr());
    display.Replace("actors/", "");
    display.Replace(".xml", "");
    display.Replace("-", " ");
    record->displayName = display;
    // The record was filled in memory and not by a load, so its state is set by hand.
    record->SetLoadState(ACTOR_TYPE_DONE);
    // The model shapes the collider only where there is none or a mesh one; any other kind, such
    // as one copied from the template, is kept.
    if ((record->collider.kind == COLLIDER_KIND_NULL || record->collider.kind == COLLIDER_KIND_MESH) &&
        model != nullptr)
    {
        record->collider.InitFromModelSlice(model, Matrix4(), -20.0f);
    }
    if (template_type != nullptr)
    {
        // The new file goes beside the template's own top folder.
        String found = FindFileInSearchPaths(template_type->GetName());
        if (found.Find("res://") >= 0)
        {
            int slash = found.Find("/", 7);
            String path = slash >= 0 ? found.Substring(0, slash + 1) : found;
            path.Append(name.CStr());
            // Only a missing file is made: an existing one keeps its text until the save replaces it.
            cv_file_t* file = CV_File_FileExists(path.CStr()) ? nullptr : CV_File_OpenFile(path.CStr(), "w");
            if (file != nullptr)
            {
                CV_File_CloseFile(file);
            }
        }
    }
    // The record owns this store. A fresh one keeps the template's custom keys, or those of the
    // overwritten type, out of the new type.
    delete record->properties.customKeyValues;
    record->properties.customKeyValues = new KeyValueStore();
    // The file is the new type whole: a taken name was confirmed to be replaced.
    record->SaveToFile(true);
    // The first use reads the type back from its file; a type in use already is read again.
    if (record->GetUseCount() == 0)
    {
        record->Acquire();
    }
    else
    {
        record->Load();
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    requests.sendMessage("ActorTypeEditor", "ActorType", name.CStr());
    requests.popScreen(this);
    return true;
}
