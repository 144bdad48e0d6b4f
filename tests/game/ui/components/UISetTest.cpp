// UI files: loading with templates and parents, the written form, saving, event scripts and the set's
// component operations.
#include <cstring>
#include <fstream>
#include <map>

#include "../../../engine/data/DataTestSupport.h"
#include "../UITestSupport.h"
#include "cv/DataManager.h"

namespace
{
// Feeds UISet documents from strings or from files in a temporary directory and checks the
// components, parent links, written text and script calls that come out. Most tests wrap node
// lines with UIFile, load them with LoadFromText, then look at fields or compare UIWrittenText.
// Small component classes and a script runner record what the set does to them, and plain
// functions installed through UIHooks report into file-level variables. Those variables outlive a
// test, so a test resets the ones it reads before it starts. Templates have to be loaded before
// the set that inherits from them.
class UISetTest : public UIFixture
{
  protected:
    // The data manager is reached through a static call, so what a test loads into it would
    // outlast that test and its temporary directory. It is released first, while everything the
    // base fixture set up is still standing.
    void TearDown() override
    {
        DataManager::GetFrameworkInstance()->ReleaseAll();
        UIFixture::TearDown();
    }
};

// Counts what entering and leaving do to a component.
class CacheComp : public UIComp
{
  public:
    // Appends the mode as a digit, so the string keeps the order as well as the number of calls:
    // "23" means mode 2 was applied, then mode 3. A counter could not tell those two apart.
    void ApplyCacheMode(int mode) override { modes += std::to_string(mode); }
    void UpdateLayout() override { ++layouts; }
    std::string modes;
    int layouts = 0;
};

// A component class with a file property, as image and sound classes have.
class FileComp : public UIComp
{
  public:
    // Setting the type makes the component write itself as an IMAGE node. The property is
    // registered over the address of the member, and UIVALUE_SAVED is what gets "image.file" into
    // the written text.
    FileComp()
    {
        type = UICOMP_IMAGE;
        AddFile("image.file", UIVALUE_SAVED, &file);
    }
    String file;
};

// Scripts whose functions are the words after "function " in their file.
class FakeRunner : public UIScriptRunner
{
  public:
    // The handle is just the running count cast to a pointer: the first VM is 1, the second 2.
    // That makes handles non-null and distinct, but they must not be dereferenced. All methods
    // here ignore the handle, so two sets using one runner share the same function list.
    HSQUIRRELVM CreateVM() override { return (HSQUIRRELVM)(intptr_t)++created; }
    void ReleaseVM(HSQUIRRELVM) override { ++released; }
    void SetForeignPointer(HSQUIRRELVM, void* pointer) override { owner = pointer; }
    // Records the path before opening it and returns true even if the file cannot be opened, so
    // this runner does not notice a missing script. The set has to find that out itself before it
    // executes anything.
    bool ExecFile(HSQUIRRELVM, const char* path) override
    {
        executed.push_back(path);
        std::ifstream in(NativePath(path));
        std::string word;
        // Words are split at white space. For "function OnClick(name) {}" the word after
        // "function" is "OnClick(name)", and cutting at the bracket leaves "OnClick". Without a
        // bracket, find gives npos and the whole word is kept.
        while (in >> word)
        {
            if (word == "function" && in >> word)
            {
                functions.push_back(word.substr(0, word.find('(')));
            }
        }
        return true;
    }
    bool ExecString(HSQUIRRELVM, const char*) override { return true; }
    // Compares whole names with case, over the functions gathered from all files executed so far,
    // whichever VM ran them.
    bool FunctionExists(HSQUIRRELVM, const char* name) override
    {
        for (const std::string& f : functions)
        {
            if (f == name)
            {
                return true;
            }
        }
        return false;
    }
    void CallFunction(HSQUIRRELVM, const char* name) override { calls.push_back(name); }
    // Logs only the function name, in the same list as CallFunction; the string argument is
    // dropped, so tests cannot check it here.
    void CallFunctionWithString(HSQUIRRELVM, const char* name, const char*) override
    {
        calls.push_back(name);
    }

