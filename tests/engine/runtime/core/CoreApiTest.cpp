#include <cstring>

#include "../CoreTestSupport.h"

using cvtest::CoreFixture;
using cvtest::HistoryTexts;

namespace
{
template <typename Table> int CountNullSlots(const Table* table)
{
    void* slots[sizeof(Table) / sizeof(void*)];
    memcpy(slots, table, sizeof(Table));
    int nulls = 0;
    for (void* slot : slots)
    {
        nulls += slot == nullptr ? 1 : 0;
    }
    return nulls;
}

cv_program_t g_program;
cv_program_t* ProgramEntry()
{
    return &g_program;
}
cv_program_t* NoProgram()
{
    return nullptr;
}

int ProgramInit()
{
    return 7;
}

int g_boxes = 0;
std::string g_boxText;
int g_boxSeverity = -1;
int RecordingBox(int severity, int, const char* text)
{
    ++g_boxes;
    g_boxText = text;
    g_boxSeverity = severity;
    return CV_POPUP_CONTINUE;
}

// What the default program's draw asks of the graphics sub-table.
std::vector<std::string> g_drawCalls;
void RecordSetAlpha(const float* a)
{
    g_drawCalls.push_back("alpha " + std::to_string(*a));
}
void RecordSetColor(const float* r, const float* g, const float* b)
{
    g_drawCalls.push_back("color " + std::to_string(*r) + " " + std::to_string(*g) + " " +
                          std::to_string(*b));
}
void RecordSetBlendMode(int mode)
{
    g_drawCalls.push_back("blend " + std::to_string(mode));
}
void RecordClearRGB(float r, float g, float b)
{
    g_drawCalls.push_back("clear " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
}
void RecordingGraphics(cv_graphics_api_t* graphics)
{
    graphics->SetAlpha = RecordSetAlpha;
    graphics->SetColor = RecordSetColor;
    graphics->SetBlendMode = RecordSetBlendMode;
    graphics->ClearRGB = RecordClearRGB;
}

class CoreApiTest : public CoreFixture
{
  protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        memset(&g_program, 0, sizeof(g_program));
        g_boxes = 0;
        g_boxText.clear();
        g_drawCalls.clear();
        CVI_SetMessageBoxHandler(RecordingBox);
        CVI_SetProgramEntry(ProgramEntry);
    }
    void TearDown() override
    {
        CVI_SetProgramEntry(nullptr);
        CVI_SetGraphicsApiFiller(nullptr);
        CoreFixture::TearDown();
    }
};
} // namespace

TEST_F(CoreApiTest, EverySlotIsFilledExceptTheReservedOne)
{
    cv_api_t* api = CVI_GetApi();
    EXPECT_EQ(CountNullSlots(api), 1);
    EXPECT_EQ(api->reserved42, nullptr);
    EXPECT_EQ(CountNullSlots(api->achievements), 0);
    EXPECT_EQ(CountNullSlots(api->audio), 0);
    EXPECT_EQ(CountNullSlots(api->cloud), 0);
    EXPECT_EQ(CountNullSlots(api->file), 0);
    EXPECT_EQ(CountNullSlots(api->graphics), 0);
    EXPECT_EQ(CountNullSlots(api->leaderboards), 0);
    EXPECT_EQ(CountNullSlots(api->notification), 0);
    EXPECT_EQ(CountNullSlots(api->social), 0);
    EXPECT_EQ(CountNullSlots(api->statistic), 0);
    EXPECT_EQ(CountNullSlots(api->threading), 0);
    EXPECT_EQ(CountNullSlots(api->ugc), 0);
    EXPECT_EQ(api->Log, &CV_Core_Log);
    EXPECT_EQ(api->Report, &CV_Core_Report);
    EXPECT_EQ(api->DeveloperPrint, &CV_Core_DeveloperPrint);
    EXPECT_EQ(api->IsFeatureEnabled, &CV_Core_IsFeatureEnabled);
}

