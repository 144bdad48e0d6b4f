// The headless GL test context and the renderer fixture's helpers, compiled once for this test binary:
// tests here include their headers only.
#include "../engine/graphics/GLTestContext.cpp"
#include "../engine/graphics/RendererTestSupport.cpp"
