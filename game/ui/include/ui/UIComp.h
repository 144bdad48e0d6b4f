// The base class of every UI component: identity, links, layout, appearance, visibility and interaction
// state, sounds and bitmap handling, and the reflective properties through which files and scripts reach it.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/Matrix4.h"
#include "cv/String.h"
#include "cv/TextBuffer.h"
#include "cv/Vector3.h"
#include "ui/UIValue.h"

struct cv_bitmap_t;
struct cv_sound_t;
struct cv_event_t;
class DMNode;
class Screen;
class ShaderEffect;
struct PointerState;

enum UICompType
{
    UICOMP_UNKNOWN = 0,
    UICOMP_ALIGNER = 1,
    UICOMP_BUTTON = 2,
    UICOMP_CHECKBOX = 3,
    UICOMP_EDITBOX = 4,
    UICOMP_EMITTER = 5,
    UICOMP_IMAGE = 6,
    UICOMP_LIGHT = 7,
    UICOMP_LISTBOX = 8,
    UICOMP_MARKER = 9,
    UICOMP_MODEL = 10,
    UICOMP_NINEPATCH = 11,
    UICOMP_PATH = 12,
    UICOMP_RECTANGLE = 13,
    UICOMP_SCRIPTABLE = 14,
    UICOMP_SLIDER = 15,
    UICOMP_TEXTBOX = 16,
    UICOMP_TOUCHFIELD = 17,
    UICOMP_TOUCHGRID = 18,
    UICOMP_WARPGRID = 19,
    UICOMP_DROPDOWNLIST = 20,
    UICOMP_SOUNDSOURCE = 21,
    UICOMP_SHADERFILTER = 22,
    UICOMP_TYPE_COUNT = 23,
};

enum
{
    UIALIGN_RIGHT = 1,
    UIALIGN_BOTTOM = 2,
    UIALIGN_VCENTER = 4,
    UIALIGN_HCENTER = 8,
};

enum
{
    UISCALE_UNKNOWN = 0,
    UISCALE_ACTUAL_SIZE = 1,
    UISCALE_FIT_INSIDE_SCREEN = 2,
    UISCALE_FIT_TO_COVER_SCREEN = 3,
    UISCALE_FIT_TO_SCREEN_HEIGHT = 4,
    UISCALE_STRETCH_TO_COVER_SCREEN = 5,
    UISCALE_RELATIVE_TO_SCREEN_WIDTH = 6,
    UISCALE_RELATIVE_TO_SCREEN_HEIGHT = 7,
    UISCALE_RELATIVE_TO_SCREEN_SIZE = 8,
};

enum
{
    UIPLAYER_1 = 0,
    UIPLAYER_2 = 1,
    UIPLAYER_3 = 2,
    UIPLAYER_4 = 3,
    UIPLAYER_ANY = 4,
    UIPLAYER_NONE = 5,
};

enum
{
    UIDRAW_NORMAL = 0,
    UIDRAW_MIRRORED_VERTICAL = 1,
    UIDRAW_MIRRORED_HORIZONTAL = 2,
};

// Case-insensitive; null or an unknown name gives 0.
int UICompTypeFromString(const char* text);
// The display name ("Button"); "Unknown" outside 0..22.
const char* UICompTypeToString(int type);
// The type name as UI files write it ("BUTTON"); "UNKNOWN" outside 0..22.
const char* UICompTypeName(int type);

struct UIPoint
{
    float x = 0;
    float y = 0;
};

class UIComp
{
  public:
    UIComp();
    UIComp(const UIComp&) = delete;
    UIComp& operator=(const UIComp&) = delete;

