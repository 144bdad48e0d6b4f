// The on-screen message console of the framework core.
#include "framework/OnScreenConsole.h"

#include <cstdarg>
#include <cstdio>

#include "cv/Font.h"
#include "framework/FrameworkApi.h"

namespace
{
// Keeps short notices in a list, draws them centred in the upper part of the display and drops
// them when their time is up. Initialize comes first: until then AddLine, Update and Draw do
// nothing. Printf formats into AddLine, Update deletes expired lines, and Draw fades those about
// to expire. The console owns its lines, and outside the destructor the list is touched only
// between Lock and Unlock. Times are whole milliseconds from the engine clock, or 0 without one.
int Now()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr && api->GetTime != nullptr ? (int)api->GetTime() : 0;
}
} // namespace

// Takes no lock, so no other thread may still be using the console at this point.
OnScreenConsole::~OnScreenConsole()
{
    for (OnScreenConsoleLine* line : lines)
    {
        delete line;
    }
    lines.Free();
}

// Can be called again, as a mutex already held is kept. Without threading support the console
// still works, with Lock and Unlock doing nothing.
void OnScreenConsole::Initialize()
{
    cv_api_t* api = Framework_GetEngineApi();
    cv_threading_api_t* threading = api != nullptr ? api->threading : nullptr;
    if (mutex == nullptr && threading != nullptr && threading->GetMutex != nullptr)
    {
        mutex = threading->GetMutex("EB_Console");
    }
    initialised = true;
}

void OnScreenConsole::Lock() const
{
    if (mutex != nullptr)
    {
        // The API pointers need no test: a mutex exists only if Initialize got it through them.
        Framework_GetEngineApi()->threading->LockMutex(mutex);
    }
}

void OnScreenConsole::Unlock() const
{
    if (mutex != nullptr)
    {
        Framework_GetEngineApi()->threading->UnlockMutex(mutex);
    }
}

// The returned line still belongs to the console. Update or Clear deletes it, so the pointer must
// not be kept beyond that.
OnScreenConsoleLine* OnScreenConsole::AddLine(int level, const char* text, float seconds)
{
    if (!initialised)
    {
        return nullptr;
    }
    // Made and logged before the lock: only the array needs guarding.
    OnScreenConsoleLine* line = new OnScreenConsoleLine();
    line->level = level;
    line->text.Assign(text != nullptr ? text : "");
    line->created = Now();
    line->duration = (int)(seconds * 1000.0f);
    cv_api_t* api = Framework_GetEngineApi();
    // A line without a positive duration is not logged, and the next Update removes it.
    if (line->duration > 0 && api != nullptr && api->Log != nullptr)
    {
        api->Log(level, "%s", line->text.CStr());
    }
    Lock();
    lines.Add(line);
    Unlock();
    return line;
}

void OnScreenConsole::Printf(int level, const char* format, ...)
{
    if (format == nullptr)
    {
        return;
    }
    // Longer messages are cut to 2047 characters plus the terminator.
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AddLine(level, text, 2.0f);
}

void OnScreenConsole::Update(float)
{
    if (!initialised)
    {
        return;
    }
    const int now = Now();
    Lock();
    for (int i = 0; i < lines.Count();)
    {
        OnScreenConsoleLine* line = lines[i];
        if (now >= line->created + line->duration)
        {
            delete line;
            // The index stays put after a removal, so the line that moves into this slot is
            // checked too.
            lines.RemoveAt(i);
        }
        else
        {
            ++i;
        }
    }
    Unlock();
}

float OnScreenConsole::GetLineAlpha(const OnScreenConsoleLine& line, int now)
{
    // Fades over the last 250 ms, 0.004 being 1/250. A line created at 1000 for 2000 ms starts
    // fading at 2750, has alpha 0.5 at 2875 and reaches 0 at 3000.
    const int fadeStart = line.created + line.duration - 250;
    if (line.duration >= 1 && now > fadeStart)
    {
        return 1.0f - (float)(now - fadeStart) * 0.004f;
    }
    return 1.0f;
}

