// The key-value store: typed access, setters, copying, modifier sets and the three text forms.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "KeyValueTestSupport.h"
#include "cv/DataManager.h"
#include "cv/KeyValuePath.h"
#include "cv/KeyValueStore.h"

namespace
{
// A file that cannot be opened gives an empty string and no error, so a missing fixture shows up
// as a mismatch or failed load in the test that uses it.
std::string Fixture(const char* name)
{
    return ReadBytes(FixturePath(std::string("keyvalue/") + name));
}

// The store with one value of each plain type that the fixtures hold.
void FillSample(KeyValueStore& store)
{
    // The written form of this store is compared byte for byte with string_form.txt, and records
    // are written in the order they were added. A change to a value or to the order here needs the
    // same change in the fixture.
    store.SetBoolean("alive", true);
    store.SetFloat("speed", 2.5f);
    store.SetInteger("hp", -3);
    // Holds a semicolon, quotes and a backslash, the characters that the string form must escape.
    store.SetString("title", "a;b \"c\" \\d");
    store.Add("spawn", KEY_VALUE_TYPE_POSITION, "1,2.5,-3");
    store.Add("route", KEY_VALUE_TYPE_PATH, "1,2,3;4,5,6");
}

std::string Text(const KeyValue* value)
{
    return value ? value->GetValueAsString().CStr() : "<none>";
}

// An XML database of one node holding the attributes, read back by the data layer's own reader.
std::unique_ptr<DMDatabase> LoadNode(const std::string& attributes)
{
    // The attributes are pasted in unchanged, so the caller must pass text that is already escaped
    // for XML.
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n<array id=\"a\">\n<node id=\"n\" " + attributes +
                       "/>\n</array>\n</root>\n";
    std::unique_ptr<DMDatabase> database(new DMDatabase(DM_VARIANT_FRAMEWORK));
    database->SetName("memory.xml");
    // This check does not stop the test, and the database is returned even when loading failed.
    // Callers that use the node directly should first assert that it exists. The caller must also
    // keep the database alive while it uses the node.
    EXPECT_TRUE(database->LoadFromMemory(text.data(), text.size())) << text;
    return database;
}
} // namespace

TEST(KeyValueStore, LookupsByNameAndType)
{
    KeyValueStore store;
    store.SetInteger("count", 4);
    // A null text still creates a STRING, and a null name below still creates a BOOLEAN. Both
    // count as values, which is why the store holds three.
    store.SetString("empty", nullptr);
    store.SetBoolean(nullptr, true);

    EXPECT_EQ(store.GetKeyValue("count"), store.GetKeyValueInteger("count"));
    // The typed lookups need both name and type to match, so an INTEGER is not found as a FLOAT.
    EXPECT_EQ(store.GetKeyValueFloat("count"), nullptr);
    EXPECT_EQ(store.GetKeyValueString("count"), nullptr);
    EXPECT_EQ(store.GetKeyValue("COUNT"), nullptr);
    // The store does hold a nameless value at this point, yet a null name does not find it; it can
    // be reached by index.
    EXPECT_EQ(store.GetKeyValue(nullptr), nullptr);
    EXPECT_EQ(store.GetKeyValuePath("count"), nullptr);

    EXPECT_EQ(store.GetInteger("count", 9), 4);
    // No conversion takes place: the INTEGER 4 is not returned as 4.0, the default 1.5 is.
    EXPECT_FLOAT_EQ(store.GetFloat("count", 1.5f), 1.5f);
    EXPECT_TRUE(store.GetBoolean("count", true));
    EXPECT_STREQ(store.GetString("count", "fallback"), "fallback");
    EXPECT_STREQ(store.GetString("missing", "fallback"), "fallback");
    // A STRING without text answers null, not the default.
    EXPECT_EQ(store.GetString("empty", "fallback"), nullptr);
    EXPECT_EQ(store.GetActorType("count", nullptr), nullptr);

    EXPECT_EQ(store.GetNumberOfKeyValues(), 3);
    EXPECT_EQ(store.GetKeyValueByIndex(2)->GetName(), nullptr);
    // Indexes outside 0 to 2 answer null, so a caller may probe without checking the count first.
    EXPECT_EQ(store.GetKeyValueByIndex(3), nullptr);
    EXPECT_EQ(store.GetKeyValueByIndex(-1), nullptr);
}

