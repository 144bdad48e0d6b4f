// Helpers of the particle effect tests: message capture and a clean registry per test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../engine/data/DataTestSupport.h"
#include "cv/DataManager.h"
#include "content/ParticleEffect.h"

class ParticleMessages
{
  public:
    ParticleMessages() { ParticleEffect_SetReportHook(&ParticleMessages::Hook, this); }
    ~ParticleMessages() { ParticleEffect_SetReportHook(nullptr, nullptr); }

    struct Line
    {
        int severity;
        std::string text;
    };
    std::vector<Line> lines;

    int Count(const std::string& part) const
    {
        int n = 0;
        for (const Line& l : lines)
        {
            n += l.text.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

  private:
    static void Hook(int severity, const char* text, void* user)
    {
        ((ParticleMessages*)user)->lines.push_back({severity, text});
    }
};

// A temporary file root, an empty effect registry at level DEFAULT and no resource loaders.
class ParticleFixture : public ::testing::Test
{
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        ParticleEffectManager::GetInstance()->Shutdown();
        ParticleEffectManager::GetInstance()->SetDetailLevel(0);
        DataManager::GetFrameworkInstance()->ReleaseAll();
        ParticleEffect_SetResourceLoaders(nullptr);
    }
    // Writes an effect file under user:// and returns its engine path.
    std::string WriteEffect(const std::string& name, const std::string& arrays)
    {
        std::string path = temp.File(name);
        WriteBytes(path, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n" + arrays + "</root>\n");
        return path;
    }

    TempDir temp;
    ParticleMessages messages;
};
