// Point-cache decoder: round trips through the test encoder for every integer kind and float
// type, the bit layouts of the variable-length kinds, and the frame-seeking rules.
#include "RmddEncoder.h"
#include "RyBeWriter.h"
#include "SceneTestSupport.h"
#include "rmddc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

//! 1000 / 64: every decoded step is a multiple of 1/64, so all float operations on the small
//! values below are exact and the decoder must give back the designed positions bit for bit.
const float kExactScale = 15.625f;
const int32_t kPoints = 37; // odd, so kind 2 ends on a high nibble

// Copies the float's four bytes into an integer, so the tests compare exact bit patterns: +0 and
// -0 differ here, though == would call them equal.
uint32_t bitsOf(float v)
{
	uint32_t u;
	std::memcpy(&u, &v, 4);
	return u;
}

//! Residual integers that the kind can hold, different per frame and point.
std::vector<int32_t> residualsFor(unsigned kind, int frame, int channel)
{
	std::vector<int32_t> v(kPoints);
	for (int32_t i = 0; i < kPoints; ++i)
	{
		// wave stays in 0..30, and each case maps it into the range its kind holds: kind 2 gives
		// -9..6 (16 values), kind 3 gives -100..155 (256 values), kind 4 gives -20000..19999.
		const int32_t wave = (i * 7 + frame * 13 + channel * 5) % 31;
		switch (kind)
		{
		case 2: v[i] = -9 + wave % 16; break;
		case 3: v[i] = -100 + (wave * 37) % 256; break;
		case 4: v[i] = -20000 + (wave * 2113 + i) % 40000; break;
		// Every point of a channel gets the same residual, which changes only with frame and
		// channel.
		case 6: v[i] = 5 - frame - channel; break;
		// The variable-length kinds get values up to ±2415 plus one large outlier at point 3; for
		// example, frame 0, channel 0, point 3 has wave 21, so 6 × 121 + 9000 = 9726.
		default: v[i] = (wave - 15) * (1 + (i % 5) * 40) + (i == 3 ? 9000 : 0); break;
		}
	}
	return v;
}

//! Positions of a frame, designed in exact (double) arithmetic from the previous designed
//! frames and the residuals: the value each float type defines.
std::vector<float> designFrame(unsigned type, const std::vector<std::vector<double>>& hist,
	const std::vector<int32_t>& r, std::vector<double>& exact)
{
	// Filled point by point, because types 4 and 5 predict from earlier points of this same frame.
	exact.assign(kPoints, 0.0);
	std::vector<float> out(kPoints);
	double sum = 0.0;
	for (int32_t i = 0; i < kPoints; ++i)
	{
		// With the scale 15.625, a residual r stands for r / 64, since 15.625 / 1000 is 1/64.
		const double d = r[i] / 64.0;
		double pred = 0.0;
		// hist[0] is the newest frame. Type 0 is absolute, type 1 takes the last frame, type 2
		// extrapolates linearly, and type 3 adds half the change in slope; with history 1, 2, 4
		// (oldest first), a = 2, b = 1 and pred = 4 + 2 + 0.5 = 6.5.
		switch (type)
		{
		case 0: pred = 0.0; break;
		case 1: pred = hist[0][i]; break;
		case 2: pred = 2 * hist[0][i] - hist[1][i]; break;
		case 3:
		{
			const double a = hist[0][i] - hist[1][i];
			const double b = hist[1][i] - hist[2][i];
			pred = (a - b) * 0.5 + a + hist[0][i];
			break;
		}
		// The previous point's value in this frame, or 0 for point 0, so a constant residual makes
		// a ramp.
		case 4: pred = sum; break;
		// The previous point's change since the last frame, added to this point's last value;
		// point 0 has no previous point and falls back to its last value.
		case 5: pred = i == 0 ? hist[0][0] : (exact[i - 1] - hist[0][i - 1]) + hist[0][i]; break;
		}
		exact[i] = pred + d;
		sum = exact[i];
		out[i] = float(exact[i]);
		// Guards the design itself: if a value needed rounding, the bit-exact comparisons below
		// would test rounding instead of decoding.
		EXPECT_EQ(double(out[i]), exact[i]) << "designed value not exact in single precision";
	}
	return out;
}

class RmddcTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Each test starts from an empty set of in-memory files, and the decoder opens names
		// through them once installed.
		MemoryFiles::get().reset();
		MemoryFiles::install();
	}
	// Clearing the callbacks returns the decoder to stdio files, as the stdio test relies on.
	void TearDown() override { rmddc_set_file_callbacks(nullptr); }

	// Assignment replaces an existing file, so one name can be reused case after case.
	void addFile(const std::string& name, const std::vector<uint8_t>& bytes) { MemoryFiles::get().Files[name] = bytes; }

	CapturingLogger Log;
};

TEST_F(RmddcTest, EveryKindAndTypeRoundTripsToTheLastBit)
{
	for (unsigned kind = 0; kind <= 6; ++kind)
	{
		for (unsigned type = 0; type <= 5; ++type)
		{
			SCOPED_TRACE("kind " + std::to_string(kind) + " type " + std::to_string(type));
			// Runs once for each of the 42 pairs of kind 0..6 and type 0..5.
			RmddEncoder enc(kPoints, kExactScale);
			// Three channels of designed history: rest frame and two absolute frames, then four
			// frames of the type under test.
			std::vector<std::vector<std::vector<double>>> hist(3);
			std::vector<RmddPositions> expected;
			RmddPositions rest;
			for (int ch = 0; ch < 3; ++ch)
			{
				std::vector<double> e(kPoints);
				rest[ch].resize(kPoints);
				for (int32_t i = 0; i < kPoints; ++i)
				{
					// Multiples of 1/8, exact in single precision; for example, point 0 of channel
					// 0 is -50 / 8 = -6.25.
					e[i] = (i * 3 - 50 + ch * 17) / 8.0;
					rest[ch][i] = float(e[i]);
				}
				// The newest frame goes to the front, matching hist[0] in designFrame.
				hist[ch].insert(hist[ch].begin(), e);
			}
			ASSERT_TRUE(enc.setRestFrame(rest));
			for (int f = 0; f < 6; ++f)
			{
				// Frames 0 and 1 use type 1 and kind 5, so that by frame 2 types 2 and 3 find the
				// three frames of history they read: the rest frame, frame 0 and frame 1.
				const unsigned frameType = f < 2 ? 1 : type;
				const unsigned frameKind = f < 2 ? 5 : kind;
				std::array<SRmddChannelCoding, 3> coding;
				RmddPositions target;
				for (int ch = 0; ch < 3; ++ch)
				{
					coding[ch].FloatType = uint16_t(frameType);
					coding[ch].IntKind = uint16_t(frameKind);
					// Gives each channel a different Rice parameter: 8, 11 and 14.
					coding[ch].RiceK = uint8_t(8 + ch * 3);
					std::vector<double> e;
					target[ch] = designFrame(frameType, hist[ch], residualsFor(frameKind, f, ch), e);
					hist[ch].insert(hist[ch].begin(), e);
				}
				ASSERT_TRUE(enc.addFrame(0.5f * f, coding, target)) << enc.getError();
				expected.push_back(target);
			}
			addFile("rt.rmdd", enc.bytes());
			rmddc_decoder* d = rmddc_uncompress_create("rt.rmdd");
			ASSERT_NE(nullptr, d) << Log.all();
			EXPECT_EQ(6u, rmddc_get_num_frames(d));
			EXPECT_EQ(unsigned(kPoints), rmddc_get_num_points(d));
			rmddc_frame_points p;
			// Frame -1 asks for the rest frame.
			ASSERT_EQ(0, rmddc_uncompress_frame(d, -1, &p));
			for (int32_t i = 0; i < kPoints; ++i)
				ASSERT_EQ(bitsOf(rest[1][i]), bitsOf(p.y[i]));
			for (int f = 0; f < 6; ++f)
			{
				ASSERT_EQ(0, rmddc_uncompress_frame(d, f, &p)) << "frame " << f << "\n" << Log.all();
				EXPECT_EQ(0.5f * f, rmddc_get_frame_time(d, f));
				const float* axes[3] = { p.x, p.y, p.z };
				for (int ch = 0; ch < 3; ++ch)
					for (int32_t i = 0; i < kPoints; ++i)
						ASSERT_EQ(bitsOf(expected[f][ch][i]), bitsOf(axes[ch][i]))
							<< "frame " << f << " channel " << ch << " point " << i;
			}
			rmddc_uncompress_destroy(d);
		}
	}
	// Each decoder closed the file it opened.
	EXPECT_EQ(MemoryFiles::get().Opens, MemoryFiles::get().Closes);
}

