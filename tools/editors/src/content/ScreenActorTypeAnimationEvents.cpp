/*
 * Edits the timed events of one animation beside a live preview of the actor. Object messages hand
 * over the type and the animation, OnEnter sorts the events and starts the preview, and OnLeave
 * sorts again and releases it. The list's selected line and selected_event must name the same
 * event, and RefreshList keeps them in step by deriving the pointer from the line. Refresh copies
 * the selected event into the fields, ApplyFields copies the fields back, and picks from selectors
 * return through OnScreenMessage. The slider serves both as playback position and as the source of
 * event times.
 */
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "content/Model.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "content/Skeleton.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"
#include "ui/UICompSlider.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "world/StageServices.h"

namespace
{
// Events store their spawn angle in radians while the field shows degrees; Refresh and ApplyFields
// convert in opposite directions.
const double kRadiansToDegrees = 57.29577951308232;
const double kDegreesToRadians = 0.017453292519943295;

UICompListbox* EventList(Screen* screen)
{
    UIComp* comp = screen->GetComp("Events");
    return comp != nullptr && comp->type == UICOMP_LISTBOX ? static_cast<UICompListbox*>(comp) : nullptr;
}

UICompSlider* Slider(Screen* screen)
{
    UIComp* comp = screen->GetComp("PreviewSlider");
    return comp != nullptr && comp->type == UICOMP_SLIDER ? static_cast<UICompSlider*>(comp) : nullptr;
}

// Row-major, translation in the fourth column.
Vector3 TransformPoint(const Matrix4& m, const Vector3& v)
{
    return Vector3{m.At(0, 0) * v.x + m.At(0, 1) * v.y + m.At(0, 2) * v.z + m.At(0, 3),
                   m.At(1, 0) * v.x + m.At(1, 1) * v.y + m.At(1, 2) * v.z + m.At(1, 3),
                   m.At(2, 0) * v.x + m.At(2, 1) * v.y + m.At(2, 2) * v.z + m.At(2, 3)};
}

// Leaves out the fourth column, so moving the actor does not change a direction. The result is not
// normalised: a frame that scales by 2 doubles its length.
Vector3 TransformDirection(const Matrix4& m, const Vector3& v)
{
    return Vector3{m.At(0, 0) * v.x + m.At(0, 1) * v.y + m.At(0, 2) * v.z,
                   m.At(1, 0) * v.x + m.At(1, 1) * v.y + m.At(1, 2) * v.z,
                   m.At(2, 0) * v.x + m.At(2, 1) * v.y + m.At(2, 2) * v.z};
}

// With TransformDirection this turns the x axis to (cos c, -sin c, 0), so a quarter turn gives (0,
// -1, 0). A change of sign here would mirror the spawn marker's line.
Matrix4 RotationZ(float c)
{
    Matrix4 r;
    r.At(0, 0) = cosf(c);
    r.At(0, 1) = sinf(c);
    r.At(1, 0) = -sinf(c);
    r.At(1, 1) = cosf(c);
    return r;
}

bool HasEventId(const ActorTypeAnimation* entry, const char* id)
{
    for (const ActorTypeAnimationEvent* e : entry->events)
    {
        if (e->id.Equals(id))
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Sorts in place by swapping pointers, so a held event pointer stays good while its index may
// change. Equal times may trade places: A at 2, B at 2 and C at 1 end as C, B, A.
void SortAnimationEventsByTime(Array<ActorTypeAnimationEvent*>* events)
{
    if (events == nullptr)
    {
        return;
    }
    for (int i = 0; i < events->Count(); ++i)
    {
        for (int j = i + 1; j < events->Count(); ++j)
        {
            if ((*events)[j]->triggerTime < (*events)[i]->triggerTime)
            {
                ActorTypeAnimationEvent* swap = (*events)[i];
                (*events)[i] = (*events)[j];
                (*events)[j] = swap;
            }
        }
    }
}

ScreenActorTypeAnimationEvents::ScreenActorTypeAnimationEvents()
{
    SetName("ActorTypeAnimationEvents");
    preview.Init();
}

bool ScreenActorTypeAnimationEvents::Preload()
{
    LoadUISet("editor/ui");
    selectorDisabled = true;
    // Pointers handed over before this point are lost, so the object messages have to arrive
    // between Preload and OnEnter.
    animation_list = nullptr;
    animation = nullptr;
    actor_type = nullptr;
    return true;
}

// The key alone decides the cast, so a sender must pair it with an object of exactly that type.
// The screen stores the plain pointers and edits the objects in place.
void ScreenActorTypeAnimationEvents::OnScreenObjectMessage(const char* key, void* object)
{
    if (key == nullptr)
    {
        return;
    }
    if (strcmp(key, "ActorType") == 0)
    {
        actor_type = static_cast<ActorType*>(object);
    }
    else if (strcmp(key, "Anim") == 0)
    {
        animation = static_cast<ActorTypeAnimation*>(object);
    }
    else if (strcmp(key, "AnimSet") == 0)
    {
        animation_list = static_cast<Array<ActorTypeAnimation*>*>(object);
    }
}

void ScreenActorTypeAnimationEvents::OnEnter()
{
    selected_event = nullptr;
    scrubbing = false;
    ContentEditor_SetText(this, "Title", "Events for animation '%s'",
                          animation != nullptr ? animation->name.CStr() : "");
    if (animation != nullptr)
    {
        // Sorting comes before Refresh, which turns the selected line into an event pointer;
        // sorting afterwards could leave the line and the pointer on different events.
        SortAnimationEventsByTime(&animation->events);
    }
    Refresh();
    preview.Create(kActorTypePreviewStage, actor_type, this);
}

void ScreenActorTypeAnimationEvents::OnBecomeTopScreen()
{
    preview.ShowActorType(actor_type);
    if (animation != nullptr)
    {
        preview.PlayAnimation(animation->name.CStr());
    }
}

void ScreenActorTypeAnimationEvents::OnLeave()
{
    if (animation != nullptr)
    {
        // Times edited while the screen was open have not been re-sorted, since RefreshList keeps
        // the line number and a sort in between would put another event under it.
        SortAnimationEventsByTime(&animation->events);
    }
    preview.Release();
}

// The line has to exist in both the event array and the list, because the two can differ in length
// until RefreshList has run. Returns -1 when nothing usable is selected.
int ScreenActorTypeAnimationEvents::GetSelectedLine()
{
    UICompListbox* list = EventList(this);
    if (list == nullptr || animation == nullptr)
    {
        return -1;
    }
    int index = list->GetSelectedLineIndex();
    return index >= 0 && index < animation->events.Count() && index < list->lines.Count() ? index : -1;
}

// The value is used as a fraction of the animation's length; without a slider it is 0, the start.
float ScreenActorTypeAnimationEvents::GetSliderValue()
{
    UICompSlider* slider = Slider(this);
    return slider != nullptr ? slider->value : 0.0f;
}

void ScreenActorTypeAnimationEvents::RefreshList()
{
    UICompListbox* list = EventList(this);
    if (list == nullptr)
    {
        return;
    }
    int selected = list->GetSelectedLineIndex();
    list->RemoveAllLines();
    for (int i = 0; animation != nullptr && i < animation->events.Count(); ++i)
    {
        const ActorTypeAnimationEvent* e = animation->events[i];
        int line = list->AddLine(nullptr, "%s", e->id.CStr());
        list->SetLineSecondText(line, "%g", (double)e->triggerTime);
    }
    list->selectedLine = selected;
    // The pointer follows from the line number, so code that adds an event or changes the
    // selection must set selectedLine first. A line past the end, as after removing the last
    // event, clears the pointer.
    selected_event = animation != nullptr && selected >= 0 && selected < animation->events.Count()
                         ? animation->events[selected]
                         : nullptr;
}

void ScreenActorTypeAnimationEvents::Refresh()
{
    RefreshList();
    // With nothing selected the detail panel is hidden and its fields keep their old texts;
    // ApplyFields does nothing in that state, so they are not written to an event.
    if (selected_event == nullptr)
    {
        ScreenManager::SetCompVisible(GetComp("EventInfo"), false);
        return;
    }
    animation->Resolve(actor_type != nullptr ? actor_type->model : nullptr);
    ScreenManager::SetCompVisible(GetComp("EventInfo"), true);
    const ActorTypeAnimationEvent* e = selected_event;
    ContentEditor_SetText(this, "EventId", "%s", e->id.CStr());
    ContentEditor_SetText(this, "EventTime", "%g", (double)e->triggerTime);
    ContentEditor_SetText(this, "EventEffect", "%s",
                          e->effect != nullptr ? e->effect->GetName().CStr() : "<none>");
    ContentEditor_SetText(this, "EventBoneId", "%s", e->boneId.CStr());
    ScreenManager::SetChecked(GetComp("EventIgnoreBoneOrientation"), e->ignoreBoneOrientation);
    ScreenManager::SetChecked(GetComp("EventSpawnEffectToLocalParticleSystem"),
                              e->spawnEffectToLocalParticleSystem);
    bool none = e->message.command == CommandWordTable::Global().FindIndex("null");
    ContentEditor_SetText(this, "EventCommandWord", "%s", none ? "<none>" : e->commandWordName.CStr());
    ContentEditor_SetText(this, "EventSpawnAngleZ", "%g", e->spawnEffectAngleZ * kRadiansToDegrees);
    ContentEditor_SetText(this, "EventSpawnOffsetX", "%g", (double)e->spawnEffectOffset.x);
    ContentEditor_SetText(this, "EventSpawnOffsetY", "%g", (double)e->spawnEffectOffset.y);
    ContentEditor_SetText(this, "EventSpawnOffsetZ", "%g", (double)e->spawnEffectOffset.z);
}

// Copies the fields into the selected event. It must run while the fields still show that event:
// once selected_event has moved on, it would write one event's values into another.
void ScreenActorTypeAnimationEvents::ApplyFields()
{
    if (selected_event == nullptr || animation == nullptr)
    {
        return;
    }
    ActorTypeAnimationEvent* e = selected_event;
    String text;
    if (ContentEditor_GetText(this, "EventId", &text))
    {
        e->id.Assign(text.CStr());
    }
    ContentEditor_ReadFloat(this, "EventTime", &e->triggerTime);
    // Keeps the time within the animation: with a length of 1.2, a typed 5 becomes 1.2 and -1
    // becomes 0. A negative length counts as 0.
    e->triggerTime = fminf(fmaxf(e->triggerTime, 0.0f), fmaxf(animation->length, 0.0f));
    // A UI set without this box leaves the flag as it was; the next one is treated alike.
    if (GetComp("EventIgnoreBoneOrientation") != nullptr)
    {
        e->ignoreBoneOrientation = ScreenManager::IsChecked(GetComp("EventIgnoreBoneOrientation"));
    }
    if (GetComp("EventSpawnEffectToLocalParticleSystem") != nullptr)
    {
        e->spawnEffectToLocalParticleSystem =
            ScreenManager::IsChecked(GetComp("EventSpawnEffectToLocalParticleSystem"));
    }
    if (ContentEditor_GetText(this, "EventSpawnAngleZ", &text))
    {
        // Text that is not a number reads as 0; 90 is stored as about 1.5708.
        e->spawnEffectAngleZ = (float)(atof(text.CStr()) * kDegreesToRadians);
    }
    ContentEditor_ReadFloat(this, "EventSpawnOffsetX", &e->spawnEffectOffset.x);
    ContentEditor_ReadFloat(this, "EventSpawnOffsetY", &e->spawnEffectOffset.y);
    ContentEditor_ReadFloat(this, "EventSpawnOffsetZ", &e->spawnEffectOffset.z);
}

// Builds an id by counting up from the number at the end of the given one: "id7" gives "id8", or
// "id9" if "id8" is taken. An id without a number counts as 1, so "step" gives "step2". Leading
// zeros are not kept: "hit007" gives "hit8".
String ScreenActorTypeAnimationEvents::MakeUniqueId(const char* id)
{
    const char* text = id != nullptr ? id : "";
    int length = (int)strlen(text);
    // The cut goes after the last character that is not a digit, never before the second character.
    int cut = length;
    // Stopping at 1 keeps a prefix even for an id made of digits: "12" splits into "1" and "2" and
    // gives "13". The cast is needed because isdigit is undefined for negative char values.
    while (cut > 1 && isdigit((unsigned char)text[cut - 1]))
    {
        --cut;
    }
    String prefix(text, cut);
    long long start = 1;
    if (cut < length)
    {
        // Digits beyond what a number holds count as a large number, not as an overflow.
        const char* digits = text + cut;
        start = strlen(digits) > 12 ? 999999999999LL : atoll(digits);
    }
    // Counting from 1 skips the source's own number. After 199 taken candidates the "_copy" form
    // is returned instead.
    for (int k = 1; k <= 199; ++k)
    {
        String candidate = String::Format("%s%lld", prefix.CStr(), start + k);
        if (animation == nullptr || !HasEventId(animation, candidate.CStr()))
        {
            return candidate;
        }
    }
    return String::Format("%s_copy", text);
}

// Appends a new event, or a copy of the given one, and selects it. The animation's array holds the
// event from then on, and RemoveSelectedEvent deletes it. Returns null without an animation.
ActorTypeAnimationEvent* ScreenActorTypeAnimationEvents::AddEvent(const ActorTypeAnimationEvent* copyOf)
{
    if (animation == nullptr)
    {
        return nullptr;
    }
    ActorTypeAnimationEvent* e = new ActorTypeAnimationEvent();
    if (copyOf != nullptr)
    {
        *e = *copyOf;
        // The assignment above also copied the id, so it is replaced here.
        e->id = MakeUniqueId(copyOf->id.CStr());
    }
    else
    {
        e->id.AssignFormat("id%d", animation->events.Count());
    }
    if (Slider(this) != nullptr)
    {
        // A length of 2 and a slider at 0.25 give 0.5. Without a slider a copy keeps its source's
        // time.
        e->triggerTime = animation->length * GetSliderValue();
    }
    animation->events.Add(e);
    selected_event = e;
    UICompListbox* list = EventList(this);
    if (list != nullptr)
    {
        // Set before Refresh, because RefreshList derives selected_event from this line and would
        // otherwise fall back to the earlier selection.
        list->selectedLine = animation->events.Count() - 1;
    }
    Refresh();
    if (list != nullptr)
    {
        list->SelectLineByText(e->id.CStr());
        // Selecting by text may have moved the line, so the pointer and the fields are derived
        // once more.
        Refresh();
    }
    return e;
}

void ScreenActorTypeAnimationEvents::RemoveSelectedEvent()
{
    int line = GetSelectedLine();
    if (line < 0)
    {
        return;
    }
    // The preview plays this same animation, so it is released before the event is deleted and
    // shown again afterwards.
    preview.Release();
    ActorTypeAnimationEvent* removed = animation->events[line];
    animation->events.RemoveAt(line);
    // Cleared before the delete, because RefreshList returns early without a list and would leave
    // the old pointer in place for Refresh to read.
    if (selected_event == removed)
    {
        selected_event = nullptr;
    }
    delete removed;
    preview.ShowActorType(actor_type);
    Refresh();
}

// Shows the pose at a fraction of the animation by moving the playback's start into the past and
// then updating the actor once. PlayAnimation comes first so that the latest playback is the one
// being edited.
void ScreenActorTypeAnimationEvents::Scrub(float value)
{
    if (animation == nullptr)
    {
        return;
    }
    preview.PlayAnimation(animation->name.CStr());
    SOActor* live = preview.GetLiveActor();
    if (live == nullptr || preview.stage == nullptr)
    {
        // Without a live actor or stage there is nothing to pose; the preview is reloaded and this
        // call ends there.
        preview.Reload();
        return;
    }
    Stage* stage = preview.stage;
    // Stage time is in milliseconds. Running the clock at least 50 seconds past the animation's
    // length leaves room to set a start before now without going below zero. A length of 2 gives a
    // target of 52000.
    uint32_t target = (uint32_t)(animation->length * 1000.0f) + 50000u;
    if (stage->GetTime() < target)
    {
        stage->AdvanceClock((float)(target - stage->GetTime()) / 1000.0f);
    }
    int32_t now = (int32_t)stage->GetTime();
    auto pose = [&](SOActor* actor)
    {
        ActorAnimationPlayback* playing = actor != nullptr ? actor->GetLatestAnimation() : nullptr;
        if (playing != nullptr)
        {
            // With now at 52000, a value of 0.5 and a duration of 2 seconds, the start becomes
            // 51000, as if one second had already played.
            playing->start = now - (int32_t)(value * 1000.0f * playing->GetDuration());
            playing->eventTime = now;
        }
    };
    // Child actors have playbacks of their own and would stay in the old pose if just the parent
    // were moved.
    for (int i = 0; i < live->GetNumberOfChildActors(); ++i)
    {
        pose(live->GetChildActor(i));
    }
    pose(live);
    preview.paused = true;
    // Tells Update to go on ticking particles although the preview is paused.
    scrubbing = true;
    // The current stage is shared state: it is switched for this one update and must be set back
    // to the home stage, so no return may come in between.
    SetCurrentStage(stage);
    live->UpdateAnimations(0.001f);
    SetCurrentStage(StagePreview::GetHomeStage());
}

void ScreenActorTypeAnimationEvents::Update(float dt)
{
    preview.Update(dt);
    // After a scrub the particles get their own tick here. The pause button clears scrubbing, so
    // an ordinary pause skips it.
    if (preview.paused && scrubbing && preview.stage != nullptr)
    {
        ParticleSystem* particles = Stage_FindParticleSystem(preview.stage);
        if (particles != nullptr)
        {
            particles->Update(dt);
        }
    }
    bool valid = GetSelectedLine() >= 0;
    ScreenManager::SetCompActive(GetComp("RemoveSelectedEvent"), valid);
    ScreenManager::SetCompActive(GetComp("DuplicateEvent"), valid);
    UICompSlider* slider = Slider(this);
    SOActor* live = preview.GetLiveActor();
    ActorAnimationPlayback* playing = live != nullptr ? live->GetLatestAnimation() : nullptr;
    if (slider != nullptr && playing != nullptr && playing->entry != nullptr)
    {
        float duration = playing->GetDuration();
        // A speed of 0 counts as 1, since both the slider value and the time label divide by it.
        float speed = playing->entry->playbackSpeed != 0.0f ? playing->entry->playbackSpeed : 1.0f;
        float elapsed = playing->GetElapsedSeconds();
        // Elapsed time includes the playback speed, so it is divided out: 1.5 elapsed at speed 1.5
        // over a duration of 2 gives 0.5. A duration of 0 puts the slider at the start instead of
        // dividing by it.
        slider->value = duration > 0.0f ? fminf(fmaxf(elapsed / (speed * duration), 0.0f), 1.0f) : 0.0f;
        UIComp* time = GetComp("PreviewTime");
        if (time != nullptr)
        {
            float w = slider->width_before_scaling > 0.0f ? slider->width_before_scaling : 1.0f;
            float p = slider->paddingStart, q = slider->paddingEnd;
            // Places the label over the slider's knob, in widths measured from the centre. With a
            // width of 200 and paddings of 10, values 0, 0.5 and 1 give -0.45, 0 and 0.45.
            time->position.x = p / w - 0.5f + slider->value * (1.0f - (p + q) / w);
            ScreenManager::SetCompText(time, "00:%.2f", (double)(elapsed / speed));
        }
    }
}

void ScreenActorTypeAnimationEvents::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenActorTypeAnimationEvents::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr || actor_type == nullptr)
    {
        return;
    }
    if (comp->name.Equals("Preview"))
    {
        preview.DrawToComponent(comp);
        return;
    }
    // The length test also protects the division by length in the marker loop.
    if (!comp->name.Equals("PreviewSlider") || animation == nullptr || animation->length <= 0.0f ||
        animation->events.Count() == 0 || comp->type != UICOMP_SLIDER)
    {
        return;
    }
    UICompSlider* slider = static_cast<UICompSlider*>(comp);
    Matrix4 world = comp->GetWorldMatrix();
    // From here on the drawing uses the slider's own coordinates. The pop, the default depth and
    // the full alpha at the end undo this, or later components would be drawn with these settings.
    HighLevelRenderer::PushWorldTransform(&world);
    float zero = 0.0f;
    CV_Graphics_SetDepth(&zero);
    float w = slider->width_before_scaling, h = slider->height_before_scaling;
    float p = slider->paddingStart, q = slider->paddingEnd;
    int selected = GetSelectedLine();
    float one = 1.0f;
    CV_Graphics_SetColor(&one, &one, &one);
    for (int i = 0; i < animation->events.Count(); ++i)
    {
        // Uses the same padded track as the time label. With a width of 200, paddings of 10, a
        // length of 2 and speed 1, an event at 0.5 lands at 10 + 180 * 0.25 = 55.
        float x = p + (w - (p + q)) * animation->events[i]->triggerTime * animation->playbackSpeed /
                          animation->length;
        float markerAlpha = i == selected ? 1.0f : 0.35f;
        CV_Graphics_SetAlpha(&markerAlpha);
        float y = 2.0f, mw = 2.0f, mh = h - 4.0f;
        CV_Graphics_DrawRect(&x, &y, &mw, &mh);
    }
    HighLevelRenderer::PopWorldTransform();
    GetScreenManager().SetDefaultDrawDepth();
    CV_Graphics_SetAlpha(&one);
}

bool ScreenActorTypeAnimationEvents::OnInputEvent(cv_event_t* event)
{
    preview.HandleInput(event);
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        UIComp* focused = GetScreenManager().pointers[0].focusedComp;
        // While an edit box has the focus these keys belong to its text and must not work the
        // preview buttons.
        if (focused == nullptr || focused->type != UICOMP_EDITBOX)
        {
            int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
            const char* name = key == 32 ? "PreviewPause" : key == 8 ? "PreviewStop" : nullptr;
            UIComp* button = name != nullptr ? GetComp(name) : nullptr;
            if (button != nullptr)
            {
                OnClick(button);
            }
        }
    }
    if (event->type == CV_EVENT_KEY_DOWN || event->type == CV_EVENT_CHARACTER)
    {
        ApplyFields();
        // The list follows the typing at once. Refresh is not used, because it would rewrite the
        // edit box under the user's cursor, turning a half-typed number into its formatted value.
        RefreshList();
    }
    return true;
}