TEST(KeyValueStore, SettersCreateOrUpdateInPlace)
{
    ReportCapture reports;
    KeyValueStore store;
    KeyValueFloat* speed = store.SetFloat("speed", 1.0f);
    EXPECT_EQ(speed->GetFlags(), 0);
    speed->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    // The same object comes back, so a pointer to a value survives later sets of the same type.
    EXPECT_EQ(store.SetFloat("speed", 3.0f), speed);
    EXPECT_FLOAT_EQ(speed->value, 3.0f);

    // Nameless values are new every time.
    KeyValueInteger* first = store.SetInteger(nullptr, 1);
    EXPECT_NE(store.SetInteger(nullptr, 2), first);
    // One named FLOAT and two nameless INTEGERs.
    EXPECT_EQ(store.GetNumberOfKeyValues(), 3);

    // Another type under the same name replaces the value where it stood, keeping its flags.
    store.SetString("after", "x");
    // From here on the pointer speed must not be used, because the FLOAT it pointed to has left
    // the store.
    KeyValueInteger* replaced = store.SetInteger("speed", 7);
    EXPECT_EQ(store.GetKeyValueByIndex(0), replaced);
    EXPECT_EQ(store.GetKeyValueFloat("speed"), nullptr);
    EXPECT_TRUE(replaced->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    EXPECT_TRUE(reports.Contains("KeyValue with key 'speed' changes type from 'FLOAT' to 'INTEGER'."));
    // The count grew by one through "after"; the change of type swapped a value and added none.
    EXPECT_EQ(store.GetNumberOfKeyValues(), 4);

    FakeStage stage(4);
    FakeResources sounds(KEY_VALUE_RESOURCE_SOUND);
    EXPECT_EQ(store.SetStageObjectReference("t", stage.At(2))->GetStageObject(), stage.At(2));
    cv_sound_t* sound = (cv_sound_t*)CVI_KeyValue_AcquireResource(KEY_VALUE_RESOURCE_SOUND, "boom.wav");
    EXPECT_STREQ(store.SetSound("s", sound)->GetValueAsString().CStr(), "boom.wav");
    // Setting null creates the value and leaves its content null, so the setters do not return
    // null for a missing resource.
    EXPECT_EQ(store.SetBitmap("b", nullptr)->value, nullptr);
    EXPECT_EQ(store.SetActorType("a", nullptr)->value, nullptr);
    EXPECT_EQ(store.SetParticleEffect("p", nullptr)->value, nullptr);
}

TEST(KeyValueStore, AddRefusesDuplicatesAndUnknownTypes)
{
    ReportCapture reports;
    KeyValueStore store;
    KeyValue* hp = store.Add("hp", KEY_VALUE_TYPE_INTEGER, "12");
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->GetFlags(), 0);
    // Unlike the setters, Add does not replace. A taken name is refused even with another type,
    // the old value 12 stays, and the null result tells the caller.
    EXPECT_EQ(store.Add("hp", KEY_VALUE_TYPE_FLOAT, "1"), nullptr);
    EXPECT_TRUE(reports.Contains("KeyValue with key 'hp' already exists."));
    EXPECT_EQ(store.GetInteger("hp", 0), 12);

    // The count of reports is kept to show that type numbers without a value class are refused
    // silently, in contrast to the reported duplicate above.
    size_t before = reports.reports.size();
    EXPECT_EQ(store.Add("zero", 0, "1"), nullptr);
    EXPECT_EQ(store.Add("twelve", 12, "1"), nullptr);
    EXPECT_EQ(reports.reports.size(), before);
    EXPECT_EQ(store.GetNumberOfKeyValues(), 1);

    // A null text is no failure: the path is created with no points.
    KeyValue* path = store.Add("route", KEY_VALUE_TYPE_PATH, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(static_cast<KeyValuePath*>(path)->points.count, 0);
}

TEST(KeyValueStore, RemovingAndClearing)
{
    KeyValueStore store;
    store.SetInteger("a", 1);
    store.SetInteger("b", 2);
    store.SetInteger("c", 3);
    store.Remove("b");
    // Missing and null names change nothing, so callers need no lookup before removing.
    store.Remove("missing");
    store.Remove(nullptr);
    ASSERT_EQ(store.GetNumberOfKeyValues(), 2);
    // "c" moved from index 2 to 1: removal closes the gap and keeps the order, so indexes held
    // from before may be wrong afterwards.
    EXPECT_STREQ(store.GetKeyValueByIndex(1)->GetName(), "c");

    // The value is destroyed by the call, so no pointer to it may be used afterwards.
    store.RemoveAndDelete(store.GetKeyValue("a"));
    EXPECT_EQ(store.GetNumberOfKeyValues(), 1);
    // A value the store does not hold is destroyed all the same (the sanitizer would see a leak).
    store.RemoveAndDelete(new KeyValueInteger("stranger"));
    store.RemoveAndDelete(nullptr);
    EXPECT_EQ(store.GetNumberOfKeyValues(), 1);

    store.Clear();
    EXPECT_EQ(store.GetNumberOfKeyValues(), 0);
    EXPECT_EQ(store.GetKeyValue("c"), nullptr);
}

TEST(KeyValueStore, CopyFromKeepsOwnTypes)
{
    KeyValueStore source;
    source.SetFloat("level", 2.7f);
    source.SetString("name", "copy");
    // The nameless value can be checked in the clone by its index alone, and its flag shows that
    // flags are cloned too.
    source.SetBoolean(nullptr, true)->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);

    // Into an empty store: clones in order, flags included.
    std::unique_ptr<KeyValueStore> clone(KeyValueStore::Clone(&source));
    ASSERT_EQ(clone->GetNumberOfKeyValues(), 3);
    EXPECT_FLOAT_EQ(clone->GetFloat("level", 0), 2.7f);
    EXPECT_TRUE(clone->GetKeyValueByIndex(2)->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    // Different objects under the same name: changing or deleting one store leaves the other's
    // value alone.
    EXPECT_NE(clone->GetKeyValue("name"), source.GetKeyValue("name"));

    KeyValueStore target;
    KeyValueInteger* level = target.SetInteger("level", 0);
    // The target already has "level" as an INTEGER, so the type and the object stay and 2.7 is cut
    // to 2. The names it lacks are added as new values.
    target.CopyFrom(&source);
    target.CopyFrom(nullptr);
    EXPECT_EQ(target.GetKeyValueInteger("level"), level);
    EXPECT_EQ(level->value, 2);
    EXPECT_EQ(level->GetFlags(), 0);
    EXPECT_STREQ(target.GetString("name", nullptr), "copy");
    // "level", "name" and the nameless BOOLEAN; copying from null added nothing.
    EXPECT_EQ(target.GetNumberOfKeyValues(), 3);
}

TEST(KeyValueStoreAttributes, ExactTexts)
{
    // Bit i of persistentMask belongs to the value at index i. With four values, 0x4 is binary
    // 0100 and flags index 2, which is "hp".
    struct Case
    {
        const char* fixture;
        int count;
        int persistentMask;
    } cases[] = {
        {"attributes_three.txt", 3, 0x7},
        {"attributes_four.txt", 4, 0xF},
        {"attributes_four_one_persistent.txt", 4, 0x4},
    };
    for (const Case& c : cases)
    {
        KeyValueStore store;
        store.SetBoolean("alive", true);
        store.SetFloat("speed", 2.5f);
        // Without "hp" the title moves from index 3 to 2, so the mask 0x7 still covers the whole
        // store.
        if (c.count == 4)
        {
            store.SetInteger("hp", -3);
        }
        store.SetString("title", c.count == 4 ? "say \"hi\" & <go> \\ ok" : "x");
        for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
        {
            store.GetKeyValueByIndex(i)->SetFlag(KEY_VALUE_FLAG_PERSISTENT, (c.persistentMask >> i) & 1);
        }
        TextBuffer out;
        store.WriteXMLAttributes(&out);
        EXPECT_EQ(std::string(out.CStr()), Fixture(c.fixture)) << c.fixture;
    }
}

// The same texts take two routes: as attribute text written by the store and parsed again, and
// through a node that the database saves and reloads. Both must give back the exact characters.
TEST(KeyValueStoreAttributes, TextsRoundTripThroughTheReader)
{
    // Texts that look like escapes must not be decoded once too often: "&quot;" has to return as
    // those six characters and not as a quote. The others try ends of attributes and tags, a
    // backslash before the closing quote, and line breaks, which a plain XML reader would turn
    // into spaces.
    const char* texts[] = {
        "plain text",
        "say \"hi\"",
        "back\\slash",
        "ends with \\",
        "\\\"",
        "a & b",
        "&quot;",
        "&amp;",
        "&amp;quot;",
        "&&quot;",
        "&gt; &lt; &apos;",
        "a&amp;gt;b",
        "<tag attr=\"v\">",
        "a > b",
        "line\nbreak\ttab\rret",
        "\\n literal",
        "",
        "key_STRING_x=\"y\"",
        "/>",
        "?>",
    };
    KeyValueStore store;
    std::vector<std::string> names;
    for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); ++i)
    {
        // The number in the name ties each value to its text, so the checks can compare by index.
        names.push_back("t" + std::to_string(i));
        store.SetString(names.back().c_str(), texts[i])->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
    TextBuffer out;
    store.WriteXMLAttributes(&out);
    std::unique_ptr<DMDatabase> database = LoadNode(out.CStr());
    DMNode* node = database->GetNode("a", "n");
    ASSERT_NE(node, nullptr);
    KeyValueStore back;
    back.ReadFromNode(node);
    // The exact count matters because one text looks like an attribute itself. If its quotes were
    // not escaped, an extra key "x" could appear.
    ASSERT_EQ(back.GetNumberOfKeyValues(), (int)names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_STREQ(back.GetString(names[i].c_str(), "<none>"), texts[i]) << i;
        // The flag was not set on this store by the test, so it comes from the reader.
        EXPECT_TRUE(back.GetKeyValue(names[i].c_str())->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    }

    // The node form leaves the escaping to the database writer.
    DMDatabase written(DM_VARIANT_FRAMEWORK);
    DMNode* target = written.CreateArray("a")->GetOrCreateNode("n");
    store.WriteToNode(target);
    // The attribute name is "key_", the type name, "_" and the key name. The value is held with
    // its plain quotes; escaping it here as well would escape it twice on saving.
    EXPECT_STREQ(target->GetValue("key_STRING_t1"), "say \"hi\"");
    // The caller owns the returned buffer, hence the unique_ptr. It is reloaded with its length
    // and must stay alive during the call.
    std::unique_ptr<TextBuffer> saved(written.SaveToMemory());
    DMDatabase reread(DM_VARIANT_FRAMEWORK);
    ASSERT_TRUE(reread.LoadFromMemory(saved->CStr(), saved->Length()));
    KeyValueStore again;
    again.ReadFromNode(reread.GetNode("a", "n"));
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_STREQ(again.GetString(names[i].c_str(), "<none>"), texts[i]) << i;
    }
}

