// The module registry: registration order, which implementation serves each service, initialisation, the
// per-frame ticks and shutdown.
#include "FakeServices.h"
#include "OnlineTestSupport.h"
#include "cv/Core.h"
#include "cv/ProgramConfig.h"

#include <atomic>
#include <thread>

using cvtest::Call;
using cvtest::Calls;
using cvtest::FakeModule;
using cvtest::OnlineFixture;

namespace
{
// Looks at the registry from two sides: what it holds, through Names(), and what it wrote to the
// log, through LineIndex() and CountLines(). What it calls on the modules comes from the shared
// Calls() log, which the FakeModule objects fill.
class RegistryTest : public OnlineFixture
{
  protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        // Calls() is one vector for the whole process, so entries of an earlier test would
        // otherwise still be in it and break the exact list comparisons below.
        Calls().clear();
    }

    // Gives the module names in the registry's own iteration order, which is the reverse of
    // registration: the module registered last comes first.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (ExtensionModule* module : CVI_GetRegisteredExtensionModules())
        {
            names.push_back(module->GetName());
        }
        return names;
    }

    // Position of the first log line that contains the text, or -1 when there is none. Two
    // positions compared with EXPECT_LT show which line was written earlier; a comparison with 0
    // shows only that the line exists.
    int LineIndex(const std::string& text) const
    {
        const std::vector<std::string> lines = cvtest::HistoryTexts();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].find(text) != std::string::npos)
            {
                return (int)i;
            }
        }
        return -1;
    }
};
} // namespace

TEST_F(RegistryTest, BuiltInModulesAreRegisteredAndSearchedNewestFirst)
{
    StartServices("");
    // "Local Fallbacks" is registered first and "Simulation" second, so the newest-first list
    // starts with "Simulation". Initialisation follows this list, which is why the two log
    // comparisons below run in opposite directions.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Simulation", "Local Fallbacks"}));
    EXPECT_EQ(CVI_GetExtensionModuleCount(), 2);
    // Registered in the engine's order, initialised in the registry's.
    EXPECT_LT(LineIndex("Registering extension module 'Local Fallbacks'."),
              LineIndex("Registering extension module 'Simulation'."));
    EXPECT_LT(LineIndex("Initializing extension module 'Simulation'..."),
              LineIndex("Initializing extension module 'Local Fallbacks'..."));
    EXPECT_GE(LineIndex("Resolving implementations inside extensions modules..."), 0);
    EXPECT_GE(LineIndex("Initializing resolved implementations inside extensions modules..."), 0);
    for (ExtensionModule* module : CVI_GetRegisteredExtensionModules())
    {
        EXPECT_EQ(module->GetInterfaceVersion(), 0x3C35009u);
        EXPECT_EQ(module->Reserved2(), 2);
        EXPECT_FALSE(module->IsPausingProgram());
    }
    // Nothing is offered without the feature words: every service reports "not available".
    for (int type = 0; type <= 9; ++type)
    {
        // The range covers more than the seven services: 0, 4 and 9 belong to none of them and
        // must give null as well, not an error.
        EXPECT_EQ(CVI_GetImplementation(type), nullptr) << type;
    }
}

