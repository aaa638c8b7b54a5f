/*
 * Manages a fixed table of scene slots, each holding a loaded description and the ID bases of the
 * items built from it: objects, lights, FX emitters, cube maps, probes, camera shaders, a renderer
 * and its effects. ryLoadScene reads the file, buildSceneItems makes every item in dependency
 * order, and the scene is then hidden until ryShowScene turns the items and global render state
 * on. animate samples every item at a time in milliseconds and records that time in lastMs, which
 * the precalculation functions restore after animating to a render time. An extra slot builds no
 * lights, renderer or camera shaders and leaves global settings alone, so it can be layered on the
 * main scene. A load hook reports progress and can stop a load, and SlotChanges lets a load notice
 * that its slot was deleted or reloaded during the hook.
 */
#include "RySceneSlots.h"

#include "RyCameraEffectApi.h"
#include "RyCubeMapApi.h"
#include "RyEffectApi.h"
#include "RyFrameCommands.h"
#include "RyFxEmitterApi.h"
#include "RyLightApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyProbesApi.h"
#include "RyRendererApi.h"
#include "RySceneClockApi.h"
#include "RySceneItems.h"
#include "RySceneSampling.h"

#include <cstring>

using irr::u32;

// Indexed by scene ID. A slot is live only while inUse is set and desc is non-null.
SRySceneSlot rySceneSlots[RY_SCENE_SLOT_COUNT];

namespace
{

// An optional progress hook with its user pointer. The pointer is dropped when the hook is
// cleared.
RySceneLoadHook LoadHook = nullptr;
void* LoadHookUser = nullptr;
// When nonzero, failures to create cube maps or probes during a load also raise a message box.
int LoadMessageBoxes = 0;
// Counts the loads and deletions of each slot. The load hook runs outside code (a script's
// function) that may delete or replace the very slot being loaded; the load must then stop
// instead of building on a description that is gone.
unsigned SlotChanges[RY_SCENE_SLOT_COUNT];

//! Calls the hook, when set, for slot `id`; true when the load must stop: the hook asked for it,
//! or the slot was deleted or loaded again meanwhile.
bool hookStopsLoad(int id, int percent)
{
	if (!LoadHook)
		return false;
	// The counter is sampled before the hook runs, so any load or delete of this slot inside the
	// hook shows up as a difference.
	const unsigned changes = SlotChanges[id];
	return LoadHook(percent, LoadHookUser) != 0 || SlotChanges[id] != changes;
}

void resetSwitches(SRySceneSlot* slot)
{
	SRySceneSwitches& s = slot->switches;
	// Every switch is set back to -1, both on load and on hide, so a slot shown again starts from
	// the same state.
	s.glow = s.streak = s.dof = s.advancedDof = s.bloom = s.ssao = s.shadow = -1;
	s.aaJitter = s.aaLocation = s.aaMode = s.aaBlending = s.aaBlendingWeight = s.aaVelocityLimit = -1;
	s.aaVelocityLimitValue = 0.0f;
}

const SRfNode* objectNode(const SRySceneSlot* slot, int i)
{
	return rySceneListItem(slot->desc->objects, i);
}

const SRfNode* emitterNode(const SRySceneSlot* slot, int i)
{
	return rySceneListItem(slot->desc->fxEmitters, i);
}

int cameraShaderCount(const SRySceneSlot* slot)
{
	// Capped at RY_SCENE_MAX_CAMERA_SHADERS, so loops never reach shader IDs that were not made.
	return rySceneCameraShaderLimit(slot->desc);
}

void hideFxEmitters(const SRySceneSlot* slot)
{
	for (int i = 0; i < slot->desc->fxEmitterCount; ++i)
		ryHideFxEmitter(slot->fxEmitterBase + i);
}

void showFxEmitters(const SRySceneSlot* slot)
{
	for (int i = 0; i < slot->desc->fxEmitterCount; ++i)
		ryShowFxEmitter(slot->fxEmitterBase + i);
}

void hideCameraShaders(SRySceneSlot* slot)
{
	for (int i = 0; i < cameraShaderCount(slot); ++i)
	{
		if (ryCameraEffectExist(slot->cameraShaderBase + i))
			ryHideCameraEffect(slot->cameraShaderBase + i);
		// The shown flag is cleared even for a shader that does not exist, keeping flags and
		// effects in step.
		slot->cameraShaderShown[i] = 0;
	}
}

//! The animation without reports: the callers validated the slot.
void animate(SRySceneSlot* slot, int ms);

void cubeMapPosition(const SRySceneCubeMap& cube, float t, float out[3])
{
	// An absent curve contributes zeros. For example, position (1, 2, 3) plus offset (0, 1, 0)
	// renders from (1, 3, 3).
	float offset[3] = { 0.0f, 0.0f, 0.0f };
	out[0] = out[1] = out[2] = 0.0f;
	if (cube.position)
		RF_FP3_Lerp(cube.position, t, out);
	if (cube.cameraOffset)
		RF_FP3_Lerp(cube.cameraOffset, t, offset);
	for (int c = 0; c < 3; ++c)
		out[c] += offset[c];
}

} // namespace

