/*
 * Runs the CPU particle emitter. The setters fill one SRyFxEmitterState, and allocateParticles
 * attaches a private or shared pool. Each update hands the previous step's died list back to the
 * pool, estimates the emitter's velocity from its translation, spawns new particles, and takes the
 * live count from updateParticles. Live particles form a circular list reached through tail. A
 * child emitter holds its parent's state and spawns from the parent's live or died particles
 * through a cursor. Other nozzles spawn from a box, a sphere, or the vertices or surface of a held
 * mesh.
 */
#include "CRyFxEmitter.h"

#include "RyFxRandom.h"
#include "RyFxVector.h"
#include "RyLog.h"

#include <IMesh.h>
#include <IMeshBuffer.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace irr;

u32 ryFxRandomSeed = 0;

namespace
{
//! Private pool size when none is given.
const s32 DefaultPrivateSlots = 0x10000;

// Divides in double, so a large millisecond count is rounded only once, at the final narrowing.
f32 seconds(u32 ms)
{
	return f32(double(ms) / 1000.0);
}

//! A particle count from a real number, bounded before it is converted so that no value (huge,
//! negative, not finite) overflows the conversion.
u32 boundedCount(f32 count, u32 bound)
{
	// The negated test also catches NaN. Example: 0.7 gives 0, and 1e12 with bound 500 gives 500.
	if (!(count >= 1.0f))
		return 0;
	if (count >= f32(bound))
		return bound;
	return u32(count);
}
} // namespace

CRyFxEmitter::CRyFxEmitter() : State(new SRyFxEmitterState())
{
	// EM4CONST_NOTHING leaves the matrix unset. It stays all zero until the first shape spawn
	// copies worldMatrix into it.
	std::memset(State->previousWorldMatrix.pointer(), 0, 16 * sizeof(f32));
}

CRyFxEmitter::~CRyFxEmitter()
{
	// A shared pool is never deleted: this emitter's particles go back to it and its reference is
	// released. A private pool is deleted whole, particles and all.
	if (State->pool)
	{
		if (State->sharedPool)
		{
			clearParticles(true);
			ryFxReleaseSharedParticlePool();
		}
		else
			delete State->pool;
	}
	if (State->sourceMesh)
		State->sourceMesh->drop();
	delete State;
}

void CRyFxEmitter::setBirthRate(f32 rate) { State->birthRate = rate; }
void CRyFxEmitter::setGeneratorSize(f32 x, f32 y, f32 z)
{
	State->generatorSize[0] = x;
	State->generatorSize[1] = y;
	State->generatorSize[2] = z;
}
void CRyFxEmitter::setParticleLimit(u32 limit) { State->particleLimit = limit; }
void CRyFxEmitter::setWeight(f32 value, f32 range)
{
	State->weight = value;
	State->weightRange = range;
}
void CRyFxEmitter::setParticleSize(f32 value, f32 range)
{
	State->particleSize = value;
	State->particleSizeRange = range;
}
void CRyFxEmitter::setResistance(f32 value, f32 range)
{
	State->resistance = value;
	State->resistanceRange = range;
}
void CRyFxEmitter::setLifeTime(f32 seconds, f32 range)
{
	State->lifeTime = seconds;
	State->lifeTimeRange = range;
}
// w is 0 for directions such as velocity and gravity; the camera position below takes 1 as a
// point.
void CRyFxEmitter::setVelocity(f32 x, f32 y, f32 z) { State->velocity = { x, y, z, 0.0f }; }
void CRyFxEmitter::setExplosion(f32 speed) { State->explosion = speed; }
void CRyFxEmitter::setVibration(f32 value, f32 range)
{
	State->vibration = value;
	State->vibrationRange = range;
}
void CRyFxEmitter::setGravity(f32 x, f32 y, f32 z) { State->gravity = { x, y, z, 0.0f }; }
void CRyFxEmitter::setExtraVector(f32 x, f32 y, f32 z)
{
	State->extraVector[0] = x;
	State->extraVector[1] = y;
	State->extraVector[2] = z;
}
void CRyFxEmitter::setExtraFactor(f32 factor) { State->extraFactor = factor; }
void CRyFxEmitter::setParentMotion(f32 share) { State->parentMotion = share; }
void CRyFxEmitter::setVelocityJitter(f32 jitter) { State->velocityJitter = jitter; }
void CRyFxEmitter::setRandomVelocity(f32 amount) { State->randomVelocity = amount; }
void CRyFxEmitter::setCurlNoisePower(f32 power) { State->curlNoisePower = power; }
void CRyFxEmitter::setCurlNoiseFrequency(f32 frequency) { State->curlNoiseFrequency = frequency; }
void CRyFxEmitter::setTransform(const core::matrix4& world) { State->worldMatrix = world; }
void CRyFxEmitter::setCameraPosition(f32 x, f32 y, f32 z) { State->cameraPosition = { x, y, z, 1.0f }; }
void CRyFxEmitter::setSortParticles(bool sort) { State->sortParticles = sort; }
void CRyFxEmitter::setNozzle(s32 nozzle) { State->nozzle = nozzle; }

