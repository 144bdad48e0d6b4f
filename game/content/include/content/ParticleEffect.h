// Particle effects: typed parameters, components built from effect file nodes, effects with detail levels and
// the global registry that shares effects by file name.
#pragma once

#include <mutex>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/Vector3.h"

class DMDatabase;
class Particle;
class DMNode;
class DMArray;
class ParticleEffect;
class ParticleSystem;

// What one emit hands to every component of the chosen list.
struct ParticleEmitInfo
{
    ParticleSystem* target = nullptr;
    float position[3] = {0, 0, 0};
    float rotation[4] = {1, 0, 0, 0}; // unit quaternion w, x, y, z
    float scale = 1;
    float alpha = 1;
    void* owner = nullptr;
    bool play_sounds = true;
    float age_offset = 0;
};

// The emit rotation of rotation angles (radians): Qx(-ax) * Qy(-ay) * Qz(az), written as w, x, y, z.
void ParticleEmitInfo_RotationFromAngles(const float* angles, float* quaternion);

// Key of a float curve.
struct FloatCurveKey
{
    float time;
    float value;
};

// The least a particle curve needs: keys kept in the order they were added.
class FloatCurve
{
  public:
    void AddKey(float time, float value) { keys.Add(FloatCurveKey{time, value}); }
    void Clear() { keys.count = 0; }
    int GetNumberOfKeys() const { return keys.count; }
    Array<FloatCurveKey> keys;
};

struct Vector3CurveKey
{
    float time;
    float x, y, z;
};

enum ParticleClass
{
    PARTICLE_CLASS_UNKNOWN = 0,
    PARTICLE_CLASS_BITMAP = 1,
    PARTICLE_CLASS_MODEL = 2,
    PARTICLE_CLASS_TEXT = 3,
};

enum ParticleLightingMode
{
    PARTICLE_LIGHTING_NONE = 0,
    PARTICLE_LIGHTING_POINT = 1,
    PARTICLE_LIGHTING_POINT_NORMAL = 2,
    PARTICLE_LIGHTING_POINT_NORMAL_TWO_SIDED = 3,
};

enum ParticleEffectParameterType
{
    PEP_BOOLEAN = 1,
    PEP_VECTOR3 = 2,
    PEP_VECTOR3_RANGE = 3,
    PEP_INTEGER_RANGE = 4,
    PEP_FLOAT_RANGE = 5,
    PEP_ENUM = 6,
    PEP_FLOAT_CURVE = 7,
    PEP_VECTOR3_CURVE = 8,
    PEP_BITMAPS = 10,
    PEP_SOUNDS = 11,
    PEP_FONTS = 12,
    PEP_MODELS = 13,
    PEP_STRINGS = 14,
    PEP_PARTICLE_EFFECT = 15,
};

enum ParticleDetailLevel
{
    PARTICLE_DETAIL_DEFAULT = 0,
    PARTICLE_DETAIL_MEDIUM = 1,
    PARTICLE_DETAIL_LOW = 2,
    PARTICLE_DETAIL_LEVEL_COUNT = 3,
};

// How resource lists turn names into handles. Each loader gets the name and returns a handle (may be null);
// unset loaders keep only the names. The host installs the graphics, audio and model loaders.
struct ParticleResourceLoaders
{
    void* (*loadBitmap)(const char* name);
    void* (*loadSound)(const char* name);
    void* (*loadFont)(const char* name);
    void* (*loadModel)(const char* name); // empty names are skipped before this is called
    const char* (*translate)(const char* text);
};
void ParticleEffect_SetResourceLoaders(const ParticleResourceLoaders* loaders);
const ParticleResourceLoaders& ParticleEffect_GetResourceLoaders();
// Bitmaps (cache mode 4) and fonts from the graphics layer, models from the model registry, texts through the
// localisation manager; sounds through the given loader, which the host takes from its audio table.
void ParticleEffect_InstallEngineLoaders(void* (*loadSound)(const char* name));

// Called with the severity (-1 for developer prints) and text of every particle effect message.
typedef void (*cv_particle_report_hook_t)(int severity, const char* text, void* user);
void ParticleEffect_SetReportHook(cv_particle_report_hook_t hook, void* user);

class ParticleEffectParameter
{
  public:
    ParticleEffectParameter(const char* name, const char* description, const char* format, int particleClass,
                            int type, bool required);
    virtual ~ParticleEffectParameter() = default;
    ParticleEffectParameter(const ParticleEffectParameter&) = delete;
    ParticleEffectParameter& operator=(const ParticleEffectParameter&) = delete;

    // Reads the text form; on failure reports the expected format and keeps value and is_set.
    virtual bool Parse(const char* text) = 0;
    virtual String ToString() const = 0;

    const char* name;
    const char* description;
    const char* format;
    int32_t particle_class;
    int32_t type;
    bool is_set;
    bool is_required;

