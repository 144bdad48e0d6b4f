/*
 * Owns a list of UI components and keeps the links between them valid while they are loaded,
 * saved, shown and deleted. Loading creates the components first and resolves parents and
 * templates by name afterwards, so a node may refer to one further down. Saving writes flagged
 * properties back as text, leaving out those that match the template. OnEnter and OnLeave form a
 * pair guarded by one flag, and they switch the cache mode of components as the set is shown or
 * left. If a script runner is registered at construction, the set also gets a VM, and
 * LoadEventScript records which callbacks that VM has.
 */
#include "ui/UISet.h"

#include <cstdlib>
#include <cstring>

#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/KeyValueStore.h"
#include "cv/UnsetHook.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"

UISet::UISet(const char* file)
{
    // The set keeps its own copy, made by strdup and therefore released with free in the
    // destructor.
    fileName = strdup(file != nullptr ? file : "");
    comps.shrinkOnRemove = true;
    // The runner is looked up at this moment, so it must be registered before the set is built for
    // a VM to be created here.
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (runner != nullptr)
    {
        scriptVM = runner->CreateVM();
        if (scriptVM != nullptr)
        {
            runner->SetForeignPointer(scriptVM, this);
        }
    }
}

UISet::~UISet()
{
    // Listeners are told first, while the components, the VM and the file name still exist. The
    // components go next, before the VM is released.
    UI_NotifySetDeleted(this);
    DeleteAllComps();
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (runner != nullptr && scriptVM != nullptr)
    {
        runner->ReleaseVM(scriptVM);
    }
    scriptVM = nullptr;
    free(fileName);
}

bool UISet::LoadFromFile(const char* file)
{
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->GetDatabase(file);
    if (database == nullptr)
    {
        return false;
    }
    bool result = LoadFromDatabase(database);
    manager->ReleaseDatabase(database);
    return result;
}

bool UISet::LoadFromText(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    DMDatabase database;
    // The in-memory database takes the set's file name so that messages from LoadFromDatabase can
    // say where a node came from.
    database.SetName(fileName);
    if (!database.LoadFromMemory(text, strlen(text)))
    {
        return false;
    }
    return LoadFromDatabase(&database);
}