bool ScreenActorTypeAnimationEvents::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const String& name = comp->name;
    LeaveOnBackClick(name);
    // The first group acts before the fields are applied.
    if (name.Equals("Events"))
    {
        // Moves selected_event to the clicked line before Refresh fills the fields. An ApplyFields
        // between the two would store the previous event's values in the new one.
        RefreshList();
        Refresh();
    }
    else if (name.Equals("OpenParticleEditor"))
    {
        requests.pushScreen("ParticleEffectEditor", 0);
        if (selected_event != nullptr && selected_event->effect != nullptr)
        {
            requests.sendMessage("ParticleEffectEditor", "SelectEffect",
                                 selected_event->effect->GetName().CStr());
        }
    }
    else if (name.Equals("PreviewPlay") || name.Equals("PreviewStop"))
    {
        // Play and stop share one path: particles are cleared and the animation starts over. Stop
        // differs in the last step, which pauses the preview at the beginning.
        scrubbing = false;
        ParticleSystem* particles =
            preview.stage != nullptr ? Stage_FindParticleSystem(preview.stage) : nullptr;
        if (particles != nullptr)
        {
            particles->Clear();
        }
        preview.Reload();
        if (animation != nullptr)
        {
            preview.PlayAnimation(animation->name.CStr());
        }
        preview.paused = name.Equals("PreviewStop");
    }
    else if (name.Equals("PreviewPause"))
    {
        scrubbing = false;
        preview.paused = !preview.paused;
    }
    else if (name.Equals("PreviewSlider"))
    {
        Scrub(GetSliderValue());
    }
    else if (name.Equals("EventCommandWord"))
    {
        if (selected_event != nullptr)
        {
            Array<String> names;
            CommandWordTable& table = CommandWordTable::Global();
            for (int i = 0; i < table.GetCount(); ++i)
            {
                const char* word = table.GetName((uint16_t)i);
                // A table entry without a name still gets an empty line. The pick comes back as
                // text, not as an index.
                names.Add(String(word != nullptr ? word : ""));
            }
            requests.openValueSelector("Select Command Word", this, "SelectedCommandWord", names,
                                       selected_event->commandWordName.CStr(), false);
        }
    }
    else if (name.Equals("EventBoneId"))
    {
        if (selected_event != nullptr)
        {
            // The animation's own model takes precedence over the type's when the bone names are
            // listed.
            const Model* model = animation != nullptr && animation->model != nullptr ? animation->model
                                 : actor_type != nullptr                             ? actor_type->model
                                                                                     : nullptr;
            if (actor_type == nullptr || actor_type->model == nullptr || model == nullptr ||
                model->skeleton == nullptr)
            {
                // With no bones to choose from, the click acts like an empty pick and clears the
                // bone.
                OnScreenMessage("SelectedBoneId", nullptr);
            }
            else
            {
                Array<String> bones;
                for (const SkeletonBone& bone : model->skeleton->bones)
                {
                    bones.Add(bone.name);
                }
                requests.openValueSelector("Select Bone Id", this, "SelectedBoneId", bones,
                                           selected_event->boneId.CStr(), true);
            }
        }
    }
    else if (name.Equals("SetEventTimeToTimelineMarker"))
    {
        if (selected_event != nullptr && animation != nullptr)
        {
            selected_event->triggerTime = animation->length * GetSliderValue();
            Refresh();
        }
    }
    else
    {
        // The remaining clicks store the fields first, so DuplicateEvent copies values just typed
        // and AddEvent does not lose them when the selection moves. The check boxes have no branch
        // of their own and are saved by this call.
        ApplyFields();
        if (name.Equals("AddEvent"))
        {
            AddEvent(nullptr);
        }
        else if (name.Equals("DuplicateEvent"))
        {
            int line = GetSelectedLine();
            if (line >= 0)
            {
                AddEvent(animation->events[line]);
            }
        }
        else if (name.Equals("EventEffect"))
        {
            requests.openFilePicker("SelectedEventEffect", "effects/", "*.xml", true, true);
        }
        else if (name.Equals("RemoveSelectedEvent"))
        {
            RemoveSelectedEvent();
        }
    }
    return true;
}

