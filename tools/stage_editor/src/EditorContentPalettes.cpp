/*
 * Fills the editor's palettes with decals, particle emitters, wall tiles, prefabs and script
 * brushes, draws their cells and, for the first two and prefabs, creates the chosen item in the
 * current stage. LoadItems scans a content folder and adds one entry per usable file;
 * DrawItemPreview later draws an entry around the origin of the cell's transform, and CreateObject
 * or CreateObjects turns the selected entry into stage objects and makes them the palette's
 * target. The drawing code shares one global graphics state, so colour, alpha, alignment, wrap and
 * text transform carry over from one call to the next until they are set again.
 */
#include "stage_editor/EditorContentPalettes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/MathUtil.h"
#include "cv/Memory.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "cv/UnsetHook.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/StageEditorResources.h"
#include "ui/UIComp.h"
#include "world/Camera.h"
#include "world/RenderQueue.h"
#include "world/StageDefinition.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "world/Tileset.h"

namespace
{
// The value is pi / 4, which is 45 degrees in radians, so text drawn with it runs diagonally
// across its cell.
constexpr float kQuarterTurn = 0.7853982f;
constexpr int kShiftKey = 16;

// The graphics calls take their arguments by address; these small wrappers let callers pass plain
// values and constants.
void Color3(float r, float g, float b)
{
    CV_Graphics_SetColor(&r, &g, &b);
}
void Alpha(float a)
{
    CV_Graphics_SetAlpha(&a);
}
void TextAlign(int32_t flags)
{
    CV_Graphics_SetTextAlign(&flags);
}
void TextWrap(float w)
{
    CV_Graphics_SetTextWrapWidth(&w);
}
void TextTransform(float sx, float sy, float angle)
{
    CV_Graphics_SetTextTransform(&sx, &sy, &angle);
}
void Text(cv_font_t* font, float x, float y, const char* text)
{
    if (font != nullptr)
    {
        // The text goes through "%s" so that a percent sign in a file name or label is drawn as it
        // is and not read as a format.
        CV_Graphics_DrawText(font, &x, &y, "%s", text);
    }
}
void SmallText(float x, float y, const char* text)
{
    Text(GetStageEditorResources().smallFont, x, y, text);
}
} // namespace

// Limits drawing to a cell of w by h centred on the current world transform. The lengths of the
// matrix's first two columns give its scale, even when it is rotated: with a scale of 2, a width
// of 50 and a centre at x = 200, the rectangle is 100 wide and starts at 150. The rectangle itself
// stays aligned to the axes. The caller has to pop it.
void EditorPushCellScissor(float w, float h)
{
    const Matrix4 cell = CV_Graphics_PeekWorldTransform();
    const float width = w * hypotf(cell.At(0, 0), cell.At(1, 0));
    const float height = h * hypotf(cell.At(0, 1), cell.At(1, 1));
    CV_Graphics_PushScissorRectangle((int32_t)(cell.At(0, 3) - width * 0.5f), (int32_t)(cell.At(1, 3) - height * 0.5f),
                                     (int32_t)width, (int32_t)height);
}

// Puts the label's bottom edge just inside the lower border, which lies at 0.5 h from the centre.
// Wrapping is switched off again afterwards, but alignment and text scale stay set for the caller
// to reset.
void EditorDrawCellLabel(const char* text, float w, float h, float scale)
{
    TextAlign(CV_ALIGN_HCENTER | CV_ALIGN_BOTTOM);
    TextWrap(w);
    TextTransform(scale, scale, 0.0f);
    SmallText(0.0f, 0.48f * h, text);
    TextWrap(0.0f);
}

namespace
{
// What every entry leaves set behind it.
void FinishItem()
{
    TextTransform(1.0f, 1.0f, 0.0f);
    TextAlign(0);
    Alpha(1.0f);
    Color3(1, 1, 1);
    CV_Graphics_SetBlendMode(1);
}

// Calls each with every non-null path found; a null list simply yields no calls. The list is freed
// after the loop, so a callback must copy any path it wants to keep.
template <class F> void ForEachFile(const char* folder, const char* pattern, bool recursive, F each)
{
    cv_string_list_t* list = CV_File_FindFiles(folder, pattern, recursive);
    for (int i = 0; list != nullptr && i < list->count; ++i)
    {
        if (list->items[i] != nullptr)
        {
            each(list->items[i]);
        }
    }
    CV_Core_FreeStringList(list);
}
} // namespace

