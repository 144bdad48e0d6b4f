// Text and script forms of every property kind.
#include <cstring>

#include "../UITestSupport.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectUI.h"
#include "squirrel.h"

namespace
{
// Checks how the property kinds turn text and script values into members and back again. Tables of
// texts are set on a component, or on a value bound to a plain variable, and the written form is
// compared with what is expected, malformed input included. Resource and reference kinds run
// through hook functions that hand out made-up pointers and count their calls, so nothing real is
// loaded. The last group passes values over the stack of a Squirrel VM that its fixture opens and
// closes around a test.
struct TextCase
{
    const char* property;
    const char* text;
    const char* expected;
};

class UIValueTest : public UIFixture
{
};

// One value of each plain kind over its own member.
struct Members
{
    bool b = false;
    int i = 0;
    int i2[2] = {0, 0};
    float f = 0;
    float f2[2] = {0, 0};
    double d = 0;
    Color c;
    String s;
    int e = 0;
    int flags = 0;
};

// Makes a value without registering it on a component. The target is untyped, so the caller must
// match it to V: a two-number kind needs an array of two, not a single variable. The target must
// also outlive the value, and the owner is not set here.
template <typename V> V Bind(void* target, int kind)
{
    V value;
    value.kind = kind;
    value.target = target;
    return value;
}
} // namespace

TEST_F(UIValueTest, BasePropertyTextsGiveTheirWrittenForm)
{
    // The rules behind the rows: only "1" and lower-case "true" are true. A number is read from
    // the front, so "  -2.5e1xyz" gives -25, and text without a finite number gives 0. Color
    // channels that are not there become 1, but an empty text reads red as 0 and a trailing comma
    // zeroes the rest. Words of enumerations and flags must match exactly, blanks and case
    // included. An unknown escape drops its backslash, and a lone one at the end stays.
    const TextCase cases[] = {
        {"visible", "1", "true"},
        {"visible", "true", "true"},
        {"visible", "TRUE", "false"},
        {"visible", "yes", "false"},
        {"visible", "0", "false"},
        {"position.x", "0.1", "0.1"},
        {"position.x", "0.0000001", "1e-07"},
        {"position.x", "  -2.5e1xyz", "-25"},
        {"position.x", "abc", "0"},
        {"position.x", "inf", "0"},
        {"position.x", "nan", "0"},
        {"position.x", "", "0"},
        {"color", "1,0.5", "1,0.5,1,1"},
        {"color", "1,", "1,0,0,0"},
        {"color", "", "0,1,1,1"},
        {"color", "0, 0, 0, 0.55", "0,0,0,0.55"},
        {"color", "0.25,0.5,0.75,1,9", "0.25,0.5,0.75,1"},
        {"scale_type", "FIT_INSIDE_SCREEN", "FIT_INSIDE_SCREEN"},
        {"scale_type", "fit_inside_screen", "UNKNOWN"},
        {"scale_type", "NOT_A_WORD", "UNKNOWN"},
        {"align", "VCENTER,HCENTER", "VCENTER,HCENTER"},
        {"align", "HCENTER,VCENTER", "VCENTER,HCENTER"},
        {"align", "HCENTER, VCENTER", "RIGHT,HCENTER"},
        {"align", "BOTTOM,", "RIGHT,BOTTOM"},
        {"align", "", ""},
        {"user_string", "a\\nb", "a\nb"},
        {"user_string", "quote \\\" and \\\\", "quote \" and \\"},
        {"user_string", "\\q", "q"},
        {"user_string", "end\\", "end\\"},
        {"blend_mode", "MIX_ADD", "MIX_ADD"},
        {"control_mask", "PLAYER_NONE", "PLAYER_NONE"},
    };
    for (const TextCase& c : cases)
    {
        // A new component per row, so a value left by one row cannot pass for the result of the
        // next.
        UIComp comp;
        comp.SetPropertyValueFromString(c.property, c.text);
        EXPECT_STREQ(comp.GetPropertyValueAsString(c.property).CStr(), c.expected)
            << c.property << " <- " << c.text;
    }
    // Malformed values are taken quietly; only unknown property names are reported.
    EXPECT_TRUE(reports.lines.empty());
}