TEST_F(RegistryTest, FeatureWordsChooseTheImplementationOfEachService)
{
    InstallCategories();
    struct Case
    {
        // Words are separated by spaces or commas. LEADERBOARDS is the gate: the fourth case names
        // both providers without it and gets no service. With the gate open, the first case names
        // both providers and the simulated one wins, since its module is searched first. The last
        // case names services that neither built-in module offers under those words.
        const char* features;
        const char* leaderboards; // implementation name, or null
        const char* cloud;
        const char* social;
    };
    const Case cases[] = {
        {"SIMULATED_LEADERBOARDS LEADERBOARDS GAME_CENTER LOCAL_LEADERBOARDS", "Simulated", nullptr, nullptr},
        {"LEADERBOARDS LOCAL_LEADERBOARDS", "LocalDatabase", nullptr, nullptr},
        // This platform has no Game Center: without a fallback there is no leaderboards service.
        {"LEADERBOARDS GAME_CENTER", nullptr, nullptr, nullptr},
        {"LOCAL_LEADERBOARDS SIMULATED_LEADERBOARDS", nullptr, nullptr, nullptr},
        {"SIMULATED_CLOUD,SIMULATED_SOCIAL", nullptr, "Simulated", "Simulated"},
        {"CLOUD ACHIEVEMENTS LOCAL_NOTIFICATIONS", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // The log keeps the lines of earlier cases, so each case is judged by the difference it
        // makes and not by the total.
        const int before = CountLines("Using Leaderboards implementation from module");
        StartServices(c.features);
        LeaderboardsImplementation* leaderboards = CVI_GetLeaderboardsImplementation();
        // EXPECT_STREQ takes two null pointers as equal and null against text as different, so a
        // null in the table means "no service at all".
        EXPECT_STREQ(leaderboards != nullptr ? leaderboards->GetName() : nullptr, c.leaderboards)
            << c.features;
        EXPECT_EQ(CountLines("Using Leaderboards implementation from module") - before,
                  c.leaderboards != nullptr ? 1 : 0)
            << c.features;
        CloudImplementation* cloud = CVI_GetCloudImplementation();
        EXPECT_STREQ(cloud != nullptr ? cloud->GetName() : nullptr, c.cloud) << c.features;
        SocialImplementation* social = CVI_GetSocialImplementation();
        EXPECT_STREQ(social != nullptr ? social->GetName() : nullptr, c.social) << c.features;
        EXPECT_EQ(CVI_GetAchievementImplementation(), nullptr);
        EXPECT_EQ(CVI_GetNotificationImplementation(), nullptr);
        EXPECT_EQ(CVI_GetStatisticImplementation(), nullptr);
        EXPECT_EQ(CVI_GetUGCImplementation(), nullptr);
        // Each case starts services anew, so the registry is emptied here; the next StartServices
        // then registers the built-in modules into an empty list.
        CVI_ShutdownExtensionModules();
        EXPECT_EQ(CVI_GetRegisteredExtensionModules().count, 0);
        EXPECT_EQ(CVI_GetLeaderboardsImplementation(), nullptr);
    }
    // Totals over all six cases: the first case contributes the Simulation line, the second the
    // Local Fallbacks line, and the fifth both the Cloud and the Social line.
    EXPECT_EQ(CountLines("Using Leaderboards implementation from module 'Simulation'"), 1);
    EXPECT_EQ(CountLines("Using Leaderboards implementation from module 'Local Fallbacks'"), 1);
    EXPECT_EQ(CountLines("Using Cloud implementation from module 'Simulation'"), 1);
    EXPECT_EQ(CountLines("Using Social implementation from module 'Simulation'"), 1);
}

TEST_F(RegistryTest, NewestModuleWinsAndGatesCloseLeaderboardsAndAchievements)
{
    // Modules are created with new and never deleted by the tests, because the registry owns them:
    // CVI_ShutdownExtensionModules deletes what was registered. A module on the stack must not be
    // registered.
    FakeModule* older = new FakeModule("Older", cvtest::AllServices());
    FakeModule* newer = new FakeModule(
        "Newer", {IMPLEMENTATION_CLOUD, IMPLEMENTATION_LEADERBOARDS, IMPLEMENTATION_NOTIFICATION});
    CVI_RegisterExtensionModule(older);
    CVI_RegisterExtensionModule(newer);
    SetFeatures("ACHIEVEMENTS");
    CVI_ResolveImplementations();

    // Both modules offer the cloud, and the later registration wins. Services that "Newer" does
    // not list, such as social, fall through to "Older".
    EXPECT_EQ(CVI_GetCloudImplementation(), &newer->cloud);
    EXPECT_EQ(CVI_GetLeaderboardsImplementation(), nullptr); // LEADERBOARDS is off
    EXPECT_EQ(CVI_GetAchievementImplementation(), &older->achievements);
    EXPECT_EQ(CVI_GetNotificationImplementation(), &newer->notification);
    EXPECT_EQ(CVI_GetSocialImplementation(), &older->social);
    const Array<BaseImplementation*>& resolved = CVI_GetResolvedImplementations();
    std::vector<int> order;
    for (BaseImplementation* implementation : resolved)
    {
        order.push_back(implementation->GetType());
    }
    // Cloud, Achievement, Statistic, Social, UGC, Notification: a fixed order of services that
    // follows neither the type numbers nor the modules. The closed leaderboards service (2) would
    // stand second and leaves no empty entry behind.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 8, 5, 6, 7}));
    EXPECT_EQ(CountLines("Using Leaderboards implementation from module"), 0);
    // These lines say "Achievements", while CVI_GetImplementationTypeName returns "Achievement"
    // for the same service; the two spellings have to be matched separately.
    EXPECT_EQ(CountLines("Using Achievements implementation from module 'Older'"), 1);
    EXPECT_EQ(CountLines("Using Notification implementation from module 'Newer'"), 1);

    // Outside developer mode only the cloud line is written.
    g_cvState.developer_mode = 0;
    SetFeatures("ACHIEVEMENTS LEADERBOARDS");
    CVI_ResolveImplementations();
    EXPECT_EQ(CVI_GetLeaderboardsImplementation(), &newer->leaderboards);
    // Resolving again replaces the earlier list. Had it been appended to, there would be 6 + 7 =
    // 13 entries.
    EXPECT_EQ(CVI_GetResolvedImplementations().count, 7);
    // One line from each of the two resolve calls. The leaderboards count below stays 0 although
    // the service is now resolved, because developer mode is off.
    EXPECT_EQ(CountLines("Using Cloud implementation from module 'Newer'"), 2);
    EXPECT_EQ(CountLines("Using Leaderboards implementation from module"), 0);
}

TEST_F(RegistryTest, ResolvedImplementationsInitialiseInOrderAndFailuresStayResolved)
{
    FakeModule* module = new FakeModule("Fake", cvtest::AllServices());
    // The cloud is first in the order, so a failure there also shows that the remaining services
    // are still initialised after it.
    module->cloud.initializeResult = false;
    CVI_RegisterExtensionModule(module);
    SetFeatures("LEADERBOARDS ACHIEVEMENTS REGISTER_FOR_LOCAL_NOTIFICATIONS_ON_LAUNCH");
    CVI_ResolveImplementations();
    CVI_InitializeImplementations();
    // "Register" is the permission request. It comes after the notification service itself has
    // been initialised, and only because the feature list holds the word for registering on
    // launch.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Initialize Cloud", "Initialize Leaderboards",
                                        "Initialize Achievement", "Initialize Statistic", "Initialize Social",
                                        "Initialize UGC", "Initialize Notification", "Register"}));
    EXPECT_LT(LineIndex("Initializing Cloud implementation 'Fake'..."),
              LineIndex("Initializing Notification implementation 'Fake'..."));
    // A false result from Initialize does not remove the service; callers still receive it and
    // have to ask IsAvailable for themselves.
    EXPECT_EQ(CVI_GetCloudImplementation(), &module->cloud);

    Calls().clear();
    SetFeatures("LEADERBOARDS ACHIEVEMENTS");
    // The services are not resolved again here: the list from the first resolve is still in force,
    // and only the feature words have changed.
    CVI_InitializeImplementations();
    EXPECT_EQ(Calls().back(), "Initialize Notification"); // no permission request without the feature
}