  protected:
    bool Fail(const char* text) const;
};

class ParticleEffectParameterBoolean : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    bool value = false;
};

class ParticleEffectParameterVector3 : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    float x = 0, y = 0, z = 0;
};

class ParticleEffectParameterVector3Range : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    float minimum[3] = {0, 0, 0};
    float maximum[3] = {0, 0, 0};
};

class ParticleEffectParameterIntegerRange : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    int32_t minimum = 0, maximum = 0;
};

class ParticleEffectParameterFloatRange : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    float minimum = 0, maximum = 0;
};

// One class serves the three enumerations; the index is the enumeration's value.
class ParticleEffectParameterEnum : public ParticleEffectParameter
{
  public:
    ParticleEffectParameterEnum(const char* name, const char* description, const char* format,
                                int particleClass, bool required, const char* valueNames, int initial);
    bool Parse(const char* text) override;
    String ToString() const override;
    virtual String GetValueName(int index) const;

    const char* value_names;
    int32_t number_of_values;
    int32_t value;
};

class ParticleEffectParameterFloatCurve : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    FloatCurve curve;
    float max_value = 3.40282347e+38f;
};

class ParticleEffectParameterVector3Curve : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    Array<Vector3CurveKey> keys;
};

// BITMAPS, SOUNDS, FONTS, MODELS and STRINGS: entries keep the name they were given and the loaded handle.
class ParticleEffectParameterList : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;

    struct Entry
    {
        String name;
        void* handle;
    };
    Array<Entry> entries;
};

class ParticleEffectParameterParticleEffect : public ParticleEffectParameter
{
  public:
    using ParticleEffectParameter::ParticleEffectParameter;
    bool Parse(const char* text) override;
    String ToString() const override;
    ParticleEffect* GetEffect() const { return effect; }
    ParticleEffect* effect = nullptr;
};

class ParticleEffectComponent
{
  public:
    ParticleEffectComponent();
    virtual ~ParticleEffectComponent();
    ParticleEffectComponent(const ParticleEffectComponent&) = delete;
    ParticleEffectComponent& operator=(const ParticleEffectComponent&) = delete;

    ParticleEffectParameter* GetParameterByName(const char* name) const;
    String GetParameterNameList() const;
    void Load(const DMDatabase* database, const DMNode* node);
    void Save(DMNode* node) const;
    // Writes the parameter help file for modders, in the user folder (the content folder is read-only);
    // true when it was written.
    bool WriteHelpFile(const char* path = "user://effects/help.txt") const;
    // Reduces a copy of a DEFAULT component for level 1 (MEDIUM) or 2 (LOW); reduced copies are never saved.
    void ApplyDetailLevel(int level);
    // Plays one of the sounds and spawns this component's particles into the info's system.
    void Emit(const ParticleEmitInfo& info);
    // Spawns and starts one particle; null when the pool is full or the resource is missing.
    virtual Particle* InitParticle(const ParticleEmitInfo& info);
    // Adds the worst-case live particles per class (four counts) for an emit every interval seconds.
    void EstimatePoolCounts(int32_t* counts, float interval) const;
    // One start velocity in the effect's own space (no emit rotation, scale 1).
    Vector3 SampleVelocity() const;

    bool is_derived = false;
    Array<ParticleEffectParameter*> parameters;

