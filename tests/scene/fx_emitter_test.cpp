// The FX emitter: its random generator and draw order, emission counts and carries, the life
// times, the shapes, mesh cursors and parent links, the forces, deaths and the back-to-front
// order, and its pools.
#include "FxTestSupport.h"
#include "RyCurlNoise.h"
#include "RyFxRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace irr;

namespace
{
// Builds an emitter on its own pool of the given slot count (false asks for a private, not the
// shared, pool). EXPECT_EQ is used because gtest's ASSERT macros only work in functions returning
// void.
std::unique_ptr<CRyFxEmitter> privateEmitter(s32 slots = 1000)
{
	std::unique_ptr<CRyFxEmitter> emitter(new CRyFxEmitter());
	EXPECT_EQ(0, emitter->allocateParticles(slots, false));
	return emitter;
}

//! Emitted particles of each step, the first step at startMs.
std::vector<u32> emittedPerStep(CRyFxEmitter& emitter, u32 startMs, u32 stepMs, int steps)
{
	std::vector<u32> counts;
	for (int i = 0; i < steps; ++i)
	{
		// The step's count is the growth of emittedCount across one update, so deaths in that step
		// do not lower it; times are in milliseconds, step i at startMs + i * stepMs.
		const u32 before = emitter.getState().emittedCount;
		emitter.update(startMs + u32(i) * stepMs);
		counts.push_back(emitter.getState().emittedCount - before);
	}
	return counts;
}
} // namespace

TEST(FxRandom, IsTheSharedLinearCongruentialSequence)
{
	// Seed 0 gives a fixed sequence, which later tests replay by hand with ryFxRandomStep to
	// predict each draw.
	ryFxRandomSeed = 0;
	const s32 expected[] = { 38, 7719, 21238, 2437, 8855, 11797 };
	for (s32 value : expected)
		EXPECT_EQ(value, ryFxRandom());
	// The two ends of the mappings: the top draw 32767 maps to 1 in the unit range and draw 0 maps
	// to -0.5 in the signed one.
	EXPECT_FLOAT_EQ(1.0f, ryFxUnit(32767));
	EXPECT_FLOAT_EQ(-0.5f, ryFxSigned(0));
}

TEST(FxEmitter, EmissionCountsFollowRateCarryAndLimit)
{
	struct SCase
	{
		const char* name;
		f32 birthRate;
		u32 limit;
		u32 stepMs;
		std::vector<u32> expected;
	};
	// Count per step is birthRate times the elapsed seconds plus the carried fraction, truncated.
	// For rate 10 at 16 ms, seven intervals give 1.12 and six only 0.96, so the eighth entry is
	// the first 1. With limit 3, 10000 per second over 50 ms would be 500, but the limit caps the
	// total at 3 and later steps add none.
	const SCase cases[] = {
		// The first step only samples the emitter; 100 per second over 50 ms makes 5.
		{ "defaults at 50 ms", 100.0f, 0, 50, { 0, 5, 5 } },
		// 0.16 of a particle per step accumulates until one is whole.
		{ "rate 10 at 16 ms", 10.0f, 0, 16, { 0, 0, 0, 0, 0, 0, 0, 1, 0 } },
		{ "limit 3", 10000.0f, 3, 50, { 0, 3, 0, 0 } },
	};
	for (const SCase& c : cases)
	{
		auto emitter = privateEmitter();
		emitter->setBirthRate(c.birthRate);
		emitter->setParticleLimit(c.limit);
		// A 100 s life keeps every particle alive, so deaths cannot change what the test sees.
		emitter->setLifeTime(100.0f, 0.0f);
		EXPECT_EQ(c.expected, emittedPerStep(*emitter, 1000, c.stepMs, int(c.expected.size()))) << c.name;
	}
}

TEST(FxEmitter, LimitAgesParticlesAndResetEmittedCountLetsMoreCome)
{
	auto emitter = privateEmitter();
	emitter->setBirthRate(10000.0f);
	emitter->setParticleLimit(3);
	emitter->setLifeTime(0.1f, 0.0f);
	emitter->update(1000);
	emitter->update(1050);
	EXPECT_EQ(3u, emitter->getParticleCount());
	// Born at 1.05 s with a 0.1 s life, all three are dead by 1.2 s. The limit is checked against
	// emittedCount, not the live count, so no replacements come.
	emitter->update(1200); // all three die, none come
	EXPECT_EQ(0u, emitter->getParticleCount());
	EXPECT_EQ(3u, emitter->getState().emittedCount);
	// Zeroing emittedCount reopens the limit, and the 50 ms step again makes the capped 3.
	emitter->resetEmittedCount();
	emitter->update(1250);
	EXPECT_EQ(3u, emitter->getParticleCount());
	emitter->reset(); // empties the emitter, and the next step only samples again
	EXPECT_EQ(0u, emitter->getState().emittedCount);
	emitter->update(1300);
	EXPECT_TRUE(fxParticles(*emitter).empty());
}

