// Fixture of the content tests: the renderer started on the headless test context (textures and font
// atlases are uploaded as in the game), res:// mounted on the repository's assets/ with the package "data"
// in front of it as prog.xml names it, user:// in a fresh temporary folder, the bitmap and font tables as
// after start-up, the actor registries filled as the framework fills them, and every warning or error the
// loaders report captured from the log.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/graphics/RendererTestSupport.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/BrainTable.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "actors/core/ActorStageServices.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/ActorWorldHooks.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/GeometryBuffers.h"
#include "cv/LocalizationManager.h"
#include "cv/Log.h"
#include "cv/Memory.h"
#include "content/ModelManager.h"
#include "content/ModelInstance.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "framework/FrameworkHooks.h"
#include "framework/InputServices.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/InputWiring.h"
#include "rules/progress/ProfileManager.h"
#include "ui/input/InputManager.h"
#include "cv/Threading.h"
#include "rules/director/DirectorListener.h"
#include "world/ModelWorldServices.h"
#include "scripting/ParticleFXLua.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompModel.h"
#include "ui/UIContext.h"
#include "world/GroundTileType.h"
#include "world/PhysicsMaterial.h"
#include "world/SOParticleEmitter.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "world/Tileset.h"

namespace contenttest
{
// The brains and the behaviours the framework and the game register at start, by the names their files
// use: the names of the actors layer's class tables.
template <typename Entry> std::set<std::string> TableNames(std::span<const Entry> table)
{
    std::set<std::string> names;
    for (const Entry& entry : table)
    {
        names.insert(entry.name);
    }
    return names;
}
inline const std::set<std::string>& KnownBrainNames()
{
    static const std::set<std::string> names = TableNames(Actors_BrainClasses());
    return names;
}
inline const std::set<std::string>& KnownBehaviorNames()
{
    static const std::set<std::string> names = TableNames(Actors_BehaviorClasses());
    return names;
}

// A behaviour of a name that nobody registers yet: it does nothing.
class StandInBehavior : public AIBehavior
{
  public:
    explicit StandInBehavior(const char* name) : AIBehavior(name, 0) {}
    AIBehavior* Clone() const override
    {
        StandInBehavior* clone = new StandInBehavior(name.CStr());
        CopyBaseTo(clone);
        return clone;
    }
};

// The brain ("ai" of AI_PARAMETERS) and the behaviours (AI_BEHAVIORS node ids) named by the actor type
// files under the data package, read as data.
struct NamesUsed
{
    std::set<std::string> brains;
    std::set<std::string> behaviors;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class ContentFixture : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_content_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        ASSERT_NE(made, nullptr);
        root = made;
        char resolved[PATH_MAX];
        ASSERT_NE(realpath((std::string(CV_TEST_DATA_DIR) + "/../../assets").c_str(), resolved), nullptr);
        assets = resolved;

        CVI_SetBundleDirectory(assets.c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        // As prog.xml's packages="data" leaves them: the package first, the bundle root last.
        CV_File_AddSearchPath("res://", false);
        CV_File_AddSearchPath("res://data", true);
        CVI_GetConsole()->enabled = 1;
        savedVerbose = g_cvState.logging_verbose_level;
        savedDeveloper = g_cvState.developer_mode;
        g_cvState.logging_verbose_level = 0;
        g_cvState.developer_mode = 1;
        CVI_Data_InstallConfigDatabase();
        // As the program's start-up leaves it: prog.xml's variant of the platform it runs as, where the
        // program's parameters (the score record's version among them) are read.
        g_cvState.variant_id.Assign(CVI_GetPlatformName(CV_PLATFORM_IOS));
        CVI_ResetBitmapTable();
        CVI_InitializeBitmapTable();
        CVI_ResetFontTable();
        CVI_ResetTextRendering();
        // As the program's start-up: effects get their bitmaps, fonts and models (no sound device here).
        ParticleEffect_InstallEngineLoaders([](const char*) -> void* { return nullptr; });
        // Models read the engine settings and the ground's light as in the program.
        World_InstallModelServices();
        // UI files name their effects: the effect manager's and the FX library's, as the program wires them.
        savedUIHooks = UI_GetHooks();
        savedUIParticleHooks = UI_GetParticleHooks();
        Scripting_InstallParticleFX();
        Scripting_InstallUIParticles();
        Scripting_InstallUIParticleFX();
        // Actors in the stage renderer's passes, the physics materials and the spatial index, as the program.
        savedRendererHooks = StageRenderer_GetHooks();
        savedMaterialHooks = PhysicsMaterial::GetHooks();
        savedSpatialHooks = SpatialDatabase_GetHooks();
        savedParticleWorldHooks = Particle_GetWorldHooks();
        Actors_InstallWorldHooks();
        // Emitters' particles in the stage renderer's passes, the text drawing of the graphics layer, the
        // players' input sources, bindings and virtual controls, and the UI's model components, as the
        // program's start installs them.
        SOParticleEmitter_InstallParticleHooks();
        savedTextDrawHooks = *CVI_GetTextDrawHooks();
        CVI_SetDefaultTextDrawHooks();
        savedScreenServices = ScreenManager_Services();
        savedServiceHooks = GetEmberlineHooks().services;
        savedScreenHooks = GetEmberlineHooks().screens;
        savedTextHooks = LocalizationManager::GetInstance()->GetHooks();
        Framework_InstallInputServices();
        savedInputHooks = Input_Hooks();
        savedPlayerInput = Actors_GetPlayerInputServices();
        Rules_InstallInput();
        savedUIModelHooks = UI_GetModelHooks();
        World_InstallUIModels();
        firstLine = CVI_GetConsole()->history.Count();
    }