void ScreenActorTypeAnimationEvents::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    // Null and empty text mean the same: the effect, bone or command word is cleared.
    bool hasValue = value != nullptr && value[0] != 0;
    // Handled before the selection test and for the top screen alone, so a covered screen draws no
    // marker.
    if (strcmp(key, "DrawMarkers") == 0)
    {
        if (GetScreenManager().GetTopScreen() == this)
        {
            DrawEffectSpawnMarker();
        }
        return;
    }
    if (selected_event == nullptr)
    {
        return;
    }
    const Model* typeModel = actor_type != nullptr ? actor_type->model : nullptr;
    if (strcmp(key, "SelectedEventEffect") == 0)
    {
        selected_event->effect = hasValue ? ParticleEffectManager::GetInstance()->GetEffect(value) : nullptr;
        Refresh();
    }
    else if (strcmp(key, "SelectedBoneId") == 0)
    {
        selected_event->boneId.Assign(hasValue ? value : "");
        if (animation != nullptr)
        {
            // The event now holds a new name, so the animation is resolved against the model again
            // before Refresh shows it.
            animation->Resolve(typeModel);
        }
        Refresh();
    }
    else if (strcmp(key, "SelectedCommandWord") == 0)
    {
        selected_event->commandWordName.Assign(hasValue ? value : "");
        if (animation != nullptr)
        {
            animation->Resolve(typeModel);
        }
        Refresh();
    }
}

