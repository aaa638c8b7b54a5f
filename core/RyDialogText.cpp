#include "RyDialogText.h"

namespace
{
//! The length of the UTF-8 character that the byte starts, or 0 when no character starts so.
size_t leadLength(unsigned char lead)
{
	if (lead < 0x80)
		return 1;
	if (lead >= 0xC2 && lead <= 0xDF)
		return 2;
	if (lead >= 0xE0 && lead <= 0xEF)
		return 3;
	if (lead >= 0xF0 && lead <= 0xF4)
		return 4;
	return 0;
}

//! The length of the valid UTF-8 character at text[at] (overlong forms, surrogates and numbers
//! past U+10FFFF are not valid), or 0 when the bytes there are none.
size_t utf8CharacterLength(const std::string& text, size_t at)
{
	const unsigned char lead = static_cast<unsigned char>(text[at]);
	const size_t length = leadLength(lead);
	if (length <= 1)
		return length;
	if (at + length > text.size())
		return 0;
	unsigned long code = lead & (0x7F >> length);
	for (size_t i = 1; i < length; ++i)
	{
		const unsigned char next = static_cast<unsigned char>(text[at + i]);
		if ((next & 0xC0) != 0x80)
			return 0;
		code = (code << 6) | (next & 0x3F);
	}
	const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
	const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
	if (overlong || surrogate || code > 0x10FFFF)
		return 0;
	return length;
}

//! True when the bytes from text[at] to the end are the start of a UTF-8 character whose end
//! is missing: a character that an earlier cut (a formatting buffer's end) split.
bool splitAtTheEnd(const std::string& text, size_t at)
{
	const size_t length = leadLength(static_cast<unsigned char>(text[at]));
	if (length <= 1 || at + length <= text.size())
		return false;
	for (size_t i = at + 1; i < text.size(); ++i)
		if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
			return false;
	return true;
}
} // namespace

std::string ryCutAtCharacter(const std::string& text, size_t maxBytes)
{
	if (text.size() <= maxBytes)
		return text;
	size_t at = 0;
	while (at < maxBytes)
	{
		const size_t length = utf8CharacterLength(text, at);
		if (!length && splitAtTheEnd(text, at))
			break;
		// A byte that is no UTF-8 stands alone (a Latin-1 character): cutting after it splits nothing.
		const size_t step = length ? length : 1;
		if (at + step > maxBytes)
			break;
		at += step;
	}
	return text.substr(0, at);
}

std::string ryDialogText(const std::string& text)
{
	std::string utf8;
	utf8.reserve(text.size());
	size_t at = 0;
	while (at < text.size())
	{
		const size_t length = utf8CharacterLength(text, at);
		if (length)
		{
			utf8.append(text, at, length);
			at += length;
			continue;
		}
		const unsigned char latin1 = static_cast<unsigned char>(text[at++]);
		utf8 += static_cast<char>(0xC0 | (latin1 >> 6));
		utf8 += static_cast<char>(0x80 | (latin1 & 0x3F));
	}
	return utf8;
}
