// The FX library: definition records, their loading from Lua files, reloading and pool estimates.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ParticleEffectLog.h"
#include "ParticleFXSupport.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "content/ParticleFX.h"
#include "content/ParticleFXEmitter.h"
#include "cv/Threading.h"
#include "cv/UnsetHook.h"

namespace
{
// Both hook sets are held by value, so the structs given to the setters need not outlive the call,
// though the functions they point to must.
ParticleFXScriptHooks g_scriptHooks;
ParticleFXResourceHooks g_resourceHooks;
// The system whose file runs; with the current record it exists only inside the locked load.
ParticleFXSystem* g_currentSystem = nullptr;

// Emitted FX naming each other in a ring would estimate forever.
constexpr int kMaxEstimateDepth = 16;
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Hooks.

void ParticleFX_SetScriptHooks(const ParticleFXScriptHooks* hooks)
{
    // Null puts back the default hooks.
    g_scriptHooks = hooks != nullptr ? *hooks : ParticleFXScriptHooks();
}

const ParticleFXScriptHooks& ParticleFX_GetScriptHooks()
{
    // Returns a reference to the live set, so a later ParticleFX_SetScriptHooks shows through it.
    return g_scriptHooks;
}

void ParticleFX_SetResourceHooks(const ParticleFXResourceHooks* hooks)
{
    g_resourceHooks = hooks != nullptr ? *hooks : ParticleFXResourceHooks();
}

const ParticleFXResourceHooks& ParticleFX_GetResourceHooks()
{
    return g_resourceHooks;
}

namespace fxsupport
{
// The caller owns the copy and releases it with free. The result is also null when malloc fails,
// so a record's name can be null even after a load.
char* CopyText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    size_t size = strlen(text) + 1;
    char* copy = (char*)malloc(size);
    if (copy != nullptr)
    {
        memcpy(copy, text, size);
    }
    return copy;
}

cv_bitmap_t* LoadBitmap(const char* name, int cacheMode)
{
    // A null name, as from a script call without its argument, ends here and reaches neither the
    // hook nor the graphics call.
    if (name == nullptr)
    {
        return nullptr;
    }
    return g_resourceHooks.loadBitmap != nullptr ? g_resourceHooks.loadBitmap(name, cacheMode)
                                                 : CV_Graphics_LoadBitmap(name, cacheMode);
}

void ReleaseBitmap(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr)
    {
        return;
    }
    if (g_resourceHooks.releaseBitmap != nullptr)
    {
        g_resourceHooks.releaseBitmap(bitmap);
    }
    else
    {
        CV_Graphics_ReleaseBitmap(bitmap);
    }
}

cv_font_t* GetFont(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    return g_resourceHooks.getFont != nullptr ? g_resourceHooks.getFont(name) : CV_Graphics_GetFont(name);
}

void* LoadSound(const char* name)
{
    // Sounds have no built-in loader to fall back on, so without a hook the result is null. The
    // name is tested first, so CV_HookSet isn't asked when there is nothing to load.
    return name != nullptr && CV_HookSet(g_resourceHooks.loadSound, "ParticleFXResourceHooks.loadSound")
               ? g_resourceHooks.loadSound(name)
               : nullptr;
}

void PlaySound(void* sound, float delay, float volume, float pan, float frequency)
{
    if (sound != nullptr && CV_HookSet(g_resourceHooks.playSound, "ParticleFXResourceHooks.playSound"))
    {
        g_resourceHooks.playSound(sound, delay, volume, pan, frequency);
    }
}

int32_t ToInt(double value)
{
    // NaN is the one value unequal to itself. It has to be caught first, because it fails both
    // range tests below and converting it to an integer is undefined.
    if (!(value == value))
    {
        return 0;
    }
    // Out-of-range values are pinned before the cast, which would be undefined for them: 1e12
    // becomes INT32_MAX.
    if (value >= (double)INT32_MAX)
    {
        return INT32_MAX;
    }
    if (value <= (double)INT32_MIN)
    {
        return INT32_MIN;
    }
    return (int32_t)value;
}

