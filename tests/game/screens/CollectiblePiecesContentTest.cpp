// The collection's piece ids become value keys of the profile's "COLLECTIBLES" array when a piece is found:
// every one of them must survive a profile save and read back (a key the profile file cannot hold is dropped
// with a warning at every save, and the found piece is lost).
#include <memory>
#include <string>

#include "../../content/ContentTestSupport.h"
#include "cv/DataManager.h"
#include "cv/TextBuffer.h"

using namespace contenttest;

using CollectiblePiecesContentTest = ContentFixture;

TEST_F(CollectiblePiecesContentTest, EveryPieceIdIsAKeyAProfileSavesAndReadsBack)
{
    DMDatabase* collection =
        DataManager::GetFrameworkInstance()->GetDatabase("meta-game/collectibles/collectibles.xml");
    ASSERT_NE(collection, nullptr);
    DMArray* items = collection->GetArray("DESCRIPTIONS");
    ASSERT_NE(items, nullptr);
    DMDatabase profile(DM_VARIANT_FRAMEWORK);
    int pieces = 0;
    for (int i = 0; i < items->GetNumberOfNodes(); ++i)
    {
        const char* item = items->GetNodeByIndex(i)->GetId();
        DMArray* parts = collection->GetArray(item);
        // Node 0 is the item's base picture, the rest are its pieces.
        for (int p = 1; parts != nullptr && p < parts->GetNumberOfNodes(); ++p)
        {
            const char* piece = parts->GetNodeByIndex(p)->GetId();
            ASSERT_NE(piece, nullptr) << item;
            profile.SetValue("COLLECTIBLES", item, piece, "2");
            ++pieces;
        }
    }
    EXPECT_GT(pieces, 0);
    std::unique_ptr<TextBuffer> saved(profile.SaveToMemory());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Join(TakeProblems()), "");
    DMDatabase again(DM_VARIANT_FRAMEWORK);
    ASSERT_TRUE(again.LoadFromMemory(saved->CStr(), saved->Length()));
    for (int i = 0; i < items->GetNumberOfNodes(); ++i)
    {
        const char* item = items->GetNodeByIndex(i)->GetId();
        DMArray* parts = collection->GetArray(item);
        for (int p = 1; parts != nullptr && p < parts->GetNumberOfNodes(); ++p)
        {
            const char* piece = parts->GetNodeByIndex(p)->GetId();
            EXPECT_STREQ(again.GetValue("COLLECTIBLES", item, piece), "2") << item << "/" << piece;
        }
    }
    DataManager::GetFrameworkInstance()->ReleaseDatabase(collection);
}
