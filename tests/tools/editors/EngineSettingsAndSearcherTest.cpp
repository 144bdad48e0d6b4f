// The engine settings screen shows a check box per boolean setting, filters them by name, writes them back
// on clicks and on leaving, and applies the quality presets; the database searcher lists the loaded
// databases whose name, keys or values contain the filter text.
#include <gtest/gtest.h>

#include <vector>

#include "EditorScreensTestSupport.h"
#include "cv/DataManager.h"
#include "editors/ScreenDatabaseSearcher.h"
#include "editors/ScreenEngineSettings.h"
#include "ui/UICompListbox.h"

using namespace edtest;

namespace
{
// The store's own list of values, which the test sets aside and puts back unchanged.
struct SettingValues : KeyValueStore
{
    // KeyValueStore does not expose its list, but a derived struct may name the member. The
    // resulting member pointer has the base's type, so it applies to a plain KeyValueStore without
    // a cast, and no SettingValues object is needed.
    static Array<KeyValue*>& Of(KeyValueStore& store) { return store.*(&SettingValues::values); }
};

class EngineSettingsTest : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        screen = Editor<ScreenEngineSettings>("EngineSettings");
        ASSERT_NE(screen, nullptr);
        // No check boxes are given, because the screen has to make them itself inside
        // "setting_aligner".
        GiveComps(screen, {{"Filter", "EDITBOX"}, {"setting_aligner", "ALIGNER"}, {"Back", "BUTTON"}});
        KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
        // The core keeps pointers to its own setting values: they step aside for the test and come back.
        for (int i = 0; i < SettingValues::Of(settings).Count(); ++i)
        {
            saved.push_back(SettingValues::Of(settings)[i]);
        }
        // Setting the count drops the entries without touching the KeyValue objects, which the
        // core still points to. The calls below then make new entries for the test.
        SettingValues::Of(settings).count = 0;
        settings.SetBoolean("draw_shadows", true);
        settings.SetBoolean("enabled_ai", false);
        settings.SetBoolean("third_person_mode", false);
        // The one setting that is not boolean, there to show that it gets no check box.
        settings.SetFloat("resolution_detail", 1.0f);
    }
    void TearDown() override
    {
        KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
        // Must come before the saved values are added back, or the core's own values would be
        // cleared along with those of the test.
        settings.Clear();
        for (KeyValue* value : saved)
        {
            SettingValues::Of(settings).Add(value);
        }
        EditorScreenFixture::TearDown();
    }

    // Counts the check boxes of the whole UI set, hidden ones included, so a filter does not
    // change the result.
    int CountBoxes()
    {
        int count = 0;
        for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
        {
            count += screen->uiSet->GetCompByIndex(i)->type == UICOMP_CHECKBOX ? 1 : 0;
        }
        return count;
    }

    ScreenEngineSettings* screen = nullptr;
    std::vector<KeyValue*> saved;
};

TEST_F(EngineSettingsTest, EveryBooleanGetsACheckBoxShowingItsValue)
{
    Show(screen);
    EXPECT_EQ(CountBoxes(), 3);
    // A check box is named "BOOLEAN_" plus the setting's name, which is how the tests find it.
    UIComp* shadows = screen->GetComp("BOOLEAN_draw_shadows");
    ASSERT_NE(shadows, nullptr);
    EXPECT_TRUE(ScreenManager::IsChecked(shadows));
    EXPECT_FALSE(ScreenManager::IsChecked(screen->GetComp("BOOLEAN_enabled_ai")));
    EXPECT_EQ(screen->GetComp("BOOLEAN_resolution_detail"), nullptr);
    EXPECT_EQ(shadows->parent, screen->GetComp("setting_aligner"));
    // The boxes are made while the screen runs, so they are marked to stay out of the screen's UI
    // file.
    EXPECT_FALSE(shadows->save_to_ui_xml);
    // Entering again makes no second set.
    ResetStack();
    Show(screen);
    EXPECT_EQ(CountBoxes(), 3);
}

TEST_F(EngineSettingsTest, TheFilterShowsOnlyMatchingCheckBoxes)
{
    Show(screen);
    // "mode" occurs in "third_person_mode" alone. Back does not contain it either but stays
    // visible, since the filter is for the setting boxes.
    ScreenManager::SetCompText(screen->GetComp("Filter"), "%s", "mode");
    screen->Update(0.016f);
    EXPECT_TRUE(screen->GetComp("BOOLEAN_third_person_mode")->visible);
    EXPECT_FALSE(screen->GetComp("BOOLEAN_draw_shadows")->visible);
    EXPECT_TRUE(screen->GetComp("Back")->visible);
    ScreenManager::SetCompText(screen->GetComp("Filter"), "%s", "");
    screen->Update(0.016f);
    EXPECT_TRUE(screen->GetComp("BOOLEAN_draw_shadows")->visible);
}

