/*
 * Turns a parsed scene description into engine objects, lights, fx emitters, camera shaders,
 * probes and a renderer, then drives them frame by frame. The build and setup functions read
 * records at key 0 or time 0. The ryAnimateSlot functions sample every entry at a frame time and
 * push the results through the engine's setters. A slot supplies the description, the base ids
 * added to record indices, and cached switches, so post-processing and camera toggles are re-sent
 * only when they change or while they are on. Two scratch blocks at file scope are refilled and
 * applied within each call, and the visibility helpers hide objects for a cube map or probe pass
 * and restore them afterwards.
 */
#include "RySceneItems.h"

#include "RyCameraCommands.h"
#include "RyCameraEffectApi.h"
#include "RyCubeMapApi.h"
#include "RyEffectApi.h"
#include "RyFxEmitterApi.h"
#include "RyLightApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyPostSettingsApi.h"
#include "RyProbesApi.h"
#include "RyRendererApi.h"
#include "RySceneNozzles.h"
#include "RySceneSampling.h"
#include "RySurfaceApi.h"

#include <cmath>
#include <cstring>
#include <strings.h>

using irr::u32;

namespace
{

// Factor applied to light color at build and per frame, and to intensity at build, for lights
// whose "lux" value is nonzero.
const float LuxToRadiance = 0.31830987f;
// Capacity of the surface scratch block. ryEvaluateSurfaces is given this limit on every call.
const int SurfaceBlockCount = 256;
// Most morph targets passed to the engine per object per frame; ryEvaluateMorphWeights is given
// this capacity.
const int MorphCapacity = 60;

// Scratch blocks: the surfaces of one object, one effect's parameters.
SRySurfaceBlock SurfaceBlocks[SurfaceBlockCount];
// One effect-parameter block is shared by emitters, camera shaders and renderer effects. Each
// caller evaluates into it and applies it right away, so nothing in it is meant to last past that
// call.
SRyEffectParamBlock ParamBlock;

bool sameNoCase(const char* a, const char* b)
{
	// Case-insensitive match that is false when either side is null, so a missing name never
	// matches anything.
	return a && b && strcasecmp(a, b) == 0;
}

void sample3(const SRfNode* entry, float t, float out[3])
{
	// A missing entry yields the zero vector rather than leaving out unset.
	out[0] = out[1] = out[2] = 0.0f;
	if (entry)
		RF_FP3_Lerp(entry, t, out);
}

bool isIntEntry(const SRfNode* entry)
{
	return entry && entry->kind == RF_KIND_VALUE && (entry->valueType == RF_TYPE_I4 || entry->valueType == RF_TYPE_U4);
}

//! A rotation entry (heading, pitch, bank) as the engine's three angles, in radians.
void sampleRotation(const SRfNode* entry, float t, float out[3])
{
	out[0] = out[1] = out[2] = 0.0f;
	if (entry)
		RF_FP3_Slerp_HPB_To_XYZ(entry, t, out);
}

// Switches and counts may be written as integers or as curves: both read as numbers.
float sample1(const SRfNode* entry, float t, float fallback = 0.0f)
{
	// Integer entries give their first element at any time t; for example, an entry holding 3
	// reads as 3.0. Curves are interpolated, and a missing entry returns the fallback.
	if (isIntEntry(entry))
		return float(rySceneEntryInt(entry, 0));
	return entry ? RF_FP_Lerp(entry, t) : fallback;
}

float step1(const SRfNode* entry, float t)
{
	// Like sample1, but curves go through RF_FP_Step rather than RF_FP_Lerp. Hide and camera flags
	// are read this way, and a missing entry reads as 0.
	if (isIntEntry(entry))
		return float(rySceneEntryInt(entry, 0));
	return entry ? RF_FP_Step(entry, t) : 0.0f;
}

float key0(const SRfNode* entry, float fallback = 0.0f)
{
	// Value at the first key, ignoring animation; the build and setup functions use it for initial
	// values.
	if (isIntEntry(entry))
		return float(rySceneEntryInt(entry, 0));
	return entry ? RF_GetFloat(entry, 0) : fallback;
}

//! A render-setting channel at t; `fallback` when the scene does not have it.
float channel(const SRySceneDesc* desc, const char* name, float t, float fallback = 0.0f)
{
	// Scans the name table on every call. An unknown name and a channel absent from the scene both
	// return the fallback.
	for (int c = 0; c < RY_SCENE_RENDER_CHANNELS; ++c)
		if (std::strcmp(RySceneRenderChannelNames[c], name) == 0)
			return desc->renderChannels[c] ? sample1(desc->renderChannels[c], t) : fallback;
	return fallback;
}

int channelInt(const SRySceneDesc* desc, const char* name, float t, int fallback = 0)
{
	// Rounds through ryClampToInt into the int range. For example, an absent CH_AA_MODE with
	// fallback 1 gives 1.
	return ryClampToInt(channel(desc, name, t, float(fallback)), -0x7FFFFFFF, 0x7FFFFFFF);
}

u32 rgb255(const float c[3])
{
	u32 out = 0;
	for (int i = 0; i < 3; ++i)
		out = (out << 8) | u32(ryClampToInt(c[i] * 255.0f, 0, 255));
	return out;
}

//! Sets a cached switch: answers whether the setter must run (changed, or on).
bool switchChanged(s32& cached, s32 value)
{
	// Example: cached 1 with value 1 runs, so settings are re-sent every frame while a switch is
	// on. Cached 1 with value 0 runs once to turn it off, and 0 with 0 then skips.
	const bool run = cached != value || value != 0;
	cached = value;
	return run;
}

const SRfNode* emitterEntry(const SRySceneFxEmitter& emitter, const char* key)
{
	return rySceneFxEmitterEntry(&emitter, key);
}

const char* emitterImage(const SRySceneFxEmitter& emitter)
{
	// Null when the emitter has no clip filename string.
	return rySceneEntryString(emitterEntry(emitter, "clipFilename"));
}

} // namespace

