/*
 * Exercises the RF document reader: a text scene is parsed into a tree whose nodes are found by
 * child name, and its values are read as 32-bit words, floats, strings and sampled curves. The
 * binary writer re-encodes that tree as a FORM chunk file, which must parse back to the same tree.
 * Every parse goes through parse(), which copies the bytes into a malloc'd buffer and captures
 * stdout so the reader's diagnostics can be compared word for word. SDocument holds a parsed
 * result and frees it with RF_Free. Refusal tables check for a null document and the exact message
 * on malformed text and binary input, including a nesting limit of twenty open nodes.
 */
#include "RfBinaryWriter.h"
#include "RyRfDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The debug print ends each message with a line break of its own: drop the empty lines that makes.
std::string withoutBlankLines(std::string text)
{
	// Each pass removes one newline of a doubled pair, so "a\n\n\nb" ends as "a\nb".
	for (size_t at; (at = text.find("\n\n")) != std::string::npos;)
		text.erase(at, 1);
	return text;
}

struct SParsed
{
	SRfDocument* document = nullptr;
	std::string printed;
};

// The buffer is handed to RF_Parse and is not freed here; binary names point into it, as
// BinaryFormLoadsTheSameTree checks.
SParsed parse(const std::string& bytes)
{
	char* buffer = static_cast<char*>(std::malloc(bytes.size() + 1));
	std::memcpy(buffer, bytes.data(), bytes.size());
	testing::internal::CaptureStdout();
	SParsed result;
	result.document = RF_Parse(buffer, bytes.size());
	result.printed = withoutBlankLines(testing::internal::GetCapturedStdout());
	return result;
}

// Parses on construction and calls RF_Free on the document when it goes out of scope.
struct SDocument
{
	explicit SDocument(const std::string& bytes)
	{
		SParsed parsed = parse(bytes);
		document = parsed.document;
		printed = parsed.printed;
	}
	~SDocument() { RF_Free(document); }
	// Walks from the root through each name in turn; RF_FindChild on null gives null, so a missing
	// early name makes the whole path null instead of failing.
	const SRfNode* at(std::initializer_list<const char*> path) const
	{
		const SRfNode* node = RF_GetRoot(document);
		for (const char* name : path)
			node = RF_FindChild(node, name);
		return node;
	}
	SRfDocument* document;
	std::string printed;
};

// Covers a leading comment line, CRLF blank lines, trailing spaces after a quoted string, a curve
// array built from RUN and DAT blocks with a # comment line, the largest U4, I4 tokens that are
// partly or not numbers, and a string array with quoted and bare items.
const char* const SampleScene =
	"// exported scene\n"
	"{ Scene\n"
	"\t{ SceneInfo\n"
	"\t\tframeStart I4 0\n"
	"\t\tframeEnd I4 100\n"
	"\t\tframeStep I4 1\n"
	"\t\tframesPerSecond FP 30\n"
	"\t\tloadAudio STR \"music/theme one.mp3\"  \n"
	"\t}\n"
	"\r\n\r\n"
	"\t{ Cameras\n"
	"\t\t{ Camera\n"
	"\t\t\tposition FP_C [\n"
	"\t\t\tRUN 25 0.0 DAT 3 0.5 1.0 1.5\n"
	"\t\t\t# the y axis\n"
	"\t\t\tRUN 28 -2.5\n"
	"\t\t\tDAT 2 1e3 -4 RUN 26 7\n"
	"\t\t\t]\n"
	"\t\t\tflags U4 9 4294967295\n"
	"\t\t\tresolution I4 640 480 -7 12abc xyz\n"
	"\t\t\tnames STR [\n"
	"\t\t\tfirst\n"
	"\t\t\t\"second \"\n"
	"\t\t\t]\n"
	"\t\t}\n"
	"\t}\n"
	"}\n";

