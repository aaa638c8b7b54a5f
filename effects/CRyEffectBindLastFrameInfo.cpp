/*
 * Exposes by semantic the previous frame's view and projection matrices, fps, render count, a
 * camera-transition flag and scene times. getBindFunction finds the semantic in Rows and writes
 * that row's E_ROW value and transpose flag into the bind data as two 32-bit words. set reads them
 * back and dispatches on the row, taking previous-frame values from IRyLastFrameInfo and the
 * current view from the driver.
 */
#include "CRyEffectBindLastFrameInfo.h"

#include "IRyLastFrameInfo.h"
#include "IRySceneManager.h"
#include "RyEffectBindSend.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

namespace
{
enum E_ROW
{
	PREV_VIEW,
	PREV_VIEW_INVERSE,
	PREV_PROJECTION,
	PREV_VIEW_PROJECTION,
	VIEW_INVERSE_PREV_VIEW_PROJECTION,
	FPS,
	RENDER_COUNT,
	CAMERA_TRANSITION,
	PREV_TIME_SCENE,
	PREV_TIME_SCENE_ABS
};

// Several semantics share a row and differ only in Transpose, which set passes to rySendMatrix;
// scalar rows always use 0.
const struct
{
	const c8* Semantic;
	u32 Row;
	u32 Transpose;
} Rows[] = {
	{ "PrevView", PREV_VIEW, 0 },
	{ "PrevViewTranspose", PREV_VIEW, 1 },
	{ "PrevViewInverse", PREV_VIEW_INVERSE, 0 },
	{ "PrevViewInverseTranspose", PREV_VIEW_INVERSE, 1 },
	{ "PrevProjection", PREV_PROJECTION, 0 },
	{ "PrevProjectionTranspose", PREV_PROJECTION, 1 },
	{ "PrevViewProjection", PREV_VIEW_PROJECTION, 0 },
	{ "PrevViewProjectionTranspose", PREV_VIEW_PROJECTION, 1 },
	{ "ViewInversePrevViewProjection", VIEW_INVERSE_PREV_VIEW_PROJECTION, 0 },
	{ "ViewInversePrevViewProjectionTranspose", VIEW_INVERSE_PREV_VIEW_PROJECTION, 1 },
	{ "Fps", FPS, 0 },
	{ "RenderCount", RENDER_COUNT, 0 },
	{ "CameraTransition", CAMERA_TRANSITION, 0 },
	{ "PrevTimeScene", PREV_TIME_SCENE, 0 },
	{ "PrevTimeSceneAbs", PREV_TIME_SCENE_ABS, 0 },
};
}

CRyEffectBindLastFrameInfo::CRyEffectBindLastFrameInfo(IrrlichtDevice* device, IRyLastFrameInfo* lastFrame,
	IRySceneManager* scene) :
	Device(device), Driver(device ? device->getVideoDriver() : nullptr), LastFrame(lastFrame), Scene(scene)
{
}

bool CRyEffectBindLastFrameInfo::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindLastFrameInfo::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	// With no last-frame source, none of these semantics gets a setter.
	if (!ryHasSemantic(constant) || !LastFrame)
		return nullptr;
	for (const auto& row : Rows)
		if (!std::strcmp(row.Semantic, constant.Semantic))
		{
			// The bind data must hold at least eight bytes; memcpy avoids assuming alignment.
			std::memcpy(bindData, &row.Row, sizeof(u32));
			std::memcpy(bindData + 4, &row.Transpose, sizeof(u32));
			return ryBindFunction(&CRyEffectBindLastFrameInfo::set);
		}
	return nullptr;
}

void CRyEffectBindLastFrameInfo::set(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	u32 row, transpose;
	std::memcpy(&row, bindData, sizeof(row));
	std::memcpy(&transpose, bindData + 4, sizeof(transpose));
	const bool transposed = transpose != 0;
	const core::matrix4& view = Driver->getTransform(video::ETS_VIEW);
	switch (row)
	{
	case PREV_VIEW: rySendMatrix(services, constant, LastFrame->getPrevView(), transposed); break;
	case PREV_VIEW_INVERSE: rySendMatrix(services, constant, ryInverseOrSelf(LastFrame->getPrevView()), transposed); break;
	case PREV_PROJECTION: rySendMatrix(services, constant, LastFrame->getPrevProjection(), transposed); break;
	case PREV_VIEW_PROJECTION:
		rySendMatrix(services, constant, LastFrame->getPrevProjection() * LastFrame->getPrevView(), transposed);
		break;
	case VIEW_INVERSE_PREV_VIEW_PROJECTION:
		// The rightmost matrix is applied first, as in projection * view: current view space goes
		// back to world, then into the previous frame's clip space.
		rySendMatrix(services, constant,
			LastFrame->getPrevProjection() * LastFrame->getPrevView() * ryInverseOrSelf(view), transposed);
		break;
	case FPS:
	{
		const f32 value = LastFrame->getFps();
		rySendByName(services, constant, constant.Name, &value, 1);
		break;
	}
	case RENDER_COUNT:
	{
		const f32 value = f32(LastFrame->getRenderCount());
		rySendByName(services, constant, constant.Name, &value, 1);
		break;
	}
	case CAMERA_TRANSITION:
	{
		// Sends 1 or 0, from isCameraTransition with the current view.
		const f32 value = LastFrame->isCameraTransition(view, 1.0f, 20.0f) ? 1.0f : 0.0f;
		rySendByName(services, constant, constant.Name, &value, 1);
		break;
	}
	// The time is divided by 1000: 2500 gives 2.5.
	case PREV_TIME_SCENE: rySendFloat(services, constant, f32(LastFrame->getPrevTimeScene()) / 1000.0f); break;
	case PREV_TIME_SCENE_ABS:
	{
		// Without a scene manager the start is 0, and this equals PrevTimeScene.
		const u32 start = Scene ? Scene->getSceneStartTime() : 0;
		rySendFloat(services, constant, f32(u32(LastFrame->getPrevTimeScene() + start)) / 1000.0f);
		break;
	}
	// An unknown row sends nothing.
	default: break;
	}
}