int rySceneObjectHiddenAt(const SRySceneObject* object, float t)
{
	// A null object or one with no hide entry counts as visible. Otherwise the object is hidden
	// when the stepped hide value at t is above zero.
	return object && object->hide && step1(object->hide, t) > 0.0f;
}

// Clones an already loaded object that has the same xfilename from an in-use slot with the same
// name, or else loads from file. Returns -1, with an optional message box, when no engine object
// exists under id afterwards. After that it applies the initial cube map use and instance data.
int ryBuildSceneObject(int id, const SRfNode* node, const SRySceneObject* object, SRySceneSlot* slot, int reuse,
                       int allowClone)
{
	const char* file = rySceneString(node, "xfilename");
	bool cloned = false;
	// Cloning is tried only when the object names a file and reuse or allowClone is set.
	if (file && (reuse || allowClone))
	{
		for (int s = 0; s < RY_SCENE_SLOT_COUNT && !cloned; ++s)
		{
			const SRySceneSlot& other = rySceneSlots[s];
			// Only slots in use, with a description, whose name matches this slot's
			// case-insensitively are searched; the slot itself can match.
			if (!other.inUse || !other.desc || strcasecmp(other.name, slot->name) != 0)
				continue;
			for (int i = 0; i < other.desc->objectCount; ++i)
			{
				const int sourceId = other.objectBase + i;
				// Skips the target id itself and sources that no longer exist, so an object is
				// never cloned from itself or from a gap.
				if (sourceId == id || !ryObjectExist(sourceId))
					continue;
				if (!sameNoCase(rySceneString(rySceneListItem(other.desc->objects, i), "xfilename"), file))
					continue;
				ryCloneObject(id, sourceId);
				cloned = true;
				break;
			}
		}
	}
	if (!cloned)
	{
		const SRfNode* cache = RF_FindChild(node, "MDD");
		const char* cacheFile = rySceneString(cache, "filename");
		const int pointCloud = rySceneInt(node, "pointCloudCount", 0);
		// Priority is an MDD cache file first, then a nonzero point cloud count, then a plain
		// load.
		if (cacheFile)
			ryLoadObjectMDD(file, id, cacheFile);
		else if (pointCloud != 0)
			ryLoadObjectPointCloud(file, id, u32(pointCloud), u32(rySceneInt(node, "pointCloudFlags", 0)));
		else
			ryLoadObject(file, id);
	}
	if (!ryObjectExist(id))
	{
		if (ryGetSceneLoadMessageBoxes())
			ryMessageBox("The object id=%d '%s' cannot be loaded", id, file ? file : "");
		return -1;
	}
	// Applies the initial use at time 0 as the only cube map, with no second map and zero blend.
	const int use = rySceneInitialCubeMapUse(object);
	if (use >= 0)
		ryApplySceneObjectCubeMaps(id, object, slot, 0.0f, use, -1, 0.0f);
	if (object->instanceData)
		ryMakeObjectInstanceData(id, object->instanceData);
	return 0;
}

void rySetupSceneObject(int id, const SRfNode* node, const SRySceneObject* object, const SRySceneSlot* slot)
{
	// Bit 1 of shadowOpts decides shadow casting: values 2 and 3 turn it on, 0 and 1 turn it off.
	if ((rySceneInt(node, "shadowOpts", 0) >> 1) & 1)
		rySetObjectCastShadowsOn(id);
	else
		rySetObjectCastShadowsOff(id);
	rySetObjectSelectionMask(id, u32(rySceneInt(node, "selectionMask", 0)));
	const char* vertexTexture = rySceneString(node, "vertexTextureName");
	if (vertexTexture && *vertexTexture)
	{
		// Flag bits: 1 for a live-updated slot, 2 for a nonzero texture format, 4 for nonzero
		// texture content.
		u32 flags = 0;
		if (slot->liveUpdated)
			flags |= 1;
		if (rySceneInt(node, "vertexTextureFormat", 0))
			flags |= 2;
		if (rySceneInt(node, "vertexTextureContent", 0))
			flags |= 4;
		ryMakeObjectVertexTexture(id, vertexTexture, flags);
	}
	if (object->hasMDD)
		rySetObjectMDDLooping(id, object->postBehavior != 0);
	// An explicit instance count wins. With neither a count nor instance data the count is forced
	// to 1; with only instance data it is left alone.
	if (object->instanceCount != 0)
		rySetObjectInstanceCount(id, u32(object->instanceCount));
	else if (!object->instanceData)
		rySetObjectInstanceCount(id, 1);
}

void ryApplySceneSurfaces(int id, const SRfNode* node, const SRySceneObject* object)
{
	// Objects without a matched mesh record keep whatever surfaces they were loaded with.
	if (!object->mesh)
		return;
	const int total = object->mesh->surfaceCount;
	if (total > SurfaceBlockCount)
	{
		const char* file = rySceneString(node, "xfilename");
		ryMessageBox("The object id=%d '%s' numSurfaces=%d > NOF_SURFACE_MAX=%d. Will result in corruption", id,
		             file ? file : "", total, SurfaceBlockCount);
	}
	// Surfaces are evaluated at time 0, and the build passes true to the engine where per-frame
	// updates pass false.
	const int count = ryEvaluateSurfaces(SurfaceBlocks, SurfaceBlockCount, object->mesh, 0.0f);
	rySetObjectSurfaces(id, count, SurfaceBlocks, true);
	ryUpdateObjectFromSurfaces(id);
}