    void TearDown() override
    {
        // A profile save a level left running writes under the user folder and logs: it ends before either
        // goes.
        ProfileManager::Get().WaitForSaving();
        ParticleEffect_SetResourceLoaders(nullptr);
        UI_SetHooks(&savedUIHooks);
        UI_SetParticleHooks(&savedUIParticleHooks);
        StageRenderer_SetHooks(&savedRendererHooks);
        PhysicsMaterial::SetHooks(&savedMaterialHooks);
        SpatialDatabase_SetHooks(&savedSpatialHooks);
        Particle_SetWorldHooks(&savedParticleWorldHooks);
        CVI_SetTextDrawHooks(&savedTextDrawHooks);
        ScreenManager_Services() = savedScreenServices;
        GetEmberlineHooks().services = savedServiceHooks;
        GetEmberlineHooks().screens = savedScreenHooks;
        LocalizationManager::GetInstance()->SetHooks(&savedTextHooks);
        Input_Hooks() = savedInputHooks;
        UI_SetModelHooks(&savedUIModelHooks);
        Actors_SetPlayerInputServices(&savedPlayerInput);
        ModelDrawServices draw = ModelDraw_Services();
        draw.isSettingOn = nullptr;
        draw.getGroundLightColor = nullptr;
        ModelDraw_SetServices(&draw);
        if (context == nullptr || !context->IsAvailable())
        {
            RendererFixture::TearDown();
            return;
        }
        if (stageReady)
        {
            SetActiveStageListener(nullptr);
            stage.Free();
            SetCurrentStage(nullptr);
            StageObjectPool::Global()->Destroy();
            for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
            {
                StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
            }
            StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
            SetStageActorServices(nullptr);
        }
        TilesetManager::Get().Free();
        GroundTileType::FreeAll();
        ActorTypeRegistry::Global().Clear();
        ActorRendererRegistry::Global().Clear();
        ActorAIRegistry::Global().Clear();
        AIBehaviorRegistry::Global().Clear();
        ClearFriendGroups();
        ModelManager::GetInstance()->FreeAllModels();
        CVI_ProcessQueuedBufferWork();
        CVI_ResetFontTable();
        CVI_ResetBitmapTable();
        CVI_ClearManifests();
        CV_File_RemoveSearchPath("res://data");
        CV_File_RemoveSearchPath("res://");
        DataManager::GetFrameworkInstance()->ReleaseAll();
        DataManager::GetEngineInstance()->ReleaseAll();
        CVI_SetConfigDatabaseApi(nullptr);
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        g_cvState.logging_verbose_level = savedVerbose;
        g_cvState.developer_mode = savedDeveloper;
        g_cvState.variant_id.Clear();
        ActorAnimationControllerRegistry::Global().Clear();
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
        RendererFixture::TearDown();
    }

    // Warnings and errors logged since the last call (or set-up).
    std::vector<std::string> TakeProblems()
    {
        std::vector<std::string> problems;
        cv_console_t* console = CVI_GetConsole();
        for (int i = firstLine; i < console->history.Count(); ++i)
        {
            const cv_log_line_t& line = console->history[i];
            if ((line.level == CV_LOG_WARNING || line.level == CV_LOG_ERROR) && line.text != nullptr)
            {
                problems.push_back(line.text);
            }
        }
        firstLine = console->history.Count();
        return problems;
    }

