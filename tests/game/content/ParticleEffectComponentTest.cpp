// Particle effect parameters: the component's table, text forms, parse failures and node loading.
#include <cstring>

#include "ParticleTestSupport.h"
#include "content/ModelManager.h"

namespace
{
// One row is compared field by field with the parameter at the same index of a fresh component. A
// particleClass of 0 marks the keys shared by the classes, such as age_to_die, while 1, 2 and 3
// tie a key to one class, as models is tied to 2.
struct TableRow
{
    const char* key;
    int particleClass;
    int type;
    bool required;
    const char* defaultText;
};

// Every key in table order with its class filter, type, required flag and default text.
const TableRow kTable[] = {
    {"class", 0, PEP_ENUM, true, "BITMAP"},
    {"bitmaps", 1, PEP_BITMAPS, true, ""},
    {"line_length", 1, PEP_FLOAT_RANGE, false, "0"},
    {"models", 2, PEP_MODELS, true, ""},
    {"font", 3, PEP_FONTS, true, ""},
    {"text", 3, PEP_STRINGS, true, ""},
    {"localize_text", 3, PEP_BOOLEAN, false, "false"},
    {"number_of_particles", 0, PEP_INTEGER_RANGE, true, "1"},
    {"initial_age", 0, PEP_FLOAT_RANGE, true, "0"},
    {"age_to_die", 0, PEP_FLOAT_RANGE, true, "0.5;0.8"},
    {"immortal", 0, PEP_BOOLEAN, false, "false"},
    {"time", 0, PEP_FLOAT_RANGE, true, "0"},
    {"blend_mode", 0, PEP_ENUM, true, "ADDITIVE"},
    {"is_lit", 0, PEP_BOOLEAN, false, "false"},
    {"lighting_mode", 0, PEP_ENUM, true, "POINT"},
    {"collide_to_ground", 0, PEP_BOOLEAN, false, "false"},
    {"collide_to_static_actors", 0, PEP_BOOLEAN, false, "false"},
    {"collide_to_dynamic_actors", 0, PEP_BOOLEAN, false, "false"},
    {"die_on_collision", 0, PEP_BOOLEAN, false, "false"},
    {"leaves_decal_on_death", 0, PEP_BOOLEAN, false, "false"},
    {"leaves_decal_on_collision", 0, PEP_BOOLEAN, false, "false"},
    {"decal_bitmaps", 0, PEP_BITMAPS, true, ""},
    {"align_to_camera", 0, PEP_BOOLEAN, false, "false"},
    {"position_offset", 0, PEP_VECTOR3, true, "0,0,0"},
    {"position_spread_box", 0, PEP_VECTOR3, false, "0,0,0"},
    {"initial_move", 0, PEP_FLOAT_RANGE, false, "0"},
    {"move_speed", 0, PEP_FLOAT_RANGE, true, "1;1.2"},
    {"move_direction", 0, PEP_VECTOR3, true, "1,0,0"},
    {"move_angle_spread", 0, PEP_FLOAT_RANGE, true, "0"},
    {"move_angle_z", 0, PEP_FLOAT_RANGE, true, "0"},
    {"move_angle_y", 0, PEP_FLOAT_RANGE, true, "0"},
    {"move_angle_x", 0, PEP_FLOAT_RANGE, true, "0"},
    {"dampening_factor", 0, PEP_FLOAT_RANGE, true, "1"},
    {"restitution_coefficient", 0, PEP_FLOAT_RANGE, true, "0.5"},
    {"gravity_multiplier", 0, PEP_FLOAT_RANGE, true, "1"},
    {"alpha_curve", 0, PEP_FLOAT_CURVE, true, "0,1"},
    {"scale_curve", 0, PEP_FLOAT_CURVE, true, "0,1"},
    {"color_curve", 0, PEP_VECTOR3_CURVE, false, ""},
    {"alpha_multiplier", 0, PEP_FLOAT_RANGE, true, "1"},
    {"scale_multiplier", 0, PEP_FLOAT_RANGE, true, "1"},
    {"velocity_based_rotation", 0, PEP_BOOLEAN, false, "false"},
    {"rotation_angles", 0, PEP_VECTOR3_RANGE, true, "0,0,0"},
    {"angular_velocity", 0, PEP_VECTOR3_RANGE, true, "0,0,0"},
    {"randomize_angular_velocity_sign", 0, PEP_BOOLEAN, false, "false"},
    {"sounds", 0, PEP_SOUNDS, false, ""},
    {"sound_frequency", 0, PEP_FLOAT_RANGE, false, "1"},
    {"sound_volume", 0, PEP_FLOAT_RANGE, false, "1"},
    {"effect_on_death", 0, PEP_PARTICLE_EFFECT, false, ""},
    {"effect_on_collision", 0, PEP_PARTICLE_EFFECT, false, ""},
    {"effect_emitted", 0, PEP_PARTICLE_EFFECT, false, ""},
    {"effect_emit_distance_interval", 0, PEP_FLOAT_RANGE, false, "0"},
    {"effect_emit_time_interval", 0, PEP_FLOAT_RANGE, false, "0"},
};

// Returns a std::string so that EXPECT_EQ compares the characters rather than two pointers, and
// prints both texts on failure.
std::string Text(const ParticleEffectParameter* p)
{
    return p->ToString().CStr();
}
} // namespace