// Grabs before dropping, so setting the same mesh again does not free it. The vertex cursor
// restarts at the first buffer.
void CRyFxEmitter::setSourceMesh(scene::IMesh* mesh)
{
	if (mesh)
		mesh->grab();
	if (State->sourceMesh)
		State->sourceMesh->drop();
	State->sourceMesh = mesh;
	State->sourceBuffer = 0;
	State->sourceVertex = 0;
}

void CRyFxEmitter::setParentEmitter(IRyFxEmitter* parent)
{
	// Only the parent's state is kept, and the cursor into its particles restarts.
	State->parent = parent ? static_cast<CRyFxEmitter*>(parent)->State : nullptr;
	State->parentCursor = nullptr;
	State->parentCursorIndex = 0;
}

u32 CRyFxEmitter::getParticleCount() { return State->liveCount; }

void CRyFxEmitter::reset()
{
	// Releases the died and live particles and also re-arms particleLimit; resetEmittedCount only
	// re-arms the limit and keeps the particles.
	clearParticles(false);
	State->emittedCount = 0;
}

void CRyFxEmitter::resetEmittedCount() { State->emittedCount = 0; }

s32 CRyFxEmitter::allocateParticles(s32 count, bool shared)
{
	if (count < 0)
		return -1;
	if (Allocated)
	{
		// A second pool would take another reference of the shared one that nothing gives back.
		ryEngineLog(RY_LOG_WARN, "CRyFxEmitter::allocateParticles: the emitter already has its particles");
		return -1;
	}
	Allocated = true;
	State->sharedPool = shared;
	if (shared)
		State->pool = ryFxAcquireSharedParticlePool();
	else
	{
		State->pool = new SRyParticlePool();
		// init reports failure with a nonzero result.
		if (State->pool->init(count == 0 ? DefaultPrivateSlots : count) != 0)
		{
			// No memory: the pool stays empty, so the emitter emits nothing.
			ryEngineLog(RY_LOG_WARN, "CRyFxEmitter::allocateParticles: no memory for %d particles", count);
		}
	}
	State->tail = nullptr;
	State->liveCount = 0;
	return 0;
}

void CRyFxEmitter::releaseDied()
{
	// The list is detached before it is walked. The cursor into the parent's lists is dropped as
	// well.
	SRyParticle* p = State->died;
	State->died = nullptr;
	State->parentCursor = nullptr;
	while (p)
	{
		SRyParticle* next = p->next;
		State->pool->release(p);
		p = next;
	}
}

void CRyFxEmitter::clearParticles(bool onlyShared)
{
	if (!State->pool)
		return;
	releaseDied();
	// A private pool under onlyShared keeps its live particles and its timing state; only the died
	// list was returned.
	if (onlyShared && !State->sharedPool)
		return;
	if (State->tail)
	{
		// tail->next is the head. Cutting the ring at tail leaves a null-terminated list to walk.
		SRyParticle* p = State->tail->next;
		State->tail->next = nullptr;
		while (p)
		{
			SRyParticle* next = p->next;
			State->pool->release(p);
			p = next;
		}
		State->tail = nullptr;
	}
	State->liveCount = 0;
	State->birthCarry = 0.0f;
	// lastTimeMs of 0 makes the next update a first step again.
	State->lastTimeMs = 0;
	State->parentCursor = nullptr;
}

