// The shape shared by the actors' class tables (behaviours, brains, renderers, animation controllers): each
// table is an array of entries in registration order, each entry with the registration name first.
#pragma once

#include <cstring>
#include <span>
#include <type_traits>

// The entry of that name (exact), null for null and for names the table does not hold.
template <typename Entry> const Entry* ClassTable_Find(std::span<const Entry> table, const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const Entry& entry : table)
    {
        if (strcmp(entry.name, name) == 0)
        {
            return &entry;
        }
    }
    return nullptr;
}

// A new object of the class, for an entry's create column.
template <typename Base, typename T> Base* ClassTable_Make()
{
    return new T();
}

// The first object of a registry's list (of pointers to objects with a `name`) of that name; null, without a
// report, for null and for names not registered.
template <typename List>
auto ClassTable_FindRegistered(const List& registered, const char* name)
    -> std::remove_cvref_t<decltype(registered[0])>
{
    if (name != nullptr)
    {
        for (auto* object : registered)
        {
            if (object->name.Equals(name))
            {
                return object;
            }
        }
    }
    return nullptr;
}

// When a class joins the game: the framework's step registers the framework's classes before any listener
// runs; the game's listener registers the game's classes after it.
enum class ActorClassStage
{
    Framework,
    Game,
};
