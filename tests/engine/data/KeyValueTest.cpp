// Key values: text forms per type, clones, type names, key-name rules, used-name lists and the lookups of
// resources and stage objects.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "KeyValueTestSupport.h"
#include "cv/KeyValue.h"
#include "cv/KeyValuePath.h"
#include "cv/KeyValueStore.h"

namespace
{
// Adds one value to a store that lives only for this call and hands back a clone, which outlives
// the store and belongs to the caller. The result is null when Add returned null, so callers check
// it before use.
std::unique_ptr<KeyValue> Make(int type, const char* text)
{
    KeyValueStore store;
    KeyValue* value = store.Add("k", type, text);
    return std::unique_ptr<KeyValue>(value ? value->Clone() : nullptr);
}
} // namespace

TEST(KeyValueText, ParseThenPrint)
{
    std::string longField(512, '7');
    // 510 zeros and a final '4' make the last permitted character the only one that shows: a
    // reader that cut the field one character early would print 0 instead of 4.
    std::string justShort(511, '0');
    justShort[510] = '4';
    // Good fields on both sides of the long one show that reading carries on behind it. The 2
    // still lands in the third place, giving "1,0,2".
    const std::string longText = "1," + longField + ",2";
    const std::string shortText = "1," + justShort + ",2";
    // Only the exact text "true" is true. Numbers take the leading part that parses, so "-0.5abc"
    // gives -0.5 and "x" gives 0, and floats print with six significant digits, 1.23456789
    // becoming 1.23457. Positions fill missing or empty fields with 0 and drop those after the
    // third.
    struct Case
    {
        int type;
        const char* in;
        // A std::string here makes the comparison below one of contents, not of pointers.
        std::string out;
    } cases[] = {
        {KEY_VALUE_TYPE_BOOLEAN, "true", "true"},
        {KEY_VALUE_TYPE_BOOLEAN, "TRUE", "false"},
        {KEY_VALUE_TYPE_BOOLEAN, "True", "false"},
        {KEY_VALUE_TYPE_BOOLEAN, "1", "false"},
        {KEY_VALUE_TYPE_BOOLEAN, "true ", "false"},
        {KEY_VALUE_TYPE_BOOLEAN, nullptr, "false"},
        {KEY_VALUE_TYPE_FLOAT, "2.5", "2.5"},
        {KEY_VALUE_TYPE_FLOAT, "1.23456789", "1.23457"},
        {KEY_VALUE_TYPE_FLOAT, "1e3", "1000"},
        {KEY_VALUE_TYPE_FLOAT, "-0.5abc", "-0.5"},
        {KEY_VALUE_TYPE_FLOAT, "abc", "0"},
        {KEY_VALUE_TYPE_FLOAT, nullptr, "0"},
        {KEY_VALUE_TYPE_INTEGER, "42", "42"},
        {KEY_VALUE_TYPE_INTEGER, "2.5", "2"},
        {KEY_VALUE_TYPE_INTEGER, "  -7x", "-7"},
        {KEY_VALUE_TYPE_INTEGER, "x", "0"},
        {KEY_VALUE_TYPE_INTEGER, nullptr, "0"},
        {KEY_VALUE_TYPE_STRING, "hello, world", "hello, world"},
        {KEY_VALUE_TYPE_STRING, "", ""},
        {KEY_VALUE_TYPE_STRING, nullptr, ""},
        {KEY_VALUE_TYPE_POSITION, "1,2,3", "1,2,3"},
        {KEY_VALUE_TYPE_POSITION, "1.5,-2,0.25", "1.5,-2,0.25"},
        {KEY_VALUE_TYPE_POSITION, "1,2", "1,2,0"},
        {KEY_VALUE_TYPE_POSITION, "5", "5,0,0"},
        {KEY_VALUE_TYPE_POSITION, ",,7", "0,0,7"},
        {KEY_VALUE_TYPE_POSITION, "1,2,3,4,5", "1,2,3"},
        {KEY_VALUE_TYPE_POSITION, "1,,3", "1,0,3"},
        {KEY_VALUE_TYPE_POSITION, "", "0,0,0"},
        {KEY_VALUE_TYPE_POSITION, nullptr, "0,0,0"},
        // Fields of 512 characters or more read as 0; 511 still count.
        {KEY_VALUE_TYPE_POSITION, longText.c_str(), "1,0,2"},
        {KEY_VALUE_TYPE_POSITION, shortText.c_str(), "1,4,2"},
        // Resources with nobody to look them up hold nothing.
        {KEY_VALUE_TYPE_BITMAP, "hero.png", ""},
        {KEY_VALUE_TYPE_SOUND, "", ""},
        {KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE, "3", ""},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<KeyValue> value = Make(c.type, c.in);
        ASSERT_TRUE(value) << c.type;
        // The input is cut to 20 characters so that a failure does not print the fields of more
        // than 500 digits.
        EXPECT_EQ(value->GetValueAsString().CStr(), c.out)
            << KeyValueTypeToString(c.type) << " from " << (c.in ? std::string(c.in).substr(0, 20) : "null");
    }
}