// Counts must match first. Strings compare with strcmp; curves are not compared as raw block data
// but sampled at each integer key 0..count-1, comparing the sampled value bit for bit. Every other
// type compares count 32-bit words bytewise.
bool sameElement(uint32_t type, const SRfElement& a, const SRfElement& b)
{
	if (a.count != b.count)
		return false;
	if (type == RF_TYPE_STR)
		return std::strcmp(static_cast<const char*>(a.data), static_cast<const char*>(b.data)) == 0;
	if (type == RF_TYPE_FP_C)
	{
		for (uint32_t i = 0; i < a.count; ++i)
		{
			float ta = float(i), tb = float(i);
			uint32_t ka, kb;
			float la, ha, lb, hb;
			int ca, cb;
			RF_SampleCurve(&a, &ta, &ka, &la, &ha, &ca);
			RF_SampleCurve(&b, &tb, &kb, &lb, &hb, &cb);
			if (std::memcmp(&la, &lb, 4) != 0)
				return false;
		}
		return true;
	}
	return a.count == 0 || std::memcmp(a.data, b.data, a.count * 4) == 0;
}

// Recurses in child order: kind and name always, child count for nodes, then the value type and
// either the single value or each array element.
bool sameTree(const SRfNode* a, const SRfNode* b)
{
	if (a->kind != b->kind || std::strcmp(a->name, b->name) != 0)
		return false;
	if (a->kind == RF_KIND_NODE)
	{
		if (a->childCount != b->childCount)
			return false;
		for (uint32_t i = 0; i < a->childCount; ++i)
			if (!sameTree(a->children[i], b->children[i]))
				return false;
		return true;
	}
	if (a->valueType != b->valueType)
		return false;
	if (a->kind == RF_KIND_VALUE)
		return sameElement(a->valueType, a->value, b->value);
	if (a->elementCount != b->elementCount)
		return false;
	for (uint32_t e = 0; e < a->elementCount; ++e)
		if (!sameElement(a->valueType, a->elements[e], b->elements[e]))
			return false;
	return true;
}

// Reads the i-th 32-bit word of a single value; callers check the count first.
uint32_t word(const SRfNode* value, uint32_t i)
{
	return static_cast<const uint32_t*>(value->value.data)[i];
}
} // namespace

TEST(RfDocument, TextSceneLoadsItsTree)
{
	SDocument doc(SampleScene);
	ASSERT_NE(nullptr, doc.document) << doc.printed;
	EXPECT_EQ(RF_FORM_TEXT, doc.document->form);
	EXPECT_STREQ("root", RF_GetRoot(doc.document)->name);

	const SRfNode* info = doc.at({ "Scene", "SceneInfo" });
	ASSERT_NE(nullptr, info);
	// frameStart, frameEnd, frameStep, framesPerSecond and loadAudio make the five children.
	EXPECT_EQ(5u, info->childCount);
	EXPECT_EQ(100u, word(RF_FindChild(info, "frameEnd"), 0));
	EXPECT_EQ(30.f, RF_GetFloat(RF_FindChild(info, "framesPerSecond"), 0));
	const SRfNode* audio = RF_FindChild(info, "loadAudio");
	EXPECT_STREQ("music/theme one.mp3", static_cast<const char*>(audio->value.data));
	// 19 is the length of "music/theme one.mp3": the quotes and the trailing spaces are not
	// counted.
	EXPECT_EQ(19u, audio->value.count);

	const SRfNode* camera = doc.at({ "Scene", "Cameras", "Camera" });
	ASSERT_NE(nullptr, camera);
	const SRfNode* position = RF_FindChild(camera, "position");
	ASSERT_EQ(RF_KIND_ARRAY, position->kind);
	ASSERT_EQ(3u, position->elementCount);
	// Each line in the brackets is one element: 25 RUN keys plus 3 DAT keys, one RUN of 28, and 2
	// DAT keys plus a RUN of 26 each give 28 keys; the # line adds none.
	EXPECT_EQ(28u, position->elements[0].count);
	EXPECT_EQ(28u, position->elements[1].count);
	EXPECT_EQ(28u, position->elements[2].count);
	// Key 27 is the last DAT sample of element 0; key 500 lies past element 2's last key 27 and
	// reads that last value, 7.
	EXPECT_EQ(1.5f, RF_GetElementKey(position, 0, 27));
	EXPECT_EQ(1000.f, RF_GetElementKey(position, 2, 0));
	EXPECT_EQ(-4.f, RF_GetElementKey(position, 2, 1));
	EXPECT_EQ(7.f, RF_GetElementKey(position, 2, 500));

	const SRfNode* flags = RF_FindChild(camera, "flags");
	ASSERT_EQ(2u, flags->value.count);
	EXPECT_EQ(9u, word(flags, 0));
	EXPECT_EQ(4294967295u, word(flags, 1));
	const SRfNode* resolution = RF_FindChild(camera, "resolution");
	ASSERT_EQ(5u, resolution->value.count);
	// "12abc" reads its leading digits as 12, and "xyz" reads as 0.
	const int32_t expected[] = { 640, 480, -7, 12, 0 };
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(expected[i], static_cast<int32_t>(word(resolution, i))) << i;
	const SRfNode* names = RF_FindChild(camera, "names");
	ASSERT_EQ(2u, names->elementCount);
	EXPECT_STREQ("first", static_cast<const char*>(names->elements[0].data));
	// The trailing space inside the quotes is kept.
	EXPECT_STREQ("second ", static_cast<const char*>(names->elements[1].data));

	EXPECT_EQ(nullptr, RF_FindChild(RF_GetRoot(doc.document), "scene")) << "names are case-sensitive";
	EXPECT_EQ(nullptr, RF_FindChild(nullptr, "Scene"));
}

