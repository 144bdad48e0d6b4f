// Paths: a key value holding an ordered list of points, each with its own optional store of attributes.
// Text: the points' texts joined by ';', a point being "x,y,z" with an optional ",{store string form}".
#pragma once

#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "cv/String.h"
#include "cv/Vector3.h"

class KeyValueStore;

struct PathPoint
{
    KeyValueStore* values = nullptr; // owned; null when the point has no attributes
    Vector3 position;

    String ToString() const;
    static void FromString(PathPoint* point, const char* text);
    static void FreeValues(PathPoint* point);
};

// Frees every point's store and empties the list (its storage stays).
void ClearPathPoints(Array<PathPoint>* points);

class KeyValuePath : public KeyValue
{
  public:
    explicit KeyValuePath(const char* name);
    // Copies the points, cloning each point's store.
    KeyValuePath(const char* name, const Array<PathPoint>& points);
    ~KeyValuePath() override;

    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    Array<PathPoint> points;
};
