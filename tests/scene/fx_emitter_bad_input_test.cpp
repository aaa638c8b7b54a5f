// Inputs that must not crash an emitter or give it non-finite particles: time running
// backwards, counts beyond any pool, weightless particles under resistance, broken or empty
// source meshes and a second pool. Built with AddressSanitizer and UBSan as well.
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace irr;

namespace
{
struct SBadInput
{
	const char* name;
	//! Sets the emitter up (its private pool has 1000 slots) and runs its steps.
	std::function<void(CRyFxEmitter&)> run;
	//! Particles emitted in all.
	u32 emitted;
};

void steps(CRyFxEmitter& emitter, std::initializer_list<u32> times)
{
	for (u32 t : times)
		emitter.update(t);
}

//! Runs the steps with a mesh nozzle over the mesh, which the emitter holds meanwhile.
std::function<void(CRyFxEmitter&)> fromMesh(s32 nozzle, std::function<scene::SMesh*()> makeMesh)
{
	return [nozzle, makeMesh](CRyFxEmitter& e) {
		scene::SMesh* mesh = makeMesh();
		e.setNozzle(nozzle);
		e.setSourceMesh(mesh);
		mesh->drop(); // the emitter's reference keeps it
		e.setBirthRate(1000.0f);
		steps(e, { 1000, 1100, 1200 });
		e.setSourceMesh(nullptr);
	};
}
} // namespace