TEST_F(CoreApiTest, MissingModulesAnswerNeutralValuesAndSayItOnce)
{
    OpenLog(false, 0, false);
    cv_api_t* api = CVI_GetApi();
    EXPECT_EQ(api->graphics->GetBitmap("ui/a.png"), nullptr);
    EXPECT_EQ(api->graphics->GetBitmap("ui/b.png"), nullptr);
    EXPECT_FALSE(api->cloud->IsAvailable());
    EXPECT_EQ(api->graphics->GetTextWidth(nullptr, "%d", 5), 0.0f);
    std::vector<std::string> history = HistoryTexts();
    EXPECT_EQ(std::count(history.begin(), history.end(), "[WARNING] CV_Graphics_GetBitmap: not available."),
              1);
    EXPECT_EQ(std::count(history.begin(), history.end(), "[WARNING] CV_Cloud_IsAvailable: not available."),
              1);
}

TEST_F(CoreApiTest, GraphicsFillerReplacesSlots)
{
    CVI_SetGraphicsApiFiller(RecordingGraphics);
    CVI_InitializeGraphicsApi(CVI_GetApi());
    EXPECT_EQ(CVI_GetApi()->graphics->ClearRGB, &RecordClearRGB);
}

TEST_F(CoreApiTest, SamePatchLevelIsNotRequired)
{
    g_program.interface_version = (15u << 22) | (53u << 12) | 0u;
    g_program.Init = ProgramInit;
    g_cvState.developer_mode = 1;
    EXPECT_EQ(CVI_LoadProgram(), 1);
    EXPECT_EQ(CVI_GetCurrentProgram(), &g_program);
    EXPECT_FALSE(CVI_IsProgramIncompatible());
    EXPECT_EQ(g_program.api, CVI_GetApi());
    EXPECT_EQ(g_program.parameters.developer_mode, 1);
    EXPECT_EQ(g_boxes, 0);
}

TEST_F(CoreApiTest, OtherMinorVersionRunsTheGreenDefaultProgram)
{
    OpenLog(false, 0, false);
    CVI_SetGraphicsApiFiller(RecordingGraphics);
    CVI_InitializeGraphicsApi(CVI_GetApi());
    g_program.interface_version = (15u << 22) | (54u << 12) | 9u;
    g_program.Init = ProgramInit;

    EXPECT_EQ(CVI_LoadProgram(), 1);
    cv_program_t* current = CVI_GetCurrentProgram();
    ASSERT_EQ(current, CVI_GetDefaultProgram());
    EXPECT_TRUE(CVI_IsProgramIncompatible());
    EXPECT_EQ(current->interface_version, 0x03C35009u);
    EXPECT_EQ(current->api, CVI_GetApi());

    const std::string message =
        "Program library uses incompatible CORVID interface (15.54.9 instead of 15.53.9). "
        "This program cannot run.\n\nUse <app>/tools/update-local-corvid-version.bat to "
        "update sources and then rebuild your binaries.";
    EXPECT_EQ(g_boxes, 1); // forced: shown although developer mode is off
    EXPECT_EQ(g_boxText, message);
    EXPECT_EQ(g_boxSeverity, CV_LOG_ERROR);

    EXPECT_EQ(current->Init(), 1);
    EXPECT_EQ(current->Event(nullptr), 0);
    current->Update(0.1f);
    current->Draw(0.1f);
    EXPECT_EQ(g_drawCalls, (std::vector<std::string>{"alpha 1.000000", "color 1.000000 1.000000 1.000000",
                                                     "blend 1", "clear 0.000000 1.000000 0.000000"}));
    EXPECT_EQ(current->Reserved, nullptr);
    // The incompatible run keeps its default program through shutdown.
    CVI_ForgetProgram();
    EXPECT_EQ(CVI_GetCurrentProgram(), CVI_GetDefaultProgram());
}

TEST_F(CoreApiTest, OtherMajorVersionIsIncompatible)
{
    g_program.interface_version = (14u << 22) | (53u << 12) | 9u;
    EXPECT_EQ(CVI_LoadProgram(), 1);
    EXPECT_TRUE(CVI_IsProgramIncompatible());
    EXPECT_NE(g_boxText.find("(14.53.9 instead of 15.53.9)"), std::string::npos);
}

TEST_F(CoreApiTest, NoProgramFailsLoading)
{
    CVI_SetProgramEntry(NoProgram);
    EXPECT_EQ(CVI_LoadProgram(), 0);
    CVI_SetProgramEntry(nullptr);
    EXPECT_EQ(CVI_LoadProgram(), 0);
}