void rySetLoadSceneCallback(RySceneLoadHook hook, void* user)
{
	LoadHook = hook;
	// The user pointer is kept only with a hook, so a stale pointer is never passed later.
	LoadHookUser = hook ? user : nullptr;
}

void rySetSceneLoadMessageBoxes(int on)
{
	LoadMessageBoxes = on ? 1 : 0;
}

int ryGetSceneLoadMessageBoxes()
{
	return LoadMessageBoxes;
}

SRySceneSlot* ryGetSceneSlot(int id, int code, int freeIsInvalid)
{
	if (id < 0 || id >= RY_SCENE_SLOT_COUNT)
	{
		// `code` is the error number reported. An out-of-range ID always reports as invalid.
		rySetLastError(code, "Invalid Scene ID %d", id);
		return nullptr;
	}
	SRySceneSlot* slot = &rySceneSlots[id];
	if (!slot->inUse || !slot->desc)
	{
		// `freeIsInvalid` only chooses the wording for a free slot; null is returned either way.
		if (freeIsInvalid)
			rySetLastError(code, "Invalid Scene ID %d", id);
		else
			rySetLastError(code, "Scene ID %d does not exist", id);
		return nullptr;
	}
	return slot;
}

// Builds every item of a freshly read slot, in the order other items need them.
static int buildSceneItems(SRySceneSlot* slot, const SRySceneIdBases* bases)
{
	// The slot's ID is its offset in rySceneSlots, which hookStopsLoad uses to index SlotChanges.
	const int slotId = int(slot - rySceneSlots);
	SRySceneDesc* d = slot->desc;
	if (rySceneFrameStepMissing(d))
		ryLog(RY_LOG_WARN, "Scene '%s' has no frame step; it is animated with a step of 1", slot->name);
	if (d->cameraCount <= 0)
		ryLog(RY_LOG_WARN | RY_LOG_MESSAGE_BOX, "There is no camera in the scene");
	const SRfNode* info = RF_FindChild(d->scene, "SceneInfo");
	// "effectSilentParamError" is looked for under "SceneInfo" when that child exists, otherwise
	// on the scene root.
	if (rySceneInt(info ? info : d->scene, "effectSilentParamError", 0) != 0)
		rySetEffectParamErrorReports(false);

	// Lights are made only for a main slot, before the objects and the renderer that may use them.
	if (!slot->extra)
		for (int i = 0; i < d->lightCount; ++i)
		{
			ryMakeLight(slot->lightBase + i);
			ryBuildSceneLight(slot->lightBase + i, rySceneListItem(d->lights, i), &d->lightRecords[i]);
		}
	for (int i = 0; i < d->cubeMapCount; ++i)
	{
		const SRySceneCubeMap& cube = d->cubeMapRecords[i];
		const int id = slot->cubeMapBase + i;
		ryMakeCubeMap(id, cube.textureSize, cube.renderType == 1, cube.useLatLong != 0, cube.name);
		// A cube map that fails is reported but does not stop the load.
		if (!ryCubeMapExist(id) && LoadMessageBoxes)
			ryMessageBox("The cubemap id=%d cannot be created", id);
	}
	if (d->probesEnabled)
	{
		const SRySceneProbesSettings& probes = d->probesSettings;
		ryMakeProbes(slot->probesId, probes.textureName);
		// A probe failure sets the last error and the load goes on without probes.
		if (!ryProbesExist(slot->probesId))
		{
			if (LoadMessageBoxes)
				ryMessageBox("The probes id=%d cannot be created", slot->probesId);
			rySetLastError(-1, "Failed to create probes");
		}
		else if (ryInitProbes(slot->probesId, u32(probes.textureSize), u32(d->probeCount)) != 0)
		{
			if (LoadMessageBoxes)
				ryMessageBox("The probes id=%d cannot be init", slot->probesId);
			rySetLastError(-1, "Failed to init probes");
		}
		else
			ryBuildSceneProbes(slot->probesId, d->probeCount, d->probeRecords);
	}
	for (int i = 0; i < d->objectCount; ++i)
	{
		// The hook runs before each object. When it stops the load, the items built so far stay
		// and ryLoadScene returns 1 without hiding the scene.
		if (hookStopsLoad(slotId, rySceneLoadPercent(i, d->objectCount)))
			return 1;
		const int id = slot->objectBase + i;
		const SRfNode* node = objectNode(slot, i);
		// A failed object is skipped and the next one is tried.
		if (ryBuildSceneObject(id, node, &d->objectRecords[i], slot, bases->reuseObjects, 1) != 0)
			continue;
		rySetupSceneObject(id, node, &d->objectRecords[i], slot);
		if (slot->extra)
			ryLockObjectOn(id);
		// Each object starts hidden. ryShowScene turns it on.
		ryHideObject(id);
	}
	if (!slot->extra)
	{
		ryApplySceneVelocityOptions(d);
		// The renderer is built after lights and objects and selected only when it built without
		// error.
		if (d->hasRenderCommands &&
		    ryBuildSceneRenderer(slot->rendererId, slot->effectBase, slot->lightBase, d) == 0)
			rySelectRenderer(slot->rendererId);
	}
	// Surfaces are applied after the renderer exists.
	for (int i = 0; i < d->objectCount; ++i)
		if (ryObjectExist(slot->objectBase + i))
			ryApplySceneSurfaces(slot->objectBase + i, objectNode(slot, i), &d->objectRecords[i]);
	for (int i = 0; i < d->fxEmitterCount; ++i)
	{
		const int id = slot->fxEmitterBase + i;
		if (ryBuildSceneFxEmitter(id, emitterNode(slot, i), slot, i) != 0)
			continue;
		rySetupSceneFxEmitter(id, emitterNode(slot, i), &d->fxEmitterRecords[i]);
		if (slot->extra)
			ryLockFxEmitterOn(id);
	}
	// Parents are linked in a second loop, after every emitter is built.
	for (int i = 0; i < d->fxEmitterCount; ++i)
		ryLinkSceneFxEmitterParent(slot->fxEmitterBase + i, emitterNode(slot, i), slot, i);
	if (!slot->extra)
		for (int i = 0; i < d->cameraShaderCount; ++i)
		{
			// Shaders past the cap are logged and skipped.
			if (i >= RY_SCENE_MAX_CAMERA_SHADERS)
			{
				ryLog(RY_LOG_WARN, "Camera shader i=%d > max %d camera shaders", i, RY_SCENE_MAX_CAMERA_SHADERS);
				continue;
			}
			const int id = slot->cameraShaderBase + i;
			if (ryBuildSceneCameraShader(id, &d->cameraShaderRecords[i]) != 0)
				continue;
			SRyEffectParamBlock block;
			ryEvaluateEffectParameters(&block, d->cameraShaderRecords[i].effect, 0.0f);
			ryApplyCameraEffectParameters(id, &block, true);
		}
	return 0;
}