// Replaces from left to right without searching the inserted text again: "aaa" with "aa" replaced
// by "b" gives "ba". A null text counts as empty, and a null replacement deletes the matches.
String EditorReplaceAll(const char* text, const char* from, const char* to)
{
    String out;
    const char* p = text != nullptr ? text : "";
    size_t fromLength = from != nullptr ? strlen(from) : 0;
    // An empty search string is found at every position without moving p forward, so the loop
    // below would never end.
    if (fromLength == 0)
    {
        return String(p);
    }
    for (const char* hit = strstr(p, from); hit != nullptr; hit = strstr(p, from))
    {
        out.Append(String(p, (int)(hit - p)).CStr());
        out.Append(to != nullptr ? to : "");
        p = hit + fromLength;
    }
    out.Append(p);
    return out;
}

// Strips the folder and the last extension: "decals/old/moss.v2.png" with the folder "decals"
// becomes "old/moss.v2". The folder is given without its closing slash and is removed only when a
// slash follows it, so "decals2/a.png" keeps its path.
String EditorPaletteLabel(const char* path, const char* folder)
{
    const char* text = path != nullptr ? path : "";
    size_t length = folder != nullptr ? strlen(folder) : 0;
    if (length > 0 && strncmp(text, folder, length) == 0 && text[length] == '/')
    {
        text += length + 1;
    }
    const char* dot = strrchr(text, '.');
    const char* slash = strrchr(text, '/');
    // A dot before the last slash belongs to a folder name and must not cut the text there.
    if (dot != nullptr && (slash == nullptr || dot > slash))
    {
        return String(text, (int)(dot - text));
    }
    return String(text);
}

// ---------------------------------------------------------------------------------------------------------
// Decals

void EditorDecalPalette::LoadItems()
{
    // The text decal has no file behind it, so it is built by hand and comes first in the palette,
    // ahead of the bitmaps.
    EditorTemplateObject<SODecal> holder;
    holder.Make()->SetText(GetScreenManager().defaultTextFont, "Text");
    AddEntry("text", holder);
    ForEachFile("decals/", "*.png", false, [this](const char* path) { AddBitmapDecal(path); });
    ForEachFile("decals/", "*.jpg", false, [this](const char* path) { AddBitmapDecal(path); });
}

void EditorDecalPalette::AddBitmapDecal(const char* path)
{
    EditorTemplateObject<SODecal> holder;
    SODecal* decal = holder.Make();
    decal->decalKind = SO_DECAL_BITMAP;
    decal->bitmap = CV_Graphics_GetBitmap(path);
    AddEntry(path, holder);
}

// Places the selected decal on the ground under the pointer, with a random turn unless Shift is
// held. The target is set to whatever came of it, so a failed call clears the old target.
StageObject* EditorDecalPalette::CreateObject()
{
    Entry* entry = GetSelectedItem();
    Stage* stage = GetCurrentStage();
    const SODecal* decal = entry != nullptr ? entry->item.Get() : nullptr;
    if (decal == nullptr || stage == nullptr)
    {
        SetTarget(nullptr);
        return nullptr;
    }
    // rand () scaled by pi / 2^30: a turn anywhere from 0 up to a full circle.
    float angle = (float)((double)rand() * 2.9258362413155767e-9);
    if (CV_Core_GetKeyState(kShiftKey) != 0)
    {
        angle = 0.0f;
    }
    float x = 0.0f, y = 0.0f;
    GetEditorPaletteEnvironment().getPointer(&x, &y);
    Vector3 position = stage->ScreenToGroundPosition(x, y);
    Color white{1.0f, 1.0f, 1.0f, 1.0f};
    StageObject* created =
        decal->decalKind == SO_DECAL_TEXT
            ? stage->CreateDecal(decal->font, decal->GetText(), position, white, angle, 1.0f)
            : stage->CreateDecal(decal->bitmap, position, white, angle, 1.0f);
    SetTarget(created);
    return created;
}

// Gives the largest scale at which the whole bitmap fits, but never enlarges: 200 by 100 pixels in
// a 50 by 50 cell gives min(0.25, 0.5) = 0.25, while 20 by 20 pixels stays at 1. A missing or
// empty bitmap gives 0, which the caller takes as nothing to draw.
float EditorDecalPalette::GetFitScale(float w, float h, const cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || bitmap->width < 1 || bitmap->height < 1)
    {
        return 0.0f;
    }
    return fminf(Clamp01(w / (float)bitmap->width), Clamp01(h / (float)bitmap->height));
}

void EditorDecalPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    const SODecal* decal = entry != nullptr ? entry->item.Get() : nullptr;
    if (decal == nullptr || comp == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    Color3(1, 1, 1);
    Alpha(1.0f);
    if (decal->bitmap != nullptr)
    {
        float x = 0.0f, y = 0.0f, angle = 0.0f, scale = GetFitScale(w, h, decal->bitmap);
        if (scale > 0.0f)
        {
            CV_Graphics_DrawBitmapRS(decal->bitmap, &x, &y, &angle, &scale);
        }
        // Only the selected bitmap is labelled; the others show just their picture.
        if (entry == GetSelectedItem())
        {
            Color3(1, 1, 1);
            EditorDrawCellLabel(GetLabel(entry->name.CStr()).CStr(), w, h, 0.6f);
        }
        return;
    }
    if (decal->decalKind == SO_DECAL_TEXT)
    {
        TextAlign(12);
        TextTransform(1.0f, 1.0f, kQuarterTurn);
        Text(decal->font, 0.0f, 0.0f, decal->GetText());
    }
    FinishItem();
}

// ---------------------------------------------------------------------------------------------------------
// Particle emitters

ParticleEmitterTemplate::~ParticleEmitterTemplate()
{
    ReleasePreview();
}

// The preview is owned and deleted by its template, so it is not copied: two templates sharing the
// pointer would both delete it. The target drops its own preview and StepPreview builds a new one
// when it is next needed. Assigning a template to itself keeps the preview.
ParticleEmitterTemplate& ParticleEmitterTemplate::operator=(const ParticleEmitterTemplate& other)
{
    if (this != &other)
    {
        ReleasePreview();
        effect = other.effect;
        previewScale = other.previewScale;
    }
    return *this;
}

void ParticleEmitterTemplate::ReleasePreview()
{
    delete preview;
    preview = nullptr;
}

EditorParticleEmitterPalette::~EditorParticleEmitterPalette()
{
    Unload();
}

// Frees the renderer but only forgets the stage, which is not owned here. Calling it again does no
// harm, and the next draw with a stage makes a new renderer.
void EditorParticleEmitterPalette::Unload()
{
    delete previewRenderer;
    previewRenderer = nullptr;
    previewStage = nullptr;
}

void EditorParticleEmitterPalette::LoadItems()
{
    ForEachFile("effects/", "*.xml", false, [this](const char* path) { AddEffect(path); });
}

void EditorParticleEmitterPalette::AddEffect(const char* path)
{
    ParticleEmitterTemplate item;
    item.effect = ParticleEffectManager::GetInstance()->GetEffect(path);
    AddEntry(path, item);
}

// Creates an emitter at the pointer and gives it the selected effect. Without an entry, a stage or
// a resulting emitter, the target is cleared and null is returned.
StageObject* EditorParticleEmitterPalette::CreateObject()
{
    Entry* entry = GetSelectedItem();
    Stage* stage = GetCurrentStage();
    SOParticleEmitter* emitter = nullptr;
    if (entry != nullptr && stage != nullptr)
    {
        float x = 0.0f, y = 0.0f;
        GetEditorPaletteEnvironment().getPointer(&x, &y);
        emitter = dynamic_cast<SOParticleEmitter*>(
            stage->CreateParticleEmitter(stage->ScreenToWorldXY(x, y, 0.0f)));
        if (emitter != nullptr)
        {
            emitter->SetEffectAndInterval(entry->item.effect, 0.5f);
        }
    }
    SetTarget(emitter);
    return emitter;
}

