// The root function table and its module sub-tables: filled once at pre-initialisation, read-only after
// (the graphics sub-table is refilled when the renderer implementation is created).
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "ApiStub.h"
#include "cv/Console.h"
#include "cv/Core.h"
#include "cv/Clock.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "cv/Threading.h"
#include "cv/File.h"
#include "cv/Display.h"
#include "cv/ProgramConfig.h"
#include "cv/Http.h"

namespace
{
// Builds the function tables through which callers reach the engine, on a stub-first scheme.
// CVI_InitializeApi points the file, threading and most core slots at real functions, gives
// modules such as audio and cloud logging stubs, and ends by running the registered fillers, which
// overwrite the slots they implement. Graphics has a pass of its own, CVI_InitializeGraphicsApi,
// with one separate filler, so it can be repeated alone. Fillers must therefore be registered
// before the pass that should use them. A call to a slot that still holds a stub ends in
// CVI_ReportUnavailableSlot, which warns once per name.
cv_api_t s_api;
// The root table holds only pointers to these static sub-tables. A caller that keeps api->audio
// therefore sees slots replaced later, whereas one that copied a function pointer out of a slot
// keeps calling the old target.
cv_achievements_api_t s_achievements;
cv_audio_api_t s_audio;
cv_cloud_api_t s_cloud;
cv_file_api_t s_file;
cv_graphics_api_t s_graphics;
cv_leaderboards_api_t s_leaderboards;
cv_notification_api_t s_notification;
cv_social_api_t s_social;
cv_statistic_api_t s_statistic;
cv_threading_api_t s_threading;
cv_ugc_api_t s_ugc;

// Null means that no graphics layer has registered; the graphics pass then leaves its stubs in
// place.
cv_graphics_api_filler_t s_graphicsFiller = nullptr;
// Entries 0 to s_fillerCount - 1 are non-null, distinct and in registration order, which is also
// the order they run in. The size must match the literal 16 tested in CVI_AddApiFiller.
cv_api_filler_t s_fillers[16];
int s_fillerCount = 0;

// Guards s_unavailableReported only, since stubs can be called from several threads. The filler
// fields above have no lock, so registering and filling must not overlap on different threads.
std::mutex s_unavailableLock;
// Created by the first report, so a stub called during static initialisation does not depend on a
// global set having been constructed already.
std::set<std::string>* s_unavailableReported = nullptr;

// Unlike a CV_STUB slot, the Reserved functions answer without logging. They take no arguments,
// and the assignment compiles only where the slot has exactly this function type.
int ReservedZero()
{
    return 0;
}
void ReservedNothing() {}
// Returns a matrix whose elements are all zero, not an identity: multiplying by it gives zero.
Matrix4 ReservedMatrix()
{
    Matrix4 zero;
    // The size is taken from the member m itself, so the fill follows the matrix if its element
    // type or dimensions change. This relies on m being an array; for a pointer, sizeof would give
    // only the pointer's size.
    std::memset(zero.m, 0, sizeof(zero.m));
    return zero;
}
} // namespace

// Called by the stub bodies that CV_STUB generates, with the slot's name as text. The name must
// not be null, because a std::string is built from it. Names are compared by content, so two slots
// given the same text would share a single warning.
void CVI_ReportUnavailableSlot(const char* name)
{
    {
        // The lock covers both the creation of the set and the insert. Without it, two threads
        // making their first report together could each create a set, or change the same one at
        // once.
        std::lock_guard<std::mutex> guard(s_unavailableLock);
        if (s_unavailableReported == nullptr)
        {
            // Never freed: slots may be called from static destructors at exit.
            s_unavailableReported = new std::set<std::string>();
        }
        // insert returns false in second when the name is already present. Three calls to the
        // cloud IsAvailable stub insert "CV_Cloud_IsAvailable" once: the first goes on to the log,
        // the second and third return here.
        if (!s_unavailableReported->insert(name).second)
        {
            return;
        }
    }
    // Logged after the inner block has released the lock. std::mutex is not recursive, so if
    // logging led back into a stub on this thread while the lock was held, the thread would block
    // on itself. It also keeps this lock from being held while the log takes its own.
    CV_Core_Log(CV_LOG_WARNING, "%s: not available.", name);
}

// Hands out the address of the one static root table, so the pointer stays the same throughout the
// run. Fetching it fills nothing: the slots are usable only after CVI_InitializeApi has been run
// on it.
cv_api_t* CVI_GetApi()
{
    return &s_api;
}

