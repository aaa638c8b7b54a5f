/*
 * Picks the light probes nearest to the drawn node and sends them, the probe count and a capped
 * probe list to shader constants. onSetMaterial fetches the scene's probe set and runs
 * ryFindNearestProbes once on the node's absolute position, caching the result in Found. The
 * setters only read Found or the probe set, so onSetMaterial must run first for each draw.
 * getBindFunction matches semantics exactly and uses no bind data.
 */
#include "CRyEffectBindProbes.h"

#include "IRyProbes.h"
#include "IRySceneManager.h"
#include "RyEffectBindSend.h"
#include "RyLog.h"
#include "SRyNodeExtMaterial.h"

#include <ISceneNode.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace irr;

namespace
{
f32 distance(const core::vector3df& a, const core::vector3df& b)
{
	const f32 x = a.X - b.X, y = a.Y - b.Y, z = a.Z - b.Z;
	return std::sqrt(x * x + y * y + z * z);
}

//! Whether the point lies on the segment from a to b (by its projection), with the weights of
//! a and b; (1, 0) off the segment.
bool onSegment(const core::vector3df& a, const core::vector3df& b, const core::vector3df& point, f32 weights[2])
{
	const core::vector3df edge = b - a;
	core::vector3df direction = edge;
	// The length is taken in double. A zero-length edge leaves direction as the zero vector, so m
	// and r are both 0, the point counts as inside and the weights stay (1, 0).
	const double length = std::sqrt(double(edge.X) * edge.X + double(edge.Y) * edge.Y + double(edge.Z) * edge.Z);
	if (length != 0.0)
		direction = core::vector3df(f32(edge.X / length), f32(edge.Y / length), f32(edge.Z / length));
	const f32 m = direction.dotProduct(edge);
	const f32 r = direction.dotProduct(point - a);
	weights[0] = 1.0f;
	weights[1] = 0.0f;
	// With a = (0,0,0), b = (10,0,0) and point = (3,5,0), m = 10 and r = 3, so the point is inside
	// with weights (0.7, 0.3); the nearer end weighs more.
	const bool inside = m > 0.0f ? (r >= 0.0f && r <= m) : (r >= m && r <= 0.0f);
	if (!inside)
		return false;
	if (m >= 0.000001f)
	{
		weights[0] = 1.0f - r / m;
		weights[1] = 1.0f - weights[0];
	}
	return true;
}
}

SRyNearestProbes ryFindNearestProbes(const core::array<core::vector3df>& probes, const core::vector3df& point)
{
	const f32 far = std::numeric_limits<f32>::max();
	s32 a = 0, b = 0, c = 0;
	f32 da = far, db = far, dc = far;
	// Keeps the three smallest distances in a, b and c in rising order, shifting larger ones down.
	// Distances 5, 3, 8 end as a = 1, b = 0, c = 2. On ties the later probe takes the place, and
	// slots never filled keep index 0.
	for (u32 i = 0; i < probes.size(); ++i)
	{
		const f32 d = distance(point, probes[i]);
		if (!(dc > d))
			continue;
		c = b, dc = db;
		if (da >= d)
		{
			b = a, db = da;
			a = s32(i), da = d;
		}
		else if (db >= d)
			b = s32(i), db = d;
		else
			c = s32(i), dc = d;
	}
	SRyNearestProbes found = { a, b, { 1.0f, 0.0f } };
	// If the point projects onto the segment between the two nearest probes, b is kept with its
	// weights. An empty set returns (0, 0) without reading any probe.
	if (probes.empty() || onSegment(probes[u32(a)], probes[u32(b)], point, found.Weights))
		return found;
	// With two probes, c can still hold its starting index 0 and equal a; then the nearest alone
	// is used with weights (1, 0).
	if (c == a)
	{
		found.Second = a;
		return found;
	}
	// Otherwise the nearest and the third nearest are tried. On failure Second repeats the
	// nearest, and onSegment has left the weights at (1, 0).
	found.Second = onSegment(probes[u32(a)], probes[u32(c)], point, found.Weights) ? c : a;
	return found;
}

