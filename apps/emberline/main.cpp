// The game executable: reads the command line, finds the content folder and hands over to the platform
// shell, which starts the engine and drives its frames.
#include <unistd.h>

#include <cstdio>

#include "EmberlineHost.h"
#include "cv/Core.h"

namespace
{
void HostLog(int level, const char* text)
{
    // Until the engine's log is open its lines only reach standard error.
    fprintf(stderr, "emberline: %s\n", text);
    CV_Core_Log(level, "%s", text);
}
} // namespace

int main(int argc, char** argv)
{
    cv_platform_options_t options;
    String error;
    if (!CVI_PlatformParseOptions(argc, argv, &options, &error))
    {
        fprintf(stderr, "emberline: %s\n%s", error.CStr(), CVI_PlatformUsage());
        return 2;
    }
    if (options.help)
    {
        fputs(CVI_PlatformUsage(), stdout);
        return 0;
    }
    CVI_PlatformSetLogFunction(HostLog);

    if (options.resDir.IsEmpty())
    {
        char workingDirectory[4096];
        const char* cwd = getcwd(workingDirectory, sizeof(workingDirectory));
        if (!CVI_PlatformFindResourceDirectory("/proc/self/exe", cwd, &options.resDir))
        {
            CVI_PlatformLog(1,
                            "No content folder 'assets' found beside the executable or the working folder.");
            options.resDir.Assign(cwd != nullptr ? cwd : ".");
        }
    }
    int exitCode = EmberlineRun(&options, nullptr, nullptr);
    CVI_PlatformSetLogFunction(nullptr);
    return exitCode;
}
