// The live update's comparisons of two scene descriptions, item by item.
#include "RySceneCompare.h"

#include "RySceneSampling.h"

#include <cstring>
#include <memory>
#include <strings.h>

// Two nulls are equal and a null never equals a text; otherwise the texts must match byte for
// byte.
bool rySceneSameText(const char* a, const char* b)
{
	if (!a || !b)
		return a == b;
	return std::strcmp(a, b) == 0;
}

// Same null rule as rySceneSameText, but strcasecmp ignores ASCII letter case, so "Mesh.OBJ"
// equals "mesh.obj".
bool rySceneSameTextNoCase(const char* a, const char* b)
{
	if (!a || !b)
		return a == b;
	return strcasecmp(a, b) == 0;
}

namespace
{
// The most surfaces per mesh whose evaluated blocks are compared; the surface-count test still
// sees the full counts.
const int MaxSurfaces = 256;

// Floats compared by their bits, so a NaN read from a file equals itself.
bool sameFloats(const float* a, const float* b, size_t count)
{
	return std::memcmp(a, b, count * sizeof(float)) == 0;
}

// Bitwise like sameFloats, so 0.f and -0.f count as different while two identical NaNs count as
// equal.
bool sameFloat(float a, float b)
{
	return sameFloats(&a, &b, 1);
}

// Samples each entry's first triple through RF_GetFloat3 and compares the three floats by their
// bits.
bool sameTriple(const SRfNode* a, const SRfNode* b)
{
	float va[3], vb[3];
	RF_GetFloat3(a, 0, va);
	RF_GetFloat3(b, 0, vb);
	return sameFloats(va, vb, 3);
}

// Compares word `word` of two integer entries with fallback 0, so an absent entry equals one
// holding 0.
bool sameInt(const SRfNode* a, const SRfNode* b, uint32_t word = 0)
{
	return rySceneEntryInt(a, 0, word) == rySceneEntryInt(b, 0, word);
}

const SRfNode* objectNode(const SRySceneDesc* desc, int i)
{
	return rySceneListItem(desc->objects, i);
}

const SRfNode* emitterNode(const SRySceneDesc* desc, int i)
{
	return rySceneListItem(desc->fxEmitters, i);
}

// True only when both descriptions exist and i lies inside both counts; callers answer 1
// otherwise, so an item that was added or removed is rebuilt.
bool validIndex(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i, s32 newCount, s32 oldCount)
{
	return newDesc && oldDesc && i >= 0 && i < newCount && i < oldCount;
}

// Linear search of the fixed channel-name table; -1 when the name is not in it.
int channelIndex(const char* name)
{
	for (int c = 0; c < RY_SCENE_SURFACE_CHANNELS; ++c)
		if (std::strcmp(RySceneSurfaceChannelNames[c], name) == 0)
			return c;
	return -1;
}

// Exactly zero in all three components; the caller only asks whether a channel switches between
// zero and non-zero.
bool isZero(const SRySurfaceChannelValue& channel)
{
	return channel.value[0] == 0.f && channel.value[1] == 0.f && channel.value[2] == 0.f;
}

// Word channels carry their integer bits in value[0], where the evaluation copies them, so those
// bits are read back as an integer before the test. For example, word 1 gives true and word 3
// gives false.
bool belowTwo(const SRySurfaceChannelValue& channel)
{
	if (channel.kind == RY_PARAM_WORD)
	{
		s32 word;
		std::memcpy(&word, &channel.value[0], sizeof(word));
		return word < 2;
	}
	return channel.value[0] < 2.f;
}

// Kind plus all three floats by bits; for a word channel this also covers its integer bits, which
// sit in value[0].
bool sameChannelValue(const SRySurfaceChannelValue& a, const SRySurfaceChannelValue& b)
{
	return a.kind == b.kind && sameFloats(a.value, b.value, 3);
}

// Only changes that alter how a surface is built count: effect presence and file (case ignored),
// every channel's image file and colour space, transparency or translucency switching between zero
// and non-zero, reflection options crossing 2, and exact outline, line-size and sidedness values.
// Other value changes, such as a new colour, return false.
bool surfacesDiffer(const SRySurfaceBlock& a, const SRySurfaceBlock& b)
{
	// The channel indices are looked up on the first call and kept in function statics.
	static const int transparency = channelIndex("Transparency");
	static const int translucency = channelIndex("Translucency");
	static const int reflectionOptions = channelIndex("ReflectionOptions");
	static const int renderOutlines = channelIndex("RenderOutlines");
	static const int lineSize = channelIndex("LineSize");
	static const int sidedness = channelIndex("Sidedness");

	if (a.hasEffect != b.hasEffect || (a.hasEffect && !rySceneSameTextNoCase(a.effect.filename, b.effect.filename)))
		return true;
	for (int c = 0; c < RY_SCENE_SURFACE_CHANNELS; ++c)
		if (!rySceneSameTextNoCase(a.channels[c].imgFilename, b.channels[c].imgFilename) ||
		    a.channels[c].imgColorspace != b.channels[c].imgColorspace)
			return true;
	return isZero(a.channels[transparency]) != isZero(b.channels[transparency]) ||
	       isZero(a.channels[translucency]) != isZero(b.channels[translucency]) ||
	       belowTwo(a.channels[reflectionOptions]) != belowTwo(b.channels[reflectionOptions]) ||
	       !sameChannelValue(a.channels[renderOutlines], b.channels[renderOutlines]) ||
	       !sameChannelValue(a.channels[lineSize], b.channels[lineSize]) ||
	       !sameChannelValue(a.channels[sidedness], b.channels[sidedness]);
}

int surfaceCount(const SRySceneObject& object)
{
	return object.mesh ? object.mesh->surfaceCount : 0;
}

bool meshSurfacesDiffer(const SRySceneMesh* newMesh, const SRySceneMesh* oldMesh)
{
	const int newCount = newMesh ? newMesh->surfaceCount : 0;
	const int oldCount = oldMesh ? oldMesh->surfaceCount : 0;
	if (newCount != oldCount)
		return true;
	// Clamped to MaxSurfaces because blocks are allocated for each call; surfaces past that limit
	// are not compared.
	const int count = newCount < MaxSurfaces ? newCount : MaxSurfaces;
	if (count == 0)
		return false;
	// Every block is written by the evaluation before it is read.
	std::unique_ptr<SRySurfaceBlock[]> newBlocks(new SRySurfaceBlock[count]);
	std::unique_ptr<SRySurfaceBlock[]> oldBlocks(new SRySurfaceBlock[count]);
	// Both meshes are evaluated at time 0, so animated channels are compared at their first
	// sample.
	ryEvaluateSurfaces(newBlocks.get(), count, newMesh, 0.f);
	ryEvaluateSurfaces(oldBlocks.get(), count, oldMesh, 0.f);
	for (int s = 0; s < count; ++s)
		if (surfacesDiffer(newBlocks[s], oldBlocks[s]))
			return true;
	return false;
}

// An "FP" gradient: five floats per key.
const float* gradient(const SRfNode* entry, uint32_t* floats)
{
	*floats = 0;
	// Null for anything but a present "FP" value with data. The float count is rounded down to
	// whole five-float keys, so 12 floats give 10.
	if (!entry || entry->kind != RF_KIND_VALUE || entry->valueType != RF_TYPE_FP || !entry->value.data)
		return nullptr;
	*floats = entry->value.count / 5 * 5;
	return static_cast<const float*>(entry->value.data);
}

bool gradientsDiffer(const SRfNode* a, const SRfNode* b)
{
	uint32_t countA, countB;
	const float* valuesA = gradient(a, &countA);
	const float* valuesB = gradient(b, &countB);
	// Differs when the whole-key counts differ, or when they match and some float differs by its
	// bits; two absent gradients give 0 and 0 and are equal.
	return countA != countB || (countA && !sameFloats(valuesA, valuesB, countA));
}

const SRfNode* entry(const SRySceneFxEmitter& emitter, const char* key)
{
	return rySceneFxEmitterEntry(&emitter, key);
}
} // namespace

