// Helpers of the FX library tests: definition "files" written as lists of setter calls run by a stand-in
// for the Lua side, and bitmaps served from memory with their reference counts.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "cv/Bitmap.h"
#include "content/ParticleFX.h"
#include "content/ParticleFXEmitter.h"

namespace fxtest
{
// One argument as a definition file would pass it: a number, a text or nil.
struct Value
{
    enum Kind
    {
        NUMBER,
        TEXT,
        NIL
    } kind;
    double number = 0;
    std::string text;
    Value(double n) : kind(NUMBER), number(n) {}
    Value(int n) : kind(NUMBER), number(n) {}
    // A null pointer becomes NIL with an empty text, because a std::string must not be built from
    // null. A literal 0 takes the int constructor, so Value(0) is the number 0 and not nil.
    Value(const char* t) : kind(t != nullptr ? TEXT : NIL), text(t != nullptr ? t : "") {}
    static Value Nil() { return Value(nullptr); }
};

// A call of a definition file: "add" stands for FXAddNew, anything else is a PartFXParm key.
struct Call
{
    std::string key;
    std::vector<Value> values;
};

// Keeps the definition files by path and replays them on request. The hooks are lambdas without
// captures, so they find the object through Instance(), which must point to a living FakeLua for
// as long as the hooks stay installed.
class FakeLua
{
  public:
    std::map<std::string, std::vector<Call>> files;
    std::vector<std::string> runs;
    std::map<std::string, ParticleFXScriptFunction> globals;
    // Goes up with each created state and down with each released one, so 0 after use means that
    // none was left open.
    int states = 0;

    static FakeLua*& Instance()
    {
        static FakeLua* instance = nullptr;
        return instance;
    }

    void Install()
    {
        Instance() = this;
        ParticleFXScriptHooks hooks;
        hooks.createState = []() -> void*
        {
            ++Instance()->states;
            // The handle is the fake itself, which gives callers a non-null state; the other hooks
            // ignore it and go through Instance().
            return (void*)Instance();
        };
        hooks.releaseState = [](void*) { --Instance()->states; };
        hooks.registerFunction = [](void*, const char* name, ParticleFXScriptFunction function)
        { Instance()->globals[name] = function; };
        hooks.execFile = [](void*, const char* path) { return Instance()->Run(path); };
        ParticleFX_SetScriptHooks(&hooks);
    }

    bool Run(const char* path)
    {
        // Recorded before the lookup, so runs also lists paths that had no file.
        runs.push_back(path);
        auto file = files.find(path);
        if (file == files.end())
        {
            return false;
        }
        for (const Call& call : file->second)
        {
            std::vector<std::string> texts;
            ParticleFXScriptArgs args;
            std::vector<Value> all;
            // A call {"size", {2}} arrives as PartFXParm("size", 2), while {"add", {"a"}} arrives
            // as FXAddNew("a") without its key.
            if (call.key != "add")
            {
                all.push_back(Value(call.key.c_str()));
            }
            all.insert(all.end(), call.values.begin(), call.values.end());
            // The count covers all arguments and is set before Kept() is asked; the loops below
            // fill just the first Kept() entries.
            args.count = (int)all.size();
            texts.reserve(all.size());
            for (int i = 0; i < args.Kept(); ++i)
            {
                const Value& v = all[i];
                ParticleFXScriptArg& a = args.args[i];
                if (v.kind == Value::NUMBER)
                {
                    char text[64];
                    snprintf(text, sizeof(text), "%.14g", v.number);
                    texts.push_back(text);
                    a = {v.number, nullptr, true};
                }
                else if (v.kind == Value::TEXT)
                {
                    texts.push_back(v.text);
                    // strtod reads a leading number, so "12abc" gives 12 and a text without one
                    // gives 0.
                    a = {strtod(v.text.c_str(), nullptr), nullptr, true};
                }
                else
                {
                    // The empty entry keeps texts and args on the same index; the pointer for nil
                    // is still set to null below.
                    texts.push_back("");
                    a = {0, nullptr, false};
                }
            }
            // The pointers are taken in a second pass, once texts has stopped growing, since a
            // reallocation would leave earlier c_str() results dangling. They last for this one
            // call, so a registered function has to copy any text it wants to keep.
            for (int i = 0; i < args.Kept(); ++i)
            {
                args.args[i].text = all[i].kind == Value::NIL ? nullptr : texts[i].c_str();
            }
            const char* name = call.key == "add" ? "FXAddNew" : "PartFXParm";
            auto global = globals.find(name);
            // A name that was never registered is skipped, and the run still counts as successful.
            if (global != globals.end())
            {
                global->second(&args);
            }
        }
        return true;
    }
};

// Bitmaps by name, with pixel rows when a test gives them; every load and release is counted.
class FakeBitmaps
{
  public:
    // The bitmap points into name and pixels of its own entry, so an entry must stay at one
    // address; the map therefore holds it through a unique_ptr.
    struct Entry
    {
        cv_bitmap_t bitmap = {};
        std::vector<uint8_t> pixels;
        std::string name;
        int loads = 0;
        int releases = 0;
    };
    std::map<std::string, std::unique_ptr<Entry>> entries;