u32 CRyFxEmitter::copyParticles(f32* out, u32 maxCount, u32 first) const
{
	SRyParticle* tail = State->tail;
	if (!tail || maxCount == 0)
		return 0;
	SRyParticle* p = tail->next;
	// Example with three particles: first 2 stops on the tail and writes one record, while first 3
	// reaches the tail during the skip and returns 0.
	for (u32 i = 0; i < first; ++i)
	{
		if (p == tail)
			return 0;
		p = p->next;
	}
	u32 written = 0;
	while (written < maxCount)
	{
		// out must hold at least maxCount times nine floats.
		f32* r = out + size_t(written) * 9;
		r[0] = p->position.X;
		r[1] = p->position.Y;
		r[2] = p->position.Z;
		r[3] = p->birthTime;
		r[4] = p->deathTime;
		r[5] = 0.0f;
		r[6] = p->velocity.X;
		r[7] = p->velocity.Y;
		r[8] = p->velocity.Z;
		++written;
		// Stops at the tail, so the ring is never walked twice.
		if (p == tail)
			break;
		p = p->next;
	}
	return written;
}

namespace
{
// Inserting after the tail and then making p the tail puts p at the end of the ring. A lone
// particle points to itself.
void append(SRyFxEmitterState& s, SRyParticle* p)
{
	if (s.tail)
	{
		p->next = s.tail->next;
		s.tail->next = p;
	}
	else
		p->next = p;
	s.tail = p;
}
} // namespace

void CRyFxEmitter::addParticle(f32 x, f32 y, f32 z, u32 birthMs, u32 deathMs)
{
	if (!State->pool)
		return;
	// take gives null when no slot is free, and the particle is dropped.
	SRyParticle* p = State->pool->take();
	if (!p)
		return;
	p->position = { x, y, z, 1.0f };
	p->velocity = { 0.0f, 0.0f, 0.0f, 0.0f };
	p->sortKey = 0.0f;
	p->birthTime = seconds(birthMs);
	p->deathTime = seconds(deathMs);
	append(*State, p);
}

void CRyFxEmitter::update(u32 timeMs)
{
	SRyFxEmitterState& s = *State;
	if (s.pool)
		releaseDied();
	// An update at time 0 also leaves lastTimeMs at 0, so the following step is again a first
	// step.
	const u32 last = s.lastTimeMs;
	s.lastTimeMs = timeMs;
	const f32* m = s.worldMatrix.pointer();
	const SRyFxVector4 translation = { m[12], m[13], m[14], 1.0f };
	// A first step neither spawns nor moves particles, but the died list was still returned above.
	if (last == 0)
	{
		s.sampledPosition = translation;
		s.sampleTimeMs = timeMs;
		return;
	}
	const u32 sampleAge = timeMs - s.sampleTimeMs;
	// The estimate is refreshed only once more than 10 ms have passed since the last sample.
	// Example: a move of 0.5 units over 20 ms gives 25 units per second.
	if (sampleAge > 10)
	{
		const f32 age = f32(sampleAge);
		s.emitterVelocity = { (translation.X - s.sampledPosition.X) * 1000.0f / age,
			(translation.Y - s.sampledPosition.Y) * 1000.0f / age, (translation.Z - s.sampledPosition.Z) * 1000.0f / age,
			0.0f };
		s.sampledPosition = translation;
		s.sampleTimeMs = timeMs;
	}
	// A step earlier than the previous one (a seek backwards) lets no time pass: its unsigned
	// difference would be a burst of nearly fifty days.
	const f32 dt = timeMs >= last ? seconds(timeMs - last) : 0.0f;
	const f32 t = seconds(timeMs);

	if (s.pool && (s.particleLimit == 0 || s.emittedCount < s.particleLimit))
	{
		// Example: limit 100 with 95 emitted leaves at most 5. A limit of 0 is unbounded.
		const u32 remaining =
			s.particleLimit == 0 ? std::numeric_limits<u32>::max() : s.particleLimit - s.emittedCount;
		s.emittedCount += spawn(t, dt, remaining);
	}
	s.liveCount = updateParticles(t, dt);
	if (s.sortParticles && s.liveCount >= 2)
		sortBackToFront();
}

