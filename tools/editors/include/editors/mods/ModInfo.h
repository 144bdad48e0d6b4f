// One mod's description, read from the "mod-info.xml" of its folder, with the publishing options; and the
// records of the user-generated-content service that the mods code reads and fills.
#pragma once

#include <cstdint>

#include "cv/String.h"

// A subscribed item of the user-generated-content service. The service owns it.
struct cv_ugc_item_t
{
    const char* id;     // item id
    const char* name;   // published title
    const char* folder; // local folder of the item's files
};

// A publish request. Texts are heap copies (null when empty); the caller owns and frees them.
struct cv_ugc_publish_desc_t
{
    char* id;
    char* title;
    char* description;
    char* tags;
    char* folder;
    char* source_folder;
    int32_t visibility; // 0 public, 1 friends only, 2 private
    int32_t subscribe_after_upload;
    int32_t reserved;
};

// The folder of the local mods, the file of their enable states, and the names inside a mod folder.
extern const char* const kModsFolder;
extern const char* const kActiveModsFile;
extern const char* const kModInfoFileName;

// Limits on what a mod folder hands us.
const int kModInfoMaxBytes = 64 * 1024;
const int kModFolderMaxLength = 240;

class ModInfo
{
  public:
    // A path of a "mod-info.xml": true when it has the array "INFO". A missing, oversized or unreadable file
    // leaves the record as it was.
    bool Read(const char* path);
    // The folder's "mod-info.xml" (one trailing "/" ignored).
    bool ReadFromFolder(const char* folderPath);
    // One line per failed rule; empty when valid.
    String Validate() const;
    bool IsValid() const { return Validate().IsEmpty(); }
    // A new request of this mod; free it with FreePublishDescription.
    cv_ugc_publish_desc_t* BuildPublishDescription() const;
    static void FreePublishDescription(cv_ugc_publish_desc_t* description);

    // MAJOR.MINOR.PATCH: two dots and digits only (empty parts pass).
    static bool IsThreePartVersion(const char* text);
    // A stage file inside the mod's folder: a relative ".xml" path with no way out of the folder.
    static bool IsSafeLaunchStage(const char* text);

    String id;
    String title;
    String author;
    String description;
    String tags;
    String mod_version;
    String required_mod_api_version = "1";
    String required_program_id;
    String folder;
    String source_folder;
    String launch_stage;
    bool is_local = false;
    int visibility = 2;
    int subscribe_after_upload = 1;
    cv_ugc_item_t* ugc_item = nullptr;
};
