// "WhatsNew": the changes of each released version from "whatsnew.xml", rebuilt as text boxes under "tf" on
// every entry.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

struct cv_bitmap_t;

struct WhatsNewLine
{
    String text;
    bool heading = false;
    bool separator = false;
};

class ScreenWhatsNew : public Screen
{
  public:
    ScreenWhatsNew();
    ~ScreenWhatsNew() override;
    bool Preload() override;
    void OnEnter() override;
    void OnBackAction() override;
    // The UI file's close control leaves like the back action; other clicks do nothing.
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }

    void BuildList();
    // "2_0" gives "2.0.0"; an id without '_' stays as it is; null gives "".
    static String HeadingOf(const char* arrayId);

    cv_bitmap_t* energyIcon = nullptr;
    Array<WhatsNewLine> lines;
};

ScreenWhatsNew* ScreenWhatsNew_Register();
void ScreenWhatsNew_Destroy();
