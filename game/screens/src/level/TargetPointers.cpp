// Target pointers: styles from "pointers.xml", pruning of dead targets and the arrows on the screen's edge.
#include "screens/level/TargetPointers.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "HudDraw.h"
#include "cv/BlendMode.h"
#include "cv/DataManager.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
const float kPi = 3.14159265358979f;
const char* const kTimeScope = "actors/props/timescope.xml";
const char* const kDefaultArrow = "ui/gfx/target_arrow.png";

// Gives 0 to 15 for a hex digit in either letter case and -1 for anything else, which ParseColour
// uses to reject the text.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast first.
    c = (char)tolower((unsigned char)c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A missing or empty attribute gives the fallback. Text that does not begin with a number goes
// through atof and gives 0, not the fallback.
float ReadFloat(DMNode* node, const char* key, float fallback)
{
    const char* text = node->GetValue(key);
    return text != nullptr && text[0] != '\0' ? (float)atof(text) : fallback;
}

void ReadString(DMNode* node, const char* key, String* out)
{
    const char* text = node->GetValue(key);
    out->Assign(text != nullptr ? text : "");
}

void SetCompProperty(UIComp* comp, const char* property, const char* value)
{
    if (comp != nullptr && comp->FindProperty(property) != nullptr)
    {
        comp->SetPropertyValueFromString(property, value);
    }
}

void SetEmitting(UIComp* emitter, bool on)
{
    SetCompProperty(emitter, "active", on ? "1" : "0");
    SetCompProperty(emitter, "emitter.emitting", on ? "1" : "0");
}

// An empty name gives null without a load, which lets AddPointer tell "no bitmap named" from a
// name to load.
cv_bitmap_t* LoadNamed(const String& name)
{
    return name.IsEmpty() ? nullptr : hud::Load(name.CStr());
}
} // namespace

// AddPointer makes the records, RemoveDeadPointers and Clear drop them, and Draw keeps no target
// state of its own: it asks the game about each object and serial again in every pass.
TargetPointers& TargetPointers::Get()
{
    static TargetPointers pointers;
    return pointers;
}

namespace
{
// The listener is a plain function with a user pointer; user is the TargetPointers that AddPointer
// registered. The destructor has to pass the same pair to take it off again.
void OnPointerSetDeleted(UISet* set, void* user)
{
    static_cast<TargetPointers*>(user)->ForgetSet(set);
}
} // namespace

TargetPointers::~TargetPointers()
{
    // The registration holds this object's address, so it must end before the object does. The
    // flag is set with the first emitter made.
    if (listening)
    {
        UI_RemoveSetDeletedListener(OnPointerSetDeleted, this);
    }
}

// Called when a UI set goes away. The record stays and its arrow is still drawn; only the emitter
// pointers are dropped, so that neither Draw nor a later removal reaches into the deleted set.
void TargetPointers::ForgetSet(UISet* set)
{
    for (PointerRecord& record : records)
    {
        if (set != nullptr && record.emitterSet == set)
        {
            record.emitter = nullptr;
            record.emitterSet = nullptr;
        }
    }
}