// Pins to 3.0e38, a little under the largest float, so 1e300 or infinity comes out finite. NaN
// fails both tests and passes through as NaN.
float ToFloat(double value)
{
    if (value > 3.0e38)
    {
        return 3.0e38f;
    }
    if (value < -3.0e38)
    {
        return -3.0e38f;
    }
    return (float)value;
}

float Uniform(float minimum, float maximum)
{
    // The difference is taken in double because the ends may be as far apart as -3e38 and 3e38,
    // which overflows a float. For 2 to 6, a rand() of 1073741823 gives about 4. A reversed range
    // works too, running downwards from the minimum.
    return (float)(minimum + ((double)maximum - minimum) * (double)rand() / 2147483647.0);
}
} // namespace fxsupport

using namespace fxsupport;

const uint8_t* ParticleFX_BitmapPixels(const cv_bitmap_t* bitmap, int* width, int* height)
{
    // On failure width and height are left untouched, so callers set them beforehand and test the
    // returned pointer.
    if (bitmap == nullptr || bitmap->pixels == nullptr || bitmap->pixel_width <= 0 ||
        bitmap->pixel_height <= 0)
    {
        return nullptr;
    }
    *width = bitmap->pixel_width;
    *height = bitmap->pixel_height;
    return bitmap->pixels;
}

// ---------------------------------------------------------------------------------------------------------
// Graphs.

void ParticleFXGraph::AddKey(float time, float value)
{
    // Keys past the capacity are dropped silently, and the keys already there stay. Testing for a
    // negative count as well keeps the index inside the array.
    if (count >= 0 && count < kParticleFXGraphKeys)
    {
        keys[count++] = {time, value};
    }
}

void ParticleFXColorGraph::AddKey(float time, float r, float g, float b)
{
    if (count >= 0 && count < kParticleFXGraphKeys)
    {
        keys[count++] = {time, r, g, b};
    }
}

namespace
{
// The segment of a graph at t: the value is a + (b - a) * f of keys a and b.
void FindSegment(const float* times, int count, float t, int* a, int* b, float* f)
{
    // One key makes a constant graph. With none, key 0 is still the one that gets read.
    if (count <= 1)
    {
        *a = *b = 0;
        *f = 0;
        return;
    }
    // With two keys t itself is the fraction and the key times aren't read. Keys of value 1 and 0
    // at t = 0.25 give 1 + (0 - 1) * 0.25 = 0.75.
    if (count == 2)
    {
        *a = 0;
        *b = 1;
        *f = t;
        return;
    }
    // Takes the first key later than t, so the keys must have been added in rising time order. For
    // times 0, 0.5 and 1, t = 0.75 stops at i = 2 with f = 0.25 / 0.5 = 0.5. At or past the last
    // time, the last key holds.
    for (int i = 1; i < count; ++i)
    {
        if (times[i] > t)
        {
            float span = times[i] - times[i - 1];
            *a = i - 1;
            *b = i;
            // Equal key times leave nothing to interpolate over.
            *f = span > 0 ? (t - times[i - 1]) / span : 0.0f;
            return;
        }
    }
    *a = *b = count - 1;
    *f = 0;
}
} // namespace

float ParticleFXGraph::Evaluate(float t) const
{
    float times[kParticleFXGraphKeys];
    // The count is clamped to the capacity, since it sizes the copy into a fixed local array.
    int n = count < 0 ? 0 : (count > kParticleFXGraphKeys ? kParticleFXGraphKeys : count);
    for (int i = 0; i < n; ++i)
    {
        // The times are copied out so that FindSegment can serve both graph types, whose keys have
        // different layouts.
        times[i] = keys[i].time;
    }
    int a, b;
    float f;
    FindSegment(times, n, t, &a, &b, &f);
    // When a and b are the same key the difference is 0, and the result is that key's value.
    return keys[a].value + (keys[b].value - keys[a].value) * f;
}