// The text tree is written to binary and parsed again; both trees must match node for node.
TEST(RfDocument, BinaryFormLoadsTheSameTree)
{
	SDocument text(SampleScene);
	ASSERT_NE(nullptr, text.document);
	const std::string bytes = rfWriteBinary(text.document);
	SDocument binary(bytes);
	ASSERT_NE(nullptr, binary.document) << binary.printed;
	EXPECT_EQ(RF_FORM_BINARY, binary.document->form);
	EXPECT_TRUE(sameTree(RF_GetRoot(text.document), RF_GetRoot(binary.document)));
	// Names and strings stay in the file buffer.
	const SRfNode* info = binary.at({ "Scene", "SceneInfo" });
	const char* name = info->name;
	EXPECT_TRUE(name >= binary.document->fileBuffer && name < binary.document->fileBuffer + bytes.size());
}

// c holds keys 0..4 = 2,2,2,5,7. Lerp at 2.5 gives 2 + 0.5 × (5 − 2) = 3.5, at 2.9 gives 4.7, and
// at 3.25 gives 5 + 0.25 × 2 = 5.5, while step keeps the lower key's value. A t below 0 or NaN
// reads the first key, and a huge t reads the last.
TEST(RfDocument, CurveSampling)
{
	SDocument doc("{ Curves\n"
	              " c FP_C RUN 3 2.0 DAT 2 5.0 7.0\n"
	              " one FP_C DAT 1 4.25\n"
	              " flat FP 1.5 2.5 3.5\n"
	              " pair FP_C [\n RUN 2 1\n DAT 2 0 10\n ]\n"
	              " word I4 3\n"
	              "}\n");
	ASSERT_NE(nullptr, doc.document) << doc.printed;
	const SRfNode* c = doc.at({ "Curves", "c" });
	ASSERT_EQ(5u, c->value.count);
	const float samples[] = { 2, 2, 2, 5, 7 };
	for (uint32_t i = 0; i < 5; ++i)
		EXPECT_EQ(samples[i], RF_GetValueKey(c, i));

	struct
	{
		float t;
		float lerp;
		float step;
	} rows[] = { { -1.f, 2.f, 2.f }, { 0.f, 2.f, 2.f }, { 2.5f, 3.5f, 2.f }, { 2.9f, 4.7f, 2.f },
		         { 3.25f, 5.5f, 5.f }, { 4.f, 7.f, 7.f }, { 1e30f, 7.f, 7.f }, { NAN, 2.f, 2.f } };
	for (const auto& row : rows)
	{
		EXPECT_FLOAT_EQ(row.lerp, RF_FP_Lerp(c, row.t)) << row.t;
		EXPECT_EQ(row.step, RF_FP_Step(c, row.t)) << row.t;
	}

	// A one-sample curve gives its single value for every t.
	const SRfNode* one = doc.at({ "Curves", "one" });
	for (float t : { -5.f, 0.f, 0.5f, 3.f })
		EXPECT_EQ(4.25f, RF_FP_Lerp(one, t));

	// FP3 on a plain three-float value returns the floats whatever t is; FP2 on pair reads RUN 2 1
	// as 1 and interpolates DAT 0..10 at 0.5 to 5.
	float three[3];
	RF_FP3_Lerp(doc.at({ "Curves", "flat" }), 9.f, three);
	EXPECT_EQ(1.5f, three[0]);
	EXPECT_EQ(3.5f, three[2]);
	float two[2];
	RF_FP2_Lerp(doc.at({ "Curves", "pair" }), 0.5f, two);
	EXPECT_EQ(1.f, two[0]);
	EXPECT_EQ(5.f, two[1]);

	// Values that are no curve sample as zero rather than being walked as blocks.
	EXPECT_EQ(0.f, RF_GetFloat(doc.at({ "Curves", "word" }), 0));
	EXPECT_EQ(0.f, RF_GetFloat(nullptr, 0));

	// pair has two elements, so the three-float form refuses with zeros and the scalar form
	// refuses any array, each printing its message.
	testing::internal::CaptureStdout();
	RF_FP3_Lerp(doc.at({ "Curves", "pair" }), 0.5f, three);
	const float onArray = RF_FP_Lerp(doc.at({ "Curves", "pair" }), 0.5f);
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(0.f, three[0] + three[1] + three[2]);
	EXPECT_EQ(0.f, onArray);
	EXPECT_NE(std::string::npos, printed.find("RF_FP3_Lerp: unsupported value/valtype/array size\n"));
	EXPECT_NE(std::string::npos, printed.find("RF_FP_Lerp not supported on array\n"));
}

