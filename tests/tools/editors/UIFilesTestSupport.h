// Fixture of the tests that load editor screens' UI files from the game's data on the game's templates and
// check that each holds, once, every component its screen looks up, with the kind the screen reads it as.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "../../content/ContentTestSupport.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace uifilestest
{
class UIFileScreen : public Screen
{
  public:
    explicit UIFileScreen(const char* screenName) { SetName(screenName); }
    ~UIFileScreen() override
    {
        delete uiSet;
        uiSet = nullptr;
    }
};

struct CompUse
{
    const char* name;
    int type;
};

struct ScreenComps
{
    const char* file;
    std::vector<CompUse> comps;
};

const int B = UICOMP_BUTTON, E = UICOMP_EDITBOX, T = UICOMP_TEXTBOX, C = UICOMP_CHECKBOX, L = UICOMP_LISTBOX,
          ANY = UICOMP_UNKNOWN;

class UIFilesFixture : public contenttest::ContentFixture
{
  protected:
    // Loads each screen's file from editor/ui without a problem logged and finds its components.
    void ExpectScreensLoadWithComps(const std::vector<ScreenComps>& screens)
    {
        ScreenManager& manager = GetScreenManager();
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
        ASSERT_EQ(manager.templateSet, templates);
        TakeProblems();
        for (const ScreenComps& uses : screens)
        {
            SCOPED_TRACE(uses.file);
            UIFileScreen screen(uses.file);
            ASSERT_TRUE(screen.LoadUISet("editor/ui"));
            EXPECT_EQ(Join(TakeProblems()), "");
            for (int i = 0; i < screen.uiSet->GetNumComps(); ++i)
            {
                UIComp* comp = screen.uiSet->GetCompByIndex(i);
                EXPECT_EQ(screen.uiSet->GetComp(comp->name.CStr()), comp)
                    << "two components named " << comp->name.CStr();
            }
            for (const CompUse& use : uses.comps)
            {
                UIComp* comp = screen.GetComp(use.name);
                ASSERT_NE(comp, nullptr) << use.name;
                if (use.type != UICOMP_UNKNOWN)
                {
                    EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(use.type)) << use.name;
                }
            }
        }
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        delete templates;
        EXPECT_EQ(Join(TakeProblems()), "");
    }
};
} // namespace uifilestest