void ParticleFXColorGraph::Evaluate(float t, float* rgb) const
{
    float times[kParticleFXGraphKeys];
    int n = count < 0 ? 0 : (count > kParticleFXGraphKeys ? kParticleFXGraphKeys : count);
    for (int i = 0; i < n; ++i)
    {
        times[i] = keys[i].time;
    }
    int a, b;
    float f;
    // One segment and one fraction serve all three channels, so the colour moves in a straight
    // line between its two keys.
    FindSegment(times, n, t, &a, &b, &f);
    rgb[0] = keys[a].r + (keys[b].r - keys[a].r) * f;
    rgb[1] = keys[a].g + (keys[b].g - keys[a].g) * f;
    rgb[2] = keys[a].b + (keys[b].b - keys[a].b) * f;
}

// ---------------------------------------------------------------------------------------------------------
// Records.

void ParticleFX::FreeData()
{
    // Frees the texts and points that the record holds as malloc copies. They are set to null
    // afterwards, so calling this twice does no harm. Bitmaps aren't handed to ReleaseBitmap here,
    // nor is the emitted record touched.
    free(name);
    free(edgePoints);
    free(text);
    free(pendingEmittedFXName);
    name = nullptr;
    edgePoints = nullptr;
    text = nullptr;
    pendingEmittedFXName = nullptr;
    dieFXName.Clear();
    bitmaps.Free();
    sounds.Free();
}

void ParticleFX::SetDefaults()
{
    // Overwrites the pointers without freeing them, so a record in use must go through FreeData
    // first or its texts and points leak.
    name = nullptr;
    loaded = false;
    orientationFromTravelDirection = false;
    areaBitmapPixelCount = 0;
    areaBitmap = nullptr;
    edgePointCount = 0;
    areaEdgeBitmap = nullptr;
    edgePoints = nullptr;
    edgeAngle = 0;
    trailBitmap = nullptr;
    // An empty graph also tells LoadFX that the file gave no keys, and LoadFX then adds the
    // fallback ones.
    trailAlphaGraph = {};
    trailThicknessGraph = {};
    trailLength[0] = trailLength[1] = 0;
    font = nullptr;
    text = nullptr;
    alphaGraph = {};
    alpha[0] = alpha[1] = 1;
    colorGraph = {};
    for (int i = 0; i < 3; ++i)
    {
        colorMin[i] = colorMax[i] = 1;
    }
    thickness[0] = thickness[1] = 1;
    emitterTypeIsTime = false;
    emittedFX = nullptr;
    pendingEmittedFXName = nullptr;
    emitInterval = 0;
    inheritAlpha = inheritScale = inheritColor = false;
    stackPosition = 0;
    scaleGraph = {};
    scale[0] = scale[1] = 1;
    addAgeToAgeToDie = simulateBeforeBirth = moveDirectionFromOffset = false;
    blendMode = 1;
    areaBox[0] = areaBox[1] = 0;
    areaAngle = areaAngleSpread = 0;
    areaRadius[0] = areaRadius[1] = 0;
    dampening[0] = dampening[1] = 1;
    rotationAngle = rotationAngleSpread = 0;
    rotationChange[0] = rotationChange[1] = 0;
    moveAngle = moveAngleSpread = 0;
    moveAngleVariation = -1;
    speed[0] = speed[1] = 0;
    initialMove[0] = initialMove[1] = 0;
    particleCount = 0;
    positionOffset[0] = positionOffset[1] = 0;
    mass[0] = mass[1] = 0;
    for (float& a : acceleration)
    {
        a = 0;
    }
    age[0] = age[1] = 0;
    ageToDie[0] = ageToDie[1] = 0;
    drawMirrored = false;
    dieFXName.Clear();
    deathFunction = nullptr;
    motionFunction = nullptr;
    motionAmplitude = 0;
    motionFrequency[0] = motionFrequency[1] = 0;
    bitmaps.Empty();
    sounds.Empty();
    soundVolume[0] = soundVolume[1] = 1;
    soundFrequency[0] = soundFrequency[1] = 1;
    soundAtParticleBirth = false;
    // Cuts the link to the following record, so a reused record starts as a chain of one.
    next = nullptr;
    scaleWithFX = true;
}

// ---------------------------------------------------------------------------------------------------------
// The system.

ParticleFXSystem::ParticleFXSystem()
{
    // Allocated once at full size and never grown, so a record's address holds for as long as the
    // system lives. Emitters and the next and emittedFX links depend on that.
    table = new ParticleFX[kParticleFXTableSize];
    EnsureLuaState();
}

