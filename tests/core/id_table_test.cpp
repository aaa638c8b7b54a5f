/*
 * Tests the fixed-capacity ID table. Creation accepts only positive capacities, and every slot
 * starts empty. Add, get and remove refuse IDs outside 0 to capacity-1, as well as duplicate adds
 * and removes of free IDs, and each refusal sets a message. That message is read without naming a
 * table, so it is held outside any table and shared between calls. highestId only ever rises, and
 * a null table makes every call fail without crashing.
 */
#include "RyIdTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(IdTable, CreateRefusesCapacitiesItCannotHold)
{
	// Zero, negative and INT_MIN capacities all return null instead of a table.
	EXPECT_EQ(nullptr, ryIdTableCreate(0));
	EXPECT_EQ(nullptr, ryIdTableCreate(-5));
	EXPECT_EQ(nullptr, ryIdTableCreate(INT_MIN));
	SRyIdTable* table = ryIdTableCreate(1000);
	ASSERT_NE(nullptr, table);
	EXPECT_EQ(1000, table->capacity);
	EXPECT_EQ(0, table->highestId);
	for (int id = 0; id < 1000; ++id)
		ASSERT_EQ(nullptr, ryIdTableGet(table, id));
	EXPECT_EQ(0, ryIdTableDestroy(table));
}

TEST(IdTable, RefusalsExplainThemselves)
{
	SRyIdTable* table = ryIdTableCreate(1000);
	ASSERT_NE(nullptr, table);
	int a = 1, b = 2;
	ASSERT_EQ(0, ryIdTableAdd(table, 5, &a));
	ASSERT_EQ(0, ryIdTableAdd(table, 999, &b));

	struct Case
	{
		const char* operation;
		int id;
		const char* message;
	};
	// Each refusal formats its own message: the valid range is 0 to capacity-1, so 1000 and
	// INT_MAX fail against capacity 1000 and the message quotes both numbers.
	const Case cases[] = {
		{ "add", -1, "invalid negative ID -1" },
		{ "get", -1, "invalid negative ID -1" },
		{ "remove", -1, "invalid negative ID -1" },
		{ "add", 1000, "invalid ID 1000 greater or equals than 1000" },
		{ "get", 1000, "invalid ID 1000 greater or equals than 1000" },
		{ "remove", 1000, "invalid ID 1000 greater or equals than 1000" },
		{ "get", INT_MAX, "invalid ID 2147483647 greater or equals than 1000" },
		{ "add", 5, "id 5 already exist" },
		{ "remove", 6, "id 6 does not exist" },
	};
	for (const Case& c : cases)
	{
		// Seeding "stale" first means the STREQ below fails if a refusal leaves the old message in
		// place.
		ryIdTableFormatError("%s", "stale");
		const std::string op = c.operation;
		if (op == "add")
			EXPECT_EQ(-1, ryIdTableAdd(table, c.id, &b)) << op << c.id;
		else if (op == "get")
			EXPECT_EQ(nullptr, ryIdTableGet(table, c.id)) << op << c.id;
		else
			EXPECT_EQ(-1, ryIdTableRemove(table, c.id)) << op << c.id;
		EXPECT_STREQ(c.message, ryIdTableGetError()) << op << c.id;
	}
	// The refused add kept the first object.
	EXPECT_EQ(&a, ryIdTableGet(table, 5));
	ryIdTableDestroy(table);
}

TEST(IdTable, HighestIdNeverGoesDown)
{
	SRyIdTable* table = ryIdTableCreate(10);
	int objects[3] = {};
	ASSERT_EQ(0, ryIdTableAdd(table, 7, &objects[0]));
	EXPECT_EQ(7, table->highestId);
	ASSERT_EQ(0, ryIdTableRemove(table, 7));
	EXPECT_EQ(7, table->highestId);
	EXPECT_EQ(nullptr, ryIdTableGet(table, 7));
	ASSERT_EQ(0, ryIdTableAdd(table, 2, &objects[1]));
	EXPECT_EQ(7, table->highestId);
	// Storing null succeeds, leaves the slot free and still raises highestId.
	ASSERT_EQ(0, ryIdTableAdd(table, 9, nullptr));
	EXPECT_EQ(9, table->highestId);
	// This second add at 9 succeeds because the null stored there still counts as a free slot.
	EXPECT_EQ(0, ryIdTableAdd(table, 9, &objects[2]));
	EXPECT_EQ(&objects[2], ryIdTableGet(table, 9));
	ryIdTableDestroy(table);
}

TEST(IdTable, FreeSlotGetKeepsTheEarlierMessage)
{
	SRyIdTable* table = ryIdTableCreate(4);
	EXPECT_EQ(-1, ryIdTableRemove(table, 3));
	// A get on a free slot returns null without setting a message, so the text from the failed
	// remove survives.
	EXPECT_EQ(nullptr, ryIdTableGet(table, 2));
	EXPECT_STREQ("id 3 does not exist", ryIdTableGetError());
	ryIdTableDestroy(table);
}

TEST(IdTable, NullTableFailsCleanly)
{
	int a = 0;
	EXPECT_EQ(-1, ryIdTableAdd(nullptr, 1, &a));
	EXPECT_EQ(nullptr, ryIdTableGet(nullptr, 1));
	EXPECT_EQ(-1, ryIdTableRemove(nullptr, 1));
	// Destroying a null table returns 0, the same as destroying a real one.
	EXPECT_EQ(0, ryIdTableDestroy(nullptr));
}

TEST(IdTable, FormattedErrorsAreCutAt1022Characters)
{
	const std::string longText(3000, 'x');
	ryIdTableFormatError("%s", longText.c_str());
	// The 3000 'x' characters are cut to exactly 1022 in the stored message.
	EXPECT_EQ(std::string(1022, 'x'), ryIdTableGetError());
}
