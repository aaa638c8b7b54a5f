// Malformed point caches, point lookups, curl-noise caches, morph maps, PSK meshes and PSA
// animations: each is refused with a log line,
// without a crash and without a read outside its data (this file is also built with
// AddressSanitizer and UBSan).
#include "CPSAMeshFileLoader.h"
#include "CPSKMeshFileLoader.h"
#include "CRyMorphMapLoader.h"
#include "LWLoad.h"
#include "MorphTestSupport.h"
#include "PskWriter.h"
#include "RMorphWriter.h"
#include "RmddEncoder.h"
#include "RyBeWriter.h"
#include "RyCurlNoise.h"
#include "SRyPntsLookup.h"
#include "SceneTestSupport.h"
#include "rmddc.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace irr;

namespace
{

const int32_t kN = 5;
const int32_t kF = 3;

//! Frame 0: types 1 / kind 0, frame 1: type 1 / kind 1 (k = 2), frame 2: type 0 / kind 5.
std::vector<uint8_t> validCache()
{
	RmddEncoder enc(kN, 250.0f);
	for (int f = 0; f < kF; ++f)
	{
		RmddPositions pos;
		std::array<SRmddChannelCoding, 3> coding;
		for (int ch = 0; ch < 3; ++ch)
		{
			// Each point value is 0.75 × (frame+1) × (point+1) × (channel+1). The last frame's z
			// of point 4 is 0.75 × 3 × 5 × 3 = 33.75, and frame 0's x of point 0 is 0.75; the
			// tests below check both values.
			for (int i = 0; i < kN; ++i)
				pos[ch].push_back(0.75f * (f + 1) * (i + 1) * (ch + 1));
			// Each frame is given its own coding so that a case can reach one kind of channel by
			// picking the frame that uses it.
			coding[ch].FloatType = f == 2 ? 0 : 1;
			coding[ch].IntKind = uint16_t(f == 0 ? 0 : f == 1 ? 1 : 5);
			coding[ch].RiceK = 2;
		}
		// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros cannot be used
		// in a function that returns a value. On failure the encoder's error text is printed.
		EXPECT_TRUE(enc.addFrame(float(f), coding, pos)) << enc.getError();
	}
	return enc.bytes();
}

// Reads a big-endian 32-bit word at byte offset at, so the bytes 00 00 01 02 give 258. There is no
// bounds check, so at + 3 must lie inside b.
uint32_t getU32(const std::vector<uint8_t>& b, size_t at)
{
	return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Writes v most significant byte first, the inverse of getU32. For example, putU32(b, 8, 0) zeroes
// the word at byte 8, which the cases treat as the frame count.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// This is the 16-bit form, used for the float type and integer kind fields of a channel header.
void putU16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
	b[at] = uint8_t(v >> 8);
	b[at + 1] = uint8_t(v);
}

// The rest frame starts after the 20-byte header and 9 bytes of tables per frame: 20 + 27 = 47 for
// kF = 3.
const size_t kRestOffset = 20 + 9 * kF;

size_t frameOffset(const std::vector<uint8_t>& b, int frame)
{
	// Frame -1 names the rest frame at its fixed offset. Other frames read their offset from a
	// table of 4-byte words that starts at 20 + 4 × kF, so frame 1's offset is the word at byte
	// 36.
	return frame < 0 ? kRestOffset : getU32(b, 20 + 4 * kF + 4 * size_t(frame));
}

//! Offset of a channel's header field: 0 float type, 2 integer kind, 4 data size.
size_t channelField(const std::vector<uint8_t>& b, int frame, int channel, int field)
{
	// A frame header holds 8 bytes per channel, so the data size of frame 2, channel 1 sits at
	// frameOffset + 8 + 4.
	return frameOffset(b, frame) + 8 * size_t(channel) + size_t(field);
}

size_t channelData(const std::vector<uint8_t>& b, int frame, int channel)
{
	// Channel data follows the 24-byte frame header in channel order, so channel 2 starts after
	// the sizes of channels 0 and 1. Those sizes are read from the bytes as they stand, so a case
	// must take data offsets before it changes any size.
	size_t at = frameOffset(b, frame) + 24;
	for (int ch = 0; ch < channel; ++ch)
		at += getU32(b, channelField(b, frame, ch, 4));
	return at;
}

// One malformed-cache case: a name for SCOPED_TRACE and a change that is applied to a fresh valid
// cache.
struct SRmddCase
{
	const char* Name;
	std::function<void(std::vector<uint8_t>&)> Break;
};

class MalformedTest : public ::testing::Test
{
protected:
	// Each test starts from an empty MemoryFiles store and installs it before any decoder is
	// created.
	void SetUp() override
	{
		MemoryFiles::get().reset();
		MemoryFiles::install();
	}
	// Passing nullptr here leaves the decoder with no file callbacks once the test ends.
	void TearDown() override { rmddc_set_file_callbacks(nullptr); }