TEST_F(RegistryTest, FramesTickModulesThenImplementationsAndShutdownEndsInOrder)
{
    FakeModule* first = new FakeModule("First", {IMPLEMENTATION_CLOUD});
    FakeModule* second = new FakeModule("Second", {IMPLEMENTATION_SOCIAL});
    // Social fails to initialise, yet it appears in the update and shutdown lists below like the
    // others.
    second->social.initializeResult = false;
    CVI_RegisterExtensionModule(first);
    CVI_RegisterExtensionModule(second);
    CVI_OnlineInstall();
    CVI_InitializeExtensionModules();
    EXPECT_EQ(CVI_GetExtensionModuleCount(), 2);
    // One call does it all: modules are initialised newest first, then the services are resolved
    // and initialised in service order. Cloud therefore precedes Social although its module was
    // registered earlier.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Module Initialize Second", "Module Initialize First",
                                                 "Initialize Cloud", "Initialize Social"}));

    Calls().clear();
    Frame(0.016f);
    // Each module is asked about pausing before any is updated, because the answer decides the
    // time step they all receive. The services follow the modules.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Pausing? Second", "Pausing? First", "Module Update Second 0.016000",
                                        "Module Update First 0.016000", "Update Cloud", "Update Social"}));
    EXPECT_EQ(cvtest::Record().updates, (std::vector<float>{0.016f}));

    // A pausing module stops the question and the program's time.
    Calls().clear();
    second->pausing = true;
    Frame(0.016f);
    // "First" is not asked, as one yes is enough. Modules and services still get their update, the
    // modules with a step of 0, so a module that pauses the program can go on working and end the
    // pause.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Pausing? Second", "Module Update Second 0.000000",
                                        "Module Update First 0.000000", "Update Cloud", "Update Social"}));
    // Still the single entry of the earlier frame: the program's update is not called at all while
    // paused, rather than being called with 0.
    EXPECT_EQ(cvtest::Record().updates.size(), 1u);

    Calls().clear();
    CVI_ShutdownExtensionModules();
    // The services are members of their modules, so they must be shut down before any module is
    // deleted. The deletions come last, after every module has had its Shutdown.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Shutdown Cloud", "Shutdown Social", "Module Shutdown Second",
                                        "Module Shutdown First", "Delete Second", "Delete First"}));
    // The pointers first and second are dangling from here on; only the registry and the api may
    // be asked.
    EXPECT_EQ(CVI_GetExtensionModuleCount(), 0);
    EXPECT_EQ(CVI_GetRegisteredExtensionModules().count, 0);
    EXPECT_EQ(CVI_GetCloudImplementation(), nullptr);
    // The fake's own available flag was true, so this false comes from the api finding no
    // implementation behind it.
    EXPECT_FALSE(api->cloud->IsAvailable());
}