bool UISet::LoadFromDatabase(DMDatabase* database)
{
    DMArray* array = database != nullptr ? database->GetArray("COMPONENTS") : nullptr;
    if (array == nullptr)
    {
        // Data without a COMPONENTS array counts as an empty set, not as a failure.
        return true;
    }
    const UIHooks& hooks = UI_GetHooks();
    // A set may already hold components, so node i of this load belongs to comps[base + i]. With 5
    // present beforehand, node 2 is comps[7]. Both later passes rely on this.
    int base = comps.count;
    int nodeCount = array->GetNumberOfNodes();
    for (int i = 0; i < nodeCount; ++i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        const char* compName = node->GetValue("name");
        const char* typeName = node->GetValue("type");
        UIComp* comp = hooks.createComponent != nullptr ? hooks.createComponent(compName, typeName)
                                                        : UI_CreateComponent(compName, typeName);
        if (comp == nullptr)
        {
            // Components created before the failing node stay in the set and are deleted along
            // with it, but their attributes have not been read.
            UI_Report(1, "Unable to create comp named '%s' with type '%s'. Aborting loading '%s'.",
                      compName != nullptr ? compName : "", typeName != nullptr ? typeName : "", fileName);
            return false;
        }
        comp->ownerScreen = screen;
        comps.Add(comp);
    }
    // The second pass starts once the components of this load exist, so GetComp can find a parent
    // that stands later in the file.
    for (int i = 0; i < nodeCount; ++i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        UIComp* comp = comps[base + i];
        const char* inheritName = node->GetValue("inherit");
        if (inheritName != nullptr)
        {
            UIComp* templateComp = UI_GetTemplate(inheritName);
            if (templateComp == nullptr)
            {
                UI_Report(1, "Unknown component template '%s' in '%s'.", inheritName, database->GetName());
                // An unknown template name is reported and the template for the component's type
                // takes its place, so loading goes on.
                templateComp = UI_GetTemplateForType(comp->type);
            }
            if (templateComp != nullptr && templateComp != comp)
            {
                // Template values are copied before the node's attributes are read further down,
                // so that the node's own values win over the inherited ones.
                comp->CopyFromTemplate(templateComp);
                UI_ChangeComponentInheritTemplate(comp, templateComp);
            }
        }
        comp->parent = nullptr;
        const char* parentName = node->GetValue("parent");
        UIComp* parent = parentName != nullptr ? GetComp(parentName) : nullptr;
        // A parent chain that runs back into the component would never end: refuse the link.
        if (parent != nullptr && (parent == comp || comp->IsAncestorOf(parent)))
        {
            UI_Report(1,
                      "Component '%s' cannot take '%s' as its parent in '%s': the parents would form a loop.",
                      comp->name.CStr(), parentName, database->GetName());
            // If A has already taken B as its parent and B now names A, then B is an ancestor of
            // A. B ends up without a parent and the earlier link from A stands.
            parent = nullptr;
        }
        comp->parent = parent;
        comp->LoadFromXMLAttributes(node);
    }
    // Layout waits for a third pass because a component may stand before its parent in the list,
    // and the parent's attributes must have been read by then.
    for (int i = base; i < comps.count; ++i)
    {
        comps[i]->Refresh();
        comps[i]->loaded = true;
        comps[i]->UpdateLayout();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
// A value as the UI file reader gives it back: it reads backslash sequences (\\, \", \n, \r, \t) and then the
// "&amp;" entity, so exactly those are written for the characters that need them.
void AppendAttributeText(TextBuffer* buffer, const char* text)
{
    // As an example, the text a&b"c is written as a&amp;b\"c.
    for (const char* c = text; *c != 0; ++c)
    {
        switch (*c)
        {
        case '\\':
            buffer->Append("\\\\");
            break;
        case '"':
            buffer->Append("\\\"");
            break;
        case '\n':
            buffer->Append("\\n");
            break;
        case '\r':
            buffer->Append("\\r");
            break;
        case '\t':
            buffer->Append("\\t");
            break;
        case '&':
            buffer->Append("&amp;");
            break;
        default:
            buffer->Append(c, 1);
            break;
        }
    }
}
} // namespace

// Writes what loading could not restore by itself. A property must be flagged as saved and have a
// non-empty text; if the component has a template, the text must also differ from the template's
// unless the property is flagged UIVALUE_ALWAYS_SAVED.
void UIComp::WriteXMLAttributes(TextBuffer* buffer)
{
    for (int i = 0; i < properties.count; ++i)
    {
        UIValue* value = properties[i];
        if ((value->flags & UIVALUE_SAVED) == 0)
        {
            continue;
        }
        String text = value->ToString();
        if (text.IsEmpty())
        {
            continue;
        }
        if (inherit == nullptr)
        {
            // Without a template there is nothing for the "inherit" attribute to name.
            if (strcmp(value->name, "inherit") == 0)
            {
                continue;
            }
        }
        else if ((value->flags & UIVALUE_ALWAYS_SAVED) == 0 && inherit->properties.count >= i + 1)
        {
            // Properties are paired by index, not by name, so a component and its template must
            // list them in the same order. Those past the end of the template's list are written
            // without a comparison.
            String inherited = inherit->properties[i]->ToString();
            if (inherited.Length() == text.Length() &&
                memcmp(inherited.CStr(), text.CStr(), text.Length()) == 0)
            {
                continue;
            }
        }
        if (parent == nullptr && strcmp(value->name, "parent") == 0)
        {
            continue;
        }
        buffer->AppendFormat("\t\t %s=\"", value->name);
        AppendAttributeText(buffer, text.CStr());
        buffer->Append("\"\n");
    }
}

// The caller owns the returned buffer and must delete it. Components with save_to_ui_xml off are
// left out, and they are the same ones that RemoveDynamicComps removes. The array id must stay the
// one that LoadFromDatabase asks for.
TextBuffer* UISet::WriteToText()
{
    TextBuffer* buffer = new TextBuffer();
    buffer->Append("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");
    buffer->Append("<root>\n");
    buffer->Append("\t<array id=\"COMPONENTS\">\n");
    for (UIComp* comp : comps)
    {
        if (!comp->save_to_ui_xml)
        {
            continue;
        }
        buffer->Append("\t\t<node\n");
        comp->WriteXMLAttributes(buffer);
        buffer->Append("\t\t/>\n\n");
    }
    buffer->Append("\t</array>\n");
    buffer->Append("</root>\n");
    return buffer;
}

void UISet::Save()
{
    String path = FindFileInSearchPaths(fileName);
    int length = path.Length();
    // The length test comes first because the comparison starts 4 characters before the end.
    // "menu.xml" has 8 characters and is compared from position 4. A path with another ending, or
    // an empty one, is not saved and nothing is reported.
    if (length <= 3 || strcmp(path.CStr() + length - 4, ".xml") != 0)
    {
        return;
    }
    TextBuffer* text = WriteToText();
    cv_file_t* file = CV_File_OpenFile(path.CStr(), "w");
    UI_DeveloperPrint("Saving UI '%s'..", path.CStr());
    if (file != nullptr)
    {
        CV_File_WriteFile(text->CStr(), text->Length(), file);
        CV_File_CloseFile(file);
    }
    else
    {
        UI_Log(2, "Failed saving UI '%s'!", path.CStr());
    }
    delete text;
}

// Unlike Save, this takes the path as given, whatever its ending, and returns true if the number
// of bytes written equals the length of the text.
bool UISet::SaveTo(const char* path)
{
    if (path == nullptr || path[0] == 0)
    {
        return false;
    }
    TextBuffer* text = WriteToText();
    cv_file_t* file = CV_File_OpenFile(path, "w");
    bool written = false;
    if (file != nullptr)
    {
        written = CV_File_WriteFile(text->CStr(), (uint64_t)text->Length(), file) == (uint64_t)text->Length();
        CV_File_CloseFile(file);
    }
    else
    {
        UI_Log(2, "Failed saving UI '%s'!", path);
    }
    delete text;
    return written;
}

// Searches in list order and returns the first match, so with duplicate names the later components
// cannot be reached by name. The set keeps ownership of the result.
UIComp* UISet::GetComp(const char* compName) const
{
    if (compName == nullptr)
    {
        return nullptr;
    }
    for (UIComp* comp : comps)
    {
        if (comp->name.Equals(compName))
        {
            return comp;
        }
    }
    return nullptr;
}

UIComp* UISet::GetCompByIndex(int index) const
{
    return index >= 0 && index < comps.count ? comps[index] : nullptr;
}

// The set owns the component from here on and deletes it in DeleteComp. The screen is copied at
// this moment, so it should be set on the set beforehand.
void UISet::AddComp(UIComp* comp)
{
    if (comp != nullptr)
    {
        comp->ownerScreen = screen;
        comps.Add(comp);
    }
}

void UISet::DeleteComp(UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    // Children move up to the parent of the deleted component: with A above B above C, deleting B
    // leaves C under A.
    for (UIComp* other : comps)
    {
        if (other->parent == comp)
        {
            UI_ChangeComponentParent(other, comp->parent);
            // A hook that refuses the change must not leave a pointer to the deleted component.
            if (other->parent == comp)
            {
                other->parent = comp->parent;
            }
        }
    }
    const UIHooks& hooks = UI_GetHooks();
    // The pointer states are reset if they refer to this component; otherwise they are left alone.
    if (CV_HookSet(hooks.pointerRefersTo, "UIHooks.pointerRefersTo") && hooks.pointerRefersTo(comp) &&
        CV_HookSet(hooks.resetPointerStates, "UIHooks.resetPointerStates"))
    {
        hooks.resetPointerStates();
    }
    if (CV_HookSet(hooks.clearEditorReferences, "UIHooks.clearEditorReferences"))
    {
        hooks.clearEditorReferences(comp);
    }
    // A script may be running on behalf of this component, so the set must forget it before the
    // memory goes.
    if (currentScriptComp == comp)
    {
        currentScriptComp = nullptr;
    }
    int index = comps.IndexOf(comp);
    // A component that is not in this set is not deleted. For one that is, the list entry goes
    // first, so nothing that walks the set during the destructor can meet it.
    if (index >= 0)
    {
        comps.RemoveAt(index);
        delete comp;
    }
}

void UISet::DeleteAllComps()
{
    // DeleteComp shortens the list on each round, so the count is read again instead of walking
    // with an index.
    while (comps.count > 0)
    {
        DeleteComp(comps[comps.count - 1]);
    }
}

// Removes the components that are not saved to the UI file and keeps the rest. Pointer states are
// reset once at the start, without asking what they refer to as DeleteComp does.
void UISet::RemoveDynamicComps()
{
    const UIHooks& hooks = UI_GetHooks();
    if (CV_HookSet(hooks.resetPointerStates, "UIHooks.resetPointerStates"))
    {
        hooks.resetPointerStates();
    }
    // Going backwards keeps the indices still to be visited unchanged when an entry is removed.
    for (int i = comps.count - 1; i >= 0; --i)
    {
        UIComp* comp = comps[i];
        if (comp->save_to_ui_xml)
        {
            continue;
        }
        comps.RemoveAt(i);
        // Components that stay must not point at a component about to be deleted.
        for (UIComp* other : comps)
        {
            // The link is changed directly, without UI_ChangeComponentParent. If a kept component
            // hangs under two dynamic ones, it moves up once for each as they are removed and ends
            // under the first ancestor that stays.
            if (other->parent == comp)
            {
                other->parent = comp->parent;
            }
        }
        if (screen != nullptr && CV_HookSet(hooks.clearScreenSelection, "UIHooks.clearScreenSelection"))
        {
            hooks.clearScreenSelection(screen, comp);
        }
        // While the set is entered, the component gets the same call that OnLeave would make,
        // because it will no longer be in the list when OnLeave runs.
        if (entered)
        {
            comp->ApplyCacheMode(3);
        }
        if (currentScriptComp == comp)
        {
            currentScriptComp = nullptr;
        }
        // With the hook present, the component is handed over and the hook is responsible for
        // deleting it; otherwise it is deleted right here.
        if (CV_HookSet(hooks.queueDelete, "UIHooks.queueDelete"))
        {
            hooks.queueDelete(comp);
        }
        else
        {
            delete comp;
        }
    }
}

void UISet::RefreshComps()
{
    for (UIComp* comp : comps)
    {
        comp->UpdateScale();
        comp->UpdateLayout();
        // The zero time step lets the component bring its state up to date without time passing
        // for it.
        comp->Update(0.0f);
    }
}

void UISet::OnEnter()
{
    if (entered)
    {
        return;
    }
    for (UIComp* comp : comps)
    {
        // Modes 1 and 2 are both applied on entry, but OnLeave handles mode 2 alone, so a mode 1
        // component keeps what it got here after the set is left.
        if ((comp->cacheMode == 1 || comp->cacheMode == 2) && comp->featuresSatisfied)
        {
            comp->ApplyCacheMode(2);
        }
    }
    UI_GetContext()->skipNextFrameTime = true;
    for (UIComp* comp : comps)
    {
        comp->UpdateLayout();
    }
    // Raised last, so code called from the loops above still sees the set as not entered. A second
    // OnEnter without an OnLeave between them does nothing.
    entered = true;
}

void UISet::OnLeave()
{
    if (!entered)
    {
        return;
    }
    for (UIComp* comp : comps)
    {
        if (comp->cacheMode == 2 && comp->featuresSatisfied)
        {
            comp->ApplyCacheMode(3);
        }
    }
    // Lowered after the loop, so the components are still part of an entered set while their cache
    // mode changes.
    entered = false;
}

void UISet::LoadEventScript(const char* file)
{
    if (file == nullptr || !CV_File_FileExists(file))
    {
        return;
    }
    // The name is remembered even when there is no VM or runner to execute the file.
    eventScriptFile.Assign(file);
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (scriptVM == nullptr || runner == nullptr)
    {
        return;
    }
    // The file must run before the check below, since running it is what defines its functions in
    // the VM.
    runner->ExecFile(scriptVM, file);
    struct Hook
    {
        const char* name;
        bool UISet::*flag;
    };
    // Pairs a script function name with the flag that tells whether it exists. A new callback
    // needs a row here and a bool member in UISet.
    static const Hook kHooks[] = {
        {"OnMouseDown", &UISet::hasOnMouseDown},
        {"OnMouseUp", &UISet::hasOnMouseUp},
        {"OnKeyDown", &UISet::hasOnKeyDown},
        {"OnKeyUp", &UISet::hasOnKeyUp},
        {"OnCursorEnter", &UISet::hasOnCursorEnter},
        {"OnDrawComp", &UISet::hasOnDrawComp},
        {"OnEnter", &UISet::hasOnEnter},
        {"OnLeave", &UISet::hasOnLeave},
        {"OnUpdate", &UISet::hasOnUpdate},
        {"OnDraw", &UISet::hasOnDraw},
        {"OnClick", &UISet::hasOnClick},
        {"OnCustomEvent", &UISet::hasOnCustomEvent},
        {"OnSocialEvent", &UISet::hasOnSocialEvent},
        {"OnUpdateLocalizations", &UISet::hasOnUpdateLocalizations},
        {"OnBackAction", &UISet::hasOnBackAction},
    };
    for (const Hook& hook : kHooks)
    {
        // The flag is written for both answers, so loading another script also clears flags whose
        // function the VM does not have.
        this->*hook.flag = runner->FunctionExists(scriptVM, hook.name);
    }
}

String UISet::GetDefaultEventScriptFilenameLua()
{
    if (fileName == nullptr)
    {
        UI_Report(1, "UISet::GetDefaultEventScriptFilenameLua error: name is null.");
        return String();
    }
    String script(fileName);
    // "menu.xml" becomes "menu.nut". If no such script exists, the default script from the shared
    // context is returned.
    script.Replace(".xml", ".nut");
    if (!CV_File_FileExists(script.CStr()))
    {
        return UI_GetContext()->defaultEventScript;
    }
    return script;
}

void UISet::UpdateLocalizations()
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    // The script callback runs before the components are updated, so changes it makes to their
    // texts or localize flags are in place for the loop below.
    if (hasOnUpdateLocalizations && runner != nullptr && scriptVM != nullptr)
    {
        runner->CallFunction(scriptVM, "OnUpdateLocalizations");
    }
    for (UIComp* comp : comps)
    {
        if (comp->localize)
        {
            comp->UpdateLocalization();
        }
    }
}