int ryLoadScene(int id, const char* path, const char* name, const SRySceneIdBases* bases)
{
	// The hook is called once at 0 percent before any check. A stop returns 1 and leaves the slot
	// untouched.
	if (LoadHook && LoadHook(0, LoadHookUser) != 0)
		return 1;
	if (id < 0 || id >= RY_SCENE_SLOT_COUNT)
	{
		rySetLastError(1, "Invalid Scene ID %d", id);
		return -1;
	}
	SRySceneSlot* slot = &rySceneSlots[id];
	if (slot->inUse)
	{
		rySetLastError(1, "Scene ID %d is already in use", id);
		return -1;
	}
	// An all-zero set of bases is used when none is given.
	static const SRySceneIdBases NoBases = {};
	if (!bases)
		bases = &NoBases;
	*slot = SRySceneSlot();
	slot->extra = bases->extra ? 1 : 0;
	slot->objectBase = bases->object;
	slot->lightBase = bases->light;
	slot->fxEmitterBase = bases->fxEmitter;
	slot->cubeMapBase = bases->cubeMap;
	slot->probesId = bases->probes;
	slot->cameraShaderBase = bases->cameraShader;
	slot->rendererId = bases->renderer;
	slot->effectBase = bases->effect;
	// -1 marks a slot that has not been animated yet.
	slot->lastMs = -1;
	slot->desc = ryLoadSceneFile(path ? path : "");
	if (!slot->desc)
	{
		rySetLastError(2, "Failed to load scene file '%s', error: %s", path ? path : "", ryGetSceneFileError());
		*slot = SRySceneSlot();
		return -1;
	}
	// strncpy need not terminate a name that fills the buffer, so the last byte is set by hand.
	std::strncpy(slot->name, name ? name : "", RY_SCENE_NAME_SIZE - 1);
	slot->name[RY_SCENE_NAME_SIZE - 1] = 0;
	slot->inUse = 1;
	// Bumped on every load so that a hook running inside another load of this ID stops that load.
	++SlotChanges[id];
	resetSwitches(slot);
	if (buildSceneItems(slot, bases) != 0)
		return 1;
	// The scene is hidden after a full build, so loading never changes what is on screen.
	ryHideScene(id);
	return 0;
}

