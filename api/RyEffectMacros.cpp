/*
 * Turns a flags text into compile macros appended to a caller's list that ends at its first record
 * without a name. The text is copied into the buffer, cut back to a blank when it does not fit,
 * and then split in place: blanks become terminators, and each word's first '=' separates name
 * from definition. The macros point into the buffer, so they last only as long as it does.
 */
#include "RyEffectMacros.h"

#include "RyLog.h"

#include <cstring>

using namespace irr;

namespace
{
bool isBlank(c8 c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

u32 ryEffectMacroCount(const SRyEffectMacro* macros)
{
	u32 count = 0;
	// A null list counts zero.
	while (macros && macros[count].Name)
		++count;
	return count;
}

u32 ryParseEffectMacros(const char* flags, char* buffer, size_t bufferSize, SRyEffectMacro* macros, u32 room)
{
	if (!flags || !flags[0] || !buffer || bufferSize == 0 || !macros || room == 0)
		return 0;
	u32 end = 0;
	while (end < room && macros[end].Name)
		++end;
	// No closing record within room means the list is full; it is left as it is, not reclosed.
	if (end >= room)
		return 0;

	const size_t length = std::strlen(flags);
	size_t copied = length;
	bool cut = false;
	// Example: bufferSize 8 and "AA=1 BBBB" (9 characters). copied starts at 7, backs past 'B' to
	// the blank at 4, and keeps "AA=1". Text with no blank keeps nothing.
	if (copied > bufferSize - 1)
	{
		copied = bufferSize - 1;
		// Never end inside a word: a cut name would define another macro.
		while (copied > 0 && !isBlank(flags[copied]))
			--copied;
		cut = true;
	}
	std::memcpy(buffer, flags, copied);
	buffer[copied] = 0;

	u32 appended = 0;
	c8* cursor = buffer;
	while (*cursor)
	{
		while (isBlank(*cursor))
			*cursor++ = 0;
		if (!*cursor)
			break;
		c8* word = cursor;
		while (*cursor && !isBlank(*cursor))
			++cursor;
		if (*cursor)
			*cursor++ = 0;
		c8* equals = std::strchr(word, '=');
		const c8* definition = nullptr;
		if (equals)
		{
			*equals = 0;
			// A trailing '=' ("A=") gives a null definition, the same as a bare name.
			definition = equals[1] ? equals + 1 : nullptr;
		}
		if (!word[0])
			continue; // "=1" names nothing
		// end + 1 has to stay below room, so one record is left for the closing one.
		if (end + 1 >= room)
		{
			cut = true;
			break;
		}
		macros[end].Name = word;
		macros[end].Definition = definition;
		++end;
		++appended;
	}
	macros[end].Name = nullptr;
	macros[end].Definition = nullptr;
	if (cut)
		ryLog(RY_LOG_WARN, "compile flags cut to %u characters and %u macros: '%.200s'", unsigned(bufferSize - 1),
			unsigned(room - 1), flags);
	return appended;
}
