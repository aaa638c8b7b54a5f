/*
 * Sends absolute positions, rotations, scales and transformation matrices of scene objects, found
 * by index through ryFindRootObject, to shader constants. getBindFunction matches a semantic
 * prefix, parses a single index or a bracketed range after it, and stores the first and last index
 * as two s32 words in the bind data. Single setters use only the first index. Array setters go
 * through setArray, which packs a fixed number of floats per object and sends them in one call. No
 * per-draw state is kept, so onSetMaterial always succeeds.
 */
#include "CRyEffectBindObject.h"

#include "RyEffectBindObjects.h"
#include "RyEffectBindParse.h"
#include "RyEffectBindSend.h"
#include "RyLog.h"

#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

namespace
{
// Indexes FloatsPerObject and selects the packing in setArray; this order must match that table.
enum E_KIND
{
	POSITIONS,
	ROTATIONS,
	SCALES,
	TRANSFORMATIONS,
	INVERSE_TRANSFORMATIONS
};

// Floats per object for each kind: xyzw for positions and rotations, xyz for scales, and a full
// 4x4 matrix for both transformation kinds.
const u32 FloatsPerObject[] = { 4, 4, 3, 16, 16 };

void writeRange(u8* bindData, s32 first, s32 last)
{
	std::memcpy(bindData, &first, sizeof(first));
	std::memcpy(bindData + 4, &last, sizeof(last));
}

void readRange(const u8* bindData, s32* first, s32* last)
{
	std::memcpy(first, bindData, sizeof(*first));
	std::memcpy(last, bindData + 4, sizeof(*last));
}

bool startsWith(const c8* text, const c8* prefix)
{
	// Compares only the prefix's length, so "ObjectPos12" matches "ObjectPos" and the rest is left
	// for the index parse.
	return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

//! "[first-last]" or "[n]" (read as 0 to n - 1) after the prefix; what follows is ignored.
bool readRangeText(const c8* text, s32* first, s32* last)
{
	// "[2-5]" gives first 2 and last 5, and "[4]" gives 0 and 3. "[0]" gives last -1, which
	// setArray turns into a count of zero.
	if (*text != '[')
		return false;
	const c8* end = nullptr;
	s32 a = 0;
	if (!ryReadBoundedInt(text + 1, &a, &end))
		return false;
	s32 b = 0;
	// A '-' without a readable number after it falls through to the single-count form, so "[3-x]"
	// reads as 0 to 2.
	if (*end == '-' && ryReadBoundedInt(end + 1, &b, nullptr))
	{
		*first = a;
		*last = b;
		return true;
	}
	*first = 0;
	*last = s32(u32(a) - 1u);
	return true;
}
}

CRyEffectBindObject::CRyEffectBindObject(IrrlichtDevice* device, IRyRenderServices*) : Device(device)
{
}

bool CRyEffectBindObject::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindObject::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	const c8* semantic = constant.Semantic;
	// The first row whose prefix matches decides, and a failed parse then returns null without
	// trying later rows. "ObjectsPos" does not start with "ObjectPos", so singular and plural rows
	// never shadow each other.
	static const struct
	{
		const c8* Prefix;
		bool Array;
		RyEffectBindFunction Setter;
	} rows[] = {
		{ "ObjectPos", false, ryBindFunction(&CRyEffectBindObject::setPosition) },
		{ "ObjectRot", false, ryBindFunction(&CRyEffectBindObject::setRotation) },
		{ "ObjectScale", false, ryBindFunction(&CRyEffectBindObject::setScale) },
		{ "ObjectTrans", false, ryBindFunction(&CRyEffectBindObject::setTransformation) },
		{ "ObjectInvTrans", false, ryBindFunction(&CRyEffectBindObject::setInverseTransformation) },
		{ "ObjectsPos", true, ryBindFunction(&CRyEffectBindObject::setPositions) },
		{ "ObjectsRot", true, ryBindFunction(&CRyEffectBindObject::setRotations) },
		{ "ObjectsScale", true, ryBindFunction(&CRyEffectBindObject::setScales) },
		{ "ObjectsTrans", true, ryBindFunction(&CRyEffectBindObject::setTransformations) },
		{ "ObjectsInvTrans", true, ryBindFunction(&CRyEffectBindObject::setInverseTransformations) },
	};
	for (const auto& row : rows)
	{
		if (!startsWith(semantic, row.Prefix))
			continue;
		const c8* rest = semantic + std::strlen(row.Prefix);
		s32 first = 0, last = 0;
		// Single forms read one index into first and leave last at 0, so "ObjectTrans3" stores (3,
		// 0).
		if (row.Array ? !readRangeText(rest, &first, &last) : !ryReadBoundedInt(rest, &first, nullptr))
			return nullptr;
		writeRange(bindData, first, last);
		return row.Setter;
	}
	return nullptr;
}

scene::ISceneNode* CRyEffectBindObject::object(s64 index)
{
	scene::ISceneNode* found = ryFindRootObject(Device ? Device->getSceneManager() : nullptr, index);
	if (!found)
		ryEngineLog(RY_LOG_ERROR, "CRyEffectBindObject : Object index %d not found ", int(index));
	return found;
}