TEST(FxEmitter, LifeTimesUseTheFirstDrawAndNeverGoBelowZero)
{
	auto emitter = privateEmitter(2000);
	emitter->setLifeTime(1.0f, 4.0f);
	fxPrime(*emitter, 1000);
	emitter->setBirthRate(200000.0f);
	ryFxRandomSeed = 0;
	// Draws come from seed 0, so the batch's first life time uses draw 38.
	emitter->update(1007); // 1200 particles, born at 1.007 s
	const auto particles = fxParticles(*emitter);
	ASSERT_EQ(1200u, particles.size());
	// The first draw of the batch (38) sets the first life time, in single precision.
	const f32 t = f32(1.007);
	// A life is 1 plus (draw/32767 - 0.5) times the spread 4, which runs from -1 to 3; the
	// negative part clamps to 0, so the shortest is exactly 0 and the longest is just under 3.
	EXPECT_FLOAT_EQ(t + std::max(0.0f, 1.0f + (38.0f / 32767.0f - 0.5f) * 4.0f), particles[0].death);
	f32 shortest = 100.0f, longest = 0.0f;
	for (const SFxParticleRecord& p : particles)
	{
		EXPECT_FLOAT_EQ(t, p.birth);
		shortest = std::min(shortest, p.death - p.birth);
		longest = std::max(longest, p.death - p.birth);
	}
	EXPECT_EQ(0.0f, shortest);
	EXPECT_LE(longest, 3.0f + 1e-5f);
	EXPECT_GT(longest, 2.9f);
}

TEST(FxEmitter, AParticleOfLifeTimeZeroLivesOnlyInItsOwnStep)
{
	auto emitter = privateEmitter();
	emitter->setLifeTime(0.0f, 0.0f);
	emitter->update(1000);
	emitter->update(1050);
	EXPECT_EQ(5u, emitter->getParticleCount());
	// Born at 1.050 with life 0, the particles die at 1.050. They count as alive while death >=
	// now, so they last only their own step and are gone by 1.051.
	emitter->update(1051);
	EXPECT_EQ(0u, emitter->getParticleCount());
	EXPECT_TRUE(fxParticles(*emitter).empty());
}

TEST(FxEmitter, ParticleCountIsTheParticlesNotYetDead)
{
	auto emitter = privateEmitter();
	emitter->setLifeTime(0.5f, 1.0f);
	emitter->update(1000);
	for (u32 time = 1050; time < 3000; time += 50)
	{
		emitter->update(time);
		const f32 t = f32(time / 1000.0);
		const auto particles = fxParticles(*emitter);
		const size_t alive = size_t(std::count_if(particles.begin(), particles.end(),
			[t](const SFxParticleRecord& p) { return p.death >= t; }));
		EXPECT_EQ(alive, particles.size()) << time;
		EXPECT_EQ(alive, emitter->getParticleCount()) << time;
	}
}

TEST(FxEmitter, WithoutForcesParticlesMoveInAStraightLine)
{
	auto emitter = privateEmitter();
	emitter->setResistance(0.0f, 0.0f);
	emitter->setVelocity(1.0f, 2.0f, -3.0f);
	emitter->setGeneratorSize(0.0f, 0.0f, 0.0f);
	emitter->setLifeTime(100.0f, 0.0f);
	core::matrix4 world;
	world.setTranslation(core::vector3df(5.0f, 0.0f, 0.0f));
	emitter->setTransform(world);
	fxPrime(*emitter, 1000);
	emitter->setBirthRate(1000.0f);
	// Resistance is 0 and there is no generator volume, so each particle keeps the emitter's
	// velocity exactly.
	emitter->update(1003); // 2 particles at the emitter, moved by one step of 2 ms
	emitter->setBirthRate(0.0f);
	// After the 2 ms of the birth step, the next update adds 98 ms and nine more add 900 ms, 1 s
	// in all. Each position is therefore the velocity times 1 plus the transform's x offset of 5.
	for (u32 time = 1101; time <= 2001; time += 100)
		emitter->update(time);
	const auto particles = fxParticles(*emitter);
	ASSERT_EQ(2u, particles.size());
	for (const SFxParticleRecord& p : particles)
	{
		EXPECT_NEAR(5.0f + 1.0f * 1.0f, p.x, 1e-4f);
		EXPECT_NEAR(2.0f * 1.0f, p.y, 1e-4f);
		EXPECT_NEAR(-3.0f * 1.0f, p.z, 1e-4f);
		EXPECT_FLOAT_EQ(1.0f, p.vx);
		EXPECT_FLOAT_EQ(2.0f, p.vy);
		EXPECT_FLOAT_EQ(-3.0f, p.vz);
	}
}

