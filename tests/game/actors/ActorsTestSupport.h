// Helpers of the actor tests: capture of the actor code's reports and developer lines.
#pragma once

#include <string>
#include <vector>

#include "actors/ActorsLog.h"

// Captures the actor code's reports for as long as an object lives: the constructor installs a
// static hook with the object as its user pointer, and the hook appends severity and text to the
// list that the queries search. The destructor sets the hook to null, not back to an earlier one,
// so keep one object alive at a time.
class ActorMessages
{
  public:
    ActorMessages() { Actors_SetReportHook(&ActorMessages::Hook, this); }
    ~ActorMessages() { Actors_SetReportHook(nullptr, nullptr); }

    struct Line
    {
        int severity;
        std::string text;
    };
    std::vector<Line> lines;

    // Counts lines, not occurrences: a line holding the part twice adds one.
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const Line& l : lines)
        {
            n += l.text.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // Needs the whole text and the severity to match, unlike Count.
    bool Has(const std::string& text, int severity) const
    {
        for (const Line& l : lines)
        {
            if (l.severity == severity && l.text == text)
            {
                return true;
            }
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const Line& l : lines)
        {
            all += std::to_string(l.severity) + ": " + l.text + "\n";
        }
        return all;
    }

  private:
    static void Hook(int severity, const char* text, void* user)
    {
        ((ActorMessages*)user)->lines.push_back({severity, text});
    }
};
