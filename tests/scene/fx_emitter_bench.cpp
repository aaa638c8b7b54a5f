// Particle update speed: 200,000 live particles stepped with gravity, resistance and random
// velocity, then with curl noise too, each beside memcpy of the same 64-byte slots in the same
// run.
#include "CRyFxEmitter.h"
#include "RyCurlNoise.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

using namespace irr;

namespace
{
const u32 Particles = 200000;
const int Runs = 9;

//! This thread's processor time: the machine may be shared, and both sides are measured alike.
double cpuSeconds()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

//! Steps an emitter holding Particles live particles and copies as many 64-byte slots, the two
//! interleaved so that a change in the machine's load meets both; the fastest of each is kept.
void compare(const char* name, bool curlNoise, double bar)
{
	CRyFxEmitter emitter;
	ASSERT_EQ(0, emitter.allocateParticles(s32(Particles), false));
	for (u32 i = 0; i < Particles; ++i)
		emitter.addParticle(f32(i % 100), f32((i / 100) % 100), f32(i / 10000), 0, 0xFFFFFFFFu);
	emitter.setBirthRate(0.0f);
	emitter.setGravity(0.0f, -9.8f, 0.0f);
	emitter.setResistance(0.5f, 0.0f);
	emitter.setRandomVelocity(2.0f);
	emitter.setCurlNoisePower(curlNoise ? 1.0f : 0.0f);
	emitter.setCurlNoiseFrequency(0.05f);
	u32 time = 1000;
	emitter.update(time);

	const size_t bytes = size_t(Particles) * 64;
	std::vector<char> from(bytes, 1), to(bytes, 0);
	double update = 1e9, copy = 1e9;
	for (int r = 0; r < Runs; ++r)
	{
		double start = cpuSeconds();
		std::memcpy(to.data(), from.data(), bytes);
		copy = std::min(copy, cpuSeconds() - start);
		from[size_t(r)] = to[bytes - 1 - size_t(r)]; // keep the copies observable

		time += 16;
		start = cpuSeconds();
		emitter.update(time);
		update = std::min(update, cpuSeconds() - start);
		ASSERT_EQ(Particles, emitter.getParticleCount());
	}
	const double ratio = update / copy;
	std::printf("%s: %u particles stepped in %.3f ms, memcpy of their slots %.3f ms: ratio %.2f (bar %.0f)\n", name,
		Particles, update * 1e3, copy * 1e3, ratio, bar);
	EXPECT_LE(ratio, bar) << name;
}
} // namespace

TEST(FxEmitterBench, ForcesBesideMemcpy)
{
	compare("gravity, resistance, random velocity", false, 4.0);
}

TEST(FxEmitterBench, CurlNoiseBesideMemcpy)
{
	ASSERT_TRUE(ryCurlNoiseGenerate());
	compare("with curl noise", true, 10.0);
	ryCurlNoiseFree();
}
