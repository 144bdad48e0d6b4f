// Helpers of the model instance tests: small models built in memory, and effect and stage hooks that record
// what the drawing code asks of them.
#pragma once

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "content/ModelInstance.h"

namespace instancetest
{
// Stand-ins for material shader effects: the address is the identity, the format what the program expects.
struct FakeEffect
{
    std::string name;
    uint32_t format = 0;
};

struct Recorder
{
    std::vector<std::string> events;
    std::vector<const ModelDrawItem*> rendered;
    std::vector<std::string> settingsOff;
    FakeEffect lit{"lit", 0};
    FakeEffect unlit{"unlit", 0};
    FakeEffect skinned{"skinned", 0};
    bool noEffects = false;
    int groundQueries = 0;
    int shadowQueries = 0;
};
Recorder& Record();

// Installs the fakes (effects for every material, unless noEffects) and removes them on destruction.
class FakeServices
{
  public:
    FakeServices();
    ~FakeServices();
};

// One surface per material name, each a unit-sized triangle at the given x offset; normals point up (-z).
Model* MakeModel(const std::vector<std::string>& materials, int32_t pass = 1);
} // namespace instancetest