TEST_F(RegistryTest, FailedModuleInitialisationIsReportedAndItsServicesStillOffered)
{
    FakeModule* module = new FakeModule("Broken", {IMPLEMENTATION_CLOUD});
    module->initializeResult = false;
    CVI_RegisterExtensionModule(module);
    CVI_OnlineInstall();
    CVI_InitializeExtensionModules();
    EXPECT_EQ(CountLines("Failed to initialize extension 'Broken'"), 1);
    // The module's result is only logged; it is still searched when services are resolved.
    EXPECT_EQ(CVI_GetCloudImplementation(), &module->cloud);
}

TEST_F(RegistryTest, TypeNamesInLogLines)
{
    // The index is the type number. 4 is a gap between the services and 9 lies just past the last
    // one, and both give "Unknown".
    const char* names[10] = {"Null",   "Cloud", "Leaderboards", "Achievement", "Unknown",
                             "Social", "UGC",   "Notification", "Statistic",   "Unknown"};
    for (int type = 0; type < 10; ++type)
    {
        EXPECT_STREQ(CVI_GetImplementationTypeName(type), names[type]) << type;
    }
    EXPECT_STREQ(CVI_GetImplementationTypeName(-1), "Unknown");
    EXPECT_STREQ(CVI_GetLeaderboardFilterName(0), "GLOBAL");
    EXPECT_STREQ(CVI_GetLeaderboardFilterName(1), "FRIENDS");
    // Only 0 and 1 are filters, so 2 and -1 test the values just outside either end.
    EXPECT_STREQ(CVI_GetLeaderboardFilterName(2), "ERROR");
    EXPECT_STREQ(CVI_GetLeaderboardFilterName(-1), "ERROR");
}