// Null text leaves the stored string without data, while the printed form is still an empty string
// that callers can use without a null check.
TEST(KeyValueText, UnsetStringHasNoText)
{
    // Starting from "x" shows that null clears an existing value and does not just leave a fresh
    // one alone.
    KeyValueString value("name", "x");
    value.SetValueFromString(nullptr);
    EXPECT_EQ(value.value.Data(), nullptr);
    EXPECT_STREQ(value.GetValueAsString().CStr(), "");
    KeyValueBoolean nameless(nullptr);
    EXPECT_EQ(nameless.GetName(), nullptr);
}

TEST(KeyValueClone, EveryTypeKeepsNameFlagsAndValue)
{
    // The fakes and the stage come before the store, so the store is destroyed while their hooks
    // are still installed.
    FakeResources bitmaps(KEY_VALUE_RESOURCE_BITMAP);
    FakeResources sounds(KEY_VALUE_RESOURCE_SOUND);
    FakeResources actors(KEY_VALUE_RESOURCE_ACTOR_TYPE);
    FakeResources effects(KEY_VALUE_RESOURCE_PARTICLE_EFFECT);
    // Eight slots, 0 to 7, so the reference text "5" below names an object that exists.
    FakeStage stage(8);
    // Indexed by type number: entry 0 is unused because types start at 1, and the order has to
    // follow the type constants.
    const char* texts[KEY_VALUE_TYPE_COUNT] = {
        nullptr,    "true",     "-2.5",  "17",         "a \"b\"",  "5",
        "hero.png", "shot.wav", "grunt", "sparks.xml", "1,-2,3.5", "1,2,3;4,5,6,{{INTEGER,&Q&n&Q&,&Q&4&Q&}}"};
    KeyValueStore store;
    for (int type = 1; type < KEY_VALUE_TYPE_COUNT; ++type)
    {
        std::string name = std::string("k") + std::to_string(type);
        KeyValue* original = store.Add(name.c_str(), type, texts[type]);
        ASSERT_NE(original, nullptr);
        // An extra bit beside the named flag shows that a clone copies the flags as a whole.
        original->SetFlag(KEY_VALUE_FLAG_PERSISTENT | 4, true);
        std::unique_ptr<KeyValue> clone(original->Clone());
        EXPECT_EQ(clone->GetType(), type);
        EXPECT_STREQ(clone->GetName(), name.c_str());
        EXPECT_EQ(clone->GetFlags(), KEY_VALUE_FLAG_PERSISTENT | 4);
        EXPECT_STREQ(clone->GetValueAsString().CStr(), original->GetValueAsString().CStr()) << type;
        // Without this, an original and a clone that both failed to read their text would compare
        // as equal.
        EXPECT_STRNE(clone->GetValueAsString().CStr(), "") << type;
    }
    // Clones share the pointers they were given and look nothing up again.
    KeyValueBitmap* bitmap = store.GetKeyValueBitmap("k6");
    std::unique_ptr<KeyValue> bitmapClone(bitmap->Clone());
    EXPECT_EQ(static_cast<KeyValueBitmap*>(bitmapClone.get())->value, bitmap->value);
    // The bitmap was cloned twice by now, once in the loop and once here, and still only the Add
    // has asked the registry.
    EXPECT_EQ(bitmaps.acquired, 1);
}

