// The line preprocessor of the own effect text: formulas, branches, define, cond, include.
#include <gtest/gtest.h>

#include "RyEffectPreprocessor.h"

#include <string>
#include <vector>

using namespace irr;

namespace
{

// Makes a symbol map in which each listed name is defined as true.
struct SSymbols
{
	SSymbols(const std::vector<const c8*>& names)
	{
		for (const c8* name : names)
			Map.insert(name, true);
	}
	RyEffectSymbolMap Map;
};

struct SFormulaCase
{
	const c8* Formula;
	std::vector<const c8*> Symbols;
	bool Value;
	const c8* Error;
};

TEST(EffectPreprocessor, Formulas)
{
	// The digits 1 and 0 are constants, names may contain '-' and '_', and spaces around operators
	// are allowed. With {C}, A and B are both undefined, so the formula is false whichever way it
	// is grouped.
	const SFormulaCase cases[] = {
		{"A|B&!C", {"C"}, false, ""},
		{"A|B&!C", {"A"}, true, ""},
		{"A | B & ! C", {"B"}, true, ""},
		{"(A)", {"A"}, true, ""},
		{"!!A", {"A"}, true, ""},
		{"!!A", {}, false, ""},
		{"1", {}, true, ""},
		{"0|1&1", {}, true, ""},
		{"my-sym_1", {"my-sym_1"}, true, ""},
		{"A&", {"A"}, false, "An empty subexpression was encountered"},
		{"", {}, false, "An empty subexpression was encountered"},
		{"(A", {"A"}, false, "The subexpression (A is not a valid formula."},
		{"A+B", {"A"}, false, "The subexpression A+B is not a valid formula."},
		{"A)", {"A"}, false, "The subexpression A) is not a valid formula."},
		// The second operand's evaluation erases the first one's error.
		{"(A+B)|C", {"C"}, true, ""},
		{"(A+B)|C", {}, false, ""},
	};
	for (const SFormulaCase& c : cases)
	{
		// Starting from "stale" proves that every evaluation overwrites the error, clearing it on
		// success.
		core::stringc error("stale");
		EXPECT_EQ(c.Value, ryEvaluateFormulaText(c.Formula, SSymbols(c.Symbols).Map, error)) << c.Formula;
		EXPECT_STREQ(c.Error, error.c_str()) << c.Formula;
	}
}

TEST(EffectPreprocessor, DeepFormulasAreRefusedNotRecursedInto)
{
	SRyEffectPreprocessor* pp = ryCreateEffectPreprocessor();
	ryDefineEffectSymbol(pp, "A");
	// 10000 negations or 5000 nested parentheses must be refused with an error, not evaluated by
	// deep recursion.
	const std::string formulas[] = {std::string(10000, '!') + "A",
		std::string(5000, '(') + "A" + std::string(5000, ')')};
	for (const std::string& formula : formulas)
	{
		core::stringc error;
		EXPECT_FALSE(ryTestEffectCondition(pp, formula.c_str(), error));
		EXPECT_NE(-1, error.find("is nested too deeply."));
	}
	core::stringc finish;
	ryFinishEffectPreprocessor(pp, finish);
}

//! Feeds lines and tells which were kept (their kept text), or the first error.
std::vector<std::string> run(SRyEffectPreprocessor* pp, std::initializer_list<const c8*> lines, std::string* error = nullptr)
{
	// Keeps each non-null output line and the first error seen; include requests are thrown away.
	std::vector<std::string> kept;
	for (const c8* line : lines)
	{
		core::stringc include, lineError;
		const c8* out = ryPreprocessEffectLine(pp, line, include, lineError);
		if (!lineError.empty() && error && error->empty())
			*error = lineError.c_str();
		if (out)
			kept.push_back(out);
	}
	return kept;
}

TEST(EffectPreprocessor, Branches)
{
	SRyEffectPreprocessor* pp = ryCreateEffectPreprocessor();
	ryDefineEffectSymbol(pp, "A");
	// The directive lines themselves are never output, and a kept line loses its leading spaces.
	// "#IF", "#ifdef" and the ten-letter directive are dropped but open no branch, so the lines
	// after them are kept. "#define B C" makes B true while C stays undefined, so B & !C holds. A
	// #cond line yields its text only when its formula holds.
	const std::vector<std::string> kept = run(pp, {
		"#if 0", "dropped1", "#else", "  kept1", "#endif",
		"#if A", "kept2", "#elif 1", "dropped2", "#else", "dropped3", "#endif",
		"#if 0", "#if 1", "dropped4", "#else", "dropped5", "#endif", "#elif A", "kept3", "#endif",
		"#IF 0", "#ifdef B", "kept4",
		"#abcdefghij A", "kept5",
		"#define B C", "#if B & !C", "kept6", "#endif",
		"#cond A: title T", "#cond !A: title U",
	});
	const std::vector<std::string> expected = {"kept1", "kept2", "kept3", "kept4", "kept5", "kept6", "title T"};
	EXPECT_EQ(expected, kept);
	// Starting from "x" proves that a balanced run clears the finish message.
	core::stringc finish("x");
	ryFinishEffectPreprocessor(pp, finish);
	EXPECT_STREQ("", finish.c_str());
}

TEST(EffectPreprocessor, TenLetterDirectiveDroppedEvenWhenPassing)
{
	SRyEffectPreprocessor* pp = ryCreateEffectPreprocessor();
	// Neither ten-letter line is a define: "#defineabcd" has no space after define, so X stays
	// undefined and "#if X" drops nothing it encloses.
	EXPECT_TRUE(run(pp, {"#abcdefghij", "#defineabcd X"}).empty());
	EXPECT_EQ(std::vector<std::string>{"t"}, run(pp, {"#if X", "#endif", "t"})) << "X stayed undefined";
	core::stringc finish;
	ryFinishEffectPreprocessor(pp, finish);
}

TEST(EffectPreprocessor, ErrorsAndIncludes)
{
	// The name is taken between the double quotes, so a trailing comment and a colon inside it do
	// not matter. Each of these lines returns nullptr.
	struct SCase { const c8* Line; const c8* Include; const c8* Error; } cases[] = {
		{"#include \"f.fxh\" // comment", "f.fxh", ""},
		{"#include \"dir/a:b.fxh\"", "dir/a:b.fxh", ""},
		{"#include f.fxh", "", "include 'f.fxh' miss begin double quote"},
		{"#include \"f.fxh", "", "include '\"f.fxh' miss ending double quote"},
		{"#else", "", "invalid #else without #if"},
		{"#elif A", "", "invalid #elif without #if"},
		{"#endif", "", "invalid #endif without #if"},
		{"#if A+B", "", "The subexpression A+B is not a valid formula."},
	};
	for (const SCase& c : cases)
	{
		SRyEffectPreprocessor* pp = ryCreateEffectPreprocessor();
		core::stringc include, error;
		EXPECT_EQ(nullptr, ryPreprocessEffectLine(pp, c.Line, include, error));
		EXPECT_STREQ(c.Include, include.c_str()) << c.Line;
		EXPECT_STREQ(c.Error, error.c_str()) << c.Line;
		EXPECT_EQ(0, pp->Depth) << "a failing #if opens no level";
		core::stringc finish;
		ryFinishEffectPreprocessor(pp, finish);
	}

	// A long include name fits: no fixed buffer to overflow.
	std::string longName(5000, 'n');
	std::string line = "#include \"" + longName + "\"";
	SRyEffectPreprocessor* pp = ryCreateEffectPreprocessor();
	core::stringc include, error;
	ryPreprocessEffectLine(pp, line.c_str(), include, error);
	EXPECT_EQ(longName, include.c_str());
	// Include requests in a dropped branch are ignored.
	run(pp, {"#if 0"});
	ryPreprocessEffectLine(pp, "#include \"x\"", include, error);
	EXPECT_STREQ("", include.c_str());
	core::stringc finish;
	ryFinishEffectPreprocessor(pp, finish);
	EXPECT_STREQ("missing #endif", finish.c_str());
}

TEST(EffectPreprocessor, NestingBeyondFortyIsRefused)
{
	SRyEffectPreprocessor* pp = ryCreateEffectPreprocessor();
	core::stringc include, error;
	// Opens exactly 40 true levels; the 41st is refused and leaves Depth at 40.
	for (int i = 0; i < RY_EFFECT_PP_MAX_DEPTH; ++i)
	{
		ryPreprocessEffectLine(pp, "#if 1", include, error);
		ASSERT_STREQ("", error.c_str());
	}
	EXPECT_EQ(40, pp->Depth);
	ryPreprocessEffectLine(pp, "#if 1", include, error);
	EXPECT_STREQ("too many nested #if (at most 40)", error.c_str());
	EXPECT_EQ(40, pp->Depth);
	// All 40 open levels are true, so an ordinary line is still kept after the refusal.
	EXPECT_STREQ("deep", ryPreprocessEffectLine(pp, "deep", include, error));
	core::stringc finish;
	ryFinishEffectPreprocessor(pp, finish);
	EXPECT_STREQ("missing #endif", finish.c_str());
}

} // namespace
