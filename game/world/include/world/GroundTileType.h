// Ground tile types: the surfaces a stage cell can carry (textures, physics material, depth, whether drawn),
// loaded from "ground-tiles/" once and kept for the program's life.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class DMNode;
class PhysicsMaterial;
struct cv_bitmap_t;

class GroundTileType
{
  public:
    // Every type from the XML files of the folder, then bitmaps named "*-diffuse.jpg/png" not yet covered.
    // Loading again updates existing types in place.
    static void LoadGroundTileTypes(const char* folder = "ground-tiles/");
    // Exact, case-sensitive; unknown ids (and null) are reported and answer null.
    static GroundTileType* GetById(const char* id);
    // Null when none has the id; nothing is reported.
    static GroundTileType* Find(const char* id);
    static GroundTileType* Create(const char* id);
    static int GetNumberOfTypes();
    static GroundTileType* GetByIndex(int index);
    // Empties the registry (program exit, tests); the types are destroyed.
    static void FreeAll();
    // Whether the text holds the word as a whole word (separated by spaces, commas or semicolons).
    static bool HasTagWord(const char* tags, const char* word);
    // How bitmaps are loaded (cache mode 4); null restores the engine's loader.
    typedef cv_bitmap_t* (*bitmap_loader_t)(const char* path);
    static void SetBitmapLoader(bitmap_loader_t loader);

    void ReadAttributes(const DMNode* node);

    String id;
    int32_t index = 0;
    cv_bitmap_t* diffuse = nullptr;
    cv_bitmap_t* normals = nullptr;
    cv_bitmap_t* specular = nullptr;
    int32_t widthCells = 0;
    int32_t heightCells = 0;
    float depth = 0.0f;
    PhysicsMaterial* physicsMaterial = nullptr;
    bool skipRendering = false;

  private:
    void SetDiffuse(cv_bitmap_t* bitmap);
};