TEST(FxEmitter, ForcesAct)
{
	struct SCase
	{
		const char* name;
		f32 resistance, weight;
		f32 gravityY;
		f32 expectedVy; // after one step of 0.1 s from vy = 10
	};
	// Case numbers with vy = 10 and dt = 0.1. Gravity -10 gives 10 - 1 = 9. Resistance 2 over
	// weight 4 takes v * 2/4 * 0.1 = 0.5, leaving 9.5. With both, resistance acts first (9.5),
	// then gravity (8.5).
	const SCase cases[] = {
		{ "gravity", 0.0f, 1.0f, -10.0f, 9.0f },
		{ "resistance over weight", 2.0f, 4.0f, 0.0f, 9.5f },
		{ "resistance then gravity", 2.0f, 4.0f, -10.0f, 8.5f },
	};
	for (const SCase& c : cases)
	{
		auto emitter = privateEmitter();
		// Resistance stays 0 through the birth step and the forces are set only after it, so the
		// particle starts the measured step at exactly vy = 10.
		emitter->setResistance(0.0f, 0.0f);
		emitter->setGeneratorSize(0.0f, 0.0f, 0.0f);
		emitter->setVelocity(0.0f, 10.0f, 0.0f);
		emitter->setLifeTime(100.0f, 0.0f);
		fxPrime(*emitter, 1000);
		emitter->setBirthRate(1000.0f);
		emitter->update(1002);
		emitter->setBirthRate(0.0f);
		emitter->setResistance(c.resistance, 0.0f);
		emitter->setWeight(c.weight, 0.0f);
		emitter->setGravity(0.0f, c.gravityY, 0.0f);
		const f32 y0 = fxParticles(*emitter).at(0).y;
		emitter->update(1102);
		const auto p = fxParticles(*emitter).at(0);
		EXPECT_NEAR(c.expectedVy, p.vy, 1e-4f) << c.name;
		// The position advances with the already updated velocity, so the step is semi-implicit.
		EXPECT_NEAR(y0 + c.expectedVy * 0.1f, p.y, 1e-4f) << c.name;
	}
}

