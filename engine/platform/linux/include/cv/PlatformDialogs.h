// The desktop's answers to the developer tools' dialogs and mouse look: a file or text dialog shown by a
// dialog program of the desktop (zenity, else kdialog), and the mouse movement since the last reading.
#pragma once

#include "cv/String.h"

// Serves "OpenFileDialog", "SaveFileDialog", "EditValue: <title>" and "EditValueMultiline: <title>";
// "DialogsAvailable" ("1" when a dialog can be shown, else null, so that a tool offers its own picker in
// place of a dialog that would answer nothing); and "GetNativeOSPath" (the native path of an engine path
// inside its scheme root, else null). handled is set false for other names. The answer (null when cancelled
// or no dialog can be shown) stays valid until the next dialog.
const char* CVI_PlatformDialogExtension(const char* name, const char* parameter, bool* handled);

// The relative mouse movement since the last call, in pixels, into the inputs 508 (x) and 509 (y, down
// positive); zeros without a window.
void CVI_PlatformReadMouseDelta();

// The file-type patterns read from a description ("Actor (*.xml)" -> "*.xml"), separated by spaces; empty
// when it names none.
String CVI_PlatformDialogPatterns(const char* description);

// Dialogs are shown only while the game runs with a window. Tests: -1 follows the run (default), 0 takes
// the run as having a window, 1 as headless.
void CVI_PlatformOverrideDialogHeadless(int mode);

// Most bytes of an answer kept; the rest is dropped.
constexpr int kCVPlatformDialogAnswerCap = 64 * 1024;