TEST(KeyValueStoreAttributes, ReadingANode)
{
    ReportCapture reports;
    std::string text = Fixture("node.xml");
    DMDatabase database(DM_VARIANT_FRAMEWORK);
    // The name is part of the expected reports below, so it has to be set before the store reads
    // the node.
    database.SetName("node.xml");
    ASSERT_TRUE(database.LoadFromMemory(text.data(), text.size()));
    KeyValueStore store;
    // This value exists before the read and has no flag, which lets the test check both the
    // in-place update and the flag given by reading.
    KeyValueInteger* hp = store.SetInteger("hp", 1);
    store.ReadFromNode(database.GetNode("behaviours", "chase"));
    store.ReadFromNode(nullptr);

    EXPECT_FLOAT_EQ(store.GetFloat("speed", 0), 2.5f);
    // A FLOAT attribute for a name held as an INTEGER sets it by atoi rules.
    EXPECT_EQ(store.GetKeyValueInteger("hp"), hp);
    EXPECT_EQ(hp->value, 7);
    // Any character may stand between the type name and the key name.
    EXPECT_TRUE(store.GetBoolean("loud", false));
    EXPECT_STREQ(store.GetString("label", nullptr), "a \"b\" & c");
    EXPECT_STREQ(Text(store.GetKeyValue("home")).c_str(), "1,2,3");
    KeyValueStageObjectReference* target = store.GetKeyValueStageObjectReference("target");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->HasPendingId());
    // The reader keeps the id 12 as pending and does not need the object itself to exist.
    EXPECT_EQ(target->GetPendingId(), 12);
    // Unknown and INVALID types are reported and skipped; a type name with nothing after it is no key.
    EXPECT_EQ(store.GetKeyValue("tint"), nullptr);
    EXPECT_EQ(store.GetKeyValue("x"), nullptr);
    // "hp", "speed", "loud", "label", "home" and "target". The null node read above added nothing.
    EXPECT_EQ(store.GetNumberOfKeyValues(), 6);
    int invalid = 0;
    for (const std::string& r : reports.reports)
    {
        // The comparison adds 1 for each exact match. Counting matches, and not just finding one,
        // shows that both bad types were reported and that the key without a name was not.
        invalid += r == "Invalid key value type in node with id 'chase' in xml 'node.xml'";
    }
    EXPECT_EQ(invalid, 2) << reports.All();
    for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
    {
        // This includes "hp", which was set by code without the flag: reading marks a value
        // persistent even when it already existed.
        EXPECT_TRUE(store.GetKeyValueByIndex(i)->HasFlag(KEY_VALUE_FLAG_PERSISTENT)) << i;
    }
}

