// The feature manager: product features and control interfaces as the engine reports them, requirement
// lists, mounted packages, and the script functions in both languages.
#include <map>

#include "../HostTestSupport.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/FileSystem.h"
#include "cv/ProgramConfig.h"

using cvtest::HostFixture;

namespace
{
// A script call record that keeps what the function pushed.
struct FakeCall
{
    // Value initialization leaves every callback that the constructor does not set as null.
    cv_script_call_t call = {};
    const char* argument = nullptr;
    // Pushed values are kept as text in call order. A pushed null and a null string both become
    // `null`, so the tests cannot tell them apart.
    std::vector<std::string> pushed;

    // The callbacks are plain function pointers, so their lambdas cannot capture and find this
    // object through `context` instead. That pointer is fixed here, so a copied or moved record
    // would still write to the old object. The argument text is not owned and must outlive the
    // call.
    explicit FakeCall(int language, const char* text = nullptr) : argument(text)
    {
        call.language = language;
        call.context = this;
        // Only index 0 holds an argument. Any other index, or a record built without text, gives
        // null, which is how the tests play a script that passes nothing.
        call.GetStringArgument = [](cv_script_call_t* c, int index)
        { return index == 0 ? static_cast<FakeCall*>(c->context)->argument : nullptr; };
        call.PushBool = [](cv_script_call_t* c, bool value)
        { static_cast<FakeCall*>(c->context)->pushed.push_back(value ? "true" : "false"); };
        call.PushString = [](cv_script_call_t* c, const char* text)
        { static_cast<FakeCall*>(c->context)->pushed.push_back(text != nullptr ? text : "null"); };
        call.PushNull = [](cv_script_call_t* c)
        { static_cast<FakeCall*>(c->context)->pushed.push_back("null"); };
    }
};

// Collects what the registry hooks receive while the manager starts, so tests can compare the
// registrations and later call the functions.
struct Registrations
{
    std::vector<std::string> lua;
    std::vector<std::string> squirrel;
    // Keys carry a language prefix, `lua ` or `sq `, because `FM_ProductFeatureExists` is
    // registered in both languages and would otherwise overwrite itself.
    std::map<std::string, cv_script_function_t> functions;
    // Starts true and is combined with `&=`, so a single Lua registration outside the main thread
    // or a synchronized section leaves it false for the rest of the test. It also stays true when
    // nothing registers, so it means something only beside a check of the names.
    bool synchronizedOnMain = true;
};

// The hooks are captureless lambdas and need storage they can reach without a context pointer. The
// static object lasts for the whole process, so SetUp has to clear it for each test.
Registrations& Registered()
{
    static Registrations registrations;
    return registrations;
}

class FeatureManagerTest : public HostFixture
{
  protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The directories are set before the file systems start, and TearDown undoes these steps
        // in reverse.
        CVI_SetBundleDirectory(directory.c_str());
        CVI_SetUserBaseDirectory(directory.c_str());
        CVI_InitializeFileSystems();
        Registered() = Registrations();
        cv_script_registry_hooks_t hooks = {};
        // The hooks must be installed before a test calls Start, because the manager registers its
        // functions during that call.
        hooks.AddLuaFunction = [](const char* name, cv_script_function_t function)
        {
            Registered().lua.push_back(name);
            Registered().functions["lua " + std::string(name)] = function;
            Registered().synchronizedOnMain &= CV_Threading_IsMainThreadOrSynchronized();
            return true;
        };
        hooks.RegisterSquirrelFunction = [](const char* name, cv_script_function_t function,
                                            const char* returns, const char* parameters, const char* help)
        {
            // Name, return type, parameters and help text are joined with `|`, so one string
            // comparison covers the whole signature.
            Registered().squirrel.push_back(std::string(name) + "|" + returns + "|" + parameters + "|" +
                                            help);
            Registered().functions["sq " + std::string(name)] = function;
        };
        CVI_SetScriptRegistryHooks(&hooks);
        // The manager is shared by all tests in the process. Resetting it here and in TearDown
        // keeps one test's lists from reaching the next.
        GetFeatureManager().Reset();
    }

    void TearDown() override
    {
        GetFeatureManager().Reset();
        CVI_SetScriptRegistryHooks(nullptr);
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        HostFixture::TearDown();
    }

    // The engine's lists as prog.xml and the command line would leave them, then the manager's start.
    FeatureManager& Start(const char* features, const char* interfaces)
    {
        // Both lists must be in place before Initialize, which takes them over from the engine.
        // Feature lists of other levels have to be set before Start is called, as the first test
        // does.
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, features);
        g_cvState.control_interfaces.Assign(interfaces);
        FeatureManager& manager = GetFeatureManager();
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns a reference.
        EXPECT_TRUE(manager.Initialize());
        return manager;
    }
};
} // namespace

