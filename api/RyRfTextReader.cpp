// The text form: one entry per line, nodes opened by "{ name" and closed by "}", arrays opened by
// a third token starting with '[' and closed by ']', values written after their name and type.
#include "RyRfParse.h"

#include "RyLog.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Only space and tab separate tokens; other whitespace stays inside a token.
inline bool isBlank(char c)
{
	return c == ' ' || c == '\t';
}

inline bool isLineEnd(char c)
{
	return c == '\r' || c == '\n';
}

// Returns a NUL-terminated malloc copy, or null when allocation fails.
char* copyText(const char* begin, size_t length)
{
	char* copy = static_cast<char*>(std::malloc(length + 1));
	if (copy)
	{
		std::memcpy(copy, begin, length);
		copy[length] = 0;
	}
	return copy;
}

// The next token of [p, end): skips blanks, then runs to the next blank. False when none is left.
bool nextToken(const char*& p, const char* end, const char*& tokenBegin, const char*& tokenEnd)
{
	while (p < end && isBlank(*p))
		++p;
	if (p >= end)
		return false;
	tokenBegin = p;
	while (p < end && !isBlank(*p))
		++p;
	tokenEnd = p;
	return true;
}

// Leading sign and digits; the rest of the token is ignored, a token without digits gives 0.
uint64_t readDigits(const char* p, const char* end, bool* negative)
{
	*negative = false;
	if (p < end && (*p == '+' || *p == '-'))
	{
		*negative = *p == '-';
		++p;
	}
	uint64_t value = 0;
	for (; p < end && *p >= '0' && *p <= '9'; ++p)
	{
		value = value * 10 + uint64_t(*p - '0');
		// The cap is twice the largest 32-bit value, which keeps value * 10 from overflowing 64
		// bits and still lies beyond both the signed and the unsigned range.
		if (value > 0xFFFFFFFFull * 2)
			value = 0xFFFFFFFFull * 2; // saturate; both conversions clamp below
	}
	return value;
}

// Clamps to the signed 32-bit range and stores the bits: "-3000000000" gives INT32_MIN, and
// "12abc" gives 12.
uint32_t toI4(const char* p, const char* end)
{
	bool negative;
	const uint64_t magnitude = readDigits(p, end, &negative);
	int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
	if (value > INT32_MAX)
		value = INT32_MAX;
	if (value < INT32_MIN)
		value = INT32_MIN;
	return static_cast<uint32_t>(static_cast<int32_t>(value));
}

uint32_t toU4(const char* p, const char* end)
{
	bool negative;
	uint64_t magnitude = readDigits(p, end, &negative);
	// The clamp comes before negation, so "-1" yields 0xFFFFFFFF and "5000000000" yields
	// UINT32_MAX.
	if (magnitude > UINT32_MAX)
		magnitude = UINT32_MAX;
	// As the C library's unsigned conversion: a minus sign negates in unsigned arithmetic.
	return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude)) : static_cast<uint32_t>(magnitude);
}