ParticleFXSystem& GetParticleFXSystem()
{
    // Never destroyed: emitters and UI components may hold records until the very end.
    static ParticleFXSystem* system = new ParticleFXSystem();
    return *system;
}

ParticleFXSystem::~ParticleFXSystem()
{
    Shutdown();
    delete[] table;
}

void ParticleFXSystem::Shutdown()
{
    // Covers just the records in use. The system can load again afterwards: the count is back at
    // 0, and EnsureLuaState makes a new state on the next load.
    int n = count.load();
    for (int i = 0; i < n; ++i)
    {
        table[i].Reset();
    }
    count.store(0);
    current = nullptr;
    if (luaState != nullptr && CV_HookSet(g_scriptHooks.releaseState, "ParticleFXScriptHooks.releaseState"))
    {
        g_scriptHooks.releaseState(luaState);
    }
    // Cleared even when no release hook is set, so that the old state isn't used again.
    luaState = nullptr;
}

void ParticleFXSystem::EnsureLuaState()
{
    // The system may be built before the scripting layer fills its hooks: the state comes with the first
    // need.
    if (luaState == nullptr && CV_HookSet(g_scriptHooks.createState, "ParticleFXScriptHooks.createState"))
    {
        luaState = g_scriptHooks.createState();
        // Done right after creation, because a definition file can't reach its record without
        // these functions. The callee tests for a null state, so a failed creation passes through.
        RegisterScriptGlobals();
    }
}

void ParticleFXSystem::RegisterScriptGlobals()
{
    if (luaState != nullptr &&
        CV_HookSet(g_scriptHooks.registerFunction, "ParticleFXScriptHooks.registerFunction"))
    {
        // The three names are aliases for one function, and so are the adders below. The callbacks
        // are registered without a system pointer and find theirs through g_currentSystem.
        for (const char* setter : {"PartBurstParm", "PartFXParm", "FXParm"})
        {
            g_scriptHooks.registerFunction(luaState, setter, &ParticleFXSystem::ScriptSetParameter);
        }
        for (const char* adder : {"PartFXAddNew", "FXAddNew", "AddFX"})
        {
            g_scriptHooks.registerFunction(luaState, adder, &ParticleFXSystem::ScriptAddNew);
        }
    }
}

void ParticleFXSystem::RegisterLuaFunctions()
{
    // A state made before the scripting layer was ready has no globals yet; registering again is harmless.
    EnsureLuaState();
    RegisterScriptGlobals();
    int n = 0;
    const ParticleFXMotionEntry* entries = ParticleFX_GetMotionFunctions(&n);
    for (int i = 0; i < n; ++i)
    {
        // Names already present are skipped, so calling this again adds no duplicates.
        if (FindMotionFunction(entries[i].name) == nullptr)
        {
            motionFunctions.Add(ParticleFXFunctionEntry{String(entries[i].name), (void*)entries[i].function});
        }
    }
}

void ParticleFXSystem::RegisterDeathFunction(const char* name, ParticleFXDeathFunction function)
{
    if (name == nullptr)
    {
        return;
    }
    // Registering a name again replaces its function in place. Records loaded earlier copied the
    // old pointer and keep it until their file is loaded again.
    for (ParticleFXFunctionEntry& entry : deathFunctions)
    {
        if (entry.name.Equals(name))
        {
            entry.function = (void*)function;
            return;
        }
    }
    deathFunctions.Add(ParticleFXFunctionEntry{String(name), (void*)function});
}

ParticleFXDeathFunction ParticleFXSystem::FindDeathFunction(const char* name) const
{
    for (const ParticleFXFunctionEntry& entry : deathFunctions)
    {
        // The name test comes first, so a null name matches nothing and the result is null.
        if (name != nullptr && entry.name.Equals(name))
        {
            return (ParticleFXDeathFunction)entry.function;
        }
    }
    return nullptr;
}

