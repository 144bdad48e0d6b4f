// Fresh temporary folders of the graphics tests, under $TMPDIR (or /tmp), and their removal.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace cvtest
{
// A new folder named prefix_XXXXXX; empty when none could be made.
inline std::string MakeTempDir(const char* prefix)
{
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/" + prefix + "_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

// Removes a folder MakeTempDir made, with all it holds; true when there was none to remove.
inline bool RemoveTempDir(const std::string& root)
{
    if (root.size() <= 5)
    {
        return true;
    }
    std::string command = "rm -rf '" + root + "'";
    return system(command.c_str()) == 0;
}
} // namespace cvtest
