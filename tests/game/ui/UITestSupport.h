// Helpers of the UI tests: report capture, a known UI area per test and a template set, a screen's own set
// and the bitmap table of the test bitmaps.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/TextBuffer.h"
#include "cv/Threading.h"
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
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const std::string& line : lines)
        {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

  private:
    // Reports also come from loader threads (a timeline transition's loading).
    static void Hook(int, const char* text, void* user)
    {
        UIReports* self = (UIReports*)user;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->lines.push_back(text);
    }
    mutable std::mutex mutex;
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

// The area of UIFixture with one set, `set`, that the hooks give as the UI set of the screen kScreen.
class UIScreenSetFixture : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        StartBitmapTable();
        UIHooks hooks;
        hooks.getScreenUISet = [](Screen* screen) { return screen == kScreen ? current : nullptr; };
        UI_SetHooks(&hooks);
        set = new UISet("ui/screen.xml");
        set->screen = kScreen;
        current = set;
    }
    void TearDown() override
    {
        delete set;
        current = nullptr;
        StopBitmapTable();
        UIFixture::TearDown();
    }
    virtual void StartBitmapTable() {}
    virtual void StopBitmapTable() {}

    static inline Screen* const kScreen = (Screen*)0x10;
    static inline UISet* current = nullptr;
    UISet* set = nullptr;
};

// The same with the bitmap table loading from the test bitmaps, set up before the set and torn down after it.
class UIBitmapSetFixture : public UIScreenSetFixture
{
  protected:
    void StartBitmapTable() override
    {
        CVI_InitThreading();
        CVI_CreateEngineMutexes();
        CVI_SetBundleDirectory((std::string(CV_TEST_DATA_DIR) + "/images/bitmaps").c_str());
        CVI_InitializeFileSystems();
        CVI_ResetBitmapTable();
        CVI_InitializeBitmapTable();
    }
    void StopBitmapTable() override
    {
        CVI_ResetBitmapTable();
        CVI_ShutdownFileSystems();
        CVI_SetBundleDirectory(nullptr);
        CVI_DestroyEngineMutexes();
    }
};

// Sets each property of the table from its text and expects that text back; `saved` also expects each to be
// one the component saves.
template <size_t N> void ExpectPropertyTexts(UIComp& comp, const char* (&values)[N][2], bool saved = false)
{
    for (auto& v : values)
    {
        comp.SetPropertyValueFromString(v[0], v[1]);
        EXPECT_STREQ(comp.GetPropertyValueAsString(v[0]).CStr(), v[1]) << v[0];
        if (saved)
        {
            EXPECT_TRUE(comp.FindProperty(v[0])->flags & UIVALUE_SAVED) << v[0];
        }
    }
}

// The set written as UI file text; empty when it could not be written.
inline std::string UIWrittenText(UISet& set)
{
    TextBuffer* buffer = set.WriteToText();
    std::string text = buffer != nullptr ? buffer->CStr() : "";
    delete buffer;
    return text;
}

inline std::string UIFile(const std::string& nodes)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"COMPONENTS\">\n" + nodes +
           "</array>\n</root>\n";
}