u32 CRyFxEmitter::spawn(f32 t, f32 dt, u32 remaining)
{
	SRyFxEmitterState& s = *State;
	const s32 nozzle = s.nozzle;
	// An unknown nozzle, a mesh nozzle without a mesh, or a parent nozzle without a parent returns
	// before birthCarry and the inherited velocity change.
	if (nozzle < ERY_FX_NOZZLE_BOX || nozzle > ERY_FX_NOZZLE_PARENT_DEATHS)
		return 0;
	if (nozzle >= ERY_FX_NOZZLE_VERTICES && nozzle <= ERY_FX_NOZZLE_SURFACE && !s.sourceMesh)
		return 0;
	if (nozzle >= ERY_FX_NOZZLE_PARENT_PARTICLES && !s.parent)
		return 0;

	// The smaller of what the limit still allows and the pool's free slots.
	const u32 bound = remaining < s.pool->freeCount ? remaining : s.pool->freeCount;
	u32 count;
	if (nozzle == ERY_FX_NOZZLE_PARENT_DEATHS)
	{
		u32 deaths = 0;
		for (SRyParticle* p = s.parent->died; p; p = p->next)
			++deaths;
		// Example: 3 deaths at birthRate 100 give 10 particles. The carry is dropped because this
		// count does not depend on time.
		count = boundedCount(f32(deaths) * s.birthRate / 30.0f, bound);
		s.birthCarry = 0.0f;
	}
	else
	{
		// The carry keeps fractions across steps. Example: rate 100 with dt 0.016 wants 1.6, which
		// makes 1 and carries 0.6; the next step then wants 2.2, which makes 2 and carries 0.2.
		const f32 wanted = s.birthRate * dt + s.birthCarry;
		if (std::isfinite(wanted) && wanted > 0.0f)
		{
			const f32 whole = std::floor(wanted);
			s.birthCarry = wanted - whole;
			count = boundedCount(whole, bound);
		}
		else
		{
			s.birthCarry = 0.0f;
			count = 0;
		}
	}

	// Every spawn moves the inherited emitter velocity on, whether or not it makes particles.
	const __m128 inherited = ryFxScale(ryFxLoad(s.emitterVelocity), s.parentMotion);
	const __m128 previousInherited = ryFxLoad(s.inheritedVelocity);
	ryFxStore(s.inheritedVelocity, inherited);
	if (nozzle >= ERY_FX_NOZZLE_PARENT_PARTICLES)
		return spawnFromParent(t, count);
	return spawnFromShape(t, count, inherited, previousInherited);
}

namespace
{
f32 lifeEnd(const SRyFxEmitterState& s, f32 t)
{
	// The lifetime is lifeTime plus a signed draw times lifeTimeRange. A negative result is
	// clamped to 0, so the particle's death equals its birth.
	const f32 life = s.lifeTime + ryFxSigned(ryFxRandom()) * s.lifeTimeRange;
	return t + (life > 0.0f ? life : 0.0f);
}

//! The local velocity of a new particle: a random direction times vibration, the explosion
//! direction times explosion, plus the set velocity. Draws three numbers.
__m128 localVelocity(const SRyFxEmitterState& s, __m128 explosionDirection)
{
	const f32 d0 = ryFxSigned(ryFxRandom());
	const f32 d1 = ryFxSigned(ryFxRandom());
	const f32 d2 = ryFxSigned(ryFxRandom());
	// The random part is normalised, so its length is set by vibration alone.
	const __m128 d = ryFxNormalize(ryFxSet(d0, d1, d2, 0.0f));
	return _mm_add_ps(_mm_add_ps(ryFxScale(d, s.vibration), ryFxScale(explosionDirection, s.explosion)),
		ryFxLoad(s.velocity));
}

__m128 vectorOf(const irr::core::vector3df& v)
{
	return ryFxSet(v.X, v.Y, v.Z, 0.0f);
}
} // namespace

bool CRyFxEmitter::pickVertex(__m128& point, __m128& normal)
{
	SRyFxEmitterState& s = *State;
	const u32 buffers = s.sourceMesh->getMeshBufferCount();
	if (buffers == 0)
		return false;
	// Find the cursor's vertex, passing over empty buffers; after a whole round none has one.
	for (u32 tries = 0; tries <= buffers; ++tries)
	{
		if (s.sourceBuffer >= buffers)
		{
			s.sourceBuffer = 0;
			s.sourceVertex = 0;
		}
		const scene::IMeshBuffer* buffer = s.sourceMesh->getMeshBuffer(s.sourceBuffer);
		const u32 vertices = buffer ? buffer->getVertexCount() : 0;
		if (s.sourceVertex < vertices)
		{
			point = vectorOf(buffer->getPosition(s.sourceVertex));
			normal = vectorOf(buffer->getNormal(s.sourceVertex));
			// The cursor moves after each pick, walking every vertex of every buffer in order and
			// wrapping back to the start.
			if (++s.sourceVertex == vertices)
			{
				s.sourceVertex = 0;
				if (++s.sourceBuffer == buffers)
					s.sourceBuffer = 0;
			}
			return true;
		}
		s.sourceVertex = 0;
		++s.sourceBuffer;
	}
	return false;
}

