// The engine's growable array: one block of constructed elements, copied by assignment, doubling growth.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cv/String.h"

// Owns one heap block whose slots are all constructed, so adding an element is an assignment into
// a slot past count, not a construction. Add and Insert call Grow when the block is full and free
// the old block it returns as their last step. Copies duplicate the elements through CopyFrom and
// take over at least the source's capacity. Indexes are not checked, and any reallocation
// invalidates pointers, references and iterators into the block.
template <typename T> class Array
{
public:
    Array() = default;
    Array(const Array& other) { CopyFrom(other); }
    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            CopyFrom(other);
        }
        return *this;
    }
    ~Array() { Free(); }

    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    // Copying does not carry this flag: a copy-constructed array starts with false and an assigned
    // one keeps its own setting.
    bool shrinkOnRemove = false;

    int Count() const { return count; }
    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    // Makes room for one more element when full; returns the old block for the caller to free after copying.
    T* Grow()
    {
        if (data == nullptr)
        {
            int32_t newCapacity = count > 32 ? count : 32;
            data = AllocateBlock(newCapacity);
            capacity = newCapacity;
            return nullptr;
        }
        // A full one-element array jumps to 8 slots; otherwise capacity doubles, for example 32 to
        // 64.
        int32_t newCapacity = (count == 1) ? 8 : capacity * 2;
        if (count + 1 > newCapacity)
        {
            newCapacity = count + 1;
        }
        if (newCapacity == capacity)
        {
            return nullptr;
        }
        int32_t blockSize = newCapacity > count ? newCapacity : count;
        T* block = AllocateBlock(blockSize);
        for (int32_t i = 0; i < count; ++i)
        {
            block[i] = data[i];
        }
        T* old = data;
        data = block;
        capacity = blockSize;
        return old;
    }

    void Add(const T& value)
    {
        // The old block outlives the assignment because value may refer to an element inside it,
        // as in a.Add(a[0]).
        T* old = count >= capacity ? Grow() : nullptr;
        data[count] = value;
        ++count;
        if (old != nullptr)
        {
            FreeBlock(old);
        }
    }

    // Storage of exactly max(n, count) elements.
    void SetCapacity(int32_t n)
    {
        if (n == capacity)
        {
            return;
        }
        if (n < count)
        {
            n = count;
        }
        T* block = n > 0 ? AllocateBlock(n) : nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            block[i] = data[i];
        }
        FreeBlock(data);
        data = block;
        capacity = n;
    }

    void Insert(int32_t index, const T& value)
    {
        T* old = count >= capacity ? Grow() : nullptr;
        // Runs from the end down so that each element is copied up before its slot is overwritten.
        for (int32_t i = count; i > index; --i)
        {
            data[i] = data[i - 1];
        }
        data[index] = value;
        ++count;
        if (old != nullptr)
        {
            FreeBlock(old);
        }
    }

    void RemoveAt(int32_t index)
    {
        if (count == 0)
        {
            return;
        }
        for (int32_t i = index; i < count - 1; ++i)
        {
            data[i] = data[i + 1];
        }
        --count;
        // With capacity 32, the removal that leaves 8 elements halves the block to 16. Emptying
        // the array keeps its block, since count must be at least 1.
        if (shrinkOnRemove && count >= 1 && count <= capacity / 4 && data != nullptr)
        {
            SetCapacity(capacity / 2);
        }
    }

    // On an empty array this passes -1, which RemoveAt ignores because it tests count first.
    void RemoveLast() { RemoveAt(count - 1); }

    void CopyFrom(const Array& other)
    {
        if (capacity < other.capacity)
        {
            // The old elements are dropped without being saved, since all of them are about to be
            // replaced.
            FreeBlock(data);
            data = AllocateBlock(other.capacity);
            capacity = other.capacity;
        }
        count = other.count;
        for (int32_t i = 0; i < count; ++i)
        {
            data[i] = other.data[i];
        }
    }

    // Keeps the storage and its elements for reuse.
    void Empty() { count = 0; }

    void Free()
    {
        FreeBlock(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }

    int IndexOf(const T& value) const
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (data[i] == value)
            {
                return i;
            }
        }
        return -1;
    }

private:
    static T* AllocateBlock(int32_t n)
    {
        // Plain new T[n] would leave such types uninitialised, so the block is zeroed by hand;
        // other types are value-initialised below.
        if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>)
        {
            T* block = new T[n];
            memset((void*)block, 0, sizeof(T) * (size_t)n);
            return block;
        }
        else
        {
            return new T[n]();
        }
    }
    static void FreeBlock(T* block) { delete[] block; }
};

// Storage, growth and release all come from the base; Assign reuses the present block when its
// capacity suffices.
class StringArray : public Array<String>
{
public:
    void Assign(const StringArray& other) { CopyFrom(other); }
};
