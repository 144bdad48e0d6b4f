// The component's parameter table, its loading from effect file nodes and the help file.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ParticleEffectLog.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "content/ParticleEffect.h"

namespace
{
// Set together by ParticleEffect_SetReportHook. The user pointer is only passed back to the hook,
// never read here.
cv_particle_report_hook_t g_hook = nullptr;
void* g_hookUser = nullptr;

// Shared end of both print functions. The hook sees the text first and does not replace the core
// output. A negative severity selects the developer print. Text beyond 2047 characters is cut off.
void EmitMessage(int severity, const char* format, va_list args)
{
    char text[2048];
    vsnprintf(text, sizeof(text), format, args);
    if (g_hook)
    {
        g_hook(severity, text, g_hookUser);
    }
    if (severity >= 0)
    {
        // The finished text goes through "%s" because it can contain percent signs of its own, for
        // instance from a file name, which must not be read as format specifiers.
        CV_Core_Report(severity, "%s", text);
    }
    else
    {
        CV_Core_DeveloperPrint("%s", text);
    }
}

const char* const kRangeFormat = "<float> or <float;float>";
const char* const kBoolFormat = "true or false";
const char* const kVectorFormat = "float,float,float";
const char* const kVectorRangeFormat = "float,float,float;float,float,float";
const char* const kCurveFormat = "time,value;time,value;...";
const char* const kClassNames = "UNKNOWN,BITMAP,MODEL,TEXT";
// The order carries meaning: Load treats blend value 0 as NULL, the first name, and replaces it
// with 2, the default declared for blend_mode, which is ADDITIVE counted from zero. Adding names
// anywhere but at the end would shift these.
const char* const kBlendNames =
    "NULL,NORMAL,ADDITIVE,REPLACE,SUBTRACTIVE,MULTIPLY,MULTIPLY_2X,MULTIPLY_ADD,MIX_ADD";
const char* const kLightingNames = "NONE,POINT,POINT_NORMAL,POINT_NORMAL_TWO_SIDED";
} // namespace

void ParticleReport(int severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitMessage(severity, format, args);
    va_end(args);
}

// Passes -1 as the severity, which is what steers EmitMessage away from the normal report.
void ParticleDeveloperPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitMessage(-1, format, args);
    va_end(args);
}

// Replaces any earlier hook; a null hook turns the callback off.
void ParticleEffect_SetReportHook(cv_particle_report_hook_t hook, void* user)
{
    g_hook = hook;
    g_hookUser = user;
}

namespace
{
// Adds a parameter to the table, which then owns it, and returns it with its concrete type for the
// member pointer. Defaults are written in the same text syntax as effect files and go through the
// same Parse. A null default keeps the value from the constructor.
template <typename T> T* Declare(Array<ParticleEffectParameter*>& table, T* p, const char* defaultText)
{
    bool wasSet = p->is_set;
    if (defaultText)
    {
        p->Parse(defaultText);
    }
    // Parsing a default must not count as the file having set the value. Save writes only
    // parameters with is_set, so without this restore, defaults could end up in every saved file.
    p->is_set = wasSet;
    table.Add(p);
    return p;
}

// For cls, parameters tied to one particle class pass that class and the shared ones pass 0. The
// default may be a single number such as "0" or two ends such as "0.5;0.8".
ParticleEffectParameterFloatRange* Range(Array<ParticleEffectParameter*>& t, const char* name, int cls,
                                         bool req, const char* def, const char* help)
{
    return Declare(
        t, new ParticleEffectParameterFloatRange(name, help, kRangeFormat, cls, PEP_FLOAT_RANGE, req), def);
}

// Flags are never required and get no default text, so an unmentioned flag keeps its constructed
// value.
ParticleEffectParameterBoolean* Bool(Array<ParticleEffectParameter*>& t, const char* name, int cls,
                                     const char* help)
{
    return Declare(t, new ParticleEffectParameterBoolean(name, help, kBoolFormat, cls, PEP_BOOLEAN, false),
                   nullptr);
}

// One list type serves bitmaps, models, fonts, strings and sounds, so the caller supplies both the
// type tag and the format shown in the help file.
ParticleEffectParameterList* List(Array<ParticleEffectParameter*>& t, const char* name, int cls, int type,
                                  bool req, const char* format, const char* help)
{
    return Declare(t, new ParticleEffectParameterList(name, help, format, cls, type, req), nullptr);
}

ParticleEffectParameterVector3* Vector(Array<ParticleEffectParameter*>& t, const char* name, bool req,
                                       const char* def, const char* help)
{
    return Declare(t, new ParticleEffectParameterVector3(name, help, kVectorFormat, 0, PEP_VECTOR3, req),
                   def);
}

ParticleEffectParameterParticleEffect* Effect(Array<ParticleEffectParameter*>& t, const char* name,
                                              const char* help)
{
    return Declare(
        t, new ParticleEffectParameterParticleEffect(name, help, "filename", 0, PEP_PARTICLE_EFFECT, false),
        nullptr);
}
} // namespace

