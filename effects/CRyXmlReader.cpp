/*
 * Turns a document's bytes into UTF-8 and walks them as a sequence of XML nodes behind the
 * library's UTF-8 reader interface. The factory functions detect a UTF-32 or UTF-16 byte order
 * mark and convert the text, or else copy UTF-8 up to the first zero byte. They then hand the
 * buffer to CRyXmlReader, which owns it. Each read() classifies the next node by its leading
 * characters, stores its name or data and its attributes, and moves the position past it; the
 * getters only report what the last read() stored. References in text and attribute values are
 * decoded by ryDecodeXmlText.
 */
#include "CRyXmlReader.h"

#include <IReadFile.h>
#include <fast_atof.h>
#include <irrArray.h>
#include <cstring>

using namespace irr;
using namespace irr::io;

namespace
{

bool isWhiteSpace(c8 c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Encodes one code point as one to four UTF-8 bytes; 0xE9 gives 0xC3 (0xE9 >> 6 = 3 under the 0xC0
// lead) and 0xA9 (0xE9 & 0x3F = 0x29 under the 0x80 continuation mark).
void appendUtf8(core::stringc& out, u32 code)
{
	if (code < 0x80)
		out.append((c8)code);
	else if (code < 0x800)
	{
		out.append((c8)(0xC0 | (code >> 6)));
		out.append((c8)(0x80 | (code & 0x3F)));
	}
	else if (code < 0x10000)
	{
		out.append((c8)(0xE0 | (code >> 12)));
		out.append((c8)(0x80 | ((code >> 6) & 0x3F)));
		out.append((c8)(0x80 | (code & 0x3F)));
	}
	else
	{
		out.append((c8)(0xF0 | (code >> 18)));
		out.append((c8)(0x80 | ((code >> 12) & 0x3F)));
		out.append((c8)(0x80 | ((code >> 6) & 0x3F)));
		out.append((c8)(0x80 | (code & 0x3F)));
	}
}

// Zero, values past 0x10FFFF and the surrogate range are refused; callers then write U+FFFD or
// keep the reference as written.
bool validCodePoint(u32 code)
{
	return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

struct SAttribute
{
	core::stringc Name;
	core::stringc Value;
};

class CRyXmlReader : public IXMLReaderUTF8
{
public:
	// The swap takes the caller's buffer without copying and leaves the caller's array empty; End
	// is fixed here, and every scan is bounded by it.
	explicit CRyXmlReader(core::array<c8>& text) : Pos(0), NodeType(EXN_NONE), EmptyElement(false)
	{
		Text.swap(text);
		End = Text.size();
	}

	bool read() override
	{
		// Attributes and the empty flag describe only the previous node, so each read clears them
		// first.
		Attributes.clear();
		EmptyElement = false;
		while (Pos < End)
		{
			if (Text[Pos] != '<')
			{
				const u32 begin = Pos;
				bool blank = true;
				for (; Pos < End && Text[Pos] != '<'; ++Pos)
					if (!isWhiteSpace(Text[Pos]))
						blank = false;
				// A run of only white space yields no node; the loop goes on at the '<' that ended
				// it.
				if (blank)
					continue;
				NodeType = EXN_TEXT;
				Name = ryDecodeXmlText(Text.const_pointer() + begin, Text.const_pointer() + Pos);
				return true;
			}
			// Order matters: the comment and CDATA prefixes also begin with "<!", so they are
			// tested before the plain "<!" form.
			if (startsWith("<!--"))
				return section(EXN_COMMENT, 4, "-->");
			if (startsWith("<![CDATA["))
				return section(EXN_CDATA, 9, "]]>");
			if (startsWith("<?"))
				return section(EXN_UNKNOWN, 2, "?>");
			if (startsWith("<!"))
				return section(EXN_UNKNOWN, 2, ">");
			if (startsWith("</"))
				return closingElement();
			return openingElement();
		}
		NodeType = EXN_NONE;
		return false;
	}

	EXML_NODE getNodeType() const override { return NodeType; }
	unsigned int getAttributeCount() const override { return Attributes.size(); }

	const c8* getAttributeName(int idx) const override
	{
		// A negative index turns into a large unsigned value and so also gets null.
		return (u32)idx < Attributes.size() ? Attributes[idx].Name.c_str() : 0;
	}

	const c8* getAttributeValue(int idx) const override
	{
		return (u32)idx < Attributes.size() ? Attributes[idx].Value.c_str() : 0;
	}

	const c8* getAttributeValue(const c8* name) const override
	{
		const SAttribute* attribute = find(name);
		return attribute ? attribute->Value.c_str() : 0;
	}

	const c8* getAttributeValueSafe(const c8* name) const override
	{
		const c8* value = getAttributeValue(name);
		return value ? value : "";
	}

	int getAttributeValueAsInt(const c8* name) const override
	{
		// An absent attribute reads as the empty text, which converts to 0.
		return core::strtol10(getAttributeValueSafe(name));
	}

	int getAttributeValueAsInt(int idx) const override
	{
		const c8* value = getAttributeValue(idx);
		return value ? core::strtol10(value) : 0;
	}

	float getAttributeValueAsFloat(const c8* name) const override
	{
		return core::fast_atof(getAttributeValueSafe(name));
	}

	float getAttributeValueAsFloat(int idx) const override
	{
		const c8* value = getAttributeValue(idx);
		return value ? core::fast_atof(value) : 0.f;
	}

	const c8* getNodeName() const override { return Name.c_str(); }
	// Name holds the element name for elements and the content for text, comment, CDATA and other
	// sections, so both getters return it.
	const c8* getNodeData() const override { return Name.c_str(); }
	bool isEmptyElement() const override { return EmptyElement; }
	ETEXT_FORMAT getSourceFormat() const override { return ETF_UTF8; }
	ETEXT_FORMAT getParserFormat() const override { return ETF_UTF8; }

private:
	bool startsWith(const c8* prefix) const
	{
		const u32 n = (u32)strlen(prefix);
		// The length test runs first, so memcmp never reads past End.
		return End - Pos >= n && memcmp(Text.const_pointer() + Pos, prefix, n) == 0;
	}

	//! Finds marker from position from; End when it is missing.
	u32 findMarker(u32 from, const c8* marker) const
	{
		const u32 n = (u32)strlen(marker);
		for (u32 i = from; i + n <= End; ++i)
			if (memcmp(Text.const_pointer() + i, marker, n) == 0)
				return i;
		return End;
	}

	// Takes everything between the prefix and closeMarker as the node's data; for "<!--a-->"
	// openLength 4 skips "<!--" and the data is "a". An unterminated section runs to End and
	// leaves Pos there, so the next read() returns false.
	bool section(EXML_NODE type, u32 openLength, const c8* closeMarker)
	{
		const u32 begin = Pos + openLength;
		const u32 close = findMarker(begin, closeMarker);
		NodeType = type;
		Name = core::stringc(Text.const_pointer() + begin, close - begin);
		Pos = close == End ? End : close + (u32)strlen(closeMarker);
		return true;
	}

	bool closingElement()
	{
		// The name is whatever lies between "</" and the next '>', trimmed of white space on both
		// sides.
		u32 p = Pos + 2;
		const u32 close = findMarker(p, ">");
		while (p < close && isWhiteSpace(Text[p]))
			++p;
		u32 e = close;
		while (e > p && isWhiteSpace(Text[e - 1]))
			--e;
		NodeType = EXN_ELEMENT_END;
		Name = core::stringc(Text.const_pointer() + p, e - p);
		Pos = close == End ? End : close + 1;
		return true;
	}

	// Reads the name up to white space, '>' or '/', then attributes until '>' or End. A '/'
	// anywhere among them marks the element empty. An attribute without '=' keeps an empty value,
	// and an unquoted value ends at white space or '>'.
	bool openingElement()
	{
		u32 p = Pos + 1;
		const u32 nameBegin = p;
		while (p < End && !isWhiteSpace(Text[p]) && Text[p] != '>' && Text[p] != '/')
			++p;
		NodeType = EXN_ELEMENT;
		Name = core::stringc(Text.const_pointer() + nameBegin, p - nameBegin);
		for (;;)
		{
			while (p < End && isWhiteSpace(Text[p]))
				++p;
			if (p >= End)
				break;
			if (Text[p] == '>')
			{
				++p;
				break;
			}
			if (Text[p] == '/')
			{
				EmptyElement = true;
				++p;
				continue;
			}
			SAttribute attribute;
			const u32 attributeBegin = p;
			while (p < End && !isWhiteSpace(Text[p]) && Text[p] != '=' && Text[p] != '>' && Text[p] != '/')
				++p;
			attribute.Name = core::stringc(Text.const_pointer() + attributeBegin, p - attributeBegin);
			while (p < End && isWhiteSpace(Text[p]))
				++p;
			if (p < End && Text[p] == '=')
			{
				++p;
				while (p < End && isWhiteSpace(Text[p]))
					++p;
				if (p < End && (Text[p] == '"' || Text[p] == '\''))
				{
					const c8 quote = Text[p++];
					const u32 valueBegin = p;
					while (p < End && Text[p] != quote)
						++p;
					attribute.Value = ryDecodeXmlText(Text.const_pointer() + valueBegin, Text.const_pointer() + p);
					// A missing closing quote leaves p at End, which ends the attribute loop.
					if (p < End)
						++p;
				}
				else
				{
					const u32 valueBegin = p;
					while (p < End && !isWhiteSpace(Text[p]) && Text[p] != '>')
						++p;
					attribute.Value = ryDecodeXmlText(Text.const_pointer() + valueBegin, Text.const_pointer() + p);
				}
			}
			Attributes.push_back(attribute);
		}
		Pos = p;
		return true;
	}

	const SAttribute* find(const c8* name) const
	{
		if (!name)
			return 0;
		// With duplicate names, the first one wins.
		for (u32 i = 0; i < Attributes.size(); ++i)
			if (Attributes[i].Name == name)
				return &Attributes[i];
		return 0;
	}

	core::array<c8> Text;
	u32 End;
	u32 Pos;
	EXML_NODE NodeType;
	core::stringc Name;
	bool EmptyElement;
	core::array<SAttribute> Attributes;
};

// Assembles width bytes into one code unit; the little-endian bytes 0x34, 0x12 with width 2 give
// 0x1234.
u32 readUnit(const unsigned char* p, u32 width, bool bigEndian)
{
	u32 value = 0;
	for (u32 i = 0; i < width; ++i)
		value |= (u32)p[bigEndian ? i : width - 1 - i] << (8 * (width - 1 - i));
	return value;
}

//! UTF-16 or UTF-32 (after the byte order mark) to UTF-8; unpaired surrogates become U+FFFD.
void wideToUtf8(const unsigned char* data, u32 size, u32 width, bool bigEndian, core::array<c8>& out)
{
	core::stringc text;
	// A trailing partial unit is dropped by the loop bound.
	for (u32 i = 0; i + width <= size; i += width)
	{
		u32 code = readUnit(data + i, width, bigEndian);
		// A high surrogate followed by a low one is joined, and the low unit is skipped: 0xD83D
		// then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired unit becomes
		// U+FFFD below.
		if (width == 2 && code >= 0xD800 && code <= 0xDBFF && i + 2 * width <= size)
		{
			const u32 low = readUnit(data + i + width, width, bigEndian);
			if (low >= 0xDC00 && low <= 0xDFFF)
			{
				code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
				i += width;
			}
		}
		// A zero unit ends the text, as a zero byte does in the UTF-8 path.
		if (code == 0)
			break;
		appendUtf8(text, validCodePoint(code) ? code : 0xFFFD);
	}
	out.set_used(0);
	for (u32 i = 0; i < text.size(); ++i)
		out.push_back(text[i]);
}

} // namespace

core::stringc ryDecodeXmlText(const c8* begin, const c8* end)
{
	core::stringc out;
	const c8* p = begin;
	while (p < end)
	{
		if (*p != '&')
		{
			out.append(*p++);
			continue;
		}
		const c8* semicolon = p + 1;
		// The search for ';' stops at another '&' or after 11 characters past the '&'. Without a
		// ';' in reach, the '&' is copied literally and decoding resumes at the next character.
		while (semicolon < end && *semicolon != ';' && *semicolon != '&' && semicolon - p < 12)
			++semicolon;
		if (semicolon >= end || *semicolon != ';')
		{
			out.append(*p++);
			continue;
		}
		const core::stringc entity(p + 1, (u32)(semicolon - p - 1));
		c8 named = 0;
		if (entity == "amp") named = '&';
		else if (entity == "lt") named = '<';
		else if (entity == "gt") named = '>';
		else if (entity == "quot") named = '"';
		else if (entity == "apos") named = '\'';
		if (named)
		{
			out.append(named);
			p = semicolon + 1;
			continue;
		}
		if (entity.size() >= 2 && entity[0] == '#')
		{
			// After '#', an 'x' or 'X' selects hex. "&#;" fails the size test and "&#x;" leaves
			// digits false, so both stay as written.
			const bool hex = entity[1] == 'x' || entity[1] == 'X';
			u32 code = 0;
			bool digits = entity.size() > (hex ? 2u : 1u);
			for (u32 i = hex ? 2 : 1; i < entity.size() && digits; ++i)
			{
				const c8 c = entity[i];
				u32 digit = 0;
				if (c >= '0' && c <= '9')
					digit = c - '0';
				else if (hex && c >= 'a' && c <= 'f')
					digit = c - 'a' + 10;
				else if (hex && c >= 'A' && c <= 'F')
					digit = c - 'A' + 10;
				else
					digits = false;
				// Testing before the multiply keeps the u32 from overflowing: the loop stops one
				// digit after the value first passes 0x10FFFF.
				if (code > 0x10FFFF)
					digits = false;
				code = code * (hex ? 16 : 10) + digit;
			}
			// "&#x41;" yields 0x41 and writes 'A'; a zero or surrogate value keeps the reference
			// as written.
			if (digits && validCodePoint(code))
			{
				appendUtf8(out, code);
				p = semicolon + 1;
				continue;
			}
		}
		out.append(*p++);
	}
	return out;
}

IXMLReaderUTF8* ryCreateXmlReaderUTF8(const c8* text, u32 size)
{
	// A null text is accepted only with size 0, which gives a reader with no nodes.
	if (!text && size)
		return 0;
	const unsigned char* data = (const unsigned char*)text;
	core::array<c8> utf8;
	// The UTF-32 marks are tested first because FF FE 00 00 also begins with the UTF-16
	// little-endian mark.
	if (size >= 4 && data[0] == 0xFF && data[1] == 0xFE && data[2] == 0 && data[3] == 0)
		wideToUtf8(data + 4, size - 4, 4, false, utf8);
	else if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0xFE && data[3] == 0xFF)
		wideToUtf8(data + 4, size - 4, 4, true, utf8);
	else if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
		wideToUtf8(data + 2, size - 2, 2, false, utf8);
	else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
		wideToUtf8(data + 2, size - 2, 2, true, utf8);
	else
	{
		// A UTF-8 byte order mark is skipped.
		const u32 skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
		// A zero byte ends the text, as it does for the library's reader.
		u32 length = skip;
		while (length < size && text[length])
			++length;
		utf8.reallocate(length - skip + 1);
		for (u32 i = skip; i < length; ++i)
			utf8.push_back(text[i]);
	}
	return new CRyXmlReader(utf8);
}

IXMLReaderUTF8* ryCreateXmlReaderUTF8(IReadFile* file)
{
	if (!file)
		return 0;
	const long size = file->getSize();
	// A negative size, or one above RY_XML_MAX_DOCUMENT_SIZE, is refused before any buffer is
	// made.
	if (size < 0 || size > RY_XML_MAX_DOCUMENT_SIZE)
		return 0;
	core::array<c8> bytes;
	bytes.set_used((u32)size + 1);
	// An empty file is not read and yields a reader with no nodes; a short read uses only the
	// bytes obtained.
	const s32 got = size ? file->read(bytes.pointer(), (u32)size) : 0;
	if (got < 0)
		return 0;
	return ryCreateXmlReaderUTF8(bytes.pointer(), (u32)got);
}
