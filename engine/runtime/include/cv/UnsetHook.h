// A layer calling up through a hook or service member that the program left empty: in developer mode this is
// an error, reported once per member, so that a missing piece of wiring cannot hide behind a quiet default.
#pragma once

// name: "Table.member". Reports "Unset hook '%s' called." once per name; nothing outside developer mode, nor
// before the program has turned the reports on.
void CV_Core_ReportUnsetHook(const char* name);

// The program turns the reports on at its start, before it wires the layers. A test fixture that wires only
// the layers it exercises leaves the tables above them empty on purpose, so it is not reported there.
void CV_Core_EnableUnsetHookReports(bool enabled);

// The number of distinct unset hooks reported so far (tests).
int CV_Core_GetUnsetHookReportCount();

// At a call site: true when the member is filled; an empty one is reported (above) and the caller skips it.
template <typename F> inline bool CV_HookSet(F hook, const char* name)
{
    if (hook == nullptr)
    {
        CV_Core_ReportUnsetHook(name);
        return false;
    }
    return true;
}
