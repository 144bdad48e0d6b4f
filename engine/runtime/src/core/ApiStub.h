// Placeholder bodies for table slots whose module is not built into this engine yet: each logs
// "not available" once per slot name and answers the neutral value of its return type.
#pragma once

#include <cstddef>
#include <type_traits>

void CVI_ReportUnavailableSlot(const char* name);

template <size_t N> struct CVSlotName
{
    char text[N];
    constexpr CVSlotName(const char (&name)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            text[i] = name[i];
        }
    }
};

template <CVSlotName Name, typename F> struct CVUnavailableSlot;

template <CVSlotName Name, typename R, typename... A> struct CVUnavailableSlot<Name, R (*)(A...)>
{
    static R Call(A...)
    {
        CVI_ReportUnavailableSlot(Name.text);
        if constexpr (!std::is_void_v<R>)
        {
            return R{};
        }
    }
};

template <CVSlotName Name, typename R, typename... A> struct CVUnavailableSlot<Name, R (*)(A..., ...)>
{
    static R Call(A..., ...)
    {
        CVI_ReportUnavailableSlot(Name.text);
        if constexpr (!std::is_void_v<R>)
        {
            return R{};
        }
    }
};

// One line per slot: CV_STUB(table, Slot, "CV_Module_Slot"); replace it by `table.Slot = Function;`.
#define CV_STUB(table, slot, name) (table).slot = CVUnavailableSlot<name, decltype((table).slot)>::Call
