// Live update of a slot from its changed scene file: the new description is read and the whole
// plan made before anything is touched; then only what the plan names is remade or set up again.
#include "RySceneSlots.h"

#include "RyCameraEffectApi.h"
#include "RyCubeMapApi.h"
#include "RyEffectApi.h"
#include "RyFxEmitterApi.h"
#include "RyLightApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyProbesApi.h"
#include "RyRendererApi.h"
#include "RySceneClockApi.h"
#include "RySceneItems.h"
#include "RySceneSampling.h"
#include "RySceneUpdatePlan.h"
#include "IRyParticleSystemSceneNode.h"

#include <algorithm>

using irr::u32;

namespace
{

int planned(const std::vector<s32>& actions, int i)
{
	// An index with no entry in the plan is rebuilt.
	return i < int(actions.size()) ? actions[size_t(i)] : RY_UPDATE_REBUILD;
}

void makeLight(SRySceneSlot* slot, int i)
{
	ryMakeLight(slot->lightBase + i);
	// The light is made first and then filled from the new description's entry and record.
	ryBuildSceneLight(slot->lightBase + i, rySceneListItem(slot->desc->lights, i), &slot->desc->lightRecords[i]);
}

void makeCubeMap(SRySceneSlot* slot, int i)
{
	const SRySceneCubeMap& cube = slot->desc->cubeMapRecords[i];
	// Takes the same arguments as the cube map made at load time.
	ryMakeCubeMap(slot->cubeMapBase + i, cube.textureSize, cube.renderType == 1, cube.useLatLong != 0, cube.name);
}

void makeProbes(SRySceneSlot* slot)
{
	const SRySceneDesc* d = slot->desc;
	ryMakeProbes(slot->probesId, d->probesSettings.textureName);
	// The probe records are applied only when the probes were created and ryInitProbes returned 0.
	if (ryProbesExist(slot->probesId) &&
	    ryInitProbes(slot->probesId, u32(d->probesSettings.textureSize), u32(d->probeCount)) == 0)
		ryBuildSceneProbes(slot->probesId, d->probeCount, d->probeRecords);
}

//! Builds and sets up object i again under its ID, keeping whether it was shown.
void rebuildObject(SRySceneSlot* slot, int i, bool visible)
{
	const int id = slot->objectBase + i;
	const SRfNode* node = rySceneListItem(slot->desc->objects, i);
	// When the build fails, setup and the lock and visibility steps are skipped, so the ID is left
	// without an item.
	if (ryBuildSceneObject(id, node, &slot->desc->objectRecords[i], slot, 0, 0) != 0)
		return;
	rySetupSceneObject(id, node, &slot->desc->objectRecords[i], slot);
	// Objects of an extra slot are locked on, as at load.
	if (slot->extra)
		ryLockObjectOn(id);
	if (!visible)
		ryHideObject(id);
}

void buildFxEmitter(SRySceneSlot* slot, int i, bool visible)
{
	const int id = slot->fxEmitterBase + i;
	const SRfNode* node = rySceneListItem(slot->desc->fxEmitters, i);
	if (ryBuildSceneFxEmitter(id, node, slot, i) != 0)
		return;
	// Setup and the lock and visibility steps run only for an emitter that built.
	rySetupSceneFxEmitter(id, node, &slot->desc->fxEmitterRecords[i]);
	if (slot->extra)
		ryLockFxEmitterOn(id);
	if (!visible)
		ryHideFxEmitter(id);
}

void buildCameraShader(SRySceneSlot* slot, int i)
{
	const int id = slot->cameraShaderBase + i;
	// The flag is cleared before the build, so a failed build leaves the shader counted as not
	// shown.
	slot->cameraShaderShown[i] = 0;
	if (ryBuildSceneCameraShader(id, &slot->desc->cameraShaderRecords[i]) != 0)
		return;
	SRyEffectParamBlock block;
	// Parameters are evaluated at time 0, as at load, until the animation updates them.
	ryEvaluateEffectParameters(&block, slot->desc->cameraShaderRecords[i].effect, 0.0f);
	ryApplyCameraEffectParameters(id, &block, true);
}

bool anyObjectVisible(const SRySceneSlot* slot, int count)
{
	for (int i = 0; i < count; ++i)
		if (ryObjectExist(slot->objectBase + i) && ryObjectVisible(slot->objectBase + i))
			return true;
	return false;
}

bool anyLightVisible(const SRySceneSlot* slot, int count)
{
	for (int i = 0; i < count; ++i)
		if (ryLightVisible(slot->lightBase + i))
			return true;
	return false;
}

} // namespace

