// Reflective component properties: each names one member of a component and converts it to and from
// text and the script stack.
#pragma once

#include "cv/Color.h"
#include "cv/String.h"

struct SQVM;
typedef SQVM* HSQUIRRELVM;
struct cv_bitmap_t;
struct cv_font_t;
struct cv_sound_t;
class UIComp;
class Screen;
class ShaderEffect;
class ParticleEffect;
class Model;

// UIComp's registration methods store one of these tags in UIValue::kind. Code that holds a plain
// UIValue* checks the tag before it casts target, as the lookup of "touchfield.clip_children" in
// UIComp.cpp does for a boolean. Number 5 is unused, so the values cannot serve as indices of a
// packed table.
enum UIValueKind
{
    UIVALUE_BOOLEAN = 0,
    UIVALUE_INTEGER = 1,
    UIVALUE_INTEGER2 = 2,
    UIVALUE_FLOAT = 3,
    UIVALUE_FLOAT2 = 4,
    UIVALUE_DOUBLE = 6,
    UIVALUE_COLOR = 7,
    UIVALUE_STRING = 8,
    UIVALUE_ENUMERATION = 9,
    UIVALUE_FLAGS = 10,
    UIVALUE_BITMAP = 11,
    UIVALUE_FONT = 12,
    UIVALUE_SOUND = 13,
    UIVALUE_FX = 14,
    UIVALUE_MODEL = 15,
    UIVALUE_UICOMPONENT = 16,
    UIVALUE_SHADEREFFECT = 17,
    UIVALUE_FILE = 18,
};

// Bits that are combined with |. A saved value that also needs a new initialization carries 2 | 8
// = 10.
enum UIValueFlag
{
    // UIComp::LoadFromXMLAttributes does not test this bit. A value that files must leave alone
    // needs UIVALUE_NOT_LOADED as well, as "type" and "inherit" have.
    UIVALUE_READ_ONLY = 1,
    UIVALUE_SAVED = 2,
    UIVALUE_ALWAYS_SAVED = 4,
    UIVALUE_REINIT_ON_SET = 8,
    // The loader still finds the property but skips the attribute silently, so it is neither
    // applied nor reported as unknown.
    UIVALUE_NOT_LOADED = 16,
    UIVALUE_HIDDEN = 32,
};

class UIValue
{
  public:
    // UIComp deletes its properties through UIValue pointers, so the destructor has to be virtual.
    virtual ~UIValue() = default;
    virtual void SetFromString(const char* text) = 0;
    virtual String ToString() const = 0;
    // The member's address, or for resource kinds the referenced object itself.
    virtual void* GetValuePointer() const { return target; }
    // This and PushToScript have base versions because not every kind overrides them: Integer2,
    // Float2, Enumeration, Flags and UIComponent use what is defined here.
    virtual bool ReadFromScript(HSQUIRRELVM vm, int index);
    virtual bool PushToScript(HSQUIRRELVM vm);

    // Kept as a bare pointer, without a copy, so the text must outlive the component. The base
    // properties pass string literals.
    const char* name = nullptr;
    int kind = 0;
    int flags = 0;
    // Untyped address of the component's member, not owned. Its real type follows from kind: bool*
    // for a boolean, but cv_bitmap_t** for a bitmap, because there the member is itself a pointer.
    void* target = nullptr;
};

class UIValueBoolean : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    bool ReadFromScript(HSQUIRRELVM vm, int index) override;
    bool PushToScript(HSQUIRRELVM vm) override;
};

class UIValueInteger : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    bool ReadFromScript(HSQUIRRELVM vm, int index) override;
    bool PushToScript(HSQUIRRELVM vm) override;
};

class UIValueInteger2 : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
};

class UIValueFloat : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    bool ReadFromScript(HSQUIRRELVM vm, int index) override;
    bool PushToScript(HSQUIRRELVM vm) override;
};

class UIValueFloat2 : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
};

class UIValueDouble : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    bool ReadFromScript(HSQUIRRELVM vm, int index) override;
    bool PushToScript(HSQUIRRELVM vm) override;
};

class UIValueColor : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    bool ReadFromScript(HSQUIRRELVM vm, int index) override;
    bool PushToScript(HSQUIRRELVM vm) override;
};

class UIValueString : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    bool ReadFromScript(HSQUIRRELVM vm, int index) override;
    bool PushToScript(HSQUIRRELVM vm) override;
};

// Inherits all its conversions from the string kind. Only the tag UIVALUE_FILE tells the two
// apart, so code that handles text values must test for both kinds, as the XML loader does.
class UIValueFile : public UIValueString
{
};

class UIValueEnumeration : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    // UIComp::AddEnumeration stores the caller's pointer, so the list must live as long as the
    // property.
    const char* names = nullptr; // comma-separated words
};

class UIValueFlags : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    // Also a comma-separated list held by pointer, for instance "RIGHT,BOTTOM,VCENTER,HCENTER" for
    // "align".
    const char* names = nullptr;
};

class UIValueUIComponent : public UIValue
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    // Overridden because target is the address of a UIComp* member. Code that wants to change the
    // link itself needs target, not this result.
    void* GetValuePointer() const override;
    // Address of the component's ownerScreen field, not a copy of its value. The property is
    // registered in the constructor, before a screen can be assigned, and reading through the
    // address yields the current one.
    Screen** ownerScreenRef = nullptr;
    // The component whose member this is: a "parent" link that would loop back to it is refused.
    UIComp* owner = nullptr;
};

// Resource kinds: the script form is the text form.
class UIValueResource : public UIValue
{
  public:
    bool ReadFromScript(HSQUIRRELVM vm, int index) override;
    bool PushToScript(HSQUIRRELVM vm) override;
    void* GetValuePointer() const override;
};

class UIValueBitmap : public UIValueResource
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    // Set by UIComp::AddBitmap to the component that holds the member. Sound and model values get
    // the same link, while font, effect and shader effect values have none.
    UIComp* owner = nullptr;
};

class UIValueFont : public UIValueResource
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
};

class UIValueSound : public UIValueResource
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    UIComp* owner = nullptr;
};

class UIValueFX : public UIValueResource
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
};

class UIValueModel : public UIValueResource
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
    UIComp* owner = nullptr;
};

class UIValueShaderEffect : public UIValueResource
{
  public:
    void SetFromString(const char* text) override;
    String ToString() const override;
};

// Field k of a comma-separated text: false when missing (beyond the last comma, or 512 characters or more);
// an empty field is present and copied as "", and so is every field after a comma at the very end.
bool UIValue_GetField(const char* text, int index, char* out, int outSize);
