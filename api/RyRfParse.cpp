/*
 * Holds the steps both readers share: checking a curve's word layout, freeing a temporary parse
 * tree, and copying that tree into a document's three flat blocks. RF_Flatten first counts the
 * tree, then allocates entries, child pointers and elements to exact size. It then fills them
 * depth first with the root at entries[0]. Name and data pointers move into the entries, and only
 * the tree's records are deleted.
 */
#include "RyRfParse.h"

#include <cstdlib>

bool RF_CurveSampleCount(const uint32_t* words, size_t wordCount, uint32_t* samples)
{
	uint64_t total = 0;
	size_t at = 0;
	while (at < wordCount)
	{
		if (wordCount - at < 2)
			return false;
		const uint32_t mode = words[at];
		const uint32_t n = words[at + 1];
		// A mode-0 block is three words whatever its count, and any other block is its two head
		// words plus n samples, so {0,4,x, 1,2,a,b} totals 6 samples. The 64-bit widths keep 2 + n
		// and the running total from wrapping.
		const uint64_t blockWords = mode == 0 ? 3 : 2 + uint64_t(n);
		if (blockWords > wordCount - at)
			return false;
		total += n;
		if (total > UINT32_MAX)
			return false;
		at += static_cast<size_t>(blockWords);
	}
	if (total == 0)
		return false;
	*samples = static_cast<uint32_t>(total);
	return true;
}

void RF_FreeParseTree(SRfParseNode* root, bool ownsNamesAndData)
{
	if (!root)
		return;
	// Iterative, so a hostile document cannot deepen the stack; nodes nest at most 20 deep anyway.
	std::vector<SRfParseNode*> pending{ root };
	while (!pending.empty())
	{
		SRfParseNode* node = pending.back();
		pending.pop_back();
		for (SRfParseNode* child : node->children)
			pending.push_back(child);
		if (ownsNamesAndData)
		{
			std::free(node->name);
			std::free(node->value.data);
			for (SRfElement& element : node->elements)
				std::free(element.data);
		}
		delete node;
	}
}

namespace
{
struct SFlattenCursor
{
	SRfNode* nextEntry;
	SRfNode** nextChildPointer;
	SRfElement* nextElement;
};

// Reserves the node's child pointers as one contiguous run before recursing, then takes each
// child's entry from nextEntry just before filling it. Entries therefore come out in preorder, and
// every subtree follows its parent.
void fillEntry(SRfNode* entry, const SRfParseNode* node, SFlattenCursor& cursor)
{
	entry->kind = node->kind;
	entry->name = node->name;
	entry->valueType = node->valueType;
	if (node->kind == RF_KIND_NODE)
	{
		entry->childCount = static_cast<uint32_t>(node->children.size());
		if (!node->children.empty())
		{
			entry->children = cursor.nextChildPointer;
			cursor.nextChildPointer += node->children.size();
		}
		for (size_t i = 0; i < node->children.size(); ++i)
		{
			SRfNode* child = cursor.nextEntry++;
			entry->children[i] = child;
			fillEntry(child, node->children[i], cursor);
		}
	}
	else if (node->kind == RF_KIND_VALUE)
	{
		entry->value = node->value;
	}
	else
	{
		entry->elementCount = static_cast<uint32_t>(node->elements.size());
		if (!node->elements.empty())
		{
			entry->elements = cursor.nextElement;
			for (const SRfElement& element : node->elements)
				*cursor.nextElement++ = element;
		}
	}
}
} // namespace

int RF_Flatten(SRfDocument* document, SRfParseNode* root, bool ownsNamesAndData)
{
	size_t entries = 0, childPointers = 0, elements = 0;
	std::vector<const SRfParseNode*> pending{ root };
	while (!pending.empty())
	{
		const SRfParseNode* node = pending.back();
		pending.pop_back();
		++entries;
		childPointers += node->children.size();
		elements += node->elements.size();
		for (const SRfParseNode* child : node->children)
			pending.push_back(child);
	}
	document->entries = static_cast<SRfNode*>(std::calloc(entries, sizeof(SRfNode)));
	// At least one slot is requested, so an empty block still gets a non-null pointer and a null
	// result means only that memory ran out.
	document->childPointers = static_cast<SRfNode**>(std::calloc(childPointers ? childPointers : 1, sizeof(SRfNode*)));
	document->elementBlock = static_cast<SRfElement*>(std::calloc(elements ? elements : 1, sizeof(SRfElement)));
	if (!document->entries || !document->childPointers || !document->elementBlock)
	{
		RF_FreeParseTree(root, ownsNamesAndData);
		return -1;
	}
	document->entryCount = entries;
	SFlattenCursor cursor = { document->entries + 1, document->childPointers, document->elementBlock };
	document->root = document->entries;
	fillEntry(document->root, root, cursor);
	// The names and data now belong to the entries, so only the records are freed.
	RF_FreeParseTree(root, false);
	return 0;
}
