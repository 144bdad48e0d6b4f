// The game's view of the build's feature words and control interfaces, asked once from the engine through
// the extension function "ProgramInfo", and the script functions that publish it to Lua and Squirrel.
#pragma once

#include "cv/String.h"

// One call of a native script function, independent of the language: the script layer fills the record
// from its virtual machine and pushes what the function answers.
enum
{
    CV_SCRIPT_LANGUAGE_LUA = 0,
    CV_SCRIPT_LANGUAGE_SQUIRREL = 1,
};

struct cv_script_call_t
{
    int language;
    void* context; // the script layer's own (the Lua state or the Squirrel VM)
    // The argument at index (0 = first) when it is a string; null otherwise or when missing.
    const char* (*GetStringArgument)(cv_script_call_t* call, int index);
    void (*PushBool)(cv_script_call_t* call, bool value);
    // A null text pushes the script's null.
    void (*PushString)(cv_script_call_t* call, const char* text);
    void (*PushNull)(cv_script_call_t* call);
};

// Returns the number of values pushed.
typedef int (*cv_script_function_t)(cv_script_call_t* call);

// Registration with the script managers, filled by the layer that owns them.
struct cv_script_registry_hooks_t
{
    // For every Lua state, present and future; false when the manager refuses the name.
    bool (*AddLuaFunction)(const char* name, cv_script_function_t function);
    // A documented Squirrel function for every VM created later.
    void (*RegisterSquirrelFunction)(const char* name, cv_script_function_t function, const char* return_type,
                                     const char* parameters, const char* help);
};

void CVI_SetScriptRegistryHooks(const cv_script_registry_hooks_t* hooks);
// Never null: unset members are null.
const cv_script_registry_hooks_t* CVI_GetScriptRegistryHooks();

class FeatureManager
{
  public:
    FeatureManager() = default;
    FeatureManager(const FeatureManager&) = delete;
    FeatureManager& operator=(const FeatureManager&) = delete;

    bool Initialize();
    // Back to the empty state of program load.
    void Reset();

    bool ProductFeatureExists(const char* word) const;
    const char* GetProductValue(const char* name) const;
    // Null when there is none.
    const char* GetPrimaryControllerInterface() const;
    bool IsControlInterfaceSupported(const char* id) const;
    // Comma-separated lists of words; an item "!X" requires X to be absent. Either may be null (no
    // requirement); an empty item, and so an empty text, is never met.
    bool AreRequirementsMet(const char* requiredFeatures, const char* requiredInterfaces) const;
    bool UsesPackage(const char* name) const;
    // "PlatformId/ScreenSizeId" in a static buffer that the next call overwrites.
    static const char* GetPlatformString();
    static bool IsGamepadConnected();

    bool IsInitialized() const { return initialized; }
    bool IsMultithreadedLoading() const { return multithreadedLoading; }
    bool IsMultithreadedSaving() const { return multithreadedSaving; }
    const String& GetFeatures() const { return features; }
    const String& GetControlInterfaces() const { return controlInterfaces; }

    // Whether saved profiles are scrambled: set by the program at start (off in developer mode).
    bool scrambleProfileSaves = true;

  private:
    String features;
    String controlInterfaces;
    String primaryControlInterface;
    bool initialized = false;
    bool multithreadedLoading = true;
    bool multithreadedSaving = true;
};

// The program's one feature manager.
FeatureManager& GetFeatureManager();

// The script functions in their language-neutral form (registered by Initialize).
int FM_ProductFeatureExists(cv_script_call_t* call);
int FM_GetProductValue(cv_script_call_t* call);
int FM_UsesPackage(cv_script_call_t* call);
int FM_GetPrimaryControllerInterface(cv_script_call_t* call);
int FM_IsControlInterfaceSupported(cv_script_call_t* call);