TEST(FxEmitter, EverySwitchCombinationAppliesItsTermsInOrder)
{
	ASSERT_TRUE(ryCurlNoiseGenerate());
	const core::vector3df gravity(0.5f, -9.8f, 0.25f);
	u32 seedAfterThreeDraws = 0;
	// The random-velocity term makes three draws per particle; the final seed after one step shows
	// whether that term ran.
	for (int i = 0; i < 3; ++i)
		ryFxRandomStep(seedAfterThreeDraws);
	for (int switches = 0; switches < 32; ++switches)
	{
		// Bits 0 to 3 switch the force terms and bit 4 switches sorting. With one particle,
		// sorting must leave the result unchanged.
		const bool random = switches & 1, curl = switches & 2, resist = switches & 4, fall = switches & 8;
		auto emitter = privateEmitter();
		emitter->setGeneratorSize(0.0f, 0.0f, 0.0f);
		emitter->setResistance(0.0f, 0.0f);
		emitter->setVelocity(3.0f, 1.0f, -2.0f);
		emitter->setLifeTime(100.0f, 0.0f);
		core::matrix4 world;
		world.setTranslation(core::vector3df(1.5f, 2.25f, -0.75f));
		emitter->setTransform(world);
		fxPrime(*emitter, 1000);
		emitter->setBirthRate(1000.0f);
		emitter->update(1002);
		emitter->setBirthRate(0.0f);
		const SFxParticleRecord before = fxParticles(*emitter).at(0);

		// The particle's start state is recorded first; only then are the terms under test
		// switched on, so the birth step is the same for all 32 cases.
		emitter->setRandomVelocity(random ? 4.0f : 0.0f);
		emitter->setCurlNoisePower(curl ? 0.5f : 0.0f);
		emitter->setCurlNoiseFrequency(0.75f);
		emitter->setResistance(resist ? 1.5f : 0.0f, 0.0f);
		emitter->setWeight(2.0f, 0.0f);
		if (fall)
			emitter->setGravity(gravity.X, gravity.Y, gravity.Z);
		emitter->setSortParticles(switches & 16);
		ryFxRandomSeed = 0;
		emitter->update(1052);
		const SFxParticleRecord after = fxParticles(*emitter).at(0);

		// The step by hand, term by term, in the same single-precision order.
		const f32 dt = f32(0.05);
		core::vector3df position(before.x, before.y, before.z), velocity(before.vx, before.vy, before.vz);
		if (random)
		{
			u32 seed = 0;
			const f32 g1 = ryFxSigned(ryFxRandomStep(seed));
			const f32 g2 = ryFxSigned(ryFxRandomStep(seed));
			const f32 g3 = ryFxSigned(ryFxRandomStep(seed));
			// The third draw goes to x and the first to z, which matches the emitter's order. The
			// comparisons below are exact EXPECT_EQ, so the order of draws and operations matters.
			velocity += core::vector3df(g3 * 0.05f * 4.0f, g2 * 0.05f * 4.0f, g1 * 0.05f * 4.0f);
		}
		if (curl)
		{
			// Curl noise is sampled at the position before it moves and scaled by the frequency.
			// It shifts the position only, by 0.04 times power times dt, and never touches the
			// velocity.
			const SRyCurlNoiseSample sample = ryCurlNoiseSample(position * 0.75f);
			position += core::vector3df(sample.X, sample.Y, sample.Z) * (0.04f * 0.5f * dt);
		}
		if (resist)
			velocity -= velocity * (1.5f / 2.0f * dt);
		if (fall)
			velocity += gravity * dt;
		position += velocity * dt;
		EXPECT_EQ(position, core::vector3df(after.x, after.y, after.z)) << switches;
		EXPECT_EQ(velocity, core::vector3df(after.vx, after.vy, after.vz)) << switches;
		// Switched off, a term draws no random numbers.
		EXPECT_EQ(random ? seedAfterThreeDraws : 0u, ryFxRandomSeed) << switches;
	}
	ryCurlNoiseFree();
}

TEST(FxEmitter, BoxAndSphereUseTheirDrawsInOrder)
{
	for (s32 nozzle : { ERY_FX_NOZZLE_BOX, ERY_FX_NOZZLE_SPHERE })
	{
		auto emitter = privateEmitter();
		emitter->setNozzle(nozzle);
		emitter->setGeneratorSize(2.0f, 4.0f, 6.0f);
		emitter->setResistance(0.0f, 0.0f);
		emitter->setVibration(3.0f, 0.0f);
		emitter->setLifeTime(100.0f, 0.0f);
		fxPrime(*emitter, 1000);
		emitter->setBirthRate(1000.0f);
		ryFxRandomSeed = 0;
		emitter->update(1002);
		// Draws: life 38, then the point's, then the vibration direction's three.
		u32 seed = 0;
		// Skips the life-time draw, which comes first for each particle.
		ryFxRandomStep(seed);
		const f32 x = ryFxSigned(ryFxRandomStep(seed));
		const f32 y = ryFxSigned(ryFxRandomStep(seed));
		const f32 z = ryFxSigned(ryFxRandomStep(seed));
		// A box point is each signed draw times the matching generator size, so it stays within
		// half the size on each axis.
		core::vector3df expected(x * 2.0f, y * 4.0f, z * 6.0f);
		if (nozzle == ERY_FX_NOZZLE_SPHERE)
		{
			// The sphere makes one more draw for the radius and scales the normalised direction by
			// it, then by the sizes.
			const f32 r = f32(ryFxRandomStep(seed)) * 1.5259255e-05f;
			const core::vector3df q = core::vector3df(x, y, z).normalize();
			expected.set(q.X * r * 2.0f, q.Y * r * 4.0f, q.Z * r * 6.0f);
		}
		core::vector3df d;
		d.X = ryFxSigned(ryFxRandomStep(seed));
		d.Y = ryFxSigned(ryFxRandomStep(seed));
		d.Z = ryFxSigned(ryFxRandomStep(seed));
		// Vibration 3 gives a velocity of length 3 along these three further draws.
		d.normalize();
		const auto p = fxParticles(*emitter).at(0);
		// The position moved by the 1 ms step at its velocity; the approximate normalisation is
		// good to about 12 bits.
		EXPECT_NEAR(expected.X + d.X * 3.0f * 0.001f, p.x, 2e-3f) << nozzle;
		EXPECT_NEAR(expected.Y + d.Y * 3.0f * 0.001f, p.y, 2e-3f) << nozzle;
		EXPECT_NEAR(expected.Z + d.Z * 3.0f * 0.001f, p.z, 2e-3f) << nozzle;
		EXPECT_NEAR(d.X * 3.0f, p.vx, 3e-3f) << nozzle;
		EXPECT_NEAR(d.Y * 3.0f, p.vy, 3e-3f) << nozzle;
		EXPECT_NEAR(d.Z * 3.0f, p.vz, 3e-3f) << nozzle;
	}
}

