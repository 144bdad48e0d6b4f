// Arbitrary feature lists, control interfaces and requirement texts (as UI files and prog.xml give them)
// through the feature manager's word tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "cv/Features.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace
{
bool s_ready = false;

void Prepare()
{
    if (s_ready)
    {
        return;
    }
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_InitializeApi(CVI_GetApi());
    s_ready = true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    // Four texts separated by zero bytes: features, control interfaces, required features, required
    // interfaces; a missing one is null.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            parts.emplace_back();
        }
        else
        {
            parts.back().push_back((char)data[i]);
        }
    }
    auto part = [&](size_t i) { return i < parts.size() ? parts[i].c_str() : nullptr; };
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, part(0));
    g_cvState.control_interfaces.Assign(part(1));
    FeatureManager& manager = GetFeatureManager();
    manager.Reset();
    manager.Initialize();
    volatile bool sink = manager.AreRequirementsMet(part(2), part(3));
    sink = manager.ProductFeatureExists(part(2));
    sink = manager.IsControlInterfaceSupported(part(3));
    (void)sink;
    manager.Reset();
    return 0;
}
