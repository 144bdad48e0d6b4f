// The intro screen "QuillonGameIntro": letterboxed 16:9 scenes of images, texts, particle effects and
// sounds that timed events fade, move, rotate, colour, scale, sound and end, read from an intro file (an
// XML database: one array per scene, OBJECT and EVENT nodes). Holding a touch skips scene after scene;
// the back action ends the intro at once. At the end it leaves for its return target.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/String.h"
#include "cv/cv_api.h"
#include "framework/ProgramModule.h"
#include "framework/screens/Screen.h"

class DMDatabase;
class DMNode;
class ParticleEffect;
class UIParticlePool;

struct IntroObject
{
    String id;
    String text;
    cv_bitmap_t* bitmap = nullptr;
    ParticleEffect* effect = nullptr;
    cv_sound_channel_t channel = 0;
    cv_sound_t* sound = nullptr;
    cv_sound_t* music = nullptr;
    UIParticlePool* emitter = nullptr;
    int blendMode = 1;
    float x = 0.5f;
    float y = 0.5f;
    float scale = 1.0f;
    float volume = 1.0f;
    // Invisible until faded in.
    float alpha = 0.0f;
    float angle = 0.0f;
    Color color = {1.0f, 1.0f, 1.0f, 1.0f};
    float interval = 1000.0f;
};

enum IntroActionType
{
    INTRO_FADE_IN,
    INTRO_FADE_IN_OUT,
    INTRO_FADE_OUT,
    INTRO_END_SCENE,
    INTRO_END_SOUND,
    INTRO_PLAY,
    INTRO_MOVE,
    INTRO_ROTATE,
    INTRO_COLOR,
    INTRO_SCALE,
};

class IntroAction
{
  public:
    explicit IntroAction(IntroActionType actionType) : type(actionType) {}
    virtual ~IntroAction() = default;
    IntroAction(const IntroAction&) = delete;
    IntroAction& operator=(const IntroAction&) = delete;
    // Scene clock in milliseconds.
    virtual void Update(uint32_t clock) { (void)clock; }

    // The action's name in intro files; null for an unknown type.
    static const char* GetTypeName(int type);
    // A new action of the named type (null for an unknown name), its parameters from the node's values.
    static IntroAction* Create(const char* name, const DMNode* node, IntroObject* target);

    IntroActionType type;
    uint8_t needsTarget = 1;
    // Does not push the scene's time cursor by its duration.
    uint8_t parallel = 0;
    uint8_t active = 1;
    float duration = 0.0f;
    float start = 0.0f;
    IntroObject* target = nullptr;
    String id;
    String pushScreen;

  protected:
    // The progress at the clock: false before the start; the action ends once it reaches 1.
    bool Progress(uint32_t clock, float* progress);
};

struct IntroScene
{
    IntroScene() = default;
    ~IntroScene();
    IntroScene(const IntroScene&) = delete;
    IntroScene& operator=(const IntroScene&) = delete;

    String id;
    // Sorted by start time.
    Array<IntroAction*> actions;
    Array<IntroObject*> objects;
    uint32_t clock = 0;
    float alpha = 0.0f;
};

// Six or eight hexadecimal digits (red, green, blue, optional alpha); white for anything else.
Color Intro_ParseColor(const char* text);
// Plays a sound of the intro; the channel is kept for the stop at leave.
cv_sound_channel_t Intro_PlaySound(cv_sound_t* sound, float volume);

// The intro's music name is the last object's music.
class ScreenIntro : public Screen
{
  public:
    ScreenIntro();
    ~ScreenIntro() override;
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp*) override { return true; }
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;
    void UpdateLocalizations() override;

    // Reads the scenes of an intro database (after the scenes already held); false when an unknown event
    // type stopped the reading (the scenes read so far stay).
    bool LoadScenes(const DMDatabase* database);
    // Frees every scene with its actions, objects, emitters and sounds.
    void FreeScenes();
    // The return target carried out; the running and end-scene flags cleared.
    void Finish();
    // The content area in UI pixels: size and offset, and the object scale.
    void ComputeContentArea(float* width, float* height, float* x, float* y, float* scale) const;

    DMDatabase* database = nullptr;
    Array<IntroScene*> scenes;
    int currentScene = 0;
    int sceneCount = 0;
    bool running = false;
    bool endScene = false;
    bool skipHold = false;
    float holdTime = 0.0f;
    String introFile;
    String returnTarget;
    String skipHint;
    String musicName;
    struct PreloadedBitmap
    {
        String name;
        cv_bitmap_t* bitmap = nullptr;
    };
    Array<PreloadedBitmap> images;
    Array<PreloadedBitmap> sounds;
    ScreenTintOverlay overlay;
};

// The screen of the name "QuillonGameIntro" (made once), and the film-grain overlay's drawing in the
// framework's screen hooks.
ScreenIntro* ScreenIntro_Register();
void ScreenIntro_Destroy();
// The film-grain and vignette overlay over the UI area; nothing while the UI editor or the stage editor is
// open.
void ScreenTintOverlay_Draw(const ScreenTintOverlay* overlay);
