// The platform's message boxes, shown one at a time: a box waits until the one before it is closed, so that
// several reports at once (a mod with several mistakes, at start) never stand on top of one another with
// their texts overlapping, and each stays until the user closes it. The boxes are shown on a thread of the
// queue's own, so frames go on meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

class MessageBoxQueue
{
  public:
    // Shows one box and returns when the user has closed it.
    using Presenter = std::function<void(uint32_t flags, const std::string& title, const std::string& text)>;

    explicit MessageBoxQueue(Presenter presenter) : presenter(std::move(presenter)) {}
    // Waits for the boxes already posted to be closed.
    ~MessageBoxQueue();

    // False (nothing posted) when `limit` boxes are already waiting or open.
    bool Post(uint32_t flags, const std::string& title, const std::string& text, int limit);
    // Boxes waiting or open.
    int Count();

  private:
    struct Box
    {
        uint32_t flags;
        std::string title;
        std::string text;
    };
    void ShowAll();

    Presenter presenter;
    std::mutex lock;
    std::condition_variable idle;
    std::deque<Box> waiting;
    // The queue's thread runs.
    bool showing = false;
    // A box is on screen.
    bool open = false;
};
