// Package lists turned into file search paths under res://, the graphics package for the display height, and
// image lookup through the registered manifests.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"

namespace
{
// Items after the 32nd are ignored without a report.
const int kMaxItems = 32;

// The list's items one by one, each up to the next comma; a comma that ends the list gives no further item.
struct ItemWalk
{
    // Points into the caller's list, which must outlive the walk. It is null once the last item
    // has been given.
    const char* next;
    explicit ItemWalk(const char* list) : next(list) {}

    // False at the end. length is the item's length; the item itself is not copied.
    bool Next(const char** item, size_t* length)
    {
        // A null list and an empty one both end at once. An empty item between two commas is still
        // given, with length 0.
        if (next == nullptr || next[0] == 0)
        {
            return false;
        }
        const char* comma = strchr(next, ',');
        *item = next;
        *length = comma != nullptr ? (size_t)(comma - next) : strlen(next);
        next = comma != nullptr ? comma + 1 : nullptr;
        return true;
    }
};

// Falls back to the configured program while none is current. Callers use the result unchecked, so
// one of the two must exist.
cv_program_t* Program()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    return program != nullptr ? program : CVI_GetConfiguredProgram();
}

// "*" matches any value; a missing number is 0.
bool CompareSize(int window, const char* text, int op)
{
    if (text[0] == '*')
    {
        return true;
    }
    // atoi stops at the first character that is not a digit, so "1024x768" reads as 1024 and the
    // width needs no cutting out.
    int given = atoi(text);
    switch (op)
    {
    case 1:
        return window >= given;
    case 2:
        return window <= given;
    default:
        return window == given;
    }
}

// Applies one comparison to both width and height. "res>=1024x768" leaves ">=1024x768" after the
// prefix and holds when the program is at least 1024 wide and at least 768 high.
bool EvaluateRes(const char* condition)
{
    const char* rest = condition + 3;
    int op = 0;
    if (strncmp(rest, "==", 2) == 0)
    {
        rest += 2;
    }
    else if (strncmp(rest, ">=", 2) == 0)
    {
        op = 1;
        rest += 2;
    }
    else if (strncmp(rest, "<=", 2) == 0)
    {
        op = 2;
        rest += 2;
    }
    else if (rest[0] == '=')
    {
        rest += 1;
    }
    else if (rest[0] == '>' || rest[0] == '<')
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "prog.xml: res comparison needs to be ==, >=, or <=. '%s' is not supported.",
                       condition);
        // After the warning the sign is read as its inclusive form, so "res>1024x768" also holds
        // at exactly 1024x768.
        op = rest[0] == '>' ? 1 : 2;
        rest += 1;
    }
    const char* x = strchr(rest, 'x');
    // A missing height counts as 0: "res>=1024" then passes for any height, while "res==1024"
    // needs a height of 0.
    const char* heightText = x != nullptr ? x + 1 : "0";
    const cv_parameters_t& parameters = Program()->parameters;
    return CompareSize(parameters.width, rest, op) && CompareSize(parameters.height, heightText, op);
}

// Equality only, but in either orientation: "resolution=1024x768" also holds for a 768x1024
// program. The equals sign may be left out.
bool EvaluateResolution(const char* condition)
{
    const char* rest = condition + 10;
    if (rest[0] == '=')
    {
        ++rest;
    }
    int32_t width = 0;
    int32_t height = 0;
    CVI_ParseSize(rest, &width, &height);
    const cv_parameters_t& parameters = Program()->parameters;
    return (parameters.width == width && parameters.height == height) ||
           (parameters.width == height && parameters.height == width);
}

// The number at the end of a gfx package name: after its last '_' or '-'.
int PackageNumber(const char* item)
{
    const char* underscore = strrchr(item, '_');
    const char* dash = strrchr(item, '-');
    // The later of the two marks wins, so "art_hd-720" gives 720. Without a mark the whole name is
    // read, and a name that starts with a letter gives 0, which CVI_SelectGfxPackage passes over.
    const char* mark = underscore > dash ? underscore : dash;
    return atoi(mark != nullptr ? mark + 1 : item);
}

// Carries the wanted name through the visitor's user pointer, with its hash worked out once for
// all manifests. The name is borrowed and must last for the whole visit.
struct ImageSearch
{
    const char* name;
    uint32_t hash;
};

// Multiplies by 37 and adds each byte, wrapping at 32 bits: "ab" gives 97 * 37 + 98 = 3687. Bytes
// are read as unsigned, so those above 127 hash the same on every platform.
uint32_t NameHash(const char* text)
{
    uint32_t hash = 0;
    for (const unsigned char* c = (const unsigned char*)text; *c != 0; ++c)
    {
        hash = hash * 37 + *c;
    }
    return hash;
}