// Returns 1 when exactly one effect is null. Both effects are evaluated at time 0 into heap blocks
// of 30 parameter slots, and counts are compared after that cap, so effects with 31 and 35
// parameters both give 30. The filename and numeric values are not compared here.
int ryCompareSceneEffects(const SRySceneEffect* newEffect, const SRySceneEffect* oldEffect)
{
	if (!newEffect || !oldEffect)
		return newEffect != oldEffect;
	std::unique_ptr<SRyEffectParamBlock> a(new SRyEffectParamBlock());
	std::unique_ptr<SRyEffectParamBlock> b(new SRyEffectParamBlock());
	ryEvaluateEffectParameters(a.get(), newEffect, 0.f);
	ryEvaluateEffectParameters(b.get(), oldEffect, 0.f);
	if (!rySceneSameText(a->cflags, b->cflags) || a->count != b->count)
		return 1;
	for (s32 p = 0; p < a->count; ++p)
	{
		const SRyEffectParamValue& pa = a->params[p];
		const SRyEffectParamValue& pb = b->params[p];
		if (pa.kind != pb.kind)
			return 1;
		if (pa.kind == RY_PARAM_TEXTURE && (!rySceneSameText(pa.text, pb.text) || pa.imgColorspace != pb.imgColorspace))
			return 1;
	}
	return 0;
}