TEST(FxEmitter, ExplosionPushesAwayFromTheCentre)
{
	auto emitter = privateEmitter();
	emitter->setNozzle(ERY_FX_NOZZLE_SPHERE);
	emitter->setResistance(0.0f, 0.0f);
	emitter->setExplosion(2.0f);
	emitter->setLifeTime(100.0f, 0.0f);
	fxPrime(*emitter, 1000);
	emitter->setBirthRate(100000.0f);
	ryFxRandomSeed = 0;
	emitter->update(1002);
	const auto particles = fxParticles(*emitter);
	ASSERT_EQ(100u, particles.size());
	for (const SFxParticleRecord& p : particles)
	{
		const core::vector3df v(p.vx, p.vy, p.vz);
		// Explosion 2 sets each velocity to length 2 along the particle's offset from the centre.
		// The positive dot product checks the push points outward.
		EXPECT_NEAR(2.0f, v.getLength(), 2e-3f);
		EXPECT_GT(v.dotProduct(core::vector3df(p.x, p.y, p.z)), 0.0f);
		EXPECT_LE(core::vector3df(p.x, p.y, p.z).getLength(), 0.5f + 0.01f);
	}
}

TEST(FxEmitter, ABatchIsSpreadAlongTheEmittersMotion)
{
	auto emitter = privateEmitter();
	emitter->setGeneratorSize(0.0f, 0.0f, 0.0f);
	emitter->setResistance(0.0f, 0.0f);
	emitter->setLifeTime(100.0f, 0.0f);
	fxPrime(*emitter, 1000); // at the origin
	core::matrix4 world;
	world.setTranslation(core::vector3df(10.0f, 0.0f, 0.0f));
	emitter->setTransform(world);
	emitter->setBirthRate(40.0f);
	// The emitter jumps 10 along x between samples. The four particles are placed between the old
	// and new poses rather than all at the new one.
	emitter->update(1101); // 4 particles; the emitter moved 10 in 100 ms
	const auto particles = fxParticles(*emitter);
	ASSERT_EQ(4u, particles.size());
	for (size_t i = 0; i < 4; ++i)
	{
		// From the previous pose towards the current one; the velocity inherited goes from this
		// step's emitter velocity (10 over the 101 ms since it was sampled) towards the previous
		// step's (0).
		const f32 f = f32(i) / 4.0f;
		const f32 now = 10.0f * 1000.0f / 101.0f;
		const f32 velocity = now + f * (0.0f - now);
		EXPECT_NEAR(velocity, particles[i].vx, 1e-3f) << i;
		// Example for i = 2: f = 0.5, velocity is about 99.0 * 0.5 = 49.5, and x = 5 + 49.5 * 0.1
		// = 9.95.
		EXPECT_NEAR(f * 10.0f + velocity * 0.1f, particles[i].x, 1e-3f) << i;
	}
}