TEST_F(UIValueTest, NumbersBehindTheTextsAreThoseOfTheRules)
{
    UIComp comp;
    comp.SetPropertyValueFromString("align", "VCENTER,HCENTER");
    // VCENTER is 4 and HCENTER is 8, together 12. Writing goes through the bits from the lowest
    // up, which is why the text form has VCENTER first whatever order was read.
    EXPECT_EQ(comp.align, 12);
    comp.SetPropertyValueFromString("align", "HCENTER, VCENTER");
    // The blank belongs to the second word, so " VCENTER" matches nothing and sets bit 1, which is
    // RIGHT, instead of 4: 8 + 1 = 9.
    EXPECT_EQ(comp.align, 9);
    comp.SetPropertyValueFromString("scale_type", "FIT_INSIDE_SCREEN");
    EXPECT_EQ(comp.scale_type, 2);
    // Null and empty are not the same for a color: red reads 1 here, while the empty text in the
    // table above gives 0.
    comp.SetPropertyValueFromString("color", nullptr);
    EXPECT_EQ(comp.color.r, 1.0f);
    EXPECT_EQ(comp.color.a, 1.0f);
    // The plain name "angle" stands for the z component only.
    comp.SetPropertyValueFromString("angle", "1.5");
    EXPECT_FLOAT_EQ(comp.angle.z, 1.5f);
    comp.SetPropertyValueFromString("color.g", "0.25");
    EXPECT_FLOAT_EQ(comp.color.g, 0.25f);
    comp.SetPropertyValueFromString("user_string", nullptr);
    EXPECT_TRUE(comp.user_string.IsEmpty());
}

TEST_F(UIValueTest, KindsWithoutABasePropertyRoundTrip)
{
    Members m;
    UIValueInteger integer = Bind<UIValueInteger>(&m.i, UIVALUE_INTEGER);
    UIValueInteger2 integer2 = Bind<UIValueInteger2>(m.i2, UIVALUE_INTEGER2);
    UIValueFloat2 float2 = Bind<UIValueFloat2>(m.f2, UIVALUE_FLOAT2);
    UIValueDouble real = Bind<UIValueDouble>(&m.d, UIVALUE_DOUBLE);
    UIValueFile file = Bind<UIValueFile>(&m.s, UIVALUE_FILE);
    // The rows share their values, so a text has to overwrite everything the row before left
    // behind. After "3,4" the text "3" must give "3,0": the 4 is replaced, and a missing number
    // counts as 0, not 1 as in a color. Numbers beyond the second are ignored, and an integer too
    // large for its type stops at 2147483647.
    const struct
    {
        UIValue* value;
        const char* text;
        const char* expected;
    } cases[] = {
        {&integer, "  -42abc", "-42"},
        {&integer, "+7", "7"},
        {&integer, "x1", "0"},
        {&integer, nullptr, "0"},
        {&integer, "99999999999", "2147483647"},
        {&integer2, "3,4", "3,4"},
        {&integer2, "3", "3,0"},
        {&integer2, ",5", "0,5"},
        {&integer2, " 1, 2, 3", "1,2"},
        {&float2, "0.5,-1.25", "0.5,-1.25"},
        {&float2, "2", "2,0"},
        {&real, "0.1", "0.1"},
        {&real, "bad", "0"},
        {&file, "ui/a\\tb.png", "ui/a\tb.png"},
    };
    for (const auto& c : cases)
    {
        c.value->SetFromString(c.text);
        // The message needs its own null check because one row passes a null text.
        EXPECT_STREQ(c.value->ToString().CStr(), c.expected) << (c.text ? c.text : "(null)");
    }
    // Stored as read through a float.
    real.SetFromString("0.1");
    // Comparing with plain 0.1 would fail: the float nearest to 0.1 is a slightly different number
    // once widened to double, even though it is still written as "0.1".
    EXPECT_EQ(m.d, (double)0.1f);
}

// The 600-digit field is dropped and green becomes 1, but it still takes up its place: 0.25 lands
// in blue, not in green. Alpha is missing altogether and becomes 1 too.
TEST_F(UIValueTest, ALongFieldCountsAsMissing)
{
    std::string text = "0.5," + std::string(600, '7') + ",0.25";
    UIComp comp;
    comp.SetPropertyValueFromString("color", text.c_str());
    EXPECT_STREQ(comp.GetPropertyValueAsString("color").CStr(), "0.5,1,0.25,1");
}

