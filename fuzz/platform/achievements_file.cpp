// The local user's achievements file: arbitrary bytes read as its text; every record kept must be one line
// of the file again, with its progress in 0..100.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cv/ExtensionModuleLinux.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);
    Array<LinuxAchievementRecord> records;
    LinuxAchievementsImplementation::ParseRecords(text.data(), &records);
    for (const LinuxAchievementRecord& record : records)
    {
        if (record.percent < 0 || record.percent > 100 || record.id.IsEmpty() ||
            strchr(record.id.CStr(), '\n') != nullptr || strchr(record.id.CStr(), '\t') != nullptr)
        {
            __builtin_trap();
        }
    }
    return 0;
}