TEST(FxEmitter, VertexNozzlesWalkTheMeshBuffersAndWrap)
{
	// The buffers hold 3, 0 and 2 vertices, 5 in all, so seven particles wrap back to the first
	// two vertices.
	scene::SMesh* mesh = fxMesh({ fxBuffer({ { 0, 0, 1 }, { 0, 0, 2 }, { 0, 0, 3 } }), fxBuffer({}),
		fxBuffer({ { 1, 0, 0 }, { 2, 0, 0 } }) });
	for (s32 nozzle : { ERY_FX_NOZZLE_VERTICES, ERY_FX_NOZZLE_VERTEX_NORMALS })
	{
		auto emitter = privateEmitter();
		emitter->setNozzle(nozzle);
		emitter->setSourceMesh(mesh);
		emitter->setResistance(0.0f, 0.0f);
		emitter->setExplosion(1.0f);
		emitter->setLifeTime(100.0f, 0.0f);
		fxPrime(*emitter, 1000);
		emitter->setBirthRate(7000.0f);
		emitter->update(1002);
		const auto particles = fxParticles(*emitter);
		ASSERT_EQ(7u, particles.size());
		// The empty buffer between the two is passed over.
		const f32 expected[7][3] = { { 0, 0, 1 }, { 0, 0, 2 }, { 0, 0, 3 }, { 1, 0, 0 }, { 2, 0, 0 }, { 0, 0, 1 },
			{ 0, 0, 2 } };
		for (size_t i = 0; i < 7; ++i)
		{
			// Explosion along the position's direction (nozzle 2) or the normal +y (nozzle 3).
			const core::vector3df e = nozzle == ERY_FX_NOZZLE_VERTICES ?
				core::vector3df(expected[i][0], expected[i][1], expected[i][2]).normalize() :
				core::vector3df(0, 1, 0);
			// Explosion 1 over the 1 ms step adds 0.001 along the push direction.
			EXPECT_NEAR(expected[i][0] + e.X * 0.001f, particles[i].x, 1e-5f) << nozzle << " " << i;
			EXPECT_NEAR(expected[i][1] + e.Y * 0.001f, particles[i].y, 1e-5f) << nozzle << " " << i;
			EXPECT_NEAR(expected[i][2] + e.Z * 0.001f, particles[i].z, 1e-5f) << nozzle << " " << i;
		}
		// The cursor ends at buffer 0, vertex 2, just past the last vertex used, so the next step
		// continues from there.
		EXPECT_EQ(0u, emitter->getState().sourceBuffer);
		EXPECT_EQ(2u, emitter->getState().sourceVertex);
	}
	mesh->drop();
}

TEST(FxEmitter, SurfaceNozzlePlacesParticlesOnTriangles)
{
	// The fourth corner is never indexed. A particle placed near (50, 50, 50) would fail the
	// bounds checks below.
	const core::vector3df corners[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 50, 50, 50 } };
	// 16- and 32-bit indices: read as 16-bit, the 32-bit triangle (0, 1, 2) would be (0, 0, 1),
	// which lies on the x axis.
	scene::SMesh* meshes[] = { fxMesh({ fxBuffer({ corners[0], corners[1], corners[2], corners[3] }, { 0, 1, 2 }) }),
		fxMesh({ fxBuffer32({ corners[0], corners[1], corners[2], corners[3] }, { 0, 1, 2 }) }) };
	for (scene::SMesh* mesh : meshes)
	{
		auto emitter = privateEmitter();
		emitter->setNozzle(ERY_FX_NOZZLE_SURFACE);
		emitter->setSourceMesh(mesh);
		emitter->setResistance(0.0f, 0.0f);
		emitter->setLifeTime(100.0f, 0.0f);
		fxPrime(*emitter, 1000);
		emitter->setBirthRate(200000.0f);
		emitter->update(1002);
		const auto particles = fxParticles(*emitter);
		ASSERT_EQ(200u, particles.size());
		int offAxis = 0;
		for (const SFxParticleRecord& p : particles)
		{
			EXPECT_GE(p.x, -1e-5f);
			EXPECT_GE(p.y, -1e-5f);
			// The barycentric bounds x, y >= 0 and x + y <= 1, with z = 0, hold only inside the
			// indexed triangle.
			EXPECT_LE(p.x + p.y, 1.0f + 1e-5f);
			EXPECT_EQ(0.0f, p.z);
			offAxis += p.y > 0.01f ? 1 : 0;
		}
		// More than half the 200 particles are off the x axis, which rules out reading 32-bit
		// indices with the wrong width.
		EXPECT_GT(offAxis, 100);
		mesh->drop();
	}
}

