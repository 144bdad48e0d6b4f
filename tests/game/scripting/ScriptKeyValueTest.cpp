// Script access to the key-values of the engine settings, the current stage and its objects: the store
// operation each script type chooses, values of another type left alone, the messages of bad arguments, and
// references that never name a newer object in the same slot.
#include <string>

#include "StageScriptTestSupport.h"
#include "cv/KeyValue.h"
#include "framework/EmberlineCore.h"
#include "scripting/StageScriptAPI.h"

using namespace scripttest;

namespace
{
// Checks how scripts read and write the key-values of the engine settings, the current stage and
// its objects. Script code goes through Run and Eval, and the tests then look into the C++ stores
// directly, so the stored type is checked as well as what the script sees. SetUp registers the
// stage API on the manager once the base fixture is ready, before a test runs script code that
// needs it. The engine settings are reached through a global core and not through the fixture's
// stage, and the keys written there start with "sx_".
class ScriptKeyValueTest : public StageScriptFixture
{
  protected:
    void SetUp() override
    {
        StageScriptFixture::SetUp();
        RegisterStageScriptAPI(&manager);
    }
};

TEST_F(ScriptKeyValueTest, EngineAndStageStoresByScriptType)
{
    Run("Stage_SetKeyValue(\"n\", 5);");
    KeyValue* n = stage.keyValues.GetKeyValue("n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetType(), KEY_VALUE_TYPE_FLOAT) << "numbers are stored as floats";
    EXPECT_TRUE(n->HasFlag(1)) << "script values are written with their store";
    // A float of 5 prints as "5", just like an integer, so the typeof check below is what proves
    // the type.
    EXPECT_EQ(Eval("Stage_GetKeyValue(\"n\")"), "5");
    EXPECT_EQ(Eval("typeof Stage_GetKeyValue(\"n\")"), "float");

    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    // The first write makes "sx_text" a string, so the later 3 is dropped instead of changing its
    // type. An array has no matching store operation, so "sx_list" is not created.
    Run("Engine_SetKeyValue(\"sx_flag\", true); Engine_SetKeyValue(\"sx_text\", \"a\");"
        "Engine_SetKeyValue(\"sx_text\", 3); Engine_SetKeyValue(\"sx_list\", [1]);");
    ASSERT_NE(settings.GetKeyValue("sx_flag"), nullptr);
    EXPECT_EQ(settings.GetKeyValue("sx_flag")->GetType(), KEY_VALUE_TYPE_BOOLEAN);
    EXPECT_EQ(Eval("Engine_GetKeyValue(\"sx_flag\")"), "true");
    EXPECT_EQ(Eval("Engine_GetKeyValue(\"sx_text\")"), "a") << "a value of another type stays";
    EXPECT_EQ(settings.GetKeyValue("sx_text")->GetType(), KEY_VALUE_TYPE_STRING);
    EXPECT_EQ(settings.GetKeyValue("sx_list"), nullptr);
    EXPECT_EQ(Eval("Engine_GetKeyValue(\"sx_missing\")"), "null");
    EXPECT_EQ(settings.GetKeyValue("sx_missing"), nullptr) << "reading never creates";
    EXPECT_TRUE(Reports().empty()) << AllReports();

    // A key that is not a string is reported, while a missing key above just gives null.
    Run("Engine_GetKeyValue(3);");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], std::make_pair(1, std::string("SquirrelAPI_GetKeyValueStoreKeyValue - bad id")));

    // Without a current stage the getter answers null and the setter below has nowhere to write;
    // both must still return normally.
    SetCurrentStage(nullptr);
    EXPECT_EQ(Eval("Stage_GetKeyValue(\"n\")"), "null") << "no stage, no store";
    Run("Stage_SetKeyValue(\"m\", 1);");
}

