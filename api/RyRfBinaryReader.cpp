// The binary form: "FORM" <size> "RYNF" followed by "NODE", "NVAL" and "NARR" chunks ("AVAL" inside
// arrays), all big-endian. Names and data stay in the file buffer; data words are turned to the
// machine's order in place.
#include "RyRfParse.h"

#include "RyLog.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Compared with rfReadBE32 results, so each constant is its four letters read as a big-endian
// word.
const uint32_t ID_NODE = 0x4E4F4445; // "NODE"
const uint32_t ID_NVAL = 0x4E56414C; // "NVAL"
const uint32_t ID_NARR = 0x4E415252; // "NARR"
const uint32_t ID_AVAL = 0x4156414C; // "AVAL"

// A writable array because node names are char*; the root's name is not in the file buffer.
char rootName[] = "root";

class CRfBinaryReader
{
public:
	CRfBinaryReader(SRfDocument* document, char* data, size_t length) : Document(document), Data(data), Length(length) {}
	// Frees only what parse did not hand to the document: the tree after a failure and any copies
	// not yet adopted.
	~CRfBinaryReader()
	{
		RF_FreeParseTree(Root, false);
		for (void* copy : Copies)
			std::free(copy);
	}

	int parse();

private:
	struct SLevel
	{
		// The node a container chunk opened and the offset where its payload ends; the bottom
		// level is the root, ending at Length.
		SRfParseNode* node;
		size_t end;
	};

	bool readHeader(size_t at, size_t limit, uint32_t* id, size_t* payloadEnd);
	bool readName(size_t at, size_t end, char** name, size_t* next);
	bool readData(uint32_t type, size_t at, size_t end, SRfElement* out);
	bool keepAligned(void*& words, size_t bytes);
	// The root level is not counted, so this gives the NODE nesting depth for messages.
	int openNodeLevels() const { return static_cast<int>(Levels.size()) - 1; }

	SRfDocument* Document;
	char* Data;
	size_t Length;
	SRfParseNode* Root = nullptr;
	std::vector<SLevel> Levels;
	std::vector<void*> Copies;
};

// A chunk header at `at` whose payload must end within `limit`.
bool CRfBinaryReader::readHeader(size_t at, size_t limit, uint32_t* id, size_t* payloadEnd)
{
	// Eight bytes are needed: four for the ID and four for the payload size.
	if (limit - at < 8)
	{
		ryDebugPrint("chunk header at offset %zu runs past its container\n", at);
		return false;
	}
	*id = rfReadBE32(Data + at);
	// Summed in 64 bits so a large size cannot wrap past the limit check; for example, at 12 with
	// size 20 ends at 40.
	const uint64_t end = uint64_t(at) + 8 + rfReadBE32(Data + at + 4);
	if (end > limit)
	{
		ryDebugPrint("exceed chunk size at level %d\n", openNodeLevels());
		return false;
	}
	*payloadEnd = static_cast<size_t>(end);
	return true;
}

// A NUL-terminated name padded to a multiple of 4 bytes, all within [at, end).
bool CRfBinaryReader::readName(size_t at, size_t end, char** name, size_t* next)
{
	const void* nul = std::memchr(Data + at, 0, end - at);
	if (!nul)
	{
		ryDebugPrint("chunk name at offset %zu has no end\n", at);
		return false;
	}
	const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - (Data + at));
	// Room for the NUL, rounded up to 4: length 3 gives 4, length 4 gives 8.
	const size_t padded = (length + 4) & ~size_t(3);
	if (padded > end - at)
	{
		ryDebugPrint("chunk name at offset %zu runs past its chunk\n", at);
		return false;
	}
	*name = Data + at;
	*next = at + padded;
	return true;
}

bool CRfBinaryReader::keepAligned(void*& words, size_t bytes)
{
	// Aligned data is used in place; otherwise a heap copy kept in Copies replaces it.
	if ((reinterpret_cast<uintptr_t>(words) & 3) == 0 || bytes == 0)
		return true;
	void* copy = std::malloc(bytes);
	if (!copy)
		return false;
	std::memcpy(copy, words, bytes);
	Copies.push_back(copy);
	words = copy;
	return true;
}

bool CRfBinaryReader::readData(uint32_t type, size_t at, size_t end, SRfElement* out)
{
	if (type == RF_TYPE_STR)
	{
		const void* nul = std::memchr(Data + at, 0, end - at);
		if (!nul)
		{
			ryDebugPrint("string at offset %zu has no end\n", at);
			return false;
		}
		// The data stays in the buffer, and count is the length without the NUL.
		out->data = Data + at;
		out->count = static_cast<uint32_t>(static_cast<const char*>(nul) - (Data + at));
		return true;
	}
	// Trailing bytes past a multiple of 4 are ignored; for example, 10 bytes give 2 words.
	const size_t wordCount = (end - at) / 4;
	if (wordCount > UINT32_MAX)
	{
		ryDebugPrint("value at offset %zu is too large\n", at);
		return false;
	}
	void* words = Data + at;
	uint32_t* bigEndian = static_cast<uint32_t*>(words);
	// Every word is turned to machine order in place before any copy is made, so a copy carries
	// converted words; memcpy avoids unaligned stores.
	for (size_t i = 0; i < wordCount; ++i)
	{
		const uint32_t word = rfReadBE32(Data + at + i * 4);
		std::memcpy(reinterpret_cast<char*>(bigEndian) + i * 4, &word, 4);
	}
	if (!keepAligned(words, wordCount * 4))
		return false;
	// An empty value gets null data and count 0.
	out->data = wordCount ? words : nullptr;
	out->count = static_cast<uint32_t>(wordCount);
	// For a curve the count becomes its sample count, not its word count.
	if (type == RF_TYPE_FP_C && !RF_CurveSampleCount(static_cast<const uint32_t*>(words), wordCount, &out->count))
	{
		ryDebugPrint("curve at offset %zu has broken blocks or no samples\n", at);
		return false;
	}
	return true;
}

