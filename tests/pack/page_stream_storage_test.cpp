// The page stream's chunked storage: groups (pages) read back whole and in order, whatever
// chunk boundaries they cross; texts keep their bytes across text-pool chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/NdrStream.h"

using namespace quillmark::pack;

namespace {

struct GroupCase {
    const char *name;
    size_t chunkItems;
    std::vector<size_t> groups;   // items per group, in order
};

class ChunkedArrayTest : public ::testing::TestWithParam<GroupCase> {};

// Items hold consecutive numbers, so the item at logical index n must equal n. Only the begin of
// each group is recorded; its end is the next group's begin, or size() for the last one.
TEST_P(ChunkedArrayTest, EveryGroupReadsBackContiguousAndInOrder)
{
    const GroupCase &c = GetParam();
    TChunkedArray<int> items(c.chunkItems);
    std::vector<size_t> begins;
    int next = 0;
    for (size_t count : c.groups) {
        items.BeginGroup();
        // The index is logical: room left at a chunk's end when a group moves is not counted. With
        // chunks of 4 and groups {3, 3, 3, 3} the begins are 0, 3, 6, 9 and the final size is 12.
        begins.push_back(items.size());
        for (size_t i = 0; i < count; ++i)
            items.push_back(next++);
    }
    ASSERT_EQ(items.size(), static_cast<size_t>(next));
    for (size_t g = 0; g < c.groups.size(); ++g) {
        const size_t b = begins[g];
        const size_t e = g + 1 < begins.size() ? begins[g + 1] : items.size();
        const int *last = nullptr;
        // One pointer pair has to cover the whole group, so a group split over two chunks would
        // fail the loop below.
        const int *first = items.Items(b, e, &last);
        ASSERT_EQ(static_cast<size_t>(last - first), c.groups[g]) << "group " << g;
        for (size_t i = 0; i < c.groups[g]; ++i)
            EXPECT_EQ(first[i], static_cast<int>(b + i)) << "group " << g << " item " << i;
    }
}

// In "empty_groups" the begins are 0, 0, 2, 2, 2, 7: an empty group shares its begin with the next
// group and must give an empty range, also at the very end.
INSTANTIATE_TEST_SUITE_P(
    Groups, ChunkedArrayTest,
    ::testing::Values(GroupCase{"fits_one_chunk", 16, {3, 4, 5}},
                      GroupCase{"exactly_full_chunks", 4, {4, 4, 4}},
                      GroupCase{"group_moves_to_next_chunk", 4, {3, 3, 3, 3}},
                      GroupCase{"group_larger_than_a_chunk", 4, {1, 11, 2, 9}},
                      GroupCase{"first_group_grows_alone", 2, {17}},
                      GroupCase{"empty_groups", 3, {0, 2, 0, 0, 5, 0}},
                      GroupCase{"one_item_chunks", 1, {1, 2, 3, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChunkedArrayTest, OpenGroupItemStaysWritableAfterItMoves)
{
    TChunkedArray<int> items(4);
    items.push_back(100);
    items.BeginGroup();
    items.push_back(1);
    items.push_back(2);
    items.push_back(3);
    items.push_back(4);   // the chunk is full: the group moves on
    // GroupItem counts from 1 within the open group. Both writes come after the move, so they must
    // reach the new place and not the old copy.
    items.GroupItem(1) = 20;
    items.GroupItem(4) = 40;
    const int *last = nullptr;
    const int *first = items.Items(1, 5, &last);
    EXPECT_EQ(std::vector<int>(first, last), (std::vector<int>{20, 2, 3, 40}));
    // Item 0 was stored before BeginGroup, so it is no part of the moved group and must stay
    // readable by its old index.
    first = items.Items(0, 1, &last);
    EXPECT_EQ(std::vector<int>(first, last), (std::vector<int>{100}));
}

TEST(TextPoolTest, TextsCrossingAChunkEndKeepTheirBytes)
{
    TTextPool pool;
    // The first text leaves 10 bytes before the chunk size is reached, too few for the 16 bytes
    // that follow. The empty text and the one of 65535 bytes are the length extremes here.
    const std::vector<std::string> texts = {std::string(TTextPool::kChunkBytes - 10, 'a'),
                                            "0123456789ABCDEF", "", std::string(0xFFFF, 'b'),
                                            "\xD6\xD0\xCE\xC4"};
    std::vector<size_t> offsets;
    for (const auto &t : texts)
        offsets.push_back(pool.Append(t));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(pool.Text(offsets[i], texts[i].size()), texts[i]) << "text " << i;
    size_t bytes = 0;
    for (const auto &t : texts)
        bytes += t.size();
    // The size is the sum of the text lengths, without any bytes skipped at a chunk's end.
    EXPECT_EQ(pool.size(), bytes);
}

// A stream whose pages cross chunk boundaries of the texts and lines: each page gives back its
// own runs, texts and joined lines.
TEST(PageStreamStorageTest, PagesAcrossChunksReadBackWhole)
{
    TRvPageStream s;
    const int font = s.FontIndex(TStreamFont{});
    const int pen = s.PenIndex(TStreamPen{});
    // The counts mix pages of one run, none and many thousands, so page borders fall at uneven
    // places. The largest i, 139999, is still exact in a float, which lets the checks below
    // compare Y1 for equality.
    const std::vector<int> runsPerPage = {70000, 3, 65533, 1, 0, 140000, 7};
    for (size_t p = 0; p < runsPerPage.size(); ++p) {
        s.BeginPage(8.5, 11.0);
        for (int i = 0; i < runsPerPage[p]; ++i) {
            const std::string text = std::to_string(p) + ":" + std::to_string(i);
            s.AddText(0, static_cast<float>(i), 1, 0, text, font, pjLeft, false);
            // Two joining segments make one line per run.
            s.AddLine(0, static_cast<float>(i), 1, static_cast<float>(i), pen);
            s.AddLine(1, static_cast<float>(i), 2, static_cast<float>(i), pen);
        }
    }
    ASSERT_EQ(s.PageCount(), static_cast<int>(runsPerPage.size()));
    for (size_t p = 0; p < runsPerPage.size(); ++p) {
        const auto texts = s.Texts(static_cast<int>(p));
        const auto lines = s.Lines(static_cast<int>(p));
        ASSERT_EQ(texts.size(), static_cast<size_t>(runsPerPage[p])) << "page " << p;
        ASSERT_EQ(lines.size(), static_cast<size_t>(runsPerPage[p])) << "page " << p;
        int i = 0;
        for (const auto &run : texts) {
            // ASSERT leaves the test at the first mismatch; an EXPECT could report up to 140000
            // failures for one page.
            ASSERT_EQ(s.TextOf(run), std::to_string(p) + ":" + std::to_string(i)) << "page " << p;
            ++i;
        }
        i = 0;
        for (const auto &line : lines) {
            ASSERT_EQ(line.Y1, static_cast<float>(i)) << "page " << p;
            ASSERT_EQ(line.X2, 2.0f) << "page " << p << " line " << i;
            ++i;
        }
    }
}

} // namespace