TEST(KeyValueStoreArray, WriteAndRead)
{
    ReportCapture reports;
    std::string text = Fixture("array.xml");
    DMDatabase database(DM_VARIANT_FRAMEWORK);
    database.SetName("array.xml");
    ASSERT_TRUE(database.LoadFromMemory(text.data(), text.size()));
    KeyValueStore store;
    // In the array form each value is a node: its id is the key name, and "type" and "value" hold
    // the rest.
    store.ReadFromArray(database.GetArray("custom"));
    store.ReadFromArray(nullptr);
    EXPECT_EQ(store.GetNumberOfKeyValues(), 4);
    EXPECT_FLOAT_EQ(store.GetFloat("speed", 0), 2.5f);
    EXPECT_STREQ(store.GetString("label", nullptr), "hello");
    // The default is true, so the false must come from the array and not from a failed lookup.
    EXPECT_FALSE(store.GetBoolean("flag", true));
    ASSERT_NE(store.GetKeyValueStageObjectReference("target"), nullptr);
    EXPECT_EQ(store.GetKeyValueStageObjectReference("target")->GetPendingId(), 7);
    EXPECT_TRUE(reports.Contains("Invalid key value type in node with id 'bogus' in array 'custom' in xml "
                                 "'array.xml'."));

    // Writing: only persistent values; an empty text removes the node's value.
    store.SetString("label", "");
    store.SetInteger("transient", 5);
    // The values go back into the array they were read from, so the node "label" already exists
    // and has a value that must be removed, not merely left out.
    DMArray* array = database.GetArray("custom");
    store.WriteToArray(array);
    EXPECT_EQ(array->GetNodeValue("label", "value"), nullptr);
    EXPECT_STREQ(array->GetNodeValue("label", "type"), "STRING");
    EXPECT_EQ(array->GetNode("transient"), nullptr);
    // The flag alone decides: the first write skipped this value, and the second one, with nothing
    // else changed, creates its node.
    store.GetKeyValue("transient")->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    store.WriteToArray(array);
    EXPECT_STREQ(array->GetNodeValue("transient", "type"), "INTEGER");
    EXPECT_STREQ(array->GetNodeValue("transient", "value"), "5");

    KeyValueStore back;
    back.ReadFromArray(array);
    EXPECT_EQ(back.GetInteger("transient", 0), 5);
    // The empty text comes back as null. With the value gone from the node, the reader still
    // creates the STRING from its type but has no text for it, so this form does not keep empty
    // and null apart.
    EXPECT_STREQ(back.GetString("label", "<none>"), nullptr);
}