// Declares the whole table at once, so the parameter members are set for the component's entire
// life. Load depends on this when it reads blendMode and localizeText without a check.
ParticleEffectComponent::ParticleEffectComponent()
{
    DeclareCommonParameters();
}

// Members such as bitmaps and blendMode point to the same objects as the table, so deleting
// through the table covers them; deleting a member as well would free it twice.
ParticleEffectComponent::~ParticleEffectComponent()
{
    for (ParticleEffectParameter* p : parameters)
    {
        delete p;
    }
    parameters.count = 0;
}

// Declares the parameters of all classes whatever class the component has, since the class is only
// known once a file is parsed. A bitmap component therefore also has a text parameter, and the
// help file lists them all.
void ParticleEffectComponent::DeclareClassParameters()
{
    Array<ParticleEffectParameter*>& t = parameters;
    bitmaps = List(t, "bitmaps", PARTICLE_CLASS_BITMAP, PEP_BITMAPS, true, "bitmap;...",
                   "(For BitmapParticles) Particle bitmaps.");
    lineLength =
        Range(t, "line_length", PARTICLE_CLASS_BITMAP, false, "0",
              "(For BitmapParticles) If line_length is greater than zero, particle is drawn as line segment "
              "parallel to velocity vector.");
    models = List(t, "models", PARTICLE_CLASS_MODEL, PEP_MODELS, true, "filename;...",
                  "(For ModelParticles) Particle 3D models.");
    font = List(t, "font", PARTICLE_CLASS_TEXT, PEP_FONTS, true, "filename;...",
                "(For TextParticles) Particle text font.");
    text = List(t, "text", PARTICLE_CLASS_TEXT, PEP_STRINGS, true, "string;...",
                "(For TextParticles) Particle text.");
    localizeText =
        Bool(t, "localize_text", PARTICLE_CLASS_TEXT, "(For TextParticles) Localize particle text.");
}

