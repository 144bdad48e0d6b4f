// Which bitmap loads and releases a component's bitmap changes make, by the state of its screen's set.
#include "../UITestSupport.h"
#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Threading.h"
#include "ui/UICompImage.h"

namespace
{
// Follows the reference counts of bitmap records while a component's bitmap is named, swapped,
// cleared or released. The fixture supplies a bitmap table and a set, and SetUp adds a plain
// component to that set. Tests switch the set's entered flag by hand, or call OnEnter and OnLeave,
// because a reference is taken or given back only while the set is entered.
class UIBitmapTest : public UIBitmapSetFixture
{
  protected:
    void SetUp() override
    {
        UIBitmapSetFixture::SetUp();
        comp = new UIComp();
        comp->name = "c";
        set->AddComp(comp);
    }
    // Gives -1 for a null record, so a bitmap that was not found can't pass for one with no
    // references.
    static int Count(cv_bitmap_t* bitmap) { return bitmap != nullptr ? bitmap->reference_count : -1; }

    UIComp* comp = nullptr;
};
} // namespace

TEST_F(UIBitmapTest, ChangesInAnEnteredSetSwapTheReferences)
{
    set->entered = true;
    comp->SetPropertyValueFromString("bm_selector", "ui/a");
    cv_bitmap_t* a = comp->bm_selector;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Count(a), 1);
    // The mode comes from the context, which the base fixture resets to 4 for each test.
    EXPECT_EQ(a->cache_mode, 4);
    EXPECT_STREQ(comp->GetPropertyValueAsString("bm_selector").CStr(), "ui/a");

    comp->SetPropertyValueFromString("bm_selector", "ui/a"); // the same name changes nothing
    EXPECT_EQ(Count(a), 1);

    comp->SetPropertyValueFromString("bm_selector", "ui/b");
    EXPECT_EQ(Count(a), 0);
    EXPECT_EQ(Count(comp->bm_selector), 1);
    // Kept because clearing the name sets the field to null, while the record can still be asked
    // for its count.
    cv_bitmap_t* b = comp->bm_selector;
    comp->SetPropertyValueFromString("bm_selector", "");
    EXPECT_EQ(comp->bm_selector, nullptr);
    EXPECT_EQ(Count(b), 0);
    EXPECT_TRUE(comp->GetPropertyValueAsString("bm_selector").IsEmpty());
}

TEST_F(UIBitmapTest, SetsNotEnteredOnlyNameTheirBitmapsAndReleaseNothing)
{
    // Cache mode 0: the record, no reference; entering the screen acquires it.
    comp->SetPropertyValueFromString("bm_selector", "ui/a");
    cv_bitmap_t* a = comp->bm_selector;
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "ui/a");
    EXPECT_EQ(Count(a), 0);
    // The first bitmap held no reference, so swapping it out must leave its count at 0 and not
    // take it below.
    comp->SetPropertyValueFromString("bm_selector", "ui/b");
    EXPECT_EQ(Count(a), 0);
    EXPECT_STREQ(comp->bm_selector->name, "ui/b");

    set->entered = true;
    comp->SetPropertyValueFromString("bm_selector", "ui/c");
    cv_bitmap_t* c = comp->bm_selector;
    EXPECT_EQ(Count(c), 1);
    // ReleaseBitmap acts only when the set is entered and the component's features are satisfied.
    // Each condition is switched off in turn and the count stays 1; with both on it drops to 0.
    set->entered = false;
    comp->ReleaseBitmap(c);
    EXPECT_EQ(Count(c), 1);
    set->entered = true;
    comp->featuresSatisfied = false;
    comp->ReleaseBitmap(c);
    EXPECT_EQ(Count(c), 1);
    comp->featuresSatisfied = true;
    comp->ReleaseBitmap(c);
    EXPECT_EQ(Count(c), 0);
    comp->ReleaseBitmap(nullptr);
}

TEST_F(UIBitmapTest, ComponentsOutsideTheCacheFollowTheManagersMode)
{
    UI_GetContext()->bitmapCacheMode = 2;
    // With the component's own mode at 0, the record takes the context's mode, 2 here.
    comp->cacheMode = 0;
    comp->ChangeBitmap(&comp->bm_selector, "ui/a");
    ASSERT_NE(comp->bm_selector, nullptr);
    EXPECT_EQ(comp->bm_selector->cache_mode, 2);
    // A null slot is accepted and nothing is changed.
    comp->ChangeBitmap(nullptr, "ui/a");
}

TEST_F(UIBitmapTest, ImagesTakeTheirBitmapWhenTheScreenIsEnteredAndGiveItBackOnLeaving)
{
    UICompImage* image = new UICompImage();
    image->name = "picture";
    set->AddComp(image);
    image->SetBitmap("ui/a");
    cv_bitmap_t* a = image->bitmap;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Count(a), 0);
    set->OnEnter();
    EXPECT_EQ(Count(a), 1);
    set->OnLeave();
    EXPECT_EQ(Count(a), 0);
    // Entering again takes one new reference, so the count is 1 and does not add up over visits.
    set->OnEnter();
    EXPECT_EQ(Count(a), 1);
    // Clearing an image gives the reference back but leaves a record named "!NONE" in place of a
    // null pointer, and leaving the screen must cope with it.
    image->SetBitmap(nullptr);
    EXPECT_EQ(Count(a), 0);
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_STREQ(image->bitmap->name, "!NONE");
    set->OnLeave();
}