TEST(KeyValueStoreString, ExactTextAndRoundTrip)
{
    KeyValueStore store;
    FillSample(store);
    String text = store.ToString();
    EXPECT_EQ(std::string(text.CStr()), Fixture("string_form.txt"));
    // Find answers -1 when nothing is found. The sample has both characters in its values, so they
    // must be written as escapes. This lets the text stand inside a path, where a plain semicolon
    // would start a new point.
    EXPECT_EQ(text.Find(";"), -1);
    EXPECT_EQ(text.Find("\""), -1);

    ReportCapture reports;
    KeyValueStore back;
    back.FromString(text.CStr());
    // Reading reports what it skips or cannot parse, so an empty list shows that each record was
    // accepted.
    EXPECT_TRUE(reports.reports.empty()) << reports.All();
    ASSERT_EQ(back.GetNumberOfKeyValues(), store.GetNumberOfKeyValues());
    // Comparing by index and not by name also checks that the order survives.
    for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
    {
        const KeyValue* a = store.GetKeyValueByIndex(i);
        const KeyValue* b = back.GetKeyValueByIndex(i);
        EXPECT_STREQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetType(), b->GetType());
        EXPECT_STREQ(a->GetValueAsString().CStr(), b->GetValueAsString().CStr()) << a->GetName();
        EXPECT_TRUE(b->HasFlag(0xFF) == false);
    }

    KeyValueStore empty;
    // Reading this text gives an empty store without a report, although IsStringForm answers false
    // for it.
    EXPECT_STREQ(empty.ToString().CStr(), "{}");
}

