// The player's own files (profiles, settings, achievements, cloud data, scores, the mods list): one rule for
// all of them when one cannot be used, and the notices of saves that fail.
//
// A file that is there but cannot be read or parsed is renamed aside as "<file>.damaged-<date>" before
// anything is written in its place; a file the game may not read (permission) is left as it is and never
// written over in this run. Every case is one warning that names the file and says what became of it.
#pragma once

#include <cstdint>

#include "cv/String.h"

enum cv_user_file_state_t
{
    CV_USER_FILE_ABSENT = 0,   // nothing there: the game starts it anew
    CV_USER_FILE_READABLE = 1, // a file the game may read
    CV_USER_FILE_UNUSABLE = 2, // it was there but cannot be used; already reported and dealt with
};

// Before a user file is read: a folder in its place is renamed aside, a file the game may not read is kept
// from being written over; both are reported under the kind's name ("Achievements file"), with then as below.
// The date of an aside name is that of seconds since 1970 (the engine's clock when negative).
int CV_File_CheckUserFile(const char* path, const char* kind, const char* then = nullptr, int64_t seconds = -1);

// A user file that was read but could not be parsed: renamed aside and reported as "<kind> '<path>' <cause>;
// it is kept as '<aside>'<then>." (then: what the game does next, " and a new one is started" when null).
// False when it could not be moved: it then stays as it is and is not written over in this run.
bool CV_File_SetUserFileAside(const char* path, const char* kind, const char* cause, const char* then,
                              String* keptAs, int64_t seconds = -1);

// True when the file is kept from being written over in this run (the game may not read it).
bool CV_File_IsUserFileProtected(const char* path);

// The next on-screen notice for the player, once per cause; false when there is none waiting. Progress that
// cannot be saved is "Progress cannot be saved: <reason> (<folder>)"; a file of a kind told to the player
// (below) that was set aside or left unread is named with its native path and what became of it.
bool CV_File_TakePlayerNotice(String* text);

// Files of this kind ("Profile file") that cannot be used are told to the player on screen too, not only in
// the log: losing them matters to a player.
void CV_File_TellPlayerOfKind(const char* kind);

// ---------------------------------------------------------------------------------------------------------
// Engine side.

// The file systems' report of a write of player data: error 0 for a success.
void CVI_NoteUserWrite(int scheme_index, const char* native_path, int error);
// Native paths kept from being written over.
bool CVI_IsNativeFileProtected(const char* native_path);
// Removes the unfinished replacements ("<file>.tmp~<pid>-<n>") that runs no longer alive left in the user
// folders.
void CVI_RemoveStaleTemporaryFiles();
// Forgets the protected files and the notices (engine shutdown, tests).
void CVI_ResetUserFiles();
