// The world map's presentation of a level: the lens on a level button, the path drawn through the levels
// of the plane, and the monster marks on the levels where one monster can be met.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "cv/BlendMode.h"
#include "cv/DataManager.h"
#include "cv/HighLevelRenderer.h"
#include "framework/screens/ScreenManager.h"
#include "framework/GameTexts.h"
#include "rules/progress/MetaGame.h"
#include "screens/menus/ScreenWorldMap.h"
#include "ui/UICompImage.h"
#include "ui/UISet.h"
#include "cv/UnsetHook.h"

using namespace menus;

namespace
{
// The type test guards the cast, so a missing component or one of another type is left alone. The
// file may be null: the lens passes null for a level without a preview.
void SetImage(UIComp* comp, const char* file)
{
    if (comp != nullptr && comp->type == UICOMP_IMAGE)
    {
        static_cast<UICompImage*>(comp)->SetBitmap(file);
    }
}

float Distance(const UIPoint& a, const UIPoint& b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return sqrtf(dx * dx + dy * dy);
}

UIPoint Lerp(const UIPoint& a, const UIPoint& b, float from, float to, float t)
{
    // Coinciding knots: the nearer point stands for the segment instead of a division by zero.
    float span = to - from;
    if (span <= 0.0f)
    {
        return t - from <= to - t ? a : b;
    }
    // The weights sum to 1: from 2 to 6 at t = 3 they are 0.75 and 0.25. Outside the range one
    // turns negative and the result extrapolates, which the curve's outer segments rely on.
    float wa = (to - t) / span;
    float wb = (t - from) / span;
    UIPoint point;
    point.x = a.x * wa + b.x * wb;
    point.y = a.y * wa + b.y * wb;
    return point;
}

// Barry-Goldman pyramid of the centripetal Catmull-Rom curve at t.
UIPoint CatmullRom(const UIPoint* q, const float* knots, float t)
{
    UIPoint a1 = Lerp(q[0], q[1], knots[0], knots[1], t);
    UIPoint a2 = Lerp(q[1], q[2], knots[1], knots[2], t);
    UIPoint a3 = Lerp(q[2], q[3], knots[2], knots[3], t);
    UIPoint b1 = Lerp(a1, a2, knots[0], knots[2], t);
    UIPoint b2 = Lerp(a2, a3, knots[1], knots[3], t);
    // At knots[1] this gives exactly q[1] and at knots[2] exactly q[2], so the curve passes
    // through the level points; q[0] and q[3] just bend it.
    return Lerp(b1, b2, knots[1], knots[2], t);
}

float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

void SetVertex(cv_vertex_2d_t* vertex, const UIPoint& point, float depth, uint32_t colour, float u)
{
    vertex->x = point.x;
    vertex->y = point.y;
    vertex->z = depth;
    vertex->color = colour;
    vertex->u = u;
    // The texture varies across the ribbon through u; v stays on the middle row, so the line looks
    // the same along its whole length.
    vertex->v = 0.5f;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The lens

void ScreenWorldMap::SetLensFrame(int state, bool boss)
{
    int bitmap;
    if (state == 2)
    {
        bitmap = boss ? BITMAP_LENS_COMPLETED_BOSS : BITMAP_LENS_COMPLETED;
    }
    else if (state == 1)
    {
        bitmap = boss ? BITMAP_LENS_BOSS : BITMAP_LENS;
    }
    else
    {
        // Any state other than 1 or 2 gets the locked frame, including that of the default level
        // used for an unknown index.
        bitmap = boss ? BITMAP_LENS_LOCKED_BOSS : BITMAP_LENS_LOCKED;
    }
    SetImage(GetComp("lens_frame"), kBitmapNames[bitmap]);
}

// Puts the title box on one side of the lens and the crystal count on the other. Callers set the
// title text first, because the box is sized from the title, and apply their own hiding of the
// crystals afterwards, because this may show one of the two counts.
void ScreenWorldMap::PlaceLensBox(UIComp* button)
{
    UIComp* title = GetComp("lens_title");
    UIComp* box = GetComp("lens_box");
    UIComp* top = GetComp("lens_top_label");
    UIComp* bottom = GetComp("lens_bottom_label");
    if (title == nullptr || box == nullptr || top == nullptr || bottom == nullptr)
    {
        return;
    }
    WorldMapServices& services = ScreenWorldMap_Services();
    // An absent unlock hook counts as not unlocked, and then both crystal counts stay hidden.
    bool collector = services.IsUnlocked != nullptr && services.IsUnlocked("crystal_collector");
    // A button at y = 0 gets the box at the top label and the crystals at the bottom; one at -0.3
    // gets the reverse.
    if (button->position.y >= -0.15f)
    {
        SetParent(box, top);
        ScreenManager::SetCompVisible(GetComp("crystal_info_bottom"), collector);
        ScreenManager::SetCompVisible(GetComp("crystal_info_top"), false);
    }
    else
    {
        SetParent(box, bottom);
        ScreenManager::SetCompVisible(GetComp("crystal_info_top"), collector);
        ScreenManager::SetCompVisible(GetComp("crystal_info_bottom"), false);
    }
    float uiScale = GetScreenManager().uiScale > 0.0f ? GetScreenManager().uiScale : 1.0f;
    // The title's width is divided by the UI scale before padding: a width of 300 at UI scale 2
    // and title scale 1 gives 150 + 40 = 190. The fallback scale of 1 above keeps the division
    // away from zero.
    box->SetSize(title->width / uiScale * title->scale + 40.0f, 40.0f);
}

namespace
{
// Slides a child sideways along its parent so that it stands whole inside the screen (8 px margins).
void SlideInsideScreen(UIComp* comp)
{
    if (comp == nullptr || comp->parent == nullptr || comp->parent->width <= 0.0f)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    float uiScale = manager.uiScale > 0.0f ? manager.uiScale : 1.0f;
    float left = (float)manager.offsetX + 8.0f * uiScale;
    float right = (float)manager.offsetX + (float)manager.width - 8.0f * uiScale;
    // The previous slide is undone before measuring; otherwise the shift would be computed from an
    // already moved position and the component would jump between calls.
    comp->position.x = 0.0f;
    float x = comp->GetTopLeft().x;
    float shift = 0.0f;
    if (x < left)
    {
        shift = left - x;
    }
    else if (x + comp->width > right)
    {
        shift = right - (x + comp->width);
    }
    // The position is a fraction of the parent's width, hence the guard on that width above. With
    // a right limit of 1272, a component at 1200 that is 100 wide needs a shift of -28; under a
    // parent 140 wide that is -0.2.
    comp->position.x = shift / comp->parent->width;
}
} // namespace

void ScreenWorldMap::KeepCursorHintOnScreen()
{
    // The pad cursor's hint hangs under it; near the map's edge it slides inward to be read whole.
    UIComp* hint = GetComp("vcursor_tutorial");
    if (hint != nullptr && hint->IsVisible())
    {
        SlideInsideScreen(hint);
    }
}

void ScreenWorldMap::KeepLensBoxOnScreen()
{
    UIComp* box = GetComp("lens_box");
    UIComp* lens = GetComp("lens_image");
    // Nothing is moved while the lens is hidden. The box hangs from whichever label PlaceLensBox
    // chose, and that label's width is the unit of the slide.
    if (box == nullptr || lens == nullptr || box->parent == nullptr || !lens->IsVisible() ||
        box->parent->width <= 0.0f)
    {
        return;
    }
    // Over a level at the map's edge the title box slides inward, so the level's name is read whole.
    SlideInsideScreen(box);
}

// Attaches the lens to the level's button and fills it from the level data. The parent link
// matters beyond the drawing: GetLensIndex reads the shown level back from the button's name.
// lensTarget is not touched here; FollowVirtualCursor sets it before calling.
void ScreenWorldMap::ShowLensForLevel(UIComp* button, int index)
{
    UIComp* lens = GetComp("lens_image");
    if (button == nullptr || lens == nullptr || GetComp("vcursor") == nullptr)
    {
        return;
    }
    ScreenManager::SetCompVisibleWithAnimation(lens, true);
    SetParent(lens, button);
    const WorldMapLevel* found = GetLevelAt(index);
    // Works on a copy, so an index without a level falls back to a default one and the code below
    // needs no null checks.
    WorldMapLevel level = found != nullptr ? *found : WorldMapLevel();
    SetImage(lens, level.previewFile.IsEmpty() ? nullptr : level.previewFile.CStr());
    if (UIComp* title = GetComp("lens_title"))
    {
        ScreenManager::SetCompText(title, "%s", level.title.CStr());
        PlaceLensBox(button);
    }
    SetLensFrame(level.state, level.bossLevel);

    int greenChapter = 0;
    int greenLevel = 0;
    CampaignServices& campaign = MetaGame::Get().Services();
    bool green = CV_HookSet(campaign.GetGreenCrystalLocation, "CampaignServices.GetGreenCrystalLocation") &&
                 campaign.GetGreenCrystalLocation(&greenChapter, &greenLevel) &&
                 greenChapter == level.chapter && greenLevel == level.level;
    // The level that holds the green crystal shows double the count: 3 becomes 6. Without the
    // hook, or when it reports no location, the plain count stands.
    int crystals = (green ? 2 : 1) * level.crystals;
    UIComp* top = GetComp("crystal_info_top");
    UIComp* bottom = GetComp("crystal_info_bottom");
    ScreenManager::SetCompText(top, "%d |img src='ui/gfx/crystal_shard.png' scale=0.3|", crystals);
    ScreenManager::SetCompText(bottom, "%d |img src='ui/gfx/crystal_shard.png' scale=0.3|", crystals);
    // This has to come after PlaceLensBox, which shows one of the counts by the unlock alone; a
    // level without crystals must show neither.
    if (level.crystals < 1)
    {
        ScreenManager::SetCompVisible(top, false);
        ScreenManager::SetCompVisible(bottom, false);
    }
    // Signs are kept per difficulty: difficulty 1, chapter 2, level 3 reads LEVEL_1_2_3.
    String key =
        String::Format("LEVEL_%d_%d_%d", MetaGame::Get().GetActiveDifficulty(), level.chapter, level.level);
    ScreenManager::SetCompVisible(GetComp("elder_sign"),
                                  IsTrueText(ProfileValue("ELDER_SIGNS", key.CStr(), "elder_sign")));
}

void ScreenWorldMap::ShowLensForSurvival(UIComp* button)
{
    UIComp* lens = GetComp("lens_image");
    if (button == nullptr || lens == nullptr)
    {
        return;
    }
    ScreenManager::SetCompVisibleWithAnimation(lens, true);
    SetParent(lens, button);
    // Hidden here too, for a screen without a title component, where the block below does not run.
    ScreenManager::SetCompVisible(GetComp("crystal_info_top"), false);
    ScreenManager::SetCompVisible(GetComp("crystal_info_bottom"), false);
    SetImage(lens, kBitmapNames[BITMAP_SURVIVAL_PREVIEW]);
    if (UIComp* title = GetComp("lens_title"))
    {
        ScreenManager::SetCompText(title, "%s", GetGameTexts().Get(GAME_TEXT_SURVIVAL));
        PlaceLensBox(button);
        // The survival lens shows no crystals, whatever the unlock says.
        ScreenManager::SetCompVisible(GetComp("crystal_info_top"), false);
        ScreenManager::SetCompVisible(GetComp("crystal_info_bottom"), false);
    }
    SetImage(GetComp("lens_frame"), kBitmapNames[BITMAP_LENS_COMPLETED]);
}

void ScreenWorldMap::HideLens()
{
    // Forgetting the target comes first and does not depend on the components, so the next
    // approach to the same button shows the lens again. The lens is not re-parented here.
    lensTarget = nullptr;
    UIComp* lens = GetComp("lens_image");
    if (lens != nullptr && GetComp("lens_base_parent") != nullptr)
    {
        ScreenManager::SetCompVisibleWithAnimation(lens, false);
    }
}

// Picks the button of the current plane nearest to the cursor and moves the lens there. Distances
// run between top-left corners, not centres.
void ScreenWorldMap::FollowVirtualCursor()
{
    UIComp* cursor = GetComp("vcursor");
    UIComp* container = GetPlaneContainer(plane);
    if (cursor == nullptr || container == nullptr || uiSet == nullptr)
    {
        return;
    }
    UIPoint at = cursor->GetTopLeft();
    UIComp* nearest = nullptr;
    // The starting value doubles as the reach: a button at 80 or farther is never chosen, and of
    // two at equal distance the first in the component list wins.
    float best = 80.0f;
    for (UIComp* comp : uiSet->comps)
    {
        if (comp->parent != container || comp->type != UICOMP_BUTTON)
        {
            continue;
        }
        float distance = Distance(at, comp->GetTopLeft());
        if (distance < best)
        {
            best = distance;
            nearest = comp;
        }
    }
    if (nearest == nullptr)
    {
        HideLens();
        return;
    }
    // Staying on the same button must not restart the show animation or refill the lens.
    if (nearest == lensTarget)
    {
        return;
    }
    // A numbered button is a level and \"Survival\" is matched by its full name. Any other button
    // leaves both the lens and its target as they were.
    NameSegments segments = SplitName(nearest->name.CStr());
    if (segments.number >= 0)
    {
        lensTarget = nearest;
        ShowLensForLevel(nearest, segments.number);
    }
    else if (strcmp(nearest->name.CStr(), "Survival") == 0)
    {
        lensTarget = nearest;
        ShowLensForSurvival(nearest);
    }
}

int ScreenWorldMap::GetLensIndex() const
{
    UIComp* lens = GetComp("lens_image");
    if (lens == nullptr || lens->parent == nullptr)
    {
        return -1;
    }
    int index = SplitName(lens->parent->name.CStr()).number;
    // A number that GetLevelAt does not know becomes -1, which lets GetLensLevel index the levels
    // directly after a sign test.
    return GetLevelAt(index) != nullptr ? index : -1;
}

WorldMapLevel ScreenWorldMap::GetLensLevel() const
{
    int index = GetLensIndex();
    return index >= 0 ? levels[index] : WorldMapLevel();
}

// ---------------------------------------------------------------------------------------------------------
// The level path

bool ScreenWorldMap::CompareLevelButtonNames(const char* a, const char* b)
{
    // Numbers are compared by value, so 9 comes before 10, which a text comparison would reverse.
    // A name without a number is never less than another nor greater, so this is no full ordering;
    // a general sort such as std::sort must not be given it.
    int na = SplitName(a).number;
    int nb = SplitName(b).number;
    return na >= 0 && nb >= 0 && na < nb;
}

// Turns the level points into a smooth curve. Reached is the index of the last reached point, and
// split receives the number of curve points that lie before that point. Fewer than two points give
// an empty curve and a split of 0.
void ScreenWorldMap::BuildPathPoints(const Array<UIPoint>& points, int reached, Array<UIPoint>* out,
                                     int* split)
{
    out->Empty();
    *split = 0;
    int n = points.Count();
    if (n < 2)
    {
        return;
    }
    Array<UIPoint> extended;
    // A curve window needs a neighbour on both sides, so the second point is repeated before the
    // first and the second to last after the last. Three points become five, giving two windows,
    // and window w covers the stretch from points[w] to points[w + 1].
    extended.Add(points[1]);
    for (const UIPoint& point : points)
    {
        extended.Add(point);
    }
    extended.Add(points[n - 2]);
    for (int w = 0; w + 3 < extended.Count(); ++w)
    {
        const UIPoint q[4] = {extended[w], extended[w + 1], extended[w + 2], extended[w + 3]};
        float length = Distance(q[1], q[2]);
        // One step per 20 units, held between 6 and 12: a length of 100 gives 5 and is raised to
        // 6, 200 gives 10, and 400 gives 20 and is cut to 12.
        int steps = (int)(length * 0.05f);
        steps = steps > 12 ? 12 : steps;
        steps = steps < 7 ? 6 : steps;
        float knots[4];
        knots[0] = 0.0f;
        // Knots are spaced by the square root of the distance, the centripetal form, which avoids
        // loops and cusps where short and long stretches meet. A stretch of 100 spans 10 knot
        // units.
        knots[1] = knots[0] + sqrtf(Distance(q[0], q[1]));
        knots[2] = knots[1] + sqrtf(length);
        knots[3] = knots[2] + sqrtf(Distance(q[2], q[3]));
        // Two levels at the same place have no stretch between them and add no points.
        if (knots[2] > knots[1])
        {
            float step = (knots[2] - knots[1]) / (float)steps;
            for (int s = 0; s < steps; ++s)
            {
                // Sampling starts on q[1] and stops before q[2], because the next window begins
                // there; a joint is not sampled twice.
                float t = knots[1] + step * (float)s;
                if (t >= knots[2])
                {
                    break;
                }
                UIPoint point = CatmullRom(q, knots, t);
                // Compared with the last point kept, also across windows. Dropping near neighbours
                // keeps the ribbon's segments long enough for a stable direction.
                if (out->Count() == 0 || Distance((*out)[out->Count() - 1], point) > 5.0f)
                {
                    out->Add(point);
                }
            }
        }
        // Window w ends at points[w + 1]. With reached = 2 the split is taken after windows 0 and
        // 1; with 0 or -1 no window matches and it stays 0.
        if (w + 1 == reached)
        {
            *split = out->Count();
        }
    }
    extended.Free();
}

// Makes one quad per pair of neighbouring points, so m points give m - 1 quads, and fewer than two
// give none.
void ScreenWorldMap::BuildRibbonQuads(const Array<UIPoint>& points, int split, float ribbonWidth, float depth,
                                      Array<cv_quad_t>* quads)
{
    quads->Empty();
    int m = points.Count();
    if (m < 2)
    {
        return;
    }
    float half = ribbonWidth * 0.5f;
    // The corners the next quad starts from: left (u 0) and right (u 1).
    UIPoint startLeft;
    UIPoint startRight;
    for (int k = 1; k < m; ++k)
    {
        const UIPoint& a = points[k - 1];
        const UIPoint& b = points[k];
        float dx = b.x - a.x;
        float dy = b.y - a.y;
        float length = sqrtf(dx * dx + dy * dy);
        if (length <= 0.0f)
        {
            // Coinciding points have no direction; a fixed one avoids dividing by zero.
            dx = 1.0f;
            dy = 0.0f;
        }
        else
        {
            dx /= length;
            dy /= length;
        }
        // The normal is the direction turned by a quarter and scaled to half the width: direction
        // (1, 0) with width 8 gives (0, 4), so left is a + n and right is a - n.
        float nx = -dy * half;
        float ny = dx * half;
        if (k == 1)
        {
            startLeft = {a.x + nx, a.y + ny};
            startRight = {a.x - nx, a.y - ny};
        }
        // A square end, kept for the last segment and wherever no mitre can be computed.
        UIPoint endLeft = {b.x + nx, b.y + ny};
        UIPoint endRight = {b.x - nx, b.y - ny};
        if (k + 1 < m)
        {
            // Mitre: the offset edges of this segment meet those of the next one.
            const UIPoint& c = points[k + 1];
            float ex = c.x - b.x;
            float ey = c.y - b.y;
            float next = sqrtf(ex * ex + ey * ey);
            if (next > 0.0f)
            {
                ex /= next;
                ey /= next;
                float cross = Cross(dx, dy, ex, ey);
                // Nearly parallel edges meet far away or nowhere, and the division by this value
                // would blow up; the square end fits there.
                if (fabsf(cross) >= 1e-5f)
                {
                    float mx = -ey * half;
                    float my = ex * half;
                    // Left edge: (a + n) + s d meets (b + m) + r e.
                    UIPoint p = {a.x + nx, a.y + ny};
                    UIPoint q = {b.x + mx, b.y + my};
                    // Crossing both sides with e removes r and leaves s. For a (0, 0), b (10, 0),
                    // c (10, 10) and half 4, p is (0, 4), q is (6, 0) and s is 6, so the left
                    // corner is (6, 4); the right one comes out at (14, -4).
                    float s = Cross(q.x - p.x, q.y - p.y, ex, ey) / cross;
                    endLeft = {p.x + dx * s, p.y + dy * s};
                    p = {a.x - nx, a.y - ny};
                    q = {b.x - mx, b.y - my};
                    s = Cross(q.x - p.x, q.y - p.y, ex, ey) / cross;
                    endRight = {p.x + dx * s, p.y + dy * s};
                }
            }
        }
        // Quad k ends at point k, and the point at index split normally starts the stretch after
        // the reached level. Less-or-equal therefore colours the path right up to that level,
        // while a split of 0 colours nothing as reached.
        uint32_t colour = k <= split ? kPathReached : kPathRest;
        cv_quad_t quad;
        SetVertex(&quad.v[0], startLeft, depth, colour, 0.0f);
        SetVertex(&quad.v[1], startRight, depth, colour, 1.0f);
        SetVertex(&quad.v[2], endLeft, depth, colour, 0.0f);
        SetVertex(&quad.v[3], endRight, depth, colour, 1.0f);
        quads->Add(quad);
        // The next quad starts from these same corners, so the bends show neither gaps nor
        // overlaps.
        startLeft = endLeft;
        startRight = endRight;
    }
}

// Sorts the plane's level buttons by number, collects their positions while drawing the danger
// marks, then builds the curve and its quads and draws them.
void ScreenWorldMap::DrawLevelPath()
{
    UIComp* container = GetPlaneContainer(plane);
    cv_graphics_api_t* graphics = Graphics();
    if (container == nullptr || uiSet == nullptr || graphics == nullptr)
    {
        return;
    }
    Array<UIComp*> buttons;
    for (UIComp* comp : uiSet->comps)
    {
        if (comp->parent == container && comp->type == UICOMP_BUTTON &&
            strstr(comp->name.CStr(), "_level_") != nullptr)
        {
            buttons.Add(comp);
        }
    }
    // Insertion sort: stable, and names without a number stay where they are.
    for (int i = 1; i < buttons.Count(); ++i)
    {
        UIComp* moving = buttons[i];
        int j = i - 1;
        while (j >= 0 && CompareLevelButtonNames(moving->name.CStr(), buttons[j]->name.CStr()))
        {
            buttons[j + 1] = buttons[j];
            --j;
        }
        buttons[j + 1] = moving;
    }
    // The chapter of the first level in state 1 is the one whose boss levels get the danger mark.
    int currentChapter = 0;
    for (const WorldMapLevel& level : levels)
    {
        if (level.state == 1)
        {
            currentChapter = level.chapter;
            break;
        }
    }
    float half = 0.5f;
    float one = 1.0f;
    if (graphics->SetAlpha != nullptr)
    {
        graphics->SetAlpha(&half);
    }
    cv_bitmap_t* danger = graphics->GetBitmap != nullptr ? graphics->GetBitmap("ui/gfx/danger.png") : nullptr;
    Array<UIPoint> points;
    int reached = -1;
    for (UIComp* button : buttons)
    {
        const WorldMapLevel* level = GetLevelAt(SplitName(button->name.CStr()).number);
        // Skipped before counting, so hidden levels affect neither the points nor the reached
        // index.
        if (level == nullptr || !level->visible)
        {
            continue;
        }
        UIPoint point = button->GetPosition();
        point.y -= 5.0f;
        if (level->state != 0)
        {
            // Starting from -1 makes the count an index into the points: three levels with a
            // non-zero state give 2. This presumes that such levels come first in button order.
            ++reached;
        }
        points.Add(point);
        if (level->chapter == currentChapter && level->bossLevel)
        {
            if (graphics->SetAlpha != nullptr)
            {
                graphics->SetAlpha(&one);
            }
            float angle = 0.0f;
            float scale = 0.7f;
            if (danger != nullptr && graphics->DrawBitmapRS != nullptr)
            {
                graphics->DrawBitmapRS(danger, &point.x, &point.y, &angle, &scale);
            }
        }
    }
    buttons.Free();
    Array<UIPoint> curve;
    int split = 0;
    BuildPathPoints(points, reached, &curve, &split);
    points.Free();
    Array<cv_quad_t> quads;
    float depth = graphics->GetDepth != nullptr ? graphics->GetDepth() : 0.0f;
    BuildRibbonQuads(curve, split, 8.0f * GetScreenManager().uiScale, depth, &quads);
    curve.Free();
    if (quads.Count() > 0 && graphics->DrawBitmapQuad != nullptr)
    {
        cv_bitmap_t* line =
            graphics->GetBitmap != nullptr ? graphics->GetBitmap("ui/gfx/line-grey.png") : nullptr;
        graphics->SetBlendMode(CV_BLEND_MODE_ADDITIVE);
        for (const cv_quad_t& quad : quads)
        {
            graphics->DrawBitmapQuad(line, &quad);
        }
        // The additive blend is meant for the path alone and must not carry over to what is drawn
        // next.
        graphics->SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
    quads.Free();
    // The components drawn after the map start from an opaque renderer.
    if (graphics->SetAlpha != nullptr)
    {
        graphics->SetAlpha(&one);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Monster marks

void ScreenWorldMap::ShowMonsters()
{
    if (uiSet == nullptr)
    {
        return;
    }
    // Removal comes before the test for a name, so calling this with an empty shownMonster clears
    // the marks, and a repeated call does not pile them up.
    uiSet->RemoveDynamicComps();
    if (shownMonster.IsEmpty())
    {
        return;
    }
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database = data != nullptr ? data->GetDatabase("monsterpedia.xml") : nullptr;
    const DMArray* entry = database != nullptr ? database->GetArray(shownMonster.CStr()) : nullptr;
    // Turns a missing entry or node into an empty text, so the results can be searched and passed
    // on without null checks.
    auto text = [entry](const char* node) -> const char*
    {
        const char* value = entry != nullptr ? entry->GetNodeValue(node, "value") : nullptr;
        return value != nullptr ? value : "";
    };
    const char* model = text("model");
    const char* actor = text("actor");
    const char* animation = text("animation");
    // Read without the helper, because an empty text would turn into a scale of 0, while a missing
    // value has to mean 1.
    const char* scaleText = entry != nullptr ? entry->GetNodeValue("model_scale", "value") : nullptr;
    float modelScale = scaleText != nullptr ? (float)atof(scaleText) : 1.0f;
    bool cultist = strstr(shownMonster.CStr(), "Cultist") != nullptr;
    bool tentacle = strstr(shownMonster.CStr(), "Tentacle") != nullptr;
    ScreenManager& manager = GetScreenManager();
    for (int i = 0; i < levels.Count(); ++i)
    {
        const WorldMapLevel& level = levels[i];
        if (level.state != 1 && level.state != 2)
        {
            continue;
        }
        // The test for an empty actor is needed because strstr finds an empty text in any string,
        // which would mark each level that lists monsters. Cultists are also marked where a level
        // has spawners, and tentacles on the last level, even when the database has no entry.
        bool marked =
            (actor[0] != 0 && !level.monsters.IsEmpty() && strstr(level.monsters.CStr(), actor) != nullptr) ||
            (level.spawnerCount > 0 && cultist) || (i == levels.Count() - 1 && tentacle);
        if (!marked)
        {
            continue;
        }
        UIComp* button = GetLevelButton(i);
        UIComp* mark = manager.CreateComponentAtPosition(this, "MODEL", 0.0f, 0.0f);
        if (mark == nullptr)
        {
            continue;
        }
        mark->save_to_ui_xml = false;
        // The creation is the UI editor's: it selects and focuses the new component, which the map's marks
        // must not stay, as they are removed again with the next request.
        if (manager.editorSelected == mark)
        {
            manager.editorSelected = nullptr;
        }
        if (manager.pointers[0].focusedComp == mark)
        {
            manager.pointers[0].focusedComp = nullptr;
        }
        if (button != nullptr && manager.width > 0 && manager.height > 0)
        {
            UIPoint position = button->GetPosition();
            // Turns the button's position into a fraction of the screen: 640 on a width of 1280
            // gives 0.5. Without a button the mark keeps its creation position.
            mark->position.x = position.x / (float)manager.width;
            mark->position.y = position.y / (float)manager.height;
        }
        mark->angle.x = -2.15f;
        mark->angle.y = 3.16f;
        mark->angle.z = 4.712f;
        mark->scale = modelScale * 0.3f;
        // Properties are looked up before being set, so a component lacking one is still placed
        // and scaled.
        if (mark->FindProperty("model") != nullptr)
        {
            mark->SetPropertyValueFromString("model", model);
        }
        if (mark->FindProperty("animation") != nullptr)
        {
            mark->SetPropertyValueFromString("animation", animation);
        }
        mark->position_offset.x = 0.0f;
        mark->position_offset.y = 0.0f;
        mark->color.r = 0.3f;
        mark->color.g = 0.3f;
        mark->color.b = 0.3f;
    }
}