TEST_F(FeatureManagerTest, TakesTheEngineListsAndAnswersWholeWords)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, "NEWS");
    CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, "AUTO_TESTING_MODE");
    FeatureManager& manager = Start("ACHIEVEMENTS;NO_SOUND_X", "TOUCH,GAMEPAD");
    EXPECT_TRUE(manager.IsInitialized());
    // The levels are joined with commas in the order application, variant, command line, whatever
    // order they were set in. Separators inside a list are kept, so the semicolon survives.
    EXPECT_STREQ(manager.GetFeatures().CStr(), "ACHIEVEMENTS;NO_SOUND_X,NEWS,AUTO_TESTING_MODE");
    // `ACHIEVEMENTS` is followed by a semicolon and `NEWS` by a comma, so both characters have to
    // end a word.
    EXPECT_TRUE(manager.ProductFeatureExists("ACHIEVEMENTS"));
    EXPECT_TRUE(manager.ProductFeatureExists("NEWS"));
    EXPECT_TRUE(manager.ProductFeatureExists("AUTO_TESTING_MODE"));
    // `NO_SOUND` is only the beginning of `NO_SOUND_X`. A plain substring search would wrongly
    // find it.
    EXPECT_FALSE(manager.ProductFeatureExists("NO_SOUND"));
    EXPECT_FALSE(manager.ProductFeatureExists("UNKNOWN_PRODUCT"));
    EXPECT_FALSE(manager.ProductFeatureExists(""));
    EXPECT_FALSE(manager.ProductFeatureExists(nullptr));
    EXPECT_TRUE(manager.IsMultithreadedLoading());
    EXPECT_TRUE(manager.IsMultithreadedSaving());
    EXPECT_EQ(CountLines("No control_interfaces parm"), 0);
}

TEST_F(FeatureManagerTest, MultithreadingSwitches)
{
    // The switches are not symmetrical: turning off loading also turns off saving, while turning
    // off saving leaves loading on.
    struct Case
    {
        const char* features;
        bool loading;
        bool saving;
    } cases[] = {
        {"", true, true},
        {"NO_MULTITHREADED_SAVING", true, false},
        {"NO_MULTITHREADED_LOADING", false, false},
    };
    for (const Case& c : cases)
    {
        FeatureManager& manager = Start(c.features, "TOUCH");
        EXPECT_EQ(manager.IsMultithreadedLoading(), c.loading) << c.features;
        EXPECT_EQ(manager.IsMultithreadedSaving(), c.saving) << c.features;
        // The next pass initializes the same manager object, so its state is dropped first.
        manager.Reset();
    }
}

TEST_F(FeatureManagerTest, ControlInterfaces)
{
    FeatureManager& manager = Start("", "TOUCH,GAMEPAD");
    // The primary interface is the first item of the list, here `TOUCH` from `TOUCH,GAMEPAD`.
    EXPECT_STREQ(manager.GetPrimaryControllerInterface(), "TOUCH");
    EXPECT_TRUE(manager.IsControlInterfaceSupported("TOUCH"));
    EXPECT_TRUE(manager.IsControlInterfaceSupported("GAMEPAD"));
    EXPECT_FALSE(manager.IsControlInterfaceSupported("MOUSE"));
    // A substring of the list, but not one of the four names.
    EXPECT_FALSE(manager.IsControlInterfaceSupported("TOU"));
    EXPECT_FALSE(manager.IsControlInterfaceSupported(nullptr));
    // Unknown ids are reported in developer mode only.
    EXPECT_EQ(CountLines("unknown id"), 0);
    // The same query was silent above. With developer mode on it still answers false but now
    // writes exactly one line.
    program->parameters.developer_mode = 1;
    EXPECT_FALSE(manager.IsControlInterfaceSupported("TOU"));
    EXPECT_EQ(
        CountLines("FeatureManager::IsControlInterfaceSupported - unknown id 'TOU'. Valid ids are TOUCH, "
                   "MOUSE, GAMEPAD, and KEYBOARD."),
        1);
}

TEST_F(FeatureManagerTest, MissingControlInterfacesAreReported)
{
    // An empty list does not stop initialization, since Start still expects success. It is
    // reported once, and the primary interface is then null rather than an empty string.
    FeatureManager& manager = Start("NEWS", "");
    EXPECT_EQ(CountLines("No control_interfaces parm defined in prog.xml OR outdated CV binary. Fix it."), 1);
    EXPECT_EQ(manager.GetPrimaryControllerInterface(), nullptr);
    EXPECT_FALSE(manager.IsControlInterfaceSupported("TOUCH"));
}

