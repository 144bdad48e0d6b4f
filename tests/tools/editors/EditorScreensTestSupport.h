// Fixture of the shared editor screens' tests: the screen fixture with file systems on a fresh temporary
// folder (res:// and docs://), a current stage, screens that stand in for the ones the editors open, and
// UI sets made in code with the components a screen looks up.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../../game/framework/ScreenTestSupport.h"
#include "../../game/world/StageTestSupport.h"
#include "cv/File.h"
#include "editors/EditorsRegistration.h"
#include "framework/EmberlineCore.h"
#include "ui/UIComp.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace edtest
{
class EditorScreenFixture : public sctest::ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_editors_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        ASSERT_NE(made, nullptr);
        root = made;
        ASSERT_EQ(mkdir((root + "/bundle").c_str(), 0755), 0);
        CVI_SetBundleDirectory((root + "/bundle").c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", false);
        CV_File_AddSearchPath("res://data", true);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 64);
        }
        StageObjectPool::Global()->Init();
        SetStageActorServices(&actors);
        SetStageServices(&services);
        SetCurrentStage(&stage);
        Editors_RegisterScreens();
        GetEmberlineCore().GetConsole().Initialize();
        GetEmberlineCore().GetConsole().Clear();
    }

    void TearDown() override
    {
        GetEmberlineCore().GetConsole().Clear();
        ScreenFixture::TearDown();
        CVI_ShutdownFileSystems();
        for (const char* name : kSharedScreens)
        {
            Screen* screen = Screen::FindScreen(name);
            if (screen != nullptr)
            {
                delete screen->uiSet;
                screen->uiSet = nullptr;
                screen->preloaded = false;
                // The manager's reset empties the stack without leave procedures.
                screen->enterDone = false;
                screen->leaveDone = false;
            }
        }
        SetActiveStageListener(nullptr);
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        std::string command = "rm -rf '" + root + "'";
        (void)system(command.c_str());
    }

    // A file of the data package (res://data), folders made on the way.
    void WriteFile(const std::string& relative, const std::string& text = "x")
    {
        std::string path = root + "/bundle/data/" + relative;
        for (size_t slash = path.find('/', root.size() + 8); slash != std::string::npos;
             slash = path.find('/', slash + 1))
        {
            mkdir(path.substr(0, slash).c_str(), 0755);
        }
        std::ofstream(path) << text;
    }

    // Gives the screen a UI set with components of the names and types, marked preloaded.
    static void GiveComps(Screen* screen, std::initializer_list<std::pair<const char*, const char*>> comps)
    {
        if (screen->uiSet == nullptr)
        {
            screen->uiSet = new UISet((std::string("editor/ui/") + screen->GetName() + ".xml").c_str());
            screen->uiSet->screen = screen;
        }
        for (const auto& comp : comps)
        {
            UIComp* made = UI_CreateComponent(comp.first, comp.second);
            screen->uiSet->AddComp(made);
        }
        screen->preloaded = true;
    }

    // Empties the stack at once; the shared screens enter again when pushed next.
    static void ResetStack()
    {
        Manager().ResetState();
        for (const char* name : kSharedScreens)
        {
            Screen* screen = Screen::FindScreen(name);
            if (screen != nullptr)
            {
                screen->enterDone = false;
                screen->leaveDone = false;
            }
        }
    }

    // Pushes the screen and runs the manager until it is fully shown.
    static void Show(Screen* screen)
    {
        Manager().PushScreen(screen, 0);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
    }

    // Pops the top screen with its fade-out and runs the manager until it is gone.
    static void RunFadeOut()
    {
        for (int i = 0; i < 4; ++i)
        {
            Manager().Update(0.5f);
        }
    }

    // The registered instance of a shared editor screen, with an empty UI set of its own.
    template <typename T> static T* Editor(const char* name)
    {
        T* screen = dynamic_cast<T*>(Screen::FindScreen(name));
        return screen;
    }

    static constexpr const char* kSharedScreens[] = {"Editors",
                                                     "EditorPopup",
                                                     "FilePicker",
                                                     "ColorPicker",
                                                     "EditorValueSelector",
                                                     "KeyValueStoreEditor",
                                                     "KeyValueStoreEditorSub",
                                                     "EngineSettings",
                                                     "DatabaseSearcher"};

    std::string root;
    TestActorServices actors;
    TestStageServices services;
    Stage stage;
};

// A screen that records the messages it receives; a missing value is written "(null)".
class ReplyScreen : public sctest::LogScreen
{
  public:
    explicit ReplyScreen(const char* name) : LogScreen(name) {}
    void OnScreenMessage(const char* key, const char* value) override
    {
        messages.push_back(std::string(key) + "=" + (value != nullptr ? value : "(null)"));
    }
    std::vector<std::string> messages;
};

} // namespace edtest
