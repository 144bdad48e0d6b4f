// A writer killed at a random moment: the child process repeats a write with a growing value until it is
// killed with SIGKILL, as a crash or a power cut would stop the game in the middle of saving.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace cvtest
{
// Writes values from, from + 1, ... in a child process, kills it after 2-32 ms (drawn from seed) and returns
// once it is gone. False when no child could be started.
inline bool KillWhileWriting(int from, unsigned* seed, const std::function<void(int value)>& write)
{
    pid_t child = fork();
    if (child < 0)
    {
        return false;
    }
    if (child == 0)
    {
        for (int value = from;; ++value)
        {
            write(value);
        }
    }
    usleep(2000 + rand_r(seed) % 30000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return true;
}
} // namespace cvtest
