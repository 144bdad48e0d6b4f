// What every editor screen shares: the edit box colours and reading rule, the names of run-time row
// components and their parsing, components made from the "Editor..." UI templates, the editor preload and
// fade rules, the double press of the pickers' lists, and small text helpers.
#pragma once

#include "cv/Color.h"
#include "cv/String.h"

class Screen;
class UIComp;
class UICompListbox;
struct cv_event_t;

// An edit box holding typed text that is not applied yet is green; applying makes it white again.
constexpr Color kEditorEditedTextColor = {0.2f, 1.0f, 0.3f, 1.0f};
constexpr Color kEditorAppliedTextColor = {1.0f, 1.0f, 1.0f, 1.0f};

// Colours the edit box as edited (green) or applied (white); null is ignored.
void Editor_MarkEditbox(UIComp* editbox, bool edited);
bool Editor_IsEditboxMarkedEdited(const UIComp* editbox);
// The character an edit box receives for Enter: 10 from a keyboard, 13 from a keypad or an on-screen keyboard.
bool Editor_IsEnterCharacter(int character);

// The number an editor field takes from an edit box: a box with no text at all keeps the current value,
// an empty text reads 0, any other text reads as a decimal number (atof).
float Editor_ReadEditboxNumber(UIComp* editbox, float current);
int Editor_ReadEditboxInteger(UIComp* editbox, int current);

// Row component names "<prefix><index>_<action>" such as "value_3_id": true when the name begins with the
// prefix; the index is the number up to the next "_" (atoi rule, limited to the int range; a field of 512
// characters or more gives no index and false), the action is the text after that "_" (empty for a row marker
// "value_3").
bool Editor_ParseRowName(const char* name, const char* prefix, int* index, String* action);

// A component made at run time on the screen for a table row or a generated check box: created at (0, 0),
// made to inherit the named template (when there is one), named, never saved to the UI file, and put under
// the parent (when given). Null when the screen has no UI set or the type is unknown.
UIComp* Editor_CreateComp(Screen* screen, const char* typeName, const char* templateName, const char* name,
                          UIComp* parent);

// The editor screens' preload: the UI file named after the screen from "editor/ui", controller navigation
// off, and the fade speeds when above 0 (the base speed is 3 per second).
bool Editor_PreloadScreen(Screen* screen, float fadeSpeed = 0.0f);

// Once an editor has faded in fully it hides the screens below; never while it is leaving.
void Editor_UpdateHidesScreensBelow(Screen* screen);

// Opaque white in blend mode 1: the state the next drawing expects after a screen has drawn.
void Editor_ResetDrawState();

// Draws an editor that covers the screens below: once it has faded in fully, and is not leaving, it hides
// them (it never shows them again itself); then its components, then the draw state reset.
void Editor_DrawCoveringScreen(Screen* screen);

// The answer of a picker: the screen directly beneath the top of the stack gets the message.
void Editor_SendToScreenBelow(const char* key, const char* value);

// A second press on the same list line within 0.5 seconds and 8 units of the first is a double press.
struct EditorDoublePress
{
    float timer = 5.0f;
    float x = 0.0f;
    float y = 0.0f;
    int line = -1;

    void Tick(float dt) { timer += dt; }
    // Records the press at (x, y) on the line (-1 for none); true when it completes a double press.
    // topIsList: the topmost component under the point is the list itself.
    bool Press(float px, float py, int pressedLine, bool topIsList);
};

// A pointer press event on the screen fed to the double press of its list: a press on a line selects it; true
// when it completes a double press on that line.
bool Editor_PressListLine(Screen* screen, UICompListbox* list, EditorDoublePress& press, cv_event_t* event);

// Where a tool saves a content file (a path relative to the data folder, as "actors/monsters/dagon.xml"):
// into the first applied mod's folder under the same relative path, creating its folders; else, with the
// content folder writable (--edit-content in developer mode), "res://data/" and the path. Empty when the
// game has no place that takes it (res:// stays read-only).
String Editor_ContentSavePath(const char* relativePath);
// The on-screen text for a content file that could not be saved there.
const char* const kEditorContentReadOnlyText =
    "The game's content folder is read-only. Apply a mod (Mods > Create Mod > New Mod) to save into it, or "
    "start the game with --edit-content.";

// Hands the screen's component of that name to its click handler, as a press of it would (for Escape).
void Editor_ClickComp(Screen* screen, const char* compName);

// Takes the spaces out of the filter box's text; when that text differs from `filter`, `filter` takes it and
// the result is true (the list is to be filled again). A null box changes nothing.
bool Editor_UpdateFilterFromBox(UIComp* filterBox, String& filter);

// Marks an editor as busy for the length of one of its handlers; a nested guard leaves the flag to the outer.
struct EditorSelectionGuard
{
    explicit EditorSelectionGuard(bool* flag) : flag(flag), outer(!*flag) { *flag = true; }
    ~EditorSelectionGuard()
    {
        if (outer)
        {
            *flag = false;
        }
    }
    EditorSelectionGuard(const EditorSelectionGuard&) = delete;
    EditorSelectionGuard& operator=(const EditorSelectionGuard&) = delete;
    bool* flag;
    bool outer;
};

// The same text; null matches nothing.
bool Editor_Is(const char* a, const char* b);
bool Editor_StartsWith(const char* text, const char* prefix);
// An empty or null filter matches everything; otherwise a case-sensitive substring test.
bool Editor_MatchesFilter(const char* text, const char* filter);
String Editor_RemoveSpaces(const char* text);
// Every ".wav", ".mp3" and ".ogg" removed: sounds are named without their extension.
String Editor_RemoveSoundExtensions(const char* text);
// "1", "true" or "TRUE".
bool Editor_IsTrueText(const char* text);