void ryDeleteScene(int id)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot)
		return;
	const SRySceneDesc* d = slot->desc;
	// Every item is deleted by the counts of the current description, which is freed only
	// afterwards.
	for (int i = 0; i < d->cubeMapCount; ++i)
		ryDeleteCubeMap(slot->cubeMapBase + i);
	if (d->probesEnabled)
		ryDeleteProbes(slot->probesId);
	for (int i = 0; i < d->objectCount; ++i)
		ryDeleteObject(slot->objectBase + i);
	if (!slot->extra)
		for (int i = 0; i < d->lightCount; ++i)
			ryDeleteLight(slot->lightBase + i);
	for (int i = 0; i < d->fxEmitterCount; ++i)
		ryDeleteFxEmitter(slot->fxEmitterBase + i);
	for (int i = 0; i < cameraShaderCount(slot); ++i)
		ryDeleteCameraEffect(slot->cameraShaderBase + i);
	if (d->hasRenderCommands)
	{
		ryDeleteRenderer(slot->rendererId);
		for (int n = 0; n < d->effectCount; ++n)
			ryDeleteEffect(slot->effectBase + n);
	}
	ryFreeSceneFile(slot->desc);
	*slot = SRySceneSlot();
	// Bumped so that a load whose hook deleted this slot notices and stops.
	++SlotChanges[id];
}

void ryDeleteAllScenes()
{
	for (int id = 0; id < RY_SCENE_SLOT_COUNT; ++id)
		if (rySceneSlots[id].inUse)
			ryDeleteScene(id);
}

void ryShowScene(int id)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot)
		return;
	const SRySceneDesc* d = slot->desc;
	// Objects and emitters are shown for any slot. Lights, render settings, the renderer and
	// probes are shown only for a main one.
	for (int i = 0; i < d->objectCount; ++i)
		ryShowObject(slot->objectBase + i);
	showFxEmitters(slot);
	if (!slot->extra)
	{
		for (int i = 0; i < d->lightCount; ++i)
			ryShowLight(slot->lightBase + i);
		ryApplySceneRenderSettings(d);
		ryApplySceneVelocityOptions(d);
		if (d->hasRenderCommands)
			rySelectRenderer(slot->rendererId);
		if (d->probesEnabled)
			rySelectProbes(slot->probesId);
	}
	rySetSceneStartTime(rySceneDescStartTimeMs(d));
	rySetSceneFrameRate(d->framesPerSecond);
	// Marks a camera transition each time a scene is shown.
	ryMarkCameraTransition();
}