// Advances an entry's preview by one step and returns it, creating the particle system on first
// use. The width is the room available in world units, not pixels.
ParticleSystem* EditorParticleEmitterPalette::StepPreview(Entry* entry, float width)
{
    if (entry == nullptr)
    {
        return nullptr;
    }
    ParticleEmitterTemplate& item = entry->item;
    if (item.preview == nullptr)
    {
        item.preview = new ParticleSystem(1024, 256, 64);
    }
    float radius = item.preview->GetMaxDistance(Vector3{});
    if (radius > 0.0f)
    {
        // The scale can only shrink, so the picture does not pulse as the particles spread and
        // fade. With a width of 4 and a radius of 5 it becomes 4 / 10 = 0.4; when the radius later
        // drops to 4 the fit would be 0.5, but 0.4 is kept.
        item.previewScale = fminf(item.previewScale, Clamp01(width / (2.0f * radius)));
    }
    // Once the last particle has died the effect is spawned again, which makes the preview loop.
    if (item.preview->GetLiveCount() == 0)
    {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        ParticleEffectManager::GetInstance()->SpawnEffect(item.effect, item.preview, origin, origin, 0.0f,
                                                          nullptr, true);
    }
    // The step is fixed for each call, so the preview's speed depends on how often the cell is
    // drawn.
    item.preview->Update(0.01f);
    return item.preview;
}

void EditorParticleEmitterPalette::BeginItemDraw(UIComp*, int)
{
    // State 4 is held at 1 only around the depth clear and put back to 0 at once.
    CV_Graphics_SetRenderStateValue(4, 1);
    HighLevelRenderer::ClearDepth(1.0f);
    CV_Graphics_SetRenderStateValue(4, 0);
}

// Draws the effect as the stage's camera sees it, clipped to the cell, and then the label. Without
// a stage, a camera or a usable scale the effect is left out and the label still appears.
void EditorParticleEmitterPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    Stage* stage = GetCurrentStage();
    if (entry == nullptr || comp == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    Color3(1, 1, 1);
    Alpha(1.0f);
    // The render set follows the current stage: a reloaded editor or a new stage gets a fresh one.
    if (stage != nullptr && (previewRenderer == nullptr || previewStage != stage))
    {
        Unload();
        previewRenderer = new StageRenderer(stage);
        previewStage = stage;
    }
    SOCamera* camera = stage != nullptr ? dynamic_cast<SOCamera*>(stage->GetMainCamera()) : nullptr;
    // The preview plays on the ground point that the stage's camera shows at the cell's centre (where the
    // cell is drawn now: a carried item follows the pointer), so it is seen in its cell as the game shows the
    // effect. It is fitted to the cell's width in world units there.
    const Matrix4 cell = CV_Graphics_PeekWorldTransform();
    const float cellX = cell.At(0, 3), cellY = cell.At(1, 3);
    const float cellWidth = w * hypotf(cell.At(0, 0), cell.At(1, 0));
    Vector3 ground{};
    float unitsAcross = 0.0f;
    if (camera != nullptr)
    {
        ground = stage->ScreenToGroundPosition(cellX, cellY);
        const Vector3 right = camera->GetRightVector();
        const Vector3 from = stage->WorldToScreen(ground);
        const Vector3 to = stage->WorldToScreen(Vector3{ground.x + right.x, ground.y + right.y, ground.z + right.z});
        // Measures how many pixels one step along the camera's right vector covers at that ground
        // point. If that is 30 pixels and the cell is 120 wide, the effect has 120 / 30 = 4 units
        // to fit into. Zero pixels would divide by zero, so it leaves the width at 0 and no
        // preview is stepped.
        const float pixelsPerUnit = hypotf(to.x - from.x, to.y - from.y);
        unitsAcross = pixelsPerUnit > 0.0f ? cellWidth / pixelsPerUnit : 0.0f;
    }
    ParticleSystem* preview = unitsAcross > 0.0f ? StepPreview(entry, unitsAcross) : nullptr;
    if (preview != nullptr && previewRenderer != nullptr)
    {
        // The pushed matrix is combined with the cell's transform already on the stack, so it
        // starts with that transform's inverse: cell * inverse(cell) * at * scale leaves at *
        // scale. Scaling is applied first, then the move to the ground point, so at a scale of 0.4
        // and a ground point of x = 10, a particle at x = 1 lands at 10.4.
        Matrix4 place = cell;
        place.Invert();
        Matrix4 at;
        at.At(0, 3) = ground.x;
        at.At(1, 3) = ground.y;
        at.At(2, 3) = ground.z;
        Matrix4 scale;
        scale.At(0, 0) = scale.At(1, 1) = scale.At(2, 2) = entry->item.previewScale;
        // Instead of the cell's transform, not on top of it.
        place = place * at * scale;
        // Must come before the push below, because it reads the cell's place and size from the top
        // of the transform stack.
        EditorPushCellScissor(w, h);
        HighLevelRenderer::PushWorldTransform(&place);
        camera->PushTransforms();
        // The queues are emptied first because one renderer serves all the entries; otherwise
        // leftovers of an earlier preview could be drawn in this cell.
        previewRenderer->ResetRenderQueues();
        previewRenderer->SetCamera(camera);
        preview->Draw(previewRenderer->GetContext());
        const StageRendererHooks& hooks = StageRenderer_GetHooks();
        for (int pass = 1; pass <= 4; ++pass)
        {
            previewRenderer->BeginPass(pass);
            if (CV_HookSet(hooks.flushModelParticles, "StageRendererHooks.flushModelParticles"))
            {
                hooks.flushModelParticles(previewRenderer, pass);
            }
            // The three queues are flushed in this pass alone, from ground to high, while the hook
            // for model particles gets a turn in every pass.
            if (pass == 3)
            {
                previewRenderer->GetGroundQueue()->Flush();
                previewRenderer->GetMidQueue()->Flush();
                previewRenderer->GetHighQueue()->Flush();
            }
            previewRenderer->EndPass(pass);
        }
        // Undone in the reverse order of the pushes, so the label below is drawn with the cell's
        // own transform and without the clipping.
        camera->PopTransforms();
        HighLevelRenderer::PopWorldTransform();
        HighLevelRenderer::PopScissorRectangle();
    }
    TextAlign(0);
    Alpha(1.0f);
    Color3(1, 1, 1);
    CV_Graphics_SetBlendMode(1);
    // The label is drawn at depth 0, whatever depth the particle passes left behind.
    float depth = 0.0f;
    CV_Graphics_SetDepth(&depth);
    String label = EditorReplaceAll(GetLabel(entry->name.CStr()).CStr(), "_", " ");
    EditorDrawCellLabel(EditorReplaceAll(label.CStr(), "-", " ").CStr(), w, h, 0.6f);
    FinishItem();
}

