// Local leaderboards database: arbitrary bytes as "user://leaderboards-db.xml" (plain XML or the scrambled
// container), loaded by the local leaderboards, every category asked for its scores, then one submission.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/LocalLeaderboards.h"
#include "cv/Threading.h"

namespace
{
std::string s_native;
// Kept at namespace scope because an atexit handler takes no arguments.
std::string s_root;

void RemoveRoot()
{
    // The quotes keep a path with spaces as one shell argument.
    const std::string command = "rm -rf '" + s_root + "'";
    (void)!system(command.c_str());
}

// Runs once per process. Directories are set before the file systems and user paths are
// initialised, and s_native is converted last because it depends on them.
void Prepare()
{
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_AddApiFiller(CVI_OnlineFillApi);
    CVI_InitializeApi(CVI_GetApi());
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset and falls back to /tmp. mkdtemp overwrites the six X
    // characters in place, so it needs the string's writable buffer.
    std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_fuzz_lb_XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made == nullptr)
    {
        abort();
    }
    const std::string root = made;
    s_root = root;
    // Registered only once s_root names a directory that exists, so the handler never runs with an
    // empty path.
    atexit(RemoveRoot);
    CVI_SetBundleDirectory(root.c_str());
    CVI_SetUserBaseDirectory((root + "/user").c_str());
    CVI_InitializeFileSystems();
    CVI_InitializeUserPaths("Fuzz", "Leaderboards");
    // fopen does not create missing directories, so the user folder has to exist before the first
    // input is written.
    CV_File_CreateDirectory("user://");
    s_native = CV_ConvertStaticPathToNativeOSPath(CV_LOCAL_LEADERBOARDS_FILE).CStr();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = false;
    if (!prepared)
    {
        Prepare();
        prepared = true;
    }
    // Mode "wb" truncates, so a short input leaves no tail of a longer earlier one.
    FILE* file = fopen(s_native.c_str(), "wb");
    if (file == nullptr)
    {
        return 0;
    }
    fwrite(data, 1, size, file);
    fclose(file);

    // The data manager outlives each run, so a database held under this name is dropped before the
    // leaderboards are constructed and look for the new file.
    DataManager::GetEngineInstance()->ReleaseDatabaseByName(CV_LOCAL_LEADERBOARDS_FILE);
    LocalLeaderboardsImplementation* local = new LocalLeaderboardsImplementation();
    DMDatabase* database = local->store->database;
    // Without a database the count is 0, which skips the loop and makes the submission below use
    // "FUZZ" instead of dereferencing null.
    const int arrays = database != nullptr ? database->GetNumberOfArrays() : 0;
    for (int i = 0; i < arrays && i < 16; ++i)
    {
        DMArray* array = database->GetArrayByIndex(i);
        local->RequestScores(1, 30, 0, array->GetId());
        local->RequestScores(0, 1 << 20, 0, array->GetId());
    }
    cv_leaderboard_score_t score = {};
    score.points = 5;
    score.data_length = 2;
    local->SubmitScore(0, &score, arrays > 0 ? database->GetArrayByIndex(0)->GetId() : "FUZZ");
    // Frees what the answers carry.
    CVI_DispatchInputEvents();
    delete local;
    return 0;
}
