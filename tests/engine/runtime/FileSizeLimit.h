// A full disk for the tests of writers: while one of these lives, files of this process cannot grow past the
// limit and writes beyond it come back short.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace cvtest
{
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        limited = getrlimit(RLIMIT_FSIZE, &saved) == 0;
        previous = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        limited = limited && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (limited)
        {
            setrlimit(RLIMIT_FSIZE, &saved);
        }
        signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool limited = false;

  private:
    rlimit saved = {};
    sighandler_t previous = SIG_DFL;
};
} // namespace cvtest