// ---------------------------------------------------------------------------------------------------------
// Wall tiles

void EditorWallTilePalette::AddTile(const char* tilesetId, const char* brushScript)
{
    EditorWallTile tile;
    tile.tilesetId.Assign(tilesetId != nullptr ? tilesetId : "");
    tile.brushScript.Assign(brushScript != nullptr ? brushScript : "");
    AddEntry(tilesetId != nullptr ? tilesetId : "", tile);
}

// Finds a whole word in a list separated by spaces, commas or semicolons. "A,HIDE_IN_EDITOR;B"
// contains HIDE_IN_EDITOR, but "NO_HIDE_IN_EDITOR" does not, because an underscore stands before
// the match. A null list or an empty word gives false.
bool EditorWallTilePalette::HasTagWord(const char* tags, const char* word)
{
    if (tags == nullptr || word == nullptr || word[0] == 0)
    {
        return false;
    }
    auto delimiter = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    size_t length = strlen(word);
    // A hit inside a longer word does not end the search, since the same word may stand on its own
    // further along.
    for (const char* hit = strstr(tags, word); hit != nullptr; hit = strstr(hit + 1, word))
    {
        bool startOk = hit == tags || delimiter(hit[-1]);
        bool endOk = hit[length] == 0 || delimiter(hit[length]);
        if (startOk && endOk)
        {
            return true;
        }
    }
    return false;
}

void EditorWallTilePalette::LoadItems()
{
    // The entry with neither id nor script is the one drawn as CLEAR, and it comes first.
    AddTile(nullptr, nullptr);
    ForEachFile("scripts/wall-tile-brushes/", "*.nut", false,
                [this](const char* path) { AddTile(nullptr, path); });
    ForEachFile("tilesets/", "*.xml", false,
                [this](const char* path)
                {
                    DataManager* data = DataManager::GetFrameworkInstance();
                    DMDatabase* database = data->GetDatabase(path);
                    // A file without a database has no tags and is therefore still listed.
                    const char* tags =
                        database != nullptr ? database->GetValue("INFO", "tags", "value") : nullptr;
                    if (HasTagWord(tags, "HIDE_IN_EDITOR"))
                    {
                        return;
                    }
                    const char* marker = strstr(path, "/tileset-");
                    if (marker != nullptr)
                    {
                        // "/tileset-" is 9 characters long, so "tilesets/tileset-old-brick.xml"
                        // gives the id "old-brick". Files without that marker are passed over.
                        AddTile(EditorReplaceAll(marker + 9, ".xml", "").CStr(), nullptr);
                    }
                });
}

