// The look-up and registration every flat-API family shares: exact texts and codes for IDs
// out of range, free slots (never an older refusal's text), used IDs, and no table at all.
#include "RyRegistry.h"

#include "RyIdTable.h"
#include "RyLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Turns a null last-error text into an empty string so it can be compared with std::string
// literals; the error code is written through code.
std::string lastError(int* code)
{
	const char* text = ryGetLastError(code);
	return text ? text : "";
}

// Each test starts with last error cleared and logging off, so only the calls under test can set
// the text; the table takes IDs below 1000, as the out-of-range case for 1000 shows.
class RegistryTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		rySetLogLevel(RY_LOG_NONE);
		ryClearLastError();
		table = ryIdTableCreate(1000);
	}
	void TearDown() override { ryIdTableDestroy(table); }
	SRyIdTable* table = nullptr;
	// Only the addresses of these two ints are stored; the tests compare pointers, never the
	// values.
	int first = 1, second = 2;
};

// A failed get always gives code 1 and the text "<family> ID <id> does not exist. " followed by
// the table's own reason, which is empty for a free slot in range.
TEST_F(RegistryTest, FreeAndRefusedIdsGiveTheFamilyTextWithTheTableText)
{
	ASSERT_TRUE(ryRegistryAdd(table, 5, &first, "Object", 2));
	struct
	{
		int id;
		const char* text;
	} cases[] = {
		{-1, "Object ID -1 does not exist. invalid negative ID -1"},
		{1000, "Object ID 1000 does not exist. invalid ID 1000 greater or equals than 1000"},
		// After a refusal, a free slot in range must not carry that refusal's text along.
		{6, "Object ID 6 does not exist. "},
	};
	// The last error is cleared on each pass, so an older reason could only reach case 6 through
	// state kept by the registry or the table.
	for (const auto& c : cases)
	{
		ryClearLastError();
		EXPECT_EQ(ryRegistryGet(table, c.id, "Object"), nullptr) << c.id;
		int code = 0;
		EXPECT_EQ(lastError(&code), c.text);
		EXPECT_EQ(code, 1);
	}
	// A successful get sets no error; find is the quiet look-up and gives null for an ID out of
	// range or a missing table.
	ryClearLastError();
	EXPECT_EQ(ryRegistryGet(table, 5, "Object"), &first);
	EXPECT_EQ(ryGetLastError(nullptr), nullptr);
	EXPECT_EQ(ryRegistryFind(table, 5), &first);
	EXPECT_EQ(ryRegistryFind(table, -1), nullptr);
	EXPECT_EQ(ryRegistryFind(table, 1000), nullptr);
	EXPECT_EQ(ryRegistryFind(nullptr, 5), nullptr);
}

// Add refusals read "invalid <family> ID <id> : <reason>" and carry the code passed as the last
// argument, here 2 and then 3.
TEST_F(RegistryTest, RegisteringAUsedIdKeepsTheFirstEntry)
{
	ASSERT_TRUE(ryRegistryAdd(table, 5, &first, "Object", 2));
	EXPECT_FALSE(ryRegistryAdd(table, 5, &second, "Object", 2));
	int code = 0;
	EXPECT_EQ(lastError(&code), "invalid Object ID 5 : id 5 already exist");
	EXPECT_EQ(code, 2);
	EXPECT_EQ(ryRegistryFind(table, 5), &first);

	EXPECT_FALSE(ryRegistryAdd(table, -1, &second, "Image", 3));
	EXPECT_EQ(lastError(&code), "invalid Image ID -1 : invalid negative ID -1");
	EXPECT_EQ(code, 3);
	// A null entry is refused and leaves the slot empty.
	EXPECT_FALSE(ryRegistryAdd(table, 7, nullptr, "Image", 3));
	EXPECT_EQ(ryRegistryFind(table, 7), nullptr);
}

TEST_F(RegistryTest, RemovingIsSilentForFreeIdsAndTheHighestIdBoundsTheWalk)
{
	// With no table the highest ID is -1; otherwise it is the largest registered ID, 42 here.
	EXPECT_EQ(ryRegistryHighestId(nullptr), -1);
	ASSERT_TRUE(ryRegistryAdd(table, 42, &first, "Light", 2));
	EXPECT_EQ(ryRegistryHighestId(table), 42);
	ryClearLastError();
	// Removing a free, negative or tableless ID sets no error.
	ryRegistryRemove(table, 42);
	ryRegistryRemove(table, 42);
	ryRegistryRemove(table, -3);
	ryRegistryRemove(nullptr, 3);
	EXPECT_EQ(ryGetLastError(nullptr), nullptr);
	EXPECT_EQ(ryRegistryFind(table, 42), nullptr);
}

// The family text is used exactly as passed, so "effect" stays lower case in the add message.
TEST_F(RegistryTest, WithoutATableEveryCallReportsAndNothingCrashes)
{
	EXPECT_EQ(ryRegistryGet(nullptr, 3, "Effect"), nullptr);
	int code = 0;
	EXPECT_EQ(lastError(&code), "Effect ID 3 does not exist. no table for ID 3");
	EXPECT_EQ(code, 1);
	EXPECT_FALSE(ryRegistryAdd(nullptr, 3, &first, "effect", 2));
	EXPECT_EQ(lastError(&code), "invalid effect ID 3 : no table for ID 3");
	EXPECT_EQ(code, 2);
}
} // namespace

#include "RyApiPath.h"

namespace
{
// fits has RY_API_PATH_SIZE - 2 characters and is copied whole; tooLong has RY_API_PATH_SIZE + 1
// and is refused, leaving an empty string rather than a cut path; a null source is refused too.
TEST(ApiPathTest, PathsThatDoNotFitTheBufferAreRefusedNotCut)
{
	char buffer[RY_API_PATH_SIZE];
	ASSERT_TRUE(ryCopyFullPath(buffer, "/tmp/object.x"));
	EXPECT_STREQ(buffer, "/tmp/object.x");
	const std::string fits = "/" + std::string(RY_API_PATH_SIZE - 3, 'a');
	EXPECT_TRUE(ryCopyFullPath(buffer, fits.c_str()));
	EXPECT_EQ(std::string(buffer), fits);
	const std::string tooLong = "/" + std::string(RY_API_PATH_SIZE, 'a');
	EXPECT_FALSE(ryCopyFullPath(buffer, tooLong.c_str()));
	EXPECT_STREQ(buffer, "");
	EXPECT_FALSE(ryCopyFullPath(buffer, nullptr));
}
} // namespace