TEST_F(RegistryTest, ExtensionFunctionsReachTheModules)
{
    StartServices("SIMULATED_LEADERBOARDS");
    // The feature list lacks LEADERBOARDS, so no leaderboards service is resolved, and the answer
    // still arrives: the call goes to the modules themselves. The next line shows that the whole
    // name must match, not just its beginning.
    EXPECT_STREQ(CV_Core_CallExtension("GetPlayerOnlineID", nullptr), "SimulatedPlayer");
    EXPECT_EQ(CV_Core_CallExtension("GetPlayerOnlineID2", nullptr), nullptr);
    CVI_ShutdownExtensionModules();

    StartServices("SIMULATED_CLOUD");
    EXPECT_EQ(CV_Core_CallExtension("GetPlayerOnlineID", nullptr), nullptr);
}

TEST_F(RegistryTest, LocalNotificationFunctionsGoToTheResolvedServiceThenToTheModules)
{
    FakeModule* module = new FakeModule("Fake", {IMPLEMENTATION_NOTIFICATION});
    module->answer = "ECHOED";
    CVI_RegisterExtensionModule(module);
    CVI_OnlineInstall();
    CVI_InitializeExtensionModules();
    Calls().clear();
    struct Case
    {
        const char* parameter;
        const char* expected;
    };
    // The fields are id;message;action;seconds. A delay that is missing or empty becomes 5, while
    // an explicit 0 stays 0, and a fifth field is ignored. A missing text field arrives as null,
    // an empty one as empty text: ";;" gives three empty texts, hence the four spaces. 4294967295
    // is the largest 32-bit value; one more is refused and does not wrap to 0. Signs, leading
    // blanks and trailing letters are refused too.
    const Case cases[] = {
        {"daily;Come back!;Play", "Notify daily Come back! Play 5"},
        {"daily;Come back!;Play;", "Notify daily Come back! Play 5"},
        {"daily;Come back!;Play;0", "Notify daily Come back! Play 0"},
        {"daily;Come back!;Play;3600;extra", "Notify daily Come back! Play 3600"},
        {"daily", "Notify daily (null) (null) 5"},
        {";;", "Notify    5"},
        {"daily;Come back!;Play;4294967295", "Notify daily Come back! Play 4294967295"},
        // A delay that is no unsigned 32-bit count of seconds sets nothing (and says so).
        {"daily;Come back!;Play;-5", nullptr},
        {"daily;Come back!;Play;4294967296", nullptr},
        {"daily;Come back!;Play;soon", nullptr},
        {"daily;Come back!;Play;10s", nullptr},
        {"daily;Come back!;Play; 10", nullptr},
    };
    for (const Case& c : cases)
    {
        Calls().clear();
        // Refusals of earlier cases stay in the log, so the count is taken before the call and
        // must then grow by exactly one.
        const int refusals = CountLines("SetLocalNotification: the delay '");
        EXPECT_EQ(CV_Core_CallExtension("SetLocalNotification", c.parameter), nullptr);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(Calls().empty()) << c.parameter;
            EXPECT_EQ(CountLines("SetLocalNotification: the delay '"), refusals + 1) << c.parameter;
            continue;
        }
        ASSERT_EQ(Calls().size(), 1u) << c.parameter;
        EXPECT_EQ(Calls()[0], c.expected);
    }
    // A field above 1,023 characters is absent.
    Calls().clear();
    CV_Core_CallExtension("SetLocalNotification", ("id;" + std::string(1024, 'm') + ";act").c_str());
    // The text of 1,024 characters is one too long and is dropped, not shortened. Its place is
    // kept, so "act" is still read as the action.
    EXPECT_EQ(Calls()[0], "Notify id (null) act 5");

    Calls().clear();
    EXPECT_EQ(CV_Core_CallExtension("RemoveAllLocalNotifications", nullptr), nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RemoveAll"}));
    // "Echo" is no notification function, so it passes on to the modules, where
    // FakeModule::CallFunction returns its answer.
    EXPECT_STREQ(CV_Core_CallExtension("Echo", nullptr), "ECHOED");
}

