// Deciding a live update from two scene descriptions.
#include "RySceneUpdatePlan.h"

#include "RySceneCompare.h"
#include "RySceneSampling.h"
#include "RySceneTime.h"

#include <cstring>

const char* const RySceneProbesRefusedMessage = "Cannot recreate probes in use; need to restart the engine";

namespace
{
const SRfNode* renderChannel(const SRySceneDesc* desc, const char* name)
{
	// Returns null when no render channel has that name.
	for (int c = 0; c < RY_SCENE_RENDER_CHANNELS; ++c)
		if (std::strcmp(RySceneRenderChannelNames[c], name) == 0)
			return desc->renderChannels[c];
	return nullptr;
}

bool velocityChanged(const SRySceneDesc* a, const SRySceneDesc* b)
{
	for (const char* name : { "CH_VELOCITY_SOLID", "CH_VELOCITY_TRANSPARENT" })
		if (rySceneEntryInt(renderChannel(a, name), 0) != rySceneEntryInt(renderChannel(b, name), 0))
			return true;
	return false;
}

void planLights(SRySceneUpdatePlan& plan, const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc)
{
	// The vector is sized by the new count first, so that after a count change it has one REBUILD
	// entry for each new light.
	plan.lights.assign(size_t(newDesc->lightCount), RY_UPDATE_KEEP);
	if (newDesc->lightCount != oldDesc->lightCount)
	{
		plan.remakeAllLights = 1;
		plan.lights.assign(plan.lights.size(), RY_UPDATE_REBUILD);
		return;
	}
	for (s32 i = 0; i < newDesc->lightCount; ++i)
		if (ryCompareSceneLights(newDesc, oldDesc, i))
			plan.lights[size_t(i)] = RY_UPDATE_SETUP;
}

void planCubeMaps(SRySceneUpdatePlan& plan, const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc)
{
	plan.cubeMaps.assign(size_t(newDesc->cubeMapCount), RY_UPDATE_KEEP);
	bool sameList = newDesc->cubeMapCount == oldDesc->cubeMapCount;
	// Cube maps are matched by position: equal counts and, in order, names equal ignoring case.
	// Swapping two names therefore remakes every cube map.
	for (s32 i = 0; sameList && i < newDesc->cubeMapCount; ++i)
		sameList = rySceneSameTextNoCase(newDesc->cubeMapRecords[i].name, oldDesc->cubeMapRecords[i].name);
	if (!sameList)
	{
		plan.remakeAllCubeMaps = 1;
		plan.cubeMaps.assign(plan.cubeMaps.size(), RY_UPDATE_REBUILD);
		plan.precalcCubeMaps = 1;
		return;
	}
	for (s32 i = 0; i < newDesc->cubeMapCount; ++i)
	{
		const SRySceneCubeMap& a = newDesc->cubeMapRecords[i];
		const SRySceneCubeMap& b = oldDesc->cubeMapRecords[i];
		// A changed size, render type or lat-long layout is not set in place: only that map is
		// rebuilt, and the rebuild asks for a new precalculation.
		if (a.textureSize != b.textureSize || a.renderType != b.renderType || a.useLatLong != b.useLatLong)
		{
			plan.cubeMaps[size_t(i)] = RY_UPDATE_REBUILD;
			plan.precalcCubeMaps = 1;
		}
	}
}

bool probePlacesDiffer(const SRySceneDesc* a, const SRySceneDesc* b)
{
	// Loops over a's count; the caller reaches this only after planProbes has found both counts
	// equal.
	for (s32 i = 0; i < a->probeCount; ++i)
	{
		float pa[3], pb[3];
		RF_GetFloat3(a->probeRecords[i].position, 0, pa);
		RF_GetFloat3(b->probeRecords[i].position, 0, pb);
		const float ra = RF_GetFloat(a->probeRecords[i].radius, 0);
		const float rb = RF_GetFloat(b->probeRecords[i].radius, 0);
		// memcmp compares bit patterns rather than float values, so 0.f and -0.f count as a
		// change.
		if (std::memcmp(pa, pb, sizeof(pa)) != 0 || std::memcmp(&ra, &rb, sizeof(ra)) != 0)
			return true;
	}
	return false;
}

s32 planProbes(const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc)
{
	// Enabled state is decided first. With probes on in both scenes, a new texture name, a new
	// size or a new count is refused, because probes in use are not recreated. Moved or resized
	// probes only give SET.
	if (!oldDesc->probesEnabled)
		return newDesc->probesEnabled ? RY_PROBES_MAKE : RY_PROBES_KEEP;
	if (!newDesc->probesEnabled)
		return RY_PROBES_DELETE;
	const SRySceneProbesSettings& a = newDesc->probesSettings;
	const SRySceneProbesSettings& b = oldDesc->probesSettings;
	if (!rySceneSameText(a.textureName, b.textureName) || a.textureSize != b.textureSize ||
	    newDesc->probeCount != oldDesc->probeCount)
		return RY_PROBES_REFUSED;
	return probePlacesDiffer(newDesc, oldDesc) ? RY_PROBES_SET : RY_PROBES_KEEP;
}

void planObjects(SRySceneUpdatePlan& plan, const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc)
{
	const size_t count = size_t(newDesc->objectCount);
	plan.objects.assign(count, RY_UPDATE_KEEP);
	plan.objectSurfaces.assign(count, 0);
	// A velocity change or a changed object list rebuilds every object and reapplies all surfaces.
	// Otherwise each object is judged alone: a build change rebuilds it, and a settings change
	// sets it up.
	if (plan.velocityChanged || ryCompareSceneObjectLists(newDesc, oldDesc))
	{
		plan.rebuildAllObjects = 1;
		plan.objects.assign(count, RY_UPDATE_REBUILD);
		plan.objectSurfaces.assign(count, 1);
		return;
	}
	for (s32 i = 0; i < newDesc->objectCount; ++i)
	{
		if (ryCompareSceneObjectBuild(newDesc, oldDesc, i))
		{
			plan.objects[size_t(i)] = RY_UPDATE_REBUILD;
			plan.objectSurfaces[size_t(i)] = 1;
			continue;
		}
		if (ryCompareSceneObjectSettings(newDesc, oldDesc, i))
			plan.objects[size_t(i)] = RY_UPDATE_SETUP;
		// Surfaces of kept and set-up objects follow the surface-effect comparison alone.
		plan.objectSurfaces[size_t(i)] = ryCompareSceneObjectSurfaceEffects(newDesc, oldDesc, i);
	}
}

void planFxEmitters(SRySceneUpdatePlan& plan, const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc)
{
	plan.fxEmitters.assign(size_t(newDesc->fxEmitterCount), RY_UPDATE_KEEP);
	if (newDesc->fxEmitterCount != oldDesc->fxEmitterCount)
	{
		plan.remakeAllFxEmitters = 1;
		plan.fxEmitters.assign(plan.fxEmitters.size(), RY_UPDATE_REBUILD);
		// A count change, like any rebuilt emitter below, links every emitter's parent again.
		plan.relinkFxEmitterParents = 1;
		return;
	}
	for (s32 i = 0; i < newDesc->fxEmitterCount; ++i)
	{
		if (ryCompareSceneFxEmitterBuild(newDesc, oldDesc, i))
		{
			plan.fxEmitters[size_t(i)] = RY_UPDATE_REBUILD;
			plan.relinkFxEmitterParents = 1;
		}
		else if (ryCompareSceneFxEmitterSettings(newDesc, oldDesc, i))
			plan.fxEmitters[size_t(i)] = RY_UPDATE_SETUP;
	}
}

const char* effectFile(const SRySceneCameraShader& shader)
{
	return shader.effect ? shader.effect->filename : nullptr;
}

const char* effectFlags(const SRySceneCameraShader& shader)
{
	return shader.effect ? shader.effect->cflags : nullptr;
}

void planCameraShaders(SRySceneUpdatePlan& plan, const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc)
{
	const int count = rySceneCameraShaderLimit(newDesc);
	plan.cameraShaders.assign(size_t(count), RY_UPDATE_KEEP);
	bool sameList = newDesc->cameraShaderCount == oldDesc->cameraShaderCount;
	for (int i = 0; sameList && i < count; ++i)
		sameList = rySceneSameTextNoCase(effectFile(newDesc->cameraShaderRecords[i]),
		                                 effectFile(oldDesc->cameraShaderRecords[i]));
	if (!sameList)
	{
		plan.remakeAllCameraShaders = 1;
		plan.cameraShaders.assign(size_t(count), RY_UPDATE_REBUILD);
		return;
	}
	for (int i = 0; i < count; ++i)
	{
		const SRySceneCameraShader& a = newDesc->cameraShaderRecords[i];
		const SRySceneCameraShader& b = oldDesc->cameraShaderRecords[i];
		// Changed compile flags need a new camera shader. Changed effect contents alone only
		// reapply its parameters.
		if (!rySceneSameText(effectFlags(a), effectFlags(b)))
			plan.cameraShaders[size_t(i)] = RY_UPDATE_REBUILD;
		else if (ryCompareSceneEffects(a.effect, b.effect))
			plan.cameraShaders[size_t(i)] = RY_UPDATE_PARAMS;
	}
}
} // namespace