void ryApplySceneObjectCubeMaps(int id, const SRySceneObject* object, const SRySceneSlot* slot, float t, int first,
                                int second, float blend)
{
	// An out-of-range first index does nothing, which covers the -1 returned when no use applies.
	if (first < 0 || first >= object->cubeMapUseCount)
		return;
	const SRySceneCubeMapUse& use = object->cubeMapUses[first];
	rySetObjectUseCubeMap(id, slot->cubeMapBase + use.cubeMapIndex);
	// The second map is set only for a valid index; otherwise -1 is sent. Engine cube map ids are
	// slot->cubeMapBase plus the record's cubeMapIndex.
	const int secondId = (second >= 0 && second < object->cubeMapUseCount)
	                         ? slot->cubeMapBase + object->cubeMapUses[second].cubeMapIndex
	                         : -1;
	rySetObjectRenderCubeMap(id, secondId);
	rySetObjectCubeMapInfluence(id, blend);
	// The bounding box is enabled only when both its position and scale entries exist, sampled at
	// t.
	if (use.aabbPosition && use.aabbScale)
	{
		float position[3], scale[3];
		sample3(use.aabbPosition, t, position);
		sample3(use.aabbScale, t, scale);
		rySetObjectCubeMapAABB(id, position[0], position[1], position[2], scale[0], scale[1], scale[2]);
		rySetObjectCubeMapAABBEnabled(id, true);
	}
	else
		rySetObjectCubeMapAABBEnabled(id, false);
}

// Creates the light from key-0 values: type 0 is directional, 2 is spot, and every other type is
// point. ryAnimateSlotLight overwrites position, color, intensity and cone every frame.
void ryBuildSceneLight(int id, const SRfNode* node, const SRySceneLight* light)
{
	(void)node;
	const int type = rySceneEntryInt(light->type, 0);
	if (type == 0)
		rySetDirectionalLight(id, 0.0f, 0.0f, 1.0f);
	else if (type == 2)
	{
		// As they stand at key 0; the first animation turns them into inner and outer degrees.
		float cone[2] = { 0.0f, 0.0f };
		if (light->coneAngles)
			RF_GetFloat2(light->coneAngles, 0, cone);
		rySetSpotLight(id, cone[0], cone[1]);
	}
	else
		rySetPointLight(id, 0.0f, 0.0f, 1.0f);
	rySetLightFalloff(id, rySceneEntryInt(light->falloff, 0));
	rySetLightRange(id, key0(light->range));
	float color[3] = { 0.0f, 0.0f, 0.0f };
	if (light->color)
		RF_GetFloat3(light->color, 0, color);
	// Intensity is scaled by LuxToRadiance only here at build; the per-frame intensity in
	// ryAnimateSlotLight is not.
	float intensity = key0(light->intensity);
	if (light->lux)
	{
		for (float& c : color)
			c *= LuxToRadiance;
		intensity *= LuxToRadiance;
	}
	ryColorLight(id, color[0], color[1], color[2]);
	rySetLightIntensity(id, intensity);
	const int shadowType = rySceneEntryInt(light->shadowType, 0);
	// Shadow casting is on only for shadowType 2, but any nonzero type still sets shadow color,
	// map size and fuzz.
	rySetLightShadow(id, shadowType == 2);
	if (shadowType != 0)
	{
		float shadow[3] = { 0.0f, 0.0f, 0.0f };
		if (light->shadowColor)
			RF_GetFloat3(light->shadowColor, 0, shadow);
		// Alpha is forced to full on top of the packed RGB.
		ryColorLightShadow(id, 0xFF000000u | rgb255(shadow));
		// An integer shadMapSize is used as stored. Otherwise its key-0 float, clamped to
		// 0..65536, serves as the fallback value.
		rySetShadowMapSize(id, rySceneEntryInt(light->shadMapSize, ryClampToInt(key0(light->shadMapSize), 0, 1 << 16)));
		rySetShadowMapFuzz(id, key0(light->shadMapFuzz));
	}
	rySetLightProjectionImage(id, rySceneEntryString(light->projImage));
	// Bit 5 of the light flags enables volumetrics; for example, flags 32 or 33 turn them on.
	const bool volumetric = (rySceneEntryInt(light->flags, 0) >> 5) & 1;
	rySetLightVolumetric(id, volumetric);
	if (volumetric)
	{
		const SRfNode* flags = light->volumetric[0];
		// Element 4 of the Volumetric flags array turns on the custom color from slot 12, read at
		// time 0. Element 1 of the same array sets quality when the flags entry exists.
		if (rySceneEntryInt(flags, 0, 4) != 0)
		{
			float vc[3];
			sample3(light->volumetric[12], 0.0f, vc);
			rySetLightVolumetricColor(id, true, vc[0], vc[1], vc[2]);
		}
		else
			rySetLightVolumetricColor(id, false, 1.0f, 1.0f, 1.0f);
		if (flags)
			rySetLightVolumetricQuality(id, rySceneEntryInt(flags, 0, 1));
	}
}