// The order of declaration is the order of the table, and with it the order of saved values, of
// the help file and of the name list in the unknown parameter message. A new parameter needs a
// unique name, as GetParameterByName stops at the first match.
void ParticleEffectComponent::DeclareCommonParameters()
{
    Array<ParticleEffectParameter*>& t = parameters;
    particleClass = Declare(t,
                            new ParticleEffectParameterEnum("class", "Particle class.", kClassNames, 0, true,
                                                            kClassNames, PARTICLE_CLASS_BITMAP),
                            nullptr);
    // Placed here so that the class-specific entries follow directly after "class" in the table.
    DeclareClassParameters();
    numberOfParticles = Declare(
        t,
        new ParticleEffectParameterIntegerRange("number_of_particles", "Number of particles to spawn.",
                                                "<int> or <int;int>", 0, PEP_INTEGER_RANGE, true),
        "1");
    initialAge =
        Range(t, "initial_age", 0, true, "0", "Particle initial age. Negative aged particles aren't drawn.");
    ageToDie = Range(t, "age_to_die", 0, true, "0.5;0.8", "Particle age to die.");
    immortal = Bool(t, "immortal", 0,
                    "Particle does not die of old age. Be |#ff1111|VERY|#ffffff| careful with this!");
    // As the help text puts it, the value is subtracted from the initial age: initial_age 0 with
    // time 0.5 starts a particle at -0.5, and it is not drawn while its age is negative.
    time = Range(t, "time", 0, true, "0",
                 "Particle spawn time. This value is subtracted from the initial age of the particle.");
    blendMode = Declare(t,
                        new ParticleEffectParameterEnum("blend_mode", "Bitmap blend mode.", kBlendNames, 0,
                                                        true, kBlendNames, 2),
                        nullptr);
    isLit = Bool(t, "is_lit", 0, "Particle is lit by stage lights.");
    lightingMode =
        Declare(t,
                new ParticleEffectParameterEnum("lighting_mode", "Particle lighting mode.", kLightingNames, 0,
                                                true, kLightingNames, PARTICLE_LIGHTING_POINT),
                nullptr);
    collideToGround =
        Bool(t, "collide_to_ground", 0, "Collides to ground. Relative fast collision detection.");
    collideToStaticActors =
        Bool(t, "collide_to_static_actors", 0, "Collides to static actors (very expensive).");
    collideToDynamicActors =
        Bool(t, "collide_to_dynamic_actors", 0, "Collides to dynamic actors (very expensive).");
    dieOnCollision = Bool(t, "die_on_collision", 0, "Particle dies on collisions no matter what the age is.");
    leavesDecalOnDeath = Bool(t, "leaves_decal_on_death", 0,
                              "Particle leaves decal when it dies. Decal is one of decal_bitmaps if defined, "
                              "particle bitmap otherwise.");
    leavesDecalOnCollision =
        Bool(t, "leaves_decal_on_collision", 0,
             "Particle leaves a decal when it collides. Decal is one of decal_bitmaps if "
             "defined, particle bitmap otherwise.");
    decalBitmaps = List(t, "decal_bitmaps", 0, PEP_BITMAPS, true, "bitmap;...",
                        "Decal bitmaps left if leaves_decal_on_death or leaves_decal_on_collision is true.");
    alignToCamera = Bool(t, "align_to_camera", 0, "Particle is aligned to camera.");
    positionOffset = Vector(t, "position_offset", true, "0,0,0", "Particle spawn position offset.");
    positionSpreadBox =
        Vector(t, "position_spread_box", false, "0,0,0", "Particle spawn box spread dimensions.");
    initialMove = Range(t, "initial_move", 0, false, "0",
                        "Particle movement along velocity vector direction at age 0.");
    moveSpeed = Range(t, "move_speed", 0, true, "1;1.2", "Length of initial velocity vector.");
    moveDirection = Vector(t, "move_direction", true, "1,0,0", "Move direction.");
    moveAngleSpread = Range(t, "move_angle_spread", 0, true, "0", "Spread angle for random move angle cone.");
    moveAngleZ = Range(t, "move_angle_z", 0, true, "0", "Rotation around z axis (yaw).");
    moveAngleY = Range(t, "move_angle_y", 0, true, "0", "Rotation around y axis (pitch).");
    moveAngleX = Range(t, "move_angle_x", 0, true, "0", "Rotation around x axis (roll).");
    dampeningFactor =
        Range(t, "dampening_factor", 0, true, "1",
              "Particle dampening factor affects particle linear velocity over time. Value 1.0 has no "
              "effect. Value 0 will stop movement instantly.");
    restitutionCoefficient =
        Range(t, "restitution_coefficient", 0, true, "0.5",
              "Particle coefficient of restitution determines how much the particle bounces "
              "when it hits surface. 0 = no bounce, 1 = maximum bounce.");
    gravityMultiplier = Range(t, "gravity_multiplier", 0, true, "1",
                              "The higher the gravity multiplier, the more gravity affects this particle.");
    alphaCurve = Declare(t,
                         new ParticleEffectParameterFloatCurve("alpha_curve", "Alpha curve over time.",
                                                               kCurveFormat, 0, PEP_FLOAT_CURVE, true),
                         nullptr);
    // The key is put straight into the curve instead of being parsed, and a single key of value 1
    // at time 0 serves as the default. A new curve parameter needs the same step if it is to start
    // with a value.
    alphaCurve->curve.AddKey(0, 1);
    // Only the alpha curve is given a maximum here; the scale curve keeps whatever limit its
    // constructor sets, so scales above 1 are not ruled out at this point.
    alphaCurve->max_value = 1;
    scaleCurve = Declare(t,
                         new ParticleEffectParameterFloatCurve("scale_curve", "Scale curve over time.",
                                                               kCurveFormat, 0, PEP_FLOAT_CURVE, true),
                         nullptr);
    scaleCurve->curve.AddKey(0, 1);
    // Neither required nor given a starting key, unlike the alpha and scale curves, so code
    // reading this curve has to expect that no color was specified.
    colorCurve = Declare(t,
                         new ParticleEffectParameterVector3Curve("color_curve", "Color curve over time.",
                                                                 "time,x,y,z;time,x,y,z;...", 0,
                                                                 PEP_VECTOR3_CURVE, false),
                         nullptr);
    alphaMultiplier = Range(t, "alpha_multiplier", 0, true, "1", "Alpha multiplier.");
    scaleMultiplier = Range(t, "scale_multiplier", 0, true, "1", "Scale multiplier.");
    velocityBasedRotation =
        Bool(t, "velocity_based_rotation", 0,
             "Particle initial rotation angle is set based on velocity. Other rotations also "
             "have effect.");
    // The default is one vector although the format describes two: a range parameter also takes a
    // single value, as the float ranges do.
    rotationAngles = Declare(
        t,
        new ParticleEffectParameterVector3Range("rotation_angles", "Rotation around x, y, and z axis.",
                                                kVectorRangeFormat, 0, PEP_VECTOR3_RANGE, true),
        "0,0,0");
    angularVelocity =
        Declare(t,
                new ParticleEffectParameterVector3Range(
                    "angular_velocity", "Angular velocity for rotations around x, y, and z axis.",
                    kVectorRangeFormat, 0, PEP_VECTOR3_RANGE, true),
                "0,0,0");
    randomizeAngularVelocitySign =
        Bool(t, "randomize_angular_velocity_sign", 0,
             "Randomizes angular velocity sign by multiplying angular velocity of 50% of "
             "particles -1.");
    sounds =
        List(t, "sounds", 0, PEP_SOUNDS, false, "filename;...", "Sound to be played when effect is spawned.");
    soundFrequency = Range(t, "sound_frequency", 0, false, "1", "Sound frequency multiplier.");
    soundVolume = Range(t, "sound_volume", 0, false, "1", "Sound volume multiplier.");
    effectOnDeath = Effect(t, "effect_on_death", "Effect to be spawned on particle death.");
    effectOnCollision = Effect(t, "effect_on_collision", "Effect to be spawned on collisions.");
    effectEmitted = Effect(t, "effect_emitted", "Effect to be emitted on either distance or time intervals.");
    effectEmitDistanceInterval = Range(t, "effect_emit_distance_interval", 0, false, "0",
                                       "The distance particle travels between effect_emitted emits.");
    effectEmitTimeInterval = Range(t, "effect_emit_time_interval", 0, false, "0",
                                   "The time between effect_emitted emits in seconds.");
}

