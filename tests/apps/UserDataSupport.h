// A user folder with one of each file the player's data lives in, made before the game starts on it, and
// the means to damage, compare and read them back.
#pragma once

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cv/ScrambledContainer.h"

namespace userdata
{
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a file holds for the game: a player's build saves profiles in the scrambled container, so its
// payload is what the player's data is.
inline std::string ReadPlain(const std::string& path)
{
    std::string bytes = ReadBytes(path);
    if (!IsScrambledContainer(bytes.data(), bytes.size()))
    {
        return bytes;
    }
    uint32_t size = 0;
    uint8_t* plain = UnscrambleContainer(bytes.data(), bytes.size(), &size);
    std::string payload(plain != nullptr ? (const char*)plain : "", plain != nullptr ? size : 0);
    free(plain);
    return payload;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string Int32(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
    {
        bytes[i] = (char)((uint32_t)value >> (8 * i));
    }
    return bytes;
}

// One kind of user file: where it is, how the game names it in its messages, its good bytes and a text the
// good file holds that must survive a start.
struct FileKind
{
    const char* name;      // the test's name of the kind
    const char* relative;  // below the user folder
    const char* kind;      // as the messages name it
    std::string bytes;     // the good file
    std::string keeps;     // a text that stays in the file across a start
};

inline std::vector<FileKind> Kinds()
{
    std::string profile = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"!INFO\">\n"
                          "\t\t<node id=\"time_created\" value=\"1798415236\" />\n"
                          "\t\t<node id=\"time_active\" value=\"4321\" />\n\t</array>\n"
                          "\t<array id=\"KILLCOUNT\">\n";
    for (int i = 0; i < 40; ++i)
    {
        profile += "\t\t<node id=\"monster-" + std::to_string(i) + "\" kills=\"" + std::to_string(i) + "\" />\n";
    }
    profile += "\t</array>\n</root>\n";
    std::string index = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"!SETTINGS\">\n"
                        "\t\t<node id=\"SOUND_VOLUME\" value=\"0.30\" />\n"
                        "\t\t<node id=\"MUSIC_VOLUME\" value=\"0.20\" />\n"
                        "\t\t<node id=\"WINDOWED\" value=\"0\" />\n\t</array>\n"
                        "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"3\" />\n\t</array>\n"
                        "</root>\n";
    std::string cloud = std::string("SIMULATED_CLOUD\0", 16) + Int32(2) + std::string("time\0", 5) + Int32(8) +
                        std::string("\x84\xa3\x31\x6b\0\0\0\0", 8) + std::string("shared/key\0", 11) + Int32(12) +
                        "shared-value";
    std::string scores = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                         "\t<array id=\"SURVIVAL_SCORE\">\n"
                         "\t\t<node id=\"1\" player=\"Ada\" points=\"4242\" />\n"
                         "\t\t<node id=\"2\" player=\"Bo\" points=\"777\" />\n\t</array>\n</root>\n";
    return {
        {"Profile", "profiles/3.xml", "Profile file", profile, "monster-39"},
        {"Index", "profiles/index.xml", "Profiles database index", index, "ACTIVE_PROFILE"},
        {"Achievements", "achievements.txt", "Achievements file",
         "emberline.FIRST_STEPS\t100\t1798415276\nemberline.MECHANIC\t40\t0\n", "emberline.FIRST_STEPS\t100\t1798415276"},
        {"Cloud", "cloud.data", "Cloud data file", cloud, "shared-value"},
        {"Leaderboards", "leaderboards-db.xml", "Leaderboards file", scores, "4242"},
    };
}

inline void MakeUserFolder(const std::string& base)
{
    mkdir((base + "/profiles").c_str(), 0755);
    for (const FileKind& kind : Kinds())
    {
        WriteBytes(base + "/" + kind.relative, kind.bytes);
    }
}

// The names in a folder that begin with prefix.
inline std::vector<std::string> Siblings(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
            {
                found.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Root passes every permission check; a run that must meet them drops the two capabilities that skip them
// from this thread (the game's threads, started later, inherit the set) and takes them back after.
class PermissionChecks
{
  public:
    // False when the checks cannot be had here (root, and the capabilities cannot be dropped).
    bool Enforce()
    {
        if (geteuid() != 0)
        {
            return true;
        }
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (syscall(SYS_capget, &header, saved) != 0)
        {
            return false;
        }
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        if (syscall(SYS_capset, &header, lowered) != 0)
        {
            return false;
        }
        dropped = true;
        return true;
    }
    void Restore()
    {
        if (dropped)
        {
            syscall(SYS_capset, &header, saved);
            dropped = false;
        }
    }
    ~PermissionChecks() { Restore(); }

  private:
    __user_cap_header_struct header = {};
    __user_cap_data_struct saved[2] = {};
    bool dropped = false;
};
} // namespace userdata
