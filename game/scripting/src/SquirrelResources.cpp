// The bitmap, sound and font tables behind the scripts' integer resource handles.
#include <cstring>

#include "ScriptSupport.h"
#include "cv/Audio.h"
#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Scripts use the engine's script cache mode for the bitmaps they load.
const int kScriptBitmapCacheMode = 4;

cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Scripting_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

cv_audio_api_t* Audio()
{
    cv_api_t* api = Scripting_GetEngineApi();
    return api != nullptr ? api->audio : nullptr;
}

// Every record keeps its name as its first field; empty entries and free records have none.
template <typename T> int FindByName(const Array<T*>& table, const char* name)
{
    if (name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < table.Count(); ++i)
    {
        if (table[i] != nullptr && table[i]->name != nullptr && strcmp(table[i]->name, name) == 0)
        {
            return i;
        }
    }
    return -1;
}

template <typename T> bool InTable(const Array<T*>& table, int handle)
{
    return handle >= 0 && handle < table.Count();
}

cv_bitmap_t* LoadBitmapResource(const char* name)
{
    cv_graphics_api_t* graphics = Graphics();
    return graphics != nullptr && graphics->LoadBitmap != nullptr
               ? graphics->LoadBitmap(name, kScriptBitmapCacheMode)
               : nullptr;
}
} // namespace

// The tables only grow. Scripts on the loading thread look up and add entries inside a synchronize block,
// which keeps the main thread's frame (and the scripts it runs) out while an array may move; the resource
// itself loads outside the block, so a slow file does not hold the frame up.

namespace
{
template <typename T> int FindSynchronized(const Array<T*>& table, const char* name)
{
    ScriptBeginSynchronize();
    int handle = FindByName(table, name);
    ScriptEndSynchronize();
    return handle;
}

// The entry of the name when another thread listed it meanwhile, else a new entry for the resource.
template <typename T> int AppendUnlessListed(Array<T*>& table, const char* name, T* resource, bool* listed)
{
    ScriptBeginSynchronize();
    int handle = FindByName(table, name);
    *listed = handle >= 0;
    if (handle < 0)
    {
        handle = table.Count();
        table.Add(resource);
    }
    ScriptEndSynchronize();
    return handle;
}

// Sounds and fonts: one load per name, the first thread's; a later one's resource goes back at once.
template <typename T>
int LoadOncePerName(Array<T*>& table, const char* name, T* (*load)(const char*), void (*release)(T*))
{
    int handle = FindSynchronized(table, name);
    if (handle >= 0)
    {
        return handle;
    }
    T* resource = load != nullptr ? load(name) : nullptr;
    bool listed = false;
    handle = AppendUnlessListed(table, name, resource, &listed);
    // A name holds one reference however many threads asked for it first.
    if (listed && resource != nullptr && release != nullptr)
    {
        release(resource);
    }
    return handle;
}

// The entry of a handle; one outside the table is reported in the name of the method asking.
template <typename T> T* EntryAt(const Array<T*>& table, int handle, const char* method)
{
    if (!InTable(table, handle))
    {
        SCRIPT_REPORT(1, "SquirrelManager::%s index %d out of bounds.", method, handle);
        return nullptr;
    }
    return table[handle];
}

template <typename T>
void ReleaseAt(const Array<T*>& table, int handle, const char* method, void (*release)(T*))
{
    T* resource = EntryAt(table, handle, method);
    if (resource != nullptr && release != nullptr)
    {
        release(resource);
    }
}
} // namespace

int SquirrelManager::LoadBitmap(const char* name)
{
    int handle = FindSynchronized(loadedBitmaps, name);
    // Every load holds one more reference, listed or not.
    cv_bitmap_t* bitmap = LoadBitmapResource(name);
    if (handle >= 0)
    {
        return handle;
    }
    bool listed = false;
    return AppendUnlessListed(loadedBitmaps, name, bitmap, &listed);
}

int SquirrelManager::AddLoadedBitmap(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr)
    {
        return 0;
    }
    ScriptBeginSynchronize();
    int handle = loadedBitmaps.IndexOf(bitmap);
    if (handle < 0)
    {
        handle = loadedBitmaps.Count();
        loadedBitmaps.Add(bitmap);
    }
    ScriptEndSynchronize();
    return handle;
}

cv_bitmap_t* SquirrelManager::GetLoadedBitmapByIndex(int handle)
{
    return EntryAt(loadedBitmaps, handle, "GetLoadedBitmapByIndex");
}

void SquirrelManager::ReleaseBitmapByIndex(int handle)
{
    cv_graphics_api_t* graphics = Graphics();
    ReleaseAt(loadedBitmaps, handle, "ReleaseBitmapByIndex",
              graphics != nullptr ? graphics->ReleaseBitmap : nullptr);
}

int SquirrelManager::LoadSound(const char* name)
{
    cv_audio_api_t* audio = Audio();
    return LoadOncePerName(loadedSounds, name, audio != nullptr ? audio->LoadSound : nullptr,
                           audio != nullptr ? audio->ReleaseSound : nullptr);
}

cv_sound_t* SquirrelManager::GetLoadedSoundByIndex(int handle)
{
    return EntryAt(loadedSounds, handle, "GetLoadedSoundByIndex");
}

void SquirrelManager::ReleaseSoundByIndex(int handle)
{
    cv_audio_api_t* audio = Audio();
    ReleaseAt(loadedSounds, handle, "ReleaseSoundByIndex", audio != nullptr ? audio->ReleaseSound : nullptr);
}

int SquirrelManager::LoadFont(const char* name)
{
    cv_graphics_api_t* graphics = Graphics();
    return LoadOncePerName(loadedFonts, name, graphics != nullptr ? graphics->LoadFont : nullptr,
                           graphics != nullptr ? graphics->ReleaseFont : nullptr);
}

cv_font_t* SquirrelManager::GetLoadedFontByIndex(int handle)
{
    return EntryAt(loadedFonts, handle, "GetLoadedFontByIndex");
}

void SquirrelManager::ReleaseFontByIndex(int handle)
{
    cv_graphics_api_t* graphics = Graphics();
    ReleaseAt(loadedFonts, handle, "ReleaseFontByIndex",
              graphics != nullptr ? graphics->ReleaseFont : nullptr);
}
