// What's-new lists: arbitrary bytes as "whatsnew.xml" in the data manager, built by the what's-new screen
// into its lines (a version heading per array, a line per node's text, separators between versions), twice.
#include <cstddef>
#include <cstdint>

#include "../ManagedDatabase.h"
#include "screens/menus/ScreenWhatsNew.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase* database = PutManagedDatabase("whatsnew.xml", data, size);
    if (database == nullptr)
    {
        return 0;
    }
    ScreenWhatsNew* screen = ScreenWhatsNew_Register();
    screen->BuildList();
    const int count = screen->lines.Count();
    int headings = 0;
    for (const WhatsNewLine& line : screen->lines)
    {
        headings += line.heading ? 1 : 0;
    }
    if (headings != database->GetNumberOfArrays())
    {
        __builtin_trap();
    }
    // Entering again gives the same lines, not more.
    screen->BuildList();
    if (screen->lines.Count() != count)
    {
        __builtin_trap();
    }
    for (int a = 0; a < database->GetNumberOfArrays() && a < 16; ++a)
    {
        ScreenWhatsNew::HeadingOf(database->GetArrayByIndex(a)->GetId());
    }
    screen->lines.Empty();
    ReleaseManagedDatabases();
    return 0;
}
