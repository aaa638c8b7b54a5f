/*
 * Loads RF documents, chooses the binary or text reader from the first twelve bytes, and answers
 * queries on the flattened tree: child lookup by name, integer-key reads, sampling curves at a
 * real parameter, and quaternion blending of three-angle curves. RF_Load reads a whole file into a
 * malloc'd buffer and hands it to RF_Parse. From then on RF_Parse owns the buffer and frees it on
 * every path, except a binary parse, where it stays as the document's fileBuffer until RF_Free.
 * Every curve read goes through one block walker over the curve's words, so a curve can mix
 * repeated-value runs with literal sample blocks.
 */
#include "RyRfDocument.h"
#include "RyRfParse.h"

#include "RyFile.h"
#include "RyLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed by E_RF_VALUE_TYPE code, so the position RF_FindValueType finds is the type code itself;
// the trailing null ends the search.
const char* const RF_ValueTypeNames[RF_TYPE_COUNT + 1] = { "I4", "U4", "FP", "STR", "FP_C", nullptr };

// Returns the type code for an exact, case-sensitive match, so "FP_C" gives 4; null or an unknown
// name gives -1.
int RF_FindValueType(const char* name)
{
	if (!name)
		return -1;
	for (int i = 0; RF_ValueTypeNames[i]; ++i)
		if (std::strcmp(RF_ValueTypeNames[i], name) == 0)
			return i;
	return -1;
}

// ---------------------------------------------------------------------------------------------
// Loading

SRfDocument* RF_Load(const char* path)
{
	SRyFile* file = rfile_fopen(path, "rb");
	if (!file)
		return nullptr;
	// The size comes from seeking to the end and reading the position; a failed seek, a failed
	// tell or an empty file all leave length at or below zero and return null.
	int length = -1;
	if (rfile_fseek(file, 0, SEEK_END) == 0)
		length = rfile_ftell(file);
	if (length <= 0 || rfile_fseek(file, 0, SEEK_SET) != 0)
	{
		rfile_fclose(file);
		return nullptr;
	}
	// One byte more than the file, because RF_Parse writes a terminating NUL at buffer[length].
	char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
	if (!buffer)
	{
		rfile_fclose(file);
		return nullptr;
	}
	const unsigned got = rfile_fread(buffer, 1, static_cast<unsigned>(length), file);
	rfile_fclose(file);
	// A short read frees the buffer here, since RF_Parse has not yet taken it.
	if (got != static_cast<unsigned>(length))
	{
		std::free(buffer);
		return nullptr;
	}
	// RF_Parse now owns the buffer and frees it when it fails, so nothing is freed after this
	// call.
	SRfDocument* document = RF_Parse(buffer, static_cast<size_t>(length));
	if (!document)
		ryDebugPrint("RF_Load: %s is not a valid RF document\n", path);
	return document;
}

SRfDocument* RF_Parse(char* buffer, size_t length)
{
	if (!buffer)
		return nullptr;
	// Precondition: the byte after the data must exist, which is why RF_Load allocates length + 1.
	buffer[length] = 0;

	int form = RF_FORM_FAILED;
	// Twelve bytes is the binary header: "FORM", a big-endian size, then "RYNF".
	if (length < 12)
	{
		ryDebugPrint("Error, file size < 12 bytes\n");
	}
	else if (std::memcmp(buffer, "FORM", 4) == 0 && std::memcmp(buffer + 8, "RYNF", 4) == 0)
	{
		// The size field counts the bytes after the first eight, so a 100-byte file must hold 92;
		// widening to 64 bits keeps formSize + 8 from wrapping for the largest 32-bit field.
		const uint64_t formSize = rfReadBE32(buffer + 4);
		if (formSize + 8 == length)
			form = RF_FORM_BINARY;
		else
			ryDebugPrint("Error, RF binary FORM size mismatch file size\n");
	}
	else
	{
		// Anything else is text when none of its first twelve bytes is below 9, so tab, line ends
		// and printable bytes pass while NUL and the other low control bytes reject it.
		bool isText = true;
		for (int i = 0; i < 12; ++i)
			if (static_cast<unsigned char>(buffer[i]) < 9)
				isText = false;
		if (isText)
			form = RF_FORM_TEXT;
		else
			ryDebugPrint("Error, file is not RF format\n");
	}
	if (form == RF_FORM_FAILED)
	{
		ryDebugPrint("Error, Not a RF file\n");
		std::free(buffer);
		return nullptr;
	}

	// calloc leaves every block pointer null and every count zero, so RF_Free can run on a
	// document that a reader filled only partly.
	SRfDocument* document = static_cast<SRfDocument*>(std::calloc(1, sizeof(SRfDocument)));
	if (!document)
	{
		std::free(buffer);
		return nullptr;
	}
	document->form = form;
	int result;
	if (form == RF_FORM_BINARY)
	{
		// The buffer is attached before parsing, so RF_Free releases it even when the binary
		// reader fails.
		document->fileBuffer = buffer;
		result = RF_ParseBinary(document, buffer, length);
	}
	else
	{
		// The text reader copies every name and value, so the buffer can be freed as soon as
		// parsing ends, whatever the result.
		result = RF_ParseText(document, buffer, length);
		std::free(buffer);
	}
	if (result != 0)
	{
		// A failed text parse has already freed its tree's names and data. Marking the form as
		// failed makes RF_Free skip the per-entry frees and release only the blocks and the
		// buffer.
		document->form = RF_FORM_FAILED;
		RF_Free(document);
		return nullptr;
	}
	return document;
}

