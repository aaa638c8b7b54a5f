/*
 * Answers three time semantics with a float in seconds, computed when the constant is sent. "Time"
 * and "Time0_X" read the device timer, and "TimeScene" reads the scene manager's scene time.
 * "TimeSceneAbs" sends the scene's start time plus its scene time. No bind data is used, and a
 * missing device, timer or scene manager sends 0.
 */
#include "CRyEffectBindTime.h"
#include "IRySceneManager.h"
#include "RyEffectBindSend.h"

#include <ITimer.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

namespace
{
// Milliseconds to seconds, so 1500 gives 1.5.
f32 toSeconds(u32 milliseconds)
{
	return f32(milliseconds) / 1000.0f;
}
}

CRyEffectBindTime::CRyEffectBindTime(IrrlichtDevice* device, IRySceneManager* sceneManager) :
	Device(device), SceneManager(sceneManager)
{
}

bool CRyEffectBindTime::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindTime::getBindFunction(const SRyFxConstBind& constant, u8*)
{
	// A constant without a semantic is left to the other binds.
	if (!ryHasSemantic(constant))
		return nullptr;
	const c8* semantic = constant.Semantic;
	// Names must match exactly, with case, as strcmp compares them.
	if (!std::strcmp(semantic, "Time") || !std::strcmp(semantic, "Time0_X"))
		return ryBindFunction(&CRyEffectBindTime::setTime);
	if (!std::strcmp(semantic, "TimeScene"))
		return ryBindFunction(&CRyEffectBindTime::setSceneTime);
	if (!std::strcmp(semantic, "TimeSceneAbs"))
		return ryBindFunction(&CRyEffectBindTime::setSceneTimeAbsolute);
	return nullptr;
}

void CRyEffectBindTime::setTime(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8*)
{
	ITimer* timer = Device ? Device->getTimer() : nullptr;
	rySendFloat(services, constant, timer ? toSeconds(timer->getTime()) : 0.0f);
}

void CRyEffectBindTime::setSceneTime(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	rySendFloat(services, constant, SceneManager ? toSeconds(SceneManager->getSceneTime()) : 0.0f);
}

void CRyEffectBindTime::setSceneTimeAbsolute(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	// Summed as unsigned 32-bit numbers: the absolute clock wraps like the millisecond counters.
	const u32 milliseconds = SceneManager ? SceneManager->getSceneStartTime() + SceneManager->getSceneTime() : 0;
	rySendFloat(services, constant, toSeconds(milliseconds));
}
