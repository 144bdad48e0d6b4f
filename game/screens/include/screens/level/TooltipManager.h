// Short texts floating over stage objects while a player stands near, with button tokens that become the
// nearest player's prompts.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class StageObject;

struct TooltipRecord
{
    StageObject* object = nullptr;
    uint32_t serial = 0;
    String rawText;
    int32_t action = 17;
    float alpha = 0;
    float scale = 1;
    bool shown = true;
    int32_t scheme = 4;
    String displayText;
};

class TooltipManager
{
  public:
    static constexpr int kAllButtons = 17;

    static TooltipManager& Get();

    // serial: the object's serial when added, so that a freed object's record goes.
    void AddTooltip(StageObject* object, uint32_t serial, const char* text, int action, float scale);
    void SetShown(StageObject* object, bool shown);
    void RemoveTooltip(StageObject* object);
    void Clear();
    void Update(float dt);
    void Draw();

    // The raw text with the player's prompts and the mech energy put in.
    static String BuildDisplayText(const char* raw, int action, int player);
    int GetCount() const { return records.Count(); }
    const TooltipRecord& GetRecord(int index) const { return records[index]; }

  private:
    Array<TooltipRecord> records;
};