TEST(ParticleEffectComponent, TableHoldsEveryParameterInOrderWithDefaults)
{
    ParticleEffectComponent c;
    // Has to be an ASSERT: the loop below runs to the component's count and indexes kTable with
    // it, so a longer component table would read past the array.
    ASSERT_EQ(c.parameters.count, (int)(sizeof(kTable) / sizeof(kTable[0])));
    // The literal count means that a new parameter has to be acknowledged here as well as by a new
    // row in kTable.
    EXPECT_EQ(c.parameters.count, 52);
    for (int i = 0; i < c.parameters.count; ++i)
    {
        const ParticleEffectParameter* p = c.parameters[i];
        SCOPED_TRACE(kTable[i].key);
        EXPECT_STREQ(p->name, kTable[i].key);
        EXPECT_EQ(p->particle_class, kTable[i].particleClass);
        EXPECT_EQ(p->type, kTable[i].type);
        EXPECT_EQ(p->is_required, kTable[i].required);
        // The required column is checked twice on purpose. A fresh component has is_set equal to
        // is_required, which is why saving writes defaults such as age_to_die but leaves out
        // is_lit until something sets it.
        EXPECT_EQ(p->is_set, kTable[i].required);
        EXPECT_EQ(Text(p), kTable[i].defaultText);
        // Comparing pointers also proves that names are unique: with a duplicate key, the lookup
        // could return just one of the two parameters and the other row would fail.
        EXPECT_EQ(c.GetParameterByName(kTable[i].key), p);
    }
    EXPECT_FALSE(c.is_derived);
    // The two curves share the default text "0,1" but not the upper limit: alpha stops at 1, while
    // scale goes up to the largest float.
    EXPECT_EQ(c.alphaCurve->max_value, 1.0f);
    EXPECT_EQ(c.scaleCurve->max_value, 3.40282347e+38f);
    EXPECT_STREQ(c.immortal->description,
                 "Particle does not die of old age. Be |#ff1111|VERY|#ffffff| careful with this!");
    // A null name finds nothing, and neither does "Class", since lookup is case-sensitive.
    EXPECT_EQ(c.GetParameterByName(nullptr), nullptr);
    EXPECT_EQ(c.GetParameterByName("Class"), nullptr);
    // Index 8 is the last named blend mode. An index on either side of the range gives an empty
    // string instead of reading outside the name list.
    EXPECT_EQ(c.blendMode->GetValueName(8), String("MIX_ADD"));
    EXPECT_TRUE(c.blendMode->GetValueName(9).IsEmpty());
    EXPECT_TRUE(c.blendMode->GetValueName(-1).IsEmpty());
}

