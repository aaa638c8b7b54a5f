#include "AllocationCounter.h"
#include "CRyCmdCondition.h"
#include "SRyCmdConditionScope.h"
#include "SRyCmdGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace
{
SRyCmdFrameTimes framesAt(irr::u32 previousMs, irr::u32 currentMs, bool transitionForced = false)
{
	SRyCmdFrameTimes t;
	t.PrevSceneTime = previousMs;
	t.SceneTime = currentMs;
	t.SceneStartTime = 1000;
	t.FrameRate = 30.f;
	t.TransitionForced = transitionForced;
	return t;
}

std::unique_ptr<CRyCmdCondition> compileOrFail(const char* text, SRyCmdConditionScope& scope)
{
	std::unique_ptr<CRyCmdCondition> c(CRyCmdCondition::compile(text, &scope, "test"));
	EXPECT_TRUE(c) << text;
	return c;
}

struct ValueCase
{
	const char* text;
	double expected;
};
} // namespace

TEST(CmdCondition, OperatorsPrecedenceAndBuiltIns)
{
	SRyCmdConditionScope scope;
	scope.setFrame(framesAt(2000, 2500), true);
	const double pi = 3.14159265358979323846;
	const ValueCase cases[] = {
		// the frame variables: time 2.5 s, absolute 3.5 s, 30 frames a second, into a texture
		{ "time", 2.5 }, { "timeabs", 3.5 }, { "frame", 105.0 }, { "baking", 1.0 },
		{ "time>=2 && baking", 1.0 }, { "time>=2 && !baking", 0.0 },
		// precedence, loosest first: || && (== !=) (< <= > >=) (+ -) (* / %) ^ unary
		{ "1 || 0 && 0", 1.0 }, { "3 == 3 <= 1", 0.0 }, { "1+2*3", 7.0 }, { "2*3^2", 18.0 },
		{ "-2^2", 4.0 }, { "2^3^2", 64.0 }, { "2^-1", 0.5 }, { "10-4-3", 3.0 }, { "7%4", 3.0 },
		{ "-7%4", -3.0 }, { "!0", 1.0 }, { "!(1<2)", 0.0 }, { "1 != 2", 1.0 }, { "+3", 3.0 },
		{ "2>1", 1.0 }, { "2<1", 0.0 }, { "1>=1", 1.0 }, { "1<=0", 0.0 }, { "1/4", 0.25 },
		{ "1 ? 2 : 3", 2.0 }, { "0 || 1 ? 2 : 3", 2.0 }, { "0 ? 1 : 0 ? 2 : 3", 3.0 },
		// built-ins; "log" is the common logarithm
		{ "log(100)", 2.0 }, { "log10(1000)", 3.0 }, { "ln(e)", 1.0 }, { "pi", pi },
		{ "atan2(1, 1)", pi / 4 }, { "pow(2, 10)", 1024.0 }, { "floor(-1.5)", -2.0 }, { "ceil(1.2)", 2.0 },
		{ "abs(-3)", 3.0 }, { "sqrt(16)", 4.0 }, { "exp(0)", 1.0 }, { "sin(0)+cos(0)+tan(0)", 1.0 },
		{ "asin(1)", pi / 2 }, { "acos(1)", 0.0 }, { "atan(0)", 0.0 }, { "sinh(0)+cosh(0)+tanh(0)", 1.0 },
		{ "fac(5)", 120.0 }, { "fac(5.7)", 120.0 }, { "fac(0)", 1.0 }, { "ncr(6, 2)", 15.0 }, { "ncr(6, 6)", 1.0 },
		{ "npr(6, 2)", 30.0 }, { "fac(171)", HUGE_VAL }, { "ncr(1e9, 5e8)", HUGE_VAL }, { "ncr(1e300, 5e299)", HUGE_VAL },
		{ "ncr(6, 0)", 1.0 },
	};
	for (const ValueCase& c : cases)
	{
		std::unique_ptr<CRyCmdCondition> condition = compileOrFail(c.text, scope);
		if (!condition)
			continue;
		if (std::isinf(c.expected))
			EXPECT_EQ(c.expected, condition->evaluate()) << c.text;
		else
			EXPECT_NEAR(c.expected, condition->evaluate(), 1e-12) << c.text;
	}
	// Combinations count whole numbers only: infinite, unknown or fractional arguments have none,
	// whether folded when compiled (constants) or met in a frame (time / 0 is infinite at 2.5 s).
	for (const char* text : { "fac(-1)", "ncr(2, 3)", "ncr(-1, 0)", "npr(2, 3)", "ncr(1/0, 1/0)", "ncr(time/0, time/0)",
			 "npr(1/0, 1/0)", "ncr(1/0, 2)", "ncr(0/0, 1)", "ncr(6.5, 2)", "ncr(6, 2.5)", "npr(6, 2.5)" })
	{
		std::unique_ptr<CRyCmdCondition> condition = compileOrFail(text, scope);
		if (condition)
		{
			EXPECT_TRUE(std::isnan(condition->evaluate())) << text;
		}
	}
}

TEST(CmdCondition, SyntaxErrorsLogThePosition)
{
	struct ErrorCase
	{
		const char* text;
		const char* line;
	};
	const ErrorCase cases[] = {
		{ "2 3", "ERROR : Error 2 when compiling expression of command 'test' : Expr = '2 3' " },
		{ "time >", "ERROR : Error 7 when compiling expression of command 'test' : Expr = 'time >' " },
		{ "x > 1", "ERROR : Error 0 when compiling expression of command 'test' : Expr = 'x > 1' " },
		{ "attime(5", "Expr = 'attime(5' " },
		{ "attime", "Expr = 'attime' " },
		{ "_pi", "Expr = '_pi' " },
		{ "sign(1)", "Expr = 'sign(1)' " },
		{ "", "Expr = '' " },
	};
	SRyCmdConditionScope scope;
	for (const ErrorCase& c : cases)
	{
		testing::internal::CaptureStdout();
		CRyCmdCondition* condition = CRyCmdCondition::compile(c.text, &scope, "test");
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(nullptr, condition) << c.text;
		delete condition;
		EXPECT_NE(std::string::npos, out.find(c.line)) << c.text << "\n" << out;
	}
}

