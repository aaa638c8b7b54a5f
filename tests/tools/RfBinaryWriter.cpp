/*
 * Turns a loaded RF document into its binary form. rfWriteBinary writes the FORM header and passes
 * each child of the root to putEntry, which recurses through nodes and builds each chunk's payload
 * in a string. putChunk then prefixes that payload with its four-character id and big-endian
 * length. Nodes become NODE chunks (name, then child chunks), single values become NVAL chunks
 * (name, type word, data), and arrays become NARR chunks (name, type word, one AVAL chunk per
 * element).
 */
#include "RfBinaryWriter.h"

#include <cstring>

namespace
{
void putBE32(std::string& out, uint32_t v)
{
	const char bytes[4] = { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
	out.append(bytes, 4);
}

void putName(std::string& out, const char* name)
{
	const size_t length = std::strlen(name);
	out.append(name, length);
	// Pads to the next multiple of four past the NUL, so at least one zero always follows: length
	// 5 gives 8 bytes (3 zeros), length 4 gives 8 (4 zeros).
	out.append((length + 4) / 4 * 4 - length, '\0');
}

// Words of a value in the machine's order, written big-endian; strings with their NUL, padded to 4.
void putData(std::string& out, uint32_t type, const SRfElement& element)
{
	if (type == RF_TYPE_STR)
	{
		const char* text = static_cast<const char*>(element.data);
		putName(out, text ? text : "");
		return;
	}
	const uint32_t* words = static_cast<const uint32_t*>(element.data);
	size_t count = element.count;
	if (type == RF_TYPE_FP_C)
	{
		// A curve's count is its samples; its words run block by block.
		count = 0;
		// Each block starts with a mode word and a sample count n; mode 0 takes 3 words, any other
		// mode 2 + n. Counts 2 (mode 1) then 3 (mode 0), for 5 samples, give 4 + 3 = 7 words.
		for (uint32_t samples = 0; samples < element.count;)
		{
			const uint32_t mode = words[count], n = words[count + 1];
			count += mode == 0 ? 3 : 2 + n;
			samples += n;
		}
	}
	for (size_t i = 0; i < count; ++i)
		putBE32(out, words[i]);
}

void putChunk(std::string& out, const char* id, const std::string& payload)
{
	out.append(id, 4);
	putBE32(out, static_cast<uint32_t>(payload.size()));
	out += payload;
}

void putEntry(std::string& out, const SRfNode* entry)
{
	std::string payload;
	putName(payload, entry->name);
	if (entry->kind == RF_KIND_NODE)
	{
		for (uint32_t i = 0; i < entry->childCount; ++i)
			putEntry(payload, entry->children[i]);
		putChunk(out, "NODE", payload);
		return;
	}
	putBE32(payload, entry->valueType);
	if (entry->kind == RF_KIND_VALUE)
	{
		putData(payload, entry->valueType, entry->value);
		putChunk(out, "NVAL", payload);
		return;
	}
	for (uint32_t e = 0; e < entry->elementCount; ++e)
	{
		std::string element;
		putData(element, entry->valueType, entry->elements[e]);
		putChunk(payload, "AVAL", element);
	}
	putChunk(out, "NARR", payload);
}
} // namespace

std::string rfWriteBinary(const SRfDocument* document)
{
	std::string chunks;
	const SRfNode* root = document->root;
	for (uint32_t i = 0; i < root->childCount; ++i)
		putEntry(chunks, root->children[i]);
	std::string out = "FORM";
	// The size counts the "RYNF" type and the chunks, not "FORM" or the size word itself.
	putBE32(out, static_cast<uint32_t>(chunks.size() + 4));
	out += "RYNF";
	out += chunks;
	return out;
}
