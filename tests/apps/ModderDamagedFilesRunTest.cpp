// A mod file that cannot be read (a modder's text edit left half done) is never written over by a tool's Save:
// each editor names the file and the line, keeps it as it is, and replaces it only when asked to, keeping
// the damaged copy beside it.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "cv/File.h"

using programtest::ProgramRun;
using programtest::ReadEngineFile;
using programtest::ScriptedRun;
using programtest::TopPopupText;
using programtest::WriteEngineFile;

namespace
{
const char* const kMod = "docs://Emberline Mods/my-mod/";

// The shipped file with a stray "<" after the first attribute past its third line, as a half-done edit by
// hand leaves it; `line` gets the line of the damage.
std::string Damaged(const std::string& relative, int* line)
{
    std::string text = ReadEngineFile("res://data/" + relative);
    size_t at = 0;
    for (int n = 0; n < 3 && at != std::string::npos; ++n)
    {
        at = text.find('\n', at + 1);
    }
    at = at != std::string::npos ? text.find("=\"", at) : at;
    at = at != std::string::npos ? text.find('"', at + 2) : at;
    if (at == std::string::npos)
    {
        return "<broken";
    }
    *line = 1 + (int)std::count(text.begin(), text.begin() + (long)at, '\n');
    return text.insert(at + 1, " <broken");
}

// The names of the files in the mod's folder of `relative` that begin with its name and ".damaged-".
std::vector<std::string> KeptAside(const std::string& relative)
{
    std::string native = CV_ConvertStaticPathToNativeOSPath((kMod + relative).c_str()).CStr();
    std::string folder = native.substr(0, native.rfind('/'));
    std::string prefix = native.substr(native.rfind('/') + 1) + ".damaged-";
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            {
                names.push_back(folder + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

std::string ReadNative(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct DamagedFileSeen
{
    char failed[256] = {};
    char question[1024] = {};
    char warnedOnOpen[1024] = {};
    int damagedLine = 0;
    int keptAsItWas = 0;
    int asideCount = 0;
    int asideHoldsTheDamagedText = 0;
    int replacedFileReads = 0;
};

struct EditorCase
{
    const char* name;
    // The file in the mod, relative to its folder.
    const char* file;
    // From the main menu with the mod applied, into the editor showing the shipped file.
    std::function<void(ProgramRun&, ScriptedRun&)> open;
    // The editor's Save, by its button or key.
    std::function<void(ProgramRun&, ScriptedRun&)> save;
    // The editor on top again after a popup's answer.
    const char* editorScreen;
    // The editor asks whether to replace the file (one that only refuses leaves it as it is).
    bool asksToReplace;
    // The XML reader's message names the line.
    bool namesTheLine;
    // The editor reads the file again on its Reload button, and says at once that it cannot be read.
    const char* reload;
};

void ControlKey(ProgramRun& run, ScriptedRun& script, SDL_Keycode key)
{
    script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
    script.Key(key);
    script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
    script.Wait(5);
}

const EditorCase kEditors[] = {
    {"actor type", "actors/monsters/crab.xml",
     [](ProgramRun&, ScriptedRun& script)
     {
         script.Click("Editors");
         script.WaitTop("Editors");
         script.Click("ActorTypeEditor");
         script.WaitTop("ActorTypeEditor");
         script.Click("SelectActorType");
         script.PickFile("monsters/crab.xml", "ActorTypeEditor");
     },
     [](ProgramRun&, ScriptedRun& script) { script.Click("SaveActorType"); }, "ActorTypeEditor", true, true,
     "ReloadActorType"},
    {"particle effect", "effects/explosion.xml",
     [](ProgramRun&, ScriptedRun& script) { script.OpenEffectInTheParticleEditor("explosion.xml"); },
     [](ProgramRun&, ScriptedRun& script) { script.Click("SaveEffect"); }, "ParticleEffectEditor", true, true,
     nullptr},
    {"stage", "stages/moss-gate.xml",
     [](ProgramRun&, ScriptedRun& script)
     {
         script.OpenStageFromEditorsMenu("moss-gate");
         script.Click("TogglePanel");
         script.Click("Tab_StageSettings");
     },
     [](ProgramRun&, ScriptedRun& script) { script.Click("Save"); }, "StageEditor", true, true, nullptr},
    {"model", "models/characters/quillon.model",
     [](ProgramRun&, ScriptedRun& script)
     {
         script.Click("Editors");
         script.WaitTop("Editors");
         script.Click("ModelViewer");
         script.WaitTop("ModelViewer");
         script.Click("LoadModel");
         script.PickFile("quillon.model", "ModelViewer");
         script.Click("Tab_File");
     },
     [](ProgramRun&, ScriptedRun& script) { script.Click("SaveModel"); }, "ModelViewer", true, false, nullptr},
    {"UI", "ui/MainMenu.xml", [](ProgramRun& run, ScriptedRun& script) { ControlKey(run, script, SDLK_e); },
     // S, then the UI editor closed: the popup takes the pointer.
     [](ProgramRun& run, ScriptedRun& script)
     {
         script.Key(SDLK_s);
         script.Wait(5);
         ControlKey(run, script, SDLK_e);
     },
     "MainMenu", false, true, nullptr},
};

void SaveOverADamagedFile(const EditorCase& editor, DamagedFileSeen* seen)
{
    ProgramRun run({"--developer"});
    ScriptedRun script(run);
    script.ReachMainMenu();
    script.MakeAndApplyANewMod();
    editor.open(run, script);
    const std::string path = std::string(kMod) + editor.file;
    std::string damaged;
    script.Do("the mod's copy damaged by hand",
              [&]
              {
                  damaged = strstr(editor.file, ".model") != nullptr ? "not a model" : Damaged(editor.file, &seen->damagedLine);
                  return WriteEngineFile(path, damaged);
              });
    if (editor.reload != nullptr)
    {
        script.Click(editor.reload);
        script.WaitTop("PopupMessage");
        script.Do("the warning",
                  [&]
                  {
                      snprintf(seen->warnedOnOpen, sizeof(seen->warnedOnOpen), "%s", TopPopupText().c_str());
                      return true;
                  });
        script.ClickText("OK");
        script.WaitTop(editor.editorScreen);
    }
    editor.save(run, script);
    script.WaitTop("PopupMessage");
    script.Do("the question",
              [&]
              {
                  snprintf(seen->question, sizeof(seen->question), "%s", TopPopupText().c_str());
                  return true;
              });
    script.ClickText(editor.asksToReplace ? "Keep File" : "OK");
    script.WaitTop(editor.editorScreen);
    script.Do("the file after Keep File",
              [&]
              {
                  seen->keptAsItWas = ReadEngineFile(path) == damaged && KeptAside(editor.file).empty();
                  return true;
              });
    if (editor.asksToReplace)
    {
        editor.save(run, script);
        script.WaitTop("PopupMessage");
        script.ClickText("Replace It");
        script.Do("the file after Replace It",
                  [&]
                  {
                      std::vector<std::string> aside = KeptAside(editor.file);
                      if (aside.empty())
                      {
                          return false;
                      }
                      seen->asideCount = (int)aside.size();
                      seen->asideHoldsTheDamagedText = aside.size() == 1 && ReadNative(aside[0]) == damaged;
                      std::string now = ReadEngineFile(path);
                      seen->replacedFileReads = !now.empty() && now != damaged;
                      return true;
                  });
    }
    run.Run(std::ref(script), 30000);
    snprintf(seen->failed, sizeof(seen->failed), "%s", script.Finished() ? "" : script.failed.c_str());
}
} // namespace

TEST(ModderDamagedFiles, NoEditorWritesOverAFileItCannotReadWithoutBeingToldTo)
{
    for (const EditorCase& editor : kEditors)
    {
        SCOPED_TRACE(editor.name);
        DamagedFileSeen seen;
        ASSERT_TRUE(programtest::RunInChild<DamagedFileSeen>(
            [&editor](DamagedFileSeen* into) { SaveOverADamagedFile(editor, into); }, &seen));
        EXPECT_STREQ(seen.failed, "");
        const std::string question = seen.question;
        EXPECT_NE(question.find(std::string(kMod) + editor.file), std::string::npos) << question;
        EXPECT_NE(question.find("cannot be read"), std::string::npos) << question;
        if (editor.namesTheLine)
        {
            EXPECT_NE(question.find("around line "), std::string::npos) << question;
        }
        EXPECT_TRUE(seen.keptAsItWas);
        if (editor.reload != nullptr)
        {
            const std::string warning = seen.warnedOnOpen;
            EXPECT_NE(warning.find(std::string(kMod) + editor.file), std::string::npos) << warning;
            EXPECT_NE(warning.find("around line " + std::to_string(seen.damagedLine) + " "), std::string::npos)
                << warning;
        }
        if (editor.asksToReplace)
        {
            EXPECT_EQ(seen.asideCount, 1);
            EXPECT_TRUE(seen.asideHoldsTheDamagedText);
            EXPECT_TRUE(seen.replacedFileReads);
        }
    }
}