    // Virtual operations, in their fixed order.
    virtual ~UIComp();
    virtual void SetPropertyValueFromString(const char* propertyName, const char* text);
    virtual String GetPropertyValueAsString(const char* propertyName);
    virtual bool UsesTransformMatrix() { return true; }
    virtual bool DrawsOnTop() { return false; }
    virtual UIComp* Clone(const char* newName);
    virtual bool AcceptsPlayer(int player);
    virtual bool IsAccessibleWithInterface(int inputSource);
    virtual bool CanResizeWidth() { return false; }
    virtual bool CanResizeHeight() { return false; }
    virtual void SetSize(float, float) {}
    virtual void Update(float) {}
    virtual void Draw() {}
    virtual void Refresh() {}
    virtual void ApplyCacheMode(int) {}
    virtual void ResizeToCursor() {}
    virtual bool OnEditorInputEvent(const cv_event_t*) { return false; }
    virtual void WriteXMLAttributes(TextBuffer* buffer);
    virtual void Initialize();
    virtual void LoadFromXMLAttributes(const DMNode* node);
    virtual UIPoint GetPosition();
    virtual float GetDepth();
    virtual UIPoint GetTopLeft();
    virtual UIPoint GetCenter();
    virtual UIPoint GetRotatedExtents();
    virtual float GetScale() { return totalScale; }
    virtual UIPoint GetPositionInParentFrame(float fx, float fy);
    virtual UIPoint GetPositionInParentFrame2(float fx, float fy) { return GetPositionInParentFrame(fx, fy); }
    virtual bool ContainsPoint(UIPoint point);
    virtual bool ContainsPointWithMargin(UIPoint point, float margin);
    virtual bool IsInteractive();
    virtual bool IsActive();
    virtual bool IsVisible();
    virtual bool IsInsideVisibleArea();
    virtual bool CopyFromTemplate(UIComp* templateComp);
    virtual bool OnPress() { return false; }
    virtual bool OnClick() { return false; }
    virtual bool OnDoubleClick() { return false; }
    virtual bool OnLongPress() { return false; }
    virtual bool OnArrowKey(int) { return false; }
    virtual bool OnDrag(PointerState*, UIPoint) { return false; }
    // The pointer rests on or moves over the component, at a point of the UI area.
    virtual bool OnHover(UIPoint) { return false; }
    virtual bool OnCharacter(int) { return false; }
    virtual bool OnKeyDown(int) { return false; }
    virtual bool OnMouseWheel(int) { return false; }
    virtual bool OnInputEvent(const cv_event_t*) { return false; }
    virtual void OnEnter(Screen*) {}
    virtual void OnLeave(Screen*) {}
    virtual void OnRefreshRequested() {}
    virtual void OnFocusGained() {}
    virtual void UpdateLayout() {}
    virtual void UpdateScale();
    virtual void UpdateLocalization() {}
    virtual bool NeedsScreenRenderTarget() { return false; }
    virtual void ReleaseBitmap(cv_bitmap_t* bitmap);
    virtual void ChangeBitmap(cv_bitmap_t** slot, const char* fileName);
    // Added operation: a touch grid's current scroll position (whole units are taken by the children).
    virtual UIPoint GetGridScrollPosition() { return UIPoint(); }

    // Non-virtual operations.
    void SetVisible(bool value);
    void SetVisibleWithAnimation(bool value);
    // Advances a visibility fade by dt seconds (the screen manager's component update).
    void UpdateVisibilityAnimation(float dt);
    float GetEffectiveAlpha();
    UIComp* FindParentOfType(int componentType);
    UIComp* FindClippingTouchField();
    bool IsAncestorOf(const UIComp* comp) const;
    UIPoint PixelsToRelative(float x, float y);
    void CopyLayoutFrom(UIComp* source, UIComp* newParent);
    // Whether the owner screen's UI set is entered (false without an owner screen).
    bool IsOwnerSetEntered() const;

    // Geometry helpers of the drawing and the screens.
    float GetScaleChain();
    float GetTotalAngle();
    Vector3 GetLocalOffset();
    Matrix4 GetLocalMatrix();
    Matrix4 GetParentFrameMatrix(UIComp* p, bool withRotation);
    Matrix4 GetWorldMatrix();
    Matrix4 GetContentMatrix();
    // (totalScale x "touchfield.value_y", totalScale) of a TOUCHFIELD; (0, totalScale) for other classes.
    UIPoint GetTouchFieldScrollY();

    // Property access.
    UIValue* FindProperty(const char* propertyName) const;
    int GetNumProperties() const { return properties.count; }
    UIValue* GetPropertyByIndex(int index) const
    {
        return index >= 0 && index < properties.count ? properties[index] : nullptr;
    }