void CRyEffectBindObject::setPosition(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	s32 first, last;
	readRange(bindData, &first, &last);
	if (scene::ISceneNode* found = object(first))
	{
		const core::vector3df p = found->getAbsolutePosition();
		// w is 1 here for a position and 0 below for a rotation.
		const f32 values[4] = { p.X, p.Y, p.Z, 1.0f };
		rySendByName(services, constant, constant.Name, values, 4);
	}
}

void CRyEffectBindObject::setRotation(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	s32 first, last;
	readRange(bindData, &first, &last);
	if (scene::ISceneNode* found = object(first))
	{
		// getRotation is the node's relative rotation, unlike the absolute position used above.
		const core::vector3df r = found->getRotation();
		const f32 values[4] = { r.X, r.Y, r.Z, 0.0f };
		rySendByName(services, constant, constant.Name, values, 4);
	}
}

void CRyEffectBindObject::setScale(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	s32 first, last;
	readRange(bindData, &first, &last);
	if (scene::ISceneNode* found = object(first))
	{
		const core::vector3df s = found->getScale();
		const f32 values[3] = { s.X, s.Y, s.Z };
		rySendByName(services, constant, constant.Name, values, 3);
	}
}

void CRyEffectBindObject::setTransformation(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8* bindData)
{
	s32 first, last;
	readRange(bindData, &first, &last);
	if (scene::ISceneNode* found = object(first))
		rySendMatrix(services, constant, found->getAbsoluteTransformation(), false);
}

void CRyEffectBindObject::setInverseTransformation(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8* bindData)
{
	s32 first, last;
	readRange(bindData, &first, &last);
	if (scene::ISceneNode* found = object(first))
		rySendMatrix(services, constant, ryInverseOrSelf(found->getAbsoluteTransformation()), false);
}

void CRyEffectBindObject::setPositions(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	setArray(services, constant, bindData, POSITIONS);
}

void CRyEffectBindObject::setRotations(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	setArray(services, constant, bindData, ROTATIONS);
}

void CRyEffectBindObject::setScales(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	setArray(services, constant, bindData, SCALES);
}

void CRyEffectBindObject::setTransformations(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8* bindData)
{
	setArray(services, constant, bindData, TRANSFORMATIONS);
}

void CRyEffectBindObject::setInverseTransformations(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8* bindData)
{
	setArray(services, constant, bindData, INVERSE_TRANSFORMATIONS);
}

void CRyEffectBindObject::setArray(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData, u32 kind)
{
	s32 first, last;
	readRange(bindData, &first, &last);
	// The count wraps as an unsigned number; a reversed range thus asks for very many objects.
	u32 count = u32(last) - u32(first) + 1u;
	// "ObjectsTrans[0-299]" asks for 300 objects, logs a warning and packs only objects 0 to 199.
	if (count > RY_BIND_MAX_OBJECTS)
	{
		ryEngineLog(RY_LOG_WARN, "CRyEffectBindObject: Too much objects = %d > %d ", int(count),
			int(RY_BIND_MAX_OBJECTS));
		count = RY_BIND_MAX_OBJECTS;
	}
	if (count == 0)
		return;
	const u32 stride = FloatsPerObject[kind];
	// Sized for the largest stride times the cap: 16 × 200 = 3200 floats on the stack.
	f32 values[RY_BIND_MAX_OBJECTS * 16];
	for (u32 i = 0; i < count; ++i)
	{
		// Widened to s64 so first + i cannot overflow s32.
		scene::ISceneNode* found = object(s64(first) + s64(i));
		if (!found)
			return;
		f32* out = values + size_t(i) * stride;
		switch (kind)
		{
		case POSITIONS:
		{
			const core::vector3df p = found->getAbsolutePosition();
			out[0] = p.X, out[1] = p.Y, out[2] = p.Z, out[3] = 1.0f;
			break;
		}
		case ROTATIONS:
		{
			const core::vector3df r = found->getRotation();
			out[0] = r.X, out[1] = r.Y, out[2] = r.Z, out[3] = 0.0f;
			break;
		}
		case SCALES:
		{
			const core::vector3df s = found->getScale();
			out[0] = s.X, out[1] = s.Y, out[2] = s.Z;
			break;
		}
		case TRANSFORMATIONS:
			std::memcpy(out, found->getAbsoluteTransformation().getTransposed().pointer(), 16 * sizeof(f32));
			break;
		// Every kind not matched above, which here means INVERSE_TRANSFORMATIONS, packs the
		// transposed inverse from ryInverseOrSelf.
		default:
			std::memcpy(out, ryInverseOrSelf(found->getAbsoluteTransformation()).getTransposed().pointer(),
				16 * sizeof(f32));
			break;
		}
	}
	// Sends count × stride floats; "ObjectsPos[2-5]" sends 4 × 4 = 16.
	rySendByName(services, constant, constant.Name, values, int(count * stride));
}
