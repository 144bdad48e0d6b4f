// Path values: points with optional attribute stores, written as "x,y,z[,{store}]" joined by ';'.
#include "cv/KeyValuePath.h"

#include <cstring>

#include "cv/KeyValueStore.h"

String PathPoint::ToString() const
{
    // Coordinates are rounded to whole numbers, so 10.6 is written as "11" and its fraction does
    // not survive a round trip through text.
    String text =
        String::Format("%.0f,%.0f,%.0f", (double)position.x, (double)position.y, (double)position.z);
    // An absent store and an empty one are written alike, as the bare position.
    if (values != nullptr && values->GetNumberOfKeyValues() > 0)
    {
        text.Append(",");
        String store = values->ToString();
        text.Append(store.CStr());
    }
    return text;
}

void PathPoint::FromString(PathPoint* point, const char* text)
{
    // Null or empty text leaves the point exactly as it was.
    if (point == nullptr || text == nullptr || text[0] == 0)
    {
        return;
    }
    const char* rest = CVI_KeyValue_ParseVector(text, &point->position);
    // Without store text after the position, an existing store stays untouched.
    if (rest == nullptr || !KeyValueStore::IsStringForm(rest))
    {
        return;
    }
    if (point->values == nullptr)
    {
        point->values = new KeyValueStore();
    }
    else
    {
        point->values->Clear();
    }
    point->values->FromString(rest);
}

void PathPoint::FreeValues(PathPoint* point)
{
    // Resetting the pointer below makes a second call harmless.
    if (point == nullptr || point->values == nullptr)
    {
        return;
    }
    point->values->Clear();
    delete point->values;
    point->values = nullptr;
}

void ClearPathPoints(Array<PathPoint>* points)
{
    if (points == nullptr)
    {
        return;
    }
    // The stores must go before the count drops to 0, since later loops over the array no longer
    // reach these points.
    for (PathPoint& point : *points)
    {
        PathPoint::FreeValues(&point);
    }
    points->count = 0;
}

KeyValuePath::KeyValuePath(const char* name) : KeyValue(KEY_VALUE_TYPE_PATH)
{
    SetName(name);
}

KeyValuePath::KeyValuePath(const char* name, const Array<PathPoint>& source) : KeyValue(KEY_VALUE_TYPE_PATH)
{
    SetName(name);
    for (const PathPoint& point : source)
    {
        PathPoint copy;
        copy.position = point.position;
        // Each path deletes the stores of its own points, so a shared pointer would be deleted
        // twice; the store is cloned instead.
        copy.values = point.values != nullptr ? KeyValueStore::Clone(point.values) : nullptr;
        points.Add(copy);
    }
}

KeyValuePath::~KeyValuePath()
{
    ClearPathPoints(&points);
}

String KeyValuePath::GetValueAsString() const
{
    String text;
    for (int i = 0; i < points.count; ++i)
    {
        if (i > 0)
        {
            text.Append(";");
        }
        String point = points[i].ToString();
        text.Append(point.CStr());
    }
    return text;
}

void KeyValuePath::SetValueFromString(const char* text)
{
    ClearPathPoints(&points);
    if (text == nullptr || text[0] == 0)
    {
        return;
    }
    // One more point than separators: "0,0,0;10,0,0" has one ';' and gives 2.
    int count = 1;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == ';')
        {
            ++count;
        }
    }
    if (count != points.capacity)
    {
        points.Free();
        points.SetCapacity(count);
    }
    points.shrinkOnRemove = false;
    // Each point text is parsed whole, however long, from its own copy.
    const char* start = text;
    for (;;)
    {
        const char* end = strchr(start, ';');
        size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
        // Cutting at every ';' does not split an attribute store, because KeyValueStore::ToString
        // writes ';' as "&SC&".
        String segment(start, (int)length);
        PathPoint point;
        PathPoint::FromString(&point, segment.CStr());
        // An empty segment still adds a point, so "1,2,3;" yields two, matching the count above.
        points.Add(point);
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
}

KeyValue* KeyValuePath::Clone() const
{
    // The new path owns clones of all point stores, and the caller owns the path.
    KeyValuePath* clone = new KeyValuePath(nullptr, points);
    CopyBaseTo(clone);
    return clone;
}