TEST_F(ScriptKeyValueTest, ObjectSettersConvertAndReport)
{
    StageObject* object = NewObject();
    // The handle becomes a script global, which the cases below use as h.
    Run("h <- " + HandleOf(object) + ";");
    // The cases share one object and run in order. "s" is first stored as a string, so the float
    // written to it next must leave "x" in place. The failing cases all aim at "k", which must
    // stay absent to the end: a case that stored it by mistake would upset the later ones too.
    struct Case
    {
        const char* code;
        const char* key;
        // 0 marks a case that must leave the key absent.
        int type;
        // Shows the conversions: 2.9 loses its fraction and reads as 2, and true reads as 1 from
        // an integer.
        const char* value;  // as the getter shows it
        const char* report; // "" for none
    } cases[] = {
        {"StageObject_SetKeyValue(h, \"b\", true);", "b", KEY_VALUE_TYPE_BOOLEAN, "true", ""},
        {"StageObject_SetKeyValueInteger(h, \"i\", 2.9);", "i", KEY_VALUE_TYPE_INTEGER, "2", ""},
        {"StageObject_SetKeyValueInteger(h, \"j\", true);", "j", KEY_VALUE_TYPE_INTEGER, "1", ""},
        {"StageObject_SetKeyValueFloat(h, \"f\", 1);", "f", KEY_VALUE_TYPE_FLOAT, "1", ""},
        {"StageObject_SetKeyValueString(h, \"s\", \"x\");", "s", KEY_VALUE_TYPE_STRING, "x", ""},
        {"StageObject_SetKeyValueFloat(h, \"s\", 2);", "s", KEY_VALUE_TYPE_STRING, "x", ""},
        {"StageObject_SetKeyValueInteger(h, \"k\", \"7\");", "k", 0, "null",
         "StageObject_SetKeyValueFloat bad value type."},
        {"StageObject_SetKeyValueBoolean(h, \"k\", 1);", "k", 0, "null",
         "StageObject_SetKeyValueFloat bad value type."},
        {"StageObject_SetKeyValueFloat(h, \"k\", null);", "k", 0, "null",
         "StageObject_SetKeyValueFloat bad value type."},
        {"StageObject_SetKeyValueString(h, \"k\", 1);", "k", 0, "null",
         "StageObject_SetKeyValueString bad value type."},
        {"StageObject_SetKeyValueStageObjectReference(h, \"k\", \"a\");", "k", 0, "null",
         "StageObject_SetKeyValueStageObjectReference bad value type."},
        {"StageObject_SetKeyValueFloat(\"h\", \"k\", 1);", "k", 0, "null",
         "EmberlineSquirrelGetKeyValueForStageObject - bad stage object index"},
        {"StageObject_SetKeyValue([], \"k\", 1);", "k", 0, "null",
         "EmberlineSquirrelGetKeyValueForStageObject - bad stage object index"},
        {"StageObject_SetKeyValueFloat(999, \"k\", 1);", "k", 0, "null", ""},
        {"StageObject_SetKeyValueFloat(-1, \"k\", 1);", "k", 0, "null", ""},
        {"StageObject_SetKeyValueFloat(h, 5, 1);", "k", 0, "null", ""},
    };
    for (const Case& c : cases)
    {
        ClearCaptured();
        Run(c.code);
        // Looks into the store before asking the script getter, so a wrong setter is not mistaken
        // for a wrong getter.
        KeyValue* value = object->keyValues.GetKeyValue(c.key);
        if (c.type == 0)
        {
            EXPECT_EQ(value, nullptr) << c.code;
        }
        else
        {
            ASSERT_NE(value, nullptr) << c.code;
            EXPECT_EQ(value->GetType(), c.type) << c.code;
            EXPECT_TRUE(value->HasFlag(1)) << c.code;
        }
        EXPECT_EQ(Eval(std::string("StageObject_GetKeyValue(h, \"") + c.key + "\")"), c.value) << c.code;
        // Checked after the getter has run, so a report made by the getter would also be counted.
        // The handles 999 and -1 are numbers that name no object and are passed over silently; a
        // string or an array as handle is reported.
        if (c.report[0] == 0)
        {
            EXPECT_TRUE(Reports().empty()) << c.code << "\n" << AllReports();
        }
        else
        {
            ASSERT_EQ(Reports().size(), 1u) << c.code << "\n" << AllReports();
            EXPECT_EQ(Reports()[0], std::make_pair(1, std::string(c.report))) << c.code;
        }
    }
}

TEST_F(ScriptKeyValueTest, ObjectGetterMessagesAndUnreadableTypes)
{
    StageObject* object = NewObject();
    // Puts a bitmap under the key, so that the null read below is not simply that of an absent
    // key.
    object->keyValues.SetBitmap("picture", nullptr);
    Run("h <- " + HandleOf(object) + ";");
    EXPECT_EQ(Eval("StageObject_GetKeyValue(h, \"picture\")"), "null");
    // A number that names no object gives null without a report, unlike the string handle further
    // down.
    EXPECT_EQ(Eval("StageObject_GetKeyValue(999, \"picture\")"), "null");
    EXPECT_TRUE(Reports().empty()) << AllReports();

    EXPECT_EQ(Eval("StageObject_GetKeyValue(\"h\", \"picture\")"), "null");
    EXPECT_EQ(Eval("StageObject_GetKeyValue(h, 5)"), "null");
    // The two bad calls report in their order: first the handle, then the key.
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].second, "sqf_StageObject_GetKeyValue - bad stage object handle");
    EXPECT_EQ(Reports()[1].second, "sqf_StageObject_GetKeyValue - bad id");
}

TEST_F(ScriptKeyValueTest, ReferencesNeverNameANewerObject)
{
    StageObject* holder = NewObject();
    StageObject* target = NewObject();
    // Saved as a number now, because the target pointer must not be used once the object is
    // deleted.
    so_handle targetHandle = target->GetHandle();
    Run("h <- " + HandleOf(holder) + "; t <- " + HandleOf(target) + ";");
    // The second reference names no object, yet its key is still created; it reads back as null.
    Run("StageObject_SetKeyValueStageObjectReference(h, \"ref\", t);"
        "StageObject_SetKeyValueStageObjectReference(h, \"none\", 999);");
    EXPECT_EQ(Eval("StageObject_GetKeyValue(h, \"ref\")"), std::to_string(targetHandle));
    ASSERT_NE(holder->keyValues.GetKeyValue("none"), nullptr);
    EXPECT_EQ(Eval("StageObject_GetKeyValue(h, \"none\")"), "null");

    stage.DeleteStageObject(target);
    StageObject* newer = NewObject();
    // The test depends on this reuse. A reference kept as a bare number would now find the newer
    // object, and with a different handle the null below would prove nothing.
    ASSERT_EQ(newer->GetHandle(), targetHandle) << "the freed slot is given out again";
    EXPECT_EQ(Eval("StageObject_GetKeyValue(h, \"ref\")"), "null");
    EXPECT_TRUE(Reports().empty()) << AllReports();
}
} // namespace