// Builds the emitter with the maker picked by type and nozzle. Mesh-based makers need an existing
// object with the emitter's name, case-insensitive; without one they create nothing. Particle
// makers start with parent -1, which ryLinkSceneFxEmitterParent fixes once all emitters exist.
// Returns -1 when no emitter exists under id afterwards.
int ryBuildSceneFxEmitter(int id, const SRfNode* node, const SRySceneSlot* slot, int index)
{
	const SRySceneFxEmitter& emitter = slot->desc->fxEmitterRecords[index];
	const char* image = emitterImage(emitter);
	const char* imageText = image ? image : "<no clip file>";
	const int type = rySceneInt(node, "type", 0);
	const int nozzle = rySceneEntryInt(emitterEntry(emitter, "nozzle"), 0);
	int objectId = -1;
	if (rySceneFxEmitterNeedsObject(type, nozzle))
	{
		const char* name = rySceneString(node, "name");
		for (int i = 0; i < slot->desc->objectCount && objectId < 0; ++i)
			if (sameNoCase(slot->desc->objectRecords[i].name, name) && ryObjectExist(slot->objectBase + i))
				objectId = slot->objectBase + i;
		if (objectId < 0)
			ryErrorBox("fxemitter mesh id=%d image file='%s' cannot find object ", id, imageText);
	}
	const SRySceneNozzle* maker = rySceneFxEmitterMaker(type, nozzle);
	// Only type 0 reports an unsupported nozzle; other types without a maker fail silently at the
	// existence check below.
	if (!maker && type == 0)
		ryErrorBox("Unsupported Nozzle type %d for fxemitter id=%d (image file='%s')", nozzle, id, imageText);
	if (maker)
	{
		float size[3] = { 0.0f, 0.0f, 0.0f };
		// Generator size is read at key 0 and stays zero when absent.
		if (const SRfNode* generator = emitterEntry(emitter, "generatorSize"))
			RF_GetFloat3(generator, 0, size);
		switch (maker->maker)
		{
		case RY_EMITTER_MAKE_BOX: ryMakeFxEmitterBox(id, image, size[0], size[1], size[2]); break;
		case RY_EMITTER_MAKE_SPHERE: ryMakeFxEmitterSphere(id, image, size[0], size[1], size[2]); break;
		case RY_EMITTER_MAKE_MESH_VERTICES:
			if (objectId >= 0)
				ryMakeFxEmitterMeshVertices(id, image, objectId);
			break;
		case RY_EMITTER_MAKE_MESH_NORMALS:
			if (objectId >= 0)
				ryMakeFxEmitterMeshNormal(id, image, objectId);
			break;
		case RY_EMITTER_MAKE_MESH_SURFACE:
			if (objectId >= 0)
				ryMakeFxEmitterMeshSurface(id, image, objectId);
			break;
		case RY_EMITTER_MAKE_MESH_STATIC:
			if (objectId >= 0)
				ryMakeFxEmitterMeshStatic(id, image, objectId);
			break;
		// The parent is linked once every emitter of the slot exists.
		case RY_EMITTER_MAKE_PARTICLES: ryMakeFxEmitterParticles(id, image, -1); break;
		case RY_EMITTER_MAKE_PARTICLES_DEATH: ryMakeFxEmitterParticlesDeath(id, image, -1); break;
		}
	}
	if (!ryFxEmitterExist(id))
	{
		if (ryGetSceneLoadMessageBoxes())
			ryMessageBox("The fxemitter id=%d (image file='%s') cannot be created", id, imageText);
		return -1;
	}
	return 0;
}

void rySetupSceneFxEmitter(int id, const SRfNode* node, const SRySceneFxEmitter* emitter)
{
	const SRySceneFxEmitter& e = *emitter;
	rySetFxEmitterSelectionMask(id, u32(rySceneInt(node, "selectionMask", 0)));
	rySetFxEmitterParticleSize(id, key0(emitterEntry(e, "particleSize")));
	rySetFxEmitterLifeTime(id, key0(emitterEntry(e, "lifeTime")), key0(emitterEntry(e, "lifeTime_pm")));
	rySetFxEmitterExplosion(id, key0(emitterEntry(e, "explosion")));
	// Clamped to 0..0x7FFFFFFF before the unsigned conversion, so a negative limit becomes 0.
	rySetFxEmitterParticleLimit(id, u32(ryClampToInt(key0(emitterEntry(e, "particleLimit")), 0, 0x7FFFFFFF)));
	rySetFxEmitterBlendMode(id, rySceneEntryInt(emitterEntry(e, "clipAlpha"), 0));
	// Bit 1 of clipFlags makes particles take the image's color. Otherwise the color entry at key
	// 0 is used, white when absent.
	if ((rySceneEntryInt(emitterEntry(e, "clipFlags"), 0) >> 1) & 1)
		rySetFxEmitterUseImageColor(id);
	else
	{
		float color[3] = { 1.0f, 1.0f, 1.0f };
		if (const SRfNode* c = emitterEntry(e, "color"))
			RF_GetFloat3(c, 0, color);
		rySetFxEmitterColor(id, rgb255(color));
	}
	rySetFxEmitterRotation(id, key0(emitterEntry(e, "clipRotation")));
	const SRfNode* gradients[2] = { emitterEntry(e, "gradientParticleSize"), emitterEntry(e, "gradientColor") };
	for (int g = 0; g < 2; ++g)
	{
		const SRfNode* entry = gradients[g];
		// Gradients are flat float arrays with five floats per key. For example, 12 floats give 2
		// keys and the last 2 floats are ignored; fewer than 5 floats, or a non-float entry, sends
		// nothing.
		if (!entry || entry->kind != RF_KIND_VALUE || entry->valueType != RF_TYPE_FP || entry->value.count < 5)
			continue;
		const int keys = int(entry->value.count / 5);
		const float* values = static_cast<const float*>(entry->value.data);
		if (g == 0)
			rySetFxEmitterSizeGradient(id, keys, values);
		else
			rySetFxEmitterColorGradient(id, keys, values);
	}
	// The default effect is set first, then the scene effect's parameters at time 0 are applied
	// over it with the setup flag true.
	rySetFxEmitterDefaultEffect(id);
	if (e.effect)
	{
		ryEvaluateEffectParameters(&ParamBlock, e.effect, 0.0f);
		rySetFxEmitterEffectParams(id, &ParamBlock, true);
	}
}

// Must run after every emitter of the slot is built. The parent is found by case-insensitive name
// among the slot's emitters, with ids slot->fxEmitterBase + i, and must exist. If nothing matches,
// an error box is shown and the parent is set to -1.
void ryLinkSceneFxEmitterParent(int id, const SRfNode* node, const SRySceneSlot* slot, int index)
{
	const SRySceneFxEmitter& emitter = slot->desc->fxEmitterRecords[index];
	const int type = rySceneInt(node, "type", 0);
	const int nozzle = rySceneEntryInt(emitterEntry(emitter, "nozzle"), 0);
	if (!rySceneFxEmitterNeedsParent(type, nozzle) || !ryFxEmitterExist(id))
		return;
	const char* parentName = rySceneString(node, "parentName");
	for (int i = 0; i < slot->desc->fxEmitterCount; ++i)
	{
		const int parentId = slot->fxEmitterBase + i;
		if (parentName && sameNoCase(rySceneString(rySceneListItem(slot->desc->fxEmitters, i), "name"), parentName) &&
		    ryFxEmitterExist(parentId))
		{
			rySetFxEmitterParent(id, parentId);
			return;
		}
	}
	ryErrorBox("fxemitter parent-emitter id=%d cannot find parent emitter", id);
	rySetFxEmitterParent(id, -1);
}