TEST_F(RmddcTest, RoundingFollowsTheSinglePrecisionOrder)
{
	// A scale that does not divide evenly: the encoder reconstructs with the same operations,
	// and the decoder must agree with it on every bit, also through long prediction chains.
	const int32_t n = 64;
	const float scale = 0.37f;
	RmddEncoder enc(n, scale);
	for (int f = 0; f < 40; ++f)
	{
		RmddPositions target;
		std::array<SRmddChannelCoding, 3> coding;
		for (int ch = 0; ch < 3; ++ch)
		{
			target[ch].resize(n);
			for (int32_t i = 0; i < n; ++i)
				target[ch][i] = std::sin(0.1f * f + 0.3f * i + ch) * 12.345f + 0.01f * i;
			// Type 1 is used for the first three frames and for the three after key frame 20, so
			// the types that look back two or three frames only start once that many frames exist
			// since the start or the key.
			coding[ch].FloatType = uint16_t(f < 3 || (f > 20 && f < 24) ? 1 : (f + ch) % 6);
			// Alternates kinds 0 and 5 across frames and channels.
			coding[ch].IntKind = uint16_t((f + 2 * ch) % 2 == 0 ? 0 : 5);
			coding[ch].RiceK = 4;
		}
		if (f == 20)
			ASSERT_TRUE(enc.addKeyFrame(float(f), target));
		else
			ASSERT_TRUE(enc.addFrame(float(f), coding, target)) << enc.getError();
	}
	addFile("round.rmdd", enc.bytes());
	rmddc_decoder* d = rmddc_uncompress_create("round.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	for (int f = 0; f < 40; ++f)
	{
		ASSERT_EQ(0, rmddc_uncompress_frame(d, f, &p));
		const float* axes[3] = { p.x, p.y, p.z };
		for (int ch = 0; ch < 3; ++ch)
			for (int32_t i = 0; i < n; ++i)
				ASSERT_EQ(bitsOf(enc.decoded(f)[ch][i]), bitsOf(axes[ch][i])) << "frame " << f;
	}
	rmddc_uncompress_destroy(d);
}

//! A one-frame file whose frame 0 carries the given channel bytes for x (y and z kind 6, zero).
std::vector<uint8_t> oneFrameFile(int32_t n, float scale, uint16_t type, uint16_t kind, const std::vector<uint8_t>& x)
{
	RyBeWriter w;
	w.tag("RMDD");
	w.u32(0);
	w.s32(1);
	w.s32(n);
	w.f32(scale);
	// This is frame 0's time. After the 20-byte header come the frame times, then the frame
	// offsets, then one byte per frame, the same layout frameAt reads below.
	w.f32(0.0f);
	// The offset of frame 0 is patched once its position is known.
	const size_t offsetAt = w.size();
	w.u32(0);
	w.u8(0);
	// The rest frame: three channel headers of 4n bytes each, followed by 3n zero floats.
	for (int ch = 0; ch < 3; ++ch)
	{
		w.u16(0);
		w.u16(0);
		w.u32(uint32_t(4 * n));
	}
	for (int i = 0; i < 3 * n; ++i)
		w.f32(0.0f);
	// Frame 0's data starts here.
	w.patchU32(offsetAt, uint32_t(w.size()));
	w.u16(type);
	w.u16(kind);
	w.u32(uint32_t(x.size()));
	// y and z are kind 6 with four bytes each; these are filled by the two zero s32 values written
	// after x's bytes.
	for (int ch = 0; ch < 2; ++ch)
	{
		w.u16(0);
		w.u16(6);
		w.u32(4);
	}
	w.bytes(x);
	w.s32(0);
	w.s32(0);
	return w.Bytes;
}

TEST_F(RmddcTest, VariableLengthCodesHaveTheirBitLayout)
{
	struct SCase
	{
		const char* name;
		uint16_t kind;
		std::vector<uint8_t> bytes;
		std::vector<float> values;
	};
	RyBitWriter golomb;
	golomb.pattern("1 010 011 00100");
	RyBitWriter rice;
	// Each code is a unary quotient closed by a zero, then k = 1 remainder bit: 00 is 0, 01 is 1,
	// 100 is 2, 101 is 3.
	rice.pattern("00 01 100 101");
	// The leading byte carries k.
	std::vector<uint8_t> riceBytes = { 1 };
	riceBytes.insert(riceBytes.end(), rice.Bytes.begin(), rice.Bytes.end());
	// A long run: k = 0, code 199 (value 100) is 199 one bits, the zero, no remainder bits.
	RyBitWriter longRun;
	for (int i = 0; i < 199; ++i)
		longRun.bit(1);
	longRun.bit(0);
	longRun.pattern("0"); // then the value 0
	std::vector<uint8_t> longRunBytes = { 0 };
	longRunBytes.insert(longRunBytes.end(), longRun.Bytes.begin(), longRun.Bytes.end());
	// Base -3 and nibbles 1, 15, 0 (odd count: the low nibble of the last byte is not read).
	std::vector<uint8_t> nibbles = { 0xFF, 0xFF, 0xFF, 0xFD, 0x1F, 0x0A };
	const SCase cases[] = {
		{ "exp-golomb 1 010 011 00100", 0, golomb.Bytes, { 0.0f, 1.0f, -1.0f, 2.0f } },
		{ "rice k=1 00 01 100 101", 1, riceBytes, { 0.0f, 1.0f, -1.0f, 2.0f } },
		{ "rice run of 199 ones", 1, longRunBytes, { 100.0f, 0.0f } },
		{ "nibbles, odd count", 2, nibbles, { -2.0f, 12.0f, -3.0f } },
	};
	EXPECT_EQ((std::vector<uint8_t>{ 0xA6, 0x40 }), golomb.Bytes);
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		const int32_t n = int32_t(c.values.size());
		// A scale of 1000 gives each integer back unchanged as a float.
		addFile("bits.rmdd", oneFrameFile(n, 1000.0f, 0, c.kind, c.bytes));
		rmddc_decoder* d = rmddc_uncompress_create("bits.rmdd");
		ASSERT_NE(nullptr, d);
		rmddc_frame_points p;
		ASSERT_EQ(0, rmddc_uncompress_frame(d, 0, &p)) << Log.all();
		for (int32_t i = 0; i < n; ++i)
			EXPECT_EQ(bitsOf(c.values[i]), bitsOf(p.x[i])) << "point " << i;
		rmddc_uncompress_destroy(d);
	}
	// The encoder writes the same layouts.
	std::vector<uint8_t> enc;
	std::string error;
	ASSERT_TRUE(RmddEncoder::encodeIntegers(0, 0, { 0, 1, -1, 2 }, enc, error));
	EXPECT_EQ(golomb.Bytes, enc);
	ASSERT_TRUE(RmddEncoder::encodeIntegers(1, 1, { 0, 1, -1, 2 }, enc, error));
	EXPECT_EQ(riceBytes, enc);
}