bool CRyFxEmitter::pickSurfacePoint(__m128& point)
{
	scene::IMesh* mesh = State->sourceMesh;
	const u32 buffers = mesh->getMeshBufferCount();
	// All four numbers are drawn before any check, so each call uses the same number of draws
	// whatever it returns.
	const s32 bufferDraw = ryFxRandom();
	const s32 triangleDraw = ryFxRandom();
	const f32 a = std::sqrt(ryFxUnit(ryFxRandom()));
	const f32 b = ryFxUnit(ryFxRandom());
	if (buffers == 0)
		return false;
	// Scales a draw of 0 to 32767 into a buffer index; the 0.001 keeps the top draw in range.
	// Example: 4 buffers with draw 32767 give 3.999, which truncates to 3.
	const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(u32((double(buffers) - 0.001) / 32767.0 * bufferDraw));
	if (!buffer)
		return false;
	const u32 triangles = buffer->getIndexCount() / 3;
	if (triangles == 0)
		return false;
	const u32 k = u32((double(triangles) - 0.001) / 32767.0 * triangleDraw);
	u32 corner[3];
	// The buffer's own index width: 32-bit indices read as 16-bit ones pick wrong vertices.
	if (buffer->getIndexType() == video::EIT_32BIT)
	{
		const u32* indices = reinterpret_cast<const u32*>(buffer->getIndices());
		for (int c = 0; c < 3; ++c)
			corner[c] = indices[3 * k + c];
	}
	else
	{
		const u16* indices = buffer->getIndices();
		for (int c = 0; c < 3; ++c)
			corner[c] = indices[3 * k + c];
	}
	const u32 vertices = buffer->getVertexCount();
	if (corner[0] >= vertices || corner[1] >= vertices || corner[2] >= vertices)
		return false;
	const core::vector3df& p0 = buffer->getPosition(corner[0]);
	const core::vector3df& p1 = buffer->getPosition(corner[1]);
	const core::vector3df& p2 = buffer->getPosition(corner[2]);
	// The square root on a spreads points evenly over the triangle's area. The three weights
	// always sum to 1.
	const f32 w0 = 1.0f - a;
	const f32 w1 = a * (1.0f - b);
	const f32 w2 = a * b;
	point = ryFxSet(w0 * p0.X + w1 * p1.X + w2 * p2.X, w0 * p0.Y + w1 * p1.Y + w2 * p2.Y,
		w0 * p0.Z + w1 * p1.Z + w2 * p2.Z, 0.0f);
	return true;
}

