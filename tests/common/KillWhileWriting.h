// A writer killed at a random moment: the child process repeats a write with a growing value until it is
// killed with SIGKILL, as a crash or a power cut would stop the game in the middle of saving.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace cvtest
{
// Writes values from, from + 1, ... in a child process, kills it 2-32 ms (drawn from seed) after its first
// write has finished and returns once it is gone, so that every call gets one value through however loaded
// the machine is. False when no child could be started.
inline bool KillWhileWriting(int from, unsigned* seed, const std::function<void(int value)>& write)
{
    int firstWritten[2];
    if (pipe(firstWritten) != 0)
    {
        return false;
    }
    pid_t child = fork();
    if (child < 0)
    {
        close(firstWritten[0]);
        close(firstWritten[1]);
        return false;
    }
    if (child == 0)
    {
        close(firstWritten[0]);
        for (int value = from;; ++value)
        {
            write(value);
            if (value == from)
            {
                const char done = 1;
                (void)!::write(firstWritten[1], &done, 1);
            }
        }
    }
    close(firstWritten[1]);
    pollfd waitForFirst = {firstWritten[0], POLLIN, 0};
    poll(&waitForFirst, 1, 20000);
    close(firstWritten[0]);
    usleep(2000 + rand_r(seed) % 30000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return true;
}
} // namespace cvtest
