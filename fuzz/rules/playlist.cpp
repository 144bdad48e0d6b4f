// Playlists: arbitrary bytes as "playlist.xml" in the data manager, loaded by the music manager, every array
// of it played as a category (a random first track, then each next one as the tracks end), the level
// categories chosen and the playlist loaded again over itself from a temporary content folder. Sounds are
// stand-ins whose length comes from the file name, so that tracks end and advance.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "cv/Audio.h"
#include "framework/FrameworkApi.h"
#include "rules/progress/MusicManager.h"

namespace
{
const char kFile[] = "playlist.xml";
std::string s_name;
std::string s_path;
cv_sound_t s_sound = {};
cv_sound_t* s_current = nullptr;

cv_sound_t* GetSound(const char* name)
{
    s_name = name != nullptr ? name : "";
    s_sound.name = s_name.data();
    s_sound.duration = (float)(s_name.size() % 4);
    s_current = &s_sound;
    return &s_sound;
}

cv_sound_t* GetCurrentMusic()
{
    return s_current;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("playlist");
    s_path = tempcontent::Native("res://playlist.xml");
    static cv_audio_api_t audio = {};
    audio.GetSound = GetSound;
    audio.GetCurrentMusic = GetCurrentMusic;
    static cv_api_t api = {};
    api.audio = &audio;
    Framework_SetEngineApi(&api);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase* database = PutManagedDatabase(kFile, data, size);
    if (database == nullptr)
    {
        return 0;
    }
    MusicManager& music = MusicManager::Get();
    music.Reset();
    s_current = nullptr;
    music.LoadPlaylist(kFile);
    for (int a = 0; a < database->GetNumberOfArrays() && a < 16; ++a)
    {
        const char* id = database->GetArrayByIndex(a)->GetId();
        music.PlayCategory(id);
        for (int step = 0; step < 16; ++step)
        {
            music.Update(0.5f);
        }
    }
    LevelMusicFacts facts;
    for (int kind = 0; kind < 8; ++kind)
    {
        facts.survival = (kind & 1) != 0;
        facts.mechActive = (kind & 2) != 0;
        facts.batteryLevel = (kind & 4) != 0;
        music.OnLevelStarted(facts);
        music.Update(1.0f);
    }
    music.PlayCategory(nullptr);
    music.StopMusic();
    // Loaded again, this time from the content folder.
    tempcontent::Write(s_path, data, size);
    music.LoadPlaylist(kFile);
    music.PlayCategory(MusicManager::kMap);
    music.Reset();
    s_current = nullptr;
    ReleaseManagedDatabases();
    return 0;
}