TEST_F(CoreApiTest, LoadingLogsItsSteps)
{
    OpenLog(false, 0, false);
    snprintf(CVI_GetConfiguredProgram()->title, sizeof(CVI_GetConfiguredProgram()->title), "Emberline");
    snprintf(CVI_GetConfiguredProgram()->version, sizeof(CVI_GetConfiguredProgram()->version), "1.0.0");
    g_program.interface_version = CV_INTERFACE_VERSION;
    CVI_LoadProgram();
    EXPECT_EQ(HistoryTexts(), (std::vector<std::string>{
                                  "[SYSTEM] Program 'Emberline' version 1.0.0.",
                                  "[SYSTEM] Loading program implementation...",
                                  "[SYSTEM] Validating program implementation...",
                                  "[SYSTEM] Program implementation validation OK.",
                              }));
}

TEST_F(CoreApiTest, IdentityCheckReportsEachMissingText)
{
    OpenLog(false, 0, false);
    memset(CVI_GetConfiguredProgram(), 0, sizeof(cv_program_t));
    CVI_ValidateProgramIdentity();
    EXPECT_STREQ(CVI_GetUserPathDeveloperName(), "Vexlor");
    EXPECT_STREQ(CVI_GetUserPathDirectoryName(), "unknown");
    std::vector<std::string> history = HistoryTexts();
    ASSERT_EQ(history.size(), 5u);
    EXPECT_EQ(history[0], "[WARNING] [POPUP] Program doesn't have 'cv_program_t::id' set, set 'prog->id'");
    EXPECT_EQ(history[3], "[WARNING] [POPUP] Program doesn't have 'cv_program_t::version' set, set "
                          "'prog->version', e.g. to \"1.0.0\"");
}

TEST_F(CoreApiTest, UserDirectoryNameIsSanitised)
{
    cv_program_t* program = CVI_GetConfiguredProgram();
    memset(program, 0, sizeof(*program));
    snprintf(program->id, sizeof(program->id), "game");
    snprintf(program->title, sizeof(program->title), "Game");
    snprintf(program->version, sizeof(program->version), "1.0");
    snprintf(program->developer_name, sizeof(program->developer_name), "Some Studio");
    snprintf(program->user_dir_name, sizeof(program->user_dir_name), "My Game!-2/x");
    CVI_ValidateProgramIdentity();
    EXPECT_STREQ(CVI_GetUserPathDirectoryName(), "My_Game_-2_x");
    EXPECT_STREQ(CVI_GetUserPathDeveloperName(), "Some Studio");
}

TEST_F(CoreApiTest, DeveloperPrintNeedsDeveloperModeAndThresholdZero)
{
    OpenLog(true, 2, false);
    EXPECT_EQ(CV_Core_DeveloperPrint("hidden %d", 1), 0);
    g_cvState.logging_verbose_level = 0;
    CVI_GetConsole()->verbose_threshold = 0;
    EXPECT_EQ(CV_Core_DeveloperPrint("shown %d", 1), 7);
    g_cvState.developer_mode = 0;
    EXPECT_EQ(CV_Core_DeveloperPrint("hidden"), 0);
    EXPECT_EQ(HistoryTexts(), std::vector<std::string>{"shown 1"});
}

TEST(EngineLocksTest, LockingBeforeCreationDoesNothing)
{
    CVI_DestroyEngineMutexes();
    CVI_LockEngineMutex(12);
    CVI_UnlockEngineMutex(12);
    CVI_LockEngineMutex(-1);
    CVI_LockEngineMutex(13);
    SUCCEED();
}

TEST(EngineLocksTest, LocksAreNamedAndRecursive)
{
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    EXPECT_STREQ(CVI_GetEngineMutexName(CV_LOCK_PRINT), "PRINT");
    EXPECT_STREQ(CVI_GetEngineMutexName(CV_LOCK_CORE_IMP), "CORE_IMP");
    EXPECT_STREQ(CVI_GetEngineMutexName(CV_LOCK_CORE_VARIABLE), "CORE_VARIABLE");
    EXPECT_STREQ(CVI_GetEngineMutexName(11), "UNKNOWN");
    EXPECT_STREQ(CVI_GetEngineMutexName(12), "UNKNOWN");
    CVI_LockEngineMutex(CV_LOCK_CORE_IMP);
    CVI_LockEngineMutex(CV_LOCK_CORE_IMP);
    CVI_UnlockEngineMutex(CV_LOCK_CORE_IMP);
    CVI_UnlockEngineMutex(CV_LOCK_CORE_IMP);
    CVI_DestroyEngineMutexes();
}