// Called through CVI_VisitManifests with one manifest's first array. Null stands for no match
// there.
void* VisitManifest(void* firstArray, void* user)
{
    const cv_config_database_api_t* db = CVI_GetConfigDatabaseApi();
    const ImageSearch* search = static_cast<const ImageSearch*>(user);
    if (db == nullptr || firstArray == nullptr)
    {
        return nullptr;
    }
    int count = db->GetNodeCount(firstArray);
    for (int i = 0; i < count; ++i)
    {
        void* node = db->GetNodeByIndex(firstArray, i);
        const char* id = db->GetNodeId(node);
        // The hash rules out most other ids, and strcmp settles the case of two names with equal
        // hashes. Nodes without an id are skipped.
        if (id != nullptr && NameHash(id) == search->hash && strcmp(id, search->name) == 0)
        {
            return node;
        }
    }
    return nullptr;
}

void* FindInManifests(const char* name)
{
    ImageSearch search = {name, NameHash(name)};
    return CVI_VisitManifests(VisitManifest, &search);
}
} // namespace

// The tests go by prefix and any one that holds is enough. A null or unknown condition is false,
// so its package is left out.
bool CVI_EvaluatePackageCondition(const char* condition)
{
    if (condition == nullptr)
    {
        return false;
    }
    bool result = false;
    // A "resolution" condition enters here as well. Its remainder "olution=..." reads as a width
    // of 0, which no program with a real width equals, so the next test decides.
    if (strncmp(condition, "res", 3) == 0)
    {
        result = EvaluateRes(condition);
    }
    if (strncmp(condition, "resolution", 10) == 0 && EvaluateResolution(condition))
    {
        result = true;
    }
    if (strncmp(condition, "feature=", 8) == 0 && CVI_HasFeature(condition + 8))
    {
        result = true;
    }
    // Holds without looking at anything else, whatever follows the prefix.
    if (strncmp(condition, "open", 4) == 0)
    {
        result = true;
    }
    return result;
}

void CVI_AddPackageSearchPath(const char* name, bool first)
{
    if (name == nullptr)
    {
        return;
    }
    String package(name);
    if (package.Find(".pak") >= 0)
    {
        CV_Core_Report(CV_LOG_WARNING, "Adding search path with .pak extension! Remove it from '%s'", name);
        package.Replace(".pak", "");
    }
    String path = String::Format("res://%s", package.CStr());
    CV_File_AddSearchPath(path.CStr(), first);
}

namespace
{
// Calls visit with each package name of the list that applies: plain names, and "@condition:name" items
// whose condition holds.
template <typename Visit> void ForEachPackage(const char* list, Visit visit)
{
    ItemWalk walk(list);
    const char* item = nullptr;
    size_t length = 0;
    for (int count = 0; count < kMaxItems && walk.Next(&item, &length); ++count)
    {
        // An overlong item ends the whole walk, not just its own turn. The limit leaves room for
        // the terminator in 512 characters.
        if (length > 511)
        {
            return;
        }
        // visit gets a pointer into this buffer and must copy a name that it wants to keep.
        char* text = CVI_NextScratchBuffer();
        memcpy(text, item, length);
        text[length] = 0;
        if (text[0] != '@')
        {
            // Also drops the empty items that doubled commas produce.
            if (length >= 2)
            {
                visit(text);
            }
            continue;
        }
        char* colon = strchr(text, ':');
        if (colon == nullptr)
        {
            continue;
        }
        // Leaves out the leading '@': in "@res>=800x600:big" the colon is at 13, so the condition
        // has 12 characters and the name is "big". The first colon splits, so a condition cannot
        // contain one.
        size_t conditionLength = (size_t)(colon - text - 1);
        // Conditions are at most 63 characters; a longer one is false.
        if (conditionLength > 63)
        {
            continue;
        }
        char condition[64];
        memcpy(condition, text + 1, conditionLength);
        condition[conditionLength] = 0;
        const char* name = colon + 1;
        if (CVI_EvaluatePackageCondition(condition) && strlen(name) >= 2)
        {
            visit(name);
        }
    }
}
} // namespace

// Conditions are evaluated at the time of the call, against the program's size and features as
// they are then.
void CVI_AddPackages(const char* list, bool first)
{
    ForEachPackage(list, [first](const char* name) { CVI_AddPackageSearchPath(name, first); });
}

// Walks the list by the same rules as CVI_AddPackages, so a package whose condition is false may
// be absent.
bool CVI_CheckPackagesExist(const char* list)
{
    String folder(CVI_GetBundleDirectory());
    // Without a bundle directory there is nowhere to look, and the check passes.
    if (folder.IsEmpty())
    {
        return true;
    }
    if (folder.CStr()[folder.Length() - 1] != '/')
    {
        folder.Append("/");
    }
    bool found = true;
    ForEachPackage(list,
                   [&](const char* name)
                   {
                       // The walk cannot be stopped from in here, so after the first missing
                       // package the remaining calls do nothing and only one failure is reported.
                       if (!found)
                       {
                           return;
                       }
                       // "art" and "art.pak" are treated alike: either the folder "art" or the
                       // file "art.pak" will do.
                       String package(name);
                       package.Replace(".pak", "");
                       String path = String::Format("%s%s", folder.CStr(), package.CStr());
                       String pak = String::Format("%s.pak", path.CStr());
                       struct stat info;
                       if ((stat(path.CStr(), &info) == 0 && S_ISDIR(info.st_mode)) ||
                           (stat(pak.CStr(), &info) == 0 && S_ISREG(info.st_mode)))
                       {
                           return;
                       }
                       CVI_FailStartUp("The package '%s' that prog.xml names is missing: neither the folder "
                                       "'%s' nor the file '%s' exists.",
                                       package.CStr(), path.CStr(), pak.CStr());
                       found = false;
                   });
    return found;
}

