// The Squirrel script manager: virtual machines with the same libraries, error reporting and documented
// native functions, script files and texts run in them, and typed calls from native code into scripts.
#pragma once

#include <atomic>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/StringMap.h"
#include "cv/Vector3.h"
#include "squirrel.h"

struct cv_bitmap_t;
struct cv_sound_t;
struct cv_font_t;

// One documented native function. The three texts are the registering code's literals, never copied.
struct ScriptFunctionRegistration
{
    String name;
    SQFUNCTION function;
    const char* returnType; // "void" when registered without one
    const char* parameters;
    const char* help;
};

// One documented integer constant.
struct ScriptConstant
{
    String name;
    int64_t value;
    const char* help;
};

class SquirrelManager
{
  public:
    SquirrelManager() = default;
    SquirrelManager(const SquirrelManager&) = delete;
    SquirrelManager& operator=(const SquirrelManager&) = delete;
    ~SquirrelManager();

    // Registers the manager's own functions and creates the main VM.
    bool Init();
    // Logs and releases the main VM; other VMs belong to their owners.
    void Shutdown();

    HSQUIRRELVM CreateVM();
    void ReleaseVM(HSQUIRRELVM vm);
    HSQUIRRELVM GetMainVM() const { return mainVM; }
    int GetLiveVMCount() const { return liveVMs.Count(); }

    // False for a null VM or a missing file; true once the file was read, whether it compiled and ran.
    bool ExecFile(HSQUIRRELVM vm, const char* path);
    // Always true; the text is its own source name in error reports. `label` names the script in the
    // report of a spent budget (the text itself without one).
    bool ExecString(HSQUIRRELVM vm, const char* text, const char* label = nullptr);
    // The same steps as ExecFile, for the script function Include.
    static bool IncludeFile(HSQUIRRELVM vm, const char* path);
    // Whether the VM's root table has a slot of that name (any value).
    bool FunctionExists(HSQUIRRELVM vm, const char* name);

    // What one entry from native code into a VM may do (a function call, or a file or text run), in calls
    // and backward jumps, unless its caller has set a budget of its own: shipped scripts spend a small part
    // of it, an endless loop runs out of it in well under a second. A script that spends it is stopped
    // with one error line naming the script and the function; a VM other than the main one is switched off
    // then, and later calls into it are skipped.
    static constexpr int64_t kEntryBudget = 10000000;
    // Whether the VM was switched off for spending its budget.
    static bool HasFailed(HSQUIRRELVM vm);
    // The most work one entry has done so far; for measuring scripts against the budget.
    int64_t GetPeakEntryWork() const { return peakEntryWork.load(std::memory_order_relaxed); }

    // The manager that made the VM (the program's one for a VM made elsewhere or null).
    static SquirrelManager* FromVM(HSQUIRRELVM vm);

    static void SetForeignPointer(HSQUIRRELVM vm, void* pointer);
    static void* GetForeignPointer(HSQUIRRELVM vm);
    // "[level]: function [name()] source line [n]" for each level above the caller's own.
    static String GetStackTrace(HSQUIRRELVM vm);

    // Registry. A name registered before keeps its first function; the later offer leaves no trace.
    void RegisterFunction(const char* name, SQFUNCTION function, const char* returnType,
                          const char* parameters, const char* help);
    void AddConstant(const char* name, int64_t value, const char* help);
    static void SetVMConstantInteger(HSQUIRRELVM vm, const char* name, int64_t value);
    static void SetVMConstantString(HSQUIRRELVM vm, const char* name, const char* text);
    const ScriptFunctionRegistration* FindFunction(const char* name) const;
    const ScriptConstant* FindConstant(const char* name) const;
    int GetFunctionCount() const { return functions.Count(); }
    const ScriptFunctionRegistration* GetFunction(int index) const;
    int GetConstantCount() const { return constants.Count(); }
    const ScriptConstant* GetConstant(int index) const;

    // A console line: in developer mode a registered name prints its documentation and is consumed (true);
    // any other text runs as code in the main VM (false).
    bool HandleConsoleText(const char* text);