uint32_t toFP(const char* p, const char* end)
{
	const char* start = p;
	// std::from_chars accepts no leading '+', so it is skipped here. A token that, after an
	// optional '-', does not start with a digit or '.' gives 0, as does any other parse error such
	// as "-.".
	if (p < end && *p == '+')
		++p;
	double value = 0.0;
	const char* digits = (p < end && *p == '-') ? p + 1 : p;
	if (digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.'))
	{
		const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
		if (r.ec == std::errc::result_out_of_range)
		{
			// Too large or too small for a double: the C library's answer (infinity or zero).
			const std::string copy(start, end);
			value = std::strtod(copy.c_str(), nullptr);
		}
		else if (r.ec != std::errc())
			value = 0.0;
	}
	// The double is narrowed to float and its bits are stored, so FP words hold single-precision
	// bits in machine order.
	const float f = static_cast<float>(value);
	uint32_t word;
	std::memcpy(&word, &f, 4);
	return word;
}

// Builds a parse tree line by line. Open is the stack of open nodes with the root at the bottom,
// OpenArray is the array collecting element lines, and Words is scratch space reused for each
// value. The destructor frees any tree still held, so an early failure releases all names and
// data.
class CRfTextReader
{
public:
	CRfTextReader(const char* text, size_t length) : Text(text), End(text + length) {}
	~CRfTextReader() { RF_FreeParseTree(Root, true); }

	int parse(SRfDocument* document);

private:
	bool parseLine(const char* begin, const char* end);
	bool parseValues(uint32_t type, const char* begin, const char* end, SRfElement* out);
	bool parseCurve(const char* begin, const char* end, SRfElement* out);
	bool failInvalid(const char* message)
	{
		ryDebugPrint("%s", message);
		ryDebugPrint("line %d: Invalid line\n", Line);
		return false;
	}

	const char* Text;
	const char* End;
	int Line = 0;
	SRfParseNode* Root = nullptr;
	std::vector<SRfParseNode*> Open;
	SRfParseNode* OpenArray = nullptr;
	std::vector<uint32_t> Words;
};

int CRfTextReader::parse(SRfDocument* document)
{
	// The root is implicit and named "root"; the text never opens or closes it.
	Root = new SRfParseNode;
	Root->name = copyText("root", 4);
	Open.push_back(Root);
	const char* p = Text;
	while (p < End)
	{
		while (p < End && isLineEnd(*p))
			++p;
		if (p >= End)
			break;
		const char* lineBegin = p;
		while (p < End && !isLineEnd(*p))
			++p;
		// Runs of CR and LF are skipped together, so Line counts only non-empty lines and the
		// numbers in messages skip blank lines.
		++Line;
		if (!parseLine(lineBegin, p))
			return -1;
	}
	// Nodes and arrays still open at the end of the text are kept as they stand. Root is cleared
	// because RF_Flatten takes the tree, and the destructor must not free it again.
	SRfParseNode* root = Root;
	Root = nullptr;
	return RF_Flatten(document, root, true);
}

bool CRfTextReader::parseLine(const char* begin, const char* end)
{
	while (begin < end && isBlank(*begin))
		++begin;
	// A line whose first character after its indent is '/' or '#' is a comment.
	if (begin >= end || *begin == '/' || *begin == '#')
		return true;

	// While an array is open, every line is an element of its type, even one starting with '{' or
	// '}', until a line starting with ']'.
	if (OpenArray)
	{
		if (*begin == ']')
		{
			OpenArray = nullptr;
			return true;
		}
		SRfElement element = { 0, nullptr };
		if (!parseValues(OpenArray->valueType, begin, end, &element))
			return false;
		OpenArray->elements.push_back(element);
		return true;
	}

	if (*begin == '}')
	{
		// The root is always on the stack, so a '}' with nothing else open is an error.
		if (Open.size() == 1)
		{
			ryDebugPrint("line %d: too many }\n", Line);
			return false;
		}
		Open.pop_back();
		return true;
	}

	const char* p = begin;
	const char *first, *firstEnd, *second, *secondEnd;
	nextToken(p, end, first, firstEnd);
	if (!nextToken(p, end, second, secondEnd))
		return failInvalid("Line does not have enough token\n");
	while (p < end && isBlank(*p))
		++p;
	const char* third = p < end ? p : nullptr;

	// Only the first character is checked; the node's name is the second token, and the rest of
	// the line is ignored.
	if (*first == '{')
	{
		// The limit counts the root, so at most 19 named nodes can nest.
		if (Open.size() >= static_cast<size_t>(RF_MAX_OPEN_NODES))
		{
			ryDebugPrint("line %d: too many nested nodes\n", Line);
			return false;
		}
		SRfParseNode* node = new SRfParseNode;
		// The node joins its parent before its name is copied, so a failed copy still leaves it in
		// the tree for the destructor to free.
		Open.back()->children.push_back(node);
		node->name = copyText(second, size_t(secondEnd - second));
		Open.push_back(node);
		return node->name != nullptr;
	}

	if (!third)
		return failInvalid("Line value does not have enough token\n");
	const std::string typeName(second, secondEnd);
	const int type = RF_FindValueType(typeName.c_str());
	if (type < 0)
	{
		ryDebugPrint("line %d: unknown value type %s\n", Line, typeName.c_str());
		return false;
	}

	SRfParseNode* entry = new SRfParseNode;
	Open.back()->children.push_back(entry);
	entry->valueType = static_cast<uint32_t>(type);
	entry->name = copyText(first, size_t(firstEnd - first));
	if (!entry->name)
		return false;
	// A third token starting with '[' opens an array, and the rest of that line is ignored;
	// elements follow on later lines.
	if (*third == '[')
	{
		entry->kind = RF_KIND_ARRAY;
		OpenArray = entry;
		return true;
	}
	entry->kind = RF_KIND_VALUE;
	return parseValues(entry->valueType, third, end, &entry->value);
}

bool CRfTextReader::parseValues(uint32_t type, const char* begin, const char* end, SRfElement* out)
{
	// Quotes are optional. A leading quote is dropped, and so is a closing quote behind trailing
	// blanks, so "a b" followed by blanks gives a b with count 3. An unquoted string keeps its
	// trailing blanks.
	if (type == RF_TYPE_STR)
	{
		const char* stringEnd = end;
		if (begin < end && *begin == '"')
		{
			++begin;
			const char* last = end;
			while (last > begin && isBlank(last[-1]))
				--last;
			if (last > begin && last[-1] == '"')
				stringEnd = last - 1;
		}
		out->count = static_cast<uint32_t>(stringEnd - begin);
		out->data = copyText(begin, size_t(stringEnd - begin));
		return out->data != nullptr;
	}
	if (type == RF_TYPE_FP_C)
		return parseCurve(begin, end, out);

	Words.clear();
	const char* p = begin;
	const char *token, *tokenEnd;
	while (nextToken(p, end, token, tokenEnd))
	{
		if (type == RF_TYPE_I4)
			Words.push_back(toI4(token, tokenEnd));
		else if (type == RF_TYPE_U4)
			Words.push_back(toU4(token, tokenEnd));
		else
			Words.push_back(toFP(token, tokenEnd));
	}
	// A value line with no tokens gives count 0 and null data.
	out->count = static_cast<uint32_t>(Words.size());
	if (Words.empty())
		return true;
	out->data = std::malloc(Words.size() * 4);
	if (!out->data)
		return false;
	std::memcpy(out->data, Words.data(), Words.size() * 4);
	return true;
}

bool CRfTextReader::parseCurve(const char* begin, const char* end, SRfElement* out)
{
	// A RUN block is one sample repeated n times, stored as {0, n, x}; a DAT block is stored as
	// {1, n, x1..xn}. So "RUN 3 1.5 DAT 2 4 5" gives seven words and five samples, the layout
	// RF_CurveSampleCount and the sample walker expect.
	Words.clear();
	// What the next token must be: a block head, a block's count, or samples still owed to the block.
	enum { HEAD, COUNT, SAMPLES } expect = HEAD;
	bool run = false;
	uint64_t owed = 0;
	uint64_t samples = 0;
	const char* p = begin;
	const char *token, *tokenEnd;
	while (nextToken(p, end, token, tokenEnd))
	{
		const size_t length = size_t(tokenEnd - token);
		const bool isRun = length == 3 && std::memcmp(token, "RUN", 3) == 0;
		const bool isDat = length == 3 && std::memcmp(token, "DAT", 3) == 0;
		if (expect == COUNT)
		{
			// The token after a head is always read as the count, even if it says RUN or DAT.
			const uint32_t n = toU4(token, tokenEnd);
			Words.push_back(n);
			samples += n;
			// A RUN owes one sample whatever n is, so its three words are always present; a DAT
			// with n = 0 closes at once.
			owed = run ? 1 : n;
			expect = owed ? SAMPLES : HEAD;
			continue;
		}
		if (isRun || isDat)
		{
			if (expect == SAMPLES)
			{
				ryDebugPrint("line %d: curve block ends before its %s samples\n", Line, run ? "RUN" : "DAT");
				return false;
			}
			run = isRun;
			Words.push_back(isRun ? 0u : 1u);
			expect = COUNT;
			continue;
		}
		if (expect == HEAD)
		{
			ryDebugPrint("line %d: curve sample outside a RUN or DAT block\n", Line);
			return false;
		}
		Words.push_back(toFP(token, tokenEnd));
		if (--owed == 0)
			expect = HEAD;
	}
	if (expect != HEAD)
	{
		ryDebugPrint("line %d: curve ends inside a block\n", Line);
		return false;
	}
	if (samples == 0)
	{
		ryDebugPrint("line %d: curve without samples\n", Line);
		return false;
	}
	// samples is 64-bit, so a sum of many counts cannot wrap before this check.
	if (samples > UINT32_MAX)
	{
		ryDebugPrint("line %d: curve with too many samples\n", Line);
		return false;
	}
	out->count = static_cast<uint32_t>(samples);
	out->data = std::malloc(Words.size() * 4);
	if (!out->data)
		return false;
	std::memcpy(out->data, Words.data(), Words.size() * 4);
	return true;
}
} // namespace

int RF_ParseText(SRfDocument* document, const char* text, size_t length)
{
	CRfTextReader reader(text, length);
	return reader.parse(document);
}