TEST_F(FeatureManagerTest, RequirementLists)
{
    FeatureManager& manager = Start("NEWS,ACHIEVEMENTS", "TOUCH");
    // 600 characters is more than a single list item may have. The rows using it show that such an
    // item ends its own list as met instead of failing it.
    std::string overlong(600, 'X');
    // Every item of both lists must hold, `!` inverts an item, and a null list asks for nothing.
    // An empty item fails, so `NEWS,` is not met although NEWS is on. Features are checked before
    // interfaces, which is why `ADS` with an overlong interface item is still false.
    struct Case
    {
        const char* features;
        const char* interfaces;
        bool met;
    } cases[] = {
        {nullptr, nullptr, true},
        {"NEWS", nullptr, true},
        {"NEWS,ACHIEVEMENTS", nullptr, true},
        {"!ADS,NEWS", nullptr, true},           // a negated word that is off and a plain word that is on
        {"!NEWS,ACHIEVEMENTS", nullptr, false}, // the negated word is on
        {"NEWS,", nullptr, false},              // ends with a comma
        {"NEWS,,ACHIEVEMENTS", nullptr, false},
        {"ADS", nullptr, false},
        {nullptr, "!MOUSE", true}, // a negated MOUSE on a touch-only build
        {nullptr, "TOUCH", true},
        {nullptr, "GAMEPAD", false},
        {nullptr, "TOUCH,", false},
        {"NEWS", "MOUSE", false},
        {overlong.c_str(), "TOUCH", true}, // an overlong feature item ends the feature checks
        {"ADS", overlong.c_str(), false},  // the features fail first
        {nullptr, overlong.c_str(), true}, // an overlong interface item is met at once
    };
    for (const Case& c : cases)
    {
        // The message guards against null, because building a std::string from a null pointer is
        // undefined, and cuts long lists to 40 characters to keep failures readable.
        EXPECT_EQ(manager.AreRequirementsMet(c.features, c.interfaces), c.met)
            << (c.features ? std::string(c.features).substr(0, 40) : "null") << " / "
            << (c.interfaces ? std::string(c.interfaces).substr(0, 40) : "null");
    }
    // Only the first 32 items count.
    std::string many;
    for (int i = 0; i < 32; ++i)
    {
        many += "NEWS,";
    }
    // Here `ADS` is item 33, after 32 times `NEWS`, and is ignored. In the next check `substr(5)`
    // removes one `NEWS,`, so `ADS` becomes item 32, is looked at, and fails the list.
    EXPECT_TRUE(manager.AreRequirementsMet((many + "ADS").c_str(), nullptr));
    EXPECT_FALSE(manager.AreRequirementsMet((many.substr(5) + "ADS").c_str(), nullptr));
}

TEST_F(FeatureManagerTest, UsesPackageComparesTheLastFolderOfEachSearchPath)
{
    FeatureManager& manager = Start("", "TOUCH");
    // The trailing slash must not count as an empty last folder: this path answers to `core` and
    // the next one to `deep`.
    CV_File_AddSearchPath("res://packages/core/", false);
    CV_File_AddSearchPath("res://packages/extra/deep/", false);
    EXPECT_TRUE(manager.UsesPackage("core"));
    EXPECT_TRUE(manager.UsesPackage("deep"));
    // Only a deeper part of a mounted path.
    EXPECT_FALSE(manager.UsesPackage("extra"));
    EXPECT_FALSE(manager.UsesPackage("packages"));
    EXPECT_FALSE(manager.UsesPackage(nullptr));
    EXPECT_FALSE(manager.UsesPackage(""));
}

TEST_F(FeatureManagerTest, ProductValuesAndPlatform)
{
    FeatureManager& manager = Start("", "TOUCH");
    // No configuration is loaded: an unknown product value is absent.
    EXPECT_EQ(manager.GetProductValue("loader_bm"), nullptr);
    EXPECT_EQ(manager.GetProductValue(nullptr), nullptr);
    std::string platform = FeatureManager::GetPlatformString();
    EXPECT_NE(platform.find('/'), std::string::npos);
    // The string is the platform id and the screen size id joined by a slash, compared with the
    // extension's own answers so that the test holds on any platform.
    EXPECT_EQ(platform, std::string(CV_Core_CallExtension("PlatformInfo", "PlatformId")) + "/" +
                            CV_Core_CallExtension("PlatformInfo", "ScreenSizeId"));
}