// The members are set directly, since no text could produce these numbers. Indexes on either side
// of the word list write an empty text. Of the three flag bits only 8 has a word, so 16 and 32
// vanish from the written form.
TEST_F(UIValueTest, EnumerationAndFlagsOutsideTheirListsWriteNothing)
{
    UIComp comp;
    comp.scale_type = 40;
    EXPECT_STREQ(comp.GetPropertyValueAsString("scale_type").CStr(), "");
    comp.scale_type = -1;
    EXPECT_STREQ(comp.GetPropertyValueAsString("scale_type").CStr(), "");
    comp.align = 16 | 32 | 8;
    EXPECT_STREQ(comp.GetPropertyValueAsString("align").CStr(), "HCENTER");
}

TEST_F(UIValueTest, UnknownPropertiesAreReportedAndChangeNothing)
{
    UIComp comp;
    comp.name = "panel";
    UIComp unnamed;
    comp.SetPropertyValueFromString("no_such", "1");
    EXPECT_TRUE(comp.GetPropertyValueAsString("no_such").IsEmpty());
    // Only the setter is called on the unnamed component, hence the single report with 'NULL' in
    // place of a name.
    unnamed.SetPropertyValueFromString("no_such", "1");
    EXPECT_EQ(
        reports.Count("UIComp::SetPropertyValueFromString Unknown UI Value 'no_such' for component 'panel'."),
        1);
    EXPECT_EQ(
        reports.Count("UIComp::GetPropertyValueAsString Unknown UI Value 'no_such' for component 'panel'."),
        1);
    EXPECT_EQ(reports.Count("for component 'NULL'."), 1);
}

// Files list attributes in registration order, so moving a property changes every written file.
// Adding a base property means changing the count here and the indexes 53 and 54 below.
TEST_F(UIValueTest, BasePropertiesAreRegisteredInTheirFileOrder)
{
    UIComp comp;
    ASSERT_EQ(comp.GetNumProperties(), 54);
    const char* expected[] = {"name", "type", "inherit", "parent", "position.x"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(comp.GetPropertyByIndex(i)->name, expected[i]);
    }
    EXPECT_STREQ(comp.GetPropertyByIndex(53)->name, "user_string");
    UIValue* type = comp.FindProperty("type");
    EXPECT_EQ(type->flags, UIVALUE_READ_ONLY | UIVALUE_SAVED | UIVALUE_ALWAYS_SAVED | UIVALUE_NOT_LOADED);
    EXPECT_EQ(comp.FindProperty("scale")->flags, UIVALUE_SAVED | UIVALUE_REINIT_ON_SET);
    // Without UIVALUE_SAVED the property can be set from text and script but is not written to
    // files.
    EXPECT_EQ(comp.FindProperty("alpha")->flags, 0);
    EXPECT_EQ(comp.FindProperty("shader_effect")->kind, UIVALUE_SHADEREFFECT);
    EXPECT_EQ(comp.FindProperty("bm_selector")->kind, UIVALUE_BITMAP);
    EXPECT_EQ(comp.FindProperty("inherit")->kind, UIVALUE_UICOMPONENT);
    EXPECT_EQ(comp.GetPropertyByIndex(-1), nullptr);
    EXPECT_EQ(comp.GetPropertyByIndex(54), nullptr);
}