// Keeps one filler: a second call replaces the first, and null removes it. Nothing is written to
// the table here, so a filler set after the graphics pass takes effect only when
// CVI_InitializeGraphicsApi runs again.
void CVI_SetGraphicsApiFiller(cv_graphics_api_filler_t filler)
{
    s_graphicsFiller = filler;
}

// Adds a filler for the end of CVI_InitializeApi. Null, repeated and surplus fillers are dropped
// without a message, so registering A, B, A leaves two entries, run as A then B. One added after
// that function has finished waits for its next run.
void CVI_AddApiFiller(cv_api_filler_t filler)
{
    // With 16 entries stored, the next index would be 16, one past the last element of s_fillers,
    // so the list is left as it is.
    if (filler == nullptr || s_fillerCount >= 16)
    {
        return;
    }
    for (int i = 0; i < s_fillerCount; ++i)
    {
        // Fillers are compared by function address, so a layer whose set-up runs twice is still
        // registered once.
        if (s_fillers[i] == filler)
        {
            return;
        }
    }
    // The old count is the index and is then raised: with two fillers stored, the new one goes to
    // s_fillers[2] and the count becomes 3.
    s_fillers[s_fillerCount++] = filler;
}

// Resets the whole graphics sub-table to placeholders, then lets the graphics filler replace what
// it implements. It can be run again by itself, but does not run the list in s_fillers: anything
// one of those wrote into a graphics slot is overwritten by such a repeat. During the repeat,
// slots briefly hold stubs again, so no other thread should be calling through them.
void CVI_InitializeGraphicsApi(cv_api_t* api)
{
    if (api == nullptr)
    {
        return;
    }
    // The number in a Reserved name is its zero-based place in this run of assignments: Reserved0
    // to Reserved4 come first, the three Clear slots take 5 to 7, and Reserved8 follows. Keeping
    // the run in this order makes a forgotten slot easy to spot.
    s_graphics.Reserved0 = ReservedZero;
    s_graphics.Reserved1 = ReservedNothing;
    s_graphics.Reserved2 = ReservedNothing;
    s_graphics.Reserved3 = ReservedNothing;
    s_graphics.Reserved4 = ReservedZero;
    // CV_STUB reads the function type from the slot and generates a matching body, so a changed
    // signature needs no edit here. The string is part of the generated type, which gives each
    // differently named slot its own function. It is only the text shown in the warning and need
    // not match the slot's name, as here.
    CV_STUB(s_graphics, ClearDepth, "HighLevelRenderer::ClearDepth");
    CV_STUB(s_graphics, ClearRGB, "CV_Graphics_ClearRGB");
    CV_STUB(s_graphics, ClearRGBA, "CV_Graphics_ClearRGBA");
    s_graphics.Reserved8 = ReservedZero;
    CV_STUB(s_graphics, CreateBitmap, "CV_Graphics_CreateBitmap");
    CV_STUB(s_graphics, CopyBitmapRenderTargetDataToPixels, "CV_Graphics_CopyBitmapRenderTargetDataToPixels");
    CV_STUB(s_graphics, CreateIndexBuffer, "CV_Graphics_CreateIndexBuffer");
    CV_STUB(s_graphics, CreateVertexBuffer, "CV_Graphics_CreateVertexBuffer");
    CV_STUB(s_graphics, ResetRenderStateCache, "CV_Graphics_ResetRenderStateCache");
    CV_STUB(s_graphics, DrawBitmap, "CV_Graphics_DrawBitmap");
    CV_STUB(s_graphics, DrawBitmapQuad, "CV_Graphics_DrawBitmapQuad");
    CV_STUB(s_graphics, DrawBitmapLine, "CV_Graphics_DrawBitmapLine");
    CV_STUB(s_graphics, DrawBitmapRS, "CV_Graphics_DrawBitmapRS");
    CV_STUB(s_graphics, DrawLine, "CV_Graphics_DrawLine");
    CV_STUB(s_graphics, DrawLineVertices, "CV_Graphics_DrawLineVertices");
    CV_STUB(s_graphics, DrawRect, "CV_Graphics_DrawRect");
    CV_STUB(s_graphics, DrawBitmapSection, "CV_Graphics_DrawBitmapSection");
    CV_STUB(s_graphics, DrawText, "CV_Graphics_DrawText");
    CV_STUB(s_graphics, DrawTriangles, "CV_Graphics_DrawTriangles");
    CV_STUB(s_graphics, DrawVertexBuffer, "CV_Graphics_DrawVertexBuffer");
    CV_STUB(s_graphics, DrawTrianglesWithVertexFormat, "CV_Graphics_DrawTrianglesWithVertexFormat");
    CV_STUB(s_graphics, DrawVertexBufferEx, "CV_Graphics_DrawVertexBufferEx");
    CV_STUB(s_graphics, DrawVertexBufferRange, "CV_Graphics_DrawVertexBufferRange");
    s_graphics.Reserved28 = ReservedNothing;
    s_graphics.Reserved29 = ReservedNothing;
    s_graphics.Reserved30 = ReservedNothing;
    CV_STUB(s_graphics, DestroyIndexBuffer, "CV_Graphics_DestroyIndexBuffer");
    CV_STUB(s_graphics, DestroyVertexBuffer, "CV_Graphics_DestroyVertexBuffer");
    CV_STUB(s_graphics, GetAlpha, "CV_Graphics_GetAlpha");
    CV_STUB(s_graphics, GetBitmap, "CV_Graphics_GetBitmap");
    CV_STUB(s_graphics, GetBitmapFromHandle, "CV_Graphics_GetBitmapFromHandle");
    CV_STUB(s_graphics, GetBitmapWithCacheMode, "CV_Graphics_GetBitmapWithCacheMode");
    CV_STUB(s_graphics, GetBlendMode, "CV_Graphics_GetBlendMode");
    CV_STUB(s_graphics, GetColor, "CV_Graphics_GetColor");
    CV_STUB(s_graphics, GetDepth, "CV_Graphics_GetDepth");
    // This reserved slot logs when called, while the other reserved graphics slots are silent.
    CV_STUB(s_graphics, Reserved40, "CV_Graphics_Reserved40");
    CV_STUB(s_graphics, GetRendererCapabilityBits, "CV_Graphics_GetRendererCapabilityBits");
    CV_STUB(s_graphics, GetFont, "CV_Graphics_GetFont");
    CV_STUB(s_graphics, GetMaximumTextureSize, "CV_Graphics_GetMaximumTextureSize");
    CV_STUB(s_graphics, GetBitmapHandleCount, "CV_Graphics_GetBitmapHandleCount");
    CV_STUB(s_graphics, GetTextureFilter, "CV_Graphics_GetTextureFilter");
    CV_STUB(s_graphics, IsRenderStateEnabled, "CV_Graphics_IsRenderStateEnabled");
    // Needs its own function because the slot returns a Matrix4 by value, which neither
    // ReservedZero nor ReservedNothing can supply.
    s_graphics.Reserved47 = ReservedMatrix;
    CV_STUB(s_graphics, GetRenderStateValue, "CV_Graphics_GetRenderStateValue");
    CV_STUB(s_graphics, GetShader, "CV_Graphics_GetShader");
    CV_STUB(s_graphics, GetShaderConstant, "CV_Graphics_GetShaderConstant");
    CV_STUB(s_graphics, GetShaderConstantIndex, "CV_Graphics_GetShaderConstantIndex");
    CV_STUB(s_graphics, GetShaderPixelConstant, "CV_Graphics_GetShaderPixelConstant");
    CV_STUB(s_graphics, GetShaderPixelConstantIndex, "CV_Graphics_GetShaderPixelConstantIndex");
    CV_STUB(s_graphics, GetShaderTags, "CV_Graphics_GetShaderTags");
    CV_STUB(s_graphics, GetShaderUserValue, "CV_Graphics_GetShaderUserValue");
    CV_STUB(s_graphics, GetShaderVertexConstant, "CV_Graphics_GetShaderVertexConstant");
    CV_STUB(s_graphics, GetShaderVertexConstantIndex, "CV_Graphics_GetShaderVertexConstantIndex");
    CV_STUB(s_graphics, GetSupportedDisplayModes, "CV_Graphics_GetSupportedDisplayModes");
    CV_STUB(s_graphics, GetTextAlign, "CV_Graphics_GetTextAlign");
    CV_STUB(s_graphics, GetTextHeight, "CV_Graphics_GetTextHeight");
    CV_STUB(s_graphics, GetTextSize, "CV_Graphics_GetTextSize");
    CV_STUB(s_graphics, GetShaderTextureIndex, "CV_Graphics_GetShaderTextureIndex");
    CV_STUB(s_graphics, GetTextWidth, "CV_Graphics_GetTextWidth");
    CV_STUB(s_graphics, GetViewportSize, "CV_Graphics_GetViewportSize");
    CV_STUB(s_graphics, GetViewPosition, "CV_Graphics_GetViewPosition");
    CV_STUB(s_graphics, IncreaseBitmapReferenceCount, "CV_Graphics_IncreaseBitmapReferenceCount");
    s_graphics.Reserved67 = ReservedZero;
    CV_STUB(s_graphics, IsShaderReady, "CV_Graphics_IsShaderReady");
    CV_STUB(s_graphics, IsFormatSupported, "CV_Graphics_IsFormatSupported");
    CV_STUB(s_graphics, LoadBitmap, "CV_Graphics_LoadBitmap");
    CV_STUB(s_graphics, LoadFont, "CV_Graphics_LoadFont");
    CV_STUB(s_graphics, LockIndexBuffer, "CV_Graphics_LockIndexBuffer");
    CV_STUB(s_graphics, LockVertexBuffer, "CV_Graphics_LockVertexBuffer");
    CV_STUB(s_graphics, PeekProjectionTransform, "CV_Graphics_PeekProjectionTransform");
    CV_STUB(s_graphics, PeekRenderTarget, "CV_Graphics_PeekRenderTarget");
    CV_STUB(s_graphics, PeekViewTransform, "CV_Graphics_PeekViewTransform");
    CV_STUB(s_graphics, PeekWorldTransform, "CV_Graphics_PeekWorldTransform");
    CV_STUB(s_graphics, PopProjectionTransform, "HighLevelRenderer::PopProjectionTransform");
    CV_STUB(s_graphics, PopRenderTargets, "HighLevelRenderer::PopRenderTargets");
    CV_STUB(s_graphics, PopScissorRectangle, "HighLevelRenderer::PopScissorRectangle");
    CV_STUB(s_graphics, PopShader, "HighLevelRenderer::PopShader");
    CV_STUB(s_graphics, PopViewTransform, "HighLevelRenderer::PopViewTransform");
    CV_STUB(s_graphics, PopWorldTransform, "HighLevelRenderer::PopWorldTransform");
    CV_STUB(s_graphics, PushProjectionTransform, "HighLevelRenderer::PushProjectionTransform");
    CV_STUB(s_graphics, PushRenderTarget, "CV_Graphics_PushRenderTarget");
    CV_STUB(s_graphics, PushRenderTargets, "CV_Graphics_PushRenderTargets");
    CV_STUB(s_graphics, PushRenderTargetEx, "CV_Graphics_PushRenderTargetEx");
    CV_STUB(s_graphics, PushScissorRectangle, "CV_Graphics_PushScissorRectangle");
    CV_STUB(s_graphics, PushShader, "HighLevelRenderer::PushShader");
    CV_STUB(s_graphics, PushViewTransform, "HighLevelRenderer::PushViewTransform");
    CV_STUB(s_graphics, PushWorldTransform, "HighLevelRenderer::PushWorldTransform");
    CV_STUB(s_graphics, RefreshBitmap, "CV_Graphics_RefreshBitmap");
    CV_STUB(s_graphics, RefreshFont, "CV_Graphics_RefreshFont");
    CV_STUB(s_graphics, ReleaseBitmap, "CV_Graphics_ReleaseBitmap");
    CV_STUB(s_graphics, ReleaseFont, "CV_Graphics_ReleaseFont");
    CV_STUB(s_graphics, RefreshShader, "CV_Graphics_RefreshShader");
    CV_STUB(s_graphics, RemoveBitmapHandle, "CV_Graphics_RemoveBitmapHandle");
    CV_STUB(s_graphics, ResizeBitmap, "CV_Graphics_ResizeBitmap");
    CV_STUB(s_graphics, SaveBitmap, "CV_Graphics_SaveBitmap");
    CV_STUB(s_graphics, SaveFont, "CV_Graphics_SaveFont");
    s_graphics.Reserved101 = ReservedNothing;
    CV_STUB(s_graphics, SetAlpha, "CV_Graphics_SetAlpha");
    CV_STUB(s_graphics, SetBitmapCacheMode, "CV_Graphics_SetBitmapCacheMode");
    CV_STUB(s_graphics, SetBitmapFrame, "CV_Graphics_SetBitmapFrame");
    CV_STUB(s_graphics, SetBlendMode, "CV_Graphics_SetBlendMode");
    CV_STUB(s_graphics, SetColor, "CV_Graphics_SetColor");
    CV_STUB(s_graphics, SetColorRGBA, "CV_Graphics_SetColorRGBA");
    CV_STUB(s_graphics, SetDepth, "CV_Graphics_SetDepth");
    CV_STUB(s_graphics, SetProjectionDepthRange, "CV_Graphics_SetProjectionDepthRange");
    CV_STUB(s_graphics, SetTextShader, "CV_Graphics_SetTextShader");
    s_graphics.Reserved111 = ReservedNothing;
    CV_STUB(s_graphics, SetTextureFilter, "CV_Graphics_SetTextureFilter");
    CV_STUB(s_graphics, SetSwapInterval, "CV_Graphics_SetSwapInterval");
    s_graphics.Reserved114 = ReservedZero;
    CV_STUB(s_graphics, SetRenderStateEnabled, "CV_Graphics_SetRenderStateEnabled");
    s_graphics.Reserved116 = ReservedNothing;
    CV_STUB(s_graphics, SetRenderStateValue, "CV_Graphics_SetRenderStateValue");
    CV_STUB(s_graphics, SetBitmapSourceRectangle, "CV_Graphics_SetBitmapSourceRectangle");
    CV_STUB(s_graphics, SetScissorRectangle, "CV_Graphics_SetScissorRectangle");
    CV_STUB(s_graphics, SetShader, "CV_Graphics_SetShader");
    CV_STUB(s_graphics, SetShaderConstant, "CV_Graphics_SetShaderConstant");
    CV_STUB(s_graphics, SetShaderPixelConstant, "CV_Graphics_SetShaderPixelConstant");
    CV_STUB(s_graphics, SetShaderVertexConstant, "CV_Graphics_SetShaderVertexConstant");
    CV_STUB(s_graphics, SetTextureAddressMode, "CV_Graphics_SetTextureAddressMode");
    CV_STUB(s_graphics, SetTextureUnitFilter, "CV_Graphics_SetTextureUnitFilter");
    CV_STUB(s_graphics, SetTextAlign, "CV_Graphics_SetTextAlign");
    CV_STUB(s_graphics, SetTextCharacterSpacing, "CV_Graphics_SetTextCharacterSpacing");
    CV_STUB(s_graphics, GetFontGlyph, "CV_Graphics_GetFontGlyph");
    CV_STUB(s_graphics, SetTextWrapWidth, "CV_Graphics_SetTextWrapWidth");
    CV_STUB(s_graphics, SetTextFixedWidth, "CV_Graphics_SetTextFixedWidth");
    CV_STUB(s_graphics, SetTextTransform, "CV_Graphics_SetTextTransform");
    CV_STUB(s_graphics, SetTextLineSpacing, "CV_Graphics_SetTextLineSpacing");
    CV_STUB(s_graphics, SetTextMarkupDisabled, "CV_Graphics_SetTextMarkupDisabled");
    CV_STUB(s_graphics, FontHasGlyphsForText, "CV_Graphics_FontHasGlyphsForText");
    CV_STUB(s_graphics, SetTextureBitmap, "CV_Graphics_SetTextureBitmap");
    CV_STUB(s_graphics, ShaderHasTag, "CV_Graphics_ShaderHasTag");
    CV_STUB(s_graphics, FlushBatch, "CV_Graphics_FlushBatch");
    CV_STUB(s_graphics, UnlockIndexBuffer, "CV_Graphics_UnlockIndexBuffer");
    CV_STUB(s_graphics, UnlockVertexBuffer, "CV_Graphics_UnlockVertexBuffer");
    // Has to come after the stubs, or they would overwrite the real functions. If the filler sets
    // DrawBitmap but not GetShader, DrawBitmap reaches the renderer while GetShader still warns
    // and returns its neutral value.
    if (s_graphicsFiller != nullptr)
    {
        s_graphicsFiller(&s_graphics);
    }
    // Linked only after the filler has run, so on a first pass the root table never points at a
    // half-filled graphics table. The filler gets the sub-table directly and does not need this
    // pointer. Later passes store the same address again.
    api->graphics = &s_graphics;
}

