/*
 * Sends values kept on the drawn node's scene-node extension to shader constants, chosen by
 * semantic name. getBindFunction looks the semantic up in Rows and stores the row and a transpose
 * flag in the constant's bind data. Every match returns the same setter, set, which reads those
 * two words back at draw time and switches on the row. onSetMaterial must run for each draw first
 * to fetch the extension; set does nothing while it is null.
 */
#include "CRyEffectBindNodeExt.h"

#include "IRyCubeMap.h"
#include "IRyLastFrameInfo.h"
#include "IRySceneNodeExt.h"
#include "RyEffectBindSend.h"
#include "RyLog.h"
#include "SRyNodeExtMaterial.h"

#include <cstring>

using namespace irr;

namespace
{
// Row ids stored in the bind data; set needs a case for each row it should send.
enum E_ROW
{
	CUBE_MAP_POSITION,
	CUBE_MAP2_POSITION,
	INFLUENCE,
	AABB_POSITION,
	AABB_SCALE,
	PREV_WORLD,
	PREV_WORLD_VIEW_PROJECTION,
	INSTANCE_COUNT,
	INSTANCE_FRAMES,
	INSTANCE_FPS,
	INSTANCE_START
};

// Maps each semantic to a row. PrevWorld and PrevWorldViewProjection appear twice, differing only
// in the transpose flag, so one switch case serves both spellings.
const struct
{
	const c8* Semantic;
	u32 Row;
	u32 Transpose;
} Rows[] = {
	{ "CubeMapPosition", CUBE_MAP_POSITION, 0 },
	{ "CubeMap2Position", CUBE_MAP2_POSITION, 0 },
	{ "CubeMapInfluenceLerp", INFLUENCE, 0 },
	{ "CubeMapAABBPosition", AABB_POSITION, 0 },
	{ "CubeMapAABBScale", AABB_SCALE, 0 },
	{ "PrevWorld", PREV_WORLD, 0 },
	{ "PrevWorldTranspose", PREV_WORLD, 1 },
	{ "PrevWorldViewProjection", PREV_WORLD_VIEW_PROJECTION, 0 },
	{ "PrevWorldViewProjectionTranspose", PREV_WORLD_VIEW_PROJECTION, 1 },
	{ "InstanceCount", INSTANCE_COUNT, 0 },
	{ "InstanceDataFrames", INSTANCE_FRAMES, 0 },
	{ "InstanceDataFps", INSTANCE_FPS, 0 },
	{ "InstanceDataStartTime", INSTANCE_START, 0 },
};

//! A cube map's position, or zeros without one.
void sendCubeMapPosition(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	IRyCubeMap* cubeMap)
{
	// Sent in place of a position when the extension has no such cube map, so the constant still
	// receives three floats.
	static const f32 zero[3] = { 0.0f, 0.0f, 0.0f };
	rySendByName(services, constant, constant.Name, cubeMap ? cubeMap->getPosition() : zero, 3);
}
}

CRyEffectBindNodeExt::CRyEffectBindNodeExt(IrrlichtDevice* device, IRySceneManager*, IRyLastFrameInfo* lastFrame) :
	Device(device), LastFrame(lastFrame), Extension(nullptr)
{
}

bool CRyEffectBindNodeExt::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial* ext, s32)
{
	// Cleared first, so any failure below leaves set inert instead of reading a previous draw's
	// extension.
	Extension = nullptr;
	if (!ext || !ext->Node)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyEffectBindNodeExt::onSetMaterial : Missing matExt->Node");
		return false;
	}
	Extension = ryGetSceneNodeExt(ext->Node);
	if (!Extension)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyEffectBindNodeExt::onSetMaterial : Missing IRySceneNodeExt");
		return false;
	}
	return true;
}

RyEffectBindFunction CRyEffectBindNodeExt::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	for (const auto& row : Rows)
		if (!std::strcmp(row.Semantic, constant.Semantic))
		{
			// Bind data layout is the row in bytes 0-3 and the transpose flag in bytes 4-7, so
			// bindData needs eight bytes. "PrevWorldTranspose" writes PREV_WORLD and 1.
			std::memcpy(bindData, &row.Row, sizeof(u32));
			std::memcpy(bindData + 4, &row.Transpose, sizeof(u32));
			return ryBindFunction(&CRyEffectBindNodeExt::set);
		}
	return nullptr;
}

void CRyEffectBindNodeExt::set(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	if (!Extension)
		return;
	u32 row, transpose;
	std::memcpy(&row, bindData, sizeof(row));
	std::memcpy(&transpose, bindData + 4, sizeof(transpose));
	switch (row)
	{
	case CUBE_MAP_POSITION: sendCubeMapPosition(services, constant, Extension->getCubeMap()); break;
	case CUBE_MAP2_POSITION: sendCubeMapPosition(services, constant, Extension->getCubeMap2()); break;
	case INFLUENCE:
	{
		const f32 value = Extension->getCubeMapInfluenceLerp();
		rySendByName(services, constant, constant.Name, &value, 1);
		break;
	}
	case AABB_POSITION: rySendByName(services, constant, constant.Name, Extension->getCubeMapAABBPosition(), 3); break;
	case AABB_SCALE: rySendByName(services, constant, constant.Name, Extension->getCubeMapAABBScale(), 3); break;
	case PREV_WORLD: rySendMatrix(services, constant, Extension->getPrevWorld(), transpose != 0); break;
	case PREV_WORLD_VIEW_PROJECTION:
	{
		// Without last-frame info nothing is sent for this row.
		if (!LastFrame)
			break;
		// Combines the previous frame's projection and view with the node's previous world matrix,
		// multiplied in that order and rebuilt on every call.
		const core::matrix4 product =
			LastFrame->getPrevProjection() * LastFrame->getPrevView() * Extension->getPrevWorld();
		rySendMatrix(services, constant, product, transpose != 0);
		break;
	}
	// Integer counts go out as floats, so 3 instances arrive as 3.0.
	case INSTANCE_COUNT: rySendFloat(services, constant, f32(Extension->getInstanceCount())); break;
	case INSTANCE_FRAMES: rySendFloat(services, constant, f32(Extension->getInstanceDataFrames())); break;
	case INSTANCE_FPS: rySendFloat(services, constant, Extension->getInstanceDataFps()); break;
	case INSTANCE_START: rySendFloat(services, constant, Extension->getInstanceDataStartTime()); break;
	default: break;
	}
}