    // Typed calls into a script's root-table function. Failures are reported; the VM's stack is restored.
    void CallFunction(HSQUIRRELVM vm, const char* name);
    void CallFunctionWithString(HSQUIRRELVM vm, const char* name, const char* text);
    void CallFunctionWithStrings(HSQUIRRELVM vm, const char* name, const char* first, const char* second);
    void CallFunctionWithFloat(HSQUIRRELVM vm, const char* name, float value);
    void CallFunctionWithInteger(HSQUIRRELVM vm, const char* name, int value);
    void CallFunctionWithIntegerAndFloat(HSQUIRRELVM vm, const char* name, int first, float second);
    void CallFunctionWithIntegers(HSQUIRRELVM vm, const char* name, int first, int second);
    // False only when the function returns the boolean false.
    bool CallFunctionWithIntegersReturningBool(HSQUIRRELVM vm, const char* name, int first, int second);
    void CallFunctionWithIntegersAndString(HSQUIRRELVM vm, const char* name, int first, int second,
                                           const char* text);
    void CallFunctionWithIntegersAndFloat(HSQUIRRELVM vm, const char* name, int first, int second,
                                          float value);
    void CallFunctionWithIntegersFloatAndInteger(HSQUIRRELVM vm, const char* name, int first, int second,
                                                 float value, int third);
    void CallFunctionWithFloatsAndIntegers(HSQUIRRELVM vm, const char* name, float first, float second,
                                           int third, int fourth);
    void CallFunctionWithIntegerAndVectors(HSQUIRRELVM vm, const char* name, int value, const Vector3& first,
                                           const Vector3& second);
    // True only when the function returns the boolean true; anything else is reported.
    bool CallFunctionReturningBool(HSQUIRRELVM vm, const char* name);
    // The string-keyed boolean, integer, float and string slots of the returned table, as texts.
    StringMap CallFunctionReturningTable(HSQUIRRELVM vm, const char* name);

    // Script resource handles: indices into these tables; bitmap handle 0 is the "!NONE" placeholder.
    // Entries are never removed, so a handle names the same resource for the whole run.
    // Every bitmap load takes one more reference; a sound or font name takes one only when first listed.
    int LoadBitmap(const char* name);
    // A bitmap the caller already holds a reference to; null gives 0, a listed one its handle.
    int AddLoadedBitmap(cv_bitmap_t* bitmap);
    // Null (reported) outside the table.
    cv_bitmap_t* GetLoadedBitmapByIndex(int handle);
    // Releases one reference; the entry stays. Reported outside the table.
    void ReleaseBitmapByIndex(int handle);
    int LoadSound(const char* name);
    cv_sound_t* GetLoadedSoundByIndex(int handle);
    void ReleaseSoundByIndex(int handle);
    int LoadFont(const char* name);
    cv_font_t* GetLoadedFontByIndex(int handle);
    void ReleaseFontByIndex(int handle);
    // The DM_ database readers and the Profile_ functions.
    void RegisterDataFunctions();

    Array<cv_bitmap_t*>& GetLoadedBitmaps() { return loadedBitmaps; }
    Array<cv_sound_t*>& GetLoadedSounds() { return loadedSounds; }
    Array<cv_font_t*>& GetLoadedFonts() { return loadedFonts; }

    // VM hooks.
    static void OnCompileError(HSQUIRRELVM vm, const SQChar* description, const SQChar* source,
                               SQInteger line, SQInteger column);
    static void PrintFunction(HSQUIRRELVM vm, const SQChar* format, ...);
    static void ErrorFunction(HSQUIRRELVM vm, const SQChar* format, ...);
    static SQInteger OnRunTimeError(HSQUIRRELVM vm);

    // One entry into a VM's script code. The outermost one of a VM sets the entry budget when its caller
    // has not set one; on leaving it reports a spent budget and switches the VM off. Skip() tells that the
    // VM is already off.
    class Entry
    {
      public:
        Entry(HSQUIRRELVM vm, const char* script, const char* function);
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();
        bool Skip() const { return skip; }

      private:
        HSQUIRRELVM vm;
        const char* script;
        const char* function;
        bool skip = false;
        bool outermost = false;
        bool owned = false;
    };

  private:
    enum CallResult
    {
        CALL_RESULT_NONE,
        CALL_RESULT_BOOL_DEFAULT_TRUE,
        CALL_RESULT_BOOL_STRICT,
        CALL_RESULT_TABLE,
    };
    struct CallArgument
    {
        char kind; // 'i', 'f', 's', 'v'
        int64_t integer;
        float number;
        const char* text;
        const Vector3* vector;
    };
    bool Call(HSQUIRRELVM vm, const char* name, const CallArgument* arguments, int count, CallResult result,
              StringMap* table);
    static void BindFunction(HSQUIRRELVM vm, const ScriptFunctionRegistration* registration);
    static void BindConstant(HSQUIRRELVM vm, const char* name, int64_t value);
    void RegisterOwnFunctions();

    HSQUIRRELVM mainVM = nullptr;
    std::atomic<int64_t> peakEntryWork{0};
    Array<ScriptFunctionRegistration*> functions;
    Array<ScriptConstant*> constants;
    Array<HSQUIRRELVM> liveVMs;
    Array<cv_bitmap_t*> loadedBitmaps;
    Array<cv_sound_t*> loadedSounds;
    Array<cv_font_t*> loadedFonts;
};

// The program's one script manager. It lives until the process ends, so VMs released late by their owners
// still find it.
SquirrelManager& GetSquirrelManager();
