// Registration of the stage script API: its ten constants and 83 functions in the order the console lists
// them, with their documentation texts.
#include "ScriptSupport.h"
#include "StageScriptNatives.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"

namespace
{
// One row of kConstants. RegisterStageScriptAPI passes the three fields to AddConstant in this
// order. Rows are filled by position, and name and help have the same type, so swapping those two
// in a row, or reordering the fields here without changing the rows, still compiles and registers
// the constant under its help text.
struct StageScriptConstant
{
    // The identifier that scripts write. It is a string literal, which lives as long as the
    // program, so the pointer stays good after registration has returned.
    const char* name;
    // A fixed 64-bit type, so the width does not depend on how Squirrel's own integer is
    // configured. A literal in a row that doesn't fit is refused by the compiler, because brace
    // initialisation does not allow narrowing.
    int64_t value;
    const char* help;
};

// One row of kFunctions, tying a script name to its native and its texts. Four of the five fields
// are strings filled by position, so the compiler can't notice two of them changing places. A
// forgotten comma is just as quiet: neighbouring literals join into one, the later texts move up a
// field and help is left null, because a row may have fewer values than the struct has fields.
struct StageScriptFunction
{
    // The name scripts call. It is tied to the native only by standing in the same row, so
    // renaming the C++ function leaves scripts working, while changing this text breaks the
    // scripts that use the old name.
    const char* name;
    // A plain function pointer that takes the VM and returns how many values it pushed: 0 gives
    // the script null, 1 gives it the top of the stack, and a negative number is Squirrel's sign
    // for an error. All natives share this type, so a row that names the wrong one, say
    // StageObject_GetStagePosition in place of StageObject_GetPosition, compiles and shows up only
    // when a script runs.
    SQFUNCTION function;
    // Describes the result in the script's terms, such as so_handle or array[x,y,z]. The native
    // itself decides what is pushed, so a change there has to be copied here by hand.
    const char* returnType;
    // Lists the arguments in call order, which is also their order on the Squirrel stack. For
    // StageObject_SetPosition the handle is at index 2 and x, y and z are at 3 to 5, after "this"
    // at 1. Natives that count from the top rely on the number of arguments as well:
    // Stage_SendStageObjectCommand finds its handle at -3 only when exactly the three listed here
    // are passed. Adding or moving an argument means changing the native's indexes and this text
    // together.
    const char* parameters;
    // Text for script writers, so it should also say what a failed lookup or an out-of-range index
    // gives back, where the native handles that case.
    const char* help;
};

// Two separate number ranges share this table. The STAGE_OBJECT_TYPE values are what scripts
// compare with the result of StageObject_GetType, which pushes the object's kind unchanged, so
// they must stay equal to the engine's kind numbers. The LIGHT_TYPE values are meant for
// Stage_CreateLight. The ranges overlap: 1 is both a light object and a point light, and 3 is both
// an actor and a spot light, so a constant from the wrong group is still a valid number and
// nothing here would catch it.
const StageScriptConstant kConstants[] = {
    {"STAGE_OBJECT_TYPE_UNKNOWN", 0, "Stage object type Unknown. No object is set to this value."},
    {"STAGE_OBJECT_TYPE_LIGHT", 1, "Stage object type for Lights."},
    {"STAGE_OBJECT_TYPE_MARKER", 2, "Stage object type for Markers."},
    {"STAGE_OBJECT_TYPE_ACTOR", 3, "Stage object type for Actors."},
    {"STAGE_OBJECT_TYPE_SOUND_SOURCE", 4, "Stage object type for Sound Sources."},
    {"STAGE_OBJECT_TYPE_GROUND_DECAL", 5, "Stage object type for Ground Decals."},
    {"STAGE_OBJECT_TYPE_PARTICLE_EMITTER", 6, "Stage object type for Particle Emitters."},
    {"LIGHT_TYPE_POINT", 1, "Light type for point lights."},
    {"LIGHT_TYPE_DIRECTIONAL", 2, "Light type for directional lights."},
    {"LIGHT_TYPE_SPOT", 3, "Light type for spot lights."},
};

// Rows are registered from top to bottom, so a new row's place decides where it is listed. A
// native declared in the header can't be called by scripts through this registration until it has
// a row here. Long help texts are split over several literals that the compiler joins with nothing
// between them, so each part but the last has to end in its own space: "tapers of at " and
// "radius." become one phrase only because of that space.
const StageScriptFunction kFunctions[] = {
    {"Engine_GetKeyValue", stagenatives::Engine_GetKeyValue, "", "string key",
     "Returns value associated with string key or null."},
    {"Engine_SetKeyValue", stagenatives::Engine_SetKeyValue, "",
     "string key,<float/integer/boolean/string> value",
     "Sets stage object key value. If key-value was already set to a different type, value is not changed."},
    {"Stage_Create", stagenatives::Stage_Create, "", "integer x,integer y",
     "Initializes stage to given width and height (measured in cells)."},
    {"Stage_SetName", stagenatives::Stage_SetName, "", "string", "Sets the name of the stage."},
    {"Stage_GetCellSize", stagenatives::Stage_GetCellSize, "", "", "Returns size of one cell."},
    {"Stage_GetWidth", stagenatives::Stage_GetWidth, "", "", "Returns the width of the stage."},
    {"Stage_GetHeight", stagenatives::Stage_GetHeight, "", "", "Returns the height of the stage."},
    {"Stage_SetGroundTile", stagenatives::Stage_SetGroundTile, "",
     "int cell_x,int cell_y,ground_tile_type_handle type,float angle_degrees,float scale",
     "Sets ground tile at given cell coordinate to given rotated (in degrees) and scaled bitmap."},
    {"Stage_RemoveGroundTile", stagenatives::Stage_RemoveGroundTile, "", "int cell_x,int cell_y",
     "Removes ground tile at given cell coordinate."},
    {"Stage_SetGroundTileColor", stagenatives::Stage_SetGroundTileColor, "",
     "int cell_x,int cell_y,bitmap_handle bm,float r,float g,float b",
     "Sets ground tile at given cell coordinate to given r g b color."},
    {"Stage_GetGroundTileType", stagenatives::Stage_GetGroundTileType, "ground_tile_type_handle",
     "int cell_x,int cell_y", "Returns ground tile type at given cell coordinate or nul."},
    {"Stage_AdjustGroundHeightAtPosition", stagenatives::Stage_AdjustGroundHeightAtPosition, "",
     "float x,float y,float radius,float z_adjustment",
     "Adjusts ground z level at given point by given z adjustment. Adjustment is highest at center and "
     "tapers of at radius."},
    {"Stage_SetGroundHeightAtPosition", stagenatives::Stage_SetGroundHeightAtPosition, "",
     "float x,float y,float radius,float new_z",
     "Sets ground z level at given point to z adjustment. Adjustment is exact at center and tapers of at "
     "radius."},
    {"Stage_SetWallTileFromTileset", stagenatives::Stage_SetWallTileFromTileset, "",
     "int cell_x,int cell_y,string tileset_id",
     "Sets the wall tile at given cell to given tileset and adjusts the neighbor tiles accordingly."},
    {"Stage_AddWallTileFromActorType", stagenatives::Stage_AddWallTileFromActorType, "so_handle",
     "int cell_x,int cell_y,string actor_type",
     "Adds the wall tile at given cell to given actor type. Note: this doesn't remove the old wall in the "
     "position."},
    {"Stage_GetWallTileActorInTileset", stagenatives::Stage_GetWallTileActorInTileset, "so_handle",
     "int cell_x,int cell_y,string tileset_id",
     "Returns the actor belonging to given tileset in given cell. Returns 0 if no actor is found."},
    {"Stage_GetFirstWallTileActor", stagenatives::Stage_GetFirstWallTileActor, "so_handle",
     "int cell_x,int cell_y",
     "Returns the first wall tile actor in given cell. Returns 0 if no actor is found. Note that the cell "
     "may contain more wall tile actors."},
    {"Stage_PasteExternalStageToStage", stagenatives::Stage_PasteExternalStageToStage, "",
     "string stage_file_name,float x,float y,float angle_degrees",
     "Pastes given stage file to given x,y coordinate with given angle."},
    {"Stage_SetMusicTrack", stagenatives::Stage_SetMusicTrack, "", "string sound_file",
     "Sets stage music track from file in music/ folder."},
    {"Stage_SetStageScript", stagenatives::Stage_SetStageScript, "", "string script",
     "Sets stage script. Scripts are located at scripts/stage-scripts folder."},
    {"Stage_CreateActor", stagenatives::Stage_CreateActor, "so_handle",
     "string actor_type,float x,float y,float z",
     "Creates actor of given type (filename) to given xyz position."},
    {"Stage_CreateMarker", stagenatives::Stage_CreateMarker, "so_handle", "string id,float x,float y,float z",
     "Creates marker with given id to given xyz coordinate."},
    {"Stage_CreateSoundSource", stagenatives::Stage_CreateSoundSource, "so_handle",
     "string sound_file,float x,float y,float z",
     "Creates new sound source to given position with default parameters (looping=true, radius=256)."},
    {"Stage_CreateLight", stagenatives::Stage_CreateLight, "so_handle",
     "LIGHT_TYPE_* type,float x,float y,float z",
     "Creates light of given type at given position. Light type can be one of the LIGHT_TYPE_* constants "
     "such as LIGHT_TYPE_POINT."},
    {"Stage_CreateDecalOnGround", stagenatives::Stage_CreateDecalOnGround, "so_handle",
     "string decal_bitmap_filename,float x,float y,float angle_in_degrees,float scale",
     "Creates decal from bitmap to given xy position on ground with given angle (in degrees) and scale."},
    {"Stage_CreateTextDecalOnGround", stagenatives::Stage_CreateTextDecalOnGround, "so_handle",
     "string font_name, string text, float x,float y,float angle_in_degrees,float scale",
     "Creates decal with given text to given xy position on ground with given angle (in degrees) and scale."},
    {"Stage_CreateParticleEmitter", stagenatives::Stage_CreateParticleEmitter, "so_handle",
     "string effect_filename,float x,float y,float z,float emit_interval_seconds",
     "Creates particle emitter from given effect to xyz position emitting with given intervals."},
    {"Stage_DeleteStageObject", stagenatives::Stage_DeleteStageObject, "", "so_handle handle",
     "Deletes stage object with given handle."},
    {"Stage_QueryStageObjectsInsideRectangle", stagenatives::Stage_QueryStageObjectsInsideRectangle,
     "array[so_handle,...]", "float center_x,float center_y,float width,float height",
     "Returns an array of all stage objects having root position inside given rectangle."},
    {"Stage_QueryStageObjectsInRadius", stagenatives::Stage_QueryStageObjectsInRadius, "array[so_handle,...]",
     "float center_x,float center_y,float radius",
     "Returns an array of all stage objects having root position with distance from given xy position less "
     "or equal than given radius."},
    {"Stage_SpawnEffect", stagenatives::Stage_SpawnEffect, "",
     "string effect,float x,float y,float z,float angle_z_degrees",
     "Spawns given particle effect at given xyz position and angle (in degrees)."},
    {"Stage_IsStageEditorOpen", stagenatives::Stage_IsStageEditorOpen, "boolean", "",
     "Returns true if stage editor is open."},
    {"Stage_SetAmbientLight", stagenatives::Stage_SetAmbientLight, "", "float r,float g,float b",
     "Sets ambient light r g b value."},
    {"Stage_GetKeyValue", stagenatives::Stage_GetKeyValue, "", "string key",
     "Returns value associated with string key or null."},
    {"Stage_SetKeyValue", stagenatives::Stage_SetKeyValue, "",
     "string key,<float/integer/boolean/string> value",
     "Sets stage key value. If key-value was already set to a different type, value is not changed."},
    {"Stage_SendStageObjectCommand", stagenatives::Stage_SendStageObjectCommand, "",
     "so_handle stage_object_index, string param, string command",
     "Sends Command with string parameter to stage object."},
    {"GroundTileType_GetTypeById", stagenatives::GroundTileType_GetTypeById, "ground_tile_type_handle",
     "string id", "Returns handle for the ground tile type with id or null if no type is found."},
    {"GroundTileType_GetSpanX", stagenatives::GroundTileType_GetSpanX, "", "ground_tile_type_handle handle",
     "Returns ground tile span x (the number of 1x1 tile widths the tile takes)."},
    {"GroundTileType_GetSpanY", stagenatives::GroundTileType_GetSpanY, "", "ground_tile_type_handle handle",
     "Returns ground tile span y (the number of 1x1 tile heights the tile takes)."},
    {"Light_SetRadius", stagenatives::Light_SetRadius, "", "so_handle light_handle,float radius",
     "Sets light radius."},
    {"Light_SetColor", stagenatives::Light_SetColor, "", "so_handle light_handle,float r,float g,float b",
     "Sets light rgb color."},
    {"Light_SetDirection", stagenatives::Light_SetDirection, "",
     "so_handle light_handle,float x,float y,float z", "Sets light direction vector."},
    {"Light_SetShadows", stagenatives::Light_SetShadows, "", "so_handle light_handle,boolean shadows",
     "Sets whether light casts shadows or not."},
    {"Light_SetHilight", stagenatives::Light_SetHilight, "", "so_handle light_handle,boolean hilight",
     "Sets whether light draws a hilight or not."},
    {"StageObject_IsValid", stagenatives::StageObject_IsValid, "boolean", "so_handle handle",
     "Returns true if given stage object handle is valid allocated object."},
    {"StageObject_GetType", stagenatives::StageObject_GetType, "STAGE_OBJECT_TYPE_*", "so_handle handle",
     "Returns type of the given stage object."},
    {"StageObject_SetId", stagenatives::StageObject_SetId, "", "so_handle handle,string new_id",
     "Sets stage object id"},
    {"StageObject_SetParent", stagenatives::StageObject_SetParent, "",
     "so_handle handle,so_handle new_parent_handle",
     "Sets stage object parent. Transforms (position, rotation, scale) remain unaffected."},
    {"StageObject_GetParent", stagenatives::StageObject_GetParent, "so_handle", "so_handle handle",
     "Returns parent object handle or null if object has no parent."},
    {"StageObject_GetNumberOfChildren", stagenatives::StageObject_GetNumberOfChildren, "integer",
     "so_handle handle", "Returns number of children the stage object has."},
    {"StageObject_GetChildByIndex", stagenatives::StageObject_GetChildByIndex, "so_handle",
     "so_handle so_handle, integer index",
     "Returns child stage object handle by child index or null if index is out of bounds."},
    {"StageObject_SetScale", stagenatives::StageObject_SetScale, "", "so_handle handle,float scale",
     "Sets stage object scale."},
    {"StageObject_GetScale", stagenatives::StageObject_GetScale, "", "so_handle handle",
     "Gets stage object scale."},
    {"StageObject_SetAngle", stagenatives::StageObject_SetAngle, "", "so_handle handle,float angle_degrees",
     "Sets stage object angle around z axis."},
    {"StageObject_SetAngles", stagenatives::StageObject_SetAngles, "",
     "so_handle handle,float angle_x,float angle_y,float angle_z",
     "Sets stage object angle around x, y, and axis in degrees."},
    {"StageObject_GetAngle", stagenatives::StageObject_GetAngle, "float", "so_handle handle",
     "Returns the angle of the stage object om degrees."},
    {"StageObject_GetPosition", stagenatives::StageObject_GetPosition, "array[x,y,z]", "so_handle",
     "Returns the stage object xyz position as array with 3 floats."},
    {"StageObject_SetPosition", stagenatives::StageObject_SetPosition, "",
     "so_handle handle,float x,float y,float z", "Sets stage object xyz position."},
    {"StageObject_SetPositionByStackingOnTop", stagenatives::StageObject_SetPositionByStackingOnTop, "",
     "so_handle handle,float x,float y",
     "Sets stage object xy position. Z position is determined as the highest top down collision point at x y "
     "coordinate. This can be used to place objects on a table for example."},
    {"StageObject_GetStagePosition", stagenatives::StageObject_GetStagePosition, "array[x,y,z]", "so_handle",
     "Returns the stage object stage xyz position as array with 3 floats."},
    {"StageObject_GetById", stagenatives::StageObject_GetById, "so_handle", "string id",
     "Returns stage object with given id or 0 if no object has the id."},
    {"StageObject_GetKeyValue", stagenatives::StageObject_GetKeyValue, "", "so_handle handle,string key",
     "Returns value associated with string key or null."},
    {"StageObject_SetKeyValue", stagenatives::StageObject_SetKeyValue, "",
     "so_handle handle,string key,<float/integer/boolean/string> value",
     "Sets stage object key value. If key-value was already set to a different type, value is not changed."},
    {"StageObject_SetKeyValueFloat", stagenatives::StageObject_SetKeyValueFloat, "",
     "so_handle handle,string key,float value",
     "Sets stage object key value float. If key-value was already set to a different type, value is not "
     "changed."},
    {"StageObject_SetKeyValueInteger", stagenatives::StageObject_SetKeyValueInteger, "",
     "so_handle handle,string key,integer value",
     "Sets stage object key value integer. If key-value was already set to a different type, value is not "
     "changed."},
    {"StageObject_SetKeyValueBoolean", stagenatives::StageObject_SetKeyValueBoolean, "",
     "so_handle handle,string key,boolean value",
     "Sets stage object key value boolean. If key-value was already set to a different type, value is not "
     "changed."},
    {"StageObject_SetKeyValueString", stagenatives::StageObject_SetKeyValueString, "",
     "so_handle handle,string key,string value",
     "Sets stage object key value string. If key-value was already set to a different type, value is not "
     "changed."},
    {"StageObject_SetKeyValueStageObjectReference", stagenatives::StageObject_SetKeyValueStageObjectReference,
     "", "so_handle handle,string key,so_handle value",
     "Sets stage object key value stage object reference. If key-value was already set to a different type, "
     "value is not changed."},
    {"StageObject_BoundsIntersectWithBox", stagenatives::StageObject_BoundsIntersectWithBox, "boolean",
     "so_handle handle,float center_x,float center_y,float center_z,float size_x,float size_y,float size_z",
     "Returns true if given stage object bounds overlaps with given box."},
    {"Marker_SetRadius", stagenatives::Marker_SetRadius, "", "so_handle handle,float radius",
     "Sets marker radius."},
    {"SoundSource_SetSound", stagenatives::SoundSource_SetSound, "", "so_handle handle,string sound_file",
     "Sets sound source sound file. The old sound is stopped with fading and new sound will start "
     "immediately if the listener is in radius."},
    {"SoundSource_SetRadius", stagenatives::SoundSource_SetRadius, "", "so_handle handle,float radius",
     "Sets sound source radius."},
    {"SoundSource_SetLooping", stagenatives::SoundSource_SetLooping, "", "so_handle handle,boolean looping",
     "Sets sound source looping on/off."},
    {"Actor_GetActorType", stagenatives::Actor_GetActorType, "string", "so_handle actor",
     "Returns actor type of the given actor."},
    {"Actor_SetTargetAngle", stagenatives::Actor_SetTargetAngle, "", "so_handle actor,float angle_degrees",
     "Sets the actor target angle defined in degrees. Target angle usually defines the torso angle."},
    {"Actor_GetTargetAngle", stagenatives::Actor_GetTargetAngle, "float", "so_handle actor",
     "Returns actor target (angle in degrees) or nil if actor handle is not valid."},
    {"Decal_SetColor", stagenatives::Decal_SetColor, "", "so_handle decal,float r,float g,float b, float a",
     "Sets decal color to given rgba value."},
    {"ActorType_GetNumberOfActorTypes", stagenatives::ActorType_GetNumberOfActorTypes, "integer", "",
     "Returns the total number of actor types."},
    {"ActorType_GetActorTypeIdByIndex", stagenatives::ActorType_GetActorTypeIdByIndex, "string",
     "integer index", "Returns actor type in given index or nil if index out of bounds."},
    {"ActorType_GetBoundingCircleRadius", stagenatives::ActorType_GetBoundingCircleRadius, "float",
     "string actor_type", "Returns actor type circle radius (xy plane bounding circle)."},
    {"ActorType_GetBoundingBoxDimensions", stagenatives::ActorType_GetBoundingBoxDimensions, "array[x,y,z]",
     "string actor_type", "Returns actor type bounding box dimensions as array."},
    {"ActorType_GetBoundingBoxCenterOffset", stagenatives::ActorType_GetBoundingBoxCenterOffset,
     "array[x,y,z]", "string actor_type", "Returns actor type bounding box center offset as array."},
    {"ActorType_BelongsToTilesetCategory", stagenatives::ActorType_BelongsToTilesetCategory, "boolean",
     "string actor_type, string tileset_category", "Returns true if actor type belongs to tileset category."},
};
} // namespace