void OnScreenConsole::Draw()
{
    cv_api_t* api = Framework_GetEngineApi();
    cv_graphics_api_t* graphics = api != nullptr ? api->graphics : nullptr;
    // GetLineCount takes and releases the lock itself, so this test has to stay outside the locked
    // part below.
    if (!initialised || graphics == nullptr || graphics->GetFont == nullptr ||
        graphics->DrawText == nullptr || graphics->GetTextHeight == nullptr || GetLineCount() == 0)
    {
        return;
    }
    // The font is requested once, even if that fails; with no font the loop below draws nothing.
    if (!fontRequested)
    {
        fontRequested = true;
        font = graphics->GetFont("editor/ui/fonts/small.qfn");
    }
    const int now = Now();
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t noAlign = 0;
    graphics->SetTextTransform(&one, &one, &zero);
    graphics->SetTextAlign(&noAlign);
    graphics->SetAlpha(&one);
    graphics->SetColor(&one, &one, &one);
    graphics->SetBlendMode(1);

    cv_program_t* program = Framework_GetProgram();
    const int displayWidth = program != nullptr ? program->parameters.width : 0;
    const float x = (float)(displayWidth / 2);
    float y = NoticesTop(program != nullptr ? program->parameters.height : 0);
    const int32_t centred = 8;
    const float wrap = 0.8f * (float)displayWidth;
    graphics->SetTextAlign(&centred);
    graphics->SetTextWrapWidth(&wrap);
    graphics->SetTextTransform(&one, &one, &zero);

    Lock();
    for (int i = 0; i < lines.Count() && font != nullptr; ++i)
    {
        const OnScreenConsoleLine* line = lines[i];
        const float h = graphics->GetTextHeight(font, "%s", line->text.CStr());
        // Level 1 loses its blue and shows yellow; the other levels are white.
        const float blue = line->level == 1 ? 0.0f : 1.0f;
        const float alpha = GetLineAlpha(*line, now);
        // A dark band under each notice keeps it readable over any screen (the editors' stages, say).
        if (graphics->DrawRect != nullptr && graphics->GetTextWidth != nullptr)
        {
            float width = graphics->GetTextWidth(font, "%s", line->text.CStr());
            // Wrapped text is no wider than the wrap width, so the band is held to that as well.
            width = width < wrap ? width : wrap;
            const float pad = 6.0f;
            const float left = x - width * 0.5f - pad;
            const float top = y - pad * 0.5f;
            const float bandWidth = width + 2.0f * pad;
            const float bandHeight = h + pad;
            const float bandAlpha = 0.75f * alpha;
            graphics->SetColor(&zero, &zero, &zero);
            graphics->SetAlpha(&bandAlpha);
            // The band goes before the text so that it lies beneath it. Colour and alpha are then
            // set anew for the text.
            graphics->DrawRect(&left, &top, &bandWidth, &bandHeight);
        }
        graphics->SetColor(&one, &one, &blue);
        graphics->SetAlpha(&alpha);
        graphics->DrawText(font, &x, &y, "%s", line->text.CStr());
        // Moves down by the text height plus a tenth of the font's line height, cut to whole
        // pixels: 20 + 1.6 gives 21.
        y += (float)(int)(h + (float)font->line_height * 0.1f);
    }
    Unlock();
    graphics->SetTextAlign(&noAlign);
}

// Starts 15% down the display, in whole pixels: a height of 720 gives 108.
float OnScreenConsole::NoticesTop(int displayHeight)
{
    return (float)(int)(0.15f * (float)displayHeight);
}

void OnScreenConsole::Clear()
{
    Lock();
    for (OnScreenConsoleLine* line : lines)
    {
        delete line;
    }
    lines.Free();
    Unlock();
}

int OnScreenConsole::GetLineCount() const
{
    Lock();
    const int count = lines.Count();
    Unlock();
    return count;
}

// Returns a copy made under the lock, so it stays valid when the line expires. An index out of
// range gives an empty string.
String OnScreenConsole::GetLineText(int index) const
{
    Lock();
    String text = index >= 0 && index < lines.Count() ? lines[index]->text : String();
    Unlock();
    return text;
}

// With a null copy this only tells whether the index exists. Lines can expire between two calls,
// so an index may since refer to another line.
bool OnScreenConsole::GetLine(int index, OnScreenConsoleLine* copy) const
{
    Lock();
    const bool found = index >= 0 && index < lines.Count();
    if (found && copy != nullptr)
    {
        *copy = *lines[index];
    }
    Unlock();
    return found;
}
