// A whole-program run in a child process: the engine runs once per process, and a test binary run without a
// filter holds several tests that each want a run of their own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace programtest
{
// Runs `body(i, &results[i])` for i in [0, count) in child processes that run at the same time (forked one
// after the other from this thread, so each starts from the same parent state); `ok[i]` tells whether child i
// handed its result over. For independent whole-program runs that would take too long one after the other.
template <typename T>
void RunInChildren(int count, const std::function<void(int, T*)>& body, std::vector<T>* results,
                   std::vector<bool>* ok)
{
    results->resize(count);
    ok->assign(count, false);
    std::vector<int> readEnds(count, -1);
    std::vector<pid_t> children(count, -1);
    for (int i = 0; i < count; ++i)
    {
        int pipes[2];
        if (pipe(pipes) != 0)
        {
            continue;
        }
        fflush(nullptr);
        pid_t child = fork();
        if (child == 0)
        {
            close(pipes[0]);
            for (int j = 0; j < i; ++j)
            {
                if (readEnds[j] >= 0)
                {
                    close(readEnds[j]);
                }
            }
            T local = (*results)[i];
            body(i, &local);
            fflush(nullptr);
            ssize_t written = write(pipes[1], &local, sizeof(local));
            _exit(written == (ssize_t)sizeof(local) ? 0 : 1);
        }
        close(pipes[1]);
        if (child < 0)
        {
            close(pipes[0]);
            continue;
        }
        readEnds[i] = pipes[0];
        children[i] = child;
    }
    for (int i = 0; i < count; ++i)
    {
        if (children[i] < 0)
        {
            continue;
        }
        T local = (*results)[i];
        bool read_ok = read(readEnds[i], &local, sizeof(T)) == (ssize_t)sizeof(T);
        close(readEnds[i]);
        int status = 0;
        waitpid(children[i], &status, 0);
        (*ok)[i] = read_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if ((*ok)[i])
        {
            (*results)[i] = local;
        }
    }
}
// As RunInChildren, but with at most `atOnce` children running at a time: for more runs than the machine has
// cores.
template <typename T>
void RunInChildrenAtMost(int count, int atOnce, const std::function<void(int, T*)>& body, std::vector<T>* results,
                         std::vector<bool>* ok)
{
    results->resize(count);
    ok->assign(count, false);
    atOnce = atOnce > 0 ? atOnce : 1;
    std::vector<int> readEnds(count, -1);
    std::vector<pid_t> children(count, -1);
    int next = 0;
    int running = 0;
    while (next < count || running > 0)
    {
        while (next < count && running < atOnce)
        {
            int i = next++;
            int pipes[2];
            if (pipe(pipes) != 0)
            {
                continue;
            }
            fflush(nullptr);
            pid_t child = fork();
            if (child == 0)
            {
                close(pipes[0]);
                for (int j = 0; j < count; ++j)
                {
                    if (readEnds[j] >= 0)
                    {
                        close(readEnds[j]);
                    }
                }
                T local = (*results)[i];
                body(i, &local);
                fflush(nullptr);
                ssize_t written = write(pipes[1], &local, sizeof(local));
                _exit(written == (ssize_t)sizeof(local) ? 0 : 1);
            }
            close(pipes[1]);
            if (child < 0)
            {
                close(pipes[0]);
                continue;
            }
            readEnds[i] = pipes[0];
            children[i] = child;
            running++;
        }
        if (running == 0)
        {
            break;
        }
        int status = 0;
        pid_t done = waitpid(-1, &status, 0);
        if (done < 0)
        {
            break;
        }
        for (int i = 0; i < count; ++i)
        {
            if (children[i] != done)
            {
                continue;
            }
            // The result is smaller than a pipe's buffer: the child wrote it whole before it ended.
            T local = (*results)[i];
            bool read_ok = read(readEnds[i], &local, sizeof(T)) == (ssize_t)sizeof(T);
            close(readEnds[i]);
            readEnds[i] = -1;
            children[i] = -1;
            (*ok)[i] = read_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if ((*ok)[i])
            {
                (*results)[i] = local;
            }
            running--;
            break;
        }
    }
}
// Runs `body` in a child process and gives back the bytes it wrote to `result` (sizeof(T)); false when the
// child failed before handing its result over.
template <typename T> bool RunInChild(const std::function<void(T*)>& body, T* result)
{
    std::vector<T> results(1, *result);
    std::vector<bool> ok;
    RunInChildren<T>(
        1, [&](int, T* out) { body(out); }, &results, &ok);
    *result = results[0];
    return ok[0];
}
} // namespace programtest