int ryBuildSceneCameraShader(int id, const SRySceneCameraShader* shader)
{
	// Without an effect or filename nothing is made, so the existence check fails and -1 is
	// returned with an info log.
	const char* file = shader->effect ? shader->effect->filename : nullptr;
	if (file)
		ryMakeCameraEffectFromScene(id, file, shader->effect->cflags);
	if (!ryCameraEffectExist(id))
	{
		ryLog(RY_LOG_INFO, "The camera shader id=%d file='%s' cannot be loaded", id, file ? file : "");
		return -1;
	}
	return 0;
}

void ryBuildSceneProbes(int probesId, int count, const SRySceneProbe* probes)
{
	// Probe i gets its key-0 position, at the origin when absent, and its key-0 radius.
	for (int i = 0; i < count; ++i)
	{
		float position[3] = { 0.0f, 0.0f, 0.0f };
		if (probes[i].position)
			RF_GetFloat3(probes[i].position, 0, position);
		rySetProbe(probesId, u32(i), position[0], position[1], position[2], key0(probes[i].radius));
	}
}

// Steps run in order, and the first failure returns -1: fetch the command list, create its
// textures, apply each registered effect's time-0 parameters to id effectBase + n, then make the
// renderer. n matches the param.index stored during parsing.
int ryBuildSceneRenderer(int rendererId, int effectBase, int lightBase, const SRySceneDesc* desc)
{
	const SRySceneRenderCommandList* list = ryGetSceneRenderCommands(desc);
	if (!list)
	{
		ryLog(RY_LOG_WARN | RY_LOG_MESSAGE_BOX, "Load renderer from scene failed : %s", ryGetSceneFileError());
		return -1;
	}
	if (ryCreateRendererTextures(list) != 0)
	{
		ryLog(RY_LOG_WARN | RY_LOG_MESSAGE_BOX,
		      "Create renderer textures failed : ryCreateRendererTextures failed");
		return -1;
	}
	for (int n = 0; n < desc->effectCount; ++n)
	{
		ryEvaluateRenderCommandEffect(&ParamBlock, desc, n, 0.0f);
		if (ryApplyEffectParameters(effectBase + n, &ParamBlock) != 0)
			return -1;
	}
	return ryMakeRenderer(rendererId, effectBase, lightBase, list) == 0 ? 0 : -1;
}

void ryApplySceneRenderSettings(const SRySceneDesc* desc)
{
	// The backdrop color is the zenith at key 0, packed; black when absent.
	float zenith[3] = { 0.0f, 0.0f, 0.0f };
	if (const SRfNode* entry = RF_FindChild(desc->backdropInfo, "zenith"))
		RF_GetFloat3(entry, 0, zenith);
	ryColorBackdrop(rgb255(zenith));
	rySetViewerColorSpace(rySceneInt(RF_FindChild(desc->scene, "ColorSpace"), "ColorSpaceViewer", 0));
	// The camera range is sent only when its enable channel is nonzero at time 0.
	if (channel(desc, "CH_CAMERARANGE_ENABLE", 0.0f) != 0.0f)
		rySetCameraRange(channel(desc, "CH_CAMERARANGE_MIN", 0.0f), channel(desc, "CH_CAMERARANGE_MAX", 0.0f));
}

void ryApplySceneVelocityOptions(const SRySceneDesc* desc)
{
	rySetVelocityOptions(channel(desc, "CH_VELOCITY_SOLID", 0.0f) != 0.0f,
	                     channel(desc, "CH_VELOCITY_TRANSPARENT", 0.0f) != 0.0f);
}

