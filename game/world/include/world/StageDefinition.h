// Stage files: the XML stage database written from a stage (whole stages, prefabs and the editor's
// snapshots) and read back into one, with parents and object references resolved after the objects exist.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "cv/Array.h"
#include "cv/Matrix4.h"
#include "cv/TextBuffer.h"

class DMArray;
class DMDatabase;
class DMNode;
class KeyValueStore;
class ParticleEffect;
class Stage;
class StageObject;
struct cv_bitmap_t;
struct cv_font_t;

// How stage files find resources by name; the defaults ask the engine's caches and the effect manager.
struct StageFileResources
{
    cv_bitmap_t* (*getBitmap)(const char* name);
    cv_font_t* (*getFont)(const char* name);
    ParticleEffect* (*getEffect)(const char* fileName);
    // The text a file stores for an effect.
    const char* (*getEffectName)(const ParticleEffect* effect);
};
// Null restores the defaults.
void StageFile_SetResources(const StageFileResources* resources);
const StageFileResources& StageFile_GetResources();

// The program's id and version texts written into INFO.
void StageFile_SetCreator(const char* program, const char* version);

class StageWriter
{
  public:
    explicit StageWriter(Stage* stage) : stage(stage) {}

    // The whole stage file; the caller deletes it.
    TextBuffer* WriteStageXML();
    // A prefab of the selected objects, kinds in descending id order; the caller deletes it.
    TextBuffer* WriteStageObjectsToXML(const Array<StageObject*>& objects);
    // False when the file cannot be opened; nothing is written then.
    bool WriteStageFile(const char* path);
    // The number the write gives the object (1, 2, ... in writing order), 0 for one it does not write.
    int NumberOf(const StageObject* object) const;

  private:
    struct Numbering;
    void CollectStageObjectReferences(const KeyValueStore& store);
    bool IsReferenced(const StageObject* object) const;
    void WriteObject(TextBuffer* out, StageObject* object);
    void WriteCommonAttributes(TextBuffer* out, StageObject* object);
    void WriteTypeAttributes(TextBuffer* out, StageObject* object);
    void WriteInfo(TextBuffer* out);
    void WriteCells(TextBuffer* out);
    void WriteGroundHeights(TextBuffer* out);

    Stage* stage;
    Array<int> references;
    std::unordered_map<const StageObject*, int> numbers;
};

class StageDefinition
{
  public:
    explicit StageDefinition(Stage* stage) : stage(stage) {}

    // A missing file gives an 8 x 8 stage; a file that exists but does not parse is reported and the stage
    // is left as it was.
    bool Load(const char* path);
    void ReadDatabase(DMDatabase* database);
    // False (stage untouched) when the text does not parse.
    bool ReadFromText(const char* text);
    // Content placed so that the corner of the file's turned rectangle sits at x, y.
    void ReadAt(DMDatabase* database, float x, float y, float angle);
    // Content centred on x, y and turned by the angle; cells and heights only when asked.
    void Paste(DMDatabase* database, bool readCells, float x, float y, float angle);

    // A new array (the caller deletes it) of the objects made by the last read, in creation order.
    Array<StageObject*>* GetCreatedStageObjects() const;
    int GetNumberOfCreatedObjects() const { return created.Count(); }

  private:
    struct Created
    {
        StageObject* object;
        const DMNode* node;
    };

    void ReadContent(DMDatabase* database, const Matrix4& m, bool readCells);
    void ReadCells(DMDatabase* database, const Matrix4& m);
    void ReadGroundHeights(DMArray* array);
    void ReadKind(DMDatabase* database, const char* arrayId, const Matrix4& m);
    StageObject* ReadObject(uint32_t kind, const DMNode* node, const Matrix4& m);
    StageObject* FindCreated(int refNumber) const;
    void ResolveReferences(KeyValueStore& store) const;

    Stage* stage;
    Array<Created> created;
};