// Exact, case-sensitive comparison in table order. A null name gives null, so Load can pass on a
// missing key and have it reported as unknown.
ParticleEffectParameter* ParticleEffectComponent::GetParameterByName(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (ParticleEffectParameter* p : parameters)
    {
        if (strcmp(p->name, name) == 0)
        {
            return p;
        }
    }
    return nullptr;
}

// Builds "class, bitmaps, line_length, ..." so that the message about an unknown key can show what
// would have been accepted.
String ParticleEffectComponent::GetParameterNameList() const
{
    String out;
    for (int i = 0; i < parameters.count; ++i)
    {
        if (i)
        {
            out.Append(", ");
        }
        out.Append(parameters[i]->name);
    }
    return out;
}

// Parses each value of the node into the parameter of the same name, over the defaults from the
// constructor. Parameters the node leaves out keep their defaults, and an unknown key is reported
// and skipped without stopping the rest. With a null node only the checks at the end run.
void ParticleEffectComponent::Load(const DMDatabase* database, const DMNode* node)
{
    // Two steps, because either the database or its name can be null and the messages below print
    // the name with "%s".
    const char* fileName = database ? database->GetName() : "";
    fileName = fileName ? fileName : "";
    if (node != nullptr)
    {
        for (int i = 0; i < node->GetNumberOfValues(); ++i)
        {
            const char* key = node->GetValueKeyByIndex(i);
            ParticleEffectParameter* p = GetParameterByName(key);
            if (p)
            {
                p->Parse(node->GetValueByIndex(i));
            }
            else
            {
                ParticleReport(
                    1, "Unknown parameter '%s' in effect '%s'. Parameter can be one of the following: '%s'.",
                    key ? key : "", fileName, GetParameterNameList().CStr());
            }
        }
    }
    // Checked after the loop, when the file's own value is in place. The component is kept and
    // only its blend mode is replaced, so the effect still loads.
    if (blendMode->value == 0)
    {
        ParticleDeveloperPrint("Particle Effect '%s' has blend_mode NULL!", fileName);
        blendMode->value = 2;
    }
    // Has to wait until all values are parsed, since text and localize_text can come in either
    // order in the file. Every text entry is passed on, not just the first.
    if (localizeText->value)
    {
        for (const ParticleEffectParameterList::Entry& e : text->entries)
        {
            ParticleTranslate(e.name.CStr());
        }
    }
}

