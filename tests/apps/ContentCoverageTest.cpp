// The shipped content uses what the engine offers: every AI behaviour, brain, renderer and animation
// controller that the program's registries hold once it has started is named by a shipped actor type, and
// every shipped actor type can come into the game (a level's or survival's waves, a stage, a spawner, a
// weapon, an unlock, the loot, or a name in the game's code, followed through the actor types that name
// others: props, projectiles, fragments, spawns). The few names no shipped kind should use are listed with
// their reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorRenderer.h"

using programtest::ProgramRun;

namespace
{
namespace fs = std::filesystem;

// Names no shipped actor type names, each with why.
const std::map<std::string, std::string> kUnusedOnPurpose = {
    // Brains.
    {"brain Null", "the fallback of a type that names no brain; a shipped type always names one"},
    {"brain Bullet", "a framework base that the game's Projectile brain stands in for"},
    {"brain Grenade", "a framework base that the game's Projectile brain stands in for"},
    {"brain Simple", "the framework's test brain, no game behaviour of its own"},
    {"brain PerformanceTestRunner", "drives the developer's performance tests, not a kind in play"},
    {"brain PlayerClone", "given by the co-op code to a joining player's copy of the hero"},
    {"brain PlayerAutoCoop", "given by the co-op code to the automatic companion"},
    {"brain ObstacleInvisibleWall", "the stage editor's invisible blocker; an arena's look is the arenas' work"},
    {"brain RotatingObstacle", "a turning arena piece; the arenas are built elsewhere"},
    {"brain Obstacle", "an arena piece; the arenas are built elsewhere"},
    // Behaviours.
    // Renderers.
    {"renderer Default", "the stand-in for a renderer name that is unknown; a shipped type names its own"},
    // Animation controllers.
    {"controller Playback", "plays a skeletal layer on a skinned model; the box kinds have no such layers"},
    {"controller EnemyMoveWithStrafe", "needs walk and strafe cycles on a skinned monster; none is built"},
    {"behaviour Weight", "a weight falls from the sky onto the ground; nothing in the game drops one from above"},
};

// Shipped types that nothing brings into the game on purpose.
const std::map<std::string, std::string> kUnreachableOnPurpose = {};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every "actors/....xml" a text names.
std::set<std::string> ActorTypesNamed(const std::string& text)
{
    static const std::regex name("actors/[A-Za-z0-9_./-]+?\\.xml");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
    {
        found.insert(it->str());
    }
    return found;
}

// What an actor type file names: its brain, renderer, behaviours and animation controllers.
struct TypeUses
{
    std::set<std::string> names;
    std::set<std::string> types;
};

TypeUses ReadType(const std::string& text)
{
    TypeUses uses;
    std::smatch m;
    if (std::regex_search(text, m, std::regex("id=\"AI_PARAMETERS\"[^>]*\\bai=\"([^\"]+)\"")))
    {
        uses.names.insert("brain " + m[1].str());
    }
    if (std::regex_search(text, m, std::regex("id=\"renderer\"\\s+value=\"([^\"]+)\"")))
    {
        uses.names.insert("renderer " + m[1].str());
    }
    const size_t from = text.find("id=\"AI_BEHAVIORS\"");
    if (from != std::string::npos)
    {
        const std::string block = text.substr(from, text.find("</array>", from) - from);
        static const std::regex node("<node\\s+id=\"([^\"]+)\"");
        for (std::sregex_iterator it(block.begin(), block.end(), node), end; it != end; ++it)
        {
            uses.names.insert("behaviour " + (*it)[1].str());
        }
    }
    static const std::regex controller("animation_controller=\"([^\"]+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), controller), end; it != end; ++it)
    {
        uses.names.insert("controller " + (*it)[1].str());
    }
    uses.types = ActorTypesNamed(text);
    return uses;
}

// The places a kind comes into the game from: the levels and survival (meta-game), the stages, the
// characters, loot, unlocks, perks, powerups, abilities, elite monsters and scripts, and the game's code.
std::set<std::string> TypesBroughtIn(const fs::path& data, const fs::path& code)
{
    std::set<std::string> found;
    auto scan = [&](const fs::path& folder)
    {
        if (!fs::exists(folder))
        {
            return;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".xml" || ext == ".nut" || ext == ".lua" || ext == ".cpp" ||
                                            ext == ".h" || ext == ".csv"))
            {
                const std::set<std::string> named = ActorTypesNamed(ReadFile(entry.path()));
                found.insert(named.begin(), named.end());
            }
        }
    };
    for (const char* folder : {"meta-game", "stages", "characters", "perks", "powerups", "abilities",
                               "elite-monsters", "scripts"})
    {
        scan(data / folder);
    }
    for (const char* file : {"unlock-queue.xml", "loot-manager.xml", "autoexec.nut"})
    {
        const std::set<std::string> named = ActorTypesNamed(ReadFile(data / file));
        found.insert(named.begin(), named.end());
    }
    for (const char* folder : {"rules", "actors", "screens", "scripting", "framework"})
    {
        scan(code / folder);
    }
    return found;
}

