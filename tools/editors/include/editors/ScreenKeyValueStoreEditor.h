// Edits any key-value store as a table: one row per key with its name, type and value, a delete button per
// row and buttons that add a key of a type. Edits go straight into the caller's store; values that need a
// picker are chosen in other screens that answer with a screen message.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "framework/screens/Screen.h"

class KeyValue;
class KeyValueStore;
class StageObject;

class ScreenKeyValueStoreEditor : public Screen
{
  public:
    ScreenKeyValueStoreEditor();
    ~ScreenKeyValueStoreEditor() override {}
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnBackAction() override;
    void OnEditboxInput(UIComp* comp, int character) override;
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;
    void OnScreenObjectMessage(const char* key, void* object) override;

    void RebuildRows();
    // Copies the edit box texts (names; FLOAT, INTEGER and STRING values) into the store.
    void Commit();
    void RowAction(int index, const char* action);
    // A key of the type named (e.g. "FLOAT") named "new_%d" from the shared counter; null for an unknown
    // type.
    KeyValue* AddKey(const char* typeName);
    // The row's value cell text of a picker value.
    static String GetValueButtonText(KeyValue* value);
    // Suggestions for the focused name edit box: the used names of the key's type that contain the typed
    // text (none unless a name box of a row with text is focused).
    int GetNameSuggestions(UIComp* focused, String* lines, int maximum);

    KeyValueStore* store = nullptr;
    StageObject* stageObject = nullptr;
    KeyValue* pendingReference = nullptr;
    KeyValue* pendingPositionOrPath = nullptr;
    KeyValue* pendingFile = nullptr;

    // Shared by both instances; never reset.
    static int32_t newKeyCounter;

  protected:
    bool PreloadAs(const char* uiName);
};

// The second instance, for a store edited while the first editor is still in the stack.
class ScreenKeyValueStoreEditorSub : public ScreenKeyValueStoreEditor
{
  public:
    ScreenKeyValueStoreEditorSub();
    ~ScreenKeyValueStoreEditorSub() override {}
    bool Preload() override;
};