void ryAnimateSlotProcessing(SRySceneSlot* slot, const SRySceneTime& time)
{
	// Extra slots leave post-processing to the main slot.
	if (slot->extra)
		return;
	const SRySceneDesc* d = slot->desc;
	const float t = time.t;
	SRySceneSwitches& s = slot->switches;
	const bool glowChannel = channel(d, "CH_GLOW_ENABLE", t) != 0.0f;
	// Glow is on if either the render channel or the older glowEffect entry is on. Channel
	// settings are used when the channel is on; otherwise the older intensity and radius are used
	// with surface intensity 1.
	const int glow = glowChannel || sample1(d->glowEffect, t) != 0.0f;
	if (switchChanged(s.glow, glow))
	{
		if (glowChannel)
			rySetGlowSettings(glow, channel(d, "CH_GLOW_INTENSITY", t), channel(d, "CH_GLOW_RADIUS", t),
			                  channel(d, "CH_GLOW_SURFACE_INTENSITY", t));
		else
			rySetGlowSettings(glow, sample1(d->glowIntensity, t), sample1(d->glowRadius, t), 1.0f);
	}
	const int bloom = channel(d, "CH_BLOOM_ENABLE", t) != 0.0f;
	// The compare must come before switchChanged, which overwrites the cache. The enable call goes
	// out only on change, while the settings are re-sent every frame the effect stays on. The same
	// pattern repeats for streak, SSAO and shadow.
	if (s.bloom != bloom)
		rySetBloomEnable(bloom);
	if (switchChanged(s.bloom, bloom) && bloom)
		rySetBloomSettings(channel(d, "CH_BLOOM_THRESHOLD", t), channel(d, "CH_BLOOM_INTENSITY", t));
	const int streak = channel(d, "CH_STREAK_ENABLE", t) != 0.0f;
	if (s.streak != streak)
		rySetStreakEnable(streak);
	if (switchChanged(s.streak, streak) && streak)
	{
		float tint[3] = { 0.0f, 0.0f, 0.0f };
		// The tint is sampled as three floats by scanning the table directly, because channel()
		// returns only one float.
		for (int c = 0; c < RY_SCENE_RENDER_CHANNELS; ++c)
			if (std::strcmp(RySceneRenderChannelNames[c], "CH_STREAK_TINT") == 0)
				sample3(d->renderChannels[c], t, tint);
		rySetStreakSettings(channel(d, "CH_STREAK_THRESHOLD", t), channel(d, "CH_STREAK_INTENSITY", t), tint[0],
		                    tint[1], tint[2], channel(d, "CH_STREAK_ATTENUATION", t),
		                    channel(d, "CH_STREAK_ANGLE", t) * RY_SCENE_DEGREES_PER_RADIAN);
	}
	const int ssao = channel(d, "CH_SSAO_ENABLE", t) != 0.0f;
	if (s.ssao != ssao)
		rySetSsaoEnable(ssao);
	if (switchChanged(s.ssao, ssao) && ssao)
		rySetSsaoSettings(channel(d, "CH_SSAO_DISTANCEREACH", t), channel(d, "CH_SSAO_MAXDEPTHDECLINE", t),
		                  channel(d, "CH_SSAO_DEPTHALIASINGEPSILON", t), channel(d, "CH_SSAO_OUTPUTMULTIPLIER", t));
	const int shadow = channel(d, "CH_SHADOW_ENABLE", t) != 0.0f;
	if (s.shadow != shadow)
		rySetShadowEnable(shadow);
	if (switchChanged(s.shadow, shadow) && shadow)
		rySetShadowEpsilon(channel(d, "CH_SHADOW_EPSILON", t));
	// A scene that does not mention anti-aliasing keeps it on, at the end of the frame.
	const s32 aa[6] = { channelInt(d, "CH_AA_JITTER", t), channelInt(d, "CH_AA_LOCATION", t, 1),
		                channelInt(d, "CH_AA_MODE", t, 1), channelInt(d, "CH_AA_BLENDING", t),
		                channelInt(d, "CH_AA_BLENDING_WEIGHT", t), channelInt(d, "CH_AA_VLIMIT_ENABLE", t) };
	const f32 limit = channel(d, "CH_AA_VLIMIT_VAL", t);
	// Anti-aliasing is sent only when any of the seven values differs from the cache, never merely
	// because it is on.
	if (s.aaJitter != aa[0] || s.aaLocation != aa[1] || s.aaMode != aa[2] || s.aaBlending != aa[3] ||
	    s.aaBlendingWeight != aa[4] || s.aaVelocityLimit != aa[5] || s.aaVelocityLimitValue != limit)
	{
		s.aaJitter = aa[0];
		s.aaLocation = aa[1];
		s.aaMode = aa[2];
		s.aaBlending = aa[3];
		s.aaBlendingWeight = aa[4];
		s.aaVelocityLimit = aa[5];
		s.aaVelocityLimitValue = limit;
		rySetAntialiasSettings(aa[0], aa[1], aa[2], aa[3], aa[4], aa[5], limit);
	}
}

// Writes the chosen camera's position even for extra slots; ryAnimateSlotObject uses it to offset
// their objects. With no cameras, position is zero and nothing is set. The camera record is chosen
// per time by rySceneCameraIndex.
void ryAnimateSlotCamera(SRySceneSlot* slot, const SRySceneTime& time, float position[3], int interpolated)
{
	position[0] = position[1] = position[2] = 0.0f;
	const SRySceneDesc* d = slot->desc;
	if (d->cameraCount <= 0)
		return;
	const float t = time.t;
	const SRySceneCamera& camera = d->cameraRecords[rySceneCameraIndex(d, t, interpolated)];
	sample3(camera.position, t, position);
	if (slot->extra)
		return;
	rySetCameraFOV(rySceneCameraFov(&camera, t));
	const int flags = ryClampToInt(step1(camera.flags, t), -0x7FFFFFFF, 0x7FFFFFFF);
	// Bit 3 of the stepped camera flags drives depth of field and bit 0 stereo; for example, flags
	// 9 enables both.
	const int dof = (flags >> 3) & 1;
	if (switchChanged(slot->switches.dof, dof))
		rySetCameraDOF(dof, sample1(camera.focalDistance, t), sample1(camera.fStop, t));
	const int advanced = channel(d, "CH_DOF_ADVANCED_ENABLE", t) != 0.0f;
	if (switchChanged(slot->switches.advancedDof, advanced))
		rySetCameraAdvancedDOF(advanced, channel(d, "CH_DOF_MINFOCUSDIST", t), channel(d, "CH_DOF_MAXFOCUSDIST", t),
		                       channel(d, "CH_DOF_FOCUSEDDIST", t), channel(d, "CH_DOF_RADIUSSCALE", t));
	if (flags & 1)
		rySetCameraStereo(1, sample1(camera.separation, t),
		                  ryClampToInt(sample1(camera.usingConvergencePoint, t), -0x7FFFFFFF, 0x7FFFFFFF),
		                  sample1(camera.convergencePoint, t));
	else
		rySetCameraStereo(0, 0.0f, 0, 0.0f);
	float rotation[3];
	sampleRotation(camera.rotation, t, rotation);
	ryPositionCamera(position[0], position[1], position[2]);
	ryRotateCamera(rotation[0] * RY_SCENE_DEGREES_PER_RADIAN, rotation[1] * RY_SCENE_DEGREES_PER_RADIAN,
	               rotation[2] * RY_SCENE_DEGREES_PER_RADIAN);
}