int ryPlanSceneUpdate(SRySceneUpdatePlan* plan, const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc, int extra,
                      int noBake)
{
	if (!plan)
		return -1;
	*plan = SRySceneUpdatePlan();
	if (!oldDesc || !newDesc)
		return -1;
	plan->animated = rySceneDescIsAnimated(newDesc);
	plan->extra = extra ? 1 : 0;
	// An extra slot uses the main scene's lights, renderer and camera shaders, so those parts of
	// its plan stay empty or 0.
	if (!extra)
	{
		planLights(*plan, oldDesc, newDesc);
		// Must run before planObjects, which rebuilds every object when velocityChanged is set.
		plan->velocityChanged = velocityChanged(newDesc, oldDesc);
	}
	planCubeMaps(*plan, oldDesc, newDesc);
	plan->probes = planProbes(oldDesc, newDesc);
	planObjects(*plan, oldDesc, newDesc);
	if (!extra)
		plan->rebuildRenderer = plan->remakeAllLights || ryCompareSceneFiles(newDesc, oldDesc);
	planFxEmitters(*plan, oldDesc, newDesc);
	if (!extra)
		planCameraShaders(*plan, oldDesc, newDesc);

	// For an animated scene with noBake 0, both precalculations run. With noBake 1, cube maps run
	// only if planCubeMaps asked for them, and probes only when they are newly made.
	const bool bake = plan->animated && !noBake;
	plan->precalcCubeMaps = plan->precalcCubeMaps || bake;
	plan->precalcProbes = plan->probes == RY_PROBES_MAKE || bake;
	return 0;
}