CRyEffectBindProbes::CRyEffectBindProbes(IrrlichtDevice* device, IRySceneManager* scene) :
	Device(device), Scene(scene), Found{ 0, 0, { 1.0f, 0.0f } }, Probes(nullptr)
{
}

bool CRyEffectBindProbes::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial* ext, s32)
{
	// Cleared first, so the count and list setters send nothing after a failure. Found is not
	// reset and keeps its last value.
	Probes = nullptr;
	if (!ext || !ext->Node)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyEffectBindProbes::onSetMaterial : Missing matExt->Node");
		return false;
	}
	IRyProbes* probes = Scene ? Scene->getProbes() : nullptr;
	if (!probes || probes->getPositions().empty())
		return false;
	Probes = probes;
	Found = ryFindNearestProbes(probes->getPositions(), ext->Node->getAbsolutePosition());
	return true;
}

RyEffectBindFunction CRyEffectBindProbes::getBindFunction(const SRyFxConstBind& constant, u8*)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	static const struct
	{
		const c8* Semantic;
		RyEffectBindFunction Setter;
	} rows[] = {
		{ "ProbeNearest", ryBindFunction(&CRyEffectBindProbes::setNearest) },
		{ "Probes2Nearest", ryBindFunction(&CRyEffectBindProbes::setTwoNearest) },
		{ "ProbesCount", ryBindFunction(&CRyEffectBindProbes::setCount) },
		{ "ProbesList", ryBindFunction(&CRyEffectBindProbes::setList) },
		{ "ProbesListCount", ryBindFunction(&CRyEffectBindProbes::setListCount) },
	};
	for (const auto& row : rows)
		if (!std::strcmp(row.Semantic, constant.Semantic))
			return row.Setter;
	return nullptr;
}

void CRyEffectBindProbes::setNearest(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	const f32 value = f32(Found.Nearest);
	rySendByName(services, constant, constant.Name, &value, 1);
}

void CRyEffectBindProbes::setTwoNearest(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	// Sends four floats: nearest index, second index, then their two weights.
	const f32 values[4] = { f32(Found.Nearest), f32(Found.Second), Found.Weights[0], Found.Weights[1] };
	rySendByName(services, constant, constant.Name, values, 4);
}

void CRyEffectBindProbes::setCount(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (!Probes)
		return;
	const f32 value = f32(Probes->getPositions().size());
	rySendByName(services, constant, constant.Name, &value, 1);
}

void CRyEffectBindProbes::setList(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (!Probes)
		return;
	const core::array<core::vector3df>& positions = Probes->getPositions();
	const core::array<f32>& radii = Probes->getRadii();
	// Capped at RY_BIND_MAX_PROBES, so 12 probes send the first 10 as 40 floats, each position
	// followed by its radius.
	const u32 count = core::min_(positions.size(), RY_BIND_MAX_PROBES);
	f32 values[RY_BIND_MAX_PROBES * 4];
	for (u32 i = 0; i < count; ++i)
	{
		values[4 * i] = positions[i].X;
		values[4 * i + 1] = positions[i].Y;
		values[4 * i + 2] = positions[i].Z;
		// A set with fewer radii than positions gives the missing ones 0.
		values[4 * i + 3] = i < radii.size() ? radii[i] : 0.0f;
	}
	rySendByName(services, constant, constant.Name, values, int(count * 4));
}

void CRyEffectBindProbes::setListCount(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (!Probes)
		return;
	// Uses the same cap as setList, so the shader learns how many list entries are filled.
	const f32 value = f32(core::min_(Probes->getPositions().size(), RY_BIND_MAX_PROBES));
	rySendByName(services, constant, constant.Name, &value, 1);
}