// Fills the given root table and the static sub-tables behind it. Null leaves everything
// untouched. Running it again first puts the stubs back and then repeats the fillers. Two
// different root tables would still share the same sub-tables, since those are not created per
// call.
void CVI_InitializeApi(cv_api_t* api)
{
    if (api == nullptr)
    {
        return;
    }
    // Until a filler replaces it, a stub returns the value-initialised result of its slot's type:
    // null for a pointer, false for a bool, 0 for an integer. Callers thus get an answer that
    // reads as "nothing there" instead of jumping through a null pointer.
    CV_STUB(s_achievements, UnlockAchievement, "CV_Achievements_UnlockAchievement");
    CV_STUB(s_achievements, SetAchievementProgress, "CV_Achievements_SetAchievementProgress");
    CV_STUB(s_achievements, IsNativeViewSupported, "CV_Achievements_IsNativeViewSupported");
    CV_STUB(s_achievements, ShowNativeView, "CV_Achievements_ShowNativeView");
    CV_STUB(s_achievements, Reserved4, "CV_Achievements_Reserved4");
    CV_STUB(s_achievements, Reserved5, "CV_Achievements_Reserved5");
    api->achievements = &s_achievements;

    // The audio slots are all stubs at this point, so sound depends on a filler writing through
    // api->audio at the end of this function.
    CV_STUB(s_audio, GetChannelSound, "CV_Audio_GetChannelSound");
    CV_STUB(s_audio, GetCurrentMusic, "CV_Audio_GetCurrentMusic");
    CV_STUB(s_audio, GetSound, "CV_Audio_GetSound");
    CV_STUB(s_audio, GetSoundWithCacheMode, "CV_Audio_GetSoundWithCacheMode");
    CV_STUB(s_audio, IncreaseSoundReferenceCount, "CV_Audio_IncreaseSoundReferenceCount");
    CV_STUB(s_audio, IsSoundLoaded, "CV_Audio_IsSoundLoaded");
    CV_STUB(s_audio, IsSoundPlaying, "CV_Audio_IsSoundPlaying");
    CV_STUB(s_audio, LoadSound, "CV_Audio_LoadSound");
    CV_STUB(s_audio, PlayMusic, "CV_Audio_PlayMusic");
    CV_STUB(s_audio, PlaySound, "CV_Audio_PlaySound");
    CV_STUB(s_audio, PlaySoundEx, "CV_Audio_PlaySoundEx");
    CV_STUB(s_audio, ReleaseSound, "CV_Audio_ReleaseSound");
    CV_STUB(s_audio, SetChannelFrequency, "CV_Audio_SetChannelFrequency");
    CV_STUB(s_audio, SetChannelLooping, "CV_Audio_SetChannelLooping");
    CV_STUB(s_audio, SetChannelPan, "CV_Audio_SetChannelPan");
    CV_STUB(s_audio, SetChannelPaused, "CV_Audio_SetChannelPaused");
    CV_STUB(s_audio, SetChannelVolume, "CV_Audio_SetChannelVolume");
    CV_STUB(s_audio, SetMasterVolume, "CV_Audio_SetMasterVolume");
    CV_STUB(s_audio, SetMusicPaused, "CV_Audio_SetMusicPaused");
    CV_STUB(s_audio, SlideChannelVolume, "CV_Audio_SlideChannelVolume");
    CV_STUB(s_audio, SlideMusicVolume, "CV_Audio_SlideMusicVolume");
    CV_STUB(s_audio, SoundFileExists, "CV_Audio_SoundFileExists");
    CV_STUB(s_audio, StopChannel, "CV_Audio_StopChannel");
    CV_STUB(s_audio, StopChannelWithFadeOut, "CV_Audio_StopChannelWithFadeOut");
    CV_STUB(s_audio, StopMusic, "CV_Audio_StopMusic");
    api->audio = &s_audio;

    CV_STUB(s_cloud, IsAvailable, "CV_Cloud_IsAvailable");
    CV_STUB(s_cloud, WriteData, "CV_Cloud_WriteData");
    CV_STUB(s_cloud, ReadData, "CV_Cloud_ReadData");
    CV_STUB(s_cloud, RemoveData, "CV_Cloud_RemoveData");
    api->cloud = &s_cloud;

    // File access is bound directly to its functions, so these slots work without any filler. Such
    // a plain assignment is also checked by the compiler: a function whose signature differs from
    // the slot's does not compile.
    s_file.AddSearchPath = CV_File_AddSearchPath;
    s_file.CloseFile = CV_File_CloseFile;
    s_file.CreateDirectory = CV_File_CreateDirectory;
    s_file.DeleteDirectory = CV_File_DeleteDirectory;
    s_file.DeleteFile = CV_File_DeleteFile;
    s_file.FindFiles = CV_File_FindFiles;
    s_file.FileExists = CV_File_FileExists;
    s_file.FlushFile = CV_File_FlushFile;
    s_file.GetFileInfo = CV_File_GetFileInfo;
    s_file.GetFilePosition = CV_File_GetFilePosition;
    s_file.GetSearchPaths = CV_File_GetSearchPaths;
    s_file.IsPathValid = CV_File_IsPathValid;
    s_file.BeginWriteBatch = CV_File_BeginWriteBatch;
    s_file.OpenFile = CV_File_OpenFile;
    s_file.ReadFile = CV_File_ReadFile;
    s_file.RemoveSearchPath = CV_File_RemoveSearchPath;
    s_file.HasSearchPath = CV_File_HasSearchPath;
    s_file.SeekFile = CV_File_SeekFile;
    s_file.ShowNativeFileSelectDialog = CV_File_ShowNativeFileSelectDialog;
    s_file.CommitWriteBatch = CV_File_CommitWriteBatch;
    s_file.WriteFile = CV_File_WriteFile;
    api->file = &s_file;

    // The graphics filler runs inside this call, when the sub-tables below are not yet linked and
    // the core slots not yet set. It should therefore write only to the graphics table it is given
    // and not rely on the rest of the root table.
    CVI_InitializeGraphicsApi(api);

    // Set to null and not to a stub, so code that reads this member must test it before use.
    api->reserved42 = nullptr;

    CV_STUB(s_leaderboards, SubmitScore, "CV_Leaderboards_SubmitScore");
    CV_STUB(s_leaderboards, RequestScores, "CV_Leaderboards_RequestScores");
    CV_STUB(s_leaderboards, RequestScoresAroundUserRank, "CV_Leaderboards_RequestScoresAroundUserRank");
    CV_STUB(s_leaderboards, IsNativeViewSupported, "CV_Leaderboards_IsNativeViewSupported");
    CV_STUB(s_leaderboards, ShowNativeView, "CV_Leaderboards_ShowNativeView");
    CV_STUB(s_leaderboards, GetPlayerName, "CV_Leaderboards_GetPlayerName");
    CV_STUB(s_leaderboards, GetLoginState, "CV_Leaderboards_GetLoginState");
    CV_STUB(s_leaderboards, Login, "CV_Leaderboards_Login");
    // Unlike most reserved graphics slots, the reserved slots of this module are logging stubs, so
    // a call to one shows up in the log.
    CV_STUB(s_leaderboards, Reserved8, "CV_Leaderboards_Reserved8");
    CV_STUB(s_leaderboards, Reserved9, "CV_Leaderboards_Reserved9");
    CV_STUB(s_leaderboards, GetCategoryCount, "CV_Leaderboards_GetCategoryCount");
    CV_STUB(s_leaderboards, GetCategoryName, "CV_Leaderboards_GetCategoryName");
    CV_STUB(s_leaderboards, GetCategoryIndex, "CV_Leaderboards_GetCategoryIndex");
    CV_STUB(s_leaderboards, IsCategoryAscending, "CV_Leaderboards_IsCategoryAscending");
    CV_STUB(s_leaderboards, GetMaximumScoreCount, "CV_Leaderboards_GetMaximumScoreCount");
    CV_STUB(s_leaderboards, GetCategoryAttribute, "CV_Leaderboards_GetCategoryAttribute");
    api->leaderboards = &s_leaderboards;

    CV_STUB(s_notification, IsAvailable, "CV_Notification_IsAvailable");
    CV_STUB(s_notification, RegisterForNotifications, "CV_Notification_RegisterForNotifications");
    CV_STUB(s_notification, RemoveAllLocalNotifications, "CV_Notification_RemoveAllLocalNotifications");
    CV_STUB(s_notification, SetLocalNotification, "CV_Notification_SetLocalNotification");
    api->notification = &s_notification;

    CV_STUB(s_social, IsAvailable, "CV_Social_IsAvailable");
    CV_STUB(s_social, Login, "CV_Social_Login");
    CV_STUB(s_social, Logout, "CV_Social_Logout");
    CV_STUB(s_social, RequestFriends, "CV_Social_RequestFriends");
    CV_STUB(s_social, SetLocalUserScore, "CV_Social_SetLocalUserScore");
    CV_STUB(s_social, LoadProfilePicture, "CV_Social_LoadProfilePicture");
    api->social = &s_social;

    CV_STUB(s_statistic, SendEvent, "CV_Statistic_SendEvent");
    api->statistic = &s_statistic;

    // Threading is bound directly too, so fillers that run at the end can already create or lock
    // mutexes through the table.
    s_threading.CreateThread = CV_Threading_CreateThread;
    s_threading.GetCurrentThreadId = CV_Threading_GetCurrentThreadId;
    s_threading.GetMutex = CV_Threading_GetMutex;
    s_threading.IsMainThread = CV_Threading_IsMainThread;
    s_threading.IsMainThreadOrSynchronized = CV_Threading_IsMainThreadOrSynchronized;
    s_threading.LockMutex = CV_Threading_LockMutex;
    s_threading.DestroyMutex = CV_Threading_DestroyMutex;
    s_threading.QueueTask = CV_Threading_QueueTask;
    s_threading.SleepMilliseconds = CV_Threading_SleepMilliseconds;
    s_threading.SleepNanoseconds = CV_Threading_SleepNanoseconds;
    s_threading.BeginSynchronize = CV_Threading_BeginSynchronize;
    s_threading.EndSynchronize = CV_Threading_EndSynchronize;
    s_threading.TryLockMutex = CV_Threading_TryLockMutex;
    s_threading.UnlockMutex = CV_Threading_UnlockMutex;
    s_threading.FinishQueuedTasks = CV_Threading_FinishQueuedTasks;
    s_threading.Yield = CV_Threading_Yield;
    api->threading = &s_threading;

    CV_STUB(s_ugc, IsAvailable, "CV_UGC_IsAvailable");
    CV_STUB(s_ugc, RefreshItems, "CV_UGC_RefreshItems");
    CV_STUB(s_ugc, IsItemListReady, "CV_UGC_IsItemListReady");
    CV_STUB(s_ugc, GetItemCount, "CV_UGC_GetItemCount");
    CV_STUB(s_ugc, GetItem, "CV_UGC_GetItem");
    CV_STUB(s_ugc, Reserved5, "CV_UGC_Reserved5");
    CV_STUB(s_ugc, Unsubscribe, "CV_UGC_Unsubscribe");
    CV_STUB(s_ugc, PublishItem, "CV_UGC_PublishItem");
    CV_STUB(s_ugc, BrowseItems, "CV_UGC_BrowseItems");
    api->ugc = &s_ugc;

    // The slots from here on live in the root table itself, so callers reach them without going
    // through a sub-table.
    api->RegisterAutocompletion = CV_Core_RegisterAutocompletion;
    api->CreateByteBuffer = CV_Core_CreateByteBuffer;
    api->Allocate = CV_Core_Allocate;
    api->CallExtension = CV_Core_CallExtension;
    api->CompressBuffer = CV_Core_CompressBuffer;
    api->FreeByteBuffer = CV_Core_FreeByteBuffer;
    api->FreeStringList = CV_Core_FreeStringList;
    api->Free = CV_Core_Free;
    api->GetLocalDateTime = CV_Core_GetLocalDateTime;
    api->GetSystemInfoString = CV_Core_GetSystemInfoString;
    api->ConvertTimestampToLocalDateTime = CV_Core_ConvertTimestampToLocalDateTime;
    api->GetAxisValue = CV_Core_GetAxisValue;
    api->GetKeyState = CV_Core_GetKeyState;
    api->GetMousePosition = CV_Core_GetMousePosition;
    api->GetProgramParameter = CV_Core_GetProgramParameter;
    // One of two stubs among the core slots. Until a filler replaces it, it warns once and returns
    // the zero value of its type, so the result does not vary between runs. The macro puts its
    // table argument in brackets, which is what lets *api be passed.
    CV_STUB(*api, GetRandomSeed, "CV_Core_GetRandomSeed");
    api->GetTime = CV_Core_GetTime;
    api->GetTicks = CV_Core_GetTicks;
    api->GetTimeSecondsElapsedSinceEpoch = CV_Core_GetTimeSecondsElapsedSinceEpoch;
    api->IsCompressedBuffer = CV_Core_IsCompressedBuffer;
    api->IsDeveloperModeEnabled = CV_Core_IsDeveloperModeEnabled;
    api->IsShutdownSignalled = CV_Core_IsShutdownSignalled;
    api->Report = CV_Core_Report;
    // The stubs do not depend on this slot: they report through CV_Core_Log directly, so their
    // warnings work before this line has run and even if a filler replaces api->Log.
    api->Log = CV_Core_Log;
    api->DeveloperPrint = CV_Core_DeveloperPrint;
    api->IsFeatureEnabled = CV_Core_IsFeatureEnabled;
    api->ReinitializeWithParameters = ReinitializeWithParameters;
    api->PostInputEvent = CV_Core_PostInputEvent;
    api->SendHTTPRequest = CV_Core_SendHTTPRequest;
    api->SendHTTPRequestEx = CV_Core_SendHTTPRequestEx;
    CV_STUB(*api, SetMouseCursor, "CV_Core_SetMouseCursor");
    api->SetAxisValue = CV_Core_SetAxisValue;
    api->SetKeyState = CV_Core_SetKeyState;
    api->Reserved33 = CV_Core_Reserved33;
    api->InitInputEvent = CV_Core_InitInputEvent;
    api->SignalShutdown = CV_Core_SignalShutdown;
    api->UncompressBuffer = CV_Core_UncompressBuffer;

    // Modules of the layers above put their own functions into the tables.
    for (int i = 0; i < s_fillerCount; ++i)
    {
        // Runs last so that a filler's functions replace the stubs, and with the sub-tables linked
        // so that it can reach them through api. If two fillers set the same slot, the later one
        // wins, and either wins over the graphics filler, which ran earlier. The count is read
        // again on each turn, so a filler registered by another filler still runs in this loop.
        s_fillers[i](api);
    }
}