// Type numbers run from 1 to 11 and 0 means no type, so names[type - 1] is the name of a type. The
// order of the table is therefore part of what is tested.
TEST(KeyValueTypeNames, BothDirections)
{
    const char* names[] = {"BOOLEAN", "FLOAT", "INTEGER",    "STRING",          "STAGE_OBJECT_REFERENCE",
                           "BITMAP",  "SOUND", "ACTOR_TYPE", "PARTICLE_EFFECT", "POSITION",
                           "PATH"};
    for (int type = 1; type <= 11; ++type)
    {
        EXPECT_STREQ(KeyValueTypeToString(type), names[type - 1]);
        EXPECT_EQ(KeyValueTypeFromString(names[type - 1]), type);
    }
    // 0 and 12 are the direct neighbours of the valid range.
    for (int type : {0, 12, -1, 1000})
    {
        EXPECT_STREQ(KeyValueTypeToString(type), "INVALID");
    }
    // Names match whole and with their case: a trailing blank, lower case or the start of a name
    // such as "POS" gives 0. "INVALID" is what unknown numbers print as, and it does not read back
    // as a type. The cast gives all list elements one type, which the braced list needs.
    for (const char* name : {(const char*)nullptr, "", "boolean", "INVALID", "FLOAT ", "POS"})
    {
        EXPECT_EQ(KeyValueTypeFromString(name), 0) << (name ? name : "null");
    }
    KeyValueFloat value("f");
    EXPECT_STREQ(value.GetTypeName(), "FLOAT");
}

// Letters, '_', '-' and '.' may start a name and digits may only follow. Blanks, '!', '/' and
// bytes outside ASCII are refused in any place tried here.
TEST(KeyValueNames, Validity)
{
    struct Case
    {
        const char* name;
        bool valid;
    } cases[] = {
        {nullptr, false}, {"", false},        {"speed", true},      {"_x", true},         {"-x", true},
        {".x", true},     {"a1.b-c_d", true}, {"1abc", false},      {"max speed", false}, {"a b", false},
        {"a!", false},    {"Z9", true},       {"\xe9t\xe9", false}, {"a/b", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsValidKeyName(c.name), c.valid) << (c.name ? c.name : "null");
    }
}

// Repair drops the characters that a name may not hold, then falls back to "NewKey" if what
// remains is empty or still invalid. For "12abc" the 1 goes, the 2 stays in front, and the result
// is replaced as a whole.
TEST(KeyValueNames, Repair)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {nullptr, "NewKey"},
        {"", "NewKey"},
        {"speed", "speed"},
        {"max speed!", "maxspeed"},
        {"a-b.c_d", "a-b.c_d"},
        // A leading digit or '.' is dropped, a later one kept.
        {"1abc", "abc"},
        {".abc", "abc"},
        {"a.1", "a.1"},
        {"x.", "x."},
        // Two leading digits leave a digit in first place; nothing kept at all.
        {"12abc", "NewKey"},
        {"!!!", "NewKey"},
        {" ", "NewKey"},
        // The second character may be kept in first place even when it is a '.'.
        {"1.x", ".x"},
        {"-x y", "-xy"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(MakeValidKeyName(c.in).CStr(), c.out) << (c.in ? c.in : "null");
        // Whatever goes in, the result has to pass the validity check, the fallback name included.
        EXPECT_TRUE(IsValidKeyName(MakeValidKeyName(c.in).CStr()));
    }
}

