// The RF readers' shared inside: the temporary parse tree and its flattening into a document.
#ifndef RY_RF_PARSE_H_INCLUDED
#define RY_RF_PARSE_H_INCLUDED

#include "RyRfDocument.h"

#include <vector>

//! One node of the temporary tree a reader builds before the document is flattened.
struct SRfParseNode
{
	uint32_t kind = RF_KIND_NODE;
	char* name = nullptr;
	uint32_t valueType = 0;
	std::vector<SRfParseNode*> children;
	SRfElement value = { 0, nullptr };
	std::vector<SRfElement> elements;
};

//! Both readers hold at most this many open nodes, the root included.
const int RF_MAX_OPEN_NODES = 20;

int RF_ParseText(SRfDocument* document, const char* text, size_t length);
int RF_ParseBinary(SRfDocument* document, char* data, size_t length);

//! Moves the tree into the document's three blocks; names and data move with it. Frees the tree's
//! records (not its names and data). Returns 0, or -1 when memory runs out (the tree is then freed whole).
int RF_Flatten(SRfDocument* document, SRfParseNode* root, bool ownsNamesAndData);
//! Frees a tree; with ownsNamesAndData also every name and every value's and element's data.
void RF_FreeParseTree(SRfParseNode* root, bool ownsNamesAndData);

inline uint32_t rfReadBE32(const void* p)
{
	const unsigned char* b = static_cast<const unsigned char*>(p);
	return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

//! Checks a curve's words ({0, n, x} runs and {mode, n, x1..xn} literal blocks) and gives its sample
//! count. False for a broken block, a partial block at the end, no samples, or a count that overflows.
bool RF_CurveSampleCount(const uint32_t* words, size_t wordCount, uint32_t* samples);

#endif