// Hands both tables to the manager in one batch, constants first and then functions. Nothing is
// called here: the natives' addresses are only passed on, to run later when a script uses them.
// The function keeps no record of having run, so a second call would send every row to the manager
// again.
void RegisterStageScriptAPI(SquirrelManager* manager)
{
    // Tested before the batch is opened, so this early return leaves no ScriptBeginSynchronize
    // without its end.
    if (manager == nullptr)
    {
        return;
    }
    // Opens the batch that ScriptEndSynchronize closes. No guard object pairs the two, so a return
    // added between them would have to call the end function itself.
    ScriptBeginSynchronize();
    // The loop takes its length from the array, so a new row needs no count changed anywhere. The
    // reference avoids copying each row.
    for (const StageScriptConstant& constant : kConstants)
    {
        manager->AddConstant(constant.name, constant.value, constant.help);
    }
    // Runs inside the same batch as the constants, so both tables are complete before the batch is
    // closed.
    for (const StageScriptFunction& function : kFunctions)
    {
        // The arguments follow the order of the struct's fields. The last three are all strings,
        // so if RegisterFunction's parameters were reordered, this call would still compile and
        // put the texts in the wrong places.
        manager->RegisterFunction(function.name, function.function, function.returnType, function.parameters,
                                  function.help);
    }
    // Reached on every normal path after the begin call, since neither loop has a break or a
    // return. It has to stay after both loops, or the later rows would be registered outside the
    // batch.
    ScriptEndSynchronize();
}