int ryCompareSceneLights(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i)
{
	if (!validIndex(newDesc, oldDesc, i, newDesc ? newDesc->lightCount : 0, oldDesc ? oldDesc->lightCount : 0))
		return 1;
	const SRySceneLight& a = newDesc->lightRecords[i];
	const SRySceneLight& b = oldDesc->lightRecords[i];
	// Volumetric slot 0 holds the flags and slot 12 the colour, in the order listed on
	// SRySceneLight::volumetric; both are null for a light without "Volumetric".
	const SRfNode* const volumetricFlagsA = a.volumetric[0];
	const SRfNode* const volumetricFlagsB = b.volumetric[0];
	const SRfNode* const volumetricColorA = a.volumetric[12];
	const SRfNode* const volumetricColorB = b.volumetric[12];
	// The colours start at black, so a light without a volumetric colour equals one whose colour
	// samples to 0,0,0 at time 0.
	float colorA[3] = { 0.f, 0.f, 0.f }, colorB[3] = { 0.f, 0.f, 0.f };
	if (volumetricColorA)
		RF_FP3_Lerp(volumetricColorA, 0.f, colorA);
	if (volumetricColorB)
		RF_FP3_Lerp(volumetricColorB, 0.f, colorB);
	// Integer entries compare word 0, except the volumetric flags, where words 1 and 4 are
	// compared. Positions, plain colours and intensities are not checked here.
	return !sameInt(a.type, b.type) || !sameInt(a.shadowType, b.shadowType) || !sameInt(a.falloff, b.falloff) ||
	       !sameInt(a.flags, b.flags) ||
	       !rySceneSameText(rySceneEntryString(a.projImage), rySceneEntryString(b.projImage)) ||
	       !sameInt(volumetricFlagsA, volumetricFlagsB, 1) || !sameInt(volumetricFlagsA, volumetricFlagsB, 4) ||
	       !sameFloats(colorA, colorB, 3);
}

int ryCompareSceneObjectLists(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc)
{
	if (!newDesc || !oldDesc)
		return 1;
	const SRfNode* newSpace = RF_FindChild(newDesc->scene, "ColorSpace");
	const SRfNode* oldSpace = RF_FindChild(oldDesc->scene, "ColorSpace");
	// Only the 8-bit file colour-space switch and the object count are compared; changes inside a
	// single object are left to the per-object predicates.
	return rySceneInt(newSpace, "ColorSpace8BitFiles", 0) != rySceneInt(oldSpace, "ColorSpace8BitFiles", 0) ||
	       newDesc->objectCount != oldDesc->objectCount;
}

