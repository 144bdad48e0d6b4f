// UI files: arbitrary bytes loaded as a template set and as a screen's set that inherits from it, every
// component measured, hit-tested and laid out, the set written back and the written text loaded again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Threading.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
void Exercise(UISet& set)
{
    for (int i = 0; i < set.GetNumComps(); ++i)
    {
        UIComp* comp = set.GetCompByIndex(i);
        comp->UpdateLayout();
        comp->Update(0.016f);
        UIPoint p = comp->GetPosition();
        comp->ContainsPointWithMargin(p, 16);
        comp->IsInsideVisibleArea();
        comp->IsInteractive();
        comp->GetWorldMatrix();
        comp->GetContentMatrix();
        comp->GetEffectiveAlpha();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        CVI_InitThreading();
        CVI_CreateEngineMutexes();
        CVI_InitializeBitmapTable();
        started = true;
    }
    std::string text((const char*)data, size);
    UI_SetArea(1024 + (int)(size % 977), 768 - (int)(size % 500), 0, 0, 1024, 768);
    UISet* templates = new UISet("ui/templates.xml");
    UI_GetContext()->templateSet = templates;
    templates->LoadFromText(text.c_str());
    {
        UISet set("ui/fuzz.xml");
        set.LoadFromText(text.c_str());
        set.OnEnter();
        Exercise(set);
        TextBuffer* written = set.WriteToText();
        UISet again("ui/fuzz.xml");
        again.LoadFromText(written->CStr());
        delete written;
        Exercise(again);
        set.RemoveDynamicComps();
        set.OnLeave();
    }
    UI_GetContext()->templateSet = nullptr;
    delete templates;
    DataManager::GetFrameworkInstance()->ReleaseAll();
    return 0;
}
