// The registry of documented native functions and integer constants, bound into every VM, and the
// console's help on them.
#include <cstring>

#include "ScriptSupport.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Keeps one list of native functions and one of integer constants, and puts their entries into the
// root tables of the VMs. Registering adds a record and binds it into the VMs alive at that
// moment, while CreateVM walks the same lists for a VM made later. The lists also feed the
// console: in developer mode a name typed alone shows its help, and other text is run as script in
// the main VM.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

// sq_newslot takes the name and the closure off the stack and the pop removes the root table, so
// the stack ends as it began. A VM in the middle of a script depends on that.
void SquirrelManager::BindFunction(HSQUIRRELVM vm, const ScriptFunctionRegistration* registration)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, registration->name.CStr(), -1);
    sq_newclosure(vm, registration->function, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

void SquirrelManager::BindConstant(HSQUIRRELVM vm, const char* name, int64_t value)
{
    // The root table is pushed explicitly: a VM that is running a script has more than it on its stack.
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    sq_pushinteger(vm, (SQInteger)value);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

// The first registration of a name wins; a second one changes nothing. The return type, parameters
// and help are kept as pointers, so they must outlive the record, as string literals do.
void SquirrelManager::RegisterFunction(const char* name, SQFUNCTION function, const char* returnType,
                                       const char* parameters, const char* help)
{
    if (FindFunction(TextOrEmpty(name)) != nullptr)
    {
        return;
    }
    ScriptFunctionRegistration* registration = new ScriptFunctionRegistration;
    registration->name.Assign(name);
    registration->function = function;
    registration->returnType = (returnType == nullptr || returnType[0] == 0) ? "void" : returnType;
    registration->parameters = TextOrEmpty(parameters);
    registration->help = TextOrEmpty(help);
    functions.Add(registration);
    if (ScriptIsDeveloperMode())
    {
        String line = String::Format("%s(%s): %s", registration->name.CStr(), registration->parameters,
                                     registration->help);
        ScriptRegisterAutocompletion(registration->name.CStr(), line.CStr());
    }
    if (name != nullptr && name[0] != 0 && function != nullptr)
    {
        for (HSQUIRRELVM vm : liveVMs)
        {
            BindFunction(vm, registration);
        }
    }
}

// A name added with 1 and then with 2 stays 1, both in the list and in the VMs.
void SquirrelManager::AddConstant(const char* name, int64_t value, const char* help)
{
    if (FindConstant(TextOrEmpty(name)) != nullptr)
    {
        return;
    }
    ScriptConstant* constant = new ScriptConstant;
    constant->name.Assign(name);
    constant->value = value;
    constant->help = TextOrEmpty(help);
    constants.Add(constant);
    ScriptRegisterAutocompletion(constant->name.CStr(), constant->help);
    for (HSQUIRRELVM vm : liveVMs)
    {
        BindConstant(vm, constant->name.CStr(), value);
    }
}

// Sets the name in this one VM without recording it, so later VMs and the console help do not know
// it. With no duplicate test, it replaces a registered constant of the same name in this VM.
void SquirrelManager::SetVMConstantInteger(HSQUIRRELVM vm, const char* name, int64_t value)
{
    if (vm == nullptr || name == nullptr)
    {
        return;
    }
    BindConstant(vm, name, value);
}

void SquirrelManager::SetVMConstantString(HSQUIRRELVM vm, const char* name, const char* text)
{
    if (vm == nullptr || name == nullptr)
    {
        return;
    }
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    // A null text is stored as an empty string, not as a Squirrel null.
    sq_pushstring(vm, TextOrEmpty(text), -1);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

const ScriptFunctionRegistration* SquirrelManager::FindFunction(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const ScriptFunctionRegistration* registration : functions)
    {
        if (strcmp(registration->name.CStr(), name) == 0)
        {
            return registration;
        }
    }
    return nullptr;
}

const ScriptConstant* SquirrelManager::FindConstant(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const ScriptConstant* constant : constants)
    {
        if (strcmp(constant->name.CStr(), name) == 0)
        {
            return constant;
        }
    }
    return nullptr;
}

const ScriptFunctionRegistration* SquirrelManager::GetFunction(int index) const
{
    return (index >= 0 && index < functions.Count()) ? functions[index] : nullptr;
}

const ScriptConstant* SquirrelManager::GetConstant(int index) const
{
    return (index >= 0 && index < constants.Count()) ? constants[index] : nullptr;
}

// True means that help was shown; text passed on to be run gives false, whether or not it worked.
bool SquirrelManager::HandleConsoleText(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    if (ScriptIsDeveloperMode() && text[0] != 0)
    {
        // The whole text must match: m_randf prints its help, m_randf() is run. A constant hides a
        // function of the same name.
        if (const ScriptConstant* constant = FindConstant(text))
        {
            SCRIPT_DEVELOPER_PRINT("%s, %s", constant->name.CStr(), constant->help);
            return true;
        }
        if (const ScriptFunctionRegistration* registration = FindFunction(text))
        {
            SCRIPT_DEVELOPER_PRINT("%s %s(%s)", registration->returnType, registration->name.CStr(),
                                   registration->parameters);
            SCRIPT_DEVELOPER_PRINT("%s", registration->help);
            return true;
        }
    }
    // No label is given, so a compile error names the typed text itself. ExecString does nothing
    // for an empty text or a null main VM.
    ExecString(mainVM, text);
    return false;
}
