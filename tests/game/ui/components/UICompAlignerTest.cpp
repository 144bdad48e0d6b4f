// Aligners: grid and stack placement of the visible children of the screen's set, automatic area sizes,
// fixed rows, the last row and hidden children.
#include <vector>

#include "../UITestSupport.h"
#include "ui/UICompAligner.h"

namespace
{
// Runs an aligner over children of known size and checks where each one lands. SetUp puts the
// aligner into the fixture's set, AddChildren adds components that name it as parent, and a call
// to UpdateLayout, Update or Draw then does the sizing or placing. UpdateLayout is enough for the
// automatic area sizes, while positions are read after Update or Draw. Positions are fractions of
// the aligner's size, measured from its anchor, so expected values come from column and row counts
// rather than pixels.
class UIAlignerTest : public UIScreenSetFixture
{
  protected:
    void SetUp() override
    {
        UIScreenSetFixture::SetUp();
        aligner = new UICompAligner();
        aligner->name = "aligner";
        aligner->ownerScreen = kScreen;
        set->AddComp(aligner);
    }
    // n children of the size under the aligner (and one stranger that is not its child).
    std::vector<UIComp*> AddChildren(int n, float w, float h)
    {
        // The stranger has the same size but no parent and is left out of the returned vector. If
        // it were counted, five children would become six and the last row would shift.
        std::vector<UIComp*> made;
        for (int i = 0; i < n; ++i)
        {
            UIComp* child = Make(("child" + std::to_string(i)).c_str(), w, h);
            child->parent = aligner;
            child->ownerScreen = kScreen;
            set->AddComp(child);
            made.push_back(child);
        }
        set->AddComp(Make("stranger", w, h));
        return made;
    }
    void Area(float w, float h) { aligner->SetSize(w, h); }

    UICompAligner* aligner = nullptr;
};

// With three columns the centres lie a third of the width apart, at -1/3, 0 and 1/3. Two children
// centred in such a row sit half a column either side of the middle, at -1/6 and 1/6.
const float kThird = 1.0f / 3.0f;
const float kSixth = 1.0f / 6.0f;
} // namespace

TEST_F(UIAlignerTest, WithoutChildrenTheAreaStaysAndNothingMoves)
{
    EXPECT_FALSE(aligner->interactive);
    EXPECT_EQ(aligner->align, UIALIGN_VCENTER | UIALIGN_HCENTER);
    EXPECT_FALSE(aligner->UsesTransformMatrix());
    aligner->UpdateLayout();
    EXPECT_EQ(aligner->width, 64.0f);
    // Both automatic sizes with fixed rows but no children would come to nothing, and the area
    // asked for is a quarter pixel; the size must still be at least 1 each way.
    aligner->automaticAreaWidth = true;
    aligner->automaticAreaHeight = true;
    aligner->fixedRows = 2;
    aligner->layout = UIALIGNER_GRID;
    aligner->areaWidth = 0.25f;
    aligner->UpdateLayout();
    EXPECT_GE(aligner->width, 1.0f);
    EXPECT_GE(aligner->height, 1.0f);
    // Shares the set but has no parent, so Update must leave its position as it was.
    UIComp* stranger = Make("stranger", 10, 10);
    stranger->position.x = 0.3f;
    set->AddComp(stranger);
    aligner->Update(0);
    EXPECT_EQ(stranger->position.x, 0.3f);
}

TEST_F(UIAlignerTest, GridRowsAndACentredLastRow)
{
    std::vector<UIComp*> children = AddChildren(5, 100, 100);
    aligner->minPadding = 0;
    Area(300, 300);
    aligner->Update(0);
    // Children of 100 in a 300 wide area make three columns, so five fill one row and leave two
    // for the next. Two rows put the centres a quarter of the height above and below the middle.
    const float xs[] = {-kThird, 0, kThird, -kSixth, kSixth};
    const float ys[] = {-0.25f, -0.25f, -0.25f, 0.25f, 0.25f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(children[i]->position.x, xs[i], 1e-5f) << i;
        EXPECT_NEAR(children[i]->position.y, ys[i], 1e-5f) << i;
    }
    // Uncentred, the last row starts in the first column, so its two children take the places -1/3
    // and 0.
    aligner->centerLastRow = false;
    aligner->Update(0);
    EXPECT_NEAR(children[3]->position.x, -kThird, 1e-5f);
    EXPECT_NEAR(children[4]->position.x, 0, 1e-5f);

    // Two fixed rows: three columns used, two rows.
    aligner->centerLastRow = true;
    // Six columns of 100 would fit in 600, but two rows for five children need three, which keeps
    // child 2 at 1/3.
    aligner->fixedRows = 2;
    Area(600, 300);
    aligner->Update(0);
    EXPECT_NEAR(children[2]->position.x, kThird, 1e-5f);
    EXPECT_NEAR(children[3]->position.y, 0.25f, 1e-5f);

    // Without the centred align the places move to the top-left corner's frame.
    aligner->align = 0;
    // Half the size is added on each axis: -1/3 + 1/2 = 1/6 across and -1/4 + 1/2 = 1/4 down. With
    // the right and bottom flags, x is measured from the other edge, one full width less.
    aligner->fixedRows = 0;
    Area(300, 300);
    aligner->Update(0);
    EXPECT_NEAR(children[0]->position.x, kSixth, 1e-5f);
    EXPECT_NEAR(children[0]->position.y, 0.25f, 1e-5f);
    aligner->align = UIALIGN_RIGHT | UIALIGN_BOTTOM;
    aligner->Update(0);
    EXPECT_NEAR(children[0]->position.x, kSixth - 1.0f, 1e-5f);

    // A row taller than the aligner puts everything in one row; a switched-off axis is left alone.
    aligner->align = UIALIGN_VCENTER | UIALIGN_HCENTER;
    // The y set by hand must survive Update because alignY is off. In one row of five columns the
    // last centre is at 4.5/5 - 1/2 = 0.4.
    aligner->alignY = false;
    children[0]->position.y = 0.4f;
    Area(600, 50);
    aligner->Update(0);
    EXPECT_NEAR(children[4]->position.x, 0.4f, 1e-5f);
    EXPECT_EQ(children[0]->position.y, 0.4f);
}

