#include "RyCmdDirective.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct DirectiveCase
{
	const char* name;
	bool hasCondition;
	const char* condition;
	irr::u32 loopCount;
};
} // namespace

TEST(CmdDirective, NamesGiveConditionAndLoopCount)
{
	const DirectiveCase cases[] = {
		{ "Pass", false, "", 1 },
		{ "Pass #IF time>=2 #LOOP 3", true, "time>=2 ", 3 },
		{ "Flare #IF attime(4.5) #LOOP 3", true, "attime(4.5) ", 3 },
		{ "Pass #LOOP 3 #IF time>1", true, "time>1", 3 },
		// the lower-case form wins wherever it stands
		{ "A #IF time>1 #if baking", true, "baking", 1 },
		{ "A #LOOP 2 #loop 5", false, "", 5 },
		// a duplicate's number after a blank is no part of the text; a call's argument is
		{ "Blur #IF time>2 (3)", true, "time>2 ", 1 },
		{ "Blur #IF time>2 ()", true, "time>2 ", 1 },
		{ "X #IF attime(5)", true, "attime(5)", 1 },
		{ "X #IF attime(5) (2)", true, "attime(5) ", 1 },
		{ "X #IF (time)", true, "(time)", 1 },
		{ "Blur #LOOP 4 (3)", false, "", 4 },
		// loop counts: leading digits, none or 0 mean once
		{ "A #LOOP 0", false, "", 1 },
		{ "A #LOOP x", false, "", 1 },
		{ "A #LOOP ", false, "", 1 },
		{ "A #LOOP 12abc", false, "", 12 },
		{ "A #LOOP 99999999999", false, "", 0xFFFFFFFFu },
		// the directive word includes its blank
		{ "A #IFtime", false, "", 1 },
		{ "A #LOOP3", false, "", 1 },
		{ "A #IF ", true, "", 1 },
	};
	for (const DirectiveCase& c : cases)
	{
		const SRyCmdDirectives d = parseCommandDirectives(c.name);
		EXPECT_EQ(c.hasCondition, d.HasCondition) << c.name;
		EXPECT_EQ(std::string(c.condition), d.ConditionText.c_str()) << c.name;
		EXPECT_EQ(c.loopCount, d.LoopCount) << c.name;
	}
}

TEST(CmdDirective, TextEndsAtTheNextHashOnly)
{
	irr::core::stringc text = "stale";
	EXPECT_FALSE(extractDirective("Pass", "#if ", "#IF ", text));
	EXPECT_EQ(std::string(""), text.c_str());
	EXPECT_FALSE(extractDirective(nullptr, "#if ", "#IF ", text));
	// the number suffix rule applies only where the text runs to the end of the name
	ASSERT_TRUE(extractDirective("A #IF time>1 (2) #LOOP 3", "#if ", "#IF ", text));
	EXPECT_EQ(std::string("time>1 (2) "), text.c_str());
}
