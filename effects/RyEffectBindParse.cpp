/*
 * Parses a signed decimal with a range check, and uses it to split text of the form
 * prefix[n].member into the index and the member word.
 */
#include "RyEffectBindParse.h"

#include <cctype>
#include <cstring>
#include <limits>

using namespace irr;

bool ryReadBoundedInt(const c8* text, s32* value, const c8** end)
{
	if (!text)
		return false;
	const c8* p = text;
	while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
		++p;
	bool negative = false;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	if (!std::isdigit(static_cast<unsigned char>(*p)))
		return false;
	long long number = 0;
	for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
	{
		number = number * 10 + (*p - '0');
		// The magnitude may reach max+1 so that -2147483648 still parses; anything larger fails at
		// once, long before the long long could overflow.
		if (number > (long long)std::numeric_limits<s32>::max() + 1)
			return false;
	}
	if (negative)
		number = -number;
	if (number > std::numeric_limits<s32>::max() || number < std::numeric_limits<s32>::min())
		return false;
	*value = s32(number);
	if (end)
		*end = p;
	return true;
}

bool ryReadIndexedMember(const c8* text, const c8* prefix, s32* index, std::string* member)
{
	const size_t length = std::strlen(prefix);
	if (!text || std::strncmp(text, prefix, length) != 0 || text[length] != '[')
		return false;
	const c8* p = nullptr;
	// For "Light[1].Params" with prefix "Light": index 1, p stops at "].", and the member is
	// "Params".
	if (!ryReadBoundedInt(text + length + 1, index, &p) || p[0] != ']' || p[1] != '.')
		return false;
	p += 2;
	// The member is read as a word: leading blanks skipped, up to the next blank.
	while (*p == ' ' || *p == '\t')
		++p;
	const c8* start = p;
	while (*p && !std::isspace(static_cast<unsigned char>(*p)))
		++p;
	// Nothing after the dot, or only blanks, fails.
	if (p == start)
		return false;
	member->assign(start, p);
	return true;
}