TEST(KeyValueStoreString, ControlCharactersAndEscapesRoundTrip)
{
    // Texts with SC or Q at an end stand directly beside the &Q& of the surrounding quotes.
    // Replacing escapes without regard to where one ends would join parts of two neighbours and
    // change the text.
    const char* texts[] = {"tab\there", "a\nb\rc\bd", "\\", "\"",   "\\\"", "x\\ny", "semi;colon",
                           "&amp;",     "",           "SC", "SC;x", ";SC",  "Q",     "SC;"};
    for (const char* t : texts)
    {
        KeyValueStore store;
        store.SetString("v", t);
        KeyValueStore back;
        back.FromString(store.ToString().CStr());
        EXPECT_STREQ(back.GetString("v", "<none>"), t) << store.ToString().CStr();
    }
}

TEST(KeyValueStoreString, ANameOrValueSCReadsBack)
{
    // Its quotes around SC spell "&Q&SC&Q&", which holds "&SC&" across the escapes.
    KeyValueStore store;
    store.SetString("SC", "SC");
    // A second record shows that reading stays in step after the difficult one; a wrong match
    // there could swallow the delimiters that follow.
    store.SetInteger("after", 3);
    KeyValueStore back;
    back.FromString(store.ToString().CStr());
    EXPECT_STREQ(back.GetString("SC", "<none>"), "SC") << store.ToString().CStr();
    EXPECT_EQ(back.GetInteger("after", 0), 3);
}

