// Helpers of the platform tests: a recording input sink, captured log lines, temporary folders, PNG reading.
#pragma once

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv/PlatformInput.h"
#include "cv/PlatformLinux.h"

// One call the shell made on its input sink.
struct SinkCall
{
    enum Kind
    {
        kTouch,
        kProcess,
        kPost,
        kKeyStateChange,
        kSetKeyState,
        kSetAxis,
    } kind;
    cv_event_t event;
    int index;
    bool pressed;
    uint32_t state;
    float value;
};

// Records every call; keeps a key table so that key state changes behave as the engine's do.
struct RecordingSink
{
    std::vector<SinkCall> calls;
    uint32_t keys[2048] = {};
    cv_platform_input_sink_t sink;

    RecordingSink()
    {
        sink.user = this;
        sink.PostTouchEvent = [](void* user, const cv_event_t* event)
        { static_cast<RecordingSink*>(user)->AddEvent(SinkCall::kTouch, event); };
        sink.ProcessInputEvent = [](void* user, cv_event_t* event)
        {
            static_cast<RecordingSink*>(user)->AddEvent(SinkCall::kProcess, event);
            return 0;
        };
        sink.PostInputEvent = [](void* user, const cv_event_t* event)
        { static_cast<RecordingSink*>(user)->AddEvent(SinkCall::kPost, event); };
        sink.PostKeyStateChange = [](void* user, int index, bool pressed)
        {
            RecordingSink* self = static_cast<RecordingSink*>(user);
            SinkCall call = {};
            call.kind = SinkCall::kKeyStateChange;
            call.index = index;
            call.pressed = pressed;
            // Only a change of state posts an event, as in the engine.
            bool held = index > 0 && index < 2048 && self->keys[index] != 0;
            if (pressed != held)
            {
                self->calls.push_back(call);
            }
        };
        sink.SetKeyState = [](void* user, int index, uint32_t state)
        {
            RecordingSink* self = static_cast<RecordingSink*>(user);
            SinkCall call = {};
            call.kind = SinkCall::kSetKeyState;
            call.index = index;
            call.state = state;
            self->calls.push_back(call);
            if (index > 0 && index < 2048)
            {
                self->keys[index] = state;
            }
        };
        sink.SetAxisValue = [](void* user, int index, float value)
        {
            SinkCall call = {};
            call.kind = SinkCall::kSetAxis;
            call.index = index;
            call.value = value;
            static_cast<RecordingSink*>(user)->calls.push_back(call);
        };
    }

    void AddEvent(SinkCall::Kind kind, const cv_event_t* event)
    {
        SinkCall call = {};
        call.kind = kind;
        call.event = *event;
        calls.push_back(call);
    }

    std::vector<SinkCall> OfKind(SinkCall::Kind kind) const
    {
        std::vector<SinkCall> out;
        for (const SinkCall& call : calls)
        {
            if (call.kind == kind)
            {
                out.push_back(call);
            }
        }
        return out;
    }

    // The last axis value written for an index, or NaN.
    float Axis(int index) const
    {
        float value = __builtin_nanf("");
        for (const SinkCall& call : calls)
        {
            if (call.kind == SinkCall::kSetAxis && call.index == index)
            {
                value = call.value;
            }
        }
        return value;
    }
};

// Captures the shell's log lines while alive.
struct LogCapture
{
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    LogCapture()
    {
        Lines().clear();
        CVI_PlatformSetLogFunction([](int, const char* text) { Lines().push_back(text); });
    }
    ~LogCapture() { CVI_PlatformSetLogFunction(nullptr); }
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : Lines())
        {
            if (line.find(text) != std::string::npos)
            {
                ++count;
            }
        }
        return count;
    }
};

// A fresh folder under the system's temporary folder, removed with its contents at the end.
struct TempDir
{
    std::string path;
    TempDir()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_platform_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        path = made != nullptr ? made : "";
    }
    ~TempDir()
    {
        if (!path.empty())
        {
            std::string command = "rm -rf '" + path + "'";
            if (system(command.c_str()) != 0)
            {
                // Nothing to do: the folder is left behind.
            }
        }
    }
    std::string File(const char* name) const { return path + "/" + name; }
};

// Reads a PNG as RGBA8 with libpng; false when it is not one.
inline bool ReadPNG(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}