void ryHideScene(int id)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot)
		return;
	const SRySceneDesc* d = slot->desc;
	for (int i = 0; i < d->objectCount; ++i)
		ryHideObject(slot->objectBase + i);
	if (!slot->extra)
		for (int i = 0; i < d->lightCount; ++i)
			ryHideLight(slot->lightBase + i);
	hideFxEmitters(slot);
	hideCameraShaders(slot);
	if (!slot->extra)
	{
		// Velocity options are turned off, the default renderer is restored and probes are
		// deselected, undoing what ryShowScene set.
		rySetVelocityOptions(false, false);
		if (d->hasRenderCommands)
			ryUseDefaultRenderer();
		if (d->probesEnabled)
			rySelectProbes(-1);
	}
	resetSwitches(slot);
}

void ryParkScene(int id)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot)
		return;
	for (int i = 0; i < slot->desc->objectCount; ++i)
		ryPositionObject(slot->objectBase + i, 0.0f, 0.0f, -1000000.0f);
	hideFxEmitters(slot);
	hideCameraShaders(slot);
}

void ryShowSceneFxEmitters(int id)
{
	if (SRySceneSlot* slot = ryGetSceneSlot(id, 1))
		showFxEmitters(slot);
}

namespace
{

void animate(SRySceneSlot* slot, int ms)
{
	const SRySceneDesc* d = slot->desc;
	// The clock takes no negative time, while the scene time below is still computed from the raw
	// ms.
	rySetSceneTime(u32(ms < 0 ? 0 : ms));
	const SRySceneTime time = rySceneTimeAt(d, ms);
	if (d->hasRenderCommands)
		for (int n = 0; n < d->effectCount; ++n)
			if (ryEffectExist(slot->effectBase + n))
			{
				SRyEffectParamBlock block;
				ryEvaluateRenderCommandEffect(&block, d, n, time.t);
				ryUpdateEffectParameters(slot->effectBase + n, &block, false);
			}
	ryAnimateSlotProcessing(slot, time);
	float camera[3];
	// The camera is sampled before the objects, because every object animation receives its
	// position.
	ryAnimateSlotCamera(slot, time, camera);
	// Every scene, an extra one too, sets the ambient colour it was made with; only the lights
	// belong to the main scene alone.
	float ambient[3] = { 0.0f, 0.0f, 0.0f };
	if (d->ambient)
		RF_FP3_Lerp(d->ambient, time.t, ambient);
	u32 rgb = 0;
	// Each channel is scaled to 0..255 and packed as red, green, blue from the high byte down. For
	// example, (1, 0, 0) gives 0xFF0000.
	for (int c = 0; c < 3; ++c)
		rgb = (rgb << 8) | u32(ryClampToInt(ambient[c] * 255.0f, 0, 255));
	ryColorAmbientLight(rgb);
	if (!slot->extra)
		for (int i = 0; i < d->lightCount; ++i)
			ryAnimateSlotLight(slot, time, i);
	for (int i = 0; i < d->fxEmitterCount; ++i)
		ryAnimateSlotFxEmitter(slot, time, i);
	// Whether emitters restart depends on the new time and the previous one, which is why lastMs
	// is updated last.
	if (rySceneResetsFxEmitters(ms, slot->lastMs))
		for (int i = 0; i < d->fxEmitterCount; ++i)
			if (ryFxEmitterExist(slot->fxEmitterBase + i))
				ryFxResetEmitter(slot->fxEmitterBase + i);
	for (int i = 0; i < d->objectCount; ++i)
		ryAnimateSlotObject(slot, time, i, camera);
	for (int i = 0; i < cameraShaderCount(slot); ++i)
		ryAnimateSlotCameraShader(slot, time, i);
	slot->lastMs = ms;
}

} // namespace

void ryAnimateScene(int id, int ms)
{
	// Passing 1 reports a free slot as an invalid ID.
	if (SRySceneSlot* slot = ryGetSceneSlot(id, 1, 1))
		animate(slot, ms);
}

void ryAnimateSceneCameraShaders(int id, int ms)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1, 1);
	if (!slot)
		return;
	rySetSceneTime(u32(ms < 0 ? 0 : ms));
	const SRySceneTime time = rySceneTimeAt(slot->desc, ms);
	for (int i = 0; i < cameraShaderCount(slot); ++i)
		ryAnimateSlotCameraShader(slot, time, i);
}