int ryCompareSceneObjectBuild(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i)
{
	if (!validIndex(newDesc, oldDesc, i, newDesc ? newDesc->objectCount : 0, oldDesc ? oldDesc->objectCount : 0))
		return 1;
	const SRfNode* newNode = objectNode(newDesc, i);
	const SRfNode* oldNode = objectNode(oldDesc, i);
	const SRySceneObject& a = newDesc->objectRecords[i];
	const SRySceneObject& b = oldDesc->objectRecords[i];
	// The "MDD" child is the point cache. Its presence must match on both sides before its file
	// names are compared exactly.
	const SRfNode* newCache = RF_FindChild(newNode, "MDD");
	const SRfNode* oldCache = RF_FindChild(oldNode, "MDD");
	// Mesh file names ignore case; point-cache file names must match exactly.
	if (!rySceneSameTextNoCase(rySceneString(newNode, "xfilename"), rySceneString(oldNode, "xfilename")) ||
	    rySceneInt(newNode, "pointCloudCount", 0) != rySceneInt(oldNode, "pointCloudCount", 0) ||
	    (newCache != nullptr) != (oldCache != nullptr) ||
	    !rySceneSameText(rySceneString(newCache, "filename"), rySceneString(oldCache, "filename")) ||
	    surfaceCount(a) != surfaceCount(b))
		return 1;
	// Runs after the cheaper checks because it allocates and evaluates every surface of both
	// meshes.
	if (meshSurfacesDiffer(a.mesh, b.mesh))
		return 1;
	// Cube-map uses are compared by presence, not by number, so 1 use and 3 uses count as equal.
	return (a.cubeMapUseCount > 0) != (b.cubeMapUseCount > 0) ||
	       rySceneObjectHasCubeMapBox(&a) != rySceneObjectHasCubeMapBox(&b) ||
	       rySceneObjectUsesLatLongCubeMap(&a, newDesc) != rySceneObjectUsesLatLongCubeMap(&b, oldDesc) ||
	       !rySceneSameText(a.instanceData, b.instanceData);
}

int ryCompareSceneObjectSettings(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i)
{
	if (!validIndex(newDesc, oldDesc, i, newDesc ? newDesc->objectCount : 0, oldDesc ? oldDesc->objectCount : 0))
		return 1;
	const SRfNode* newNode = objectNode(newDesc, i);
	const SRfNode* oldNode = objectNode(oldDesc, i);
	const SRySceneObject& a = newDesc->objectRecords[i];
	const SRySceneObject& b = oldDesc->objectRecords[i];
	// postBehavior and instanceCount come from the records; the other settings are read from the
	// object node.
	return rySceneInt(newNode, "shadowOpts", 0) != rySceneInt(oldNode, "shadowOpts", 0) ||
	       rySceneInt(newNode, "selectionMask", 0) != rySceneInt(oldNode, "selectionMask", 0) ||
	       !rySceneSameTextNoCase(rySceneString(newNode, "vertexTextureName"),
	                              rySceneString(oldNode, "vertexTextureName")) ||
	       a.postBehavior != b.postBehavior || a.instanceCount != b.instanceCount;
}

int ryCompareSceneObjectSurfaceEffects(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i)
{
	if (!validIndex(newDesc, oldDesc, i, newDesc ? newDesc->objectCount : 0, oldDesc ? oldDesc->objectCount : 0))
		return 1;
	const SRySceneMesh* a = newDesc->objectRecords[i].mesh;
	const SRySceneMesh* b = oldDesc->objectRecords[i].mesh;
	// The counts are checked before indexing, so both surface arrays are read only within the
	// shared count. A null mesh counts as 0 surfaces, so the loop never touches it.
	const int count = surfaceCount(newDesc->objectRecords[i]);
	if (count != surfaceCount(oldDesc->objectRecords[i]))
		return 1;
	// ryCompareSceneEffects treats a null effect as equal only to another null effect.
	for (int s = 0; s < count; ++s)
		if (ryCompareSceneEffects(a->surfaces[s].effect, b->surfaces[s].effect))
			return 1;
	return 0;
}