// Writes only what was explicitly set, so a parameter left at its default stays out of the file
// and follows the table if that default changes. A derived component writes nothing, as its values
// are rebuilt from the DEFAULT level.
void ParticleEffectComponent::Save(DMNode* node) const
{
    if (is_derived || node == nullptr)
    {
        return;
    }
    for (const ParticleEffectParameter* p : parameters)
    {
        if (!p->is_set)
        {
            continue;
        }
        String value = p->ToString();
        // A parameter whose text comes out empty is left out rather than stored as a key without a
        // value.
        if (!value.IsEmpty())
        {
            node->SetValue(p->name, value.CStr());
        }
    }
}

// Writes the parameter table as aligned text columns, replacing any earlier file. Returns false if
// the file cannot be opened.
bool ParticleEffectComponent::WriteHelpFile(const char* path) const
{
    FILE* file = nullptr;
    String folder(path);
    int slash = folder.Length() - 1;
    // Finds the last slash. "docs/help/p.txt" stops at index 9 and gives the folder "docs/help";
    // "p.txt" runs down to 0, which means no folder to create.
    while (slash > 0 && folder[slash] != '/')
    {
        --slash;
    }
    // Its folder first ("scheme://" alone needs none).
    if (slash > 0 && folder[slash - 1] != '/')
    {
        CV_File_CreateDirectory(folder.Substring(0, slash).CStr());
    }
    // fopen knows nothing of the engine's path schemes, so it needs the native form, while the
    // directory call above takes the path as given.
    String native = CV_ConvertStaticPathToNativeOSPath(path);
    file = fopen(native.CStr(), "w");
    if (file == nullptr)
    {
        return false;
    }
    fprintf(file, "(This is autogenerated particle system help file.)\n\n");
    // Widest name, format and description. They must be complete before the first call of the line
    // lambda, which captures them by reference.
    size_t n = 0, f = 0, d = 0;
    for (const ParticleEffectParameter* p : parameters)
    {
        n = strlen(p->name) > n ? strlen(p->name) : n;
        f = strlen(p->format) > f ? strlen(p->format) : f;
        d = strlen(p->description) > d ? strlen(p->description) : d;
    }
    auto line = [&](const char* a, const char* b, const char* c)
    {
        char buffer[512];
        memset(buffer, 0, sizeof(buffer));
        // Spaces fill the gaps between columns; the zeros after them end the string. The third
        // column has to start within these 128 bytes, or a zero in the gap would end the line
        // early. With the present table the widest name has 31 characters and the widest format
        // 82, so it starts at 117.
        memset(buffer, ' ', 128);
        const char* texts[3] = {a, b, c};
        // Two blanks separate neighbouring columns, so the third starts at n + 2 + f + 2. With
        // widths 31 and 82 the columns begin at 0, 33 and 117.
        size_t columns[3] = {0, n + 2, n + f + 4};
        for (int i = 0; i < 3; ++i)
        {
            size_t length = strlen(texts[i]);
            // Keep the last byte a terminator however long the texts are.
            if (columns[i] < sizeof(buffer) - 1)
            {
                // With a column starting at 117 this leaves 512 - 1 - 117 = 394 bytes, and a
                // longer description is cut there.
                size_t room = sizeof(buffer) - 1 - columns[i];
                memcpy(buffer + columns[i], texts[i], length < room ? length : room);
            }
        }
        fprintf(file, "%s\n", buffer);
    };
    line("Parameter", "Format", "Desc");
    // As long as the widest possible row: the third column begins at n + f + 4 and its longest
    // text adds d.
    for (size_t i = 0; i < n + f + d + 4; ++i)
    {
        fputc('-', file);
    }
    fputc('\n', file);
    for (const ParticleEffectParameter* p : parameters)
    {
        line(p->name, p->format, p->description);
    }
    fclose(file);
    return true;
}
