// A file a tool is about to save over: one that lies there but cannot be read is never written over without
// the author's say, and what it held is kept beside it.
#pragma once

#include "cv/String.h"

// Reads the file at an engine path the way its tool would; true when it can be used.
typedef bool (*edited_file_reader_t)(const char* path);

// True when a file lies at `path` and cannot be read (by `reads`, or as an XML data file when null);
// `problem` then gets the reader's own words (with the line, for XML) or a plain "it cannot be read".
bool EditedFile_IsUnreadable(const char* path, String* problem, edited_file_reader_t reads = nullptr);

// The question a tool asks before such a save, naming the file and what is wrong with it; the answers are
// the two buttons below.
String EditedFile_ReplaceQuestion(const char* what, const char* path, const String& problem);
extern const char* const kEditedFileKeepButton;
extern const char* const kEditedFileReplaceButton;
// The buttons of that question, as a popup takes them.
extern const char* const kEditedFileButtons;
extern const char* const kEditedFileQuestionTitle;

// After the author chose to replace it: renames the unreadable file aside as "<file>.damaged-<date>" (said in
// the log and on screen) so that the save may write in its place. False, with the file left as it is, when it
// cannot be moved (the save must then not go ahead); `keptAs` gets the new name.
bool EditedFile_SetAside(const char* path, const String& problem, String* keptAs = nullptr);

// The first applied mod's folder ("docs://Emberline Mods/my-mod"), empty when no mod is searched.
String EditedFile_AppliedModFolder();
// Makes the folders an engine path needs, one level at a time below its scheme's root.
void EditedFile_CreateFoldersFor(const char* path);