// Element 0 has keys 0 and 1, so t = 2.5 clamps to 1 and gives 1; elements 1 and 2 are then read
// at key 1 and give 10, not the 25 they would give at 2.5.
TEST(RfDocument, SharedParameterClampsLaterElements)
{
	// The first element is short: once it clamps t, the others are read at its last key.
	SDocument doc("v FP_C [\nDAT 2 0 1\nDAT 4 0 10 20 30\nDAT 4 0 10 20 30\n]\n");
	ASSERT_NE(nullptr, doc.document) << doc.printed;
	float out[3];
	RF_FP3_Lerp(RF_FindChild(RF_GetRoot(doc.document), "v"), 2.5f, out);
	EXPECT_EQ(1.f, out[0]);
	EXPECT_EQ(10.f, out[1]);
	EXPECT_EQ(10.f, out[2]);
}

// Each row is converted from heading, pitch and bank to a quaternion and back to x, y, z angles;
// heading lands on y, pitch on x and bank on z.
TEST(RfDocument, RotationsInterpolateAsQuaternions)
{
	// Heading turns about Y, pitch about X, bank about Z.
	struct
	{
		float hpb[3];
		float xyz[3];
	} rows[] = { { { 0.3f, 0, 0 }, { 0, 0.3f, 0 } }, { { 0, -0.2f, 0 }, { -0.2f, 0, 0 } },
		         { { 0, 0, 1.1f }, { 0, 0, 1.1f } }, { { 1.5707963f, 0, 0 }, { 0, 1.5707963f, 0 } } };
	for (const auto& row : rows)
	{
		float out[3];
		RF_QuatToEuler(RF_QuatFromEuler(row.hpb[0], row.hpb[1], row.hpb[2]), out);
		for (int i = 0; i < 3; ++i)
			EXPECT_NEAR(row.xyz[i], out[i], 1e-5) << row.hpb[0] << " " << row.hpb[1] << " " << row.hpb[2] << " [" << i << "]";
	}

	// r has heading 0 to π/2 and zero pitch and bank; at t = 0.5 the slerp is half way, π/4 about
	// y, and t = 7 clamps to the last key. fixed is a plain FP value with only bank set.
	SDocument doc("r FP_C [\nDAT 2 0 1.5707963\nRUN 2 0\nRUN 2 0\n]\nfixed FP 0 0 1.1\n");
	ASSERT_NE(nullptr, doc.document) << doc.printed;
	const SRfNode* r = RF_FindChild(RF_GetRoot(doc.document), "r");
	float out[3];
	RF_FP3_Slerp_HPB_To_XYZ(r, 0.5f, out);
	EXPECT_NEAR(0.f, out[0], 1e-5);
	EXPECT_NEAR(0.7853982f, out[1], 1e-5) << "half way round the heading";
	EXPECT_NEAR(0.f, out[2], 1e-5);
	RF_FP3_Slerp_HPB_To_XYZ(r, 7.f, out);
	EXPECT_NEAR(1.5707963f, out[1], 1e-5);
	RF_FP3_Slerp_HPB_To_XYZ(RF_FindChild(RF_GetRoot(doc.document), "fixed"), 0.f, out);
	EXPECT_NEAR(1.1f, out[2], 1e-5);

	// Opposite quaternions take the shorter arc: the same rotation, half way, is itself.
	const SRfQuat q = RF_QuatFromEuler(0.4f, 0, 0);
	const SRfQuat s = RF_QuatSlerp(q, SRfQuat{ -q.x, -q.y, -q.z, -q.w }, 0.5f);
	EXPECT_NEAR(std::fabs(q.x), std::fabs(s.x), 1e-6);
	EXPECT_NEAR(std::fabs(q.w), std::fabs(s.w), 1e-6);
}