// Turns "scripts/wall-tile-brushes/brush-round-corner.nut" into "round corner".
String EditorWallTilePalette::GetScriptLabel(const char* path)
{
    String text = EditorReplaceAll(path, "scripts/wall-tile-brushes/brush-", "");
    text = EditorReplaceAll(text.CStr(), ".nut", "");
    return EditorReplaceAll(text.CStr(), "-", " ");
}

void EditorWallTilePalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    if (entry == nullptr || comp == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    const EditorWallTile& tile = entry->item;
    Color3(1, 1, 1);
    Alpha(1.0f);
    TextAlign(12);
    if (!tile.tilesetId.IsEmpty())
    {
        WallTileAssembler* assembler = GetWallTileAssemblerByTilesetId(tile.tilesetId.CStr());
        // A tileset without an assembler, a default output or a renderer shows only its label.
        ActorType* type = assembler != nullptr ? assembler->GetDefaultOutput() : nullptr;
        if (type != nullptr && type->renderer != nullptr)
        {
            // Models get their own render states and a fresh depth buffer, so depth left by
            // earlier drawing cannot hide parts of them.
            if (type->model != nullptr)
            {
                CV_Graphics_SetRenderStateValue(1, 2);
                CV_Graphics_SetRenderStateValue(2, 1);
                CV_Graphics_SetRenderStateValue(4, 1);
                HighLevelRenderer::ClearDepth(1.0f);
            }
            // A tile seen from above at an angle is drawn taller than its size: half the cell keeps it in.
            type->renderer->DrawPreview(type, false, 0.5f * fminf(w, h));
            if (type->model != nullptr)
            {
                CV_Graphics_SetRenderStateValue(1, 0);
                CV_Graphics_SetRenderStateValue(4, 0);
            }
        }
        Color3(1, 1, 1);
        Alpha(1.0f);
        TextTransform(0.6f, 0.6f, 0.0f);
        TextWrap(w);
        String label = EditorReplaceAll(tile.tilesetId.CStr(), "_", " ");
        SmallText(0.0f, 0.38f * h, EditorReplaceAll(label.CStr(), "-", " ").CStr());
        TextWrap(0.0f);
    }
    else if (!tile.brushScript.IsEmpty())
    {
        TextTransform(0.75f, 0.75f, 0.0f);
        TextWrap(w);
        SmallText(0.0f, 0.0f, GetScriptLabel(tile.brushScript.CStr()).CStr());
        TextWrap(0.0f);
    }
    else
    {
        TextTransform(1.0f, 1.0f, kQuarterTurn);
        SmallText(0.0f, 0.0f, "CLEAR");
    }
    FinishItem();
}

// ---------------------------------------------------------------------------------------------------------
// Prefabs

void EditorPrefabPalette::LoadItems()
{
    // Subfolders are searched too. A prefab's thumbnail is the .jpg with the same path and name as
    // its .xml; without one the cell shows the label instead.
    ForEachFile("stages/prefabs", "*.xml", true,
                [this](const char* path)
                {
                    StagePrefab prefab;
                    prefab.file.Assign(path);
                    String thumbnail = EditorReplaceAll(path, ".xml", ".jpg");
                    if (CV_File_FileExists(thumbnail.CStr()))
                    {
                        prefab.thumbnail = CV_Graphics_GetBitmap(thumbnail.CStr());
                    }
                    AddEntry(path, prefab);
                });
}

// Pastes the selected prefab into the current stage with zero offsets and returns the objects
// made. The early returns give an empty array and leave the palette's targets as they were.
Array<StageObject*> EditorPrefabPalette::CreateObjects()
{
    Array<StageObject*> result;
    Entry* entry = GetSelectedItem();
    Stage* stage = GetCurrentStage();
    if (entry == nullptr || entry->item.file.IsEmpty() || stage == nullptr)
    {
        return result;
    }
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(entry->item.file.CStr());
    if (database == nullptr)
    {
        return result;
    }
    StageDefinition definition(stage);
    definition.Paste(database, false, 0.0f, 0.0f, 0.0f);
    Array<StageObject*>* created = definition.GetCreatedStageObjects();
    if (created != nullptr)
    {
        // The definition hands over a heap array, so it is copied and then deleted here; the stage
        // objects it points to are not touched.
        result = *created;
        delete created;
    }
    SetTargets(result);
    return result;
}

void EditorPrefabPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    if (entry == nullptr || comp == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    TextTransform(1.0f, 1.0f, 0.0f);
    TextAlign(0);
    Alpha(1.0f);
    Color3(1, 1, 1);
    CV_Graphics_SetBlendMode(1);
    String label = EditorReplaceAll(GetLabel(entry->item.file.CStr()).CStr(), "-", " ");
    cv_font_t* font = GetStageEditorResources().smallFont;
    float textWidth = font != nullptr ? CV_Graphics_GetTextWidth(font, "%s", label.CStr()) : 0.0f;
    // The label shrinks with its length but stays between 0.5 and 0.6. For a cell 100 wide, a text
    // of 200 would give 0.7 and is capped at 0.6, one of 250 gives 0.56, and one of 400 would give
    // 0.35 and is raised to 0.5.
    float s = textWidth > 0.0f ? fminf(1.4f * w / textWidth, 0.6f) : 0.6f;
    s = s < 0.5f ? 0.5f : s;
    if (entry->item.thumbnail != nullptr)
    {
        float depth = CV_Graphics_GetDepth();
        float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
        CV_Graphics_GetColor(&r, &g, &b, &a);
        // The current colour made fully opaque.
        uint32_t packed = 0xff000000u | ((uint32_t)(Clamp01(b) * 255.0f) << 16) |
                          ((uint32_t)(Clamp01(g) * 255.0f) << 8) | (uint32_t)(Clamp01(r) * 255.0f);
        cv_quad_t quad{};
        // Each row is x, y, u, v. The corners run in a Z, left before right and the -h / 2 edge
        // before the other, and the picture is stretched to fill the cell whatever its own
        // proportions are.
        const float corners[4][4] = {
            {-w / 2, -h / 2, 0, 0}, {w / 2, -h / 2, 1, 0}, {-w / 2, h / 2, 0, 1}, {w / 2, h / 2, 1, 1}};
        for (int i = 0; i < 4; ++i)
        {
            quad.v[i] =
                cv_vertex_2d_t{corners[i][0], corners[i][1], depth, packed, corners[i][2], corners[i][3]};
        }
        CV_Graphics_DrawBitmapQuad(entry->item.thumbnail, &quad);
    }
    else
    {
        TextWrap(w);
        TextAlign(12);
        TextTransform(s, s, 0.0f);
        Alpha(0.9f);
        SmallText(0.0f, 0.0f, label.CStr());
    }
    if (entry == GetSelectedItem())
    {
        TextWrap(1.8f * w);
        TextAlign(8);
        TextTransform(s, s, 0.0f);
        Alpha(0.9f);
        // The cell ends at 0.5 h from its centre, so this label sits beyond the edge, and it may
        // wrap wider than the cell itself.
        SmallText(0.0f, 0.7f * h, label.CStr());
    }
    TextWrap(0.0f);
    FinishItem();
}

// ---------------------------------------------------------------------------------------------------------
// Script brushes

void EditorScriptBrushPalette::AddBrush(const char* path)
{
    EditorScriptBrush brush;
    brush.script.Assign(path != nullptr ? path : "");
    AddEntry(path, brush);
}

void EditorScriptBrushPalette::LoadItems()
{
    ForEachFile("scripts/script-brushes/", "*.nut", false, [this](const char* path) { AddBrush(path); });
}

// Turns "scripts/script-brushes/fill-room.nut" into "fill room".
String EditorScriptBrushPalette::GetScriptLabel(const char* path)
{
    String text = EditorReplaceAll(path, "scripts/script-brushes/", "");
    text = EditorReplaceAll(text.CStr(), ".nut", "");
    return EditorReplaceAll(text.CStr(), "-", " ");
}

void EditorScriptBrushPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    if (entry == nullptr || comp == nullptr)
    {
        return;
    }
    Color3(1, 1, 1);
    Alpha(1.0f);
    TextAlign(12);
    TextTransform(0.75f, 0.75f, 0.0f);
    // Wrapping is turned off again after the text because FinishItem does not reset it.
    TextWrap(comp->width);
    SmallText(0.0f, 0.0f, GetScriptLabel(entry->item.script.CStr()).CStr());
    TextWrap(0.0f);
    FinishItem();
}