TEST(KeyValueNames, UsedNamesOnlyInDeveloperMode)
{
    // This is a reference to the live list, so later registrations show through it without asking
    // again.
    const Array<String>& list = KeyValue::GetUsedKeyNames(KEY_VALUE_TYPE_SOUND);
    auto has = [&](const char* name)
    {
        for (const String& known : list)
        {
            if (known.Equals(name))
            {
                return true;
            }
        }
        return false;
    };
    // The list belongs to the type and not to a value, so other tests may have added names
    // already; counts are compared with this starting point.
    int before = list.count;
    {
        KeyValueSound outside("used_outside_dev");
    }
    EXPECT_FALSE(has("used_outside_dev"));

    // From here to the end of the test, new values see developer mode. The value built above came
    // too early to be recorded.
    DeveloperMode developer;
    KeyValueSound first("used_music");
    KeyValueSound again("used_music");
    KeyValueSound id("id_something");
    KeyValueSound fresh("new_thing");
    KeyValueFloat otherType("used_float_only");
    // Five values add a single name: the second "used_music" is a duplicate, "id_something" and
    // "new_thing" are not recorded, and the float goes to the list of its own type.
    EXPECT_EQ(list.count, before + 1);
    EXPECT_TRUE(has("used_music"));
    EXPECT_FALSE(has("id_something"));
    EXPECT_FALSE(has("new_thing"));
    EXPECT_FALSE(has("used_float_only"));
    // Type numbers outside the range give an empty list.
    EXPECT_EQ(KeyValue::GetUsedKeyNames(0).count, 0);
    EXPECT_EQ(KeyValue::GetUsedKeyNames(99).count, 0);

    // Names are not counted by use: one call removes the name although a second value still
    // carries it.
    first.UnregisterUsedKeyName();
    EXPECT_FALSE(has("used_music"));
    // Absent and unset names change nothing.
    again.UnregisterUsedKeyName();
    KeyValueSound nameless(nullptr);
    nameless.UnregisterUsedKeyName();
    EXPECT_EQ(list.count, before);
}