    Array<UIValue*> properties;
    int type = UICOMP_UNKNOWN;
    String name;
    bool loaded = false;
    bool save_to_ui_xml = true;
    String required_features;
    String required_control_interfaces;
    bool featuresSatisfied = true;
    Screen* ownerScreen = nullptr;
    UIComp* inherit = nullptr;
    UIComp* parent = nullptr;
    bool inherit_scale = true;
    bool inherit_angle = true;
    bool interactive = true;
    int hotkey = 0;
    bool can_be_accessed_with_gamepads = true;
    bool custom_draw = false;
    int control_mask = UIPLAYER_ANY;
    int selectorLayer = 1;
    int cacheMode = 2;
    int draw_mode = UIDRAW_NORMAL;
    ShaderEffect* shader_effect = nullptr;
    float alpha = 1;
    float width = 16;
    float height = 16;
    float width_before_scaling = 16;
    float height_before_scaling = 16;
    int align = 0;
    float scale = 1;
    float scale_multiplier = 1;
    Vector3 angle;
    Vector3 angle_offset;
    float hoverAmount = 0;
    float hoverRate = 3;
    float pressAmount = 0;
    float pressRate = 9;
    float expanded_hit_area = 0;
    bool active = true;
    Vector3 position;
    Vector3 position_offset;
    Color color = {1, 1, 1, 1};
    int scale_type = UISCALE_RELATIVE_TO_SCREEN_SIZE;
    bool localize = true;
    int blend_mode = 1;
    int pixel_filter = 2;
    String user_string;
    String on_click_script_call;
    cv_sound_t* snd_over = nullptr;
    cv_sound_t* snd_press = nullptr;
    cv_sound_t* snd_release = nullptr;
    cv_bitmap_t* bm_selector = nullptr;
    int32_t lastSelectorTime = -1000;
    PointerState* lastSelector = nullptr;
    float fitScale = 1;
    float totalScale = 1;
    bool visible = true;
    int visibilityState = 0;
    float visibilityAlpha = 1;
    float visibility_animation_time_multiplier = 3;

  protected:
    // The draw state every drawing class starts from: false (nothing to draw) when the drawing alpha,
    // color.a times the effective alpha, is 0 or below. Otherwise the UI shader effect is prepared and bound,
    // and colour (pre-multiplied by the alpha for the multiplying blend modes), alpha, blend mode and pixel
    // filter are set. EndDrawState resets the shader after drawing.
    bool BeginDrawState(float* drawAlpha = nullptr);
    void EndDrawState();

    // Registration of properties (constructors), appended in call order.
    UIValue* AddProperty(UIValue* value, const char* propertyName, int kind, int flags, void* target);
    void AddBoolean(const char* propertyName, int flags, bool* target);
    void AddInteger(const char* propertyName, int flags, int* target);
    void AddInteger2(const char* propertyName, int flags, int* target);
    void AddFloat(const char* propertyName, int flags, float* target);
    void AddFloat2(const char* propertyName, int flags, float* target);
    void AddDouble(const char* propertyName, int flags, double* target);
    void AddColor(const char* propertyName, int flags, Color* target);
    void AddString(const char* propertyName, int flags, String* target);
    void AddFile(const char* propertyName, int flags, String* target);
    void AddEnumeration(const char* propertyName, int flags, int* target, const char* names);
    void AddFlags(const char* propertyName, int flags, int* target, const char* names);
    void AddBitmap(const char* propertyName, int flags, cv_bitmap_t** target);
    void AddFont(const char* propertyName, int flags, struct cv_font_t** target);
    void AddSound(const char* propertyName, int flags, cv_sound_t** target);
    void AddFX(const char* propertyName, int flags, ParticleEffect** target);
    void AddModel(const char* propertyName, int flags, Model** target);
    void AddUIComponent(const char* propertyName, int flags, UIComp** target);
    void AddShaderEffect(const char* propertyName, int flags, ShaderEffect** target);

  private:
    void RegisterBaseProperties();
    UIPoint GetAlignOffset() const;
    void GetParentScroll(UIComp* p, bool divideByZoom, float* x, float* y);
};

// The screen manager's component factory (without its hook): the class of the type name, named, typed,
// and given the first template of its type from the context's template set. An unknown type gives a plain
// component (reported unless the name contains "Unknown").
UIComp* UI_CreateComponent(const char* name, const char* typeName);
// Creates the class of a type id without name or template; a plain component for types without a class.
UIComp* UI_NewComponentOfType(int type);
// The first template whose name equals (ignoring case); null for a null name or without a template set.
UIComp* UI_GetTemplate(const char* name);
UIComp* UI_GetTemplateForType(int type);
// Template change and parent change as the screen manager does them.
void UI_ChangeComponentInheritTemplate(UIComp* comp, UIComp* templateComp);
void UI_ChangeComponentParent(UIComp* comp, UIComp* newParent);
