/*
 * Runs a line-by-line conditional preprocessor over effect text. A stack of per-level states
 * decides whether each line is kept, #define adds symbols, #cond keeps the rest of a line only
 * when its formula holds, and #include reports a quoted file name for the caller to read.
 * Conditions are formulas of symbols, 0, 1, !, & and | with parentheses. The caller creates the
 * state, feeds it lines in order, then finishes it, which frees the state and reports an unclosed
 * #if.
 */
#include "RyEffectPreprocessor.h"

using namespace irr;

namespace
{

bool isSpaceOrTab(c8 c)
{
	return c == ' ' || c == '\t';
}

bool isFormulaWhiteSpace(c8 c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isSymbolChar(c8 c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
		c == '_' || c == '-' || c == '!';
}

bool isArgumentEnd(c8 c)
{
	return c == '#' || c == '/' || c == ':' || c == ';';
}

bool pushLevel(SRyEffectPreprocessor* state, s32 levelState, core::stringc& errorText)
{
	// Depth 0 is the top level. States has RY_EFFECT_PP_MAX_DEPTH+1 slots, so this check keeps the
	// write below in range.
	if (state->Depth >= RY_EFFECT_PP_MAX_DEPTH)
	{
		errorText = "too many nested #if (at most 40)";
		return false;
	}
	++state->Depth;
	state->States[state->Depth] = levelState;
	return true;
}

} // namespace

SRyEffectPreprocessor* ryCreateEffectPreprocessor()
{
	SRyEffectPreprocessor* state = new SRyEffectPreprocessor;
	state->Depth = 0;
	for (s32 i = 0; i <= RY_EFFECT_PP_MAX_DEPTH; ++i)
		state->States[i] = 0;
	return state;
}

void ryDefineEffectSymbol(SRyEffectPreprocessor* state, const c8* name)
{
	const core::stringc key(name ? name : "");
	// Defining a name twice keeps a single entry.
	if (!state->Symbols.find(key))
		state->Symbols.insert(key, true);
}

bool ryTestEffectCondition(SRyEffectPreprocessor* state, const c8* condition, core::stringc& errorText)
{
	core::stringc formulaError;
	// A malformed formula sets errorText and counts as false.
	const bool holds = ryEvaluateFormulaText(condition ? condition : "", state->Symbols, formulaError);
	if (!formulaError.empty())
	{
		errorText = formulaError;
		return false;
	}
	return holds;
}

const c8* ryPreprocessEffectLine(SRyEffectPreprocessor* state, const c8* line,
	core::stringc& includeName, core::stringc& errorText)
{
	includeName = "";
	errorText = "";
	if (!line)
		return 0;
	const c8* p = line;
	while (isSpaceOrTab(*p))
		++p;
	// Level states: 0 keeps lines, 1 skips while waiting for a branch that holds, and 2 skips to
	// #endif because a branch was already taken or the enclosing level skips.
	const s32 current = state->States[state->Depth];
	// An ordinary line comes back with its leading blanks removed, or null when its level skips
	// it.
	if (*p != '#')
		return current == 0 ? p : 0;

	const c8* nameBegin = ++p;
	while (*p >= 'a' && *p <= 'z')
		++p;
	// Directive names are lowercase letters only and at most nine long; a longer name drops the
	// line without an error.
	if (p - nameBegin >= 10)
		return 0;
	const core::stringc name(nameBegin, (u32)(p - nameBegin));

	while (isSpaceOrTab(*p))
		++p;
	const c8* afterName = p;
	const c8* argumentEnd = p;
	// The argument runs to the first #, /, : or ; with trailing blanks trimmed, and rest skips
	// past those ends and spaces. For example, "#cond A ; text" gives argument "A" and rest
	// "text".
	while (*argumentEnd && !isArgumentEnd(*argumentEnd))
		++argumentEnd;
	const c8* rest = argumentEnd;
	while (argumentEnd > afterName && isSpaceOrTab(argumentEnd[-1]))
		--argumentEnd;
	// Arguments are not cut at any length: the strings grow as needed.
	const core::stringc argument(afterName, (u32)(argumentEnd - afterName));
	while (*rest == ' ' || isArgumentEnd(*rest))
		++rest;

	if (name == "if")
	{
		// Inside a skipped level, a nested #if is pushed as 2 without evaluating it, so none of
		// its branches can become active.
		if (current != 0)
			pushLevel(state, 2, errorText);
		else
		{
			const bool holds = ryTestEffectCondition(state, argument.c_str(), errorText);
			if (errorText.empty())
				pushLevel(state, holds ? 0 : 1, errorText);
		}
		return 0;
	}
	if (name == "else")
	{
		// #else turns 1 into 0 and 0 into 2; a level at 2 stays at 2.
		if (state->Depth == 0)
			errorText = "invalid #else without #if";
		else if (current == 0)
			state->States[state->Depth] = 2;
		else if (current == 1)
			state->States[state->Depth] = 0;
		return 0;
	}
	if (name == "elif")
	{
		// #elif closes a taken branch (0 becomes 2) and tests its condition only while the level
		// is still waiting.
		if (state->Depth == 0)
			errorText = "invalid #elif without #if";
		else if (current == 0)
			state->States[state->Depth] = 2;
		else if (current == 1)
		{
			const bool holds = ryTestEffectCondition(state, argument.c_str(), errorText);
			if (errorText.empty())
				state->States[state->Depth] = holds ? 0 : 1;
		}
		return 0;
	}
	if (name == "endif")
	{
		if (state->Depth == 0)
			errorText = "invalid #endif without #if";
		else
			--state->Depth;
		return 0;
	}
	// The directives below act only in kept levels; an unknown directive name is dropped here too.
	if (current != 0)
		return 0;
	if (name == "define")
	{
		u32 end = 0;
		// Only the first word is defined: "#define A B" defines A.
		while (end < argument.size() && !isSpaceOrTab(argument[end]))
			++end;
		ryDefineEffectSymbol(state, argument.subString(0, end).c_str());
		return 0;
	}
	if (name == "cond")
	{
		const bool holds = ryTestEffectCondition(state, argument.c_str(), errorText);
		// #cond returns the text after its argument, so a single line can be kept piecewise.
		return holds && errorText.empty() ? rest : 0;
	}
	if (name == "include")
	{
		// Reads from afterName rather than the trimmed argument, so a name may contain slashes.
		// For example, #include "fx/a.fx" yields fx/a.fx.
		const core::stringc whole(afterName);
		if (whole.size() && whole[0] == '"')
		{
			const s32 close = whole.findNext('"', 1);
			if (close < 0)
				errorText = core::stringc("include '") + whole + "' miss ending double quote";
			else
				includeName = whole.subString(1, close - 1);
		}
		else
			errorText = core::stringc("include '") + whole + "' miss begin double quote";
		return 0;
	}
	return 0;
}

void ryFinishEffectPreprocessor(SRyEffectPreprocessor* state, core::stringc& text)
{
	// The state is freed in every case and must not be used afterwards.
	text = "";
	if (!state)
		return;
	if (state->Depth != 0)
		text = "missing #endif";
	delete state;
}

bool ryEvaluateFormulaText(const core::stringc& text, const RyEffectSymbolMap& symbols,
	core::stringc& error, u32 nesting)
{
	error = "";
	core::stringc compact;
	compact.reserve(text.size() + 1);
	// All whitespace is stripped before parsing, so "A & B" becomes "A&B".
	for (u32 i = 0; i < text.size(); ++i)
		if (!isFormulaWhiteSpace(text[i]))
			compact.append(text[i]);
	return ryEvaluateFormula(compact, symbols, error, nesting);
}

bool ryEvaluateFormula(const core::stringc& subexpression, const RyEffectSymbolMap& symbols,
	core::stringc& error, u32 nesting)
{
	if (subexpression.empty())
	{
		error = "An empty subexpression was encountered";
		return false;
	}
	if (nesting > RY_EFFECT_FORMULA_MAX_NESTING)
	{
		error = core::stringc("The subexpression ") + subexpression + " is nested too deeply.";
		return false;
	}
	bool useOr = true;
	// | binds looser than &: the text is split on | first, and on & only when that split yields a
	// single operand.
	core::array<core::stringc> operands = rySplitFormula(subexpression, '|');
	if (operands.size() == 1)
	{
		useOr = false;
		operands = rySplitFormula(subexpression, '&');
	}
	if (operands.empty())
	{
		error = core::stringc("The subexpression ") + subexpression + " is not a valid formula.";
		return false;
	}
	if (operands.size() == 1)
	{
		// For a single operand, a leading ! negates the rest, a leading ( drops the first and last
		// characters, and anything else is 0, 1 or a symbol that holds only if it is defined.
		if (subexpression[0] == '!')
			return !ryEvaluateFormulaText(subexpression.subString(1, subexpression.size() - 1), symbols,
				error, nesting + 1);
		if (subexpression[0] == '(')
			return ryEvaluateFormulaText(subexpression.subString(1, (s32)subexpression.size() - 2), symbols,
				error, nesting + 1);
		if (subexpression == "1")
			return true;
		if (subexpression == "0")
			return false;
		return symbols.find(subexpression) != 0;
	}
	// Every operand is evaluated, without stopping early.
	bool value = !useOr;
	for (u32 i = 0; i < operands.size(); ++i)
	{
		const bool operand = ryEvaluateFormulaText(operands[i], symbols, error, nesting + 1);
		value = useOr ? (value || operand) : (value && operand);
	}
	return value;
}

core::array<core::stringc> rySplitFormula(const core::stringc& subexpression, c8 op)
{
	core::array<core::stringc> operands;
	// The other operator is passed over inside an operand, so splitting "A&B|C" on | gives "A&B"
	// and "C".
	const c8 other = op == '|' ? '&' : '|';
	s32 depth = 0;
	s32 start = -1;
	for (u32 i = 0; i < subexpression.size(); ++i)
	{
		const c8 c = subexpression[i];
		if (c == '(')
		{
			++depth;
			// Parenthesised groups are passed over whole, so "(A|B)&C" split on | stays one
			// operand.
			if (start < 0)
				start = (s32)i;
			continue;
		}
		if (c == ')')
		{
			if (--depth < 0)
				return core::array<core::stringc>();
			continue;
		}
		if (depth > 0)
			continue;
		if (start < 0)
		{
			if (isSymbolChar(c))
				start = (s32)i;
			continue;
		}
		if (isSymbolChar(c) || c == other)
			continue;
		if (c == op)
		{
			operands.push_back(subexpression.subString(start, (s32)i - start));
			start = (s32)i + 1;
			continue;
		}
		// Any other character, or unbalanced parentheses, empties the result, which the caller
		// reports as an invalid formula.
		return core::array<core::stringc>();
	}
	if (depth != 0)
		return core::array<core::stringc>();
	if (start >= 0)
		operands.push_back(subexpression.subString(start, (s32)subexpression.size() - start));
	return operands;
}
