// Malformed point caches, point lookups and curl-noise caches: each is refused with a log line,
// without a crash and without a read outside its data (this file is also built with
// AddressSanitizer and UBSan).
#include "LWLoad.h"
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
			for (int i = 0; i < kN; ++i)
				pos[ch].push_back(0.75f * (f + 1) * (i + 1) * (ch + 1));
			coding[ch].FloatType = f == 2 ? 0 : 1;
			coding[ch].IntKind = uint16_t(f == 0 ? 0 : f == 1 ? 1 : 5);
			coding[ch].RiceK = 2;
		}
		EXPECT_TRUE(enc.addFrame(float(f), coding, pos)) << enc.getError();
	}
	return enc.bytes();
}

uint32_t getU32(const std::vector<uint8_t>& b, size_t at)
{
	return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		b[at + i] = uint8_t(v >> (24 - 8 * i));
}

void putU16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
	b[at] = uint8_t(v >> 8);
	b[at + 1] = uint8_t(v);
}

const size_t kRestOffset = 20 + 9 * kF;

size_t frameOffset(const std::vector<uint8_t>& b, int frame)
{
	return frame < 0 ? kRestOffset : getU32(b, 20 + 4 * kF + 4 * size_t(frame));
}

//! Offset of a channel's header field: 0 float type, 2 integer kind, 4 data size.
size_t channelField(const std::vector<uint8_t>& b, int frame, int channel, int field)
{
	return frameOffset(b, frame) + 8 * size_t(channel) + size_t(field);
}

size_t channelData(const std::vector<uint8_t>& b, int frame, int channel)
{
	size_t at = frameOffset(b, frame) + 24;
	for (int ch = 0; ch < channel; ++ch)
		at += getU32(b, channelField(b, frame, ch, 4));
	return at;
}

struct SRmddCase
{
	const char* Name;
	std::function<void(std::vector<uint8_t>&)> Break;
};

class MalformedTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		MemoryFiles::get().reset();
		MemoryFiles::install();
	}
	void TearDown() override { rmddc_set_file_callbacks(nullptr); }

	CapturingLogger Log;
};

TEST_F(MalformedTest, ValidCacheDecodesEveryFrame)
{
	MemoryFiles::get().Files["ok.rmdd"] = validCache();
	rmddc_decoder* d = rmddc_uncompress_create("ok.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	for (int f = -1; f < kF; ++f)
		ASSERT_EQ(0, rmddc_uncompress_frame(d, f, &p)) << f;
	EXPECT_EQ(0.75f * 3 * 5 * 3, p.z[4]);
	rmddc_uncompress_destroy(d);
	EXPECT_TRUE(Log.Lines.empty()) << Log.all();
}

TEST_F(MalformedTest, PointCachesAreRefused)
{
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
			putU32(b, channelField(b, 2, 0, 4), 0xFFFFFFF0u);
			putU32(b, channelField(b, 2, 1, 4), 0xFFFFFFF0u);
		} },
		{ "channels together larger than the frame buffer", [=](std::vector<uint8_t>& b) {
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
			const size_t at = channelData(b, 0, 0);
			for (size_t i = 0; i < getU32(b, channelField(b, 0, 0, 4)); ++i)
				b[at + i] = 0;
		} },
		{ "rice parameter 32", [](std::vector<uint8_t>& b) { b[channelData(b, 1, 0)] = 32; } },
		{ "rice run of ones past the end", [](std::vector<uint8_t>& b) {
			const size_t at = channelData(b, 1, 2);
			for (size_t i = 1; i < getU32(b, channelField(b, 1, 2, 4)); ++i)
				b[at + i] = 0xFF;
		} },
		{ "rice code above 32 bits", [](std::vector<uint8_t>& b) {
			const size_t at = channelData(b, 1, 1);
			b[at] = 31;
			b[at + 1] = 0xC0; // q = 2 with k = 31
		} },
		{ "last frame cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); } },
		{ "file ends inside a frame header", [](std::vector<uint8_t>& b) { b.resize(frameOffset(b, 2) + 10); } },
	};
	for (const SRmddCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		std::vector<uint8_t> bytes = validCache();
		c.Break(bytes);
		MemoryFiles::get().reset();
		MemoryFiles::get().Files["bad.rmdd"] = bytes;
		Log.Lines.clear();
		rmddc_decoder* d = rmddc_uncompress_create("bad.rmdd");
		bool refused = d == nullptr;
		if (d)
		{
			rmddc_frame_points p;
			for (int f = -1; f < kF && !refused; ++f)
				refused = rmddc_uncompress_frame(d, f, &p) != 0;
			EXPECT_EQ(0, rmddc_uncompress_destroy(d));
		}
		EXPECT_TRUE(refused);
		EXPECT_TRUE(Log.contains("rmddc_uncompress_")) << Log.all();
		EXPECT_EQ(MemoryFiles::get().Opens, MemoryFiles::get().Closes);
	}
}