TEST(FxEmitter, ParentNozzlesEmitFromTheParentsParticles)
{
	auto parent = privateEmitter();
	parent->setResistance(0.0f, 0.0f);
	parent->setGeneratorSize(4.0f, 4.0f, 4.0f);
	parent->setLifeTime(0.0f, 0.0f);
	parent->update(1000);
	// Life 0 particles are alive for one step and die in the next, adding 5 deaths to the parent's
	// died list.
	parent->update(1050); // 5 particles that die at the next step
	const auto parents = fxParticles(*parent);
	ASSERT_EQ(5u, parents.size());
	parent->setBirthRate(0.0f);
	parent->update(1060);
	ASSERT_EQ(0u, parent->getParticleCount());

	struct SCase
	{
		f32 birthRate;
		u32 expected;
	};
	// Per 30 deaths: rate 30 makes one child per death, rate 10 makes 5 / 3 truncated = 1.
	for (const SCase& c : { SCase{ 30.0f, 5 }, SCase{ 10.0f, 1 } })
	{
		auto child = privateEmitter();
		child->setNozzle(ERY_FX_NOZZLE_PARENT_DEATHS);
		child->setParentEmitter(parent.get());
		child->setBirthRate(c.birthRate);
		child->setResistance(0.0f, 0.0f);
		child->setLifeTime(100.0f, 0.0f);
		// The child emits from the parent's died list. Its count is deaths times birthRate / 30,
		// truncated, with no fraction carried: 5 * 10 / 30 = 1.67 gives 1.
		child->update(2000);
		child->update(2000); // no time passes: the children stay where they were made
		const auto children = fxParticles(*child);
		ASSERT_EQ(c.expected, children.size());
		// The died list is the reverse of the order of death; children start at its head.
		for (size_t i = 0; i < children.size(); ++i)
		{
			const SFxParticleRecord& source = parents[parents.size() - 1 - i];
			EXPECT_FLOAT_EQ(source.x, children[i].x) << i;
			EXPECT_FLOAT_EQ(source.y, children[i].y) << i;
			EXPECT_FLOAT_EQ(source.z, children[i].z) << i;
		}
		// The truncated fraction is dropped rather than carried, so a later step cannot add an
		// extra child.
		EXPECT_EQ(0.0f, child->getState().birthCarry);
	}

	// Nozzle 5 walks the live particles, starting after the cursor and wrapping.
	auto live = privateEmitter();
	live->setResistance(0.0f, 0.0f);
	live->setLifeTime(100.0f, 0.0f);
	live->setBirthRate(3000.0f);
	live->update(3000);
	live->update(3001); // 3 live particles
	live->setBirthRate(0.0f);
	live->update(3002);
	const auto sources = fxParticles(*live);
	ASSERT_EQ(3u, sources.size());
	auto child = privateEmitter();
	child->setNozzle(ERY_FX_NOZZLE_PARENT_PARTICLES);
	child->setParentEmitter(live.get());
	child->setResistance(0.0f, 0.0f);
	child->setLifeTime(100.0f, 0.0f);
	child->update(4000);
	child->setBirthRate(4000.0f);
	child->update(4001);
	const auto children = fxParticles(*child);
	ASSERT_EQ(4u, children.size());
	// With the cursor starting after source 0, the walk takes 1, 2, 0 and then wraps to 1, leaving
	// the cursor on 1.
	const size_t order[4] = { 1, 2, 0, 1 };
	for (size_t i = 0; i < 4; ++i)
		EXPECT_NEAR(sources[order[i]].x, children[i].x, 1e-5f) << i;
	EXPECT_EQ(1u, child->getState().parentCursorIndex);
}

TEST(FxEmitter, SortingKeepsTheFarthestFirst)
{
	auto emitter = privateEmitter(5000);
	emitter->setSortParticles(true);
	emitter->setGeneratorSize(20.0f, 20.0f, 20.0f);
	emitter->setRandomVelocity(50.0f);
	emitter->setLifeTime(10.0f, 5.0f);
	emitter->setCameraPosition(3.0f, -2.0f, 1.0f);
	emitter->setBirthRate(20000.0f);
	emitter->update(1000);
	for (u32 time = 1016; time < 1200; time += 16)
	{
		emitter->update(time);
		const auto particles = fxParticles(*emitter);
		ASSERT_GE(particles.size(), 2u);
		f32 previous = 1e30f;
		for (const SFxParticleRecord& p : particles)
		{
			// The key is the squared distance to the camera at (3, -2, 1), summed in the same
			// grouping. It must not rise along the list; the 1e-6 relative slack covers rounding.
			const f32 key = ((p.x - 3.0f) * (p.x - 3.0f) + (p.y + 2.0f) * (p.y + 2.0f)) + (p.z - 1.0f) * (p.z - 1.0f);
			EXPECT_LE(key, previous * (1.0f + 1e-6f));
			previous = key;
		}
	}
}

