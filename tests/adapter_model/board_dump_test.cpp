// The board's state as the text the Wine suite reads from the board-model
// Windows program.
#include "platform/adapter_model/board_dump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(BoardDump, RegisterPalettesPortCountsAndLastWritesEndedByEnd) {
    adapter_model::Board board;
    board.SetPaletteControl(0x16);
    board.OutByte(0x3C8, 0x01); // DAC entry 1 of the 256-entry palette
    board.OutByte(0x3C9, 0x0A);
    board.OutByte(0x3C9, 0x0B);
    board.OutByte(0x3C9, 0xFC);
    for (int i = 0; i < 20; ++i) {
        board.OutByte(0x3C4, static_cast<uint8_t>(i));
    }
    board.InByte(0x3DA);
    board.Palette32()[31] = {1, 2, 3};

    std::string text = adapter_model::BoardDumpText(board);
    std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "lumivex board");
    EXPECT_EQ(lines[1], "register E0 16");
    // 8-bit components are on (bit 4): the entry keeps its whole bytes.
    ASSERT_EQ(lines[2].size(), std::string("palette256 ").size() + 256 * 6);
    EXPECT_EQ(lines[2].substr(0, 11 + 12), "palette256 0000000A0BFC");
    EXPECT_EQ(lines[2].substr(11 + 6 * 255), "FFFFFF");
    ASSERT_EQ(lines[3].size(), std::string("palette32 ").size() + 32 * 6);
    EXPECT_EQ(lines[3].substr(10 + 6 * 31), "010203");
    EXPECT_EQ(lines[4], "port 03C4 reads 0 writes 20");
    EXPECT_EQ(lines[5], "port 03C8 reads 0 writes 1");
    EXPECT_EQ(lines[6], "port 03C9 reads 0 writes 3");
    EXPECT_EQ(lines[7], "port 03DA reads 1 writes 0");
    // The last 16 writes, oldest first: the 0x3C4 writes 4..19.
    ASSERT_EQ(lines.size(), 8u + adapter_model::kDumpedWrites + 1);
    EXPECT_EQ(lines[8], "write 03C4 0004");
    EXPECT_EQ(lines[8 + 15], "write 03C4 0013");
    EXPECT_EQ(lines.back(), "end");
    EXPECT_EQ(text.back(), '\n');
}

// With no trace kept the dump still holds the state and the counts.
TEST(BoardDump, WithoutATraceListsNoWrites) {
    adapter_model::Board board;
    board.SetTraceCapacity(0);
    board.OutByte(0x3C8, 7);
    std::vector<std::string> lines = Lines(adapter_model::BoardDumpText(board));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "port 03C8 reads 0 writes 1");
    EXPECT_EQ(lines[5], "end");
}

} // namespace