    int created = 0;
    int released = 0;
    void* owner = nullptr;
    std::vector<std::string> executed;
    std::vector<std::string> functions;
    std::vector<std::string> calls;
};

// The order matters: DefaultButton comes first and is therefore the template that stands in when a
// button names one that does not exist. Only RedButton sets a color, which tells the two apart,
// since both have scale 2. The user_string on DefaultTextbox is there to show that it is not
// inherited.
const char* kTemplates = "<node name=\"DefaultButton\" type=\"BUTTON\" alpha=\"0.5\" scale=\"2\"/>\n"
                         "<node name=\"RedButton\" type=\"BUTTON\" color=\"1,0,0,1\" scale=\"2\"/>\n"
                         "<node name=\"DefaultTextbox\" type=\"TEXTBOX\" scale=\"3\" user_string=\"hi\"/>\n";
} // namespace

// The child stands before its parent in the text, so parents can only be linked once all nodes
// have been created.
TEST_F(UISetTest, ComponentsLoadInNodeOrderWithParentsNamedLater)
{
    UISet set("ui/menu.xml");
    ASSERT_TRUE(
        set.LoadFromText(UIFile("<node name=\"child\" type=\"button\" parent=\"panel\" position.x=\"0.5\"/>\n"
                                "<node name=\"panel\" type=\"RECTANGLE\" visible=\"false\"/>\n"
                                "<node name=\"loose\" type=\"IMAGE\" parent=\"nobody\"/>\n")
                             .c_str()));
    ASSERT_EQ(set.GetNumComps(), 3);
    UIComp* child = set.GetCompByIndex(0);
    EXPECT_STREQ(child->name.CStr(), "child");
    // The node says "button" in lower case: type words match without regard to case, while the
    // lookup of "Panel" further down shows that component names do not.
    EXPECT_EQ(child->type, UICOMP_BUTTON);
    EXPECT_EQ(child->parent, set.GetComp("panel"));
    EXPECT_EQ(child->position.x, 0.5f);
    EXPECT_TRUE(child->loaded);
    // The child's node does not mention visibility. It counts as hidden because its parent panel
    // is, so IsVisible takes the parents into account.
    EXPECT_FALSE(child->IsVisible());
    // A parent name that matches nothing leaves the link null and, as the empty report list at the
    // end shows, is not reported.
    EXPECT_EQ(set.GetComp("loose")->parent, nullptr);
    EXPECT_EQ(set.GetComp("Panel"), nullptr);
    EXPECT_EQ(set.GetComp(nullptr), nullptr);
    EXPECT_EQ(set.GetCompByIndex(3), nullptr);
    EXPECT_TRUE(reports.lines.empty());
}

TEST_F(UISetTest, AFileWithoutComponentsLoadsAsAnEmptySet)
{
    UISet set("ui/empty.xml");
    EXPECT_TRUE(set.LoadFromText("<?xml version=\"1.0\"?>\n<root>\n<array id=\"OTHER\"/>\n</root>\n"));
    EXPECT_EQ(set.GetNumComps(), 0);
    // Text that breaks off before its closing tags is a failed load, unlike a well-formed file
    // that merely has no COMPONENTS array.
    EXPECT_FALSE(set.LoadFromText("<root><array id=\"COMPONENTS\">"));
}

// Loading adds to what the set already holds, and parent names are looked up in the whole set, not
// only among the nodes of the new file.
TEST_F(UISetTest, ASecondFileAppendsAndMayNameParentsOfTheFirst)
{
    UISet set("ui/a.xml");
    ASSERT_TRUE(set.LoadFromText(UIFile("<node name=\"panel\" type=\"RECTANGLE\"/>\n").c_str()));
    ASSERT_TRUE(
        set.LoadFromText(UIFile("<node name=\"label\" type=\"TEXTBOX\" parent=\"panel\"/>\n").c_str()));
    ASSERT_EQ(set.GetNumComps(), 2);
    EXPECT_EQ(set.GetComp("label")->parent, set.GetComp("panel"));
}

