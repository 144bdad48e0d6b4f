#include "editors/EditorCommon.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "editors/mods/ModInfo.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

void Editor_MarkEditbox(UIComp* editbox, bool edited)
{
    if (editbox != nullptr)
    {
        editbox->color = edited ? kEditorEditedTextColor : kEditorAppliedTextColor;
    }
}

bool Editor_IsEditboxMarkedEdited(const UIComp* editbox)
{
    return editbox != nullptr && editbox->color.r == kEditorEditedTextColor.r &&
           editbox->color.g == kEditorEditedTextColor.g && editbox->color.b == kEditorEditedTextColor.b;
}

bool Editor_IsEnterCharacter(int character)
{
    return character == 10 || character == 13;
}

float Editor_ReadEditboxNumber(UIComp* editbox, float current)
{
    String text = ScreenManager::GetCompText(editbox);
    if (text.Data() == nullptr)
    {
        return current;
    }
    return (float)atof(text.CStr());
}

int Editor_ReadEditboxInteger(UIComp* editbox, int current)
{
    String text = ScreenManager::GetCompText(editbox);
    if (text.Data() == nullptr)
    {
        return current;
    }
    return atoi(text.CStr());
}

bool Editor_ParseRowName(const char* name, const char* prefix, int* index, String* action)
{
    if (!Editor_StartsWith(name, prefix))
    {
        return false;
    }
    const char* field = name + strlen(prefix);
    const char* end = strchr(field, '_');
    size_t length = end != nullptr ? (size_t)(end - field) : strlen(field);
    if (length >= 512)
    {
        return false;
    }
    char number[512];
    memcpy(number, field, length);
    number[length] = 0;
    if (index != nullptr)
    {
        // atoi's reading, kept inside the int range: names come from UI files.
        const long long value = strtoll(number, nullptr, 10);
        *index = value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : (int)value);
    }
    if (action != nullptr)
    {
        action->Assign(end != nullptr ? end + 1 : "");
    }
    return true;
}

UIComp* Editor_CreateComp(Screen* screen, const char* typeName, const char* templateName, const char* name,
                          UIComp* parent)
{
    if (screen == nullptr || screen->uiSet == nullptr)
    {
        return nullptr;
    }
    ScreenManager& manager = GetScreenManager();
    UIComp* comp = manager.CreateComponentAtPosition(screen, typeName, 0.0f, 0.0f);
    if (comp == nullptr)
    {
        return nullptr;
    }
    UIComp* templateComp = templateName != nullptr ? manager.GetTemplate(templateName) : nullptr;
    if (templateComp != nullptr)
    {
        manager.ChangeComponentInheritTemplate(comp, templateComp);
    }
    comp->name.Assign(name != nullptr ? name : "");
    comp->save_to_ui_xml = false;
    if (parent != nullptr)
    {
        manager.ChangeComponentParent(comp, parent);
    }
    return comp;
}

bool Editor_PreloadScreen(Screen* screen, float fadeSpeed)
{
    if (screen == nullptr)
    {
        return false;
    }
    screen->LoadUISet("editor/ui");
    screen->selectorDisabled = true;
    if (fadeSpeed > 0.0f)
    {
        screen->fadeInSpeed = fadeSpeed;
        screen->fadeOutSpeed = fadeSpeed;
    }
    return true;
}

void Editor_UpdateHidesScreensBelow(Screen* screen)
{
    if (screen != nullptr)
    {
        screen->hidesScreensBelow = !screen->leaving && screen->alpha >= 1.0f;
    }
}

void Editor_ResetDrawState()
{
    const float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
}

namespace
{
// The main menu's dark, as the menus' faders leave it.
const float kEditorBackdrop[3] = {0.03f, 0.03f, 0.035f};
} // namespace

void Editor_DrawCoveringScreen(Screen* screen)
{
    if (!screen->leaving && screen->alpha >= 1.0f)
    {
        screen->hidesScreensBelow = true;
    }
    // Nothing is drawn below a covering screen: without a backdrop of its own its translucent fader would
    // lie over whatever colour the frame was cleared with (in developer mode one that changes).
    if (screen->hidesScreensBelow)
    {
        CV_Graphics_ClearRGB(kEditorBackdrop[0], kEditorBackdrop[1], kEditorBackdrop[2]);
    }
    screen->DrawComponents();
    Editor_ResetDrawState();
}

void Editor_SendToScreenBelow(const char* key, const char* value)
{
    ScreenManager& manager = GetScreenManager();
    Screen* below = manager.PeekScreen(1);
    if (below != nullptr)
    {
        manager.SendScreenMessage(below, key, value);
    }
}