void ryAnimateSceneProcessing(int id, int ms)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1, 1);
	if (!slot)
		return;
	rySetSceneTime(u32(ms < 0 ? 0 : ms));
	ryAnimateSlotProcessing(slot, rySceneTimeAt(slot->desc, ms));
}

void ryAnimateSceneObject(int id, int ms, int objectId)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1, 1);
	if (!slot)
		return;
	// The object ID is turned into an index into the slot's objects. IDs outside the slot are
	// rejected.
	const int index = objectId - slot->objectBase;
	if (index < 0 || index >= slot->desc->objectCount)
	{
		rySetLastError(3, "Invalid Object ID %d", objectId);
		return;
	}
	rySetSceneTime(u32(ms < 0 ? 0 : ms));
	const SRySceneTime time = rySceneTimeAt(slot->desc, ms);
	float camera[3] = { 0.0f, 0.0f, 0.0f };
	const SRySceneDesc* d = slot->desc;
	if (d->cameraCount > 0)
	{
		// The camera index is read with interpolation. With no cameras or no position curve, the
		// camera stays at the origin.
		const SRySceneCamera& record = d->cameraRecords[rySceneCameraIndex(d, time.t, 1)];
		if (record.position)
			RF_FP3_Lerp(record.position, time.t, camera);
	}
	ryAnimateSlotObject(slot, time, index, camera);
}

void ryPrecalcSceneCubeMaps(int id, int force)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot || slot->desc->cubeMapCount <= 0)
		return;
	const SRySceneDesc* d = slot->desc;
	// Every cube map is cleared, and emitters are hidden while the maps are rendered.
	for (int i = 0; i < d->cubeMapCount; ++i)
		ryClearCubeMap(slot->cubeMapBase + i);
	hideFxEmitters(slot);
	int animatedAt = slot->lastMs;
	// Each map is visited in two passes. A map already rendered is skipped unless `force` is set,
	// and with `force` both passes render every map.
	for (int pass = 0; pass < 2; ++pass)
		for (int i = 0; i < d->cubeMapCount; ++i)
		{
			const int cubeId = slot->cubeMapBase + i;
			if (!ryCubeMapExist(cubeId) || (ryCubeMapRendered(cubeId) && !force))
				continue;
			const SRySceneCubeMap& cube = d->cubeMapRecords[i];
			const int ms = rySceneTimelineMs(d, cube.renderTime);
			// The slot is animated only when the render time changes, so maps sharing a time cost
			// one animation.
			if (ms != animatedAt)
			{
				animate(slot, ms);
				animatedAt = ms;
			}
			const float t = rySceneTimeAt(d, ms).t;
			float position[3];
			cubeMapPosition(cube, t, position);
			ryApplySceneVisibility(slot, &cube.visibility, cube.showVolumetric, cube.clampVolumetric,
			                       cube.clampVolumetricMax, t);
			ryRenderCubeMap(cubeId, position[0], position[1], position[2], 1);
			ryRestoreSceneVisibility(slot, cube.showVolumetric, t);
		}
	showFxEmitters(slot);
	// Restore the slot's own time (its last time is kept, so a later animation at 0 still resets).
	const int last = slot->lastMs;
	// A slot never animated is restored at 0.
	animate(slot, last < 0 ? 0 : last);
	slot->lastMs = last;
}

void ryPrecalcSceneProbes(int id, int force)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot || !slot->desc->probesEnabled || !ryProbesExist(slot->probesId))
		return;
	// Probes already rendered are kept unless `force` is set.
	if (ryProbesRendered(slot->probesId) && !force)
		return;
	const SRySceneDesc* d = slot->desc;
	const SRySceneProbesSettings& probes = d->probesSettings;
	const int last = slot->lastMs;
	const int ms = rySceneTimelineMs(d, probes.renderTime);
	animate(slot, ms);
	const float t = rySceneTimeAt(d, ms).t;
	hideFxEmitters(slot);
	ryApplySceneVisibility(slot, &probes.visibility, probes.showVolumetric, probes.clampVolumetric,
	                       probes.clampVolumetricMax, t);
	ryRenderProbes(slot->probesId, true);
	ryRestoreSceneVisibility(slot, probes.showVolumetric, t);
	showFxEmitters(slot);
	// The slot is brought back to its previous time and lastMs is restored, as for cube maps.
	animate(slot, last < 0 ? 0 : last);
	slot->lastMs = last;
}