    static std::string Join(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines)
        {
            all += line + "\n";
        }
        return all;
    }

    // Files under the data package matching the patterns, as plain paths ("fonts/x.qfn").
    static std::vector<std::string> FindData(const char* folder, const char* patterns)
    {
        std::vector<std::string> found;
        cv_string_list_t* list = CV_File_FindFiles(folder, patterns, true);
        for (int i = 0; i < list->count; ++i)
        {
            found.push_back(list->items[i]);
        }
        CV_Core_FreeStringList(list);
        return found;
    }

    std::string DataPath(const std::string& name) const { return assets + "/data/" + name; }

    NamesUsed ReadNamesUsed()
    {
        NamesUsed used;
        DataManager* data = DataManager::GetFrameworkInstance();
        for (const std::string& path : FindData("actors/", "*.xml"))
        {
            DMDatabase* database = data->GetDatabase(path.c_str());
            DMArray* brain = database != nullptr ? database->GetArray("AI_PARAMETERS") : nullptr;
            if (brain != nullptr && brain->GetValue("ai") != nullptr)
            {
                used.brains.insert(brain->GetValue("ai"));
            }
            DMArray* behaviors = database != nullptr ? database->GetArray("AI_BEHAVIORS") : nullptr;
            for (int i = 0; behaviors != nullptr && i < behaviors->GetNumberOfNodes(); ++i)
            {
                used.behaviors.insert(behaviors->GetNodeByIndex(i)->GetId());
            }
            data->ReleaseDatabase(database);
        }
        return used;
    }

    // The registries as the framework fills them at start: command words, renderers, brains and behaviours
    // (the framework's and the game listener's), friend groups. Brains and behaviours that the content
    // names and nobody registers yet get a stand-in of that name, so that the rest of their types is still
    // checked; they are listed in standIns.
    void FillActorRegistries()
    {
        const NamesUsed used = ReadNamesUsed();
        CommandWords_InternBuiltIns(CommandWordTable::Global(), g_commandWords);
        Actors_RegisterFrameworkRenderers();
        Actors_RegisterFrameworkActorAIs();
        DirectorListener listener;
        listener.RegisterActorRenderers();
        listener.RegisterActorAIs();
        for (const std::string& brain : used.brains)
        {
            if (ActorAIRegistry::Global().Find(brain.c_str()) == nullptr)
            {
                standIns.insert("brain " + brain);
                ActorAIRegistry::Global().Register(new ActorAINull(brain.c_str()));
            }
        }
        for (const std::string& behavior : used.behaviors)
        {
            if (AIBehaviorRegistry::Global().Find(behavior.c_str()) == nullptr)
            {
                standIns.insert("behaviour " + behavior);
                AIBehaviorRegistry::Global().Register(new StandInBehavior(behavior.c_str()));
            }
        }
        // As the framework core's start-up: the engine's animation controllers, which actor types name.
        ActorAnimationControllerRegistry::Global().Clear();
        Actors_RegisterFrameworkAnimationControllers();
        TakeProblems(); // the registries' own "unknown" lines of the probes above
        Actors_ResetPrototypes();
        LoadFriendGroups("friend-groups.xml");
    }

    // A stage of real actors on the current-stage pointer.
    void MakeStage()
    {
        Actors_InstallStageServices();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 256);
        }
        StageObjectPool::Global()->Init();
        SetCurrentStage(&stage);
        stageReady = true;
    }

    std::string root;
    std::string assets;
    int firstLine = 0;
    UIHooks savedUIHooks = {};
    UIParticleHooks savedUIParticleHooks = {};
    StageRendererHooks savedRendererHooks = {};
    PhysicsMaterialHooks savedMaterialHooks = {};
    SpatialDatabaseHooks savedSpatialHooks = {};
    ParticleWorldHooks savedParticleWorldHooks = {};
    cv_text_draw_hooks_t savedTextDrawHooks = {};
    ScreenManagerServices savedScreenServices = {};
    EmberlineServiceHooks savedServiceHooks = {};
    EmberlineScreenHooks savedScreenHooks = {};
    cv_localization_hooks_t savedTextHooks = {};
    InputHooks savedInputHooks = {};
    UIModelHooks savedUIModelHooks = {};
    PlayerInputServices savedPlayerInput = {};
    uint8_t savedDeveloper = 0;
    int32_t savedVerbose = 0;
    std::set<std::string> standIns;
    Stage stage;
    bool stageReady = false;
};
} // namespace contenttest
