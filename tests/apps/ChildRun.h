// A whole-program run in a child process: the engine runs once per process, and a test binary run without a
// filter holds several tests that each want a run of their own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace programtest
{
// Runs `body` in a child process and gives back the bytes it wrote to `result` (sizeof(T)); false when the
// child failed before handing its result over.
template <typename T> bool RunInChild(const std::function<void(T*)>& body, T* result)
{
    int pipes[2];
    if (pipe(pipes) != 0)
    {
        return false;
    }
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0)
    {
        close(pipes[0]);
        T local = *result;
        body(&local);
        fflush(nullptr);
        ssize_t written = write(pipes[1], &local, sizeof(local));
        _exit(written == (ssize_t)sizeof(local) ? 0 : 1);
    }
    close(pipes[1]);
    bool ok = false;
    if (child > 0)
    {
        ok = read(pipes[0], result, sizeof(T)) == (ssize_t)sizeof(T);
        int status = 0;
        waitpid(child, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    close(pipes[0]);
    return ok;
}
} // namespace programtest