TEST(FxEmitterBadInput, NoCrashAndNoNonFiniteValue)
{
	const f32 inf = std::numeric_limits<f32>::infinity();
	const f32 nan = std::numeric_limits<f32>::quiet_NaN();
	const SBadInput cases[] = {
		// Going back in time lets no time pass: no burst of nearly fifty days of particles.
		{ "time runs backwards", [](CRyFxEmitter& e) { e.setBirthRate(1000.0f); steps(e, { 10000, 10010, 5000, 5000 }); },
			10 },
		// Far more than the pool holds: bounded by the free slots before the conversion.
		{ "rate beyond every pool", [](CRyFxEmitter& e) { e.setBirthRate(1e30f); steps(e, { 1000, 1100 }); }, 1000 },
		{ "infinite rate", [inf](CRyFxEmitter& e) { e.setBirthRate(inf); steps(e, { 1000, 1100 }); }, 0 },
		{ "rate not a number", [nan](CRyFxEmitter& e) { e.setBirthRate(nan); steps(e, { 1000, 1100 }); }, 0 },
		{ "negative rate", [](CRyFxEmitter& e) { e.setBirthRate(-500.0f); steps(e, { 1000, 1100, 1200 }); }, 0 },
		{ "a long pause", [](CRyFxEmitter& e) { e.setBirthRate(10.0f); steps(e, { 1000, 0xFFFFFFF0u }); }, 1000 },
		{ "weight 0 under resistance",
			[](CRyFxEmitter& e) {
				e.setWeight(0.0f, 0.0f);
				e.setResistance(3.0f, 0.0f);
				e.setGravity(0.0f, -9.8f, 0.0f);
				e.setExplosion(5.0f);
				e.setCurlNoisePower(1.0f);
				steps(e, { 1000, 1050, 1100, 1150 });
			},
			15 },
		{ "negative resistance at weight 0",
			[](CRyFxEmitter& e) {
				e.setWeight(0.0f, 0.0f);
				e.setResistance(-3.0f, 0.0f);
				steps(e, { 1000, 1050, 1100 });
			},
			10 },
		{ "generator size 0 with explosion",
			[](CRyFxEmitter& e) {
				e.setGeneratorSize(0.0f, 0.0f, 0.0f);
				e.setExplosion(1.0f);
				e.setNozzle(ERY_FX_NOZZLE_SPHERE);
				steps(e, { 1000, 1050 });
			},
			5 },
		{ "32-bit indices",
			fromMesh(ERY_FX_NOZZLE_SURFACE,
				[] { return fxMesh({ fxBuffer32({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { 0, 1, 2, 2, 1, 0 }) }); }),
			200 },
		{ "indices beyond the vertices",
			fromMesh(ERY_FX_NOZZLE_SURFACE,
				[] {
					return fxMesh({ fxBuffer({ { 0, 0, 0 }, { 1, 0, 0 } }, { 0, 1, 7 }),
						fxBuffer32({ { 0, 0, 0 } }, { 0, 70000, 0 }) });
				}),
			0 },
		{ "fewer than three indices",
			fromMesh(ERY_FX_NOZZLE_SURFACE, [] { return fxMesh({ fxBuffer({ { 0, 0, 0 }, { 1, 0, 0 } }, { 0, 1 }) }); }), 0 },
		{ "surface of a mesh without buffers", fromMesh(ERY_FX_NOZZLE_SURFACE, [] { return fxMesh({}); }), 0 },
		{ "vertices of empty buffers", fromMesh(ERY_FX_NOZZLE_VERTICES, [] { return fxMesh({ fxBuffer({}), fxBuffer({}) }); }),
			0 },
		{ "normals of a mesh without buffers", fromMesh(ERY_FX_NOZZLE_VERTEX_NORMALS, [] { return fxMesh({}); }), 0 },
		{ "vertices at the origin",
			fromMesh(ERY_FX_NOZZLE_VERTICES, [] { return fxMesh({ fxBuffer({ { 0, 0, 0 } }) }); }), 200 },
		{ "mesh nozzle without mesh", [](CRyFxEmitter& e) { e.setNozzle(ERY_FX_NOZZLE_SURFACE); steps(e, { 1000, 1100 }); }, 0 },
		{ "unknown nozzle", [](CRyFxEmitter& e) { e.setNozzle(99); steps(e, { 1000, 1100 }); }, 0 },
		{ "parent nozzle without parent",
			[](CRyFxEmitter& e) { e.setNozzle(ERY_FX_NOZZLE_PARENT_PARTICLES); steps(e, { 1000, 1100 }); }, 0 },
		{ "second pool",
			[](CRyFxEmitter& e) {
				EXPECT_EQ(-1, e.allocateParticles(5, false));
				EXPECT_EQ(-1, e.allocateParticles(0, true));
				EXPECT_EQ(0u, ryFxSharedParticlePoolUsers());
				EXPECT_EQ(1000u, e.getState().pool->slotCount);
				steps(e, { 1000, 1050 });
			},
			5 },
	};
	for (const SBadInput& c : cases)
	{
		CRyFxEmitter emitter;
		ASSERT_EQ(0, emitter.allocateParticles(1000, false));
		emitter.setLifeTime(1000.0f, 0.0f);
		c.run(emitter);
		EXPECT_EQ(c.emitted, emitter.getState().emittedCount) << c.name;
		for (const SFxParticleRecord& p : fxParticles(emitter))
			ASSERT_TRUE(p.finite()) << c.name;
	}
}

TEST(FxEmitterBadInput, ChildrenOfAnEmptiedOrGoneParentReadNothingStale)
{
	auto parent = std::make_unique<CRyFxEmitter>();
	ASSERT_EQ(0, parent->allocateParticles(100, false));
	parent->setLifeTime(0.0f, 0.0f);
	CRyFxEmitter child;
	ASSERT_EQ(0, child.allocateParticles(100, false));
	child.setNozzle(ERY_FX_NOZZLE_PARENT_DEATHS);
	child.setParentEmitter(parent.get());
	child.setBirthRate(30.0f);
	child.setLifeTime(1000.0f, 0.0f);
	steps(*parent, { 1000, 1100, 1101 }); // 10 made, then they die
	steps(child, { 1000, 1101 });
	EXPECT_EQ(10u, child.getParticleCount());
	parent->clearParticles(false); // the died list goes back to the pool
	steps(child, { 1102 });
	EXPECT_EQ(10u, child.getParticleCount());
	// Nozzle 5 over an empty parent: particles at the origin, at rest.
	child.setNozzle(ERY_FX_NOZZLE_PARENT_PARTICLES);
	child.setBirthRate(1000.0f);
	steps(child, { 1112 });
	child.setParentEmitter(nullptr);
	parent.reset();
	steps(child, { 1200 });
	const auto particles = fxParticles(child);
	ASSERT_EQ(20u, particles.size());
	EXPECT_EQ(0.0f, particles.back().x);
}