TEST_F(UISetTest, TemplatesGiveTheirValuesAndFilesKeepOnlyWhatDiffers)
{
    LoadTemplates(UIFile(kTemplates).c_str());
    UISet set("ui/screen.xml");
    ASSERT_TRUE(set.LoadFromText(UIFile("<node name=\"same\" type=\"BUTTON\" inherit=\"RedButton\"/>\n"
                                        "<node name=\"moved\" type=\"BUTTON\" inherit=\"RedButton\" "
                                        "position.x=\"0.25\" alpha=\"0.75\"/>\n"
                                        "<node name=\"plain\" type=\"TEXTBOX\"/>\n")
                                     .c_str()));
    UIComp* same = set.GetComp("same");
    EXPECT_EQ(same->inherit, templates->GetComp("RedButton"));
    // DefaultButton names no color, so zero green can only have come from RedButton, the template
    // the node asked for.
    EXPECT_EQ(same->color.g, 0.0f);
    EXPECT_EQ(same->scale, 2.0f);
    EXPECT_EQ(set.GetComp("moved")->alpha, 0.75f);
    // A component without "inherit" still took its type's first template from the factory.
    EXPECT_EQ(set.GetComp("plain")->scale, 3.0f);
    EXPECT_TRUE(set.GetComp("plain")->user_string.IsEmpty()); // never copied from a template

    std::string text = UIWrittenText(set);
    // Compares the complete text, so tabs, one attribute per line, the blank line after a node and
    // the attribute order are all fixed here. "same" writes no values because it equals its
    // template, "moved" writes just position.x, and "plain" gains the inherit attribute its node
    // did not have.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"COMPONENTS\">\n"
        "\t\t<node\n\t\t name=\"same\"\n\t\t type=\"BUTTON\"\n\t\t inherit=\"RedButton\"\n\t\t/>\n\n"
        "\t\t<node\n\t\t name=\"moved\"\n\t\t type=\"BUTTON\"\n\t\t inherit=\"RedButton\"\n"
        "\t\t position.x=\"0.25\"\n\t\t/>\n\n"
        "\t\t<node\n\t\t name=\"plain\"\n\t\t type=\"TEXTBOX\"\n\t\t inherit=\"DefaultTextbox\"\n\t\t/>\n\n"
        "\t</array>\n</root>\n";
    EXPECT_EQ(text, expected); // "alpha" is a run-time value: never written
}

// No templates are loaded, so there is nothing to compare against and even zeros such as
// position.x are written. Links are the exception: an empty parent or inherit is left out.
TEST_F(UISetTest, ComponentsWithoutATemplateWriteEverySavedValue)
{
    UISet set("ui/screen.xml");
    ASSERT_TRUE(set.LoadFromText(
        UIFile("<node name=\"a\" type=\"RECTANGLE\"/>\n<node name=\"b\" type=\"RECTANGLE\" parent=\"a\"/>\n")
            .c_str()));
    std::string text = UIWrittenText(set);
    EXPECT_NE(text.find("\t\t name=\"a\"\n\t\t type=\"RECTANGLE\"\n\t\t position.x=\"0\"\n"),
              std::string::npos);
    EXPECT_EQ(text.find("inherit="), std::string::npos);
    EXPECT_EQ(text.find("parent=\"\""), std::string::npos);
    EXPECT_NE(text.find("\t\t parent=\"a\"\n"), std::string::npos);
    EXPECT_NE(text.find("scale_type=\"RELATIVE_TO_SCREEN_SIZE\""), std::string::npos);
    // The tabs and the blank in front of the name matter: a search for plain "width=" would also
    // hit "rectangle.width=", which is expected in the text.
    EXPECT_EQ(text.find("\t\t width="), std::string::npos);
    EXPECT_NE(text.find("\t\t rectangle.width=\"0\"\n"), std::string::npos);
    EXPECT_EQ(text.find("user_string="), std::string::npos); // empty texts are skipped
}

TEST_F(UISetTest, DynamicComponentsAreNotWrittenAndStringsAreEscaped)
{
    UISet set("ui/screen.xml");
    UIComp* dynamic = Make("row");
    // This flag marks a component made at run time, which the writer skips; the reloaded set
    // therefore holds one component, not two.
    dynamic->save_to_ui_xml = false;
    FileComp* image = new FileComp();
    image->name = "pic";
    image->user_string = "say \"hi\"\nnow";
    image->file = "ui/a\\b.png";
    set.AddComp(dynamic);
    set.AddComp(image);
    std::string text = UIWrittenText(set);
    EXPECT_EQ(text.find("row"), std::string::npos);
    // In the file a quote becomes backslash and quote, and a line break becomes backslash and n.
    // The doubled backslashes are those of the C++ literal.
    EXPECT_NE(text.find("user_string=\"say \\\"hi\\\"\\nnow\""), std::string::npos);
    EXPECT_NE(text.find("image.file=\"ui/a\\\\b.png\""), std::string::npos); // escaped as the reader reads it

    // The written text reads back to the same values.
    UISet again("ui/screen.xml");
    ASSERT_TRUE(again.LoadFromText(text.c_str()));
    ASSERT_EQ(again.GetNumComps(), 1);
    EXPECT_STREQ(again.GetComp("pic")->user_string.CStr(), "say \"hi\"\nnow");
    EXPECT_EQ(again.GetComp("pic")->type, UICOMP_IMAGE);
}