ParticleFXMotionFunction ParticleFXSystem::FindMotionFunction(const char* name) const
{
    for (const ParticleFXFunctionEntry& entry : motionFunctions)
    {
        if (name != nullptr && entry.name.Equals(name))
        {
            return (ParticleFXMotionFunction)entry.function;
        }
    }
    return nullptr;
}

bool ParticleFXSystem::OwnsRecord(const void* record) const
{
    // Compared as byte addresses, so a pointer of unknown origin can be tested without being read.
    // It must lie within the table and on a record boundary: an offset of 3 * sizeof(ParticleFX)
    // passes, the same plus 8 doesn't. The whole table counts, including records not yet in use.
    const char* p = (const char*)record;
    const char* first = (const char*)table;
    const char* end = (const char*)(table + kParticleFXTableSize);
    return p >= first && p < end && (p - first) % sizeof(ParticleFX) == 0;
}

// Takes no lock and relies on LoadFX storing the name before it raises the count. A record whose
// name is null is passed over. The name given must not be null.
ParticleFX* ParticleFXSystem::FindLoaded(const char* name)
{
    int n = count.load();
    for (int i = 0; i < n; ++i)
    {
        if (table[i].name != nullptr && strcmp(table[i].name, name) == 0)
        {
            return &table[i];
        }
    }
    return nullptr;
}

void ParticleFXSystem::MarkLoadedWithBitmaps(ParticleFX* fx)
{
    // Marks just the head of the chain, while LoadBitmaps goes through all its records. Callers
    // test the flag on the head, so this work is done once per load.
    fx->loaded = true;
    LoadBitmaps(fx);
}

ParticleFX* ParticleFXSystem::LoadFX(const char* name, bool loadBitmaps, int mode)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    // A name already in the table is found without the lock. Otherwise the search is repeated
    // under the mutex, so two threads asking for the same new name end up with one record.
    ParticleFX* found = FindLoaded(name);
    if (found == nullptr)
    {
        cv_mutex_t* mutex = CV_Threading_GetMutex("PART_FX_LOAD");
        CV_Threading_LockMutex(mutex);
        // Another thread may have loaded it while this one waited.
        found = FindLoaded(name);
        if (found == nullptr)
        {
            int index = count.load();
            if (index >= kParticleFXTableSize)
            {
                // Unlocked before returning, as on each way out of this block. No record has been
                // touched yet, so a full table stays as it was.
                CV_Threading_UnlockMutex(mutex);
                ParticleReport(1, "WARNING: particle fx '%s' not loaded: all %d fx records are in use.", name,
                               kParticleFXTableSize);
                return nullptr;
            }
            ParticleFX* fx = &table[index];
            // Clears whatever an earlier use left behind, before the name is set and the record
            // becomes visible.
            fx->Reset();
            fx->name = CopyText(name);
            // Published after the name, for lookups that take no lock.
            count.store(index + 1);
            // Read by SetParameter when the file names its bitmaps, so it must be set before the
            // file runs.
            cacheMode = mode;
            ParticleDeveloperPrint("..caching particle fx '%s'", name);
            // A name starting with '!' gets a record with just the name and the defaults. No file
            // is run and no fallback graph keys are added.
            if (name[0] == '!')
            {
                CV_Threading_UnlockMutex(mutex);
                return fx;
            }
            EnsureLuaState();
            // The previous pair is saved and put back after the run, so a load that starts while
            // another file runs doesn't redirect that file's later calls. For an outermost load
            // this restores null, and stray setter calls are ignored.
            ParticleFXSystem* outer = g_currentSystem;
            ParticleFX* outerRecord = current;
            current = fx;
            g_currentSystem = this;
            if (luaState != nullptr && CV_HookSet(g_scriptHooks.execFile, "ParticleFXScriptHooks.execFile"))
            {
                g_scriptHooks.execFile(luaState, name);
            }
            current = outerRecord;
            g_currentSystem = outer;
            CV_Threading_UnlockMutex(mutex);

            // The file may have added records, which hang off fx through next. They are finished
            // here, after the run, because only now is it known which graphs stayed empty.
            for (ParticleFX* record = fx; record != nullptr; record = record->next)
            {
                if (record->pendingEmittedFXName != nullptr)
                {
                    char* pending = record->pendingEmittedFXName;
                    // Detached before the recursive load, so the name is resolved once. If A emits
                    // B and B emits A, loading B asks for A, finds it already in the table and
                    // stops there.
                    record->pendingEmittedFXName = nullptr;
                    ParticleFX* emitted = LoadFX(pending, false, 4);
                    if (emitted != nullptr && !emitted->loaded)
                    {
                        MarkLoadedWithBitmaps(emitted);
                    }
                    // Null when the table had no room for the emitted FX; the record then emits
                    // nothing as far as Estimate is concerned.
                    record->emittedFX = emitted;
                    free(pending);
                }
                // A single key of value 1 gives a constant graph. Adding it any earlier would
                // leave it in front of the file's own keys.
                if (record->trailAlphaGraph.count == 0)
                {
                    record->trailAlphaGraph.AddKey(0, 1);
                }
                if (record->trailThicknessGraph.count == 0)
                {
                    record->trailThicknessGraph.AddKey(0, 1);
                }
                if (record->scaleGraph.count == 0)
                {
                    record->scaleGraph.AddKey(0, 1);
                }
                // Without keys of its own the alpha falls in a straight line from 1 at t = 0 to 0
                // at t = 1.
                if (record->alphaGraph.count == 0)
                {
                    record->alphaGraph.AddKey(0, 1);
                    record->alphaGraph.AddKey(1, 0);
                }
            }
            return fx;
        }
        CV_Threading_UnlockMutex(mutex);
    }
    if (loadBitmaps)
    {
        LoadBitmaps(found);
    }
    return found;
}

