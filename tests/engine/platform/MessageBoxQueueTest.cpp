// Several reports at once come as boxes one after another, each until it is closed, none dropped below the
// limit, in the order they were reported.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "cv/MessageBoxQueue.h"

namespace
{
// A user in front of the boxes: each box stays open until Close().
struct User
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> shown;
    int open = 0;
    int mostOpenAtOnce = 0;
    int closes = 0;

    // Blocks its caller until one more Close() than had been made on entry, so the box counts as
    // open for that whole time.
    void Present(const std::string& text)
    {
        std::unique_lock<std::mutex> guard(lock);
        shown.push_back(text);
        mostOpenAtOnce = std::max(mostOpenAtOnce, ++open);
        // Read under the lock, so an earlier Close() cannot end this box: with closes at 1 here,
        // the wait ends at 2.
        int closesBefore = closes;
        changed.notify_all();
        changed.wait(guard, [&] { return closes > closesBefore; });
        --open;
    }
    // Waits for the nth box (1 first) to be on screen.
    bool WaitShown(size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        // Two boxes open together make open 2, so the wait then fails after five seconds instead
        // of passing.
        return changed.wait_for(guard, std::chrono::seconds(5), [&] { return shown.size() >= n && open == 1; });
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(lock);
        ++closes;
        changed.notify_all();
    }
};
} // namespace

TEST(MessageBoxQueue, BoxesComeOneAfterAnotherEachUntilItIsClosed)
{
    User user;
    // The callback holds user by reference, so user is declared before the queue and destroyed
    // after it.
    MessageBoxQueue queue([&](uint32_t, const std::string&, const std::string& text) { user.Present(text); });
    const std::vector<std::string> reports = {"Model file 'a.model' not found.", "Unknown behaviour 'B'.",
                                              "Failed to load bitmap 'c.png'."};
    for (const std::string& text : reports)
    {
        EXPECT_TRUE(queue.Post(0, "Warning", text, 32));
    }
    for (size_t n = 1; n <= reports.size(); ++n)
    {
        ASSERT_TRUE(user.WaitShown(n)) << "box " << n << " did not come";
        {
            std::lock_guard<std::mutex> guard(user.lock);
            EXPECT_EQ(user.shown.size(), n) << "a box came before the one on screen was closed";
        }
        // The box on screen still counts: with three reports the count is 3 at n = 1, then 2, then
        // 1.
        EXPECT_EQ(queue.Count(), (int)(reports.size() - n + 1));
        user.Close();
    }
    // The last box leaves the queue on another thread some time after Close(), so this polls for
    // about five seconds.
    for (int i = 0; i < 500 && queue.Count() > 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(user.shown, reports);
    EXPECT_EQ(user.mostOpenAtOnce, 1);
}

TEST(MessageBoxQueue, BeyondTheLimitAReportIsNotQueued)
{
    User user;
    MessageBoxQueue queue([&](uint32_t, const std::string&, const std::string& text) { user.Present(text); });
    EXPECT_TRUE(queue.Post(0, "Info", "one", 2));
    EXPECT_TRUE(queue.Post(0, "Info", "two", 2));
    // The limit covers the box on screen as well as those waiting, so it does not matter whether
    // "one" is already shown.
    EXPECT_FALSE(queue.Post(0, "Info", "three", 2));
    for (size_t n = 1; n <= 2; ++n)
    {
        ASSERT_TRUE(user.WaitShown(n));
        user.Close();
    }
}