TEST(RfDocument, TextFormRefusals)
{
	struct
	{
		const char* name;
		std::string text;
		const char* message;
	} rows[] = {
		{ "too short", "a I4 1     ", "Error, file size < 12 bytes\nError, Not a RF file\n" },
		{ "control byte", std::string("a I4 1\n\x01 b I4 2\n"), "Error, file is not RF format\nError, Not a RF file\n" },
		{ "one token", "\t\tlonelytoken\n", "Line does not have enough token\nline 1: Invalid line\n" },
		{ "name then brace", "a I4 1\nScene {\n", "Line value does not have enough token\nline 2: Invalid line\n" },
		{ "top-level brace", "{ Scene\n}\n}\n", "line 3: too many }\n" },
		{ "unknown type", "value F8 1.0\n", "line 1: unknown value type F8\n" },
		{ "curve without samples", "curve FP_C DAT 0\n", "line 1: curve without samples\n" },
		{ "DAT with fewer values", "curve FP_C DAT 3 1 2\n", "line 1: curve ends inside a block\n" },
		{ "floats before any run", "curve FP_C 1.0 RUN 2 3\n", "line 1: curve sample outside a RUN or DAT block\n" },
		{ "extra float after a block", "curve FP_C RUN 2 3 4\n", "line 1: curve sample outside a RUN or DAT block\n" },
		{ "block cut by the next", "curve FP_C DAT 2 1 RUN 2 3\n", "line 1: curve block ends before its DAT samples\n" },
		{ "run without its value", "curve FP_C RUN 2\n", "line 1: curve ends inside a block\n" },
		{ "too many samples", "curve FP_C RUN 4294967295 1 RUN 2 1\n", "line 1: curve with too many samples\n" },
		{ "curve in an array", "c FP_C [\nDAT 2 1\n]\n", "line 2: curve ends inside a block\n" },
	};
	for (const auto& row : rows)
	{
		SParsed parsed = parse(row.text);
		EXPECT_EQ(nullptr, parsed.document) << row.name;
		EXPECT_EQ(row.message, parsed.printed) << row.name;
		RF_Free(parsed.document);
	}

	std::string deep;
	for (int i = 0; i < 19; ++i)
		deep += "{ n\n";
	SDocument nineteen(deep + "v I4 1\n");
	EXPECT_NE(nullptr, nineteen.document) << "twenty open nodes with the root";
	SParsed twenty = parse(deep + "{ n\n");
	EXPECT_EQ(nullptr, twenty.document);
	EXPECT_EQ("line 20: too many nested nodes\n", twenty.printed);
}

