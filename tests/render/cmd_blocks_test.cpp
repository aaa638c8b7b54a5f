/*
 * Runs linkCommandBlocks on hand-built lists of command links. Each end must point to its own
 * begin, and each begin or command to the nearest enclosing block that loops, or -1 if there is
 * none. Blocks left open at the end of the list are accepted. An end that closes no open block
 * makes the function refuse the list and print an error.
 */
#include "RyCmdBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Entry
{
	E_RY_CMD_KIND kind;
	irr::u32 loopCount;
	const char* name;
};

// Copies each entry into a link, with Name holding the literal's pointer; RelatedBlock is left for
// linkCommandBlocks to fill.
irr::core::array<SRyCmdBlockLink> listOf(const std::vector<Entry>& entries)
{
	irr::core::array<SRyCmdBlockLink> list;
	for (const Entry& e : entries)
	{
		SRyCmdBlockLink link;
		link.Kind = e.kind;
		link.LoopCount = e.loopCount;
		link.Name = e.name;
		list.push_back(link);
	}
	return list;
}
} // namespace

TEST(CmdBlocks, EndBlocksFindTheirBeginAndBeginsTheLoopingBlockAround)
{
	irr::core::array<SRyCmdBlockLink> list = listOf({
		{ ERCK_BEGIN_BLOCK, 3, "Outer #LOOP 3" }, // 0
		{ ERCK_BEGIN_BLOCK, 1, "Plain" },         // 1: inside 0, which loops
		{ ERCK_BEGIN_BLOCK, 2, "Inner #LOOP 2" }, // 2: inside 1 (no loop) and 0 (loops)
		{ ERCK_COMMAND, 1, "A" },                 // 3
		{ ERCK_END_BLOCK, 1, "End inner" },       // 4
		{ ERCK_BEGIN_BLOCK, 1, "Next" },          // 5: inside 1 and 0
		{ ERCK_END_BLOCK, 1, "End next" },        // 6
		{ ERCK_END_BLOCK, 1, "End plain" },       // 7
		{ ERCK_COMMAND, 1, "B" },                 // 8
		{ ERCK_END_BLOCK, 1, "End outer" },       // 9
		{ ERCK_BEGIN_BLOCK, 4, "Open to the end" }, // 10: never closed
		{ ERCK_BEGIN_BLOCK, 1, "Inside it" },     // 11
	});
	ASSERT_TRUE(linkCommandBlocks(list));
	// For example, entry 2 sits inside entry 1, whose LoopCount is 1, so the search goes out to
	// entry 0, which loops 3 times, giving 0.
	const irr::s32 expected[] = { -1, 0, 0, -1, 2, 0, 5, 1, -1, 0, -1, 10 };
	for (irr::u32 i = 0; i < list.size(); ++i)
		EXPECT_EQ(expected[i], list[i].RelatedBlock) << i;
}

TEST(CmdBlocks, AnEndBlockWithoutAnOpenBlockRefusesTheList)
{
	const std::vector<std::vector<Entry>> lists = {
		{ { ERCK_END_BLOCK, 1, "Stray" } },
		{ { ERCK_BEGIN_BLOCK, 1, "B" }, { ERCK_END_BLOCK, 1, "E" }, { ERCK_COMMAND, 1, "C" }, { ERCK_END_BLOCK, 1, "Stray" } },
	};
	for (const std::vector<Entry>& entries : lists)
	{
		irr::core::array<SRyCmdBlockLink> list = listOf(entries);
		// The error is printed to standard output, so it is captured around the call.
		testing::internal::CaptureStdout();
		EXPECT_FALSE(linkCommandBlocks(list));
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_NE(std::string::npos, out.find("ERROR : CRyRendererCmds command 'Stray' ends no open block")) << out;
	}
}