TEST(FxEmitter, PoolsAreTakenOnceAndSharedByReference)
{
	EXPECT_EQ(0u, ryFxSharedParticlePoolUsers());
	{
		CRyFxEmitter a, b;
		// A negative count is refused and does not register a user.
		EXPECT_EQ(-1, a.allocateParticles(-1, true));
		EXPECT_EQ(0u, ryFxSharedParticlePoolUsers());
		EXPECT_EQ(0, a.allocateParticles(0, true));
		EXPECT_EQ(0, b.allocateParticles(0, true));
		EXPECT_EQ(2u, ryFxSharedParticlePoolUsers());
		// A second pool is refused, so the shared pool is not taken twice.
		EXPECT_EQ(-1, a.allocateParticles(0, true));
		EXPECT_EQ(-1, a.allocateParticles(10, false));
		EXPECT_EQ(2u, ryFxSharedParticlePoolUsers());
		// Registering a user does not take any slots; the shared pool is still fully free.
		EXPECT_EQ(u32(RY_FX_SHARED_POOL_SLOTS), a.getState().pool->freeCount);
		a.update(1000);
		a.update(1100);
		// At the default 100 per second over 100 ms, a's step takes 10 slots. b sees them gone
		// because both use the same pool.
		EXPECT_EQ(u32(RY_FX_SHARED_POOL_SLOTS) - 10, b.getState().pool->freeCount);
	}
	// Leaving the scope destroys a and b, which releases both references to the shared pool.
	EXPECT_EQ(0u, ryFxSharedParticlePoolUsers());

	CRyFxEmitter small;
	EXPECT_EQ(0, small.allocateParticles(0, false));
	// A private pool asked for 0 slots is given 0x10000.
	EXPECT_EQ(0x10000u, small.getState().pool->slotCount);
	SRyParticlePool pool;
	EXPECT_EQ(-1, pool.init(-1));
	EXPECT_EQ(0, pool.init(3));
	// init on a pool that already has slots returns 0 and keeps the first size.
	EXPECT_EQ(0, pool.init(5)); // already allocated: unchanged
	EXPECT_EQ(3u, pool.slotCount);
	// Slots are 64-byte aligned, and take hands them out in order from slot 0.
	EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pool.slots) % 64);
	EXPECT_EQ(&pool.slots[0], pool.take());
	EXPECT_EQ(&pool.slots[1], pool.take());
}

TEST(FxEmitter, AddedParticlesAndCopiesFollowTheList)
{
	auto emitter = privateEmitter(3);
	emitter->addParticle(1, 2, 3, 500, 0xFFFFFFFFu);
	emitter->addParticle(4, 5, 6, 0, 1000);
	emitter->addParticle(7, 8, 9, 0, 1000);
	emitter->addParticle(9, 9, 9, 0, 1000); // the pool is empty: nothing happens
	// Added particles do not raise getParticleCount before an update, though copyParticles already
	// sees them.
	EXPECT_EQ(0u, emitter->getParticleCount());
	f32 out[4 * 9];
	// Each particle takes 9 floats, at most 4 particles are copied, and the last argument is how
	// many particles to skip from the head.
	EXPECT_EQ(3u, emitter->copyParticles(out, 4, 0));
	// Times are given in milliseconds and copied in seconds: 500 becomes 0.5, and 0xFFFFFFFF
	// becomes 4294967.295.
	EXPECT_FLOAT_EQ(0.5f, out[3]);
	EXPECT_FLOAT_EQ(f32(4294967.295), out[4]);
	EXPECT_EQ(0.0f, out[5]);
	// Float 18 is the third particle's x, so copies follow the order in which particles were
	// added.
	EXPECT_EQ(7.0f, out[18]);
	EXPECT_EQ(1u, emitter->copyParticles(out, 4, 2));
	EXPECT_EQ(7.0f, out[0]);
	// Skipping all 3 copies nothing, and a maximum of 2 stops at 2.
	EXPECT_EQ(0u, emitter->copyParticles(out, 4, 3));
	EXPECT_EQ(2u, emitter->copyParticles(out, 2, 0));

	// Clearing only what a shared pool holds keeps a private pool's particles.
	emitter->clearParticles(true);
	EXPECT_EQ(3u, fxParticles(*emitter).size());
	emitter->clearParticles(false);
	EXPECT_TRUE(fxParticles(*emitter).empty());
	// Clearing everything returns all 3 slots to the private pool.
	EXPECT_EQ(3u, emitter->getState().pool->freeCount);
}
