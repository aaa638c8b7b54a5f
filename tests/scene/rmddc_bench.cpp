// Point-cache decoding speed: a generated cache of 100,000 points over 200 frames, decoded
// frame by frame, beside memcpy of the same number of bytes in the same run.
#include "RmddEncoder.h"
#include "SceneTestSupport.h"
#include "rmddc.h"

#include <gtest/gtest.h>

#include <ctime>
#include <cstdio>
#include <cstring>

namespace
{

const int32_t kPoints = 100000;
const int kFrames = 200;

//! Residuals that every kind can hold for the frame (kind 2 takes 16 values, 6 only one).
std::vector<int32_t> residuals(unsigned kind, int frame, int channel)
{
	std::vector<int32_t> v(kPoints);
	uint32_t seed = 2654435761u * uint32_t(frame * 3 + channel + 1);
	for (int32_t i = 0; i < kPoints; ++i)
	{
		seed = seed * 1664525u + 1013904223u;
		const int32_t r = int32_t(seed >> 16);
		switch (kind)
		{
		case 2: v[i] = (r & 15) - 8; break;
		case 3: v[i] = (r & 255) - 128; break;
		case 4: v[i] = (r & 4095) - 2048; break;
		case 6: v[i] = 3; break;
		default: v[i] = (r & 63) - 32; break; // typical small steps for the variable-length codes
		}
	}
	return v;
}

//! This thread's processor time: the machine may be shared, and both sides are measured alike.
double cpuSeconds()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TEST(RmddcBench, DecodeBesideMemcpy)
{
	// Frames cycle through the seven integer kinds; key frames every 50 frames; the float types
	// cycle through the predicting ones the history allows.
	RmddEncoder enc(kPoints, 0.5f);
	int sinceKey = 0;
	for (int f = 0; f < kFrames; ++f)
	{
		if (f % 50 == 0)
		{
			RmddPositions pos;
			for (int ch = 0; ch < 3; ++ch)
				for (int32_t i = 0; i < kPoints; ++i)
					pos[ch].push_back(float(i % 1000) * 0.01f + ch);
			ASSERT_TRUE(enc.addKeyFrame(float(f), pos));
			sinceKey = 0;
			continue;
		}
		++sinceKey;
		const unsigned kind = unsigned(f % 7);
		const unsigned types[] = { 1, 2, 3, 5, 4, 0 };
		unsigned type = types[f % 6];
		if (int(type == 2 ? 2 : type == 3 ? 3 : 1) > sinceKey)
			type = 1;
		std::array<SRmddChannelCoding, 3> coding;
		RmddIntegers values;
		for (int ch = 0; ch < 3; ++ch)
		{
			coding[ch].FloatType = uint16_t(type);
			coding[ch].IntKind = uint16_t(kind);
			coding[ch].RiceK = 4;
			values[ch] = residuals(kind, f, ch);
		}
		ASSERT_TRUE(enc.addRawFrame(float(f), coding, values)) << enc.getError();
	}
	MemoryFiles::get().reset();
	MemoryFiles::get().Files["bench.rmdd"] = enc.bytes();
	MemoryFiles::install();
	const size_t fileBytes = MemoryFiles::get().Files["bench.rmdd"].size();

	const size_t frameBytes = 3 * size_t(kPoints) * sizeof(float);
	const double totalMB = double(frameBytes) * kFrames / (1024.0 * 1024.0);
	std::vector<float> sink(3 * size_t(kPoints));
	double bestDecode = 1e9;
	double kindSeconds[7] = {};
	double checksum = 0;
	for (int run = 0; run < 3; ++run)
	{
		rmddc_decoder* d = rmddc_uncompress_create("bench.rmdd");
		ASSERT_NE(nullptr, d);
		rmddc_frame_points p;
		double total = 0;
		for (int f = 0; f < kFrames; ++f)
		{
			const double f0 = cpuSeconds();
			ASSERT_EQ(0, rmddc_uncompress_frame(d, f, &p));
			const double spent = cpuSeconds() - f0;
			total += spent;
			checksum += p.x[f] + p.y[kPoints - 1 - f] + p.z[f * 7];
			if (run == 0 && f % 50 != 0)
				kindSeconds[f % 7] += spent;
		}
		bestDecode = std::min(bestDecode, total);
		rmddc_uncompress_destroy(d);
	}

	// memcpy of the same bytes: the 200 decoded frames' worth, each frame copied from its own
	// place in a buffer of all of them (fresh from memory, as the decoder's input is) into one
	// frame-sized target (reused, as the decoder's history buffers are).
	std::vector<uint8_t> source(frameBytes * kFrames, 1);
	std::vector<uint8_t> target(frameBytes);
	double bestCopy = 1e9;
	for (int run = 0; run < 3; ++run)
	{
		const double t0 = cpuSeconds();
		for (int f = 0; f < kFrames; ++f)
		{
			std::memcpy(target.data(), source.data() + size_t(f) * frameBytes, frameBytes);
			checksum += target[size_t(f) * 13];
		}
		bestCopy = std::min(bestCopy, cpuSeconds() - t0);
	}

	const double decodeRate = totalMB / bestDecode;
	const double copyRate = totalMB / bestCopy;
	std::printf("rmddc: %d points x %d frames, file %.1f MB, decoded %.1f MB\n", kPoints, kFrames,
		double(fileBytes) / (1024.0 * 1024.0), totalMB);
	std::printf("rmddc decode: %.1f MB/s (%.3f s processor time)\n", decodeRate, bestDecode);
	std::printf("memcpy:       %.1f MB/s (%.3f s processor time)\n", copyRate, bestCopy);
	for (int k = 0; k < 7; ++k)
		std::printf("  kind %d: %.1f ns per value\n", k, kindSeconds[k] * 1e9 / (3.0 * kPoints * (kFrames / 7)));
	std::printf("ratio memcpy/decode: %.2f (checksum %g)\n", copyRate / decodeRate, checksum);
	EXPECT_LE(copyRate / decodeRate, 10.0);
	rmddc_set_file_callbacks(nullptr);
}

} // namespace
