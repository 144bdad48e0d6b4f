// Messages to actors: queued at once on the actor and its child actors, or kept on the target until the
// stage clock has passed their due time.
#include "cv/Core.h"
#include "world/StageLog.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
StageDelayedMessage* FindRecord(StageObject* object, uint16_t command, bool matchParameter, int32_t parameter,
                                int* indexOut)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    Array<StageDelayedMessage*>& list = object->delayedMessages;
    for (int i = 0; i < list.Count(); ++i)
    {
        StageDelayedMessage* record = list[i];
        if (record->message.command == command && (!matchParameter || record->message.parameter == parameter))
        {
            if (indexOut != nullptr)
            {
                *indexOut = i;
            }
            return record;
        }
    }
    return nullptr;
}

void RemoveRecord(StageObject* object, uint16_t command, bool matchParameter, int32_t parameter)
{
    int index = -1;
    StageDelayedMessage* record = FindRecord(object, command, matchParameter, parameter, &index);
    if (record != nullptr)
    {
        object->delayedMessages.RemoveAt(index);
        delete record;
    }
}
} // namespace

void Stage::SendMessage(StageObject* actor, const StageMessage& message)
{
    if (actor == nullptr)
    {
        return;
    }
    StageActorServices* actors = GetStageActorServices();
    if (actors->IsDying(actor) && message.command != actors->GetDeathSlideCommand())
    {
        return;
    }
    if (!actor->IsLive())
    {
        return;
    }
    int children = actors->GetNumberOfChildActors(actor);
    for (int i = 0; i < children; ++i)
    {
        StageObject* child = actors->GetChildActor(actor, i);
        // A child chain that leads back to the actor would never end.
        if (child != nullptr && child != actor)
        {
            SendMessage(child, message);
        }
    }
    StageMessage copy = message;
    copy.time = time;
    actors->QueueMessage(actor, copy);
}

void Stage::SendCommand(StageObject* actor, uint16_t command)
{
    StageMessage message;
    message.command = command;
    SendMessage(actor, message);
}

void Stage::SendMessageToListener(const StageMessage& message)
{
    if (StageListener* listener = GetActiveStageListener())
    {
        listener->OnStageMessage(message);
    }
}

StageDelayedMessage* Stage::SendDelayedMessage(StageObject* target, StageObject* sender,
                                               const StageMessage& message, float delay)
{
    (void)sender;
    if (target == nullptr)
    {
        return nullptr;
    }
    Stage* owner = target->GetStage() != nullptr ? target->GetStage() : this;
    StageDelayedMessage* record = new StageDelayedMessage();
    record->startTime = owner->GetTime();
    // A negative or undefined delay would wrap the due time far into the future.
    if (!(delay > 0.0f))
    {
        delay = 0.0f;
    }
    record->dueTime = record->startTime + (uint32_t)(int64_t)(delay * 1000.0f);
    record->target.Set(target);
    record->message = message;
    Array<StageDelayedMessage*>& list = target->delayedMessages;
    int at = list.Count();
    for (int i = 0; i < list.Count(); ++i)
    {
        if (list[i]->dueTime > record->dueTime)
        {
            at = i;
            break;
        }
    }
    list.Insert(at, record);
    return record;
}

StageDelayedMessage* Stage::SendDelayedCommand(StageObject* target, StageObject* sender, uint16_t command,
                                               float delay)
{
    StageMessage message;
    message.command = command;
    return SendDelayedMessage(target, sender, message, delay);
}

StageDelayedMessage* Stage::FindDelayedCommand(StageObject* object, uint16_t command) const
{
    return FindRecord(object, command, false, 0, nullptr);
}

StageDelayedMessage* Stage::FindDelayedMessage(StageObject* object, uint16_t command, int32_t parameter) const
{
    return FindRecord(object, command, true, parameter, nullptr);
}

void Stage::RemoveDelayedMessage(StageObject* object, uint16_t command)
{
    RemoveRecord(object, command, false, 0);
}

void Stage::RemoveDelayedMessageWithValue(StageObject* object, uint16_t command, int32_t parameter)
{
    RemoveRecord(object, command, true, parameter);
}

void Stage::DeliverDelayedMessages(StageObject* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    Array<StageDelayedMessage*>& list = actor->delayedMessages;
    while (list.Count() > 0)
    {
        StageDelayedMessage* record = list[0];
        if (record->dueTime >= time)
        {
            break;
        }
        list.RemoveAt(0);
        StageObject* target = record->target.Get();
        if (target != nullptr && target->IsType(SO_KIND_ACTOR))
        {
            SendMessage(target, record->message);
        }
        delete record;
    }
}