// For a plain kind this is the address of the member. For a reference it is the object the member
// points to, so an unset sound gives null and not the address of the empty member.
TEST_F(UIValueTest, ValuePointersAreTheMemberOrTheReferencedObject)
{
    UIComp comp;
    UIComp other;
    comp.parent = &other;
    EXPECT_EQ(comp.FindProperty("visible")->GetValuePointer(), &comp.visible);
    EXPECT_EQ(comp.FindProperty("parent")->GetValuePointer(), &other);
    EXPECT_EQ(comp.FindProperty("snd_over")->GetValuePointer(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Resource kinds through the layers' hooks.

namespace
{
int s_fxAcquired = 0;
int s_modelsFound = 0;
int s_modelsGot = 0;
int s_modelsReleased = 0;
Screen* const kScreen = (Screen*)0x10;
UISet* s_screenSet = nullptr;

// A UI effect in the graphics layer's registry for the length of a test (its shader file is not needed).
struct RegisteredUIEffect
{
    explicit RegisteredUIEffect(const char* name) : effect(new ShaderEffectUI(name, "shaders/ui-absent.xml"))
    {
        // The registry keeps the bare pointer and this object stays the owner. The destructor
        // therefore removes the effect before deleting it, so that no lookup can find a freed one.
        ShaderEffectManager::Get()->AddEffect(effect);
    }
    ~RegisteredUIEffect()
    {
        ShaderEffectManager::Get()->RemoveEffect(effect);
        delete effect;
    }
    ShaderEffectUI* effect;
};
ParticleEffect* FakeFX(const char*)
{
    ++s_fxAcquired;
    return (ParticleEffect*)0x30;
}
const char* FakeFXName(ParticleEffect*)
{
    return "fx/sparks.xml";
}
// Returns the same address as GetModel, so the pointer cannot show which hook was used. The tests
// tell them apart by the counters.
Model* FindModel(const char*)
{
    ++s_modelsFound;
    return (Model*)0x40;
}
Model* GetModel(const char*)
{
    ++s_modelsGot;
    return (Model*)0x40;
}
void ReleaseModel(Model*)
{
    ++s_modelsReleased;
}
// Knows a single screen; a component without a screen gets null and so has no set to look in.
UISet* ScreenSet(Screen* screen)
{
    return screen == kScreen ? s_screenSet : nullptr;
}
} // namespace

TEST_F(UIValueTest, ResourceKindsGoThroughTheHooks)
{
    UIHooks hooks;
    hooks.acquireFX = FakeFX;
    hooks.getFXName = FakeFXName;
    hooks.findOrCreateModel = FindModel;
    hooks.getModel = GetModel;
    hooks.releaseModel = ReleaseModel;
    hooks.getScreenUISet = ScreenSet;
    UI_SetHooks(&hooks);
    s_fxAcquired = s_modelsFound = s_modelsGot = s_modelsReleased = 0;

    // Registered before the component exists and destroyed after it, so the component does not
    // outlast the effect it points to.
    RegisteredUIEffect glow("glow");
    UIComp comp;
    comp.SetPropertyValueFromString("shader_effect", "glow");
    EXPECT_EQ(comp.shader_effect, glow.effect);
    comp.SetPropertyValueFromString("shader_effect", "absent");
    EXPECT_EQ(comp.shader_effect, nullptr);
    // Sets the effect again so that the empty text below has something to clear.
    comp.SetPropertyValueFromString("shader_effect", "glow");
    EXPECT_STREQ(comp.GetPropertyValueAsString("shader_effect").CStr(), "glow");
    comp.SetPropertyValueFromString("shader_effect", "");
    EXPECT_EQ(comp.shader_effect, nullptr);

    ParticleEffect* effect = nullptr;
    UIValueFX fx = Bind<UIValueFX>(&effect, UIVALUE_FX);
    fx.SetFromString("fx/sparks.xml");
    EXPECT_EQ(effect, (ParticleEffect*)0x30);
    fx.SetFromString("");
    fx.SetFromString(nullptr);
    EXPECT_EQ(effect, (ParticleEffect*)0x30); // an empty text keeps the effect
    EXPECT_EQ(s_fxAcquired, 1);
    EXPECT_STREQ(fx.ToString().CStr(), "fx/sparks.xml");

    // A template (no screen) only records the model; a component of an entered set acquires it.
    Model* model = nullptr;
    UIValueModel value = Bind<UIValueModel>(&model, UIVALUE_MODEL);
    // The owner decides how a model is taken. This component has no screen yet, so the first text
    // goes to the find hook and acquires nothing.
    value.owner = &comp;
    value.SetFromString("models/a.model");
    EXPECT_EQ(s_modelsFound, 1);
    EXPECT_EQ(s_modelsGot, 0);
    UISet set("ui/screen.xml");
    set.entered = true;
    s_screenSet = &set;
    comp.ownerScreen = kScreen;
    // With kScreen as owner screen, the hook leads to a set marked as entered, and the same text
    // now goes to the get hook. Replacing the earlier pointer counts one release and the empty
    // text below a second, which makes two.
    value.SetFromString("models/a.model");
    EXPECT_EQ(s_modelsGot, 1);
    EXPECT_EQ(s_modelsReleased, 1);
    value.SetFromString("");
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(s_modelsReleased, 2);
    // The set is declared after the component and dies first. Cutting the links here keeps the
    // component's destruction from reaching a set that no longer exists.
    comp.ownerScreen = nullptr;
    s_screenSet = nullptr;
}

TEST_F(UIValueTest, EmptyResourceTextsClearTheMemberWithoutLoading)
{
    cv_font_t* font = (cv_font_t*)0x50; // never dereferenced: an empty text does not look the font up
    UIValueFont fontValue = Bind<UIValueFont>(&font, UIVALUE_FONT);
    fontValue.SetFromString("");
    EXPECT_EQ(font, nullptr);
    EXPECT_TRUE(fontValue.ToString().IsEmpty());
    UIComp comp;
    comp.SetPropertyValueFromString("snd_over", "");
    EXPECT_EQ(comp.snd_over, nullptr);
    EXPECT_TRUE(comp.GetPropertyValueAsString("snd_over").IsEmpty());
    EXPECT_EQ(comp.FindProperty("snd_press")->kind, UIVALUE_SOUND);
}

TEST_F(UIValueTest, ComponentReferencesResolveInTheOwnerScreensSet)
{
    UIHooks hooks;
    hooks.getScreenUISet = ScreenSet;
    UI_SetHooks(&hooks);
    UISet set("ui/screen.xml");
    s_screenSet = &set;
    // The screen is given to the set before components are added. The orphan below is not added to
    // any set, so it has no screen and its parent name finds nothing, although a component "a"
    // exists.
    set.screen = kScreen;
    UIComp* a = Make("a");
    UIComp* b = Make("b");
    set.AddComp(a);
    set.AddComp(b);
    b->SetPropertyValueFromString("parent", "a");
    EXPECT_EQ(b->parent, a);
    EXPECT_STREQ(b->GetPropertyValueAsString("parent").CStr(), "a");
    // b already hangs below a, so this link would close the circle; the next line is the shortest
    // loop, a component below itself. Both leave the parent null.
    a->SetPropertyValueFromString("parent", "b"); // would loop: refused and reported
    a->SetPropertyValueFromString("parent", "a");
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(reports.Count("the parents would form a loop"), 2);
    // An unknown name does not keep the old link: b had a as its parent and now has none.
    b->SetPropertyValueFromString("parent", "missing");
    EXPECT_EQ(b->parent, nullptr);
    UIComp orphan;
    orphan.SetPropertyValueFromString("parent", "a");
    EXPECT_EQ(orphan.parent, nullptr);
    s_screenSet = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Script forms on a real VM.

class UIValueScriptTest : public UIValueTest
{
  protected:
    // The VM is opened after the base set-up and closed before the base tear-down. Tests leave
    // their pushed values on its stack, since closing the VM frees them.
    void SetUp() override
    {
        UIValueTest::SetUp();
        vm = sq_open(1024);
    }
    void TearDown() override
    {
        sq_close(vm);
        UIValueTest::TearDown();
    }
    HSQUIRRELVM vm = nullptr;
};

TEST_F(UIValueScriptTest, PlainKindsReadAndPushTheirScriptTypes)
{
    UIComp comp;
    sq_pushbool(vm, 0);
    EXPECT_TRUE(comp.FindProperty("visible")->ReadFromScript(vm, -1));
    EXPECT_FALSE(comp.visible);
    sq_pushfloat(vm, 0.75f);
    EXPECT_TRUE(comp.FindProperty("alpha")->ReadFromScript(vm, -1));
    EXPECT_FLOAT_EQ(comp.alpha, 0.75f);
    sq_pushstring(vm, "hello", -1);
    EXPECT_TRUE(comp.FindProperty("user_string")->ReadFromScript(vm, -1));
    EXPECT_STREQ(comp.user_string.CStr(), "hello");
    // Reading does not pop, so index -1 is still "hello" from the step before, and the bool
    // property refuses it.
    EXPECT_FALSE(comp.FindProperty("visible")->ReadFromScript(vm, -1)); // a string is no bool

    int top = (int)sq_gettop(vm);
    EXPECT_TRUE(comp.FindProperty("user_string")->PushToScript(vm));
    const SQChar* text = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(vm, -1, &text)));
    EXPECT_STREQ(text, "hello");
    EXPECT_TRUE(comp.FindProperty("alpha")->PushToScript(vm));
    SQFloat f = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(vm, -1, &f)));
    EXPECT_FLOAT_EQ(f, 0.75f);
    // A push must leave exactly one value on the stack: two pushes since top was taken, so top +
    // 2. Fetching the string and the float does not move it.
    EXPECT_EQ((int)sq_gettop(vm), top + 2);

    int number = 0;
    UIValueInteger integer = Bind<UIValueInteger>(&number, UIVALUE_INTEGER);
    sq_pushinteger(vm, 12);
    EXPECT_TRUE(integer.ReadFromScript(vm, -1));
    EXPECT_EQ(number, 12);
    double d = 0;
    UIValueDouble real = Bind<UIValueDouble>(&d, UIVALUE_DOUBLE);
    sq_pushfloat(vm, 2.5f);
    EXPECT_TRUE(real.ReadFromScript(vm, -1));
    // An exact comparison works because 2.5 has an exact float form.
    EXPECT_EQ(d, 2.5);
}