// Saving and reading back, as the UI editor does, keeps every text as it was: strings, file values and
// component names with their parent links, whatever characters they hold.
TEST_F(UISetTest, SaveAndReloadIsLosslessForAnyText)
{
    // Some texts come in pairs that differ only after escaping: "a\\nb" holds a backslash and the
    // letter n, "line\nbreak" a real line break. If backslashes were not escaped, the first would
    // read back as the second, and "ends in \\" would swallow its closing quote. The entity text
    // must come back as typed, not decoded.
    const char* const texts[] = {
        "plain",      "say \"hi\"",     "a\\b",   "a\\nb",         "line\nbreak", "tab\tend",
        "ends in \\", "&amp; &quot; &", "<tag/>", "back\\\"quote", "x\\ty",       "'single'",
    };
    // The reader makes image components of the test's class, so that the file value comes back.
    UIHooks hooks = UI_GetHooks();
    // A lambda without captures can serve as a plain function pointer. The hooks start as a copy
    // of the current ones, so only component creation changes, and all types but IMAGE still go to
    // UI_CreateComponent.
    hooks.createComponent = [](const char* name, const char* typeName) -> UIComp*
    {
        if (typeName != nullptr && strcmp(typeName, "IMAGE") == 0)
        {
            FileComp* comp = new FileComp();
            comp->name = name;
            return comp;
        }
        return UI_CreateComponent(name, typeName);
    };
    UI_SetHooks(&hooks);
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        UISet set("ui/screen.xml");
        FileComp* image = new FileComp();
        // One text is used as name, string and file value. The child's parent attribute is written
        // by name, so it carries the same text too, and the link only survives if both places are
        // escaped and read alike.
        image->name = text;
        image->user_string = text;
        image->file = text;
        UIComp* child = Make("child");
        child->parent = image;
        set.AddComp(image);
        set.AddComp(child);
        std::string written = UIWrittenText(set);

        UISet again("ui/screen.xml");
        ASSERT_TRUE(again.LoadFromText(written.c_str())) << written;
        ASSERT_EQ(again.GetNumComps(), 2) << written;
        UIComp* read = again.GetComp(text);
        ASSERT_NE(read, nullptr) << written;
        EXPECT_STREQ(read->user_string.CStr(), text) << written;
        // The cast holds because the hook above makes a FileComp for every IMAGE node.
        EXPECT_STREQ(static_cast<FileComp*>(read)->file.CStr(), text) << written;
        ASSERT_NE(again.GetComp("child"), nullptr);
        EXPECT_EQ(again.GetComp("child")->parent, read) << written;
        // A second round writes the same file.
        EXPECT_EQ(UIWrittenText(again), written);
    }
}

// Three nodes have something wrong with them and the fourth is sound. All four must exist
// afterwards, since neither an unknown type, template nor attribute ends the load.
TEST_F(UISetTest, UnknownTypesTemplatesAndAttributesAreReportedAndLoadingGoesOn)
{
    LoadTemplates(UIFile(kTemplates).c_str());
    UISet set("ui/screen.xml");
    ASSERT_TRUE(
        set.LoadFromText(UIFile("<node name=\"odd\" type=\"SPINNER\" alpha=\"0.5\"/>\n"
                                "<node name=\"b\" type=\"BUTTON\" inherit=\"Missing\" wobble=\"3\"/>\n"
                                "<node name=\"img\" type=\"IMAGE\" inherit=\"AlsoMissing\"/>\n"
                                "<node name=\"ok\" type=\"TEXTBOX\"/>\n")
                             .c_str()));
    ASSERT_EQ(set.GetNumComps(), 4);
    EXPECT_EQ(reports.Count("Unknown component type 'SPINNER' for component 'odd'."), 1);
    // The quote in front of Missing keeps a message about 'AlsoMissing' from being counted here.
    EXPECT_EQ(reports.Count("Unknown component template 'Missing' in 'ui/screen.xml'."), 1);
    EXPECT_EQ(reports.Count("Unknown UI property 'wobble' for component 'b' in screen 'templates'"), 1);
    EXPECT_EQ(set.GetComp("odd")->type, UICOMP_UNKNOWN);
    // Base properties load even on a component whose type word is unknown.
    EXPECT_EQ(set.GetComp("odd")->alpha, 0.5f);
    // The type's default template stands in; a type without templates keeps its own defaults.
    EXPECT_EQ(set.GetComp("b")->inherit, templates->GetComp("DefaultButton"));
    EXPECT_EQ(set.GetComp("img")->inherit, nullptr);
    EXPECT_EQ(set.GetComp("ok")->type, UICOMP_TEXTBOX);
}

