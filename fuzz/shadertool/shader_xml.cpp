// Arbitrary Shader XML text, read from memory and from a file with its sources, whose code then goes through
// the preprocessor; every texture source bitmap taken must be given back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cv/DataLog.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "shadertool/Preprocessor.h"
#include "shadertool/ShaderXML.h"

using namespace ShaderTool;

namespace
{

// Loads each input twice, first from memory and then from a file on disk, and compares the bitmap
// reference count with zero after each round. One-time setup creates a temporary bundle folder
// with two helper files and installs hooks that do nothing but count. The input is written through
// the native path and read back through the resource path, so both have to name the same file.
std::string g_file;
std::string g_native;
int g_references = 0;
char g_bitmap;

// Names starting with 'x' fail and leave the count alone, which exercises the path without a
// bitmap.
cv_bitmap_t* Acquire(const char* name)
{
    if (name[0] == 'x')
    {
        return nullptr;
    }
    ++g_references;
    return (cv_bitmap_t*)&g_bitmap;
}

void AddReference(cv_bitmap_t*)
{
    ++g_references;
}

void Release(cv_bitmap_t*)
{
    --g_references;
}

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_fuzz_xml_XXXXXX";
    char* dir = mkdtemp(pattern.data());
    if (dir == nullptr)
    {
        return 0;
    }
    // mkdtemp fills in the pattern's own buffer and returns a pointer into it, so the path is
    // copied here.
    std::string root = dir;
    if (FILE* file = fopen((root + "/code.vertex").c_str(), "wb"))
    {
        // The file includes itself, so an input that refers to it drives the preprocessor into a
        // recursive include.
        fputs("#include \"code.vertex\"\nfloat4 main() { return 0; }\n", file);
        fclose(file);
    }
    if (FILE* file = fopen((root + "/defs.xml").c_str(), "wb"))
    {
        // The second node names its own file, giving the definitions loader a cycle as well.
        fputs("<root><array id=\"definitions\"><node id=\"N\" value=\"4\"/><node "
              "file=\"defs.xml\"/></array></root>",
              file);
        fclose(file);
    }
    CVI_SetBundleDirectory(root.c_str());
    CVI_SetUserBaseDirectory((root + "/user").c_str());
    CVI_InitializeFileSystems();
    CVI_Data_SetReportHook(&Quiet, nullptr);
    ShaderBitmapHooks hooks;
    hooks.acquire = &Acquire;
    hooks.addReference = &AddReference;
    hooks.release = &Release;
    SetShaderBitmapHooks(&hooks);
    g_file = "res://fuzz.xml";
    g_native = root + "/fuzz.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 15)
    {
        return 0;
    }
    std::string text((const char*)data, size);
    {
        MessageReport report;
        ShaderXMLHolder holder;
        holder.report = &report;
        holder.LoadFromText(text.c_str(), true);
        // The copy is still alive when the holder is reset, so its references have to be its own.
        ShaderDescription copy(holder.description);
        holder.Reset();
    }
    // The block above has ended, so its destructors have run. A positive count means a bitmap was
    // kept, a negative one that it was released too often.
    if (g_references != 0)
    {
        __builtin_trap();
    }
    if (FILE* file = fopen(g_native.c_str(), "wb"))
    {
        fwrite(data, 1, size, file);
        fclose(file);
    }
    {
        MessageReport report;
        ShaderXMLHolder holder;
        holder.report = &report;
        if (holder.Load(g_file.c_str(), true, false))
        {
            Preprocessor preprocessor(&report);
            for (const ShaderSource& source : holder.description.sources)
            {
                if (source.line < 0 || (source.path.IsEmpty() && !source.code.IsEmpty()))
                {
                    __builtin_trap();
                }
                preprocessor.Preprocess(&holder.description, 2, source, StringArray(), false);
            }
        }
        // Reading sources is also tried on a description that has just been emptied.
        holder.description.Clear();
        holder.ReadSources();
    }
    DataManager::GetEngineInstance()->ReleaseAll();
    if (g_references != 0)
    {
        __builtin_trap();
    }
    return 0;
}