TEST_F(UIValueScriptTest, ColorsReadFourFloatsAndPushAnArray)
{
    UIComp comp;
    UIValue* color = comp.FindProperty("color");
    sq_pushfloat(vm, 0.1f);
    sq_pushfloat(vm, 0.2f);
    sq_pushfloat(vm, 0.3f);
    sq_pushfloat(vm, 0.4f);
    // Color reading starts at the index of the red value and takes the three above it. With four
    // floats on the stack, the top minus 3 is the 0.1.
    EXPECT_TRUE(color->ReadFromScript(vm, (int)sq_gettop(vm) - 3));
    EXPECT_FLOAT_EQ(comp.color.b, 0.3f);
    sq_pushstring(vm, "x", -1);
    // With "x" on top the window has moved up by one to 0.2, 0.3, 0.4 and "x". The fourth fails,
    // and red still being 0.1 and not 0.2 shows that nothing is stored unless all four can be
    // read.
    EXPECT_FALSE(color->ReadFromScript(vm, (int)sq_gettop(vm) - 3));
    EXPECT_FLOAT_EQ(comp.color.r, 0.1f);

    EXPECT_TRUE(color->PushToScript(vm));
    // The two directions differ: reading takes four separate stack values, pushing leaves a single
    // array of four.
    EXPECT_EQ(sq_gettype(vm, -1), OT_ARRAY);
    EXPECT_EQ(sq_getsize(vm, -1), 4);
}