ParticleFX* ParticleFXSystem::AcquireFX(const char* name)
{
    ParticleFX* fx = LoadFX(name, false, 4);
    // The flag keeps repeated calls from going through the bitmaps again; later calls just return
    // the record.
    if (fx != nullptr && !fx->loaded)
    {
        MarkLoadedWithBitmaps(fx);
    }
    return fx;
}

void ParticleFXSystem::LoadBitmaps(ParticleFX* fx)
{
    // Asks for each bitmap again by its name and leaves the record's own pointers as they are.
    // Area bitmaps aren't part of this.
    for (ParticleFX* record = fx; record != nullptr; record = record->next)
    {
        for (cv_bitmap_t* bitmap : record->bitmaps)
        {
            if (bitmap != nullptr && bitmap->name != nullptr)
            {
                LoadBitmap(bitmap->name, 4);
            }
        }
        if (record->trailBitmap != nullptr && record->trailBitmap->name != nullptr)
        {
            LoadBitmap(record->trailBitmap->name, 4);
        }
    }
}

void ParticleFXSystem::ReleaseBitmaps(ParticleFX* fx)
{
    for (ParticleFX* record = fx; record != nullptr; record = record->next)
    {
        for (cv_bitmap_t* bitmap : record->bitmaps)
        {
            ReleaseBitmap(bitmap);
        }
        // Null for records without a trail, which ReleaseBitmap accepts.
        ReleaseBitmap(record->trailBitmap);
    }
}

void ParticleFXSystem::ReloadAll()
{
    // Only the heads are loaded again: the records named "&" come back with them. Records stay at their
    // place in the table, so pointers held by emitters keep pointing at records.
    int n = count.load();
    // The names are copied because the records holding them are reset before the first file runs
    // again.
    Array<char*> heads;
    for (int i = 0; i < n; ++i)
    {
        if (table[i].name != nullptr && strcmp(table[i].name, "&") != 0)
        {
            heads.Add(CopyText(table[i].name));
        }
    }
    for (int i = 0; i < n; ++i)
    {
        table[i].Reset();
    }
    // With the count at 0 no old name is found, so LoadFX runs each file again and fills the table
    // from the start. A table of A, "&", B gives the heads A and B, and A's file brings its "&"
    // back at index 1.
    count.store(0);
    for (char* head : heads)
    {
        // An FX that an earlier head emits may already be back by now; it is then found rather
        // than loaded twice. A null copy is harmless, as LoadFX returns null for it.
        ParticleFX* fx = LoadFX(head, false, 4);
        if (fx != nullptr && !fx->loaded)
        {
            MarkLoadedWithBitmaps(fx);
        }
        free(head);
    }
    heads.Free();
}