// Marks where the selected event's effect would appear, with a small square at the spawn point and
// a line in the spawn direction. The frame is the named bone's, or the actor's own when no bone is
// set.
void ScreenActorTypeAnimationEvents::DrawEffectSpawnMarker()
{
    if (selected_event == nullptr || !ScreenManager::IsChecked(GetComp("DrawEffectSpawnMarker")))
    {
        return;
    }
    int32_t align = 0;
    CV_Graphics_SetTextAlign(&align);
    Editor_ResetDrawState();
    const ActorTypeAnimationEvent* e = selected_event;
    SOActor* live = preview.GetLiveActor();
    Vector3 p, d{1.0f, 0.0f, 0.0f};
    if (live != nullptr)
    {
        Matrix4 frame =
            e->boneId.IsEmpty() ? live->transform.worldMatrix : live->GetBoneTransform(e->boneId.CStr());
        // The point is computed before the frame may be replaced below: ignoring the bone's
        // orientation changes the direction, not the position.
        p = TransformPoint(frame, e->spawnEffectOffset);
        if (e->boneId.IsEmpty())
        {
            // Without a bone the line follows the actor's x axis, and the spawn angle is not used.
            d = TransformDirection(live->transform.worldMatrix, Vector3{1.0f, 0.0f, 0.0f});
        }
        else
        {
            float angle = e->spawnEffectAngleZ;
            // The bone's rotation is dropped and the actor's world angle added in its place. This
            // does not apply to effects spawned into the local particle system, which keep the
            // bone's frame.
            if (e->ignoreBoneOrientation && !e->spawnEffectToLocalParticleSystem)
            {
                frame = Matrix4();
                angle += live->transform.GetWorldAngle();
            }
            d = TransformDirection(frame * RotationZ(angle), Vector3{1.0f, 0.0f, 0.0f});
        }
    }
    CV_Graphics_SetDepth(&p.z);
    // Half the size is subtracted so that the 3 by 3 square is centred on the point.
    float x = p.x - 1.5f, y = p.y - 1.5f, size = 3.0f;
    CV_Graphics_DrawRect(&x, &y, &size, &size);
    // From (100, 50) along (1, 0, 0) the line ends at (116, 50). A scaled frame makes it longer or
    // shorter, since the direction is not normalised.
    Vector3 end{p.x + 16.0f * d.x, p.y + 16.0f * d.y, p.z + 16.0f * d.z};
    cv_vertex_2d_t line[2] = {{p.x, p.y, p.z, 0xffffffffu, 0.0f, 0.0f},
                              {end.x, end.y, end.z, 0xffffffffu, 0.0f, 0.0f}};
    CV_Graphics_DrawLineVertices(line);
}
