/*
 * Runs CVI_AnisotropyLimit over a table of renderer names and device maxima. The maximum is capped
 * at 4, so 16 gives 4 while 2 stays 2, and 0.5 gives 0. Software rasterisers get 1, or 0 if the
 * device offers 0; a null name is treated like hardware.
 */
#include <gtest/gtest.h>

#include "cv/RendererImplementation.h"

namespace
{
struct AnisotropyCase
{
    const char* renderer;
    float deviceMaximum;
    int expected;
};

TEST(AnisotropyLimitTest, CapsAtFourAndTurnsOffOnSoftwareRasterizers)
{
    const AnisotropyCase cases[] = {
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 16.0f, 4},
        {"Mali-G78", 2.0f, 2},
        {"Adreno (TM) 650", 4.0f, 4},
        {"some GPU", 0.5f, 0},
        {"some GPU", 0.0f, 0},
        {nullptr, 8.0f, 4},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 16.0f, 1},
        {"softpipe", 16.0f, 1},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0.0f, 0},
    };
    for (const AnisotropyCase& c : cases)
    {
        EXPECT_EQ(CVI_AnisotropyLimit(c.renderer, c.deviceMaximum), c.expected)
            << (c.renderer != nullptr ? c.renderer : "(null)") << " " << c.deviceMaximum;
    }
}
} // namespace