// Links are made in node order: a gets b, b gets c, and then c asks for a. The chain from a
// already leads through b to c, so this last link is refused and c keeps no parent. With the
// component that names itself, that makes two reports.
TEST_F(UISetTest, ParentLoopsAreRefusedAndReported)
{
    UISet set("ui/loop.xml");
    ASSERT_TRUE(set.LoadFromText(UIFile("<node name=\"a\" type=\"RECTANGLE\" parent=\"b\"/>\n"
                                        "<node name=\"b\" type=\"RECTANGLE\" parent=\"c\"/>\n"
                                        "<node name=\"c\" type=\"RECTANGLE\" parent=\"a\"/>\n"
                                        "<node name=\"self\" type=\"RECTANGLE\" parent=\"self\"/>\n")
                                     .c_str()));
    UIComp* a = set.GetComp("a");
    UIComp* b = set.GetComp("b");
    UIComp* c = set.GetComp("c");
    EXPECT_EQ(a->parent, b);
    EXPECT_EQ(b->parent, c);
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(set.GetComp("self")->parent, nullptr);
    EXPECT_EQ(reports.Count("the parents would form a loop"), 2);
    // These three calls work through the parents and would not come back if a loop had been left
    // in. That they return is the check.
    EXPECT_TRUE(a->IsVisible());
    a->GetPosition();
    a->GetWorldMatrix();
}

namespace
{
int s_creations = 0;
// The count goes up before the comparison, so calls one and two create components and the third
// returns null. The count lives outside the function because the hook is a plain function pointer,
// and the test must set it to zero first.
UIComp* CreateTwoThenFail(const char* name, const char* typeName)
{
    return ++s_creations > 2 ? nullptr : UI_CreateComponent(name, typeName);
}
} // namespace

// Unlike an unknown type, a null from the creation hook ends the load with false. The two
// components made before it stay in the set.
TEST_F(UISetTest, AComponentThatCannotBeCreatedStopsTheFileButKeepsWhatWasMade)
{
    UIHooks hooks;
    hooks.createComponent = CreateTwoThenFail;
    UI_SetHooks(&hooks);
    s_creations = 0;
    UISet set("ui/screen.xml");
    EXPECT_FALSE(
        set.LoadFromText(UIFile("<node name=\"a\" type=\"BUTTON\"/>\n<node name=\"b\" type=\"BUTTON\"/>\n"
                                "<node name=\"c\" type=\"BUTTON\"/>\n")
                             .c_str()));
    EXPECT_EQ(set.GetNumComps(), 2);
    EXPECT_EQ(reports.Count(
                  "Unable to create comp named 'c' with type 'BUTTON'. Aborting loading 'ui/screen.xml'."),
              1);
}