TEST(ParticleEffectComponent, TextFormsParseAndWriteBack)
{
    struct Case
    {
        const char* key;
        const char* text;
        bool ok;
        const char* after; // ToString after the parse
    };
    // The formats differ in strictness. Three fields fail a float range, but an integer range
    // drops the third, so "1;2;3" reads as "1;2". A missing number reads as 0, so ";4" gives "0;4"
    // and "1,,3" gives "1,0,3". Booleans never fail here: "True" is accepted yet gives false.
    // Empty names survive in bitmaps and text, but are dropped from models.
    const Case cases[] = {
        {"age_to_die", "1;2;3", false, "0.5;0.8"},
        {"number_of_particles", "1;2;3", true, "1;2"},
        {"number_of_particles", "7", true, "7"},
        {"number_of_particles", ";4", true, "0;4"},
        {"age_to_die", "2;", true, "2;0"},
        {"age_to_die", "0.5;0.5000001", true, "0.5"},
        {"age_to_die", "", false, "0.5;0.8"},
        {"age_to_die", "3", true, "3"},
        {"position_offset", "1,2", false, "0,0,0"},
        {"position_offset", "1,2,3,4", false, "0,0,0"},
        {"position_offset", "1,,3", true, "1,0,3"},
        {"rotation_angles", "4,5,6", true, "4,5,6"},
        {"rotation_angles", "1;2", true, "1,0,0;2,0,0"},
        {"rotation_angles", "1;2;3", false, "0,0,0"},
        {"rotation_angles", "1,2", false, "0,0,0"},
        {"blend_mode", "additive", false, "ADDITIVE"},
        {"blend_mode", "MULTIPLY", true, "MULTIPLY"},
        {"class", "TEXT", true, "TEXT"},
        {"immortal", "TRUE", true, "true"},
        {"immortal", "1", true, "true"},
        {"immortal", "true", true, "true"},
        {"immortal", "True", true, "false"},
        {"alpha_curve", "0,1;0.5,0.2;", true, "0,1;0.5,0.2;0,0"},
        {"alpha_curve", "", false, "0,1"},
        {"scale_curve", "1,2;0,3", true, "1,2;0,3"},
        {"color_curve", "0,1,0.5;1,0,0,1", true, "0,1,0.5,0;1,0,0,1"},
        {"text", "hit;;miss", true, "hit;;miss"},
        {"bitmaps", "a.png;;b.png", true, "a.png;;b.png"},
        {"models", "a.model;;b.model", true, "a.model;b.model"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.key) + " = " + k.text);
        // Both objects are made anew for each case, so the message count covers one parse and each
        // parse starts from the defaults.
        ParticleMessages messages;
        ParticleEffectComponent c;
        ParticleEffectParameter* p = c.GetParameterByName(k.key);
        ASSERT_NE(p, nullptr);
        // Read before parsing, because a failed parse must leave is_set as it was, whichever value
        // that is. For failing cases the after column is therefore the default text too.
        bool wasSet = p->is_set;
        EXPECT_EQ(p->Parse(k.text), k.ok);
        EXPECT_EQ(Text(p), k.after);
        EXPECT_EQ(p->is_set, k.ok ? true : wasSet);
        // Exactly one message is demanded: a failure reported twice would make this false and fail
        // the case.
        bool reported = messages.Count("Expecting ") == 1;
        // Empty curves fail without a message.
        bool silent = p->type == PEP_FLOAT_CURVE || p->type == PEP_VECTOR3_CURVE;
        EXPECT_EQ(reported, !k.ok && !silent);
    }
}

TEST(ParticleEffectComponent, FailedParseReportsFormatNameAndText)
{
    ParticleMessages messages;
    ParticleEffectComponent c;
    EXPECT_FALSE(c.ageToDie->Parse("1;2;3"));
    // For a vector, null is a failure and is shown as <null> in the message. Lists differ: they
    // take null as an empty text.
    EXPECT_FALSE(c.positionOffset->Parse(nullptr));
    ASSERT_EQ(messages.lines.size(), 2u);
    EXPECT_EQ(messages.lines[0].severity, 1);
    EXPECT_EQ(messages.lines[0].text,
              "Expecting <float> or <float;float> parameter for 'age_to_die' instead of '1;2;3'");
    EXPECT_EQ(messages.lines[1].text,
              "Expecting float,float,float parameter for 'position_offset' instead of '<null>'");
    // The first field of "1;2;3" is a valid number, yet the minimum is still 0.5, so nothing is
    // stored until the whole text has been accepted.
    EXPECT_EQ(c.ageToDie->minimum, 0.5f);
    EXPECT_EQ(c.ageToDie->maximum, 0.8f);
}