int ParticleFXSystem::EstimateParticleCount(const ParticleFX* fx, float interval) const
{
    return Estimate(fx, interval, 0);
}

int ParticleFXSystem::Estimate(const ParticleFX* fx, double interval, int depth) const
{
    if (depth >= kMaxEstimateDepth)
    {
        // Past this depth an emitted FX adds nothing, which ends a ring.
        return 0;
    }
    int64_t total = 0;
    for (const ParticleFX* record = fx; record != nullptr; record = record->next)
    {
        int64_t parts = record->particleCount;
        // The longest life a particle can have, counted in emit intervals. It tells how many
        // bursts can be alive at once.
        double spans = ((double)record->ageToDie[1] - record->age[0]) / interval;
        // A zero interval or a huge lifetime: the cap below decides.
        if (!(spans == spans) || spans > 1e9)
        {
            spans = 1e9;
        }
        else if (spans < -1e9)
        {
            spans = -1e9;
        }
        // With 10 particles, a life of 2 and an interval of 0.5, spans is 4 and d is 11 * 5 = 55.
        int64_t d = (parts + 1) * ((int64_t)spans + 1);
        // d is capped at 1536. A negative life makes d no larger than parts, and then a single
        // burst counts: 10 particles with spans -4 give d = -33, so 11 is added.
        total += d > parts ? (d < 1536 ? d : 1536) : parts + 1;
        if (record->emittedFX != nullptr)
        {
            double next;
            if (record->emitterTypeIsTime)
            {
                next = interval * record->emitInterval;
            }
            else
            {
                // The faster end of the speed range covers distance soonest and so gives the
                // shortest interval, keeping the estimate on the high side.
                double fastest = record->speed[0] > record->speed[1] ? record->speed[0] : record->speed[1];
                // With interval 1, speed 4 and emitInterval 0.5 this is 1 / 2 = 0.5. At speed 0 it
                // becomes infinite, spans is then 0, and each emitted record counts one burst.
                next = interval / (fastest * record->emitInterval);
            }
            total += Estimate(record->emittedFX, next, depth + 1);
        }
        // Stopping at the pool limit also keeps the total small enough for the cast to int at the
        // end.
        if (total > ParticleFXEmitter::kMaxPoolSize)
        {
            return ParticleFXEmitter::kMaxPoolSize;
        }
    }
    return (int)total;
}

// ---------------------------------------------------------------------------------------------------------
// The Lua functions.

void ParticleFXSystem::ScriptSetParameter(const ParticleFXScriptArgs* args)
{
    ParticleFXSystem* system = g_currentSystem;
    // Outside a load there is no current record, and the call does nothing. The same holds for the
    // rest of a file after ScriptAddNew has run out of records.
    if (system == nullptr || system->current == nullptr || args == nullptr)
    {
        return;
    }
    system->SetParameter(system->current, *args);
}

void ParticleFXSystem::ScriptAddNew(const ParticleFXScriptArgs*)
{
    ParticleFXSystem* system = g_currentSystem;
    if (system == nullptr || system->current == nullptr)
    {
        return;
    }
    // The count can be read and raised in separate steps because this runs inside the file, while
    // LoadFX holds the load mutex.
    int index = system->count.load();
    if (index >= kParticleFXTableSize)
    {
        // The rest of the file has no record to fill.
        ParticleReport(1, "WARNING: no fx record left for FXAddNew in '%s' (at most %d).",
                       system->current->name != nullptr ? system->current->name : "", kParticleFXTableSize);
        system->current = nullptr;
        return;
    }
    ParticleFX* record = &system->table[index];
    record->Reset();
    // This shared name marks a record that belongs to the head before it, which is how ReloadAll
    // knows to skip it.
    record->name = CopyText("&");
    // Linked from the old current record before current moves on, or the chain would lose it.
    // LoadFX still holds the head and reaches the new record from there.
    system->current->next = record;
    system->count.store(index + 1);
    // From here on the file's setter calls fill the new record.
    system->current = record;
}