// Conditions are cut off but not evaluated: one that held when the package was added may be false
// by now, and the path still has to go.
void CVI_RemovePackages(const char* list)
{
    ItemWalk walk(list);
    const char* item = nullptr;
    size_t length = 0;
    for (int count = 0; count < kMaxItems && walk.Next(&item, &length); ++count)
    {
        // Ends the walk, so items after an empty or overlong one are left as they are. The limit
        // keeps the copy and its terminator inside the buffer.
        if (length == 0 || length >= 1023)
        {
            return;
        }
        char text[1024];
        memcpy(text, item, length);
        text[length] = 0;
        const char* name = text;
        if (text[0] == '@')
        {
            const char* colon = strchr(text, ':');
            if (colon == nullptr)
            {
                continue;
            }
            name = colon + 1;
        }
        String path = String::Format("res://%s", name);
        // Packages whose condition never held were not added, so the path may well be absent.
        if (CV_File_HasSearchPath(path.CStr()))
        {
            CV_File_RemoveSearchPath(path.CStr());
        }
    }
}

// Removes all listed graphics packages and then adds at most one, the closest to the program's
// height. It can therefore be called again after a size change without leaving the earlier choice
// in place.
void CVI_SelectGfxPackage()
{
    const char* list = g_cvState.gfx_packages.CStr();
    ItemWalk walk(list);
    const char* item = nullptr;
    size_t length = 0;
    for (int count = 0; count < kMaxItems && walk.Next(&item, &length) && length < 512; ++count)
    {
        // The item is not terminated, so its length has to be passed along.
        String path = String::Format("res://%.*s", (int)length, item);
        if (CV_File_HasSearchPath(path.CStr()))
        {
            CV_File_RemoveSearchPath(path.CStr());
        }
    }

    const cv_parameters_t& parameters = Program()->parameters;
    const float windowHeight = (float)parameters.height;
    // A package must be strictly closer than the reference height. With a reference of 768 and a
    // height of 1080, 720 is 360 away against 312 and loses, while 1080 is 0 away and wins.
    // Between equally close packages the earlier one stays.
    float best = (float)parameters.reference_height;
    String choice;
    ItemWalk choose(list);
    for (int count = 0; count < kMaxItems && choose.Next(&item, &length) && length < 512; ++count)
    {
        String name(item, (int)length);
        int number = PackageNumber(name.CStr());
        if (number >= 1 && std::fabs((float)number - windowHeight) < std::fabs(best - windowHeight))
        {
            best = (float)number;
            choice = name;
        }
    }
    // Nothing beat the reference height, so no graphics package stays in the search path.
    if (choice.IsEmpty())
    {
        return;
    }
    // A value below 1 means there is no base height to compare with.
    const int base = g_cvState.base_package_height;
    // The base data wins a tie: it is already mounted and needs no package of its own.
    if (base >= 1 && std::fabs((float)base - windowHeight) <= std::fabs(best - windowHeight))
    {
        CV_Core_DeveloperPrint("Using base package as a gfx package");
        return;
    }
    CV_Core_DeveloperPrint("Using gfx package '%s'", choice.CStr());
    String path = String::Format("res://%s", choice.CStr());
    // Added with the first flag set, unlike CVI_AddPackages, which leaves that to its caller.
    CV_File_AddSearchPath(path.CStr(), true);
}

// Tries the name as given and then, if it has no extension, with each known one.
void* CVI_FindPackageImage(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    void* found = FindInManifests(name);
    if (found != nullptr)
    {
        return found;
    }
    const char* slash = strrchr(name, '/');
    const char* file = slash != nullptr ? slash + 1 : name;
    // Only the part after the last slash is tested, so a dot in a folder name, as in
    // "v1.2/button", does not prevent the search with extensions.
    if (strchr(file, '.') != nullptr)
    {
        return nullptr;
    }
    // The order is the priority: when both "button.png" and "button.jpg" are listed, the .png is
    // found.
    const char* const extensions[4] = {".png", ".jpg", ".tga", ".bms"};
    for (const char* extension : extensions)
    {
        String candidate = String::Format("%s%s", name, extension);
        found = FindInManifests(candidate.CStr());
        if (found != nullptr)
        {
            return found;
        }
    }
    return nullptr;
}