TEST_F(UIAlignerTest, AutomaticGridAreas)
{
    AddChildren(5, 40, 30);
    aligner->automaticAreaWidth = true;
    // Five children in two rows need three columns, the 3 in the width below. A width worked out
    // automatically can't be resized, while the height still can.
    aligner->fixedRows = 2;
    aligner->UpdateLayout();
    EXPECT_NEAR(aligner->areaWidth, 144.0f, 1e-3f); // 1.2 x 40 x 3
    EXPECT_NEAR(aligner->width, 144.0f, 1e-3f);
    EXPECT_FALSE(aligner->CanResizeWidth());
    EXPECT_TRUE(aligner->CanResizeHeight());
    aligner->automaticAreaHeight = true;
    aligner->UpdateLayout();
    EXPECT_NEAR(aligner->areaHeight, 72.0f, 1e-3f); // 30 x 2 x 1.2

    // With four columns fixed instead, the fifth child starts a second row, so the height stays at
    // 72.
    aligner->fixedRows = 0;
    aligner->fixedColumns = 4;
    aligner->UpdateLayout();
    EXPECT_NEAR(aligner->areaWidth, 192.0f, 1e-3f); // 40 x 4 x 1.2
    EXPECT_NEAR(aligner->areaHeight, 72.0f, 1e-3f); // two rows of 1.2 x 30
}

TEST_F(UIAlignerTest, StacksSizeThemselvesAndLineChildrenUp)
{
    std::vector<UIComp*> children = AddChildren(2, 50, 20);
    // Both heights change together, as Make sets them equal. The stack is then 20 + 4 + 30 = 54
    // high and as wide as its widest child, 50.
    children[1]->height = children[1]->height_before_scaling = 30;
    aligner->layout = UIALIGNER_STACK;
    aligner->minPadding = 4;
    aligner->automaticAreaHeight = true;
    aligner->automaticAreaWidth = true;
    aligner->UpdateLayout();
    EXPECT_FLOAT_EQ(aligner->areaHeight, 54.0f);
    EXPECT_FLOAT_EQ(aligner->areaWidth, 50.0f);
    aligner->Update(0);
    // Top edges at 0 and 24 pixels from the aligner's top (its anchor is its centre).
    EXPECT_NEAR(children[0]->position.y * 54.0f + 27.0f, 0.0f, 1e-3f);
    // The second top edge is the first child's 20 plus the padding of 4. As a fraction that is (24
    // - 27) / 54, about -0.056.
    EXPECT_NEAR(children[1]->position.y * 54.0f + 27.0f, 24.0f, 1e-3f);
    EXPECT_EQ(children[0]->position.x, 0.0f);
}

TEST_F(UIAlignerTest, HiddenChildrenLeaveTheLayoutAtOnce)
{
    std::vector<UIComp*> children = AddChildren(3, 100, 100);
    aligner->minPadding = 0;
    Area(300, 100);
    aligner->Update(0);
    EXPECT_NEAR(children[2]->position.x, kThird, 1e-5f);
    // Hiding a child drops it from the aligner's own list, so the two left share the width with
    // centres at -1/4 and 1/4.
    children[1]->SetVisible(false);
    aligner->Draw();                                     // lays out like Update
    EXPECT_NEAR(children[0]->position.x, -0.25f, 1e-5f); // two columns now
    EXPECT_NEAR(children[2]->position.x, 0.25f, 1e-5f);
    EXPECT_NEAR(children[1]->position.x, 0.0f, 1e-5f); // keeps its last place
    ASSERT_EQ(aligner->children.count, 2);
}

TEST_F(UIAlignerTest, PropertiesAndCopies)
{
    const char* values[][2] = {
        {"aligner.layout", "STACK"},
        {"aligner.area_width", "120"},
        {"aligner.area_height", "80"},
        {"aligner.automatic_area_width", "true"},
        {"aligner.automatic_area_height", "true"},
        {"aligner.fixed_num_rows", "2"},
        {"aligner.fixed_num_columns", "3"},
        {"aligner.center_last_row_in_grid_layout", "false"},
        {"aligner.min_padding", "0.5"},
        {"aligner.align_x_axis", "false"},
        {"aligner.align_y_axis", "false"},
    };
    // Each value is set and read back as text, and all of them stay set on the aligner for the
    // clone below to take over.
    ExpectPropertyTexts(*aligner, values);
    UICompAligner* copy = (UICompAligner*)aligner->Clone("copy");
    EXPECT_EQ(copy->layout, UIALIGNER_STACK);
    EXPECT_EQ(copy->fixedColumns, 3);
    EXPECT_FALSE(copy->alignY);
    EXPECT_EQ(copy->areaWidth, 120.0f);
    // The clone was not added to the set, so the test deletes it itself.
    delete copy;
}