TEST(ParticleEffectComponent, ListsLoadThroughTheInstalledLoaders)
{
    // Static because the loaders are plain function pointers: a lambda converts to one only if it
    // captures nothing, so it cannot reach an ordinary local. The clear below drops names left by
    // an earlier run in the same process.
    static std::vector<std::string> loaded;
    loaded.clear();
    // The empty braces set the loaders that are not assigned below to null.
    ParticleResourceLoaders loaders = {};
    loaders.loadBitmap = [](const char* n) -> void*
    {
        loaded.push_back(std::string("bitmap:") + n);
        return (void*)1;
    };
    loaders.loadModel = [](const char* n) -> void*
    {
        loaded.push_back(std::string("model:") + n);
        return (void*)2;
    };
    // Has to come before the parses, since Parse itself calls the loaders, once per entry and in
    // text order.
    ParticleEffect_SetResourceLoaders(&loaders);
    ParticleEffectComponent c;
    EXPECT_TRUE(c.bitmaps->Parse("a.png;;b.png"));
    EXPECT_TRUE(c.models->Parse("a.model;;b.model"));
    // The empty middle name of the bitmap list is still passed to the loader, while the model list
    // skips it. That gives five calls in all, and the entry counts of 3 and 2 below.
    EXPECT_EQ(loaded, (std::vector<std::string>{"bitmap:a.png", "bitmap:", "bitmap:b.png", "model:a.model",
                                                "model:b.model"}));
    ASSERT_EQ(c.bitmaps->entries.count, 3);
    EXPECT_EQ(c.bitmaps->entries[2].handle, (void*)1);
    ASSERT_EQ(c.models->entries.count, 2);
    // An empty text empties the list and keeps is_set as it was.
    c.sounds->is_set = false;
    EXPECT_TRUE(c.sounds->Parse(""));
    EXPECT_FALSE(c.sounds->is_set);
    // Null empties the list just as "" does. The flag stays true here because it was true before,
    // not because the parse set it.
    EXPECT_TRUE(c.bitmaps->Parse(nullptr));
    EXPECT_EQ(c.bitmaps->entries.count, 0);
    EXPECT_TRUE(c.bitmaps->is_set);
    // Removes the test's loaders, so that later tests do not get its marker handles of 1 and 2.
    ParticleEffect_SetResourceLoaders(nullptr);
}

TEST(ParticleEffectComponent, LongFieldsReadAsMissing)
{
    ParticleEffectComponent c;
    // This makes 601 digits. The field is too long to be read, so it counts as missing and gives
    // 0, just as ";4" does, while the 5 after the separator is still read.
    std::string longNumber = "1" + std::string(600, '0');
    EXPECT_TRUE(c.numberOfParticles->Parse((longNumber + ";5").c_str()));
    EXPECT_EQ(c.numberOfParticles->minimum, 0);
    EXPECT_EQ(c.numberOfParticles->maximum, 5);
    // In a list, a name that is too long keeps its place but loses its text, so the count is still
    // 2 and the second name is empty.
    std::string longName(700, 'x');
    EXPECT_TRUE(c.text->Parse(("a;" + longName).c_str()));
    ASSERT_EQ(c.text->entries.count, 2);
    EXPECT_TRUE(c.text->entries[1].name.IsEmpty());
}

TEST_F(ParticleFixture, LoadReportsUnknownKeysAndReplacesNullBlendMode)
{
    DMDatabase database;
    database.SetName("effects/odd.xml");
    DMArray* array = database.CreateArray("DEFAULT");
    DMNode* node = array->AddNode();
    // The misspelt key comes first, so the checks on later keys also show that an unknown key is
    // reported without stopping the load.
    node->AppendValue("colour_curve", "0,1,1,1", false);
    node->AppendValue("blend_mode", "NULL", false);
    node->AppendValue("number_of_particles", "3;5", false);
    // Three fields do not fit a float range, so this parse fails and the default minimum of 0.5
    // stays.
    node->AppendValue("age_to_die", "x;y;z", false);
    node->AppendValue("immortal", "true", false);
    ParticleEffectComponent c;
    c.Load(&database, node);

    // A second component supplies the list of names, so the expected message follows the table
    // when parameters are added. The 29 characters checked below cover the first three names with
    // their separators.
    ParticleEffectComponent names;
    std::string unknown =
        "Unknown parameter 'colour_curve' in effect 'effects/odd.xml'. Parameter can be one of "
        "the following: '" +
        std::string(names.GetParameterNameList().CStr()) + "'.";
    EXPECT_EQ(messages.Count(unknown), 1);
    EXPECT_EQ(std::string(names.GetParameterNameList().CStr()).substr(0, 29),
              "class, bitmaps, line_length, ");
    EXPECT_EQ(messages.Count("Particle Effect 'effects/odd.xml' has blend_mode NULL!"), 1);
    EXPECT_EQ(c.blendMode->value, 2);
    EXPECT_EQ(c.numberOfParticles->maximum, 5);
    EXPECT_EQ(c.ageToDie->minimum, 0.5f);
    // The single message belongs to age_to_die. The NULL blend mode gets its own message and the
    // value 2, and is not also reported as a failed parse.
    EXPECT_EQ(messages.Count("Expecting"), 1);
    EXPECT_TRUE(c.immortal->value);
}

