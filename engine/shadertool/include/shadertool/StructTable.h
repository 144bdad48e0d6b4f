// Declared structures by name, each with its members by name.
#pragma once

#include "shadertool/ShaderType.h"
#include "shadertool/StringMap.h"

namespace ShaderTool
{

using StructMembers = StringMap<Type>;

class StructTable
{
  public:
    // Adds an empty member table unless the name exists; returns the structure's member table.
    StructMembers* Add(const char* name) { return structs.Insert(name, StructMembers()); }
    StructMembers* Find(const char* name) { return structs.Find(name); }
    const StructMembers* Find(const char* name) const { return structs.Find(name); }
    bool Contains(const char* name) const { return structs.Contains(name); }
    const Type* FindMember(const char* structName, const char* memberName) const
    {
        const StructMembers* members = structs.Find(structName);
        return members != nullptr ? members->Find(memberName) : nullptr;
    }
    int Count() const { return structs.Count(); }
    void Clear() { structs.Clear(); }

  private:
    StringMap<StructMembers> structs;
};

} // namespace ShaderTool