TEST_F(EngineSettingsTest, CheckBoxesAreWrittenBackAndPresetsShowAtOnce)
{
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    Show(screen);
    // Changes the box alone. The setting follows at the next click, even one on a component the
    // screen does not know, such as "Nothing".
    ScreenManager::SetChecked(screen->GetComp("BOOLEAN_enabled_ai"), true);
    UIComp other;
    other.name = "Nothing";
    screen->OnClick(&other);
    // The default passed is the opposite of the expected value, so a missing setting fails the
    // check too.
    EXPECT_TRUE(settings.GetBoolean("enabled_ai", false));

    // The box for draw_shadows is still ticked when the preset is pressed. Setting and box must
    // both end up off, so the old tick may not be written back over the preset.
    UIComp low;
    low.name = "Detail_LOW";
    screen->OnClick(&low);
    EXPECT_FALSE(settings.GetBoolean("draw_shadows", true));
    EXPECT_FALSE(ScreenManager::IsChecked(screen->GetComp("BOOLEAN_draw_shadows")));

    // Leaving by Escape writes back through the leave procedure.
    ScreenManager::SetChecked(screen->GetComp("BOOLEAN_third_person_mode"), true);
    cv_event_t escape = KeyEvent(CV_EVENT_KEY_DOWN, 27);
    screen->OnInputEvent(&escape);
    RunFadeOut();
    EXPECT_FALSE(Manager().IsScreenInStack(screen));
    EXPECT_TRUE(settings.GetBoolean("third_person_mode", false));
}

// ---------------------------------------------------------------------------------------------------------

class DatabaseSearcherTest : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        searcher = Editor<ScreenDatabaseSearcher>("DatabaseSearcher");
        ASSERT_NE(searcher, nullptr);
        GiveComps(searcher,
                  {{"Filter", "EDITBOX"}, {"DatabaseList", "LISTBOX"}, {"NumberOfFiles", "TEXTBOX"}});
        DataManager* data = DataManager::GetFrameworkInstance();
        // The data manager is shared by the whole process, so it is emptied first; the list then
        // holds just the two databases made here, in this order.
        data->ReleaseAll();
        DMDatabase* weapons = data->CreateDatabase("weapons.xml");
        // The searched texts sit at different depths: a key and value under "blaster" here, and a
        // key directly on the LOOKS array below.
        weapons->SetValue("WEAPONS", "blaster", "damage", "12");
        weapons->CreateArray("LOOKS")->SetValue("glow_colour", "red");
        DMDatabase* monsters = data->CreateDatabase("monsters.xml");
        monsters->SetValue("MONSTERS", "dagon", "sound", "sounds/roar");
    }
    void TearDown() override
    {
        // Released while the fixture's file systems are still up, so that the next test does not
        // find these databases.
        DataManager::GetFrameworkInstance()->ReleaseAll();
        EditorScreenFixture::TearDown();
    }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        UICompListbox* list = searcher->GetComp<UICompListbox>("DatabaseList");
        for (int i = 0; i < list->lines.Count(); ++i)
        {
            lines.push_back(list->lines[i].text);
        }
        return lines;
    }

    // Calls the searcher's own Update, which is where the typed text is read and the list rebuilt.
    void TypeFilter(const char* text)
    {
        ScreenManager::SetCompText(searcher->GetComp("Filter"), "%s", text);
        searcher->Update(0.016f);
    }

    std::string Count() { return ScreenManager::GetCompText(searcher->GetComp("NumberOfFiles")).CStr(); }

    ScreenDatabaseSearcher* searcher = nullptr;
};

TEST_F(DatabaseSearcherTest, NamesKeysAndValuesOfEveryLoadedDatabaseMatch)
{
    Show(searcher);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"weapons.xml", "monsters.xml"}));
    EXPECT_EQ(Count(), "2 files");
    struct Case
    {
        const char* filter;
        std::vector<std::string> lines;
    };
    // The cases match in turn a database name, a key, part of the value "sounds/roar", a key set
    // directly on an array, an entry's name and the shared ".xml". "Roar" finds nothing because
    // case counts.
    for (const Case& c :
         {Case{"weap", {"weapons.xml"}}, Case{"damage", {"weapons.xml"}}, Case{"roar", {"monsters.xml"}},
          Case{"glow_colour", {"weapons.xml"}}, Case{"dagon", {"monsters.xml"}},
          Case{".xml", {"weapons.xml", "monsters.xml"}}, Case{"Roar", {}}})
    {
        SCOPED_TRACE(c.filter);
        TypeFilter(c.filter);
        EXPECT_EQ(Lines(), c.lines);
    }
    // Typed spaces are dropped; one line left is selected.
    TypeFilter("da mage");
    EXPECT_STREQ(ScreenManager::GetCompText(searcher->GetComp("Filter")).CStr(), "damage");
    UIListboxLine* selected = searcher->GetComp<UICompListbox>("DatabaseList")->GetSelectedLine();
    ASSERT_NE(selected, nullptr);
    EXPECT_STREQ(selected->text, "weapons.xml");
}

TEST_F(DatabaseSearcherTest, LoadingAllDatabasesAddsTheDataFiles)
{
    // This file lies on disk but is not loaded, so it stays out of the first count even though it
    // contains "roar".
    WriteFile("extra.xml",
              "<?xml version=\"1.0\"?><root><array id=\"A\"><node id=\"n\" v=\"roar\"/></array></root>");
    Show(searcher);
    TypeFilter("roar");
    EXPECT_EQ(Count(), "1 files");
    UIComp load;
    load.name = "LoadAllDatabases";
    searcher->OnClick(&load);
    // Read straight after the click with no Update between, so loading must refresh the list
    // itself, with "roar" still applied: monsters.xml and extra.xml match and weapons.xml does
    // not.
    EXPECT_EQ(Count(), "2 files");
}
} // namespace
