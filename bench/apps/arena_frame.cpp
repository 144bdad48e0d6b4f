// A frame of a crowded arena as a player meets it: the game as the executable wires it, headless, on the
// shipped first arena, with the hero and N monsters closing in on him and 5,000 live particles in the stage's
// particle system. The monsters are an even mix of every kind a wave of the shipped campaign or survival can
// spawn, read from the meta-game files, so a kind added to a level's list joins the mix by itself. Monsters
// fight, die and are replaced so that the count holds; the hero does not die. Two figures per N: the
// simulation (the game stage's update: stage objects, AI, collisions, particles, the director) and the CPU
// side of drawing (render queues and draw calls), with the wall time and the CPU time of the other threads
// (Mesa's software rasterizer's) per frame drawn.
//
// The engine runs once per process, so the program starts first and the benchmarks run inside one of its
// frames, once the level is up.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EmberlineHost.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "content/ParticleSystem.h"
#include "cv/ContextImpLinux.h"
#include "cv/PlatformLinux.h"
#include "framework/GameStage.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "world/StageServices.h"

namespace
{
// The kinds a wave can spawn: every level's monster list of the tutorial, the chapters and survival.
std::vector<std::string> s_kinds;
size_t s_nextKind = 0;
const int kParticles = 5000;
const float kStep = 1.0f / 60.0f;

int s_monsters = 0;
cv_bitmap_t* s_particleBitmap = nullptr;
unsigned s_seed = 7;

float Random(float from, float to)
{
    return from + (to - from) * (float)rand_r(&s_seed) / (float)RAND_MAX;
}

SOActor* Hero()
{
    return GameDirector::Get().GetPlayerActor(0, false);
}

bool IsMixKind(const char* name)
{
    for (const std::string& kind : s_kinds)
    {
        if (kind == name)
        {
            return true;
        }
    }
    return false;
}

bool IsLiveMonster(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->IsAlive() && actor->type != nullptr &&
           (strncmp(actor->type->GetName(), "actors/monsters/", 16) == 0 ||
            IsMixKind(actor->type->GetName()));
}

void CollectKinds()
{
    MetaGame& metaGame = MetaGame::Get();
    std::vector<int> chapters = {MetaGame::CHAPTER_TUTORIAL, MetaGame::CHAPTER_SURVIVAL};
    for (int chapter = 1; chapter <= MetaGame::FINAL_CHAPTER; ++chapter)
    {
        chapters.push_back(chapter);
    }
    for (int chapter : chapters)
    {
        metaGame.SetChapter(chapter);
        for (int level = 0; level < metaGame.GetLevelCount(); ++level)
        {
            for (const MonsterEntry& monster : metaGame.GetLevel(level).monsters)
            {
                if (!monster.actorType.IsEmpty() && !IsMixKind(monster.actorType.CStr()))
                {
                    s_kinds.push_back(monster.actorType.CStr());
                }
            }
        }
    }
    std::string names;
    for (const std::string& kind : s_kinds)
    {
        names += (names.empty() ? "" : ", ") + kind;
    }
    fprintf(stderr, "bench_arena_frame: %d monster kinds: %s\n", (int)s_kinds.size(), names.c_str());
}

// Keeps count monsters alive around the hero, whoever brought them (the level's waves bring theirs), and the
// hero alive.
void HoldCrowd(Stage* stage, int count)
{
    SOActor* hero = Hero();
    if (hero == nullptr)
    {
        return;
    }
    hero->properties.hitPoints = 1.0e6f;
    int alive = 0;
    for (int i = 0; i < stage->GetNumberOfActors(); ++i)
    {
        StageObject* object = stage->GetActorByIndex(i);
        if (IsLiveMonster(object) && ++alive > count)
        {
            stage->KillActor(object);
        }
    }
    s_monsters = alive < count ? alive : count;
    Vector3 at = hero->transform.GetPosition();
    float width = (float)(stage->GetWidth() * stage->GetCellSize());
    float depth = (float)(stage->GetHeight() * stage->GetCellSize());
    for (int tries = 0; s_monsters < count && tries < count * 4; ++tries)
    {
        // In turn, so that each kind has its even share of the crowd.
        const char* kind = s_kinds[s_nextKind++ % s_kinds.size()].c_str();
        ActorType* type = ActorTypeRegistry::Global().GetActorType(kind, true);
        float angle = Random(0.0f, 6.2831853f);
        float distance = Random(250.0f, 700.0f);
        Vector3 spot{at.x + cosf(angle) * distance, at.y + sinf(angle) * distance, at.z};
        spot.x = spot.x < 90.0f ? 90.0f : (spot.x > width - 90.0f ? width - 90.0f : spot.x);
        spot.y = spot.y < 90.0f ? 90.0f : (spot.y > depth - 90.0f ? depth - 90.0f : spot.y);
        if (type != nullptr && stage->CreateActor(type, spot, false, angle + 3.14159265f) != nullptr)
        {
            ++s_monsters;
        }
    }
}

// Tops the stage's particle system up to the particle count with short-lived sparks over the arena.
void HoldParticles(Stage* stage)
{
    ParticleSystem* particles = Stage_GetParticleSystem(stage);
    if (particles == nullptr)
    {
        return;
    }
    float width = (float)(stage->GetWidth() * stage->GetCellSize());
    float depth = (float)(stage->GetHeight() * stage->GetCellSize());
    for (int i = particles->GetLiveCount(); i < kParticles; ++i)
    {
        Vector3 at{Random(0.0f, width), Random(0.0f, depth), -Random(20.0f, 200.0f)};
        Vector3 velocity{Random(-100.0f, 100.0f), Random(-100.0f, 100.0f), -Random(50.0f, 300.0f)};
        if (particles->SpawnBitmapParticle(Random(0.5f, 2.0f), PARTICLE_COLLIDE_GROUND, s_particleBitmap, at,
                                           velocity) == nullptr)
        {
            break;
        }
    }
}

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The CPU time of the process's other threads, while a frame is drawn mostly Mesa's software rasterizer's.
double OtherThreadsSeconds()
{
    return Seconds(CLOCK_PROCESS_CPUTIME_ID) - Seconds(CLOCK_THREAD_CPUTIME_ID);
}

void Settle(Stage* stage, int count)
{
    HoldCrowd(stage, count);
    HoldParticles(stage);
    // Let the crowd close in before measuring.
    for (int frame = 0; frame < 120; ++frame)
    {
        GetGameStage().Update(kStep);
        HoldCrowd(stage, count);
        HoldParticles(stage);
    }
}

void Report(benchmark::State& state, Stage* stage)
{
    ParticleSystem* particles = Stage_GetParticleSystem(stage);
    state.counters["monsters"] = (double)s_monsters;
    state.counters["kinds"] = (double)s_kinds.size();
    // The live crowd by kind, named by the file's base name.
    for (const std::string& kind : s_kinds)
    {
        int live = 0;
        for (int i = 0; i < stage->GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
            live += actor != nullptr && actor->IsAlive() && actor->type != nullptr &&
                    kind == actor->type->GetName();
        }
        size_t slash = kind.rfind('/');
        std::string name = kind.substr(slash == std::string::npos ? 0 : slash + 1);
        state.counters[name.substr(0, name.rfind('.'))] = (double)live;
    }
    state.counters["particles"] = particles != nullptr ? (double)particles->GetLiveCount() : 0.0;
    state.counters["actors"] = (double)stage->GetNumberOfActors();
}

void BM_ArenaSimulation(benchmark::State& state)
{
    Stage* stage = GetCurrentStage();
    int count = (int)state.range(0);
    Settle(stage, count);
    for (auto _ : state)
    {
        GetGameStage().Update(kStep);
        state.PauseTiming();
        HoldCrowd(stage, count);
        HoldParticles(stage);
        state.ResumeTiming();
    }
    Report(state, stage);
}

// BENCH_ARENA_PICTURES=<prefix> writes the last frame drawn at each crowd size as <prefix>-<N>.png, so that two
// builds' pictures can be set side by side.
void WritePicture(int count)
{
    const char* prefix = getenv("BENCH_ARENA_PICTURES");
    ContextImpLinux* context = CVI_GetContextImpLinux();
    if (prefix == nullptr || prefix[0] == '\0' || context == nullptr)
    {
        return;
    }
    int width = 0;
    int height = 0;
    context->GetDrawableSize(&width, &height);
    std::vector<uint8_t> pixels((size_t)(width > 0 ? width : 0) * (size_t)(height > 0 ? height : 0) * 4);
    std::string path = std::string(prefix) + "-" + std::to_string(count) + ".png";
    if (pixels.empty() || !context->ReadPixels(0, 0, width, height, pixels.data()) ||
        !CVI_PlatformWritePNG(path.c_str(), width, height, pixels.data(), true))
    {
        fprintf(stderr, "bench_arena_frame: no picture written to '%s'\n", path.c_str());
    }
}

void BM_ArenaDraw(benchmark::State& state)
{
    Stage* stage = GetCurrentStage();
    int count = (int)state.range(0);
    Settle(stage, count);
    int frames = 0;
    double rasterizer = -OtherThreadsSeconds();
    for (auto _ : state)
    {
        GetGameStage().Draw();
        ++frames;
    }
    rasterizer += OtherThreadsSeconds();
    state.counters["raster_cpu_ms"] = frames > 0 ? rasterizer * 1000.0 / frames : 0.0;
    WritePicture(count);
    Report(state, stage);
}

// Each crowd size simulated and then drawn, the sizes growing, so that each draw sees its own crowd.
const int s_registered = []
{
    for (int count : {50, 100, 200, 400})
    {
        benchmark::RegisterBenchmark("BM_ArenaSimulation", BM_ArenaSimulation)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ArenaDraw", BM_ArenaDraw)->Arg(count)->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

bool s_started = false;
bool s_ran = false;

bool AfterFrame(void*, int frame)
{
    std::string top;
    if (Screen* screen = GetScreenManager().PeekScreen(0))
    {
        top = screen->GetName() != nullptr ? screen->GetName() : "";
    }
    if (!s_started && (top == "MainMenu" || top == "Intro"))
    {
        CollectKinds();
        if (s_kinds.empty())
        {
            fprintf(stderr, "bench_arena_frame: no level names a monster\n");
            return false;
        }
        MetaGame::Get().SetChapter(0);
        GameDirector::Get().StartLevel(0);
        s_started = true;
    }
    if (s_started && Hero() != nullptr && GetCurrentStage() != nullptr &&
        GetScreenManager().IsScreenInStackByName("Stage"))
    {
        // A few frames of the level as the game runs it before the crowd comes.
        static int levelFrames = 0;
        if (++levelFrames < 60)
        {
            return true;
        }
        s_particleBitmap = CV_Graphics_LoadBitmap("effects/gfx/spark.png", 0);
        benchmark::RunSpecifiedBenchmarks();
        s_ran = true;
        return false;
    }
    if (frame > 20000)
    {
        fprintf(stderr, "bench_arena_frame: the level never started\n");
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    char pattern[] = "/tmp/bench-arena-XXXXXX";
    const char* userBase = mkdtemp(pattern);
    // BENCH_ARENA_ASSETS names another content folder, say a copy of an earlier revision's, so that two builds
    // can be measured side by side each on its own content.
    const char* assets = getenv("BENCH_ARENA_ASSETS");
    std::vector<std::string> line = {"bench_arena_frame",
                                     "--headless",
                                     "--res",
                                     assets != nullptr && assets[0] != '\0' ? assets : CV_ASSETS_DIR,
                                     "--user-base",
                                     userBase != nullptr ? userBase : "/tmp"};
    std::vector<const char*> arguments;
    for (const std::string& argument : line)
    {
        arguments.push_back(argument.c_str());
    }
    cv_platform_options_t options;
    String error;
    if (!CVI_PlatformParseOptions((int)arguments.size(), arguments.data(), &options, &error))
    {
        fprintf(stderr, "bench_arena_frame: %s\n", error.CStr());
        return 2;
    }
    int code = EmberlineRun(&options, AfterFrame, nullptr);
    if (userBase != nullptr)
    {
        std::string remove = std::string("rm -rf '") + userBase + "'";
        if (system(remove.c_str()) != 0)
        {
            fprintf(stderr, "bench_arena_frame: '%s' left behind\n", userBase);
        }
    }
    benchmark::Shutdown();
    return s_ran ? code : 1;
}