    static FakeBitmaps*& Instance()
    {
        static FakeBitmaps* instance = nullptr;
        return instance;
    }

    void Install()
    {
        Instance() = this;
        ParticleFXResourceHooks hooks;
        hooks.loadBitmap = [](const char* name, int) { return Instance()->Load(name); };
        hooks.releaseBitmap = [](cv_bitmap_t* bitmap) { Instance()->Release(bitmap); };
        hooks.getFont = [](const char*) { return (cv_font_t*)nullptr; };
        ParticleFX_SetResourceHooks(&hooks);
    }

    // A bitmap of w x h pixels drawn at its pixel size; alpha per pixel, row by row.
    Entry& Add(const std::string& name, int w, int h, const std::vector<uint8_t>& alphas)
    {
        // Adding a name again destroys the earlier entry: its counts start from 0 and bitmap
        // pointers handed out for it dangle.
        std::unique_ptr<Entry>& entry = entries[name];
        entry = std::make_unique<Entry>();
        entry->name = name;
        entry->bitmap.name = (char*)entry->name.c_str();
        entry->bitmap.width = entry->bitmap.pixel_width = w;
        entry->bitmap.height = entry->bitmap.pixel_height = h;
        entry->bitmap.uv_left = 0;
        entry->bitmap.uv_right = 1;
        // Four bytes per pixel, all 255 at first, with alpha as the fourth: the alpha of pixel 2
        // is byte 11. Pixels without a given alpha stay opaque, and surplus alphas are ignored.
        entry->pixels.assign((size_t)w * h * 4, 255);
        for (size_t i = 0; i < alphas.size() && i < (size_t)w * h; ++i)
        {
            entry->pixels[i * 4 + 3] = alphas[i];
        }
        entry->bitmap.pixels = w > 0 && h > 0 ? entry->pixels.data() : nullptr;
        return *entry;
    }

    cv_bitmap_t* Load(const char* name)
    {
        auto found = entries.find(name);
        // An unknown name gets an empty 0 x 0 bitmap without pixels instead of null, so tests can
        // count loads of names they never added.
        Entry* entry = found != entries.end() ? found->second.get() : &Add(name, 0, 0, {});
        ++entry->loads;
        return &entry->bitmap;
    }

    void Release(cv_bitmap_t* bitmap)
    {
        // Finds the entry by the bitmap's address and ignores a foreign pointer. The entry itself
        // stays, so its counts can be read afterwards.
        for (auto& entry : entries)
        {
            if (&entry.second->bitmap == bitmap)
            {
                ++entry.second->releases;
            }
        }
    }
};

// A library of its own per test, on the stand-in Lua side and the bitmaps from memory.
class FXFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The fixed seed makes rand() repeat the same rolls in each test. The hooks go in before
        // the system is created and registers its functions.
        srand(1234);
        lua.Install();
        bitmaps.Install();
        system = std::make_unique<ParticleFXSystem>();
        system->RegisterLuaFunctions();
    }

    void TearDown() override
    {
        // The system goes first, while the hooks and both instances are still in place, so
        // whatever it releases on destruction still reaches the fakes.
        system.reset();
        ParticleFX_SetScriptHooks(nullptr);
        ParticleFX_SetResourceHooks(nullptr);
        FakeLua::Instance() = nullptr;
        FakeBitmaps::Instance() = nullptr;
    }

    // Stores the calls under the name and loads that name at once; defining a name again replaces
    // its calls before the load.
    ParticleFX* Define(const std::string& name, const std::vector<Call>& calls)
    {
        lua.files[name] = calls;
        return system->LoadFX(name.c_str(), false, 4);
    }

    ParticleMessages messages;
    FakeLua lua;
    FakeBitmaps bitmaps;
    std::unique_ptr<ParticleFXSystem> system;
};

// Takes a snapshot in the emitter's own order, so a test can change the emitter while going
// through the list; the particles themselves still belong to the emitter.
inline std::vector<FXParticle*> LiveParticles(const ParticleFXEmitter& emitter)
{
    std::vector<FXParticle*> list;
    for (FXParticle* p = emitter.FirstLive(); p != nullptr; p = emitter.NextLive(p))
    {
        list.push_back(p);
    }
    return list;
}

inline FXParticle* EmitAt(ParticleFXEmitter& emitter, ParticleFX* fx, float x, float y, float size = 1,
                          float angle = 0)
{
    const float at[2] = {x, y};
    return emitter.Emit(fx, at, true, nullptr, FX_STACK_END, nullptr, angle, 0, 1, 1, size);
}
} // namespace fxtest
