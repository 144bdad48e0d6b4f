// The object picker's answers and the editor's use of them as the selection's parent: a handle parents the
// selection in place, "0" or no value detaches it, and a press over empty ground chooses nothing.
#include "../../game/world/StageFileTestSupport.h"
#include "cv/Input.h"
#include "stage_editor/EditorSelectStageObject.h"
#include "stage_editor/ScreenStageEditor.h"

namespace
{
class EditorSelectStageObjectTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
        editor.enterMode = STAGE_EDITOR_ENTER_NONE;
        editor.undoStack.Clear();
        editor.selection.Clear();
    }
    void TearDown() override
    {
        // The inspector must not outlive this test's stage objects.
        editor.inspector.object = nullptr;
        editor.undoStack.Clear();
        editor.selection.Clear();
        StageFileFixture::TearDown();
    }
    ScreenStageEditor& editor = GetStageEditor();
};

TEST_F(EditorSelectStageObjectTest, AnswersAreHandlesOrZero)
{
    StageObject* object = stage.CreateMarker(Vector3{}, 10.0f);
    EXPECT_STREQ(ScreenStageEditorSelectStageObject::FormatAnswer(nullptr).CStr(), "0");
    String expected;
    expected.AppendFormat("%d", (int)object->GetHandle());
    EXPECT_STREQ(ScreenStageEditorSelectStageObject::FormatAnswer(object).CStr(), expected.CStr());

    ScreenStageEditorSelectStageObject picker;
    EXPECT_STREQ(picker.returnKey.CStr(), "SelectedStageObject");
    picker.OnScreenMessage("ReturnMessageKey", "SelectStageObjectParent");
    EXPECT_STREQ(picker.returnKey.CStr(), "SelectStageObjectParent");
    // Nothing hovered: a press over the ground chooses nothing.
    cv_event_t press{};
    press.type = CV_EVENT_POINTER_PRESSED;
    CV_EventSet<uint16_t>(&press, CV_EVENT_AT_POINTER_BUTTON, EDITOR_KEY_MOUSE_LEFT);
    EXPECT_TRUE(picker.OnInputEvent(&press));
    EXPECT_EQ(picker.chosen, nullptr);
}

TEST_F(EditorSelectStageObjectTest, TheParentAnswerParentsOrDetachesTheSelectionInPlace)
{
    StageObject* parent = stage.CreateMarker(Vector3{100, 0, 0}, 10.0f);
    stage.SetObjectTransform(parent, Vector3{100, 0, 0}, 1.5707964f, 2.0f);
    StageObject* child = stage.CreateMarker(Vector3{100, 50, 0}, 10.0f);
    editor.selection.Add(child);
    String handle = ScreenStageEditorSelectStageObject::FormatAnswer(parent);
    editor.OnScreenMessage("SelectStageObjectParent", handle.CStr());
    ASSERT_EQ(child->GetParent(), parent);
    child->transform.UpdateWorldMatrix();
    EXPECT_NEAR(child->transform.worldPosition.x, 100.0f, 1e-3f);
    EXPECT_NEAR(child->transform.worldPosition.y, 50.0f, 1e-3f);
    EXPECT_GT(editor.undoStack.Count(), 0);

    for (const char* none : {"0", static_cast<const char*>(nullptr), "99999999999"})
    {
        child->SetParent(parent);
        editor.OnScreenMessage("SelectStageObjectParent", none);
        EXPECT_EQ(child->GetParent(), nullptr);
    }
}
} // namespace