// SetFlag takes a mask, so one call can set several bits, and clearing one bit leaves the others
// as they were.
TEST(KeyValueFlags, SetClearAndTest)
{
    KeyValueInteger value("i");
    EXPECT_EQ(value.GetFlags(), 0);
    value.SetFlag(KEY_VALUE_FLAG_PERSISTENT | 8, true);
    EXPECT_TRUE(value.HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    EXPECT_TRUE(value.HasFlag(2 | 8));
    value.SetFlag(8, false);
    EXPECT_FALSE(value.HasFlag(8));
    EXPECT_EQ(value.GetFlags(), KEY_VALUE_FLAG_PERSISTENT);
}

TEST(KeyValueResources, LookedUpByNameAndNeverGivenBack)
{
    struct Kind
    {
        int kind;
        int type;
    } kinds[] = {
        {KEY_VALUE_RESOURCE_BITMAP, KEY_VALUE_TYPE_BITMAP},
        {KEY_VALUE_RESOURCE_SOUND, KEY_VALUE_TYPE_SOUND},
        {KEY_VALUE_RESOURCE_ACTOR_TYPE, KEY_VALUE_TYPE_ACTOR_TYPE},
        {KEY_VALUE_RESOURCE_PARTICLE_EFFECT, KEY_VALUE_TYPE_PARTICLE_EFFECT},
    };
    for (const Kind& k : kinds)
    {
        // Fresh fakes for each kind start the counters at zero, and their hooks are removed at the
        // end of the round.
        FakeResources fakes(k.kind);
        {
            // The store sits in an inner block so that it and its value are gone before the
            // release counter is read.
            KeyValueStore store;
            KeyValue* value = store.Add("res", k.type, "things/one");
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(fakes.acquired, 1);
            ASSERT_EQ(fakes.asked.size(), 1u);
            EXPECT_EQ(fakes.asked[0], "things/one");
            EXPECT_STREQ(value->GetValueAsString().CStr(), "things/one");

            // An empty or null text holds nothing and asks for nothing.
            value->SetValueFromString("");
            EXPECT_STREQ(value->GetValueAsString().CStr(), "");
            value->SetValueFromString(nullptr);
            EXPECT_STREQ(value->GetValueAsString().CStr(), "");
            // A name the registry cannot find holds whatever it answered.
            value->SetValueFromString("!missing");
            EXPECT_STREQ(value->GetValueAsString().CStr(), "");
            value->SetValueFromString("things/two");
            std::unique_ptr<KeyValue> clone(value->Clone());
            EXPECT_STREQ(clone->GetValueAsString().CStr(), "things/two");
            // The three lookups are "things/one", "!missing" and "things/two". The empty text, the
            // null text and the clone add none.
            EXPECT_EQ(fakes.acquired, 3);
        }
        EXPECT_EQ(fakes.released, 0) << k.kind;
    }
    // The store's typed pointers are the registry's.
    FakeResources actors(KEY_VALUE_RESOURCE_ACTOR_TYPE);
    KeyValueStore store;
    store.Add("enemy", KEY_VALUE_TYPE_ACTOR_TYPE, "grunt");
    // The registry's objects are fakes, so only the addresses are compared.
    EXPECT_EQ((void*)store.GetActorType("enemy", nullptr), (void*)actors.byName["grunt"].get());
}

TEST(KeyValueStageObjectReference, HandlesPendingIdsAndStaleObjects)
{
    // Six slots make 5 the highest valid number and 6 the first one outside the table.
    FakeStage stage(6);
    KeyValueStageObjectReference reference("target");
    reference.SetValueFromString("3");
    EXPECT_EQ(reference.GetStageObject(), stage.At(3));
    EXPECT_STREQ(reference.GetValueAsString().CStr(), "3");

    // Numbers outside the table, slot 0 and no stage at all refer to nothing.
    for (const char* text : {"-1", "6", "0", "x", (const char*)nullptr})
    {
        reference.SetValueFromString(text);
        EXPECT_EQ(reference.GetStageObject(), nullptr) << (text ? text : "null");
        EXPECT_STREQ(reference.GetValueAsString().CStr(), "");
    }
    // Slot 2 holds an object, so the null below can only come from there being no current stage.
    stage.current = false;
    reference.SetValueFromString("2");
    EXPECT_EQ(reference.GetStageObject(), nullptr);
    stage.current = true;

    // A pending id hides the object until the stage reader sets one.
    reference.SetStageObject(stage.At(4));
    // The pending id takes precedence over the object set just before; slot 4 must not show
    // through.
    reference.SetPendingId(9);
    EXPECT_TRUE(reference.HasPendingId());
    EXPECT_EQ(reference.GetPendingId(), 9);
    EXPECT_EQ(reference.GetStageObject(), nullptr);
    std::unique_ptr<KeyValue> pendingClone(reference.Clone());
    // A clone does not take over the pending id.
    EXPECT_FALSE(static_cast<KeyValueStageObjectReference*>(pendingClone.get())->HasPendingId());
    reference.SetStageObject(stage.At(5));
    EXPECT_FALSE(reference.HasPendingId());
    EXPECT_EQ(reference.GetStageObject(), stage.At(5));

    // A freed object is not handed out, not even by a clone made before or after.
    std::unique_ptr<KeyValue> before(reference.Clone());
    // Freeing raises the serial from 105 to 1105 and leaves memory and handle alone, so only a
    // comparison of serials can tell. The clone made afterwards has to copy the remembered serial;
    // reading the current one would make the dead object look alive.
    stage.Free(5);
    std::unique_ptr<KeyValue> after(reference.Clone());
    EXPECT_EQ(reference.GetStageObject(), nullptr);
    EXPECT_EQ(static_cast<KeyValueStageObjectReference*>(before.get())->GetStageObject(), nullptr);
    EXPECT_EQ(static_cast<KeyValueStageObjectReference*>(after.get())->GetStageObject(), nullptr);
    EXPECT_STREQ(before->GetValueAsString().CStr(), "");

    // An object given to the constructor prints as its handle, just as one looked up from text
    // does.
    KeyValueStageObjectReference constructed("c", stage.At(2));
    EXPECT_STREQ(constructed.GetValueAsString().CStr(), "2");
}
