// Finds where a text occurs in the loaded XML databases: every database whose name, or any key or value in
// it, contains the filter text.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

class DMDatabase;

class ScreenDatabaseSearcher : public Screen
{
  public:
    ScreenDatabaseSearcher();
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;

    static bool Matches(const DMDatabase* database, const char* filter);
    void CollectDatabases();
    void RefreshList();
    void LoadAllDatabases();

    Array<DMDatabase*> databases;
    String filter;
};