// A line starting with a tab counts as text. Braces and an array left open at the end of input
// keep what was read, one element here. Lines starting with / or # inside an array are skipped and
// text after ] is ignored, leaving the elements "1 2" and "3". Quoted strings drop spaces after
// the closing quote, a bare string keeps them (5 characters for "a b  "), an unclosed quote runs
// to the line end, and only the outer quotes are removed.
TEST(RfDocument, TextFormAcceptance)
{
	SDocument tab("\tv I4 1 2 3\n");
	EXPECT_NE(nullptr, tab.document) << "a tab is text";
	SDocument unclosed("{ A\n{ B\nv FP 1\narr I4 [\n1\n");
	ASSERT_NE(nullptr, unclosed.document) << unclosed.printed;
	EXPECT_EQ(1u, unclosed.at({ "A", "B", "arr" })->elementCount);
	SDocument comments("{ A\narr I4 [\n/ one\n1 2\n# two\n3\n] ignored\n}\n");
	ASSERT_NE(nullptr, comments.document);
	EXPECT_EQ(2u, comments.at({ "A", "arr" })->elementCount);
	SDocument strings("{ S\nq STR \"a b\"  \nplain STR a b  \nopen STR \"a b\ninner STR \"a \"b\" c\n}\n");
	ASSERT_NE(nullptr, strings.document) << strings.printed;
	EXPECT_STREQ("a b", static_cast<const char*>(strings.at({ "S", "q" })->value.data));
	EXPECT_EQ(5u, strings.at({ "S", "plain" })->value.count);
	EXPECT_STREQ("a b", static_cast<const char*>(strings.at({ "S", "open" })->value.data));
	EXPECT_STREQ("a \"b\" c", static_cast<const char*>(strings.at({ "S", "inner" })->value.data));
}