// Reads RRGGBB or RRGGBBAA with an optional '#'. "#FF8000" gives 1, 128/255 = 0.502, 0 and alpha
// 1. Null, short or malformed text gives opaque white as a whole, never a half-read colour. With
// seven digits the last is ignored, as is anything after the eighth.
Color TargetPointers::ParseColour(const char* text)
{
    Color white{1, 1, 1, 1};
    if (text == nullptr)
    {
        return white;
    }
    if (text[0] == '#')
    {
        ++text;
    }
    size_t length = strlen(text);
    if (length < 6)
    {
        return white;
    }
    float channels[4] = {1, 1, 1, 1};
    int count = length >= 8 ? 4 : 3;
    for (int i = 0; i < count; ++i)
    {
        int high = HexDigit(text[i * 2]);
        int low = HexDigit(text[i * 2 + 1]);
        if (high < 0 || low < 0)
        {
            return white;
        }
        channels[i] = (float)(high * 16 + low) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

// Takes the first node in file order that names either the exact type or its category, so a
// category node placed before an exact one wins. On false the style is left untouched.
bool TargetPointers::ChooseStyle(DMDatabase* database, const char* typeName, PointerStyle* style)
{
    DMArray* nodes = database != nullptr ? database->GetArray("POINTERS") : nullptr;
    if (nodes == nullptr || typeName == nullptr)
    {
        return false;
    }
    int category = 0;
    if (strstr(typeName, "actors/weapons") != nullptr)
    {
        category = 1;
    }
    else if (strstr(typeName, "actors/pick-ups/ability") != nullptr)
    {
        // Tested before the plain pick-ups folder, whose path is the start of this one; in the
        // other order an ability would end up as 3.
        category = 2;
    }
    else if (strstr(typeName, "actors/pick-ups") != nullptr)
    {
        category = 3;
    }
    // Index 0 has no name because it stands for "no category"; the category > 0 test below keeps
    // strcmp away from the null.
    static const char* const kCategoryNames[4] = {nullptr, "Weapon", "Ability", "Pickup"};
    for (int i = 0; i < nodes->GetNumberOfNodes(); ++i)
    {
        DMNode* node = nodes->GetNodeByIndex(i);
        const char* name = node != nullptr ? node->GetValue("actor_name") : nullptr;
        if (name == nullptr)
        {
            continue;
        }
        int matched = -1;
        if (strcmp(name, typeName) == 0)
        {
            matched = 0;
        }
        else if (category > 0 && strcmp(name, kCategoryNames[category]) == 0)
        {
            matched = category;
        }
        if (matched < 0)
        {
            continue;
        }
        // Records how the node matched, not what the type is. A weapon with a node of its own gets
        // 0 here, so AddPointer keeps that node's icon instead of the weapon's picture.
        style->category = matched;
        style->colour = ParseColour(node->GetValue("color"));
        style->iconScale = ReadFloat(node, "icon_scale", 1.0f);
        style->arrowScale = ReadFloat(node, "arrow_scale", 1.0f);
        style->alpha = ReadFloat(node, "alpha", 1.0f);
        style->fxInterval = ReadFloat(node, "fx_interval", 1.0f);
        ReadString(node, "icon", &style->icon);
        ReadString(node, "arrow", &style->arrow);
        ReadString(node, "initial_fx", &style->initialFx);
        ReadString(node, "fx", &style->fx);
        return true;
    }
    return false;
}

void TargetPointers::AddPointer(StageObject* object, uint32_t serial)
{
    HudGame* game = Hud::Get().GetGame();
    HudPointerTarget target;
    if (object == nullptr || !game->DescribePointerTarget(object, serial, &target))
    {
        return;
    }
    for (int i = 0; i < records.Count(); ++i)
    {
        // A target is the pair of object and serial: the same address with another serial counts
        // as a new one. Adding a pair already held changes nothing.
        if (records[i].object == object && records[i].serial == serial)
        {
            return;
        }
    }
    records.shrinkOnRemove = true;
    PointerRecord record;
    record.object = object;
    record.serial = serial;
    Screen* stage = Screen::FindScreen("Stage");
    record.emitter = GetScreenManager().CreateComponentAtPosition(stage, "EMITTER", 0.0f, 0.0f);
    if (record.emitter != nullptr)
    {
        // Kept next to the emitter because deletion goes through the set, and because ForgetSet
        // finds the records to detach by it.
        record.emitterSet = stage->uiSet;
        if (!listening)
        {
            UI_AddSetDeletedListener(OnPointerSetDeleted, this);
            listening = true;
        }
        record.emitter->save_to_ui_xml = false;
        SetCompProperty(record.emitter, "emitter.time_interval", "0.5");
        // Starts switched off; Draw turns it on once the target needs an arrow.
        SetEmitting(record.emitter, false);
    }
    // Stays in use when no style matches, when the style names no arrow and when the named one
    // does not load.
    record.arrow = hud::Load(kDefaultArrow);

    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database = data != nullptr ? data->GetDatabase("pointers.xml") : nullptr;
    PointerStyle style;
    if (ChooseStyle(database, target.typeName.CStr(), &style))
    {
        record.colour = style.colour;
        record.iconScale = style.iconScale;
        record.arrowScale = style.arrowScale;
        record.alpha = style.alpha;
        record.fxInterval = style.fxInterval;
        record.icon = LoadNamed(style.icon);
        if (cv_bitmap_t* arrow = LoadNamed(style.arrow))
        {
            record.arrow = arrow;
        }
        record.initialFx = style.initialFx;
        record.fx = style.fx;
        // A category node's icon gives way to the item's own picture.
        if (style.category == 1 && target.weaponImage != nullptr)
        {
            record.icon = target.weaponImage;
        }
        else if (style.category == 2 && target.abilityIcon != nullptr)
        {
            record.icon = target.abilityIcon;
        }
    }
    if (!record.fx.IsEmpty())
    {
        SetCompProperty(record.emitter, "emitter.fx", record.fx.CStr());
    }
    records.Add(record);
    // Edits of the file apply to the next pointer while developing.
    if (database != nullptr && game->IsDeveloperMode())
    {
        // Comes after the last read from the database. data cannot be null here, since database
        // was obtained through it.
        data->ReleaseDatabase(database);
    }
}

// Drops a record when the game no longer knows the target or reports it as not live. Hit points
// are not looked at: Draw merely hides a live target at zero.
void TargetPointers::RemoveDeadPointers()
{
    HudGame* game = Hud::Get().GetGame();
    // Runs backwards so that RemoveAt shifts only entries already visited.
    for (int i = records.Count() - 1; i >= 0; --i)
    {
        HudPointerTarget target;
        if (game->DescribePointerTarget(records[i].object, records[i].serial, &target) && target.live)
        {
            continue;
        }
        if (records[i].emitter != nullptr && records[i].emitterSet != nullptr)
        {
            // Has to precede RemoveAt, because the record holds the pointers by which the emitter
            // is reached.
            records[i].emitterSet->DeleteComp(records[i].emitter);
        }
        records.RemoveAt(i);
    }
}

void TargetPointers::Clear()
{
    // The targets were the last level's objects, perhaps of a program run before this one in the process,
    // whose objects are gone: nothing of them is read.
    for (PointerRecord& record : records)
    {
        if (record.emitter != nullptr && record.emitterSet != nullptr)
        {
            record.emitterSet->DeleteComp(record.emitter);
        }
    }
    records.Free();
}

// Sets the angle in all cases, but x and y only when it returns true. Take centre (400, 300) and
// edges 25, 25, 775, 575. Target (1000, 700) meets the right edge at y = 300 + 400 * 375 / 600 =
// 550. Target (600, 900) would meet it at 1425, so the bottom edge is used, at x = 400 + 200 * 275
// / 600 = 491.7.
bool TargetPointers::PlaceOnEdge(float cx, float cy, float px, float py, float left, float top, float right,
                                 float bottom, float* x, float* y, float* angle)
{
    bool outside = px < left || px > right || py < top || py > bottom;
    float dx = px - cx;
    float dy = py - cy;
    float length = sqrtf(dx * dx + dy * dy);
    // A target exactly on the centre has no direction; skipping the division leaves 0, 0, for
    // which atan2f gives 0.
    if (length > 0.0f)
    {
        dx /= length;
        dy /= length;
    }
    *angle = atan2f(dy, dx);
    if (!outside)
    {
        return false;
    }
    // A vertical line never crosses the side edges and would divide by zero here; it goes on to
    // the top or bottom edge.
    if (dx != 0.0f)
    {
        float xe = px >= cx ? right : left;
        float ye = cy + dy * (xe - cx) / dx;
        if (ye >= top && ye <= bottom)
        {
            *x = xe;
            *y = ye;
            return true;
        }
    }
    if (dy != 0.0f)
    {
        float ye = py >= cy ? bottom : top;
        float xe = cx + dx * (ye - cy) / dy;
        if (xe >= left && xe <= right)
        {
            *x = xe;
            *y = ye;
            return true;
        }
    }
    // Reached when the line misses both edges tried, which can happen if the centre passed in lies
    // outside the rectangle. False therefore does not prove that the target is on screen.
    return false;
}

void TargetPointers::Draw()
{
    if (records.Count() == 0)
    {
        return;
    }
    HudGame* game = Hud::Get().GetGame();
    ScreenManager& manager = GetScreenManager();
    float width = (float)manager.width;
    float height = (float)manager.height;
    // Scale from reference to real pixels, falling back to 1 where no reference size is set. A
    // width of 1278 on a reference of 640 gives 1280 / 640 = 2. The larger of the two axes is used
    // for everything.
    float sx = manager.referenceWidth > 0 ? (width + 2.0f) / (float)manager.referenceWidth : 1.0f;
    float sy = manager.referenceHeight > 0 ? (height + 2.0f) / (float)manager.referenceHeight : 1.0f;
    float s = sx > sy ? sx : sy;
    // The wider margin applies to left and right only; top and bottom stay at 25. At scale 2 a
    // notched display has 100 pixels at the sides and 50 above and below.
    float margin = (game->ProductFeatureExists("NOTCHED_DISPLAY") ? 50.0f : 25.0f) * s;
    float left = margin;
    float right = width - margin;
    float top = 25.0f * s;
    float bottom = height - 25.0f * s;
    float cx = width * 0.5f;
    float cy = height * 0.5f;
    game->GetCameraFocus(&cx, &cy);
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    for (int i = records.Count() - 1; i >= 0; --i)
    {
        PointerRecord& record = records[i];
        HudPointerTarget target;
        // Stricter than RemoveDeadPointers: a target at zero hit points is hidden but keeps its
        // record. Records not pruned yet are passed over here too.
        if (!game->DescribePointerTarget(record.object, record.serial, &target) || !target.live ||
            target.hitPoints <= 0.0f)
        {
            continue;
        }
        if (target.typeName.Equals(kTimeScope) && !(target.usable && game->GetBatteryCount() > 3))
        {
            continue;
        }
        Color colour = record.colour;
        if (target.epic)
        {
            // q runs from 0 to just under pi every 400 ms. At 200 ms red gains 1 and green 0; near
            // the end green loses almost 1. The clamp holds the sums in 0 to 1, and the record's
            // own colour is not changed.
            float q = kPi * (float)(manager.uiTimeMs % 400) / 400.0f;
            colour.r = fminf(fmaxf(colour.r + sinf(q), 0.0f), 1.0f);
            colour.g = fminf(fmaxf(colour.g + cosf(q), 0.0f), 1.0f);
        }
        float px = 0.0f;
        float py = 0.0f;
        if (!game->WorldToScreen(target.x, target.y, target.z, &px, &py))
        {
            continue;
        }
        float x = 0.0f;
        float y = 0.0f;
        float angle = 0.0f;
        if (!PlaceOnEdge(cx, cy, px, py, left, top, right, bottom, &x, &y, &angle))
        {
            // Tested again because PlaceOnEdge also returns false for an off-screen target it
            // could not place; its emitter is left as it is.
            bool inside = px >= left && px <= right && py >= top && py <= bottom;
            if (inside && record.emitter != nullptr)
            {
                ScreenManager::SetCompVisibleWithAnimation(record.emitter, false);
                // Rearms the initial effect for the next time the target leaves the screen.
                record.emitting = false;
            }
            continue;
        }
        float dx = cosf(angle);
        float dy = sinf(angle);
        // Added after the edge test, which works in coordinates without the offset.
        x += manager.offsetX;
        y += manager.offsetY;
        hud::SetColor(colour.r, colour.g, colour.b);
        hud::SetAlpha(record.alpha);
        hud::DrawBitmapRS(record.arrow, x, y, angle, record.arrowScale * s);
        if (record.emitter != nullptr)
        {
            UIPoint at = record.emitter->PixelsToRelative(x, y);
            record.emitter->position.x = at.x;
            record.emitter->position.y = at.y;
            record.emitter->angle.z = angle;
            ScreenManager::SetCompVisibleWithAnimation(record.emitter, true);
            // emitting is still false on the first pass with an arrow, so the initial effect plays
            // once per departure. The flag must not be set before this test.
            if (!record.emitting && !record.initialFx.IsEmpty())
            {
                game->SpawnEffect(record.emitter, record.initialFx.CStr(), x, y);
            }
            SetEmitting(record.emitter, true);
        }
        record.emitting = true;
        if (record.icon != nullptr)
        {
            // Set back from the arrow along its direction, towards the centre, and drawn upright.
            // At scale 2 and angle 0 the icon sits 60 pixels left of the arrow.
            hud::DrawBitmapRS(record.icon, x - 30.0f * s * dx, y - 30.0f * s * dy, 0.0f,
                              record.iconScale * s);
        }
    }
    // Colour and alpha were changed per pointer; they are put back so that later drawing does not
    // take on the last pointer's.
    hud::SetWhite();
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    hud::SetAlpha(1.0f);
}