TEST(KeyValueStoreString, Reading)
{
    // Longer than the 2047 characters allowed for a type or name, so the same text serves both the
    // value that must be read whole and the two fields that must break.
    std::string longValue(3000, 'v');
    std::string longText = "{{STRING,\"long\",\"" + longValue + "\"}}";
    // Texts that do not start with "{" and end with "}" give nothing and no report, such as "ab"
    // or a record cut off before its brace. If the last brace closes just the record, as in
    // {{INTEGER,"a","1"}, the value is still read. A fault inside the braces is reported and ends
    // the parse, but the values before it stay: {{POSITION,"p","1,2,3"},} keeps "p" and is broken
    // because of the comma with no record after it.
    struct Case
    {
        std::string text;
        std::string values; // name=value;... of what was added
        bool broken;
    } cases[] = {
        {"{}", "", false},
        {"{", "", false},
        {"ab", "", false},
        {"{x}", "", true},
        {"{{INTEGER,&Q&a&Q&,&Q&1&Q&}}", "a=1;", false},
        {"{{INTEGER,\"a\",\"1\"},{FLOAT,\"b\",\"2.5\"}}", "a=1;b=2.5;", false},
        // Unknown types and repeated names are skipped and reading goes on.
        {"{{COLOR,\"c\",\"red\"},{INTEGER,\"a\",\"1\"},{INTEGER,\"a\",\"2\"},{STRING,\"s\",\"\"}}", "a=1;s=;",
         false},
        // A name with a space breaks the record and ends the parse; earlier values stay.
        {"{{INTEGER,\"a\",\"1\"},{INTEGER,\"b c\",\"2\"},{INTEGER,\"d\",\"3\"}}", "a=1;", true},
        {"{{INTEGER,\"a\",\"1\"}x}", "a=1;", true},
        {"{{,\"a\",\"1\"}}", "", true},
        {"{{INTEGER,\"a\",\"1\"", "", false},
        {"{{INTEGER,\"a\",\"1\"}", "a=1;", false},
        {"{{INTEGER}}", "", true},
        {"{{INTEGER,\"a}}", "", true},
        {"{{INTEGER,\"a\"}}", "", true},
        {"{{INTEGER,\"a\",\"1}}", "", true},
        {"{{INTEGER,\"a\",\"1\",}}", "", true},
        {"{,}", "", true},
        {"{{POSITION,\"p\",\"1,2,3\"},}", "p=1,2,3;", true},
        // A value of any length reads whole (the writer writes any length); a type or a name is cut after
        // 2047 characters, the next character standing for the delimiter.
        {longText, "long=" + longValue + ";", false},
        {"{{" + longValue + ",\"a\",\"1\"}}", "", true},
        {"{{INTEGER,\"" + longValue + "\",\"1\"}}", "", true},
    };
    for (const Case& c : cases)
    {
        ReportCapture reports;
        KeyValueStore store;
        store.FromString(c.text.c_str());
        // Rebuilds the values in index order, so two records give "a=1;b=2.5;" and a wrong order
        // fails too.
        std::string values;
        for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
        {
            const KeyValue* v = store.GetKeyValueByIndex(i);
            values += std::string(v->GetName()) + "=" + v->GetValueAsString().CStr() + ";";
        }
        EXPECT_EQ(values, c.values) << c.text.substr(0, 60);
        // The fixed start of the report is enough, since the text that follows differs from case
        // to case. Other reports, such as the one for a repeated name, do not count as broken.
        bool broken = reports.Contains("Broken key value store string representation with string '");
        EXPECT_EQ(broken, c.broken) << c.text.substr(0, 60) << "\n" << reports.All();
    }
    KeyValueStore store;
    store.FromString(nullptr);
    EXPECT_EQ(store.GetNumberOfKeyValues(), 0);
}

TEST(KeyValueStoreString, IsStringForm)
{
    // The text must begin with "{" and end with "}" and must not be exactly "{}". The content is
    // not checked: "{x}" passes here, though FromString reports it as broken. A path point depends
    // on the same difference, getting no store for "{}" and an empty one for "{ }".
    struct Case
    {
        const char* text;
        bool is;
    } cases[] = {{nullptr, false}, {"", false},    {"{}", false}, {"{ }", true},
                 {"{x}", true},    {"x{}", false}, {"{x", false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyValueStore::IsStringForm(c.text), c.is) << (c.text ? c.text : "null");
    }
}

TEST(KeyValueStoreString, EscapeText)
{
    // Quotes, backslashes and the four control characters get a backslash form. Characters special
    // to XML or to the path text pass unchanged, so this function alone does not prepare a text
    // for those.
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},           {"a\"b", "a\\\"b"}, {"a\\b", "a\\\\b"},
        {"\b\t\n\r", "\\b\\t\\n\\r"}, {"", ""},           {"&;<>", "&;<>"},
    };
    for (const Case& c : cases)
    {
        char* escaped = EscapeText(c.in);
        EXPECT_STREQ(escaped, c.out);
        // The result is a new buffer owned by the caller and must be released with free, not
        // delete. Null in gives null out, with nothing to release.
        free(escaped);
    }
    EXPECT_EQ(EscapeText(nullptr), nullptr);
}