void ryAnimateSlotLight(SRySceneSlot* slot, const SRySceneTime& time, int i)
{
	if (slot->extra)
		return;
	const SRySceneLight& light = slot->desc->lightRecords[i];
	const int id = slot->lightBase + i;
	const float t = time.t;
	float v[3];
	sample3(light.position, t, v);
	ryPositionLight(id, v[0], v[1], v[2]);
	sampleRotation(light.rotation, t, v);
	ryRotateLight(id, v[0] * RY_SCENE_DEGREES_PER_RADIAN, v[1] * RY_SCENE_DEGREES_PER_RADIAN,
	              v[2] * RY_SCENE_DEGREES_PER_RADIAN);
	sample3(light.color, t, v);
	if (light.lux)
		for (float& c : v)
			c *= LuxToRadiance;
	ryColorLight(id, v[0], v[1], v[2]);
	rySetLightIntensity(id, sample1(light.intensity, t));
	const int type = rySceneEntryInt(light.type, 0);
	if (type == 2 && light.coneAngles)
	{
		float cone[2];
		RF_FP2_Lerp(light.coneAngles, t, cone);
		// The cone gives the spot's inner angle as cone[0] minus cone[1] and its outer angle as
		// cone[0], both converted. For example, {0.5, 0.1} gives inner 0.4 and outer 0.5 times
		// RY_SCENE_DEGREES_PER_RADIAN.
		rySetSpotLight(id, (cone[0] - cone[1]) * RY_SCENE_DEGREES_PER_RADIAN, cone[0] * RY_SCENE_DEGREES_PER_RADIAN);
	}
	// Range animates only for lights with a nonzero falloff.
	if (rySceneEntryInt(light.falloff, 0) != 0)
		rySetLightRange(id, sample1(light.range, t));
	if ((rySceneEntryInt(light.flags, 0) >> 5) & 1)
	{
		rySetLightVolumetricDensity(id, sample1(light.volumetric[11], t));
		rySetLightVolumetricBase(id, sample1(light.volumetric[5], t));
	}
	// Only directional lights with shadowType 2 get distant-shadow size and position.
	if (type == 0 && rySceneEntryInt(light.shadowType, 0) == 2)
	{
		rySetLightDistantShadowDim(id, sample1(light.distantShadowDimWidth, t),
		                           sample1(light.distantShadowDimHeight, t));
		rySetLightDistantShadowPosition(id, light.distantShadowPosition != 0,
		                                sample1(light.distantShadowPositionOffset, t));
	}
	// Without a hide entry the light's visibility is left as it is.
	if (light.hide)
	{
		if (step1(light.hide, t) > 0.0f)
			ryHideLight(id);
		else
			ryShowLight(id);
	}
}

void ryAnimateSlotFxEmitter(SRySceneSlot* slot, const SRySceneTime& time, int i)
{
	const SRySceneFxEmitter& e = slot->desc->fxEmitterRecords[i];
	const int id = slot->fxEmitterBase + i;
	// Emitters that failed to build are skipped. The birth rate is computed from both the time t
	// and the frame number.
	if (!ryFxEmitterExist(id))
		return;
	const float t = time.t;
	float v[3];
	sample3(emitterEntry(e, "position"), t, v);
	ryPositionFxEmitter(id, v[0], v[1], v[2]);
	sampleRotation(emitterEntry(e, "rotation"), t, v);
	ryRotateFxEmitter(id, v[0] * RY_SCENE_DEGREES_PER_RADIAN, v[1] * RY_SCENE_DEGREES_PER_RADIAN,
	                  v[2] * RY_SCENE_DEGREES_PER_RADIAN);
	rySetFxEmitterBirthRate(id, rySceneFxEmitterBirthRate(&e, t, time.f));
	sample3(emitterEntry(e, "velocity"), t, v);
	rySetFxEmitterVelocity(id, v[0], v[1], v[2]);
	rySetFxEmitterParentMotion(id, sample1(emitterEntry(e, "parentMotion"), t));
	sample3(emitterEntry(e, "gravity"), t, v);
	rySetFxEmitterGravity(id, v[0], v[1], v[2]);
	rySetFxEmitterLifeTime(id, sample1(emitterEntry(e, "lifeTime"), t), sample1(emitterEntry(e, "lifeTime_pm"), t));
	rySetFxEmitterExplosion(id, sample1(emitterEntry(e, "explosion"), t));
	rySetFxEmitterWeight(id, sample1(emitterEntry(e, "weight"), t));
	rySetFxEmitterResistance(id, sample1(emitterEntry(e, "resistance"), t));
	rySetFxEmitterVibration(id, sample1(emitterEntry(e, "vibration"), t));
	rySetFxEmitterRandomVelocity(id, sample1(emitterEntry(e, "randomVelocity"), t));
	rySetFxEmitterCurlNoisePower(id, sample1(emitterEntry(e, "curlNoisePower"), t));
	rySetFxEmitterCurlNoiseFrequency(id, sample1(emitterEntry(e, "curlNoiseFrequency"), t));
	if (e.effect)
	{
		ryEvaluateEffectParameters(&ParamBlock, e.effect, t);
		// Per-frame parameters pass false, where setup passed true.
		rySetFxEmitterEffectParams(id, &ParamBlock, false);
	}
}

