// The record of the desktop's display mode that full-screen players share on the root window: any
// client may write that property, so what does not read as a whole record is refused.
#include "RdDesktopModeRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
SRdDesktopModeRecord twoScreenRecord()
{
	SRdDesktopModeRecord record;
	record.desktop.width = 3200;
	record.desktop.height = 1080;
	record.desktop.widthMm = 846;
	record.desktop.heightMm = 285;
	SRdCrtcConfig left;
	left.crtc = 0x3f;
	left.mode = 0x42;
	left.width = 1920;
	left.height = 1080;
	left.outputs = { 0x40 };
	SRdCrtcConfig right = left;
	right.crtc = 0x3e;
	right.mode = 0x55;
	right.x = 1920;
	right.y = -20; // above the left one's top
	right.width = 1280;
	right.height = 1024;
	right.rotation = 2;
	right.outputs = { 0x41, 0x43 };
	record.desktop.crtcs = { left, right };
	// X's times are 32-bit: one past 2^31 comes back from Xlib sign extended.
	record.playerTime = 0x80000010UL;
	record.givenBackTime = 0x7ffffff0UL;
	// Marks with their top bits set: each half is read back as the unsigned number it was.
	record.setter = { 0x1a00001, 0xfedcba9876543210ULL };
	record.holders = { record.setter, { 0x2200001, 0x80000001ffffffffULL } };
	return record;
}
} // namespace

TEST(DesktopModeRecordTest, ReadsBackWhatWasWritten)
{
	const SRdDesktopModeRecord written = twoScreenRecord();
	std::vector<long> items = rdEncodeDesktopModeRecord(written);
	// As a property of format 32 comes back on a 64-bit Xlib: each item sign extended from 32 bits.
	for (long& item : items)
		item = long(int32_t(uint32_t(item)));
	SRdDesktopModeRecord read;
	ASSERT_TRUE(rdDecodeDesktopModeRecord(items.data(), items.size(), read));
	EXPECT_EQ(written.desktop.width, read.desktop.width);
	EXPECT_EQ(written.desktop.heightMm, read.desktop.heightMm);
	EXPECT_EQ(written.playerTime, read.playerTime);
	EXPECT_EQ(written.givenBackTime, read.givenBackTime);
	EXPECT_TRUE(written.setter == read.setter);
	EXPECT_TRUE(written.holders == read.holders);
	ASSERT_EQ(2u, read.desktop.crtcs.size());
	const SRdCrtcConfig& right = read.desktop.crtcs[1];
	EXPECT_TRUE(right.sameSetting(written.desktop.crtcs[1]));
	EXPECT_EQ(-20, right.y);
	EXPECT_EQ(1024u, right.height);
	EXPECT_TRUE(read.atPlayerConfig(0x80000010UL));
	EXPECT_FALSE(read.atPlayerConfig(0x80000011UL));
	// A setter named, the display is not at a configuration a player gave back.
	EXPECT_FALSE(read.atGivenBackConfig(0x7ffffff0UL));
}

// A holder is its window and its mark together: a new watcher given a dead one's window ID by X
// is not the dead one.
TEST(DesktopModeRecordTest, HolderIsItsWindowAndItsMark)
{
	const SRdHolder dead = { 0x1a00001, 0x1111 };
	EXPECT_TRUE(dead == (SRdHolder{ 0x1a00001, 0x1111 }));
	EXPECT_TRUE(dead != (SRdHolder{ 0x1a00001, 0x2222 }));
	EXPECT_TRUE(dead != (SRdHolder{ 0x1c00001, 0x1111 }));
	SRdDesktopModeRecord record;
	record.givenBackTime = 40;
	EXPECT_TRUE(record.atGivenBackConfig(40));
	EXPECT_FALSE(record.atGivenBackConfig(41)) << "another program changed the display since";
	EXPECT_FALSE(record.atPlayerConfig(40));
}

// Another client's property, or a record cut short or padded, never reads as one: nothing in it
// is trusted to name more items than there are.
TEST(DesktopModeRecordTest, RefusesWhatIsNotAWholeRecord)
{
	const std::vector<long> whole = rdEncodeDesktopModeRecord(twoScreenRecord());
	const auto changed = [&](size_t at, long value) {
		std::vector<long> items = whole;
		items[at] = value;
		return items;
	};
	const struct
	{
		const char* name;
		std::vector<long> items;
	} cases[] = {
		{ "empty", {} },
		{ "another program's magic", changed(0, 0x12345678) },
		{ "an earlier version", changed(1, 1) },
		{ "a later version", changed(1, 3) },
		{ "no desktop size", changed(2, 0) },
		{ "a CRTC count past the items", changed(11, 3) },
		{ "a huge CRTC count", changed(11, 0x7fffffff) },
		{ "a holder count past the items", changed(12, 3) },
		{ "a holder count of one item each", changed(12, 6) },
		{ "an output count past the items", changed(20, 0x10000) },
		{ "cut in the first CRTC", std::vector<long>(whole.begin(), whole.begin() + 17) },
		{ "cut in the last holder's mark", std::vector<long>(whole.begin(), whole.end() - 2) },
		{ "cut in the holders", std::vector<long>(whole.begin(), whole.end() - 1) },
		{ "an item too many", [&] { std::vector<long> items = whole; items.push_back(7); return items; }() },
	};
	for (const auto& c : cases)
	{
		SRdDesktopModeRecord read;
		read.setter.window = 99;
		EXPECT_FALSE(rdDecodeDesktopModeRecord(c.items.data(), c.items.size(), read)) << c.name;
		EXPECT_EQ(99u, read.setter.window) << c.name << ": a refused record changed what it was read into";
	}
}
