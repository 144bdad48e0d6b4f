// FX definitions: the input becomes a definition file's calls of the setter and adder (keys from the known
// list or arbitrary text, numbers of every size, texts), loaded, estimated, emitted and simulated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cv/Bitmap.h"
#include "content/ParticleEffect.h"
#include "content/ParticleFX.h"
#include "content/ParticleFXEmitter.h"

namespace
{
// RunDefinition picks a key by a byte below 240 modulo the 55 entries, so each one can be drawn;
// entries past the 240th would be out of reach.
const char* const kKeys[] = {"alpha",
                             "orientation_from_travel_direction",
                             "alpha_graph",
                             "color_r",
                             "color_g",
                             "color_b",
                             "color_graph",
                             "scale",
                             "scale_graph",
                             "no_scale_with_fx",
                             "trail_graph_alpha",
                             "trail_graph_thickness",
                             "trail_max_len",
                             "area_box",
                             "area_angle",
                             "area_angle_spread",
                             "area_radius",
                             "dampening_factor",
                             "num_parts",
                             "move_angle",
                             "move_angle_spread",
                             "move_angle_variation",
                             "initial_move",
                             "angle",
                             "angle_spread",
                             "angle_rps",
                             "pos_offset",
                             "age",
                             "add_age_to_age_to_die",
                             "move_dir_from_offset",
                             "simulate_before_birth",
                             "thickness",
                             "mass",
                             "acceleration",
                             "bitmap",
                             "draw_mirrored",
                             "bitmap_trail",
                             "emitter_type",
                             "emitter_fx",
                             "fx_emit_inherit_alpha",
                             "fx_emit_inherit_scale",
                             "fx_emit_inherit_color",
                             "emitter_interval",
                             "emitter_spawn_pos_in_stack",
                             "die_fx",
                             "pos_offset_func",
                             "pos_offset_func_amplitude",
                             "pos_offset_func_frequency",
                             "sound_on_part_birth",
                             "age_to_die",
                             "speed",
                             "area_bitmap",
                             "area_bitmap_edges",
                             "area_bitmap_edges_angle",
                             "death_func"};
const char* const kTexts[] = {
    "fx/a", "fx/b", "Waves", "Wind", "Spiral", "SpiralBackward", "Simple1DOffset", "DISTANCE",
    "PREV", "NEXT", "shape", "1",    "true"};
// Drawn by a first byte below 128: 20 gives 20 % 14 = 6, hence 360. 1e300 is finite as a double
// but too large for a float.
const double kNumbers[] = {0, 1, -1, 0.5, 2, 90, 360, 1e30, -1e30, 1e300, INFINITY, -INFINITY, NAN, 1e-30};

// The cursor over the current input. It is set before any definition runs and moves only forward,
// so definitions run one after another share the same bytes.
const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_at = 0;
std::vector<ParticleFXScriptFunction> g_functions; // setter, adder

// Past the end this yields zeros instead of failing, so a call cut short by the end of the input
// is still completed: its remaining arguments become kind 0 with the number 0.
uint8_t Next()
{
    return g_at < g_size ? g_data[g_at++] : 0;
}

// A first byte of 128 or more takes the next eight bytes as the raw bits of a double, which
// reaches values the table lacks, such as subnormals and other NaNs.
double Number()
{
    uint8_t b = Next();
    if (b < 128)
    {
        return kNumbers[b % (sizeof(kNumbers) / sizeof(kNumbers[0]))];
    }
    double v = 0;
    for (int i = 0; i < 8; ++i)
    {
        ((uint8_t*)&v)[i] = Next();
    }
    return v;
}

// Turns bytes into script calls: an operation, then for the setter an argument count, a key and
// the other arguments. The bytes 1, 1, 7, 0, 20 choose the setter, two arguments, the key "scale",
// a number and 360; with both arguments kept, that is the call ("scale", 360).
bool RunDefinition(const char* name)
{
    // One file per input: "fx/a" and "fx/b" (named by the first as emitted or die FX) run the same calls.
    size_t start = g_at;
    std::vector<std::string> texts;
    texts.reserve(64);
    // The budget of 512 bytes counts from this run's own start, as g_at carries on from earlier
    // runs. It is checked between calls only, so the last call may go a little beyond it.
    while (g_at < g_size && g_at - start < 512)
    {
        uint8_t op = Next();
        // Operations divisible by 16 call the adder without arguments; the others call the setter.
        if (op % 16 == 0)
        {
            if (g_functions.size() > 1)
            {
                ParticleFXScriptArgs none;
                g_functions[1](&none);
            }
            continue;
        }
        ParticleFXScriptArgs args;
        args.count = 1 + Next() % 6;
        uint8_t k = Next();
        // Bytes from 240 up become a key of that single character, which is in no table entry.
        texts.push_back(k < 240 ? kKeys[k % (sizeof(kKeys) / sizeof(kKeys[0]))] : std::string(1, (char)k));
        args.args[0] = {0, texts.back().c_str(), true};
        for (int i = 1; i < args.Kept(); ++i)
        {
            uint8_t kind = Next() % 3;
            if (kind == 0)
            {
                // A number also carries its decimal text, so the callee can read the argument
                // either way.
                double v = Number();
                texts.push_back(std::to_string(v));
                args.args[i] = {v, texts.back().c_str(), true};
            }
            else if (kind == 1)
            {
                // The numeric side is what strtod makes of the text: 1 for "1" and 0 for the other
                // entries.
                texts.push_back(kTexts[Next() % (sizeof(kTexts) / sizeof(kTexts[0]))]);
                args.args[i] = {strtod(texts.back().c_str(), nullptr), texts.back().c_str(), true};
            }
            else
            {
                // An argument with neither number nor text, to reach the setter's handling of
                // absent values.
                args.args[i] = {0, nullptr, false};
            }
        }
        if (!g_functions.empty())
        {
            g_functions[0](&args);
        }
    }
    (void)name;
    return true;
}

cv_bitmap_t g_shape = {};
uint8_t g_pixels[5 * 4 * 4];

// Each request gets the same static bitmap, whatever the name, filled on first use with the name
// as the mark that this is done. The release hook therefore has nothing to free.
cv_bitmap_t* LoadBitmap(const char*, int)
{
    if (g_shape.name == nullptr)
    {
        for (size_t i = 0; i < sizeof(g_pixels); ++i)
        {
            g_pixels[i] = (uint8_t)(i * 37);
        }
        g_shape.name = (char*)"shape";
        // The nominal size differs from the stored 5 by 4 pixels on purpose of the data below: 80
        // bytes are held, while 9 by 7 at four bytes each would take 252.
        g_shape.width = 9;
        g_shape.height = 7;
        g_shape.pixel_width = 5;
        g_shape.pixel_height = 4;
        g_shape.pixels = g_pixels;
    }
    return &g_shape;
}

// The hooks are global to the process, so they are installed once and serve each later input.
void Setup()
{
    static bool done = false;
    if (done)
    {
        return;
    }
    done = true;
    ParticleEffect_SetReportHook([](int, const char*, void*) {}, nullptr);
    ParticleFXScriptHooks script;
    // The state is just a non-null handle; the other hooks ignore it and use g_functions directly.
    script.createState = []() -> void* { return (void*)&g_functions; };
    script.releaseState = [](void*) {};
    script.registerFunction = [](void*, const char* name, ParticleFXScriptFunction function)
    {
        // The setter goes to the front and the adder to the back, so with one registration of each
        // they land at 0 and 1 in either order.
        if (strcmp(name, "PartFXParm") == 0)
        {
            g_functions.insert(g_functions.begin(), function);
        }
        else if (strcmp(name, "FXAddNew") == 0)
        {
            g_functions.push_back(function);
        }
    };
    script.execFile = [](void*, const char* path) { return RunDefinition(path); };
    ParticleFX_SetScriptHooks(&script);
    ParticleFXResourceHooks resources;
    resources.loadBitmap = LoadBitmap;
    resources.releaseBitmap = [](cv_bitmap_t*) {};
    resources.getFont = [](const char*) { return (cv_font_t*)nullptr; };
    ParticleFX_SetResourceHooks(&resources);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
    {
        return 0;
    }
    Setup();
    g_data = data;
    g_size = size;
    g_at = 0;
    // Drops the functions registered for the previous input, so that the indexes 0 and 1 refer to
    // this system's own.
    g_functions.clear();
    ParticleFXSystem system;
    system.RegisterLuaFunctions();
    ParticleFX* fx = system.AcquireFX("fx/a");
    if (fx != nullptr)
    {
        system.EstimateParticleCount(fx, 0.1f);
        // Declared in the inner scope, so it is destroyed before the system it points to.
        ParticleFXEmitter emitter(256);
        emitter.SetSystem(&system);
        const float at[2] = {5, 5};
        emitter.Emit(fx, at, true, nullptr, FX_STACK_END, nullptr, 0.3f, 0, 1, 1, 1.5f);
        // Twenty steps of 0.05 simulate one second.
        for (int i = 0; i < 20; ++i)
        {
            emitter.Update(0.05f);
        }
        // Reloads while the emitter still exists; a definition run now reads on from wherever g_at
        // stands.
        system.ReloadAll();
    }
    return 0;
}