	// Gathers log lines so each case can look for its own refusal message.
	CapturingLogger Log;
};

TEST_F(MalformedTest, ValidCacheDecodesEveryFrame)
{
	MemoryFiles::get().Files["ok.rmdd"] = validCache();
	rmddc_decoder* d = rmddc_uncompress_create("ok.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	// Frame -1 is the rest frame. It and frames 0 to 2 must all decode in order, and p keeps the
	// last frame's points for the check below.
	for (int f = -1; f < kF; ++f)
		ASSERT_EQ(0, rmddc_uncompress_frame(d, f, &p)) << f;
	EXPECT_EQ(0.75f * 3 * 5 * 3, p.z[4]);
	rmddc_uncompress_destroy(d);
	// A valid cache logs nothing, so any line a broken case logs comes from its own damage.
	EXPECT_TRUE(Log.Lines.empty()) << Log.all();
}

TEST_F(MalformedTest, PointCachesAreRefused)
{
	// The bound is 12 bytes per point plus 1024, which is 1084 for kN = 5. A single channel of
	// 1085 bytes exceeds it, and so do three channels of 362 bytes (1086 in all).
	const uint32_t frameBuffer = 12 * kN + 1024;
	const SRmddCase cases[] = {
		{ "empty file", [](std::vector<uint8_t>& b) { b.clear(); } },
		{ "header cut short", [](std::vector<uint8_t>& b) { b.resize(12); } },
		{ "wrong magic", [](std::vector<uint8_t>& b) { b[3] = 'X'; } },
		{ "reserved word set", [](std::vector<uint8_t>& b) { b[7] = 1; } },
		{ "no frames", [](std::vector<uint8_t>& b) { putU32(b, 8, 0); } },
		{ "negative frame count", [](std::vector<uint8_t>& b) { putU32(b, 8, uint32_t(-5)); } },
		{ "no points", [](std::vector<uint8_t>& b) { putU32(b, 12, 0); } },
		{ "negative point count", [](std::vector<uint8_t>& b) { putU32(b, 12, uint32_t(-1)); } },
		{ "zero scale", [](std::vector<uint8_t>& b) { putU32(b, 16, 0); } },
		{ "negative zero scale", [](std::vector<uint8_t>& b) { putU32(b, 16, 0x80000000u); } },
		{ "frame count far larger than the file", [](std::vector<uint8_t>& b) { putU32(b, 8, 0x7FFFFFF0u); } },
		{ "point count far larger than the file", [](std::vector<uint8_t>& b) { putU32(b, 12, 0x10000000u); } },
		{ "tables cut short", [](std::vector<uint8_t>& b) { b.resize(20 + 4 * kF + 2); } },
		{ "rest frame cut short", [](std::vector<uint8_t>& b) { b.resize(kRestOffset + 24 + 12 * kN - 1); } },
		{ "frame offset past the end", [](std::vector<uint8_t>& b) { putU32(b, 20 + 4 * kF + 4, uint32_t(b.size() + 100)); } },
		{ "frame offset beyond 2 GiB", [](std::vector<uint8_t>& b) { putU32(b, 20 + 4 * kF + 4, 0x80000010u); } },
		{ "frame offset inside the header", [](std::vector<uint8_t>& b) { putU32(b, 20 + 4 * kF, 2); } },
		{ "channel larger than the frame buffer", [=](std::vector<uint8_t>& b) { putU32(b, channelField(b, 2, 0, 4), frameBuffer + 1); } },
		{ "channel sizes overflow when summed", [](std::vector<uint8_t>& b) {
			// Each size fits in 32 bits, but the two together wrap a 32-bit sum to 0xFFFFFFE0, a
			// total smaller than either one. The file must still be refused.
			putU32(b, channelField(b, 2, 0, 4), 0xFFFFFFF0u);
			putU32(b, channelField(b, 2, 1, 4), 0xFFFFFFF0u);
		} },
		{ "channels together larger than the frame buffer", [=](std::vector<uint8_t>& b) {
			// This gives 1084 / 3 + 1 = 362 per channel and 1086 in all, so each channel fits the
			// bound alone and only their sum goes over it.
			for (int ch = 0; ch < 3; ++ch)
				putU32(b, channelField(b, 2, ch, 4), frameBuffer / 3 + 1);
		} },
		{ "channel too short for 32-bit integers", [](std::vector<uint8_t>& b) { putU32(b, channelField(b, 2, 1, 4), 4 * kN - 1); } },
		{ "zero-length exp-golomb channel", [](std::vector<uint8_t>& b) { putU32(b, channelField(b, 0, 2, 4), 0); } },
		{ "zero-length rice channel", [](std::vector<uint8_t>& b) { putU32(b, channelField(b, 1, 0, 4), 0); } },
		{ "zero-length rest channel", [](std::vector<uint8_t>& b) { putU32(b, channelField(b, -1, 0, 4), 0); } },
		{ "key channel shorter than its points", [](std::vector<uint8_t>& b) { putU32(b, channelField(b, -1, 2, 4), 4 * kN - 4); } },
		{ "unknown integer kind", [](std::vector<uint8_t>& b) { putU16(b, channelField(b, 0, 1, 2), 7); } },
		{ "unknown float type", [](std::vector<uint8_t>& b) { putU16(b, channelField(b, 0, 1, 0), 6); } },
		{ "second-order type without history", [](std::vector<uint8_t>& b) { putU16(b, channelField(b, 0, 0, 0), 2); } },
		{ "exp-golomb run of zeros", [](std::vector<uint8_t>& b) {
			// The data offset is taken first. The loop bound reads this channel's size from its
			// header, which the case leaves as written.
			const size_t at = channelData(b, 0, 0);
			for (size_t i = 0; i < getU32(b, channelField(b, 0, 0, 4)); ++i)
				b[at + i] = 0;
		} },
		{ "rice parameter 32", [](std::vector<uint8_t>& b) { b[channelData(b, 1, 0)] = 32; } },
		{ "rice run of ones past the end", [](std::vector<uint8_t>& b) {
			// Byte 0, which the rice cases treat as the parameter, is kept. Every later byte
			// becomes 0xFF, so the run of ones reaches the end of the channel.
			const size_t at = channelData(b, 1, 2);
			for (size_t i = 1; i < getU32(b, channelField(b, 1, 2, 4)); ++i)
				b[at + i] = 0xFF;
		} },
		{ "rice code above 32 bits", [](std::vector<uint8_t>& b) {
			// Frame 1 is rice-coded. Byte 0 sets the parameter to 31, and the next byte begins the
			// code.
			const size_t at = channelData(b, 1, 1);
			b[at] = 31;
			b[at + 1] = 0xC0; // q = 2 with k = 31
		} },
		{ "last frame cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); } },
		{ "file ends inside a frame header", [](std::vector<uint8_t>& b) { b.resize(frameOffset(b, 2) + 10); } },
	};
	// Each case breaks its own fresh copy in a reset store with a cleared log, so no case sees
	// another case's bytes, opens or log lines.
	for (const SRmddCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		std::vector<uint8_t> bytes = validCache();
		c.Break(bytes);
		MemoryFiles::get().reset();
		MemoryFiles::get().Files["bad.rmdd"] = bytes;
		Log.Lines.clear();
		rmddc_decoder* d = rmddc_uncompress_create("bad.rmdd");
		// A case counts as refused if create fails or if any of frames -1 to 2 fails. Decoding
		// stops at the first failure.
		bool refused = d == nullptr;
		if (d)
		{
			rmddc_frame_points p;
			for (int f = -1; f < kF && !refused; ++f)
				refused = rmddc_uncompress_frame(d, f, &p) != 0;
			// Destroying the decoder must still succeed after it has refused a frame.
			EXPECT_EQ(0, rmddc_uncompress_destroy(d));
		}
		EXPECT_TRUE(refused);
		// Every refusal, whether from create or from a frame, must be logged under an
		// rmddc_uncompress_ name.
		EXPECT_TRUE(Log.contains("rmddc_uncompress_")) << Log.all();
		// Equal counts of opens and closes show that the file was released on every path.
		EXPECT_EQ(MemoryFiles::get().Opens, MemoryFiles::get().Closes);
	}
}

TEST_F(MalformedTest, DecoderRecoversAfterARefusedFrame)
{
	std::vector<uint8_t> bytes = validCache();
	// Only frame 1's channel 0 gets the unknown integer kind 9, so the rest frame and frame 0 stay
	// decodable.
	putU16(bytes, channelField(bytes, 1, 0, 2), 9);
	MemoryFiles::get().Files["half.rmdd"] = bytes;
	rmddc_decoder* d = rmddc_uncompress_create("half.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	EXPECT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	EXPECT_EQ(-1, rmddc_uncompress_frame(d, 1, &p));
	// A later request starts over from the rest frame instead of using a half-made history.
	EXPECT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	// 0.75 × 1 × 1 × 1 is frame 0's x of point 0, which shows the retry produced frame 0's own
	// values.
	EXPECT_EQ(0.75f, p.x[0]);
	rmddc_uncompress_destroy(d);
}

class FileFixtureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The null driver provides a file system and a scene manager without opening a window.
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		// Using a directory per process id keeps concurrent runs of this binary apart.
		Dir = ::testing::TempDir() + "ryno_scene_" + std::to_string(getpid()) + "/";
		mkdir(Dir.c_str(), 0700);
	}
	void TearDown() override
	{
		// The files are removed before the directory because rmdir removes only an empty
		// directory.
		for (const std::string& f : Written)
			std::remove(f.c_str());
		rmdir(Dir.c_str());
		// Frees any curl-noise field a test generated or loaded, so none of it carries into the
		// next test.
		ryCurlNoiseFree();
		if (Device)
			Device->drop();
	}
	// Writes bytes under the temp directory and records the path for TearDown. Writing the same
	// name again replaces the file and records the path again; a second std::remove on it just
	// fails.
	std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
	{
		const std::string path = Dir + name;
		EXPECT_TRUE(ryWriteFileBytes(path, bytes));
		Written.push_back(path);
		return path;
	}

	IrrlichtDevice* Device = nullptr;
	std::string Dir;
	std::vector<std::string> Written;
	CapturingLogger Log;
};

// Builds a point-lookup file: form tag, size word, type tag, count, then one word per index. The
// count is written as given and is not taken from indices, so a case can claim more indices than
// it writes. With three indices the file is 28 bytes.
std::vector<uint8_t> pntsFile(const char* form, const char* type, uint32_t count, const std::vector<uint32_t>& indices)
{
	RyBeWriter w;
	w.tag(form);
	w.u32(0xDEADBEEF); // the form size is not relied on
	w.tag(type);
	w.u32(count);
	for (uint32_t i : indices)
		w.u32(i);
	return w.Bytes;
}

TEST_F(FileFixtureTest, PointLookupsAreRefused)
{
	struct SCase
	{
		const char* Name;
		std::vector<uint8_t> Bytes;
		const char* Message;
	};
	// Dropping 2 of the 28 bytes leaves the third index with only 2 of its 4 bytes.
	std::vector<uint8_t> cut = pntsFile("FORM", "RPNT", 3, { 1, 2, 3 });
	cut.resize(cut.size() - 2);
	// The 16-byte file with count 0 loses its last 4 bytes, keeping the tags and size word but no
	// count.
	std::vector<uint8_t> noCount = pntsFile("FORM", "RPNT", 0, {});
	noCount.resize(noCount.size() - 4);
	const SCase cases[] = {
		{ "empty file", {}, "LWLoad %s ID_FORM not found" },
		{ "shorter than a chunk header", { 'F', 'O', 'R' }, "ID_FORM not found" },
		{ "not a form", pntsFile("FORX", "RPNT", 1, { 0 }), "ID_FORM not found" },
		{ "another form type", pntsFile("FORM", "RMOR", 1, { 0 }), "ID_RPNT not found" },
		{ "no count", noCount, "point count missing" },
		{ "count far larger than the file", pntsFile("FORM", "RPNT", 0x40000000u, { 1, 2 }), "larger than the file" },
		{ "last index cut short", cut, "larger than the file" },
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Log.Lines.clear();
		const std::string path = write("bad.rpnts", c.Bytes);
		core::array<u32> pnts;
		// A stale entry of 7 checks that a refused read empties the array instead of keeping its
		// old content.
		pnts.push_back(7);
		EXPECT_FALSE(SRyPntsLookup::readPnts(Device->getFileSystem(), path.c_str(), pnts));
		EXPECT_EQ(0u, pnts.size());
		std::string expected = c.Message;
		// Only the first message holds %s, which stands for the path of the file that was written.
		const size_t at = expected.find("%s");
		if (at != std::string::npos)
			expected.replace(at, 2, path);
		EXPECT_TRUE(Log.contains(expected)) << Log.all();
	}
	core::array<u32> pnts;
	// A path that was never written exercises the open failure, which is logged with the full
	// path.
	EXPECT_FALSE(SRyPntsLookup::readPnts(Device->getFileSystem(), (Dir + "missing.rpnts").c_str(), pnts));
	EXPECT_TRUE(Log.contains("CRyMDDMesh::setup: failed to open rpnts file " + Dir + "missing.rpnts")) << Log.all();
}

TEST_F(FileFixtureTest, PointLookupIndicesAreCheckedAgainstTheCache)
{
	const std::string path = write("ok.rpnts", pntsFile("FORM", "RPNT", 3, { 4, 0, 5 }));
	core::array<u32> pnts;
	ASSERT_TRUE(SRyPntsLookup::readPnts(Device->getFileSystem(), path.c_str(), pnts)) << Log.all();
	ASSERT_EQ(3u, pnts.size());
	EXPECT_EQ(4u, pnts[0]);
	EXPECT_EQ(5u, pnts[2]);
	// checkPnts compares every index against a point count. The largest index, 5, is under 6; with
	// 5 points, pnts[2] = 5 is out of range and is logged.
	EXPECT_TRUE(SRyPntsLookup::checkPnts(pnts, 6));
	EXPECT_TRUE(Log.Lines.empty()) << Log.all();
	EXPECT_FALSE(SRyPntsLookup::checkPnts(pnts, 5));
	EXPECT_TRUE(Log.contains("CRyMDDMesh:: checkPnts : pnts[2]=5 >= mddNumPoints=5")) << Log.all();

	// A count of 0 with no indices is a valid empty lookup, and reading it clears the three
	// entries left from before.
	const std::string empty = write("empty.rpnts", pntsFile("FORM", "RPNT", 0, {}));
	EXPECT_TRUE(SRyPntsLookup::readPnts(Device->getFileSystem(), empty.c_str(), pnts));
	EXPECT_EQ(0u, pnts.size());
}

TEST_F(FileFixtureTest, IffReaderRefusesWhatItCannotHold)
{
	// Writes 33 LIST headers of 8 bytes each with size 0, then two trailing words and two
	// characters with no NUL.
	RyBeWriter w;
	for (int i = 0; i < 33; ++i)
	{
		w.tag("LIST");
		w.u32(0);
	}
	w.u32(0x01020304);
	w.u32(0xFFFFFFFF);
	w.Bytes.push_back('a');
	w.Bytes.push_back('b');
	const std::string path = write("deep.iff", w.Bytes);
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(path.c_str());
	ASSERT_NE(nullptr, file);
	LWLoad lw;
	// The reader already has this file open, so a second open is refused.
	ASSERT_TRUE(lw.open(file));
	EXPECT_FALSE(lw.open(file));
	// Each of the MaxDepth pushes reads one more LIST header and returns its id. The push after
	// them returns 0.
	for (u32 i = 0; i < LWLoad::MaxDepth; ++i)
		EXPECT_EQ(ryMakeIffId('L', 'I', 'S', 'T'), lw.pushChunk("LIST"));
	EXPECT_EQ(0u, lw.pushChunk("LIST")) << "a 33rd open chunk is refused";
	// The 33rd header is still unread: two words to go, then 'a', 'b' without a NUL.
	file->seek(33 * 8);
	s32 words[3] = { 9, 9, 9 };
	// Three words are asked for but only two remain, so readI4 returns 2. 0xFFFFFFFF reads as -1,
	// and the third slot comes back 0 instead of keeping its 9.
	EXPECT_EQ(2u, lw.readI4(words, 3));
	EXPECT_EQ(0x01020304, words[0]);
	EXPECT_EQ(-1, words[1]);
	EXPECT_EQ(0, words[2]);
	char text[8];
	// The string runs into the end of the file after 'a', 'b' without finding a NUL, so readString
	// returns -1.
	EXPECT_EQ(-1, lw.readString(text, sizeof(text)));
	// Exactly MaxDepth pops match the pushes, and one more pop finds no open chunk.
	for (u32 i = 0; i < LWLoad::MaxDepth; ++i)
		EXPECT_TRUE(lw.popChunk());
	EXPECT_FALSE(lw.popChunk());
	EXPECT_TRUE(lw.close());
	file->drop();
}

TEST_F(FileFixtureTest, CurlNoiseCachesAreRefused)
{
	struct SCase
	{
		const char* Name;
		long Size;
		const char* Message;
	};
	// At 3 bytes per cell, 3 × 64³ + 3 bytes is 262145 cells, one past a 64-cell cube. 36 bytes is
	// 12 cells, which is not a cube, and 3 × 257³ bytes is a 257-cell cube.
	const SCase cases[] = {
		{ "empty file", 0, "CurlNoise3D file not have W = H = D (sz=0)" },
		{ "not a multiple of 3", 100, "CurlNoise3D file not multiple of 3 bytes" },
		{ "one cell too many", 3 * 64 * 64 * 64 + 3, "CurlNoise3D file not have W = H = D (sz=64)" },
		{ "not a cube", 3 * 2 * 2 * 3, "CurlNoise3D file not have W = H = D (sz=2)" },
		{ "larger than any field", 3L * 257 * 257 * 257, "CurlNoise3D file not have W = H = D (sz=257)" },
	};
	// A field is generated before the loads, so each check sees what a refused load leaves in
	// place.
	ASSERT_TRUE(ryCurlNoiseGenerate());
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Log.Lines.clear();
		// An empty file is written and then truncated to the case's size.
		const std::string path = write("curl.cache", {});
		// Sparse: the large case costs no disk.
		ASSERT_EQ(0, truncate(path.c_str(), c.Size));
		EXPECT_FALSE(ryCurlNoiseLoad(Device, path.c_str()));
		EXPECT_TRUE(Log.contains(c.Message)) << Log.all();
		// After every refusal the size reads 1 and a sample is all zeros, whatever was generated
		// earlier.
		EXPECT_EQ(1, ryCurlNoiseGetSize());
		const SRyCurlNoiseSample s = ryCurlNoiseSample(core::vector3df(3.5f, -2.25f, 7.0f));
		EXPECT_EQ(0.0f, s.X);
		EXPECT_EQ(0.0f, s.Y);
		EXPECT_EQ(0.0f, s.Z);
		EXPECT_EQ(0.0f, s.W);
	}
	Log.Lines.clear();
	EXPECT_FALSE(ryCurlNoiseLoad(Device, (Dir + "missing.cache").c_str()));
	EXPECT_TRUE(Log.contains("failed to open CurlNoise3D file")) << Log.all();
	EXPECT_EQ(1, ryCurlNoiseGetSize());
}

struct SBytesCase
{
	const char* Name;
	std::vector<uint8_t> Bytes;
	const char* Message;
};

// Two morphs: smile moves points 0 and 2 with one 3-float offset per point, and blink moves point
// 1. The points-above-maximum case's message takes max_points as 2 for this map.
RMorphWriter goodMorphMap()
{
	RMorphWriter w;
	w.Morphs.push_back({ "smile", { 0, 2 }, { 1, 0, 0, 0, 2, 0 }, { 0, 0, 0, 0, 0, 0 } });
	w.Morphs.push_back({ "blink", { 1 }, { 0, 0, 1 }, { 0, 0, 0 } });
	return w;
}

// Copies the good map, applies change and encodes the result, so each case differs from the good
// file only in what change touched.
template <class F> std::vector<uint8_t> morphMapWith(F change)
{
	RMorphWriter w = goodMorphMap();
	change(w);
	return w.bytes();
}

TEST_F(FileFixtureTest, MorphMapsAreRefused)
{
	// createMorphMap takes a mesh along with the file, so a mesh is loaded from the X fixture
	// first.
	io::IReadFile* xFile = Device->getFileSystem()->createAndOpenFile(write("quad.x", [] {
		const std::string t = ryXFile(SXFixture());
		return std::vector<uint8_t>(t.begin(), t.end());
	}()).c_str());
	ASSERT_NE(nullptr, xFile);
	scene::IAnimatedMesh* mesh = Device->getSceneManager()->getMesh(xFile);
	xFile->drop();
	ASSERT_NE(nullptr, mesh);

	const std::vector<uint8_t> good = goodMorphMap().bytes();
	// Keeps the first keep bytes of the good map.
	auto cut = [&](size_t keep) { return std::vector<uint8_t>(good.begin(), good.begin() + long(keep)); };
	// Replaces only the first match of a 4-byte tag. FORM therefore hits the outer form, and VMOR,
	// NAME and MMAP hit morph 0's chunks, as the messages expect.
	auto retag = [&](const char* from, const char* to) {
		std::vector<uint8_t> b = good;
		for (size_t i = 0; i + 4 <= b.size(); ++i)
			if (std::memcmp(&b[i], from, 4) == 0)
			{
				std::memcpy(&b[i], to, 4);
				break;
			}
		return b;
	};
	const SBytesCase cases[] = {
		{ "empty file", {}, "CRyLWRMorphReader::open: ID_FORM not found" },
		{ "not a form", retag("FORM", "FORX"), "ID_FORM not found" },
		{ "another form type", morphMapWith([](RMorphWriter& w) { w.FormType = "RPNT"; }), "ID_RMOR not found" },
		{ "header cut short", cut(16), "header cut short" },
		{ "maximum point count larger than the file", morphMapWith([](RMorphWriter& w) { w.MaxPointsOverride = 0x10000000; }),
			"max_points = 268435456 larger than the file" },
		{ "more morphs counted than written", morphMapWith([](RMorphWriter& w) { w.MorphCountOverride = 3; }), "Morph 2: ID_VMOR not found" },
		{ "points above the maximum", morphMapWith([](RMorphWriter& w) { w.Morphs[1].PointCountOverride = 3; }),
			"Morph 1: NumPoints=3 above max_points=2" },
		{ "name of 128 characters", morphMapWith([](RMorphWriter& w) { w.Morphs[0].Name = std::string(128, 'n'); }),
			"Morph 0: name longer than 127 characters" },
		{ "indices not ascending", morphMapWith([](RMorphWriter& w) { w.Morphs[0].Indices = { 2, 0 }; }),
			"Morph 0: point indices not ascending at 1" },
		{ "repeated index", morphMapWith([](RMorphWriter& w) { w.Morphs[0].Indices = { 2, 2 }; }), "not ascending" },
		{ "points cut short", cut(good.size() - 4), "Morph 1: points cut short" },
		{ "no VMOR", retag("VMOR", "VMOX"), "Morph 0: ID_VMOR not found" },
		{ "no NAME", retag("NAME", "NAMX"), "Morph 0: ID_NAME not found" },
		{ "no MMAP", retag("MMAP", "MMAX"), "Morph 0: ID_MMAP not found" },
	};
	for (const SBytesCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Log.Lines.clear();
		const std::string path = write("bad.rmorph", c.Bytes);
		io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(path.c_str());
		ASSERT_NE(nullptr, file);
		// A non-null sentinel shows that a refusal sets data back to nullptr rather than leaving
		// it as it was.
		TRyMorphMapData* data = reinterpret_cast<TRyMorphMapData*>(1);
		EXPECT_FALSE(CRyMorphMapLoader::createMorphMap(data, file, mesh));
		EXPECT_EQ(nullptr, data);
		file->drop();
		EXPECT_TRUE(Log.contains(c.Message)) << Log.all();
	}
	// The well-formed file reads, so each case failed for its own fault.
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(write("good.rmorph", good).c_str());
	TRyMorphMapData* data = nullptr;
	EXPECT_TRUE(CRyMorphMapLoader::createMorphMap(data, file, mesh));
	file->drop();
	ASSERT_NE(nullptr, data);
	// These are the two morphs written by goodMorphMap.
	EXPECT_EQ(2u, data->size());
	// On success the caller owns the map and must delete it.
	delete data;
}

// One triangle over three points and three wedges, with one bone and one raw weight. Each case
// below changes one of these.
PskWriter goodPsk()
{
	PskWriter w;
	w.Points = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 } };
	w.Wedges = { { 0, 0, 0, 0 }, { 1, 1, 0, 0 }, { 2, 1, 1, 0 } };
	w.Faces = { { { 0, 1, 2 }, 0 } };
	w.Bones = { { "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } } };
	w.Weights = { { 1.0f, 2, 0 } };
	return w;
}

// The writer is taken by value, so every case starts from the same good writer.
template <class W, class F> std::vector<uint8_t> fixtureWith(W w, F change)
{
	change(w);
	return w.bytes();
}

//! count bones, each the child of the one before.
std::vector<SPskBone> boneChain(size_t count)
{
	// Bone 0 names itself as its parent and every later bone names the one before. With 257 bones,
	// bone 256 is 257 deep, one past the 256 named in the messages.
	std::vector<SPskBone> bones;
	for (size_t i = 0; i < count; ++i)
		bones.push_back({ "b" + std::to_string(i), int32_t(i ? i - 1 : 0), { 0, 0, 0, 1 }, { 1, 0, 0 } });
	return bones;
}

PsaWriter goodPsa()
{
	PsaWriter w;
	// Two bones and one animation of 2 frames need 2 × 2 = 4 keys, the number pushed below.
	w.Bones = { { "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } }, { "arm", 0, { 0, 0, 0, 1 }, { 1, 0, 0 } } };
	w.Anims = { { "run", 30.0f, 0, 2 } };
	for (int i = 0; i < 4; ++i)
		w.Keys.push_back({ { 0, 0, 0 }, { 0, 0, 0, 1 } });
	return w;
}

TEST_F(FileFixtureTest, SkeletalFilesAreRefused)
{
	scene::CPSKMeshFileLoader* psk = new scene::CPSKMeshFileLoader(Device->getSceneManager(), Device->getFileSystem());
	scene::CPSAMeshFileLoader* psa = new scene::CPSAMeshFileLoader(Device->getSceneManager(), Device->getFileSystem());
	const std::vector<uint8_t> pskBytes = goodPsk().bytes();
	const std::vector<uint8_t> psaBytes = goodPsa().bytes();
	// Drops the last drop bytes, so cutPsk(4) cuts into the final weight record and cutPsa(1) cuts
	// into the final key.
	auto cutPsk = [&](size_t drop) { return std::vector<uint8_t>(pskBytes.begin(), pskBytes.end() - long(drop)); };
	auto cutPsa = [&](size_t drop) { return std::vector<uint8_t>(psaBytes.begin(), psaBytes.end() - long(drop)); };
	// Good writers that the cases copy into fixtureWith.
	const PskWriter p = goodPsk();
	const PsaWriter a = goodPsa();
	const SBytesCase pskCases[] = {
		{ "empty file", {}, "file shorter than its header" },
		{ "no chunks after the header", std::vector<uint8_t>(pskBytes.begin(), pskBytes.begin() + 32), "point chunk header missing" },
		{ "points of 16 bytes", fixtureWith(p, [](PskWriter& w) { w.Overrides[0].RecordSize = 16; }), "point records of 16 bytes, not 12" },
		{ "negative wedge count", fixtureWith(p, [](PskWriter& w) { w.Overrides[1].Count = -2; }), "-2 wedge records do not fit" },
		{ "face count beyond the file", fixtureWith(p, [](PskWriter& w) { w.Overrides[2].Count = 0x7FFFFFFF; }), "face records do not fit" },
		{ "wedge naming a point past the end", fixtureWith(p, [](PskWriter& w) { w.Wedges[1].Point = 3; }), "wedge 1 names point 3 of 3" },
		{ "face naming a wedge past the end", fixtureWith(p, [](PskWriter& w) { w.Faces[0].Wedges[2] = 3; }), "face 0 names wedge 3 of 3" },
		{ "weight on a point past the end", fixtureWith(p, [](PskWriter& w) { w.Weights[0].Point = 3; }), "raw weight 0 names point 3" },
		{ "weight on a negative point", fixtureWith(p, [](PskWriter& w) { w.Weights[0].Point = -1; }), "raw weight 0 names point -1" },
		{ "weight on a bone past the end", fixtureWith(p, [](PskWriter& w) { w.Weights[0].Bone = 1; }), "and bone 1 of 3 and 1" },
		{ "bone name without its NUL", fixtureWith(p, [](PskWriter& w) { w.Bones[0].NameUnterminated = true; }), "bone 0 has no end to its name" },
		{ "bones of 119 bytes", fixtureWith(p, [](PskWriter& w) { w.Overrides[4].RecordSize = 119; }), "bone records of 119 bytes" },
		{ "last weight cut short", cutPsk(4), "1 raw weight records do not fit" },
		{ "bones chained 257 deep", fixtureWith(p, [](PskWriter& w) { w.Bones = boneChain(257); }), "bone 256 lies 257 bones deep, more than 256" },
		{ "bones chained 257 deep, the root last", fixtureWith(p, [](PskWriter& w) {
			 w.Bones = boneChain(257);
			 // Each bone names the next one as parent, and the last names itself, so bone 0 heads
			 // a chain 257 deep.
			 for (size_t i = 0; i < w.Bones.size(); ++i)
				 w.Bones[i].Parent = int32_t(i + 1 < w.Bones.size() ? i + 1 : i);
		 }), "bone 0 lies 257 bones deep, more than 256" },
	};
	const SBytesCase psaCases[] = {
		{ "empty file", {}, "file shorter than its header" },
		{ "keys of 28 bytes", fixtureWith(a, [](PsaWriter& w) { w.Overrides[2].RecordSize = 28; }), "key records of 28 bytes, not 32" },
		{ "animations of 164 bytes", fixtureWith(a, [](PsaWriter& w) { w.Overrides[1].RecordSize = 164; }), "animation records of 164 bytes" },
		{ "negative first frame", fixtureWith(a, [](PsaWriter& w) { w.Anims[0].FirstFrame = -1; }), "animation 0 has first frame -1 and 2 frames" },
		{ "negative frame count", fixtureWith(a, [](PsaWriter& w) { w.Anims[0].FrameCount = -2; }), "first frame 0 and -2 frames" },
		{ "more frames than keys", fixtureWith(a, [](PsaWriter& w) { w.Anims[0].FrameCount = 3; }), "animation 0 needs frames up to 3 of 2 (4 keys for 2 bones)" },
		{ "keys without bones", fixtureWith(a, [](PsaWriter& w) { w.Bones.clear(); w.Anims.clear(); }), "keys without bones" },
		{ "bone name without its NUL", fixtureWith(a, [](PsaWriter& w) { w.Bones[1].NameUnterminated = true; }), "bone 1 has no end to its name" },
		{ "last key cut short", cutPsa(1), "4 key records do not fit" },
		// Without bones a file holds no frame, however many an animation claims.
		{ "no bones, frames ending past 2^31", fixtureWith(a, [](PsaWriter& w) {
			 w.Bones.clear();
			 w.Keys.clear();
			 // First frame plus frame count is 0x7FFFFF00 × 2 = 4294966784, past 2^31. The message
			 // shows that sum without wrapping.
			 w.Anims = { { "run", 30.0f, 0x7FFFFF00, 0x7FFFFF00 } };
		 }), "animation 0 needs frames up to 4294966784 of 0 (0 keys for 0 bones)" },
		{ "no bones, an animation of 2^31 - 1 frames", fixtureWith(a, [](PsaWriter& w) {
			 w.Bones.clear();
			 w.Keys.clear();
			 // The second animation ends at frame 2147483647 with no keys to hold it. The first
			 // has 0 frames and is not named in the message.
			 w.Anims = { { "idle", 30.0f, 0, 0 }, { "run", 30.0f, 0, 0x7FFFFFFF } };
		 }), "animation 1 needs frames up to 2147483647 of 0" },
		{ "frames past the keys, the end past 2^31", fixtureWith(a, [](PsaWriter& w) { w.Anims[0] = { "run", 30.0f, 0x7FFFFFFF, 1 }; }),
			"animation 0 needs frames up to 2147483648 of 2" },
		{ "bones chained 257 deep", fixtureWith(a, [](PsaWriter& w) {
			 // Animations and keys are cleared, so the depth of the bone chain is the only fault.
			 w.Bones = boneChain(257);
			 w.Anims.clear();
			 w.Keys.clear();
		 }), "bone 256 lies 257 bones deep, more than 256" },
	};
	for (int loader = 0; loader < 2; ++loader)
	{
		// The two arrays have different lengths and so different types, so each is copied into a
		// vector for the ternary to choose between.
		for (const SBytesCase& c : loader == 0 ? std::vector<SBytesCase>(std::begin(pskCases), std::end(pskCases))
											  : std::vector<SBytesCase>(std::begin(psaCases), std::end(psaCases)))
		{
			SCOPED_TRACE(std::string(loader == 0 ? "psk: " : "psa: ") + c.Name);
			Log.Lines.clear();
			// Both loaders read the same file name, which is rewritten for each case.
			io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(write("bad.psk", c.Bytes).c_str());
			ASSERT_NE(nullptr, file);
			// The cast gives both loader pointers one common type for the ternary.
			scene::IAnimatedMesh* mesh = (loader == 0 ? static_cast<scene::IMeshLoader*>(psk) : psa)->createMesh(file);
			file->drop();
			// A mesh made in spite of the fault is dropped so that it does not leak into later
			// cases.
			EXPECT_EQ(nullptr, mesh);
			if (mesh)
				mesh->drop();
			// A refusal must name its loader and also carry the case's own detail.
			EXPECT_TRUE(Log.contains(loader == 0 ? "CPSKMeshFileLoader: " : "CPSAMeshFileLoader: ")) << Log.all();
			EXPECT_TRUE(Log.contains(c.Message)) << Log.all();
		}
	}
	// The well-formed files load, so each case failed for its own fault.
	for (int loader = 0; loader < 2; ++loader)
	{
		const std::vector<uint8_t>& bytes = loader == 0 ? pskBytes : psaBytes;
		// The memory file reads the bytes in place. false stops it from freeing them when it is
		// dropped, and const_cast only meets the parameter type.
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(const_cast<uint8_t*>(bytes.data()), s32(bytes.size()), "good", false);
		scene::IAnimatedMesh* mesh = (loader == 0 ? static_cast<scene::IMeshLoader*>(psk) : psa)->createMesh(file);
		file->drop();
		EXPECT_NE(nullptr, mesh) << Log.all();
		if (mesh)
			mesh->drop();
	}
	// The loaders were made with new and are reference counted, so they are released with drop.
	psk->drop();
	psa->drop();
}

} // namespace