// Flags, enumerations, component references and number pairs can only be set through text. A false
// answer tells the caller that nothing was read or pushed.
TEST_F(UIValueScriptTest, KindsWithoutAScriptFormAnswerFalse)
{
    UIComp comp;
    sq_pushstring(vm, "HCENTER", -1);
    EXPECT_FALSE(comp.FindProperty("align")->ReadFromScript(vm, -1));
    EXPECT_FALSE(comp.FindProperty("align")->PushToScript(vm));
    EXPECT_FALSE(comp.FindProperty("scale_type")->ReadFromScript(vm, -1));
    EXPECT_FALSE(comp.FindProperty("parent")->PushToScript(vm));
    int pair[2] = {1, 2};
    UIValueInteger2 integer2 = Bind<UIValueInteger2>(pair, UIVALUE_INTEGER2);
    EXPECT_FALSE(integer2.ReadFromScript(vm, -1));
    EXPECT_FALSE(integer2.PushToScript(vm));
}

// The string on the stack is looked up as an effect name, just as text from a file would be, and
// pushing gives the name back. A number is refused and not turned into text first.
TEST_F(UIValueScriptTest, ResourceKindsUseTheirTextForm)
{
    RegisteredUIEffect glow("glow");
    UIComp comp;
    sq_pushstring(vm, "glow", -1);
    EXPECT_TRUE(comp.FindProperty("shader_effect")->ReadFromScript(vm, -1));
    EXPECT_EQ(comp.shader_effect, glow.effect);
    EXPECT_TRUE(comp.FindProperty("shader_effect")->PushToScript(vm));
    const SQChar* text = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(vm, -1, &text)));
    EXPECT_STREQ(text, "glow");
    sq_pushinteger(vm, 3);
    EXPECT_FALSE(comp.FindProperty("shader_effect")->ReadFromScript(vm, -1));
}