TEST_F(MalformedTest, DecoderRecoversAfterARefusedFrame)
{
	std::vector<uint8_t> bytes = validCache();
	putU16(bytes, channelField(bytes, 1, 0, 2), 9);
	MemoryFiles::get().Files["half.rmdd"] = bytes;
	rmddc_decoder* d = rmddc_uncompress_create("half.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	EXPECT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	EXPECT_EQ(-1, rmddc_uncompress_frame(d, 1, &p));
	// A later request starts over from the rest frame instead of using a half-made history.
	EXPECT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	EXPECT_EQ(0.75f, p.x[0]);
	rmddc_uncompress_destroy(d);
}

class FileFixtureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Dir = ::testing::TempDir() + "ryno_scene_" + std::to_string(getpid()) + "/";
		mkdir(Dir.c_str(), 0700);
	}
	void TearDown() override
	{
		for (const std::string& f : Written)
			std::remove(f.c_str());
		rmdir(Dir.c_str());
		ryCurlNoiseFree();
		if (Device)
			Device->drop();
	}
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
	std::vector<uint8_t> cut = pntsFile("FORM", "RPNT", 3, { 1, 2, 3 });
	cut.resize(cut.size() - 2);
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
		pnts.push_back(7);
		EXPECT_FALSE(SRyPntsLookup::readPnts(Device->getFileSystem(), path.c_str(), pnts));
		EXPECT_EQ(0u, pnts.size());
		std::string expected = c.Message;
		const size_t at = expected.find("%s");
		if (at != std::string::npos)
			expected.replace(at, 2, path);
		EXPECT_TRUE(Log.contains(expected)) << Log.all();
	}
	core::array<u32> pnts;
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
	EXPECT_TRUE(SRyPntsLookup::checkPnts(pnts, 6));
	EXPECT_TRUE(Log.Lines.empty()) << Log.all();
	EXPECT_FALSE(SRyPntsLookup::checkPnts(pnts, 5));
	EXPECT_TRUE(Log.contains("CRyMDDMesh:: checkPnts : pnts[2]=5 >= mddNumPoints=5")) << Log.all();

	const std::string empty = write("empty.rpnts", pntsFile("FORM", "RPNT", 0, {}));
	EXPECT_TRUE(SRyPntsLookup::readPnts(Device->getFileSystem(), empty.c_str(), pnts));
	EXPECT_EQ(0u, pnts.size());
}

TEST_F(FileFixtureTest, IffReaderRefusesWhatItCannotHold)
{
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
	ASSERT_TRUE(lw.open(file));
	EXPECT_FALSE(lw.open(file));
	for (u32 i = 0; i < LWLoad::MaxDepth; ++i)
		EXPECT_EQ(ryMakeIffId('L', 'I', 'S', 'T'), lw.pushChunk("LIST"));
	EXPECT_EQ(0u, lw.pushChunk("LIST")) << "a 33rd open chunk is refused";
	// The 33rd header is still unread: two words to go, then 'a', 'b' without a NUL.
	file->seek(33 * 8);
	s32 words[3] = { 9, 9, 9 };
	EXPECT_EQ(2u, lw.readI4(words, 3));
	EXPECT_EQ(0x01020304, words[0]);
	EXPECT_EQ(-1, words[1]);
	EXPECT_EQ(0, words[2]);
	char text[8];
	EXPECT_EQ(-1, lw.readString(text, sizeof(text)));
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
	const SCase cases[] = {
		{ "empty file", 0, "CurlNoise3D file not have W = H = D (sz=0)" },
		{ "not a multiple of 3", 100, "CurlNoise3D file not multiple of 3 bytes" },
		{ "one cell too many", 3 * 64 * 64 * 64 + 3, "CurlNoise3D file not have W = H = D (sz=64)" },
		{ "not a cube", 3 * 2 * 2 * 3, "CurlNoise3D file not have W = H = D (sz=2)" },
		{ "larger than any field", 3L * 257 * 257 * 257, "CurlNoise3D file not have W = H = D (sz=257)" },
	};
	ASSERT_TRUE(ryCurlNoiseGenerate());
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Log.Lines.clear();
		const std::string path = write("curl.cache", {});
		// Sparse: the large case costs no disk.
		ASSERT_EQ(0, truncate(path.c_str(), c.Size));
		EXPECT_FALSE(ryCurlNoiseLoad(Device, path.c_str()));
		EXPECT_TRUE(Log.contains(c.Message)) << Log.all();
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

} // namespace
