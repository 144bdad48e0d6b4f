// One UI file's components in draw order, with the screen that owns them and the event script beside them.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/TextBuffer.h"

struct SQVM;
typedef SQVM* HSQUIRRELVM;
class DMDatabase;
class Screen;
class UIComp;

class UISet
{
  public:
    explicit UISet(const char* fileName);
    ~UISet();
    UISet(const UISet&) = delete;
    UISet& operator=(const UISet&) = delete;

    bool LoadFromFile(const char* file);
    bool LoadFromText(const char* text);
    bool LoadFromDatabase(DMDatabase* database);
    // The written form of the set; the caller owns the buffer.
    TextBuffer* WriteToText();
    void Save();
    // Writes the set to the given file; false when it cannot be written.
    bool SaveTo(const char* path);

    UIComp* GetComp(const char* compName) const;
    UIComp* GetCompByIndex(int index) const;
    int GetNumComps() const { return comps.count; }
    // Appends a component made in code; the set owns it from now on.
    void AddComp(UIComp* comp);
    void DeleteComp(UIComp* comp);
    void DeleteAllComps();
    void RemoveDynamicComps();
    void RefreshComps();
    void OnEnter();
    void OnLeave();
    void LoadEventScript(const char* file);
    String GetDefaultEventScriptFilenameLua();
    void UpdateLocalizations();

    char* fileName = nullptr;
    Array<UIComp*> comps;
    Screen* screen = nullptr;
    String eventScriptFile;
    HSQUIRRELVM scriptVM = nullptr;
    bool entered = false;
    UIComp* currentScriptComp = nullptr;
    bool hasOnMouseDown = false;
    bool hasOnMouseUp = false;
    bool hasOnKeyDown = false;
    bool hasOnKeyUp = false;
    bool hasOnCursorEnter = false;
    bool hasOnDrawComp = false;
    bool hasOnEnter = false;
    bool hasOnLeave = false;
    bool hasOnUpdate = false;
    bool hasOnDraw = false;
    bool hasOnClick = false;
    bool hasOnCustomEvent = false;
    bool hasOnSocialEvent = false;
    bool hasOnUpdateLocalizations = false;
    bool hasOnBackAction = false;
};