TEST(CmdCondition, AtTimeFiresInTheFrameThatCrossesIt)
{
	SRyCmdConditionScope scope;
	std::unique_ptr<CRyCmdCondition> atTime = compileOrFail("attime(5)", scope);
	ASSERT_TRUE(atTime);

	// Forwards and then backwards over 5 s in steps of 100 ms: exactly one frame each way, the
	// step between 5.0 and 5.1 s (5 s itself belongs to the step it starts, either way).
	for (int direction : { 1, -1 })
	{
		int fired = 0;
		irr::u32 firedAt = 0;
		for (int step = 0; step < 50; ++step)
		{
			const irr::u32 from = direction > 0 ? 4000 + step * 100 : 6000 - step * 100;
			const irr::u32 to = from + direction * 100;
			scope.setFrame(framesAt(from, to), false);
			if (atTime->isMet())
			{
				++fired;
				firedAt = to;
			}
		}
		EXPECT_EQ(1, fired) << direction;
		EXPECT_EQ(direction > 0 ? 5100u : 5000u, firedAt) << direction;
	}

	// A forced camera transition fires it in every frame at or after 5 s, and only then.
	const irr::u32 times[] = { 4000, 4999, 5000, 7000, 5000 };
	const bool expected[] = { false, false, true, true, true };
	for (int i = 0; i < 5; ++i)
	{
		scope.setFrame(framesAt(times[i], times[i], true), false);
		EXPECT_EQ(expected[i], atTime->isMet()) << times[i];
	}
}

TEST(CmdCondition, AbsoluteTimeAndFrameFunctions)
{
	SRyCmdConditionScope scope;
	// start 1 s, 30 frames a second: scene 2.0 -> 2.1 s is absolute 3.0 -> 3.1 s, frames 90 -> 93
	scope.setFrame(framesAt(2000, 2100), false);
	const ValueCase cases[] = {
		{ "attimeabs(3)", 1.0 }, { "attimeabs(2)", 0.0 }, { "attime(2.05)", 1.0 }, { "attime(3)", 0.0 },
		{ "atframe(92)", 1.0 }, { "atframe(93)", 0.0 }, { "atframe(90)", 1.0 }, { "atframe(89)", 0.0 },
		{ "attime(2) + attimeabs(3) + atframe(91)", 3.0 },
	};
	for (const ValueCase& c : cases)
	{
		std::unique_ptr<CRyCmdCondition> condition = compileOrFail(c.text, scope);
		if (condition)
		{
			EXPECT_EQ(c.expected, condition->evaluate()) << c.text;
		}
	}
}

TEST(CmdCondition, GateOfACommandName)
{
	SRyCmdConditionScope scope;
	SRyCmdGate pass;
	pass.setFromName("Pass #IF time>=2 #LOOP 3", &scope);
	EXPECT_EQ(3u, pass.LoopCount);
	scope.setFrame(framesAt(900, 1000), false);
	EXPECT_FALSE(pass.isEnabled(scope));
	scope.setFrame(framesAt(2400, 2500), false);
	EXPECT_TRUE(pass.isEnabled(scope));

	// A condition that does not compile leaves the command running in every frame.
	SRyCmdGate broken;
	testing::internal::CaptureStdout();
	broken.setFromName("Blur #IF time >> 2", &scope);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, out.find("when compiling expression of command 'Blur #IF time >> 2' : Expr = 'time >> 2' "))
		<< out;
	EXPECT_FALSE(broken.Condition);
	for (irr::u32 ms : { 0u, 1000u, 2500u, 90000u })
	{
		scope.setFrame(framesAt(ms, ms + 16), false);
		EXPECT_TRUE(broken.isEnabled(scope)) << ms;
		scope.setFrame(framesAt(ms, ms + 16), true);
		EXPECT_TRUE(broken.isEnabled(scope)) << ms;
	}

	// The switches: one for frames into a texture, one for the display, before the condition.
	SRyCmdGate plain;
	plain.setFromName("Plain", &scope);
	plain.DisabledWhenBaking = true;
	scope.setFrame(framesAt(0, 16), true);
	EXPECT_FALSE(plain.isEnabled(scope));
	scope.setFrame(framesAt(0, 16), false);
	EXPECT_TRUE(plain.isEnabled(scope));
	plain.DisabledWhenBaking = false;
	plain.DisabledWhenDisplay = true;
	EXPECT_FALSE(plain.isEnabled(scope));
	scope.setFrame(framesAt(0, 16), true);
	EXPECT_TRUE(plain.isEnabled(scope));
}

TEST(CmdCondition, EvaluatingABuiltConditionAllocatesNothing)
{
	SRyCmdConditionScope scope;
	std::unique_ptr<CRyCmdCondition> condition =
		compileOrFail("attime(5) || time>=2 && !baking || atframe(3) + fac(3) > 100", scope);
	ASSERT_TRUE(condition);
	const long before = testAllocationCount();
	int met = 0;
	for (irr::u32 ms = 0; ms < 10000; ms += 100)
	{
		scope.setFrame(framesAt(ms, ms + 100), false);
		met += condition->isMet() ? 1 : 0;
	}
	EXPECT_EQ(before, testAllocationCount());
	EXPECT_EQ(81, met); // the frames ending at 2 s or later; the one crossing 5 s is among them
}
