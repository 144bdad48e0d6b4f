/*
 * Checks how a text is cut into fields, by a separator character or a separator text, and how a
 * ring of eight buffers is reused. A tokenizer is set up over a text first; Next then walks
 * through it, while GetField counts from the start and leaves that walk alone. Returned fields
 * stay readable only until their buffer comes round again.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "cv/State.h"

namespace
{
// Copies each field into a string at once, because the buffer behind it is overwritten eight calls
// later.
std::vector<std::string> AllFields(const char* text, int separator, const char* separatorText = nullptr)
{
    cv_tokenizer_t tokenizer;
    CVI_TokenizerInit(&tokenizer, text, separator, separatorText);
    std::vector<std::string> fields;
    for (const char* field = CVI_TokenizerNext(&tokenizer); field != nullptr;
         field = CVI_TokenizerNext(&tokenizer))
    {
        fields.push_back(field);
        // Ends the loop at 101 fields, so a tokenizer that stops advancing fails the comparison
        // instead of hanging the test.
        if (fields.size() > 100)
        {
            break;
        }
    }
    return fields;
}

using Fields = std::vector<std::string>;
} // namespace

TEST(TokenizerTest, NextWalksTheFields)
{
    EXPECT_EQ(AllFields("A,,B", ','), (Fields{"A", "", "B"}));
    // A separator at the end opens no further field for Next, while one at the start or a doubled
    // one does give an empty field.
    EXPECT_EQ(AllFields("A,", ','), (Fields{"A"}));
    EXPECT_EQ(AllFields(",A", ','), (Fields{"", "A"}));
    EXPECT_EQ(AllFields("", ','), Fields{});
    EXPECT_EQ(AllFields(nullptr, ','), Fields{});
    EXPECT_EQ(AllFields("x, y", 0, ", "), (Fields{"x", "y"}));
    EXPECT_EQ(AllFields("x, y", 0, nullptr), Fields{});
    // An empty separator text never advances, so it gives nothing.
    EXPECT_EQ(AllFields("x, y", 0, ""), Fields{});
}

TEST(TokenizerTest, GetFieldCountsFromTheStart)
{
    cv_tokenizer_t tokenizer;
    CVI_TokenizerInit(&tokenizer, "a b c", ' ', nullptr);
    const char* first = CVI_TokenizerGetField(&tokenizer, 0);
    EXPECT_STREQ(first, "a");
    EXPECT_STREQ(CVI_TokenizerGetField(&tokenizer, 1), "b");
    EXPECT_STREQ(CVI_TokenizerGetField(&tokenizer, 2), "c");
    EXPECT_EQ(CVI_TokenizerGetField(&tokenizer, 3), nullptr);
    EXPECT_EQ(CVI_TokenizerGetField(&tokenizer, -1), nullptr);
    // Reading does not move the position used by Next.
    EXPECT_STREQ(CVI_TokenizerNext(&tokenizer), "a");

    CVI_TokenizerInit(&tokenizer, "only,", ',', nullptr);
    // Unlike Next, GetField does see the empty field after a closing separator.
    EXPECT_STREQ(CVI_TokenizerGetField(&tokenizer, 1), "");
    CVI_TokenizerInit(&tokenizer, "k=>v=>w", 0, "=>");
    EXPECT_STREQ(CVI_TokenizerGetField(&tokenizer, 2), "w");
}

TEST(TokenizerTest, NinthFieldReusesTheFirstBuffer)
{
    cv_tokenizer_t tokenizer;
    CVI_TokenizerInit(&tokenizer, "0 1 2 3 4 5 6 7 8", ' ', nullptr);
    const char* first = CVI_TokenizerNext(&tokenizer);
    for (int i = 1; i < 8; ++i)
    {
        CVI_TokenizerNext(&tokenizer);
    }
    EXPECT_STREQ(first, "0");
    const char* ninth = CVI_TokenizerNext(&tokenizer);
    // Eight calls use up the eight buffers, so the ninth writes "8" over the "0" that first still
    // points to.
    EXPECT_EQ(ninth, first);
    EXPECT_STREQ(first, "8");
}

TEST(TokenizerTest, FieldsAreLimitedTo511Characters)
{
    // With its terminating null, a field of 511 characters fills 512 bytes exactly.
    std::string fits(511, 'x');
    std::string tooLong(512, 'y');
    std::string text = fits + "," + tooLong;
    cv_tokenizer_t tokenizer;
    CVI_TokenizerInit(&tokenizer, text.c_str(), ',', nullptr);
    EXPECT_EQ(std::string(CVI_TokenizerNext(&tokenizer)), fits);
    // A field that is too long is refused whole, not cut short.
    EXPECT_EQ(CVI_TokenizerNext(&tokenizer), nullptr);
    EXPECT_EQ(CVI_TokenizerNext(&tokenizer), nullptr); // the position stays put
    EXPECT_EQ(CVI_TokenizerGetField(&tokenizer, 1), nullptr);
}

TEST(TokenizerTest, ScratchRingHasEightBuffersPerThread)
{
    // The ring may stand at any position by now, so the test compares with the first buffer it
    // gets, not with a fixed one.
    char* first = CVI_NextScratchBuffer();
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_NE(CVI_NextScratchBuffer(), first);
    }
    EXPECT_EQ(CVI_NextScratchBuffer(), first);

    // Another thread's walk never lands in this thread's buffers.
    snprintf(first, 512, "main");
    std::vector<char*> other;
    // The join comes before the vector is read, so it needs no lock.
    std::thread(
        [&other]
        {
            for (int i = 0; i < 8; ++i)
            {
                char* buffer = CVI_NextScratchBuffer();
                snprintf(buffer, 512, "worker");
                other.push_back(buffer);
            }
        })
        .join();
    for (char* buffer : other)
    {
        EXPECT_NE(buffer, first);
    }
    EXPECT_STREQ(first, "main");
}
