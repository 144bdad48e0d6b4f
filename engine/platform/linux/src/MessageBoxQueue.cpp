/*
 * Shows posted boxes one at a time on a detached thread, which the first post starts and an empty
 * queue ends.
 */
#include "cv/MessageBoxQueue.h"

#include <thread>

MessageBoxQueue::~MessageBoxQueue()
{
    // The detached thread uses this object, so destruction blocks until every waiting box has been
    // shown.
    std::unique_lock<std::mutex> guard(lock);
    idle.wait(guard, [this] { return !showing; });
}

bool MessageBoxQueue::Post(uint32_t flags, const std::string& title, const std::string& text, int limit)
{
    std::lock_guard<std::mutex> guard(lock);
    // The box on screen counts too: with limit 3, two waiting and one open refuse the post.
    if ((int)waiting.size() + (open ? 1 : 0) >= limit)
    {
        return false;
    }
    waiting.push_back({flags, title, text});
    if (!showing)
    {
        showing = true;
        std::thread([this] { ShowAll(); }).detach();
    }
    return true;
}

int MessageBoxQueue::Count()
{
    std::lock_guard<std::mutex> guard(lock);
    return (int)waiting.size() + (open ? 1 : 0);
}

void MessageBoxQueue::ShowAll()
{
    for (;;)
    {
        Box box;
        {
            std::lock_guard<std::mutex> guard(lock);
            open = false;
            if (waiting.empty())
            {
                // Cleared under the lock that found the queue empty, so a later Post starts a new
                // thread and no box is stranded.
                showing = false;
                idle.notify_all();
                return;
            }
            box = std::move(waiting.front());
            waiting.pop_front();
            open = true;
        }
        // Called without the lock, so Post and Count don't block while a box is up.
        presenter(box.flags, box.title, box.text);
    }
}