void ryPrepareSceneRender(int id)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot)
		return;
	ryShowScene(id);
	// The scene is shown before and after a first animation at 0. A dummy frame is rendered, then
	// cube maps and probes are forced, and the scene is hidden again.
	animate(slot, 0);
	ryShowScene(id);
	ryRenderDummy();
	ryPrecalcSceneCubeMaps(id, 1);
	ryPrecalcSceneProbes(id, 1);
	ryHideScene(id);
}

void ryUpdateSceneRealtimeCubeMaps(int id, int ms)
{
	SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot)
		return;
	const SRySceneDesc* d = slot->desc;
	const float t = rySceneTimeAt(d, ms).t;
	for (int i = 0; i < d->cubeMapCount; ++i)
	{
		const SRySceneCubeMap& cube = d->cubeMapRecords[i];
		// Only cube maps with renderType 1 are re-rendered here, passing 0 where precalculation
		// passes 1.
		if (cube.renderType != 1)
			continue;
		float position[3];
		cubeMapPosition(cube, t, position);
		ryApplySceneVisibility(slot, &cube.visibility, cube.showVolumetric, cube.clampVolumetric,
		                       cube.clampVolumetricMax, t);
		ryRenderCubeMap(slot->cubeMapBase + i, position[0], position[1], position[2], 0);
		ryRestoreSceneVisibility(slot, cube.showVolumetric, t);
	}
}

int rySceneExist(int id)
{
	// Only the table is checked, so no error is set for a free or invalid ID.
	return id >= 0 && id < RY_SCENE_SLOT_COUNT && rySceneSlots[id].inUse ? 1 : 0;
}

// Defines an int query per scene ID that returns `fallback`, with the error set by ryGetSceneSlot,
// when the slot is not live, and otherwise evaluates `expression` over the description d.
#define RY_SCENE_QUERY(name, fallback, expression)                                                                     \
	int name(int id)                                                                                                   \
	{                                                                                                                  \
		const SRySceneSlot* slot = ryGetSceneSlot(id, 1);                                                              \
		if (!slot)                                                                                                     \
			return fallback;                                                                                           \
		const SRySceneDesc* d = slot->desc;                                                                            \
		return (expression);                                                                                           \
	}

RY_SCENE_QUERY(rySceneFps, 0, rySceneDescFps(d))
RY_SCENE_QUERY(rySceneFrameStart, 0, d->frameStart)
RY_SCENE_QUERY(rySceneFrameEnd, 0, d->frameEnd)
RY_SCENE_QUERY(rySceneIsAnimated, 0, rySceneDescIsAnimated(d))
RY_SCENE_QUERY(rySceneAnimTimeEnd, 0, rySceneDescAnimTimeEnd(d))
RY_SCENE_QUERY(rySceneMusicOffset, 0, rySceneDescMusicOffset(d))
RY_SCENE_QUERY(rySceneTotalObjects, 0, d->objectCount)
RY_SCENE_QUERY(rySceneTotalLights, 0, d->lightCount)
RY_SCENE_QUERY(rySceneTotalFxEmitters, 0, d->fxEmitterCount)
RY_SCENE_QUERY(rySceneTotalCameraShaders, 0, d->cameraShaderCount)
RY_SCENE_QUERY(rySceneTotalCubeMaps, 0, d->cubeMapCount)
RY_SCENE_QUERY(rySceneTotalEffects, 0, d->hasRenderCommands ? d->effectCount : 0)
RY_SCENE_QUERY(rySceneHasProbes, 0, d->probesEnabled ? 1 : 0)
RY_SCENE_QUERY(rySceneHasRenderCommands, 0, d->hasRenderCommands ? 1 : 0)

#undef RY_SCENE_QUERY

const char* rySceneMusicName(int id)
{
	const SRySceneSlot* slot = ryGetSceneSlot(id, 1);
	if (!slot)
		return nullptr;
	const char* name = rySceneEntryString(slot->desc->loadAudio);
	// An empty audio name is reported as null, like a missing one.
	return name && *name ? name : nullptr;
}
