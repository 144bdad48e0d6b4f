// Helpers of the UI tests: report capture, a known UI area per test and a template set.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/UIComp.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

class UIReports
{
  public:
    UIReports() { UI_SetReportHook(&UIReports::Hook, this); }
    ~UIReports() { UI_SetReportHook(nullptr, nullptr); }

    std::vector<std::string> lines;

    int Count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : lines)
        {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

  private:
    static void Hook(int, const char* text, void* user) { ((UIReports*)user)->lines.push_back(text); }
};

// A UI area of the reference size 1024 x 768 at the display origin, no hooks, no template set.
class UIFixture : public ::testing::Test
{
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        delete templates;
    }
    static void Reset()
    {
        UI_SetArea(1024, 768, 0, 0, 1024, 768);
        UI_SetHooks(nullptr);
        UI_SetScriptRunner(nullptr);
        UI_SetControlInterfaces(nullptr);
        UIContext* context = UI_GetContext();
        context->templateSet = nullptr;
        context->defaultEventScript.Clear();
        context->skipNextFrameTime = false;
        context->bitmapCacheMode = 4;
    }
    // Loads the text into a new template set that the context serves.
    UISet* LoadTemplates(const char* xml)
    {
        delete templates;
        templates = new UISet("ui/templates.xml");
        UI_GetContext()->templateSet = templates;
        EXPECT_TRUE(templates->LoadFromText(xml));
        return templates;
    }
    // A plain component of the type with its layout size set (the base class has no natural size).
    static UIComp* Make(const char* name, float w = 100, float h = 50, int type = UICOMP_UNKNOWN)
    {
        UIComp* comp = UI_NewComponentOfType(type);
        comp->name = name;
        comp->width = w;
        comp->height = h;
        comp->width_before_scaling = w;
        comp->height_before_scaling = h;
        return comp;
    }

    UISet* templates = nullptr;
    UIReports reports;
};

inline std::string UIFile(const std::string& nodes)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"COMPONENTS\">\n" + nodes +
           "</array>\n</root>\n";
}