TEST_F(UISetTest, FilesLoadThroughTheDataManagerAndSaveWhereTheyWereFound)
{
    TempDir temp;
    WriteBytes(temp.File("menu.xml"), UIFile("<node name=\"title\" type=\"TEXTBOX\" position.y=\"0.1\"/>\n"));
    UISet set("user://menu.xml");
    ASSERT_TRUE(set.LoadFromFile("user://menu.xml"));
    ASSERT_NE(set.GetComp("title"), nullptr);
    EXPECT_EQ(set.GetComp("title")->position.y, 0.1f);
    // The data manager serves a missing file as an empty database.
    EXPECT_TRUE(set.LoadFromFile("user://none.xml"));
    // The missing file added nothing and removed nothing: the title from the first load is still
    // the only component.
    EXPECT_EQ(set.GetNumComps(), 1);

    // Changes the value in memory, so finding 0.2 in the file proves that Save wrote the set to
    // the place menu.xml was read from.
    set.GetComp("title")->position.y = 0.2f;
    set.Save();
    std::string saved = ReadBytes(temp.File("menu.xml"));
    EXPECT_NE(saved.find("position.y=\"0.2\""), std::string::npos);

    // Two saves that must not create a file: one set whose path was not found anywhere, and one
    // whose name does not end in .xml. The loop then looks through the names beside menu.xml for
    // either of them.
    UISet lost("ui/never-found.xml");
    lost.AddComp(Make("x"));
    lost.Save();
    UISet notXml("user://menu.txt");
    notXml.Save();
    for (const std::string& name : SiblingNames(temp.File("menu.xml")))
    {
        EXPECT_TRUE(name.find("never-found") == std::string::npos &&
                    name.find("menu.txt") == std::string::npos);
    }
}

TEST_F(UISetTest, EventScriptsSetTheHookFlagsAndTheDefaultStandsInOnlyForAMissingFile)
{
    TempDir temp;
    FakeRunner runner;
    // The runner must be installed before a set is constructed, because the set creates its VM and
    // hands over its own address right away, as the owner check shows.
    UI_SetScriptRunner(&runner);
    WriteBytes(temp.File("menu.nut"), "function OnClick(name) {}\nfunction OnEnter() {}\n");
    WriteBytes(temp.File("default.nut"), "function OnBackAction() {}\n");
    UI_GetContext()->defaultEventScript = "user://default.nut";
    {
        UISet set("user://menu.xml");
        EXPECT_EQ(runner.owner, &set);
        // The script name comes from the set's own path, with .xml replaced by .nut. The default
        // script is answered only if that file does not exist, as for options.xml below.
        EXPECT_STREQ(set.GetDefaultEventScriptFilenameLua().CStr(), "user://menu.nut");
        set.LoadEventScript(set.GetDefaultEventScriptFilenameLua().CStr());
        EXPECT_TRUE(set.hasOnClick);
        EXPECT_TRUE(set.hasOnEnter);
        EXPECT_FALSE(set.hasOnLeave);
        EXPECT_STREQ(set.eventScriptFile.CStr(), "user://menu.nut");

        UISet other("user://options.xml");
        EXPECT_STREQ(other.GetDefaultEventScriptFilenameLua().CStr(), "user://default.nut");
        // Loading a path that does not exist does not fall back to the default by itself. The
        // runner would still answer true for OnClick, learned from menu.nut, so a false flag shows
        // that the set did not ask.
        other.LoadEventScript("user://options.nut");
        EXPECT_FALSE(other.hasOnClick);
        EXPECT_TRUE(other.eventScriptFile.IsEmpty());
        EXPECT_EQ(runner.executed.size(), 1u);

        // Set by hand because menu.nut has no such function; the flag alone decides whether the
        // script is called.
        set.hasOnUpdateLocalizations = true;
        set.UpdateLocalizations();
        ASSERT_EQ(runner.calls.size(), 1u);
        EXPECT_EQ(runner.calls[0], "OnUpdateLocalizations");
    }
    // Checked after the inner block has ended, since a set gives its VM back when it is destroyed:
    // two sets, two releases.
    EXPECT_EQ(runner.released, 2);
}

namespace
{
UIComp* s_pressed = nullptr;
int s_resets = 0;
std::vector<UIComp*> s_queued;
std::vector<UIComp*> s_unselected;
bool RefersTo(UIComp* comp)
{
    return comp == s_pressed;
}
// Forgets the pressed component as well as counting, so later questions through RefersTo answer
// false.
void ResetPointers()
{
    ++s_resets;
    s_pressed = nullptr;
}
void Queue(UIComp* comp)
{
    s_queued.push_back(comp);
}
void Unselect(Screen*, UIComp* comp)
{
    s_unselected.push_back(comp);
}
} // namespace

