#include "RyCmdDirective.h"

#include <cstring>

using namespace irr;

namespace
{
bool isDigit(char c)
{
	return c >= '0' && c <= '9';
}

// Where the text of a directive that runs to the end of the name stops: before a trailing
// "(digits)" (or "()") that follows a blank, else at the end.
size_t endBeforeNumberSuffix(const char* name, size_t start, size_t end)
{
	if (end == 0 || name[end - 1] != ')')
		return end;
	size_t open = end - 1;
	while (open > start && isDigit(name[open - 1]))
		--open;
	if (open == 0 || name[open - 1] != '(')
		return end;
	--open; // the '('
	// A blank before the '(' marks a numbered name; without one it is a call's argument.
	if (open == 0 || name[open - 1] != ' ')
		return end;
	return open < start ? start : open;
}
} // namespace

bool extractDirective(const char* name, const char* lowerForm, const char* upperForm, core::stringc& text)
{
	text = "";
	if (!name)
		return false;
	const char* found = std::strstr(name, lowerForm);
	if (!found)
		found = std::strstr(name, upperForm);
	if (!found)
		return false;

	const size_t start = (found - name) + std::strlen(lowerForm);
	const size_t length = std::strlen(name);
	size_t end;
	if (const char* hash = std::strchr(name + start, '#'))
		end = hash - name;
	else
		end = endBeforeNumberSuffix(name, start, length);
	text = core::stringc(name + start, static_cast<u32>(end - start));
	return true;
}

u32 parseLoopCount(const char* text)
{
	u64 count = 0;
	for (const char* c = text; c && isDigit(*c); ++c)
	{
		count = count * 10 + static_cast<u64>(*c - '0');
		if (count > 0xFFFFFFFFull)
			count = 0xFFFFFFFFull;
	}
	return count == 0 ? 1 : static_cast<u32>(count);
}

SRyCmdDirectives parseCommandDirectives(const char* name)
{
	SRyCmdDirectives result;
	result.HasCondition = extractDirective(name, "#if ", "#IF ", result.ConditionText);
	core::stringc loopText;
	if (extractDirective(name, "#loop ", "#LOOP ", loopText))
		result.LoopCount = parseLoopCount(loopText.c_str());
	return result;
}