int ryCompareSceneFxEmitterBuild(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i)
{
	if (!validIndex(newDesc, oldDesc, i, newDesc ? newDesc->fxEmitterCount : 0, oldDesc ? oldDesc->fxEmitterCount : 0))
		return 1;
	const SRfNode* newNode = emitterNode(newDesc, i);
	const SRfNode* oldNode = emitterNode(oldDesc, i);
	const SRySceneFxEmitter& a = newDesc->fxEmitterRecords[i];
	const SRySceneFxEmitter& b = oldDesc->fxEmitterRecords[i];
	// The clip and name texts are compared only when both are present, so a clip or name that
	// appears or disappears on one side alone is not a change.
	const char* newClip = rySceneEntryString(entry(a, "clipFilename"));
	const char* oldClip = rySceneEntryString(entry(b, "clipFilename"));
	const char* newName = rySceneString(newNode, "name");
	const char* oldName = rySceneString(oldNode, "name");
	const bool newShader = RF_FindChild(newNode, "Shader") != nullptr;
	const bool oldShader = RF_FindChild(oldNode, "Shader") != nullptr;
	// The effect file is compared ignoring case, and only after the presence test has shown that
	// both effects exist or both are absent.
	return (RF_FindChild(newNode, "HyperVoxel") != nullptr) != (RF_FindChild(oldNode, "HyperVoxel") != nullptr) ||
	       (newClip && oldClip && !rySceneSameText(newClip, oldClip)) ||
	       rySceneInt(newNode, "type", 0) != rySceneInt(oldNode, "type", 0) ||
	       !sameInt(entry(a, "nozzle"), entry(b, "nozzle")) ||
	       (newName && oldName && !rySceneSameText(newName, oldName)) ||
	       !sameTriple(entry(a, "generatorSize"), entry(b, "generatorSize")) || newShader != oldShader ||
	       (a.effect != nullptr) != (b.effect != nullptr) ||
	       (a.effect && !rySceneSameTextNoCase(a.effect->filename, b.effect->filename));
}

int ryCompareSceneFxEmitterSettings(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i)
{
	if (!validIndex(newDesc, oldDesc, i, newDesc ? newDesc->fxEmitterCount : 0, oldDesc ? oldDesc->fxEmitterCount : 0))
		return 1;
	const SRfNode* newNode = emitterNode(newDesc, i);
	const SRfNode* oldNode = emitterNode(oldDesc, i);
	const SRySceneFxEmitter& a = newDesc->fxEmitterRecords[i];
	const SRySceneFxEmitter& b = oldDesc->fxEmitterRecords[i];
	// Floats are compared by their bits, integer entries at word 0 and gradients by whole keys.
	// Only when all of these match is the emitter's effect compared, and its 0 or 1 is returned.
	if (rySceneInt(newNode, "selectionMask", 0) != rySceneInt(oldNode, "selectionMask", 0) ||
	    !sameFloat(RF_GetFloat(entry(a, "particleSize"), 0), RF_GetFloat(entry(b, "particleSize"), 0)) ||
	    !sameInt(entry(a, "particleLimit"), entry(b, "particleLimit")) ||
	    !sameInt(entry(a, "clipAlpha"), entry(b, "clipAlpha")) || !sameInt(entry(a, "clipFlags"), entry(b, "clipFlags")) ||
	    !sameFloat(RF_GetFloat(entry(a, "clipRotation"), 0), RF_GetFloat(entry(b, "clipRotation"), 0)) ||
	    !sameTriple(entry(a, "color"), entry(b, "color")) ||
	    gradientsDiffer(entry(a, "gradientParticleSize"), entry(b, "gradientParticleSize")) ||
	    gradientsDiffer(entry(a, "gradientColor"), entry(b, "gradientColor")))
		return 1;
	return ryCompareSceneEffects(a.effect, b.effect);
}
