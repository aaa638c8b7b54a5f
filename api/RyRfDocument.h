// RF documents: the engine's tree of named nodes, typed values and typed arrays, read from a
// line-oriented text form or a big-endian chunked binary form, with key curves sampled at any time.
#ifndef RY_RF_DOCUMENT_H_INCLUDED
#define RY_RF_DOCUMENT_H_INCLUDED

#include <cstddef>
#include <cstdint>

//! Value types, by their code in the binary form and their index in the name table.
enum E_RF_VALUE_TYPE
{
	RF_TYPE_I4 = 0,
	RF_TYPE_U4 = 1,
	RF_TYPE_FP = 2,
	RF_TYPE_STR = 3,
	RF_TYPE_FP_C = 4,
	RF_TYPE_COUNT = 5
};

//! Entry kinds.
enum E_RF_KIND
{
	RF_KIND_NODE = 0,
	RF_KIND_VALUE = 1,
	RF_KIND_ARRAY = 2
};

//! Document forms.
enum E_RF_FORM
{
	RF_FORM_FAILED = -1,
	RF_FORM_BINARY = 0,
	RF_FORM_TEXT = 1
};

//! "I4", "U4", "FP", "STR", "FP_C", then a null entry.
extern const char* const RF_ValueTypeNames[RF_TYPE_COUNT + 1];

//! The payload of one value or one array element.
struct SRfElement
{
	//! STR: the string's length in bytes; FP_C: the curve's sample count; others: the component count.
	uint32_t count;
	//! The components (32-bit words in machine order), the curve's words, or the NUL-terminated string.
	void* data;
};

//! One entry of a loaded document: a node, a value or an array.
struct SRfNode
{
	uint32_t kind;
	const char* name;
	// node
	uint32_t childCount;
	SRfNode** children;
	// value and array
	uint32_t valueType;
	SRfElement value;
	uint32_t elementCount;
	SRfElement* elements;
};

struct SRfDocument
{
	SRfNode* root;
	int32_t form;
	//! Binary form only: names, strings and data point into it.
	char* fileBuffer;
	SRfNode* entries;
	SRfNode** childPointers;
	SRfElement* elementBlock;
	size_t entryCount;
	//! Binary form: data words that did not lie on a 4-byte boundary, copied out so they can be read as words.
	void** alignedCopies;
	size_t alignedCopyCount;
};

int RF_FindValueType(const char* name);

//! Reads a document through the engine's file layer. Null on failure.
SRfDocument* RF_Load(const char* path);
//! Parses a document from a buffer of length bytes that holds one more byte after them (a NUL is
//! written there). Takes ownership of the buffer, which must come from malloc. Null on failure.
SRfDocument* RF_Parse(char* buffer, size_t length);
void RF_Free(SRfDocument* document);

SRfNode* RF_GetRoot(SRfDocument* document);
SRfNode* RF_FindChild(const SRfNode* node, const char* name);

// Key access at an integer sample index, clamped to the last sample.
float RF_GetValueKey(const SRfNode* value, uint32_t key);
float RF_GetElementKey(const SRfNode* array, uint32_t element, uint32_t key);
float RF_GetFloat(const SRfNode* entry, uint32_t key);
void RF_GetFloat2(const SRfNode* entry, uint32_t key, float out[2]);
void RF_GetFloat3(const SRfNode* entry, uint32_t key, float out[3]);

// Sampling at a real parameter t, in samples (sample i sits at t = i).
float RF_FP_Lerp(const SRfNode* value, float t);
float RF_FP_Step(const SRfNode* value, float t);
void RF_FP2_Lerp(const SRfNode* entry, float t, float out[2]);
void RF_FP3_Lerp(const SRfNode* entry, float t, float out[3]);
//! Heading, pitch and bank curves interpolated as a rotation; the result in radians.
void RF_FP3_Slerp_HPB_To_XYZ(const SRfNode* entry, float t, float out[3]);

//! Samples a curve element at t: the key at or before t, the samples around it, whether t was clamped.
//! t is moved to the clamped position when it lies outside the curve.
void RF_SampleCurve(const SRfElement* curve, float* t, uint32_t* key, float* low, float* high, int* clamped);

struct SRfQuat
{
	float x, y, z, w;
};

SRfQuat RF_QuatFromEuler(float a, float b, float c);
SRfQuat RF_QuatSlerp(SRfQuat q1, SRfQuat q2, float s);
void RF_QuatToEuler(const SRfQuat& q, float out[3]);

#endif
