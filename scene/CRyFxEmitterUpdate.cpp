// The per-particle update, one loop per combination of the five force switches so that a
// switched-off term costs nothing, and the back-to-front sort.
#include "CRyFxEmitter.h"

#include "RyCurlNoise.h"
#include "RyFxRandom.h"
#include "RyFxVector.h"

#include <cmath>

using namespace irr;

namespace
{
//! Values every particle of one step shares.
struct SStepTerms
{
	f32 t;
	__m128 dt;
	f32 randomVelocity;
	__m128 curlScale;
	__m128 curlFrequency;
	__m128 resistance;
	__m128 gravityStep;
	__m128 camera;
};

template <bool RandomVelocity, bool CurlNoise, bool Resistance, bool Gravity, bool Sort>
u32 updateLoop(SRyFxEmitterState& s, const SStepTerms& k)
{
	SRyParticle* tail = s.tail;
	if (!tail)
		return 0;
	u32 seed = ryFxRandomSeed;
	u32 live = 0;
	SRyParticle* previous = tail;
	SRyParticle* p = tail->next;
	for (;;)
	{
		SRyParticle* next = p->next;
		const bool last = p == tail;
		if (k.t > p->deathTime)
		{
			if (p == previous)
				tail = nullptr; // it was the only one
			else
			{
				previous->next = next;
				if (last)
					tail = previous;
			}
			p->next = s.died;
			s.died = p;
		}
		else
		{
			__m128 position = ryFxLoad(p->position);
			__m128 velocity = ryFxLoad(p->velocity);
			if (RandomVelocity)
			{
				const f32 g1 = ryFxSigned(ryFxRandomStep(seed));
				const f32 g2 = ryFxSigned(ryFxRandomStep(seed));
				const f32 g3 = ryFxSigned(ryFxRandomStep(seed));
				velocity = _mm_add_ps(velocity, ryFxSet(g3 * 0.05f * k.randomVelocity, g2 * 0.05f * k.randomVelocity,
					g1 * 0.05f * k.randomVelocity, 0.0f));
			}
			if (CurlNoise)
			{
				const __m128 sample = ryCurlNoiseSampleVector(_mm_mul_ps(k.curlFrequency, position));
				position = _mm_add_ps(position, _mm_mul_ps(sample, k.curlScale));
			}
			if (Resistance)
				velocity = _mm_sub_ps(velocity, _mm_mul_ps(velocity, k.resistance));
			if (Gravity)
				velocity = _mm_add_ps(velocity, k.gravityStep);
			position = _mm_add_ps(position, _mm_mul_ps(velocity, k.dt));
			ryFxStore(p->position, position);
			ryFxStore(p->velocity, velocity);
			if (Sort)
				p->sortKey = ryFxLengthSq(_mm_sub_ps(position, k.camera));
			++live;
			previous = p;
		}
		if (last || !tail)
			break;
		p = next;
	}
	s.tail = tail;
	ryFxRandomSeed = seed;
	return live;
}

typedef u32 (*UpdateLoop)(SRyFxEmitterState&, const SStepTerms&);

template <int Switches>
constexpr UpdateLoop loopFor()
{
	return &updateLoop<(Switches & 1) != 0, (Switches & 2) != 0, (Switches & 4) != 0, (Switches & 8) != 0,
		(Switches & 16) != 0>;
}

template <int... Switches>
struct SLoopTable
{
	static constexpr UpdateLoop Loops[sizeof...(Switches)] = { loopFor<Switches>()... };
};
template <int... Switches>
constexpr UpdateLoop SLoopTable<Switches...>::Loops[sizeof...(Switches)];

typedef SLoopTable<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
	27, 28, 29, 30, 31> AllLoops;
} // namespace

u32 CRyFxEmitter::updateParticles(f32 t, f32 dt)
{
	SRyFxEmitterState& s = *State;
	SStepTerms k;
	k.t = t;
	k.dt = _mm_set1_ps(dt);
	k.randomVelocity = s.randomVelocity;
	k.curlScale = _mm_set1_ps(0.04f * s.curlNoisePower * dt);
	k.curlFrequency = _mm_set1_ps(s.curlNoiseFrequency);
	// A weightless particle under resistance stops at once: the drag over its zero mass would
	// otherwise be infinite and turn its velocity and position into NaN.
	f32 drag = s.resistance / s.weight;
	if (!std::isfinite(drag))
		drag = 1.0f / (dt > 0.0f ? dt : 1.0f);
	k.resistance = _mm_set1_ps(drag * dt);
	k.gravityStep = ryFxScale(ryFxLoad(s.gravity), dt);
	k.camera = ryFxLoad(s.cameraPosition);
	const bool gravity = s.gravity.X != 0.0f || s.gravity.Y != 0.0f || s.gravity.Z != 0.0f;
	const int switches = (s.randomVelocity != 0.0f ? 1 : 0) | (s.curlNoisePower != 0.0f ? 2 : 0) |
		(s.resistance != 0.0f ? 4 : 0) | (gravity ? 8 : 0) | (s.sortParticles ? 16 : 0);
	return AllLoops::Loops[switches](s, k);
}

void CRyFxEmitter::sortBackToFront()
{
	SRyFxEmitterState& s = *State;
	if (!s.tail)
		return;
	// Work on the open list from the head; the circle is closed again at the end.
	SRyParticle* list = s.tail->next;
	s.tail->next = nullptr;
	for (;;)
	{
		// Split into two lists by runs of non-increasing keys.
		SRyParticle* heads[2] = { nullptr, nullptr };
		SRyParticle* tails[2] = { nullptr, nullptr };
		int out = 0;
		for (SRyParticle* p = list; p;)
		{
			SRyParticle* next = p->next;
			if (tails[out] && p->sortKey > tails[out]->sortKey)
				out ^= 1;
			p->next = nullptr;
			if (tails[out])
				tails[out]->next = p;
			else
				heads[out] = p;
			tails[out] = p;
			p = next;
		}
		if (!heads[1])
		{
			list = heads[0];
			s.tail = tails[0];
			break;
		}
		// Merge run by run: a head continues the current run when its key is not greater than the
		// last key taken.
		SRyParticle* a = heads[0];
		SRyParticle* b = heads[1];
		SRyParticle* mergedHead = nullptr;
		SRyParticle* mergedTail = nullptr;
		while (a || b)
		{
			SRyParticle** from;
			const bool aContinues = a && mergedTail && a->sortKey <= mergedTail->sortKey;
			const bool bContinues = b && mergedTail && b->sortKey <= mergedTail->sortKey;
			if (aContinues && bContinues)
				from = a->sortKey >= b->sortKey ? &a : &b;
			else if (aContinues)
				from = &a;
			else if (bContinues)
				from = &b;
			else if (a && b)
				from = a->sortKey >= b->sortKey ? &a : &b;
			else
				from = a ? &a : &b;
			SRyParticle* taken = *from;
			*from = taken->next;
			taken->next = nullptr;
			if (mergedTail)
				mergedTail->next = taken;
			else
				mergedHead = taken;
			mergedTail = taken;
		}
		list = mergedHead;
	}
	s.tail->next = list;
}