int ryUpdateScene(const char* path, int id, int noBake)
{
	// Error code 2 is reported for a bad or free slot; nothing is loaded then.
	SRySceneSlot* slot = ryGetSceneSlot(id, 2);
	if (!slot)
		return -1;
	SRySceneDesc* newDesc = ryLoadSceneFile(path ? path : "");
	if (!newDesc)
	{
		rySetLastError(1, "Failed to load scene file '%s', error: %s", path ? path : "", ryGetSceneFileError());
		return -1;
	}
	SRySceneUpdatePlan plan;
	SRySceneDesc* oldDesc = slot->desc;
	// A refused plan frees only the new description. The slot keeps its old description and items
	// untouched.
	if (ryPlanSceneUpdate(&plan, oldDesc, newDesc, slot->extra, noBake) != 0)
	{
		ryFreeSceneFile(newDesc);
		return -1;
	}
	slot->liveUpdated = 1;
	// Taken from the old objects before any deletion. Later it decides whether newly made objects
	// and emitters start shown.
	const bool shown = anyObjectVisible(slot, oldDesc->objectCount);
	// From here the items are made from the new description; the old one still gives the counts of
	// what goes.
	slot->desc = newDesc;
	SRySceneDesc* d = newDesc;

	// An extra slot leaves the global render settings, clock and lights to the main scene.
	if (!slot->extra)
	{
		ryApplySceneRenderSettings(d);
		rySetSceneStartTime(rySceneDescStartTimeMs(d));
		rySetSceneFrameRate(d->framesPerSecond);
		if (plan.remakeAllLights)
		{
			// A light is made shown; those of a hidden slot must stay dark, or they would light
			// whatever scene is shown. A shown slot whose objects are all hidden for now still has
			// lights on, which tells it from a hidden one.
			const bool lightsShown = shown || anyLightVisible(slot, oldDesc->lightCount);
			// Lights are deleted by the old count and made by the new one, so a scene with fewer
			// lights loses the surplus IDs.
			for (int i = 0; i < oldDesc->lightCount; ++i)
				ryDeleteLight(slot->lightBase + i);
			for (int i = 0; i < d->lightCount; ++i)
			{
				makeLight(slot, i);
				if (!lightsShown)
					ryHideLight(slot->lightBase + i);
			}
		}
		else
			for (int i = 0; i < d->lightCount; ++i)
				if (planned(plan.lights, i) != RY_UPDATE_KEEP)
					ryBuildSceneLight(slot->lightBase + i, rySceneListItem(d->lights, i), &d->lightRecords[i]);
	}

	// Cube maps are deleted by the old count and made by the new one. Otherwise only indices the
	// plan marks for rebuilding are remade.
	if (plan.remakeAllCubeMaps)
	{
		for (int i = 0; i < oldDesc->cubeMapCount; ++i)
			ryDeleteCubeMap(slot->cubeMapBase + i);
		for (int i = 0; i < d->cubeMapCount; ++i)
			makeCubeMap(slot, i);
	}
	else
		for (int i = 0; i < d->cubeMapCount; ++i)
			if (planned(plan.cubeMaps, i) == RY_UPDATE_REBUILD)
			{
				ryDeleteCubeMap(slot->cubeMapBase + i);
				makeCubeMap(slot, i);
			}

	switch (plan.probes)
	{
	case RY_PROBES_MAKE: makeProbes(slot); break;
	case RY_PROBES_DELETE: ryDeleteProbes(slot->probesId); break;
	case RY_PROBES_SET: ryBuildSceneProbes(slot->probesId, d->probeCount, d->probeRecords); break;
	// The refusal is only reported; the probes stay as they were.
	case RY_PROBES_REFUSED:
		ryMessageBox("%s", RySceneProbesRefusedMessage);
		break;
	default: break;
	}

	if (plan.velocityChanged && !slot->extra)
		ryApplySceneVelocityOptions(d);

	// Every object is rebuilt with the slot's shown state, since none keeps its own.
	if (plan.rebuildAllObjects)
	{
		for (int i = 0; i < oldDesc->objectCount; ++i)
			ryDeleteObject(slot->objectBase + i);
		for (int i = 0; i < d->objectCount; ++i)
			rebuildObject(slot, i, shown);
	}
	else
		for (int i = 0; i < d->objectCount; ++i)
		{
			const int objectId = slot->objectBase + i;
			const int action = planned(plan.objects, i);
			if (action == RY_UPDATE_REBUILD)
			{
				// An object that existed keeps its own visibility. A new one follows the slot.
				const bool visible = ryObjectExist(objectId) ? ryObjectVisible(objectId) : shown;
				ryDeleteObject(objectId);
				rebuildObject(slot, i, visible);
			}
			else if (action == RY_UPDATE_SETUP && ryObjectExist(objectId))
				rySetupSceneObject(objectId, rySceneListItem(d->objects, i), &d->objectRecords[i], slot);
		}

	if (plan.rebuildRenderer && !slot->extra)
	{
		if (oldDesc->hasRenderCommands)
		{
			// The default renderer is selected before the current one is deleted. Its effects go
			// with it, counted by the old description.
			ryUseDefaultRenderer();
			ryDeleteRenderer(slot->rendererId);
			for (int n = 0; n < oldDesc->effectCount; ++n)
				ryDeleteEffect(slot->effectBase + n);
		}
		// The new renderer is selected only when it built without error.
		if (d->hasRenderCommands && ryBuildSceneRenderer(slot->rendererId, slot->effectBase, slot->lightBase, d) == 0)
			rySelectRenderer(slot->rendererId);
	}

	// Surfaces are applied after the renderer is rebuilt, the same order the load uses.
	for (int i = 0; i < d->objectCount; ++i)
		if (planned(plan.objectSurfaces, i) && ryObjectExist(slot->objectBase + i))
			ryApplySceneSurfaces(slot->objectBase + i, rySceneListItem(d->objects, i), &d->objectRecords[i]);

	if (plan.remakeAllFxEmitters)
	{
		for (int i = 0; i < oldDesc->fxEmitterCount; ++i)
			ryDeleteFxEmitter(slot->fxEmitterBase + i);
		for (int i = 0; i < d->fxEmitterCount; ++i)
			buildFxEmitter(slot, i, shown);
	}
	else
		for (int i = 0; i < d->fxEmitterCount; ++i)
		{
			const int emitterId = slot->fxEmitterBase + i;
			const int action = planned(plan.fxEmitters, i);
			if (action == RY_UPDATE_REBUILD)
			{
				// An existing emitter with no node counts as hidden.
				const bool visible = ryFxEmitterExist(emitterId) ? ryGetFxEmitterNode(emitterId) &&
				                                                      ryGetFxEmitterNode(emitterId)->isVisible()
				                                                : shown;
				ryDeleteFxEmitter(emitterId);
				buildFxEmitter(slot, i, visible);
			}
			else if (action == RY_UPDATE_SETUP && ryFxEmitterExist(emitterId))
				rySetupSceneFxEmitter(emitterId, rySceneListItem(d->fxEmitters, i), &d->fxEmitterRecords[i]);
		}
	// Parents are linked only after the rebuild loop, so each link sees the emitters made above.
	if (plan.remakeAllFxEmitters || plan.relinkFxEmitterParents)
		for (int i = 0; i < d->fxEmitterCount; ++i)
			ryLinkSceneFxEmitterParent(slot->fxEmitterBase + i, rySceneListItem(d->fxEmitters, i), slot, i);
	// The emitted counts of every existing emitter are reset, whether or not it changed.
	for (int i = 0; i < d->fxEmitterCount; ++i)
		if (ryFxEmitterExist(slot->fxEmitterBase + i))
			ryFxResetEmitterEmittedCount(slot->fxEmitterBase + i);

	if (!slot->extra)
	{
		// The old count is capped the same way rySceneCameraShaderLimit caps the new one, so only
		// IDs that were made get deleted.
		const int oldShaders = std::min(oldDesc->cameraShaderCount, RY_SCENE_MAX_CAMERA_SHADERS);
		const int newShaders = rySceneCameraShaderLimit(d);
		if (plan.remakeAllCameraShaders)
		{
			for (int i = 0; i < oldShaders; ++i)
			{
				ryDeleteCameraEffect(slot->cameraShaderBase + i);
				slot->cameraShaderShown[i] = 0;
			}
			for (int i = 0; i < newShaders; ++i)
				buildCameraShader(slot, i);
		}
		else
			for (int i = 0; i < newShaders; ++i)
			{
				const int shaderId = slot->cameraShaderBase + i;
				const int action = planned(plan.cameraShaders, i);
				// A kept shader that still exists is left alone, or only re-evaluated for PARAMS.
				// A REBUILD, or a shader that is missing, falls through to be made again.
				if (action != RY_UPDATE_REBUILD && ryCameraEffectExist(shaderId))
				{
					if (action == RY_UPDATE_PARAMS)
					{
						SRyEffectParamBlock block;
						ryEvaluateEffectParameters(&block, d->cameraShaderRecords[i].effect, 0.0f);
						ryApplyCameraEffectParameters(shaderId, &block, true);
					}
					continue;
				}
				ryDeleteCameraEffect(shaderId);
				buildCameraShader(slot, i);
			}
	}

	// The old description is freed only now, because the deletions above read their counts from
	// it.
	ryFreeSceneFile(oldDesc);
	// Precalculation runs on the slot's new description.
	if (plan.precalcCubeMaps)
		ryPrecalcSceneCubeMaps(id, plan.animated);
	if (plan.precalcProbes)
		ryPrecalcSceneProbes(id, plan.animated);
	return 0;
}