TEST_F(FeatureManagerTest, GamepadConnectedFromAnyPadsConnectedState)
{
    EXPECT_FALSE(FeatureManager::IsGamepadConnected());
    // Each pad has a block of 64 keys starting at 800, with the connected state in the first slot.
    // 800 + 64 * 3 = 992 belongs to the fourth pad, so looking at the first pad alone would miss
    // it.
    CV_Core_SetKeyState(800 + 64 * 3, 1);
    EXPECT_TRUE(FeatureManager::IsGamepadConnected());
    // The fourth pad has to be disconnected again, or the trigger check below would still find a
    // connected pad.
    CV_Core_SetKeyState(800 + 64 * 3, 0);
    CV_Core_SetKeyState(801, 1); // a trigger, not a connected state
    EXPECT_FALSE(FeatureManager::IsGamepadConnected());
}

TEST_F(FeatureManagerTest, ScriptFunctionsAreRegisteredInsideASynchronizeBlock)
{
    Start("NEWS", "TOUCH,GAMEPAD");
    // The comparison includes the order of registration. Lua gets five functions, while Squirrel
    // gets only the feature query.
    EXPECT_EQ(Registered().lua, (std::vector<std::string>{
                                    "FM_ProductFeatureExists", "FM_GetProductValue", "FM_UsesPackage",
                                    "FM_GetPrimaryControllerInterface", "FM_IsControlInterfaceSupported"}));
    EXPECT_EQ(Registered().squirrel,
              (std::vector<std::string>{"FM_ProductFeatureExists|bool|const char* parameter|Does product "
                                        "feature exist?"}));
    EXPECT_TRUE(Registered().synchronizedOnMain);
}

TEST_F(FeatureManagerTest, ScriptFunctionsAnswerInEachLanguage)
{
    Start("NEWS", "TOUCH,GAMEPAD");
    // A missing argument is where the languages differ: the Lua feature query pushes `false`,
    // while the Squirrel one pushes nothing. For product values, Lua gets null both for an unknown
    // name and for no name.
    struct Case
    {
        const char* function;
        int language;
        const char* argument;
        std::vector<std::string> pushed;
    } cases[] = {
        {"lua FM_ProductFeatureExists", CV_SCRIPT_LANGUAGE_LUA, "NEWS", {"true"}},
        {"lua FM_ProductFeatureExists", CV_SCRIPT_LANGUAGE_LUA, "ADS", {"false"}},
        {"lua FM_ProductFeatureExists", CV_SCRIPT_LANGUAGE_LUA, nullptr, {"false"}},
        {"sq FM_ProductFeatureExists", CV_SCRIPT_LANGUAGE_SQUIRREL, "NEWS", {"true"}},
        {"sq FM_ProductFeatureExists", CV_SCRIPT_LANGUAGE_SQUIRREL, nullptr, {}},
        {"lua FM_GetProductValue", CV_SCRIPT_LANGUAGE_LUA, "missing_value", {"null"}},
        {"lua FM_GetProductValue", CV_SCRIPT_LANGUAGE_LUA, nullptr, {"null"}},
        {"lua FM_UsesPackage", CV_SCRIPT_LANGUAGE_LUA, nullptr, {"false"}},
        {"lua FM_GetPrimaryControllerInterface", CV_SCRIPT_LANGUAGE_LUA, nullptr, {"TOUCH"}},
        {"lua FM_IsControlInterfaceSupported", CV_SCRIPT_LANGUAGE_LUA, "GAMEPAD", {"true"}},
        {"lua FM_IsControlInterfaceSupported", CV_SCRIPT_LANGUAGE_LUA, "MOUSE", {"false"}},
        {"lua FM_IsControlInterfaceSupported", CV_SCRIPT_LANGUAGE_LUA, nullptr, {"false"}},
    };
    for (const Case& c : cases)
    {
        // Indexing the map with an unregistered name inserts a null function. The assertion stops
        // the test before that null is called.
        ASSERT_NE(Registered().functions[c.function], nullptr) << c.function;
        FakeCall call(c.language, c.argument);
        int results = Registered().functions[c.function](&call.call);
        // A script function returns how many values it pushed, so the count must match the record,
        // including 0 for the Squirrel call without an argument.
        EXPECT_EQ(results, (int)c.pushed.size()) << c.function;
        EXPECT_EQ(call.pushed, c.pushed) << c.function << " " << (c.argument ? c.argument : "(none)");
    }
}