namespace
{
// Big-endian 32-bit word, most significant byte first.
std::string be32(uint32_t v)
{
	return std::string{ char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
}

// A chunk is a 4-byte ID, a big-endian payload size that leaves out the 8-byte header, then the
// payload.
std::string chunk(const char* id, const std::string& payload)
{
	return std::string(id, 4) + be32(uint32_t(payload.size())) + payload;
}

// The FORM size counts the "RYNF" tag plus the chunks, so the FORM header ends at offset 12.
std::string form(const std::string& chunks)
{
	return "FORM" + be32(uint32_t(chunks.size() + 4)) + "RYNF" + chunks;
}

// Pads with NUL bytes up to the next multiple of 4 and always adds at least one: "v" takes 4
// bytes, "abcd" takes 8.
std::string name(const char* n)
{
	std::string s(n);
	s.append((s.size() + 4) / 4 * 4 - s.size(), '\0');
	return s;
}
} // namespace

// value is a 20-byte chunk: 8 header, 4 name, 4 type, 4 data. formLonger raises the low byte of
// the FORM size by one. truncatedHeader cuts the 32-byte form to 18, leaving 6 bytes at offset 12,
// less than a chunk header. pastEnd sets the NVAL size at offset 16 to 1000.
TEST(RfDocument, BinaryFormRefusals)
{
	const std::string value = chunk("NVAL", name("v") + be32(RF_TYPE_I4) + be32(7));
	const std::string element = chunk("AVAL", be32(0x3F800000));
	std::string formLonger = form(value);
	formLonger[7] += 1;
	std::string truncatedHeader = form(value);
	truncatedHeader.resize(truncatedHeader.size() - 14);
	truncatedHeader.replace(4, 4, be32(uint32_t(truncatedHeader.size() - 8)));
	std::string pastEnd = form(value);
	pastEnd.replace(16, 4, be32(1000));

	struct
	{
		const char* name;
		std::string bytes;
		const char* message;
	} rows[] = {
		{ "form size off by one", formLonger, "Error, RF binary FORM size mismatch file size\nError, Not a RF file\n" },
		{ "no chunk", form(""), "RF binary form holds no chunk\n" },
		{ "header cut", truncatedHeader, "chunk header at offset 12 runs past its container\n" },
		{ "chunk past the end", pastEnd, "exceed chunk size at level 0\n" },
		{ "unknown chunk", form(chunk("NOPE", name("x"))), "unknown chunk ID 0x4e4f5045\n" },
		{ "array of something else", form(chunk("NARR", name("a") + be32(RF_TYPE_FP) + value)),
		  "expected AVAL chunk, found 0x4e56414c\n" },
		{ "element past the array", form(chunk("NODE", name("n") + chunk("NARR", name("a") + be32(RF_TYPE_FP) + "AVAL" + be32(8) + be32(0)))),
		  "exceed array size at level 1\n" },
		{ "name without end", form(chunk("NVAL", "abcd")), "chunk name at offset 20 has no end\n" },
		{ "type code missing", form(chunk("NVAL", name("v"))), "value type missing in chunk at offset 12\n" },
		{ "type code too large", form(chunk("NVAL", name("v") + be32(5) + be32(0))), "unknown value type 5 in chunk at offset 12\n" },
		{ "string without end", form(chunk("NVAL", name("s") + be32(RF_TYPE_STR) + "abcd")), "string at offset 28 has no end\n" },
		{ "curve without samples", form(chunk("NVAL", name("c") + be32(RF_TYPE_FP_C) + be32(1) + be32(0))),
		  "curve at offset 28 has broken blocks or no samples\n" },
		{ "curve block too long", form(chunk("NVAL", name("c") + be32(RF_TYPE_FP_C) + be32(1) + be32(3) + be32(0))),
		  "curve at offset 28 has broken blocks or no samples\n" },
		{ "node closing past its parent", form(chunk("NODE", name("n") + value.substr(0, value.size() - 4)) + be32(0)),
		  "exceed chunk size at level 1\n" },
	};
	for (const auto& row : rows)
	{
		SParsed parsed = parse(row.bytes);
		EXPECT_EQ(nullptr, parsed.document) << row.name;
		EXPECT_EQ(row.message, parsed.printed) << row.name;
		RF_Free(parsed.document);
	}

	// Nineteen NODE wrappers plus the root are accepted. Each wrapper adds a 12-byte header and
	// name, so the twentieth NODE starts at 12 + 19 × 12 = 240.
	std::string nested = value;
	for (int i = 0; i < 19; ++i)
		nested = chunk("NODE", name("n") + nested);
	SDocument deep(form(nested));
	EXPECT_NE(nullptr, deep.document) << deep.printed;
	SParsed deeper = parse(form(chunk("NODE", name("n") + nested)));
	EXPECT_EQ(nullptr, deeper.document);
	EXPECT_EQ("too many nested nodes at offset 240\n", deeper.printed);
}

// The string chunk's payload is 4 + 4 + 6 = 14 bytes, so the curve chunk starts at offset 34. Its
// data pointer must still be 4-aligned, and the curve must still sample to 2.
TEST(RfDocument, BinaryWordsOffTheirBoundaryAreStillRead)
{
	// A string payload of 6 bytes leaves the next chunk off a 4-byte boundary.
	const std::string bytes = form(chunk("NVAL", name("s") + be32(RF_TYPE_STR) + std::string("ab\0\0\0\0", 6)) +
	                               chunk("NVAL", name("c") + be32(RF_TYPE_FP_C) + be32(0) + be32(2) + be32(0x40000000)));
	SDocument doc(bytes);
	ASSERT_NE(nullptr, doc.document) << doc.printed;
	const SRfNode* c = RF_FindChild(RF_GetRoot(doc.document), "c");
	EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(c->value.data) % 4);
	EXPECT_EQ(2.f, RF_FP_Lerp(c, 0.5f));
}