void ryAnimateSlotObject(SRySceneSlot* slot, const SRySceneTime& time, int i, const float cameraPosition[3])
{
	const SRySceneObject& object = slot->desc->objectRecords[i];
	const int id = slot->objectBase + i;
	if (!ryObjectExist(id))
		return;
	const float t = time.t;
	float position[3], rotation[3], scale[3];
	sample3(object.position, t, position);
	// Objects of an extra slot are placed relative to the camera, so cameraPosition must come from
	// ryAnimateSlotCamera for the same slot and time.
	if (slot->extra)
		for (int c = 0; c < 3; ++c)
			position[c] -= cameraPosition[c];
	sampleRotation(object.rotation, t, rotation);
	if (object.scale)
		RF_FP3_Lerp(object.scale, t, scale);
	else
		scale[0] = scale[1] = scale[2] = 1.0f;
	for (int c = 0; c < 3; ++c)
	{
		rotation[c] *= RY_SCENE_DEGREES_PER_RADIAN;
		// The engine's scale is in hundredths, so 1.5 becomes 150; a missing scale entry gives
		// 100.
		scale[c] *= 100.0f;
	}
	// With an MDD cache applied, the transform is reset to identity so the cache alone supplies
	// the motion.
	if (object.hasMDD && object.applyCacheTo)
	{
		for (int c = 0; c < 3; ++c)
		{
			position[c] = rotation[c] = 0.0f;
			scale[c] = 100.0f;
		}
	}
	ryPositionObject(id, position[0], position[1], position[2]);
	ryRotateObject(id, rotation[0], rotation[1], rotation[2]);
	ryScaleObject(id, scale[0], scale[1], scale[2]);
	// An MDD cache time is mapped to a frame using the time of the last frame. Other meshes with
	// several frames step by the frame number.
	const int frames = ryTotalObjectFrames(id);
	if (object.hasMDD)
	{
		const float w = rySceneObjectPointCacheTime(&object, t);
		const float last = frames > 1 ? ryGetObjectFrameTime(id, u32(frames - 1)) : 0.0f;
		rySetObjectFrame(id, ryScenePointCacheFrame(w, frames, last));
	}
	else if (frames > 1)
		rySetObjectFrame(id, rySceneMeshFrame(time.f, frames));
	if (object.morphs.count > 0)
	{
		int numbers[MorphCapacity];
		float weights[MorphCapacity];
		// At most MorphCapacity weights are produced, and count says how many of the arrays are
		// filled.
		const int count = ryEvaluateMorphWeights(MorphCapacity, numbers, weights, &object.morphs, t);
		rySetObjectMorph(id, u32(count), numbers, weights);
	}
	if (object.cubeMapUseCount > 0)
	{
		const SRySceneCubeMapChoice choice = rySceneChooseCubeMaps(&object, t);
		ryApplySceneObjectCubeMaps(id, &object, slot, t, choice.first, choice.second, choice.blend);
	}
	if (object.mesh)
	{
		const int count = ryEvaluateSurfaces(SurfaceBlocks, SurfaceBlockCount, object.mesh, t);
		rySetObjectSurfaces(id, count, SurfaceBlocks, false);
	}
	if (object.hide)
	{
		if (rySceneObjectHiddenAt(&object, t))
			ryHideObject(id);
		else
			ryShowObject(id);
	}
}

void ryAnimateSlotCameraShader(SRySceneSlot* slot, const SRySceneTime& time, int i)
{
	// Guards the index into slot->cameraShaderShown.
	if (i < 0 || i >= RY_SCENE_MAX_CAMERA_SHADERS)
		return;
	const SRySceneCameraShader& shader = slot->desc->cameraShaderRecords[i];
	const int id = slot->cameraShaderBase + i;
	if (!ryCameraEffectExist(id))
		return;
	const int visible = rySceneCameraShaderVisible(&shader, time.f);
	// Show and hide are sent only on change, while parameters are re-evaluated every frame the
	// shader is visible.
	if (visible != slot->cameraShaderShown[i])
	{
		slot->cameraShaderShown[i] = visible;
		if (visible)
			ryShowCameraEffect(id);
		else
			ryHideCameraEffect(id);
	}
	if (visible && shader.effect)
	{
		ryEvaluateEffectParameters(&ParamBlock, shader.effect, time.t);
		ryApplyCameraEffectParameters(id, &ParamBlock, false);
	}
}

// A non-empty show list hides the whole slot first, then shows only listed objects that are not
// hidden by their own animation at t. The hide list always applies on top. For lights,
// showVolumetric 0 turns off every volumetric light, 1 keeps only type 1 lights, and other values
// keep all; clampVolumetric caps them at clampMax. Extra slots stop before the lights.
void ryApplySceneVisibility(const SRySceneSlot* slot, const SRySceneVisibility* visibility, int showVolumetric,
                            int clampVolumetric, float clampMax, float t)
{
	const SRySceneDesc* d = slot->desc;
	if (visibility && visibility->showCount > 0)
	{
		for (int i = 0; i < d->objectCount; ++i)
			ryHideObject(slot->objectBase + i);
		for (int k = 0; k < visibility->showCount; ++k)
		{
			const int i = visibility->show[k];
			if (i >= 0 && i < d->objectCount && !rySceneObjectHiddenAt(&d->objectRecords[i], t))
				ryShowObject(slot->objectBase + i);
		}
	}
	if (visibility)
		for (int k = 0; k < visibility->hideCount; ++k)
		{
			const int i = visibility->hide[k];
			if (i >= 0 && i < d->objectCount)
				ryHideObject(slot->objectBase + i);
		}
	if (slot->extra)
		return;
	for (int i = 0; i < d->lightCount; ++i)
	{
		const SRySceneLight& light = d->lightRecords[i];
		if (!((rySceneEntryInt(light.flags, 0) >> 5) & 1))
			continue;
		if (showVolumetric == 0 || (showVolumetric == 1 && rySceneEntryInt(light.type, 0) != 1))
			rySetLightVolumetric(slot->lightBase + i, false);
		if (clampVolumetric)
			rySetLightVolumetricClamp(slot->lightBase + i, true, clampMax);
	}
}

// Reverses ryApplySceneVisibility: every object not hidden at t is shown again, volumetrics are
// re-enabled unless showVolumetric is 2, and the clamp is lifted with a large maximum. Pass the
// same showVolumetric that was used when applying.
void ryRestoreSceneVisibility(const SRySceneSlot* slot, int showVolumetric, float t)
{
	const SRySceneDesc* d = slot->desc;
	for (int i = 0; i < d->objectCount; ++i)
		if (!rySceneObjectHiddenAt(&d->objectRecords[i], t))
			ryShowObject(slot->objectBase + i);
	if (slot->extra)
		return;
	for (int i = 0; i < d->lightCount; ++i)
	{
		if (!((rySceneEntryInt(d->lightRecords[i].flags, 0) >> 5) & 1))
			continue;
		if (showVolumetric != 2)
			rySetLightVolumetric(slot->lightBase + i, true);
		rySetLightVolumetricClamp(slot->lightBase + i, false, 1000000.0f);
	}
}
