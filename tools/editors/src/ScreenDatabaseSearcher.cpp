#include "editors/ScreenDatabaseSearcher.h"

#include <cstring>

#include "editors/content/ContentEditorsCommon.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "editors/EditorCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

namespace
{
bool Contains(const char* text, const char* filter)
{
    return text != nullptr && strstr(text, filter) != nullptr;
}

bool ValuesContain(const Array<DMValue>& values, const char* filter)
{
    for (const DMValue& value : values)
    {
        if (Contains(value.key, filter) || Contains(value.value, filter))
        {
            return true;
        }
    }
    return false;
}
} // namespace

ScreenDatabaseSearcher::ScreenDatabaseSearcher()
{
    SetName("DatabaseSearcher");
}

bool ScreenDatabaseSearcher::Preload()
{
    Editor_PreloadScreen(this, 4.0f);
    return true;
}

bool ScreenDatabaseSearcher::Matches(const DMDatabase* database, const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        return true;
    }
    if (database == nullptr)
    {
        return false;
    }
    if (Contains(database->GetName(), text))
    {
        return true;
    }
    for (const DMArray* array : database->arrays)
    {
        if (array == nullptr)
        {
            continue;
        }
        if (ValuesContain(array->values, text))
        {
            return true;
        }
        for (const DMNode* node : array->nodes)
        {
            if (node != nullptr && ValuesContain(node->values, text))
            {
                return true;
            }
        }
    }
    return false;
}

void ScreenDatabaseSearcher::CollectDatabases()
{
    databases.Free();
    DataManager::GetFrameworkInstance()->CopyDatabaseList(&databases);
}

void ScreenDatabaseSearcher::RefreshList()
{
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("DatabaseList") : nullptr;
    if (list == nullptr)
    {
        return;
    }
    UIListboxLine* selected = list->GetSelectedLine();
    String remembered(selected != nullptr && selected->text != nullptr ? selected->text : "");
    list->RemoveAllLines();
    for (const DMDatabase* database : databases)
    {
        if (database != nullptr && Matches(database, filter.CStr()))
        {
            list->AddLine(nullptr, "%s", database->GetName() != nullptr ? database->GetName() : "");
        }
    }
    list->SelectLineByText(remembered.CStr());
    if (list->lines.Count() == 1)
    {
        list->selectedLine = 0;
    }
    list->ScrollToSelectedLine();
    ScreenManager::SetCompText(GetComp("NumberOfFiles"), "%d files", list->lines.Count());
}

void ScreenDatabaseSearcher::Update(float)
{
    if (Editor_UpdateFilterFromBox(uiSet != nullptr ? GetComp("Filter") : nullptr, filter))
    {
        RefreshList();
    }
}

void ScreenDatabaseSearcher::OnEnter()
{
    filter.Assign("");
    UIComp* filterBox = uiSet != nullptr ? GetComp("Filter") : nullptr;
    ScreenManager::SetCompText(filterBox, "%s", "");
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("DatabaseList") : nullptr;
    if (list != nullptr)
    {
        list->scroll = 0;
        list->pendingScroll = 0;
    }
    CollectDatabases();
    RefreshList();
    if (filterBox != nullptr)
    {
        GetScreenManager().FocusComp(filterBox);
    }
}

void ScreenDatabaseSearcher::LoadAllDatabases()
{
    cv_string_list_t* files = CV_File_FindFiles("", "*.xml", true);
    if (files != nullptr)
    {
        DataManager* manager = DataManager::GetFrameworkInstance();
        for (int i = 0; i < files->count; ++i)
        {
            if (files->items[i] != nullptr)
            {
                manager->GetDatabase(files->items[i]);
            }
        }
        CV_Core_FreeStringList(files);
    }
    CollectDatabases();
    RefreshList();
}

bool ScreenDatabaseSearcher::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (Editor_Is(name, "Back") || Editor_Is(name, "fader"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (Editor_Is(name, "Help"))
    {
        GetEmberlineCore().ShowPopup("About Database Searcher",
                                     "A tool which can be used to find references to strings in databases. "
                                     "Matches the database names and all keys and values inside. Does not "
                                     "match any comments.",
                                     nullptr, nullptr, nullptr);
    }
    else if (Editor_Is(name, "OpenInTextEditor"))
    {
        UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("DatabaseList") : nullptr;
        UIListboxLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
        if (line != nullptr && line->text != nullptr)
        {
            ContentEditor_OpenInFileManager(FindFileInSearchPaths(line->text).CStr());
        }
    }
    else if (Editor_Is(name, "LoadAllDatabases"))
    {
        LoadAllDatabases();
    }
    else
    {
        return false;
    }
    return true;
}

bool ScreenDatabaseSearcher::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN || uiSet == nullptr)
    {
        return true;
    }
    UIComp* filterBox = GetComp("Filter");
    if (filterBox != nullptr)
    {
        GetScreenManager().FocusComp(filterBox);
    }
    const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    UICompListbox* list = GetComp<UICompListbox>("DatabaseList");
    if (key != 13 && key != 32 && list != nullptr)
    {
        list->OnKeyDown(key);
    }
    return true;
}

void ScreenDatabaseSearcher::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}