TEST(ModifierSet, LoadAndAccumulate)
{
    std::unique_ptr<DMDatabase> database =
        LoadNode("key_FLOAT_damage=\"1.5\" key_BOOLEAN_pierce=\"false\" key_STRING_tags=\"fire\"");
    ModifierSet set;
    // Set before loading to show that LoadFromNode starts afresh and does not merge into the old
    // values.
    set.SetInteger("stale", 1);
    set.LoadFromNode(database->GetNode("a", "n"));
    // The source id is the id of the node that was read.
    EXPECT_STREQ(set.GetSourceId(), "n");
    EXPECT_EQ(set.GetKeyValue("stale"), nullptr);
    EXPECT_FLOAT_EQ(set.GetFloat("damage", 0), 1.5f);

    FakeResources bitmaps(KEY_VALUE_RESOURCE_BITMAP);
    KeyValueStore other;
    // Each type has its own way to add up. Over the two calls damage goes 1.5 + 2 + 2 = 5.5, count
    // 3 + 3 = 6, pierce turns true once one side is true, and tags are joined by commas to
    // "fire,ice,ice".
    other.SetFloat("damage", 2.0f);
    other.SetBoolean("pierce", true);
    other.SetString("tags", "ice");
    // The set has no "sound" yet, so the first call takes the text over without a leading comma
    // and the second appends to it.
    other.SetString("sound", "boom");
    other.SetInteger("count", 3);
    other.Add("icon", KEY_VALUE_TYPE_BITMAP, "icon.png");
    other.Add("offset", KEY_VALUE_TYPE_POSITION, "1,2,3");
    set.Accumulate(&other);
    set.Accumulate(&other);
    // After adding values from elsewhere the set no longer stands for one node, so the id is
    // dropped.
    EXPECT_EQ(set.GetSourceId(), nullptr);
    EXPECT_FLOAT_EQ(set.GetFloat("damage", 0), 5.5f);
    EXPECT_TRUE(set.GetBoolean("pierce", false));
    EXPECT_STREQ(set.GetString("tags", nullptr), "fire,ice,ice");
    EXPECT_STREQ(set.GetString("sound", nullptr), "boom,boom");
    // The qualified call runs the store's own getter, whatever ModifierSet declares under that
    // name.
    EXPECT_EQ(set.KeyValueStore::GetInteger("count", 0), 6);
    // Bitmaps and positions have no sum, so they are left out even though the set had no value
    // under these names.
    EXPECT_EQ(set.GetKeyValue("icon"), nullptr);
    EXPECT_EQ(set.GetKeyValue("offset"), nullptr);

    // The setters replace and do not accumulate: damage is 1.0 afterwards, not 6.5.
    set.SetFloat("damage", 1.0f);
    set.SetBoolean("pierce", false);
    set.SetString("tags", "none");
    EXPECT_FLOAT_EQ(set.GetFloat("damage", 0), 1.0f);
    EXPECT_FALSE(set.GetBoolean("pierce", true));
    EXPECT_STREQ(set.GetString("tags", nullptr), "none");
    set.Clear();
    EXPECT_EQ(set.GetNumberOfKeyValues(), 0);
}

TEST(KeyValueStoreAttributes, ReferenceAttributeKeepsAnExistingValueOfAnotherType)
{
    // The first attribute meets an INTEGER of the same name; the second has an empty text and no
    // value waiting for it.
    std::unique_ptr<DMDatabase> database = LoadNode("key_STAGE_OBJECT_REFERENCE_ref=\"5\" "
                                                    "key_STAGE_OBJECT_REFERENCE_other=\"\"");
    KeyValueStore store;
    KeyValueInteger* ref = store.SetInteger("ref", 1);
    store.ReadFromNode(database->GetNode("a", "n"));
    EXPECT_EQ(store.GetKeyValueInteger("ref"), ref);
    // The value keeps its type and takes the id as its number, so no reference is created under
    // "ref".
    EXPECT_EQ(ref->value, 5);
    EXPECT_TRUE(ref->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    KeyValueStageObjectReference* other = store.GetKeyValueStageObjectReference("other");
    ASSERT_NE(other, nullptr);
    // An empty text still counts as a pending id, with the number 0. Code must ask HasPendingId
    // and not compare the id with 0 to learn whether one is waiting.
    EXPECT_TRUE(other->HasPendingId());
    EXPECT_EQ(other->GetPendingId(), 0);
}