void RF_Free(SRfDocument* document)
{
	if (!document)
		return;
	// Only the text form owns per-entry names and data; binary entries point into fileBuffer,
	// which is freed once below.
	if (document->form == RF_FORM_TEXT)
	{
		for (size_t i = 0; i < document->entryCount; ++i)
		{
			SRfNode& entry = document->entries[i];
			std::free(const_cast<char*>(entry.name));
			if (entry.kind == RF_KIND_VALUE)
				std::free(entry.value.data);
			else if (entry.kind == RF_KIND_ARRAY)
				for (uint32_t e = 0; e < entry.elementCount; ++e)
					std::free(entry.elements[e].data);
		}
	}
	for (size_t i = 0; i < document->alignedCopyCount; ++i)
		std::free(document->alignedCopies[i]);
	std::free(document->alignedCopies);
	std::free(document->fileBuffer);
	std::free(document->entries);
	std::free(document->childPointers);
	std::free(document->elementBlock);
	std::free(document);
}

SRfNode* RF_GetRoot(SRfDocument* document)
{
	return document ? document->root : nullptr;
}

// Searches only the direct children, in order; with duplicate names the first child wins, and
// unnamed children are skipped.
SRfNode* RF_FindChild(const SRfNode* node, const char* name)
{
	if (!node || !name || node->kind != RF_KIND_NODE || !node->children)
		return nullptr;
	for (uint32_t i = 0; i < node->childCount; ++i)
	{
		SRfNode* child = node->children[i];
		if (child->name && std::strcmp(child->name, name) == 0)
			return child;
	}
	return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Curves

namespace
{
// Curves are validated when they are read, so every block walk below stays inside the words.
inline float wordAsFloat(uint32_t word)
{
	// memcpy reinterprets the word's bits as a float without breaking aliasing rules.
	float f;
	std::memcpy(&f, &word, 4);
	return f;
}

// A position in a curve's words: block points at a block's mode word, and first is the index of
// that block's first sample.
struct SCurveCursor
{
	const uint32_t* block;
	uint32_t first; // index of the block's first sample
};

// Finds the block holding sample i (i < count) starting from the given cursor.
inline float curveSampleFrom(SCurveCursor& cursor, uint32_t i)
{
	// Each pass either answers from the current block or skips it. A mode-0 block repeats its one
	// word n times and takes 3 words; any other mode stores n words after its head. For words
	// {0,3,x, 1,2,a,b}, i = 4 skips the run (first becomes 3) and returns block[2 + 1], which is
	// b. The cursor stays on the block that answered, so a later call with a larger i resumes
	// there; i must not be below cursor.first, or the unsigned difference wraps.
	for (;;)
	{
		const uint32_t mode = cursor.block[0];
		const uint32_t n = cursor.block[1];
		if (i - cursor.first < n)
			return wordAsFloat(mode == 0 ? cursor.block[2] : cursor.block[2 + (i - cursor.first)]);
		cursor.first += n;
		cursor.block += mode == 0 ? 3 : 2 + n;
	}
}

// A missing or empty curve gives 0, and i is clamped to the last sample, so any key is accepted;
// each call walks from the first block.
float curveSample(const SRfElement* curve, uint32_t i)
{
	if (!curve || curve->count == 0 || !curve->data)
		return 0.f;
	if (i >= curve->count)
		i = curve->count - 1;
	SCurveCursor cursor = { static_cast<const uint32_t*>(curve->data), 0 };
	return curveSampleFrom(cursor, i);
}

// Reads component index of an FP payload as a float; an index out of range or missing data gives
// 0.
inline float firstComponent(const SRfElement& element, uint32_t index)
{
	if (index >= element.count || !element.data)
		return 0.f;
	return static_cast<const float*>(element.data)[index];
}

bool isCurveArray(const SRfNode* entry, uint32_t elements)
{
	return entry && entry->kind == RF_KIND_ARRAY && entry->valueType == RF_TYPE_FP_C && entry->elementCount == elements;
}

bool isFloatValue(const SRfNode* entry)
{
	return entry && entry->kind == RF_KIND_VALUE && entry->valueType == RF_TYPE_FP;
}

float interpolate(const SRfElement* curve, float* t)
{
	uint32_t key;
	float low, high;
	int clamped;
	RF_SampleCurve(curve, t, &key, &low, &high, &clamped);
	if (clamped)
		return low;
	return low + (*t - static_cast<float>(key)) * (high - low);
}
} // namespace

// With n = 5 and t = 2.5, key is 2 and low and high are samples 2 and 3. With t = 7, t is
// rewritten to 4, key is 4, low = high = sample 4, and clamped is set.
void RF_SampleCurve(const SRfElement* curve, float* t, uint32_t* key, float* low, float* high, int* clamped)
{
	const uint32_t n = (curve && curve->data) ? curve->count : 0;
	if (n == 0)
	{
		*clamped = 1;
		*key = 0;
		*low = *high = 0.f;
		return;
	}
	// NaN compares false everywhere: treat it as the start of the curve.
	if (!(*t > 0.f))
	{
		*clamped = 1;
		*t = 0.f;
		*key = 0;
		*low = *high = curveSample(curve, 0);
		return;
	}
	// Both sides are compared in double, so n - 1 converts exactly where a float could round it.
	if (static_cast<double>(*t) >= static_cast<double>(n - 1))
	{
		*clamped = 1;
		*key = n - 1;
		*t = static_cast<float>(n - 1);
		*low = *high = curveSample(curve, n - 1);
		return;
	}
	const uint32_t k = static_cast<uint32_t>(std::floor(*t));
	*clamped = 0;
	*key = k;
	// One cursor serves both reads: sample k+1 lies in k's block or a later one, so the second
	// walk resumes where the first stopped.
	SCurveCursor cursor = { static_cast<const uint32_t*>(curve->data), 0 };
	*low = curveSampleFrom(cursor, k);
	*high = curveSampleFrom(cursor, k + 1);
}

// Only curve values answer; any other kind or type gives 0, and curveSample clamps key to the last
// sample.
float RF_GetValueKey(const SRfNode* value, uint32_t key)
{
	if (!value || value->kind != RF_KIND_VALUE || value->valueType != RF_TYPE_FP_C)
		return 0.f;
	return curveSample(&value->value, key);
}

float RF_GetElementKey(const SRfNode* array, uint32_t element, uint32_t key)
{
	if (!array || array->kind != RF_KIND_ARRAY || array->valueType != RF_TYPE_FP_C || element >= array->elementCount)
		return 0.f;
	return curveSample(&array->elements[element], key);
}

namespace
{
// Component i of an entry at key k: an "FP" value's component i, an "FP" array's element i,
// a curve value's sample (the same for every component) or a curve array's element i.
float entryComponent(const SRfNode* entry, uint32_t i, uint32_t key)
{
	if (!entry)
		return 0.f;
	if (entry->kind == RF_KIND_VALUE)
	{
		if (entry->valueType == RF_TYPE_FP)
			return firstComponent(entry->value, i);
		return RF_GetValueKey(entry, key);
	}
	if (entry->kind == RF_KIND_ARRAY)
	{
		if (i >= entry->elementCount)
			return 0.f;
		// An FP array element gives its first word, so component i of a three-element FP array is
		// element i's value.
		if (entry->valueType == RF_TYPE_FP)
			return firstComponent(entry->elements[i], 0);
		return RF_GetElementKey(entry, i, key);
	}
	return 0.f;
}
} // namespace

// This is component 0 at the key, so a plain FP value ignores the key.
float RF_GetFloat(const SRfNode* entry, uint32_t key)
{
	return entryComponent(entry, 0, key);
}

void RF_GetFloat2(const SRfNode* entry, uint32_t key, float out[2])
{
	for (uint32_t i = 0; i < 2; ++i)
		out[i] = entryComponent(entry, i, key);
}

void RF_GetFloat3(const SRfNode* entry, uint32_t key, float out[3])
{
	for (uint32_t i = 0; i < 3; ++i)
		out[i] = entryComponent(entry, i, key);
}

namespace
{
// What RF_FP_Lerp and RF_FP_Step answer without walking a curve: zero for a null entry, an array
// (with its message) or a value that is neither float nor curve, and an "FP" value's first
// component. True when *result holds the answer.
bool answerWithoutCurve(const SRfNode* value, float* result)
{
	*result = 0.f;
	if (!value)
		return true;
	if (value->kind == RF_KIND_ARRAY)
	{
		ryDebugPrint("RF_FP_Lerp not supported on array\n");
		return true;
	}
	if (value->kind != RF_KIND_VALUE || value->valueType != RF_TYPE_FP_C)
	{
		if (value->kind == RF_KIND_VALUE && value->valueType == RF_TYPE_FP)
			*result = firstComponent(value->value, 0);
		return true;
	}
	return false;
}
} // namespace

float RF_FP_Lerp(const SRfNode* value, float t)
{
	float result;
	if (answerWithoutCurve(value, &result))
		return result;
	return interpolate(&value->value, &t);
}

// Step returns the sample at or before t without blending: t = 2.9 gives sample 2, and a t beyond
// the end gives the last sample.
float RF_FP_Step(const SRfNode* value, float t)
{
	float result;
	if (answerWithoutCurve(value, &result))
		return result;
	uint32_t key;
	float low, high;
	int clamped;
	RF_SampleCurve(&value->value, &t, &key, &low, &high, &clamped);
	return low;
}

namespace
{
// An FP value fills out from its own components whatever t is, and a curve array must have exactly
// count elements. Anything else zeroes out and returns false, so the caller can log.
bool lerpComponents(const SRfNode* entry, float t, float* out, uint32_t count)
{
	if (isFloatValue(entry))
	{
		for (uint32_t i = 0; i < count; ++i)
			out[i] = firstComponent(entry->value, i);
		return true;
	}
	if (isCurveArray(entry, count))
	{
		// One shared parameter: a curve that clamps t clamps it for the curves after it.
		for (uint32_t i = 0; i < count; ++i)
			out[i] = interpolate(&entry->elements[i], &t);
		return true;
	}
	for (uint32_t i = 0; i < count; ++i)
		out[i] = 0.f;
	return false;
}
} // namespace

void RF_FP2_Lerp(const SRfNode* entry, float t, float out[2])
{
	if (!lerpComponents(entry, t, out, 2))
		ryDebugPrint("RF_FP2_Lerp: unsupported value/valtype/array size\n");
}

void RF_FP3_Lerp(const SRfNode* entry, float t, float out[3])
{
	if (!lerpComponents(entry, t, out, 3))
		ryDebugPrint("RF_FP3_Lerp: unsupported value/valtype/array size\n");
}

// A plain FP value passes through the same quaternion conversion as the curve path before it
// reaches out.
void RF_FP3_Slerp_HPB_To_XYZ(const SRfNode* entry, float t, float out[3])
{
	if (isFloatValue(entry))
	{
		const SRfQuat q = RF_QuatFromEuler(firstComponent(entry->value, 0), firstComponent(entry->value, 1),
		                                   firstComponent(entry->value, 2));
		RF_QuatToEuler(q, out);
		return;
	}
	if (!isCurveArray(entry, 3))
	{
		out[0] = out[1] = out[2] = 0.f;
		ryDebugPrint("RF_FP3_Slerp_HPB_To_XYZ: unsupported value/valtype/array size\n");
		return;
	}
	float low[3], high[3];
	uint32_t key = 0;
	// Each call reads and rewrites the shared t, so a curve that clamps t clamps it for the later
	// curves too; key ends as the last curve's key.
	for (int i = 0; i < 3; ++i)
	{
		int clamped;
		RF_SampleCurve(&entry->elements[i], &t, &key, &low[i], &high[i], &clamped);
	}
	const SRfQuat q0 = RF_QuatFromEuler(low[0], low[1], low[2]);
	const SRfQuat q1 = RF_QuatFromEuler(high[0], high[1], high[2]);
	// The fraction t - key runs from 0 to 1 between two samples. When t was clamped it is 0, and
	// the rotation from the low samples comes back.
	RF_QuatToEuler(RF_QuatSlerp(q0, q1, t - static_cast<float>(key)), out);
}

// ---------------------------------------------------------------------------------------------
// Rotations

SRfQuat RF_QuatFromEuler(float a, float b, float c)
{
	// Computes half angles in double; the product of three axis rotations is normalized below when
	// rounding leaves its length off 1.
	const double sa = std::sin(a * 0.5), ca = std::cos(a * 0.5);
	const double sb = std::sin(b * 0.5), cb = std::cos(b * 0.5);
	const double sc = std::sin(c * 0.5), cc = std::cos(c * 0.5);
	SRfQuat q;
	q.x = static_cast<float>(sa * cb * cc - ca * sb * sc);
	q.y = static_cast<float>(ca * sb * cc + sa * cb * sc);
	q.z = static_cast<float>(ca * cb * sc - sa * sb * cc);
	q.w = static_cast<float>(ca * cb * cc + sa * sb * sc);
	const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
	if (n != 1.f)
	{
		const float r = 1.f / std::sqrt(n);
		q.x *= r;
		q.y *= r;
		q.z *= r;
		q.w *= r;
	}
	return q;
}

SRfQuat RF_QuatSlerp(SRfQuat q1, SRfQuat q2, float s)
{
	// q1 and -q1 give the same rotation, so flipping q1 on a negative dot product makes the blend
	// take the shorter arc.
	float d = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
	if (d < 0.f)
	{
		q1.x = -q1.x;
		q1.y = -q1.y;
		q1.z = -q1.z;
		q1.w = -q1.w;
		d = -d;
	}
	float scale, invscale;
	if (d + 1.f > 0.05f)
	{
		// When the quaternions are almost equal, sin(theta) is near zero, so a linear blend
		// replaces the division.
		if (1.f - d >= 0.05f)
		{
			const float theta = std::acos(d);
			const float invSinTheta = 1.f / std::sin(theta);
			scale = std::sin(theta * (1.f - s)) * invSinTheta;
			invscale = std::sin(theta * s) * invSinTheta;
		}
		else
		{
			scale = 1.f - s;
			invscale = s;
		}
	}
	else
	{
		q2 = SRfQuat{ -q1.y, q1.x, -q1.w, q1.z };
		scale = std::sin(3.14159265358979f * (0.5f - s));
		invscale = std::sin(3.14159265358979f * s);
	}
	return SRfQuat{ q1.x * scale + q2.x * invscale, q1.y * scale + q2.y * invscale, q1.z * scale + q2.z * invscale,
		            q1.w * scale + q2.w * invscale };
}

void RF_QuatToEuler(const SRfQuat& q, float out[3])
{
	const double x = q.x, y = q.y, z = q.z, w = q.w;
	const double pi = 3.14159265358979323846;
	const double test = 2.0 * (w * x - y * z);
	// For a unit quaternion test is the sine of the asin angle. Within 1e-6 of ±1 the other two
	// angles cannot be separated, so the first is set to 0 and the whole remaining turn goes to
	// the third.
	if (std::fabs(test - 1.0) <= 1e-6)
	{
		out[0] = 0.f;
		out[1] = static_cast<float>(pi / 2);
		out[2] = static_cast<float>(-2.0 * std::atan2(y, w));
		return;
	}
	if (std::fabs(test + 1.0) <= 1e-6)
	{
		out[0] = 0.f;
		out[1] = static_cast<float>(-pi / 2);
		out[2] = static_cast<float>(2.0 * std::atan2(y, w));
		return;
	}
	const double sqx = x * x, sqy = y * y, sqz = z * z, sqw = w * w;
	// Dividing by the squared length allows a quaternion that is not normalized, and the clamp
	// stops rounding from pushing asin outside [-1, 1].
	double s = test / (sqx + sqy + sqz + sqw);
	if (s > 1.0)
		s = 1.0;
	else if (s < -1.0)
		s = -1.0;
	out[0] = static_cast<float>(std::atan2(2.0 * (x * z + w * y), sqw - sqx - sqy + sqz));
	out[1] = static_cast<float>(std::asin(s));
	out[2] = static_cast<float>(std::atan2(2.0 * (w * z + x * y), sqw - sqx + sqy - sqz));
}