// Deleting the middle of root, mid and leaf moves leaf up to root. The pointer state is reset
// because mid is the pressed component; by the time leaf is deleted nothing is pressed, so the
// count stays at 1. The local mid must not be used after its deletion.
TEST_F(UISetTest, DeletingAComponentHandsItsChildrenToItsParent)
{
    UIHooks hooks;
    hooks.pointerRefersTo = RefersTo;
    hooks.resetPointerStates = ResetPointers;
    UI_SetHooks(&hooks);
    s_resets = 0;
    UISet set("ui/screen.xml");
    ASSERT_TRUE(set.LoadFromText(UIFile("<node name=\"root\" type=\"RECTANGLE\"/>\n"
                                        "<node name=\"mid\" type=\"RECTANGLE\" parent=\"root\"/>\n"
                                        "<node name=\"leaf\" type=\"RECTANGLE\" parent=\"mid\"/>\n")
                                     .c_str()));
    UIComp* mid = set.GetComp("mid");
    s_pressed = mid;
    set.DeleteComp(mid);
    EXPECT_EQ(set.GetNumComps(), 2);
    EXPECT_EQ(set.GetComp("leaf")->parent, set.GetComp("root"));
    EXPECT_EQ(s_resets, 1);
    set.DeleteComp(set.GetComp("leaf"));
    EXPECT_EQ(s_resets, 1);
    set.DeleteAllComps();
    EXPECT_EQ(set.GetNumComps(), 0);
}

TEST_F(UISetTest, DynamicComponentsLeaveThroughTheDeleteQueue)
{
    UIHooks hooks;
    hooks.resetPointerStates = ResetPointers;
    hooks.queueDelete = Queue;
    hooks.clearScreenSelection = Unselect;
    UI_SetHooks(&hooks);
    s_resets = 0;
    s_queued.clear();
    s_unselected.clear();
    UISet set("ui/screen.xml");
    // A made-up address that is only passed along; Unselect ignores it.
    set.screen = (Screen*)0x10;
    CacheComp* kept = new CacheComp();
    CacheComp* row1 = new CacheComp();
    CacheComp* row2 = new CacheComp();
    row1->save_to_ui_xml = false;
    row2->save_to_ui_xml = false;
    row2->parent = row1;
    kept->parent = row2; // a kept child climbs past both removed rows
    set.AddComp(kept);
    set.AddComp(row1);
    set.AddComp(row2);
    // Set directly instead of through OnEnter, so that no cache mode has been applied yet and the
    // only digit a removed row can show is the one from its removal.
    set.entered = true;
    set.RemoveDynamicComps();
    EXPECT_EQ(set.GetNumComps(), 1);
    EXPECT_EQ(s_resets, 1);
    ASSERT_EQ(s_queued.size(), 2u);
    // The row added last is queued first. The pointer state is reset once for the whole removal,
    // not once per row.
    EXPECT_EQ(s_queued[0], row2);
    EXPECT_EQ(s_unselected.size(), 2u);
    EXPECT_EQ(row1->modes, "3");
    EXPECT_EQ(kept->modes, "");
    EXPECT_EQ(kept->parent, nullptr);
    // The hook only records, so the queued components are left for the test to delete.
    for (UIComp* comp : s_queued)
    {
        delete comp;
    }
}

// The components get cache modes 0, 1, 2 and 2, and the fourth has unmet features. Entering
// applies 2 to modes 1 and 2; leaving applies 3 to mode 2 only, which gives "2" and "23". Mode 0
// and the fourth component are left alone. Entering and leaving are each called twice to show that
// the second call does nothing.
TEST_F(UISetTest, EnteringAndLeavingFollowTheCacheModes)
{
    UISet set("ui/screen.xml");
    CacheComp* modes[4];
    for (int i = 0; i < 4; ++i)
    {
        modes[i] = new CacheComp();
        modes[i]->cacheMode = i < 3 ? i : 2;
        set.AddComp(modes[i]);
    }
    modes[3]->featuresSatisfied = false;
    set.OnEnter();
    set.OnEnter();
    EXPECT_TRUE(set.entered);
    EXPECT_TRUE(UI_GetContext()->skipNextFrameTime);
    EXPECT_EQ(modes[0]->modes, "");
    EXPECT_EQ(modes[1]->modes, "2");
    EXPECT_EQ(modes[2]->modes, "2");
    EXPECT_EQ(modes[3]->modes, "");
    EXPECT_EQ(modes[0]->layouts, 1);
    set.OnLeave();
    set.OnLeave();
    EXPECT_FALSE(set.entered);
    EXPECT_EQ(modes[1]->modes, "2");
    EXPECT_EQ(modes[2]->modes, "23");
    EXPECT_EQ(modes[3]->modes, "");
}