    ParticleEffectParameterEnum* particleClass;
    ParticleEffectParameterList* bitmaps;
    ParticleEffectParameterFloatRange* lineLength;
    ParticleEffectParameterList* models;
    ParticleEffectParameterList* font;
    ParticleEffectParameterList* text;
    ParticleEffectParameterBoolean* localizeText;
    ParticleEffectParameterIntegerRange* numberOfParticles;
    ParticleEffectParameterFloatRange* initialAge;
    ParticleEffectParameterFloatRange* ageToDie;
    ParticleEffectParameterBoolean* immortal;
    ParticleEffectParameterFloatRange* time;
    ParticleEffectParameterEnum* blendMode;
    ParticleEffectParameterBoolean* isLit;
    ParticleEffectParameterEnum* lightingMode;
    ParticleEffectParameterBoolean* collideToGround;
    ParticleEffectParameterBoolean* collideToStaticActors;
    ParticleEffectParameterBoolean* collideToDynamicActors;
    ParticleEffectParameterBoolean* dieOnCollision;
    ParticleEffectParameterBoolean* leavesDecalOnDeath;
    ParticleEffectParameterBoolean* leavesDecalOnCollision;
    ParticleEffectParameterList* decalBitmaps;
    ParticleEffectParameterBoolean* alignToCamera;
    ParticleEffectParameterVector3* positionOffset;
    ParticleEffectParameterVector3* positionSpreadBox;
    ParticleEffectParameterFloatRange* initialMove;
    ParticleEffectParameterFloatRange* moveSpeed;
    ParticleEffectParameterVector3* moveDirection;
    ParticleEffectParameterFloatRange* moveAngleSpread;
    ParticleEffectParameterFloatRange* moveAngleZ;
    ParticleEffectParameterFloatRange* moveAngleY;
    ParticleEffectParameterFloatRange* moveAngleX;
    ParticleEffectParameterFloatRange* dampeningFactor;
    ParticleEffectParameterFloatRange* restitutionCoefficient;
    ParticleEffectParameterFloatRange* gravityMultiplier;
    ParticleEffectParameterFloatCurve* alphaCurve;
    ParticleEffectParameterFloatCurve* scaleCurve;
    ParticleEffectParameterVector3Curve* colorCurve;
    ParticleEffectParameterFloatRange* alphaMultiplier;
    ParticleEffectParameterFloatRange* scaleMultiplier;
    ParticleEffectParameterBoolean* velocityBasedRotation;
    ParticleEffectParameterVector3Range* rotationAngles;
    ParticleEffectParameterVector3Range* angularVelocity;
    ParticleEffectParameterBoolean* randomizeAngularVelocitySign;
    ParticleEffectParameterList* sounds;
    ParticleEffectParameterFloatRange* soundFrequency;
    ParticleEffectParameterFloatRange* soundVolume;
    ParticleEffectParameterParticleEffect* effectOnDeath;
    ParticleEffectParameterParticleEffect* effectOnCollision;
    ParticleEffectParameterParticleEffect* effectEmitted;
    ParticleEffectParameterFloatRange* effectEmitDistanceInterval;
    ParticleEffectParameterFloatRange* effectEmitTimeInterval;

  protected:
    virtual void DeclareCommonParameters();
    virtual void DeclareClassParameters();
};

typedef Array<ParticleEffectComponent*> ParticleComponentList;

class ParticleEffect
{
  public:
    explicit ParticleEffect(const char* name);
    ~ParticleEffect();
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    const String& GetName() const { return name; }
    void Load(const DMDatabase* database);
    static void LoadComponents(ParticleComponentList* list, const DMDatabase* database, const DMArray* array);
    void Reload();
    void Clear();
    bool Save(const char* fileName) const;
    void InitNew();
    void DeriveDetailLevel(int level);
    void CopyDefaultToDetailLevel(int level);
    void DeleteDetailLevel(int level);
    // The list an emit at the level uses, deriving a missing one from DEFAULT; null when there is none.
    ParticleComponentList* ChooseList(int level);
    void Emit(const ParticleEmitInfo& info);
    // Adds the DEFAULT list's estimate to the four counts, unclamped; an effect already being counted
    // (a cycle of sub-effects) adds nothing.
    void EstimatePoolCounts(int32_t* counts, float interval);
    void Spawn(ParticleSystem* target, const float* position, const float* angles, float ageOffset,
               void* owner, bool playSounds);

    ParticleComponentList* lists[PARTICLE_DETAIL_LEVEL_COUNT] = {nullptr, nullptr, nullptr};

  private:
    String name;
};

class ParticleEffectManager
{
  public:
    static ParticleEffectManager* GetInstance();
    ParticleEffectManager() = default;
    ~ParticleEffectManager();
    ParticleEffectManager(const ParticleEffectManager&) = delete;
    ParticleEffectManager& operator=(const ParticleEffectManager&) = delete;

    void Initialize(bool developerMode);
    // Levels outside 0..2 are clamped (the settings value comes from atoi).
    void SetDetailLevel(int level);
    int GetDetailLevel() const { return detailLevel; }
    ParticleEffect* GetEffect(const char* fileName);
    ParticleEffect* CreateEffect(const char* name);
    void EmitEffect(ParticleEffect* effect, const ParticleEmitInfo& info);
    // Nothing for a null effect.
    void SpawnEffect(ParticleEffect* effect, ParticleSystem* target, const float* position,
                     const float* angles, float ageOffset, void* owner, bool playSounds);
    void ReloadEffects();
    int GetNumberOfEffects() const;
    // A system with small pools (128 bitmap, 32 model, no text particles), sized for the effect when one is
    // given with an interval above 0.01 s. It lives until DestroyParticleSystem.
    ParticleSystem* CreateParticleSystem(ParticleEffect* effect, float interval);
    // Nothing for null; a system the manager did not make is still freed.
    void DestroyParticleSystem(ParticleSystem* system);
    int GetNumberOfParticleSystems() const { return particleSystems.count; }
    // Frees every effect (program exit, tests).
    void Shutdown();

  private:
    // Effects are looked up and loaded from the loader threads as well as the main thread.
    mutable std::recursive_mutex mutex;
    Array<ParticleEffect*> effects;
    Array<ParticleSystem*> particleSystems;
    int detailLevel = 0;
};