std::string List(const std::set<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
    {
        out += "\n  " + name;
    }
    return out;
}
} // namespace

TEST(ContentCoverage, EveryRegisteredNameIsUsedByAShippedKindThatTheGameBringsIn)
{
    std::set<std::string> registered;
    ProgramRun run;
    run.Run(
        [&](int)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (top != "MainMenu" && top != "Intro")
            {
                return true;
            }
            for (int i = 0; i < AIBehaviorRegistry::Global().GetCount(); ++i)
            {
                registered.insert("behaviour " + std::string(AIBehaviorRegistry::Global().GetByIndex(i)->name.CStr()));
            }
            for (int i = 0; i < ActorAIRegistry::Global().GetCount(); ++i)
            {
                registered.insert("brain " + std::string(ActorAIRegistry::Global().GetByIndex(i)->name.CStr()));
            }
            for (int i = 0; i < ActorRendererRegistry::Global().GetCount(); ++i)
            {
                registered.insert("renderer " +
                                  std::string(ActorRendererRegistry::Global().GetByIndex(i)->name.CStr()));
            }
            ActorAnimationControllerRegistry& controllers = ActorAnimationControllerRegistry::Global();
            for (int i = 0; i < controllers.GetCount(); ++i)
            {
                registered.insert("controller " + std::string(controllers.GetByIndex(i)->name.CStr()));
            }
            return false;
        },
        6000);
    // The registries as the program fills them: dozens of behaviours, the brains, renderers and controllers.
    ASSERT_GE(registered.size(), 50u);

    const fs::path data = fs::path(CV_ASSETS_DIR) / "data";
    std::map<std::string, TypeUses> types;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data / "actors"))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
        {
            types["actors/" + fs::relative(entry.path(), data / "actors").generic_string()] =
                ReadType(ReadFile(entry.path()));
        }
    }
    ASSERT_GE(types.size(), 20u);

    // The kinds that can come into play, and what those name in turn.
    std::set<std::string> reachable;
    std::vector<std::string> pending;
    for (const std::string& name : TypesBroughtIn(data, fs::path(CV_ASSETS_DIR) / ".." / "game"))
    {
        if (types.count(name) != 0 && reachable.insert(name).second)
        {
            pending.push_back(name);
        }
    }
    while (!pending.empty())
    {
        const std::string name = pending.back();
        pending.pop_back();
        for (const std::string& other : types[name].types)
        {
            if (types.count(other) != 0 && reachable.insert(other).second)
            {
                pending.push_back(other);
            }
        }
    }

    std::set<std::string> unreachable;
    std::set<std::string> used;
    for (const auto& [name, uses] : types)
    {
        if (reachable.count(name) == 0 && kUnreachableOnPurpose.count(name) == 0)
        {
            unreachable.insert(name);
        }
        if (reachable.count(name) != 0)
        {
            used.insert(uses.names.begin(), uses.names.end());
        }
    }
    EXPECT_TRUE(unreachable.empty()) << "shipped kinds that nothing brings into the game:" << List(unreachable);

    std::set<std::string> unused;
    std::set<std::string> listedButUsed;
    for (const std::string& name : registered)
    {
        const bool excused = kUnusedOnPurpose.count(name) != 0;
        if (used.count(name) == 0 && !excused)
        {
            unused.insert(name);
        }
        if (used.count(name) != 0 && excused)
        {
            listedButUsed.insert(name);
        }
    }
    EXPECT_TRUE(unused.empty()) << "registered, and no shipped kind in play names it:" << List(unused);
    // The list shrinks as kinds come: a name a kind now uses leaves it.
    EXPECT_TRUE(listedButUsed.empty()) << "listed as unused, but a kind in play names it:" << List(listedButUsed);
    for (const auto& [name, reason] : kUnusedOnPurpose)
    {
        EXPECT_EQ(registered.count(name), 1u) << name << " is listed but nothing registers it";
    }
    for (const std::string& name : used)
    {
        EXPECT_EQ(registered.count(name), 1u) << "a shipped kind names " << name << ", which is not registered";
    }
}