TEST_F(RegistryTest, AModuleRegisteredTwiceIsKeptOnceAndDeletedOnce)
{
    FakeModule* module = new FakeModule("Twice", {IMPLEMENTATION_CLOUD});
    CVI_RegisterExtensionModule(module);
    // A second entry for the same pointer would be shut down and deleted twice. The null below is
    // ignored and adds no entry.
    CVI_RegisterExtensionModule(module);
    CVI_RegisterExtensionModule(nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Twice"}));
    CVI_OnlineInstall();
    CVI_InitializeExtensionModules();
    EXPECT_EQ(CVI_GetExtensionModuleCount(), 1);
    Calls().clear();
    CVI_ShutdownExtensionModules();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Shutdown Cloud", "Module Shutdown Twice", "Delete Twice"}));
}

namespace
{
// Checks that the fields it is handed belong together: "<n>;message <n>;action <n>;<n>".
struct ConsistencyNotification : NotificationImplementation
{
    const char* GetName() const override { return "Consistency"; }
    void RegisterForNotifications() override {}
    void RemoveAllLocalNotifications() override {}
    // Counts a call as matched only if all four fields carry the same number, as in "2", "message
    // 2", "action 2", 2. It must not use Call(), whose vector has no lock.
    void SetLocalNotification(const char* id, const char* message, const char* action,
                              uint32_t seconds) override
    {
        const std::string n = id != nullptr ? id : "?";
        // Give another caller the time to parse its own parameter in between.
        for (int i = 0; i < 20; ++i)
        {
            std::this_thread::yield();
        }
        // The null tests come first because a null pointer must not be compared with a
        // std::string. A null id is covered as well: n is then "?", which no printed number
        // equals, so the final comparison is not reached.
        const bool same = message != nullptr && action != nullptr && message == "message " + n &&
                          action == "action " + n && std::to_string(seconds) == n && id == n;
        (same ? matched : mixed).fetch_add(1);
    }
    std::atomic<int> matched{0};
    std::atomic<int> mixed{0};
};

class ConsistencyModule : public FakeModule
{
  public:
    // The empty service list would make FakeModule offer nothing; the override below offers the
    // checker alone.
    ConsistencyModule() : FakeModule("Consistency", {}) {}
    BaseImplementation* GetImplementation(int type) override
    {
        return type == IMPLEMENTATION_NOTIFICATION ? &checker : nullptr;
    }
    ConsistencyNotification checker;
};
} // namespace

TEST_F(RegistryTest, NotificationFieldsOfCallsOnSeveralThreadsStayApart)
{
    ConsistencyModule* module = new ConsistencyModule();
    CVI_RegisterExtensionModule(module);
    CVI_OnlineInstall();
    CVI_InitializeExtensionModules();
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                // Each thread sends its own number in every field, so thread 3 sends "3;message
                // 3;action 3;3". A parse buffer shared between calls would let fields of different
                // threads meet in one call.
                const std::string n = std::to_string(t);
                const std::string parameter = n + ";message " + n + ";action " + n + ";" + n;
                for (int i = 0; i < 200; ++i)
                {
                    CVI_ExtensionLocalNotifications("SetLocalNotification", parameter.c_str());
                }
            });
    }
    for (std::thread& thread : threads)
    {
        // The counters are complete only once all threads have ended, and a std::thread destroyed
        // before its join would end the process.
        thread.join();
    }
    // Four threads with 200 calls each. The sum also shows that no call was lost.
    EXPECT_EQ(module->checker.matched.load(), 800);
    EXPECT_EQ(module->checker.mixed.load(), 0);
}