bool EditorDoublePress::Press(float px, float py, int pressedLine, bool topIsList)
{
    const float dx = px - x;
    const float dy = py - y;
    const bool isDouble = pressedLine >= 0 && sqrtf(dx * dx + dy * dy) < 8.0f && timer < 0.5f && topIsList &&
                          pressedLine == line;
    line = pressedLine;
    x = px;
    y = py;
    timer = 0.0f;
    return isDouble;
}

bool Editor_PressListLine(Screen* screen, UICompListbox* list, EditorDoublePress& press, cv_event_t* event)
{
    const float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    const float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    UIPoint point;
    point.x = x;
    point.y = y;
    const int line = list != nullptr ? list->GetLineAtPosition(point) : -1;
    const bool overList = list != nullptr && GetScreenManager().GetCompAtPosition(screen, x, y) == list;
    // One press selects the line at once: a quick click may be released before the list sees a drag.
    if (overList && line >= 0)
    {
        list->selectedLine = line;
    }
    return press.Press(x, y, line, overList);
}

String Editor_ContentSavePath(const char* relativePath)
{
    if (relativePath == nullptr || relativePath[0] == 0 || strstr(relativePath, "://") != nullptr ||
        !CV_File_IsPathValid(String::Format("res://data/%s", relativePath).CStr()))
    {
        return String();
    }
    String modFolder;
    cv_string_list_t* paths = CV_File_GetSearchPaths();
    const size_t rootLength = strlen(kModsFolder);
    for (int i = 0; paths != nullptr && i < paths->count && modFolder.IsEmpty(); ++i)
    {
        const char* path = paths->items[i];
        if (path != nullptr && strncmp(path, kModsFolder, rootLength) == 0 && path[rootLength] == '/')
        {
            modFolder.Assign(path);
        }
    }
    if (paths != nullptr)
    {
        CV_Core_FreeStringList(paths);
    }
    // Search paths end in a slash ("docs://Emberline Mods/my-mod/"); a path with "//" inside is no path.
    while (modFolder.Length() > 0 && modFolder[modFolder.Length() - 1] == '/')
    {
        modFolder = modFolder.Substring(0, modFolder.Length() - 1);
    }
    if (!modFolder.IsEmpty())
    {
        String target = String::Format("%s/%s", modFolder.CStr(), relativePath);
        // The folders on the way, one level at a time.
        for (const char* slash = strchr(target.CStr() + modFolder.Length() + 1, '/'); slash != nullptr;
             slash = strchr(slash + 1, '/'))
        {
            String folder(target.CStr(), (int)(slash - target.CStr()));
            CV_File_CreateDirectory(folder.CStr());
        }
        return target;
    }
    if (CVI_IsContentWritable())
    {
        return String::Format("res://data/%s", relativePath);
    }
    return String();
}

void Editor_ClickComp(Screen* screen, const char* compName)
{
    UIComp* comp = screen != nullptr && screen->uiSet != nullptr ? screen->GetComp(compName) : nullptr;
    if (comp != nullptr)
    {
        screen->OnClick(comp);
    }
}

bool Editor_UpdateFilterFromBox(UIComp* filterBox, String& filter)
{
    if (filterBox == nullptr)
    {
        return false;
    }
    String typed = ScreenManager::GetCompText(filterBox);
    String text = Editor_RemoveSpaces(typed.CStr());
    if (!typed.Equals(text.CStr()))
    {
        ScreenManager::SetCompText(filterBox, "%s", text.CStr());
    }
    if (text.Equals(filter.CStr()))
    {
        return false;
    }
    filter = text;
    return true;
}

bool Editor_Is(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

bool Editor_StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && prefix != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

bool Editor_MatchesFilter(const char* text, const char* filter)
{
    if (filter == nullptr || filter[0] == 0)
    {
        return true;
    }
    return text != nullptr && strstr(text, filter) != nullptr;
}

String Editor_RemoveSpaces(const char* text)
{
    String out;
    if (text == nullptr)
    {
        return out;
    }
    out.Assign("");
    for (const char* p = text; *p != 0;)
    {
        const char* space = strchr(p, ' ');
        if (space == nullptr)
        {
            out.Append(p);
            break;
        }
        out.Append(p, (int)(space - p));
        p = space + 1;
    }
    return out;
}

String Editor_RemoveSoundExtensions(const char* text)
{
    String out(text != nullptr ? text : "");
    out.Replace(".wav", "");
    out.Replace(".mp3", "");
    out.Replace(".ogg", "");
    return out;
}

bool Editor_IsTrueText(const char* text)
{
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}
