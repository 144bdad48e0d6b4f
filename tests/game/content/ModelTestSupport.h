// Helpers of the model tests: message capture, a temporary file root and small surfaces built in memory.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../engine/data/DataTestSupport.h"
#include "content/Model.h"

// Collects every message of the model code while it lives.
class ModelMessages
{
  public:
    ModelMessages() { Model_SetReportHook(&ModelMessages::Hook, this); }
    ~ModelMessages() { Model_SetReportHook(nullptr, nullptr); }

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
    bool Has(const std::string& part, int severity) const
    {
        for (const Line& l : lines)
        {
            if (l.severity == severity && l.text.find(part) != std::string::npos)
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
        ((ModelMessages*)user)->lines.push_back({severity, text});
    }
};

// A surface of the given positions (xyz triples) and triangle indices; colours white, uvs from x and y.
inline ModelSurface* MakeSurface(const std::vector<float>& positions, const std::vector<uint16_t>& indices,
                                 const char* name = "s")
{
    ModelSurface* s = new ModelSurface();
    int vc = (int)positions.size() / 3;
    EXPECT_TRUE(s->Allocate(vc, (int)indices.size()));
    memcpy(s->positions, positions.data(), positions.size() * sizeof(float));
    memcpy(s->indices, indices.data(), indices.size() * sizeof(uint16_t));
    for (int v = 0; v < vc; ++v)
    {
        s->colors[v] = 0xFFFFFFFFu;
        s->textureCoordinates[v * 2] = positions[v * 3];
        s->textureCoordinates[v * 2 + 1] = positions[v * 3 + 1];
        s->normals[v * 3 + 2] = -1;
    }
    s->name = name;
    return s;
}