TEST_F(ParticleFixture, LocalizedTextsPassThroughTheTranslator)
{
    static std::vector<std::string> translated;
    translated.clear();
    ParticleResourceLoaders loaders = {};
    loaders.translate = [](const char* t) -> const char*
    {
        translated.push_back(t);
        return t;
    };
    ParticleEffect_SetResourceLoaders(&loaders);
    DMDatabase database;
    DMNode* node = database.CreateArray("DEFAULT")->AddNode();
    node->AppendValue("text", "hit;miss", false);
    // The flag follows the text both in the node and in the table, so translation must not depend
    // on localize_text having been read first.
    node->AppendValue("localize_text", "true", false);
    ParticleEffectComponent c;
    c.Load(&database, node);
    // The translator gets each entry on its own, once, and never the joined "hit;miss".
    EXPECT_EQ(translated, (std::vector<std::string>{"hit", "miss"}));
}

TEST_F(ParticleFixture, SaveWritesSetParametersWithText)
{
    ParticleEffectComponent c;
    // immortal is optional, so it is saved only because this parse sets it. age_to_die is
    // required, so its default is written untouched.
    c.immortal->Parse("true");
    DMDatabase database;
    DMNode* node = database.CreateArray("DEFAULT")->AddNode();
    c.Save(node);
    EXPECT_STREQ(node->GetValue("immortal"), "true");
    EXPECT_STREQ(node->GetValue("age_to_die"), "0.5;0.8");
    EXPECT_EQ(node->GetValue("bitmaps"), nullptr); // set but empty
    EXPECT_EQ(node->GetValue("is_lit"), nullptr);  // not set
    // A derived component writes no values at all, even though immortal is still set. This keeps
    // generated detail levels out of saved files.
    c.is_derived = true;
    DMNode* other = database.GetArray("DEFAULT")->AddNode();
    c.Save(other);
    EXPECT_EQ(other->GetNumberOfValues(), 0);
}

TEST_F(ParticleFixture, HelpFileListsEveryParameterInColumns)
{
    ParticleEffectComponent c;
    std::string path = temp.File("help.txt");
    ASSERT_TRUE(c.WriteHelpFile(path.c_str()));
    std::string text = ReadBytes(path);
    // Searching backwards from position 0 can match only at the start, so this tests what the file
    // begins with.
    EXPECT_EQ(text.rfind("(This is autogenerated particle system help file.)\n\nParameter", 0), 0u);
    // The longest key sets the width of the first column: 31 characters plus two spaces, so the
    // second column starts at offset 33.
    size_t n = strlen("randomize_angular_velocity_sign");
    size_t header = text.find("Parameter");
    EXPECT_EQ(text.substr(header + n + 2, 6), "Format");
    // The newline before and the space after pin the match to the start of a row, not to a mention
    // inside a description. The newline is why 1 is added below.
    size_t row = text.find("\nimmortal ");
    ASSERT_NE(row, std::string::npos);
    EXPECT_EQ(text.substr(row + 1 + n + 2, 13), "true or false");
    // Its folder is made first; a folder that cannot be made (under a file) fails the write.
    EXPECT_TRUE(c.WriteHelpFile("user://effects/help.txt"));
    // Depends on the line above, which made help.txt a file, so it cannot also serve as a folder.
    EXPECT_FALSE(c.WriteHelpFile("user://effects/help.txt/inner/help.txt"));
}

TEST_F(ParticleFixture, EngineLoadersKeepNamesOfMissingResources)
{
    ParticleEffect_InstallEngineLoaders(nullptr);
    DMDatabase database;
    DMNode* node = database.CreateArray("DEFAULT")->AddNode();
    node->AppendValue("models", "models/none.model", false);
    node->AppendValue("text", "hit", false);
    node->AppendValue("localize_text", "1", false);
    node->AppendValue("sounds", "sounds/none.wav", false);
    ParticleEffectComponent c;
    c.Load(&database, node);
    // A resource that fails to load keeps its entry and name with a null handle, so loading and
    // saving an effect does not lose references to files that are absent.
    ASSERT_EQ(c.models->entries.count, 1);
    EXPECT_EQ(c.models->ToString(), String("models/none.model"));
    ASSERT_EQ(c.sounds->entries.count, 1);
    EXPECT_EQ(c.sounds->entries[0].handle, nullptr);
    // The model manager is shared by the whole process, so what this test made it hold is released
    // here.
    ModelManager::GetInstance()->FreeAllModels();
}
