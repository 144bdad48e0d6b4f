// What the actor-type editors share: the requests they make of other screens (pickers, value selector,
// popups, screen pushes and messages), routed through one table so that the screens behind them stay
// exchangeable, and the edit box conventions of the editors.
#pragma once

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/String.h"
#include "editors/EditorCommon.h"
#include "framework/EditedFiles.h"

class Screen;
class UIComp;

struct ContentEditorRequests
{
    void (*openFilePicker)(const char* returnKey, const char* folder, const char* wildcard, bool recurse,
                           bool allowNone);
    // The file picker naming a file to save (EmberlineCore::OpenSaveAsPicker).
    void (*openSaveAsPicker)(const char* returnKey, const char* wildcard, const char* suggestedPath);
    // A null reply screen answers the top screen.
    void (*openValueSelector)(const char* title, Screen* replyScreen, const char* replyKey,
                              const Array<String>& values, const char* current, bool allowNone);
    void (*openColorPicker)(const char* title, const char* replyKey, const Color& color);
    void (*showPopup)(const char* title, const char* text, const char* buttons, Screen* replyScreen,
                      const char* replyKey);
    // The platform's extension functions ("SaveFileDialog", "GetNativeOSPath", "OpenURL").
    const char* (*callExtension)(const char* name, const char* parameter);
    void (*pushScreen)(const char* screenName, int depth);
    void (*popScreen)(Screen* screen);
    bool (*isScreenInStack)(const char* screenName);
    void (*sendMessage)(const char* screenName, const char* key, const char* value);
    void (*sendObjectMessage)(const char* screenName, const char* key, void* object);
    // A short notice on the on-screen message console.
    void (*notice)(const char* text);
};

// The table in use; ContentEditors_ResetRequests puts the framework's own services back.
ContentEditorRequests& ContentEditors_Requests();
void ContentEditors_ResetRequests();

// Where a tool's Save writes a content file named by its path relative to the data folder (as
// "actors/monsters/dagon.xml"): a file the game reads from a writable place (a mod, the documents folder) is
// written where it lies; one it reads from the content folder, or not found at all, goes where
// Editor_ContentSavePath says. Empty when no place takes it.
String ContentEditor_SaveTarget(const char* relativePath);
// Tells the outcome of a Save or Save As on screen: saved, a notice naming the path; not saved, a notice and
// a "Not saved" popup saying why (the content folder is read-only when there was no path to write to). Given
// a screen, that popup offers "Save As" there: the screen gets the message kContentEditorNotSavedKey with the
// button pressed.
void ContentEditor_ReportSave(const char* what, const char* path, bool saved, Screen* offerSaveAs = nullptr);
extern const char* const kContentEditorNotSavedKey;

// Before a Save writes over `path`: true when it may go ahead. A file there that cannot be read (by `reads`,
// as an XML data file when null) stops it: a notice, and a popup naming the file and the reader's words with
// the buttons kEditedFileButtons; the asking screen gets the message kContentEditorReplaceKey with the button
// pressed, and saves again with `replace` set for kEditedFileReplaceButton. With `replace` the file is set
// aside first (false when it cannot be). Without an asking screen the popup only says it is not written over.
bool ContentEditor_MayWriteOver(const char* what, const char* path, bool replace, Screen* asking,
                                edited_file_reader_t reads = nullptr);
extern const char* const kContentEditorReplaceKey;
// Said when an editor opens a file that cannot be read: a popup naming it and the reader's words; true then.
bool ContentEditor_WarnIfUnreadable(const char* what, const char* path, edited_file_reader_t reads = nullptr);

// Save As's question for a file name. With a desktop dialog ("DialogsAvailable") its answer comes back at
// once (null when cancelled). Without one the game's own file picker opens (EmberlineCore::OpenSaveAsPicker,
// `suggestedName` a data-relative path); its answer reaches the asking screen later as the
// message `replyKey`, and null comes back now.
const char* ContentEditor_AskSavePath(const char* dialogFilter, const char* replyKey, const char* wildcard,
                                      const char* suggestedName);
// Opens an engine file or folder in the desktop's file manager (its "GetNativeOSPath", then "OpenURL"); says
// on screen when that cannot be done.
void ContentEditor_OpenInFileManager(const char* enginePath);

// Edit boxes: a typed character tints a box until its value is applied.
extern const Color kEditedTint;
void ContentEditor_MarkEdited(UIComp* comp);
// Every EDITBOX of the screen back to white.
void ContentEditor_ClearEditedTints(Screen* screen);
// The text of the named component; false when the component is missing or its box holds no text.
bool ContentEditor_GetText(Screen* screen, const char* name, String* text);
// atof of the box's text; without text the value stays as it was.
void ContentEditor_ReadFloat(Screen* screen, const char* name, float* value);
// atof of the box's text; without text the value becomes the default.
void ContentEditor_ReadFloatOr(Screen* screen, const char* name, float* value, float noTextValue);
// Sets the text of a named component (null-safe).
void ContentEditor_SetText(Screen* screen, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

bool ContentEditor_EndsWith(const char* text, const char* suffix);

// Sets a boolean engine setting (EmberlineCore::GetSetting) and answers its old value, so that a preview
// can switch it for the length of one draw; an undeclared or non-boolean setting is left alone and the
// value given comes back.
bool ContentEditor_SwapBooleanSetting(int setting, bool value);

// Parses "r,g,b,a" (the colour picker's answer): a missing component, or one longer than 127 characters,
// is 1; no text gives white.
Color ParseColorComponents(const char* text);