u32 CRyFxEmitter::spawnFromShape(f32 t, u32 count, __m128 inherited, __m128 previousInherited)
{
	SRyFxEmitterState& s = *State;
	const core::matrix4& current = s.worldMatrix;
	const core::matrix4& previous = s.previousWorldMatrix;
	// Particle i of count gets f = i / count. Its position slides from where the previous matrix
	// put the point toward the current one, and its inherited velocity moves by f times this
	// change.
	const __m128 inheritedChange = _mm_sub_ps(previousInherited, inherited);
	u32 made = 0;
	for (u32 i = 0; i < count; ++i)
	{
		// The pool can run dry in the middle of a batch, so fewer than count may be made.
		if (!s.pool->freeHead)
			break;
		const f32 f = f32(i) / f32(count);
		const f32 death = lifeEnd(s, t);
		__m128 p = _mm_setzero_ps();
		__m128 e = _mm_setzero_ps();
		switch (s.nozzle)
		{
		case ERY_FX_NOZZLE_BOX:
		{
			const f32 x = ryFxSigned(ryFxRandom());
			const f32 y = ryFxSigned(ryFxRandom());
			const f32 z = ryFxSigned(ryFxRandom());
			p = ryFxSet(x * s.generatorSize[0], y * s.generatorSize[1], z * s.generatorSize[2], 0.0f);
			e = ryFxNormalize(p);
			break;
		}
		case ERY_FX_NOZZLE_SPHERE:
		{
			const f32 x = ryFxSigned(ryFxRandom());
			const f32 y = ryFxSigned(ryFxRandom());
			const f32 z = ryFxSigned(ryFxRandom());
			const f32 r = f32(ryFxRandom()) * 1.5259255e-05f;
			alignas(16) f32 q[4];
			_mm_store_ps(q, ryFxNormalize(ryFxSet(x, y, z, 0.0f)));
			p = ryFxSet(q[0] * r * s.generatorSize[0], q[1] * r * s.generatorSize[1], q[2] * r * s.generatorSize[2],
				0.0f);
			e = ryFxNormalize(p);
			break;
		}
		case ERY_FX_NOZZLE_VERTICES:
		case ERY_FX_NOZZLE_VERTEX_NORMALS:
		{
			__m128 normal;
			if (!pickVertex(p, normal))
				i = count; // no buffer of the mesh has a vertex
			else
				e = ryFxNormalize(s.nozzle == ERY_FX_NOZZLE_VERTICES ? p : normal);
			break;
		}
		default: // surface
			if (!pickSurfacePoint(p))
				continue; // no triangle there: this particle is not made
			e = ryFxNormalize(p);
			break;
		}
		if (i == count)
			break;
		const __m128 v = localVelocity(s, e);
		const __m128 from = ryFxTransformPoint(previous, p);
		const __m128 to = ryFxTransformPoint(current, p);
		SRyParticle* particle = s.pool->take();
		particle->birthTime = t;
		particle->deathTime = death;
		particle->sortKey = 0.0f;
		ryFxStore(particle->position, _mm_add_ps(from, ryFxScale(_mm_sub_ps(to, from), f)));
		ryFxStore(particle->velocity, _mm_add_ps(ryFxTransformDirection(current, v),
			_mm_add_ps(inherited, ryFxScale(inheritedChange, f))));
		append(s, particle);
		++made;
	}
	// Updated after every shape spawn, even one that made nothing, so the next batch interpolates
	// from here.
	s.previousWorldMatrix = current;
	return made;
}

u32 CRyFxEmitter::spawnFromParent(f32 t, u32 count)
{
	SRyFxEmitterState& s = *State;
	const SRyFxEmitterState& parent = *s.parent;
	SRyParticle* first = parent.tail ? parent.tail->next : nullptr;
	const bool fromDeaths = s.nozzle == ERY_FX_NOZZLE_PARENT_DEATHS;
	if (fromDeaths)
		s.parentCursor = nullptr;
	else
	{
		// The cursor is rebuilt from the stored index on each call, because the parent's ring may
		// have changed since the last step. An index past the parent's live count restarts at the
		// head.
		if (s.parentCursorIndex >= parent.liveCount)
			s.parentCursorIndex = 0;
		s.parentCursor = first;
		for (u32 k = 0; k < s.parentCursorIndex && s.parentCursor && s.parentCursor != parent.tail; ++k)
			s.parentCursor = s.parentCursor->next;
	}
	u32 made = 0;
	for (u32 i = 0; i < count; ++i)
	{
		if (!s.pool->freeHead)
			break;
		const SRyParticle* source;
		if (fromDeaths)
			source = s.parentCursor && s.parentCursor->next ? s.parentCursor->next : parent.died;
		else if (s.parentCursor && s.parentCursor != parent.tail)
		{
			// After the tail the source wraps to the head and the index returns to 0.
			source = s.parentCursor->next;
			++s.parentCursorIndex;
		}
		else
		{
			source = first;
			s.parentCursorIndex = 0;
		}
		s.parentCursor = const_cast<SRyParticle*>(source);
		const f32 death = lifeEnd(s, t);
		// A null source spawns at the origin with no source velocity.
		const __m128 position = source ? ryFxLoad(source->position) : ryFxSet(0.0f, 0.0f, 0.0f, 1.0f);
		const __m128 sourceVelocity = source ? ryFxLoad(source->velocity) : _mm_setzero_ps();
		const __m128 v = localVelocity(s, ryFxNormalize(sourceVelocity));
		SRyParticle* particle = s.pool->take();
		particle->birthTime = t;
		particle->deathTime = death;
		particle->sortKey = 0.0f;
		ryFxStore(particle->position, position);
		ryFxStore(particle->velocity,
			_mm_add_ps(ryFxTransformDirection(s.worldMatrix, v), ryFxScale(sourceVelocity, s.parentMotion)));
		append(s, particle);
		++made;
	}
	// The died list this cursor points into goes back to the pool at the parent's next step.
	if (fromDeaths)
		s.parentCursor = nullptr;
	return made;
}