TEST_F(RmddcTest, ExtremeIntegersSurviveEveryKind)
{
	// Values whose product with 1000 is exact in single precision, so the output is the integer.
	const std::vector<int32_t> big = { std::numeric_limits<int32_t>::min(), 1 << 30, -(1 << 30),
		(1 << 30) + (1 << 14), -((1 << 30) + (1 << 14)), 0, -1, 1 };
	for (unsigned kind : { 0u, 1u, 5u })
	{
		for (uint8_t k : { uint8_t(0), uint8_t(7), uint8_t(31) })
		{
			// k matters only for Rice, so kinds 0 and 5 run once.
			if (kind != 1 && k != 0)
				continue;
			SCOPED_TRACE("kind " + std::to_string(kind) + " k " + std::to_string(k));
			std::vector<uint8_t> bytes;
			std::string error;
			if (!RmddEncoder::encodeIntegers(kind, k, big, bytes, error))
			{
				// Rice with a small k cannot hold 2^31 in a test-sized run of one bits.
				EXPECT_EQ(1u, kind);
				continue;
			}
			addFile("big.rmdd", oneFrameFile(int32_t(big.size()), 1000.0f, 0, uint16_t(kind), bytes));
			rmddc_decoder* d = rmddc_uncompress_create("big.rmdd");
			ASSERT_NE(nullptr, d);
			rmddc_frame_points p;
			ASSERT_EQ(0, rmddc_uncompress_frame(d, 0, &p)) << Log.all();
			for (size_t i = 0; i < big.size(); ++i)
				EXPECT_EQ(float(big[i]), p.x[i]) << "point " << i;
			rmddc_uncompress_destroy(d);
		}
	}
	// Kinds 3, 4 and 6 add to the base with wrapping: base 2^31 - 1 plus 1 is the smallest value.
	RyBeWriter bytes;
	bytes.s32(std::numeric_limits<int32_t>::max());
	// One byte per point for kind 3: point 0 adds 1 to the base and point 1 adds 0.
	bytes.u8(1);
	bytes.u8(0);
	addFile("wrap.rmdd", oneFrameFile(2, 1000.0f, 0, 3, bytes.Bytes));
	rmddc_decoder* d = rmddc_uncompress_create("wrap.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	ASSERT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	EXPECT_EQ(-2147483648.0f, p.x[0]);
	EXPECT_EQ(2147483648.0f, p.x[1]); // 2^31 - 1 rounds to 2^31 in single precision
	rmddc_uncompress_destroy(d);
}

TEST_F(RmddcTest, ScaleIsAppliedBeforeTheDivision)
{
	// (3 × 0.37) / 1000 is 0x3A917D6C in single precision; 3 × (0.37 / 1000) would be 0x3A917D6B.
	RyBeWriter x;
	x.s32(3);
	// The single value is the s32 3, and type 0 turns it into 3 × 0.37 / 1000.
	addFile("order.rmdd", oneFrameFile(1, 0.37f, 0, 5, x.Bytes));
	rmddc_decoder* d = rmddc_uncompress_create("order.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	ASSERT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	EXPECT_EQ(0x3A917D6Cu, bitsOf(p.x[0]));
	rmddc_uncompress_destroy(d);
}

TEST_F(RmddcTest, ConstantKindWithRunningSumIsARamp)
{
	RmddEncoder enc(6, 1000.0f);
	std::array<SRmddChannelCoding, 3> coding;
	for (auto& c : coding)
	{
		c.FloatType = 4;
		c.IntKind = 6;
	}
	RmddIntegers values = { std::vector<int32_t>(6, 3), std::vector<int32_t>(6, -2), std::vector<int32_t>(6, 0) };
	ASSERT_TRUE(enc.addRawFrame(0.0f, coding, values)) << enc.getError();
	addFile("ramp.rmdd", enc.bytes());
	rmddc_decoder* d = rmddc_uncompress_create("ramp.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	ASSERT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	for (int i = 0; i < 6; ++i)
	{
		// The running sum gives x = 3, 6, …, 18 and y = -2, -4, …, -12.
		EXPECT_EQ(3.0f * (i + 1), p.x[i]);
		EXPECT_EQ(-2.0f * (i + 1), p.y[i]);
		EXPECT_EQ(0.0f, p.z[i]);
		// The sum starts from +0 and adding 0 keeps it there, so no -0 appears.
		EXPECT_FALSE(std::signbit(p.z[i]));
	}
	rmddc_uncompress_destroy(d);
}

TEST_F(RmddcTest, AbsoluteTypeAddsPositiveZero)
{
	// 0 × -2 is -0; the type adds +0.0, which turns it into +0.
	RmddEncoder enc(2, -2.0f);
	std::array<SRmddChannelCoding, 3> coding;
	for (auto& c : coding)
	{
		c.FloatType = 0;
		c.IntKind = 5;
	}
	ASSERT_TRUE(enc.addRawFrame(0.0f, coding, { std::vector<int32_t>{ 0, 500 }, std::vector<int32_t>{ 0, 0 }, std::vector<int32_t>{ 0, 0 } }));
	addFile("zero.rmdd", enc.bytes());
	rmddc_decoder* d = rmddc_uncompress_create("zero.rmdd");
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	ASSERT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	EXPECT_EQ(0x00000000u, bitsOf(p.x[0]));
	// 500 × -2 / 1000 = -1.
	EXPECT_EQ(-1.0f, p.x[1]);
	rmddc_uncompress_destroy(d);
}

//! A file of `frames` frames (kind 5, type 1) with key frames where asked; the positions of
//! frame f are f + i / 64.
class RmddcSeekTest : public RmddcTest
{
protected:
	void make(int frames, const std::vector<int>& keys)
	{
		RmddEncoder enc(4, kExactScale);
		for (int f = 0; f < frames; ++f)
		{
			RmddPositions pos;
			for (int ch = 0; ch < 3; ++ch)
				for (int i = 0; i < 4; ++i)
					pos[ch].push_back(float(f) + i / 64.0f + ch);
			std::array<SRmddChannelCoding, 3> coding;
			for (auto& c : coding)
				c.IntKind = 5;
			if (std::find(keys.begin(), keys.end(), f) != keys.end())
				ASSERT_TRUE(enc.addKeyFrame(float(f), pos));
			else
				ASSERT_TRUE(enc.addFrame(float(f), coding, pos));
		}
		Bytes = enc.bytes();
		addFile("seek.rmdd", Bytes);
		Decoder = rmddc_uncompress_create("seek.rmdd");
		ASSERT_NE(nullptr, Decoder);
		FrameCount = frames;
	}
	void TearDown() override
	{
		rmddc_uncompress_destroy(Decoder);
		RmddcTest::TearDown();
	}

	//! The frames (-1 = rest) the decoder read while answering one request.
	std::vector<int> framesReadFor(int frame, int* result = nullptr)
	{
		// Only the seeks made while answering this request are recorded.
		MemoryFiles::get().Seeks.clear();
		rmddc_frame_points p;
		const int r = rmddc_uncompress_frame(Decoder, frame, &p);
		if (result)
			*result = r;
		if (r == 0)
		{
			// On success, x of point 0 must be the frame number, or 0 for the rest frame.
			EXPECT_EQ(float(frame < 0 ? 0 : frame), p.x[0]);
		}
		std::vector<int> read;
		for (long pos : MemoryFiles::get().Seeks)
			read.push_back(frameAt(pos));
		return read;
	}

	int frameAt(long pos) const
	{
		// The rest data starts after the 20-byte header and 9 bytes per frame; for 12 frames that
		// is position 128.
		const long rest = 20 + 9 * FrameCount;
		if (pos == rest)
			return -1;
		for (int f = 0; f < FrameCount; ++f)
		{
			// Frame offsets are big-endian u32 values after the frame times, so for 12 frames they
			// start at position 68.
			const uint8_t* o = Bytes.data() + 20 + 4 * FrameCount + 4 * f;
			if (pos == long((uint32_t(o[0]) << 24) | (o[1] << 16) | (o[2] << 8) | o[3]))
				return f;
		}
		// A seek that matches no frame shows up as -100 and fails the comparison.
		return -100;
	}

	static std::vector<int> range(int from, int to)
	{
		std::vector<int> r;
		for (int f = from; f <= to; ++f)
			r.push_back(f);
		return r;
	}

	std::vector<uint8_t> Bytes;
	rmddc_decoder* Decoder = nullptr;
	int FrameCount = 0;
};

TEST_F(RmddcSeekTest, ConsecutiveFramesCostOneReadEach)
{
	make(12, {});
	// Reading frames in order costs a single seek each, and asking again for the current frame
	// reads nothing.
	EXPECT_EQ(std::vector<int>{ -1 }, framesReadFor(-1));
	for (int f = 0; f < 12; ++f)
		EXPECT_EQ(std::vector<int>{ f }, framesReadFor(f));
	EXPECT_EQ(std::vector<int>{}, framesReadFor(11));
}

TEST_F(RmddcSeekTest, FarAheadRestartsAtAKeyFrame)
{
	make(50, { 15, 40 });
	std::vector<int> toTwo = range(-1, 2);
	// Starting fresh, frame 2 is reached from the rest frame through frames 0 and 1.
	EXPECT_EQ(toTwo, framesReadFor(2));
	// From 2, frame 30 restarts at key 15 rather than stepping through frames 3 to 29.
	EXPECT_EQ(range(15, 30), framesReadFor(30));
}

TEST_F(RmddcSeekTest, FarAheadWithoutKeyFrameSteps)
{
	make(50, { 40 });
	framesReadFor(2);
	// With no key frame between 2 and 30, the decoder steps on from the frame it holds.
	EXPECT_EQ(range(3, 30), framesReadFor(30));
}

TEST_F(RmddcSeekTest, BackwardRestartsAtTheKeyAtOrBefore)
{
	make(12, { 4 });
	framesReadFor(9);
	// Going back from 9 to 5 restarts at key 4.
	EXPECT_EQ(range(4, 5), framesReadFor(5));
	// No key frame lies at or before 3, so the decoder rebuilds from the rest frame.
	EXPECT_EQ(range(-1, 3), framesReadFor(3));
	EXPECT_EQ(std::vector<int>{ -1 }, framesReadFor(-1));
}

TEST_F(RmddcSeekTest, FrameOutOfRangeChangesNothing)
{
	make(6, {});
	framesReadFor(3);
	int result = 0;
	// Frames past the end and below -1 fail with -1 and read nothing; frame 3 then needs no read
	// and 4 needs one, so the decoder's position was left alone.
	EXPECT_EQ(std::vector<int>{}, framesReadFor(6, &result));
	EXPECT_EQ(-1, result);
	EXPECT_EQ(std::vector<int>{}, framesReadFor(-2, &result));
	EXPECT_EQ(-1, result);
	EXPECT_EQ(std::vector<int>{}, framesReadFor(3, &result));
	EXPECT_EQ(0, result);
	EXPECT_EQ(std::vector<int>{ 4 }, framesReadFor(4));
	// Times outside 0..frames - 1 come back as 0.
	EXPECT_EQ(0.0f, rmddc_get_frame_time(Decoder, 6));
	EXPECT_EQ(0.0f, rmddc_get_frame_time(Decoder, -1));
	EXPECT_EQ(5.0f, rmddc_get_frame_time(Decoder, 5));
}

TEST_F(RmddcTest, StdioFilesWhenNoCallbacksAreInstalled)
{
	RmddEncoder enc(3, kExactScale);
	RmddPositions pos = { std::vector<float>{ 1, 2, 3 }, std::vector<float>{ 4, 5, 6 }, std::vector<float>{ 7, 8, 9 } };
	std::array<SRmddChannelCoding, 3> coding;
	ASSERT_TRUE(enc.addFrame(0.25f, coding, pos));
	const std::string path = ::testing::TempDir() + "rmddc_stdio.rmdd";
	ASSERT_TRUE(enc.writeFile(path));
	// No callbacks means the decoder reads the file with stdio.
	rmddc_set_file_callbacks(nullptr);
	rmddc_decoder* d = rmddc_uncompress_create(path.c_str());
	ASSERT_NE(nullptr, d);
	rmddc_frame_points p;
	ASSERT_EQ(0, rmddc_uncompress_frame(d, 0, &p));
	EXPECT_EQ(8.0f, p.z[1]);
	EXPECT_EQ(0.25f, rmddc_get_frame_time(d, 0));
	EXPECT_EQ(0, rmddc_uncompress_destroy(d));
	// A file that cannot be opened gives no decoder.
	EXPECT_EQ(nullptr, rmddc_uncompress_create((path + ".missing").c_str()));
	std::remove(path.c_str());
}

} // namespace