int CRfBinaryReader::parse()
{
	Root = new SRfParseNode;
	Root->name = rootName;
	Levels.push_back({ Root, Length });
	// Chunks start after the 12 bytes of "FORM", size and "RYNF".
	size_t at = 12;
	if (at == Length)
	{
		ryDebugPrint("RF binary form holds no chunk\n");
		return -1;
	}
	while (!Levels.empty())
	{
		uint32_t id;
		size_t payloadEnd;
		if (!readHeader(at, Levels.back().end, &id, &payloadEnd))
			return -1;
		const size_t payload = at + 8;
		SRfParseNode* parent = Levels.back().node;

		if (id == ID_NODE)
		{
			// Levels includes the root, so the cap counts it too.
			if (Levels.size() >= static_cast<size_t>(RF_MAX_OPEN_NODES))
			{
				ryDebugPrint("too many nested nodes at offset %zu\n", at);
				return -1;
			}
			SRfParseNode* node = new SRfParseNode;
			// Attached to the parent before the name is read, so the tree owns the node even if
			// the read fails.
			parent->children.push_back(node);
			if (!readName(payload, payloadEnd, &node->name, &at))
				return -1;
			// at only moves past the name, because the node's children follow inside its payload.
			Levels.push_back({ node, payloadEnd });
		}
		else if (id == ID_NVAL || id == ID_NARR)
		{
			SRfParseNode* entry = new SRfParseNode;
			parent->children.push_back(entry);
			entry->kind = id == ID_NVAL ? RF_KIND_VALUE : RF_KIND_ARRAY;
			size_t next;
			if (!readName(payload, payloadEnd, &entry->name, &next))
				return -1;
			// Four bytes for the value type must follow the name.
			if (payloadEnd - next < 4)
			{
				ryDebugPrint("value type missing in chunk at offset %zu\n", at);
				return -1;
			}
			entry->valueType = rfReadBE32(Data + next);
			next += 4;
			if (entry->valueType >= RF_TYPE_COUNT)
			{
				ryDebugPrint("unknown value type %u in chunk at offset %zu\n", entry->valueType, at);
				return -1;
			}
			if (id == ID_NVAL)
			{
				if (!readData(entry->valueType, next, payloadEnd, &entry->value))
					return -1;
			}
			else
			{
				// Every AVAL element is read with the array's single value type.
				while (next < payloadEnd)
				{
					if (payloadEnd - next < 8)
					{
						ryDebugPrint("exceed array size at level %d\n", openNodeLevels());
						return -1;
					}
					const uint32_t elementId = rfReadBE32(Data + next);
					if (elementId != ID_AVAL)
					{
						ryDebugPrint("expected AVAL chunk, found 0x%8x\n", elementId);
						return -1;
					}
					const uint64_t elementEnd = uint64_t(next) + 8 + rfReadBE32(Data + next + 4);
					if (elementEnd > payloadEnd)
					{
						ryDebugPrint("exceed array size at level %d\n", openNodeLevels());
						return -1;
					}
					SRfElement element = { 0, nullptr };
					if (!readData(entry->valueType, next + 8, static_cast<size_t>(elementEnd), &element))
						return -1;
					entry->elements.push_back(element);
					next = static_cast<size_t>(elementEnd);
				}
			}
			// Values and arrays are consumed whole, unlike NODE chunks.
			at = payloadEnd;
		}
		else
		{
			ryDebugPrint("unknown chunk ID 0x%8x\n", id);
			return -1;
		}

		// Close every level whose end the position has reached, innermost first.
		while (!Levels.empty())
		{
			// A position past a container's end means a child overran it.
			if (at > Levels.back().end)
			{
				ryDebugPrint("exceed chunk size at level %d\n", openNodeLevels());
				return -1;
			}
			if (at < Levels.back().end)
				break;
			// Reaching the root's end empties the stack and ends the outer loop.
			Levels.pop_back();
		}
	}

	// At least one slot is allocated, so an empty copy list still gives a non-null array.
	Document->alignedCopies = static_cast<void**>(std::malloc((Copies.empty() ? 1 : Copies.size()) * sizeof(void*)));
	if (!Document->alignedCopies)
	{
		for (void* copy : Copies)
			std::free(copy);
		return -1;
	}
	for (size_t i = 0; i < Copies.size(); ++i)
		Document->alignedCopies[i] = Copies[i];
	Document->alignedCopyCount = Copies.size();
	// Copies is cleared and Root nulled so that the destructor frees neither once the document
	// holds them.
	Copies.clear();
	SRfParseNode* root = Root;
	Root = nullptr;
	// RF_Flatten takes the tree, and its answer becomes parse's answer.
	return RF_Flatten(Document, root, false);
}
} // namespace

int RF_ParseBinary(SRfDocument* document, char* data, size_t length)
{
	CRfBinaryReader reader(document, data, length);
	return reader.parse();
}
