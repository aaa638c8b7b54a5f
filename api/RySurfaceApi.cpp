/*
 * Reads and sets the surfaces of scene objects through each object's node extension. The calls
 * cover single channel values, channel images, effects, techniques, and the bulk application of a
 * scene's evaluated surface blocks. Most calls go from the object ID to the extension (error 1
 * when it is missing), then to the surface by index (error 2). Channel calls also require the
 * LightWave surface type. rySetObjectSurfaces handles each block in surface order: channel values
 * first; on a full load also images, the cube-map reflection fallback, instance data and a
 * compiled effect; then the effect's textures and parameter values. Failures are stored with
 * rySetLastError and the calls return nothing.
 */
#include "RySurfaceApi.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyRenderer.h"
#include "IRySceneNodeExt.h"
#include "IRySurfaceLightwave.h"
#include "IRyTextureManager.h"
#include "ITextureIndirect.h"
#include "RyApiServices.h"
#include "RyEffectApi.h"
#include "RyEffectMacros.h"
#include "RyEffectRegistry.h"
#include "RyIdTable.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyFrameCycle.h"
#include "RyImageApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyRegistry.h"
#include "RySceneDesc.h"

#include <cstring>

using namespace irr;

// A scene's surface block is read channel by channel up to the surface's channel count.
static_assert(int(ERYLW_CHANNEL_COUNT) == RY_SCENE_SURFACE_CHANNELS, "scene blocks hold one record per channel");

namespace
{
//! The object's node extension, or null with the error stored (code 1).
IRySceneNodeExt* extensionOf(int objectId)
{
	scene::ISceneNode* node = ryGetObjectNode(objectId);
	// Both failure paths store code 1, so a caller cannot tell a missing object from one without
	// an extension by the code alone.
	if (!node)
	{
		rySetLastError(1, "Object ID %d does not exist", objectId);
		return nullptr;
	}
	IRySceneNodeExt* extension = ryFindSceneNodeExt(node);
	if (!extension)
		rySetLastError(1, "Object ID %d unexpected format (no node extension)", objectId);
	return extension;
}

//! The LightWave surface of an object's material, or null with the error stored: channels
//! exist only on that kind.
IRySurfaceLightwave* lightwaveSurface(int objectId, int surface)
{
	IRySurface* found = ryGetObjectSurface(objectId, surface);
	// ryGetObjectSurface has already stored code 1 or 2, so nothing more is reported here.
	if (!found)
		return nullptr;
	// A surface of another type is reported with the same text and code as a missing one, because
	// channel setters have nothing to act on.
	if (found->getType() != ERYST_LIGHTWAVE)
	{
		rySetLastError(2, "Object ID %d has no surface %d", objectId, surface);
		return nullptr;
	}
	return static_cast<IRySurfaceLightwave*>(found);
}

void copyChannelValues(IRySurfaceLightwave* surface, const SRySurfaceBlock& block)
{
	// Each channel's record is applied according to its kind. Records of any other kind leave that
	// channel as it was.
	for (u32 j = 0; j < ERYLW_CHANNEL_COUNT; ++j)
	{
		const SRySurfaceChannelValue& value = block.channels[j];
		if (value.kind == RY_PARAM_FLOAT3)
			surface->setChannelColor(j, value.value[0], value.value[1], value.value[2]);
		else if (value.kind == RY_PARAM_FLOAT)
			surface->setChannelFloat(j, value.value[0]);
		else if (value.kind == RY_PARAM_WORD)
		{
			s32 word;
			// The integer's bits travel in the first float slot. memcpy reads them back as an s32
			// rather than converting the float's value.
			std::memcpy(&word, &value.value[0], sizeof(word));
			surface->setChannelInt(j, word);
		}
	}
}

void loadChannelImages(int objectId, int i, IRySurfaceLightwave* surface, const SRySurfaceBlock& block)
{
	for (u32 j = 0; j < ERYLW_CHANNEL_COUNT; ++j)
	{
		const SRySurfaceChannelValue& value = block.channels[j];
		// The texture starts as null, so a channel without a filename, or whose load fails, has
		// its previous image cleared. A failed load also shows the error box, and the loop goes on
		// with the next channel.
		video::ITexture* texture = nullptr;
		if (value.imgFilename && value.imgFilename[0])
		{
			texture = ryLoadSurfaceChannelTexture(s32(j), value.imgFilename, value.imgMipmap != 0);
			if (!texture)
				rySetLastErrorBox(3, "Object ID %d, Surf %d, Param %u: texture '%s' not found", objectId, i, j,
					value.imgFilename);
		}
		surface->setChannelImage(j, texture);
		// Only colourspace 1 selects option 1; any other value gives 0.
		surface->setChannelImageOption(j, value.imgColorspace == 1 ? 1 : 0);
	}
}

//! A surface without a reflection image reflects the object's cube map; instanced objects hand
//! their instance data to the surface.
void applyObjectTextures(IRySceneNodeExt* extension, IRySurfaceLightwave* surface)
{
	// This runs after loadChannelImages, so the cube map fills the reflection channel only when
	// the block gave that channel no image.
	if (!surface->getChannelImage(RY_REFLECTION_IMAGE_CHANNEL) && extension->getCubeMap())
	{
		surface->setChannelImage(RY_REFLECTION_IMAGE_CHANNEL, extension->getCubeMapTexture());
		surface->setChannelImageOption(RY_REFLECTION_IMAGE_CHANNEL, 0);
		surface->setReflectionImage2(extension->getCubeMap2Texture());
	}
	// Instance data is handed over only when the object has more than one instance.
	if (extension->getInstanceCount() > 1)
		surface->setInstanceDataTexture(extension->getInstanceDataTexture(), extension->getInstanceDataFrames());
}

void compileSurfaceEffect(int objectId, int i, IRySceneNodeExt* extension, IRySurface* surface,
	const SRySurfaceBlock& block)
{
	// One zero-filled array is shared by three writers. The surface fills the first count records,
	// the renderer appends after them, and the block's cflags fill what remains. Records past the
	// last written one stay empty.
	SRyEffectMacro macros[RY_SURFACE_MACRO_ROOM] = {};
	u32 count = RY_SURFACE_MACRO_ROOM;
	s32 baseMaterial = 0;
	// count goes in as the room available and comes back as the number of records used.
	if (!surface->getEffectCompileParameters(baseMaterial, macros, count, extension->getSceneNode()))
	{
		rySetLastError(3, "Object ID %d, Surf %d : Failed to get the effect compile parameters", objectId, i);
		return;
	}
	core::stringc rendererFile;
	IRyRenderer* renderer = getActiveRenderer();
	// Room left for the renderer. Example: the surface uses 12 records, so the renderer gets 88;
	// if it uses 5, count becomes 17 and the flags get 83.
	u32 rendererCount = RY_SURFACE_MACRO_ROOM - count;
	if (renderer && !renderer->getMaterialEffect(rendererFile, macros + count, rendererCount,
		video::E_MATERIAL_TYPE(baseMaterial)))
	{
		rySetLastError(3, "Object ID %d, Surf %d : Failed to get the renderer effect", objectId, i);
		return;
	}
	// Without a renderer, rendererCount is not added and rendererFile stays empty.
	if (renderer)
		count += rendererCount;
	// The block's own effect file wins over the renderer's file.
	const bool own = block.hasEffect && block.effect.filename && block.effect.filename[0];
	const char* file = own ? block.effect.filename : rendererFile.c_str();
	char flags[RY_EFFECT_FLAGS_SIZE];
	if (block.hasEffect && block.effect.cflags && block.effect.cflags[0])
		ryParseEffectMacros(block.effect.cflags, flags, sizeof(flags), macros + count, RY_SURFACE_MACRO_ROOM - count);
	// When neither source names a file, nothing is compiled and the surface keeps whatever effect
	// it had.
	if (!file[0])
		return;
	const char* path = ryFilePathKnownLocation(file);
	IRyEffectManager* effects = ryApiEffectManager();
	IRyEffect* effect = effects ? effects->createEffect(path, baseMaterial, macros, nullptr) : nullptr;
	if (!effect)
	{
		rySetLastErrorBox(3, "Object ID %d, Surf %d : Failed to compile effect %s", objectId, i, path);
		return;
	}
	extension->setMaterialEffect(u32(i), effect, 0, 0);
	// The reference returned by createEffect is released once the effect has been handed to the
	// extension.
	effect->drop();
}
} // namespace

s32 ryFindSurfaceChannel(const char* name)
{
	if (!name)
		return -1;
	// A linear, exact, case-sensitive search over the scene's channel names.
	for (s32 i = 0; i < RY_SCENE_SURFACE_CHANNELS; ++i)
		if (std::strcmp(RySceneSurfaceChannelNames[i], name) == 0)
			return i;
	return -1;
}

IRySurface* ryGetObjectSurface(int objectId, int surface)
{
	IRySceneNodeExt* extension = extensionOf(objectId);
	if (!extension)
		return nullptr;
	// A negative index never reaches getMaterialSurface, where the u32 cast would wrap it to a
	// huge value.
	IRySurface* found = surface >= 0 ? extension->getMaterialSurface(u32(surface)) : nullptr;
	if (!found)
		rySetLastError(2, "Object ID %d has no surface %d", objectId, surface);
	return found;
}

void rySetObjectSurfaceParamFloat(int objectId, int surface, s32 channel, f32 value)
{
	// Beyond the error that lightwaveSurface stores, nothing happens when the object or a
	// LightWave surface is missing.
	if (IRySurfaceLightwave* found = lightwaveSurface(objectId, surface))
		found->setChannelFloat(u32(channel), value);
}

void rySetObjectSurfaceParamFloat3(int objectId, int surface, s32 channel, f32 x, f32 y, f32 z)
{
	if (IRySurfaceLightwave* found = lightwaveSurface(objectId, surface))
		found->setChannelColor(u32(channel), x, y, z);
}

void rySetObjectSurfaceParamInt(int objectId, int surface, s32 channel, s32 value)
{
	if (IRySurfaceLightwave* found = lightwaveSurface(objectId, surface))
		found->setChannelInt(u32(channel), value);
}

void rySetObjectSurfaceParamTex(int objectId, int surface, s32 channel, const char* file)
{
	IRySurfaceLightwave* found = lightwaveSurface(objectId, surface);
	if (!found)
		return;
	// Mip maps are always requested here. The scene path instead takes each block's imgMipmap.
	video::ITexture* texture = ryLoadSurfaceChannelTexture(channel, file, true);
	if (!texture)
	{
		// A null file name is printed as an empty string.
		rySetLastError(4, "Texture does not exist '%s'", file ? file : "");
		return;
	}
	found->setChannelImage(u32(channel), texture);
}

void rySetObjectSurfaceParamTexImg(int objectId, int surface, s32 channel, int imageId)
{
	IRySurfaceLightwave* found = lightwaveSurface(objectId, surface);
	if (!found)
		return;
	// The texture comes from the image registry by ID rather than from a file.
	video::ITexture* texture = ryGetImage(imageId);
	if (!texture)
	{
		rySetLastError(4, "Image %d does not exist", imageId);
		return;
	}
	found->setChannelImage(u32(channel), texture);
}

video::ITexture* ryLoadSurfaceChannelTexture(s32 channel, const char* file, bool mipMaps)
{
	IRyTextureManager* textures = ryApiTextureManager();
	if (!textures || !file || !file[0])
		return nullptr;
	// The filtered reflection map is used only when mip maps are requested and the context's
	// reflectionFilter is set. rySystemInit sets that flag to 1.
	if (channel == s32(RY_REFLECTION_IMAGE_CHANNEL))
	{
		if (mipMaps && ryGetEngineContext()->reflectionFilter)
			return textures->getReflectionMapFiltered(file);
		return textures->getTextureAnyType(file, mipMaps);
	}
	return textures->getTexture(file, mipMaps);
}

void rySetObjectSurfaceEffect(int objectId, int surface, int effectId)
{
	SRyIdTable* effects = ryGetEngineContext()->effects;
	SRyEffectEntry* entry = static_cast<SRyEffectEntry*>(ryRegistryGet(effects, effectId, "Effect", 3));
	// An ID whose entry holds no effect is reported as missing, the same as a free ID.
	if (entry && !entry->Effect)
		ryReportMissingId("Effect", effectId, 3);
	IRyEffect* effect = entry ? entry->Effect : nullptr;
	if (!effect)
		return;
	IRySceneNodeExt* extension = extensionOf(objectId);
	if (!extension)
		return;
	// The same check as ryGetObjectSurface, but with no surface type requirement: any surface can
	// take an effect.
	if (surface < 0 || !extension->getMaterialSurface(u32(surface)))
	{
		rySetLastError(2, "Object ID %d has no surface %d", objectId, surface);
		return;
	}
	extension->setMaterialEffect(u32(surface), effect, 0, 0);
}

void rySetObjectSurfaceEffectTechnique(int objectId, int surface, u32 technique)
{
	// The surface index is not checked here; the extension receives it as given.
	if (IRySceneNodeExt* extension = extensionOf(objectId))
		extension->setMaterialTechnique(u32(surface), technique);
}

void ryUpdateObjectFromSurfaces(int objectId)
{
	if (IRySceneNodeExt* extension = extensionOf(objectId))
		extension->updateMaterials();
}

void rySetObjectSurfaces(int objectId, int count, const SRySurfaceBlock* blocks, bool full)
{
	IRySceneNodeExt* extension = extensionOf(objectId);
	if (!extension || count < 1 || !blocks)
		return;
	// Example: a count of 300 is cut to 256, so the blocks past that point are never read.
	if (count > RY_MAX_OBJECT_SURFACES)
		count = RY_MAX_OBJECT_SURFACES;
	for (int i = 0; i < count; ++i)
	{
		const SRySurfaceBlock& block = blocks[i];
		IRySurface* surface = extension->getMaterialSurface(u32(i));
		// Processing stops at the first missing surface. Earlier surfaces keep what was applied to
		// them, and later ones stay untouched.
		if (!surface)
		{
			rySetLastError(1, "Object ID %d has no surface %d, cannot SetSurfaces", objectId, i);
			return;
		}
		// Only LightWave surfaces have channels; any surface can take an effect.
		IRySurfaceLightwave* lightwave =
			surface->getType() == ERYST_LIGHTWAVE ? static_cast<IRySurfaceLightwave*>(surface) : nullptr;
		if (lightwave)
		{
			copyChannelValues(lightwave, block);
			if (full)
			{
				loadChannelImages(objectId, i, lightwave, block);
				applyObjectTextures(extension, lightwave);
			}
		}
		if (full)
			compileSurfaceEffect(objectId, i, extension, surface, block);
		// This reads back the surface's current effect: the one just compiled, or one set earlier.
		IRyEffect* effect = extension->getMaterialEffect(u32(i));
		if (!effect || !block.hasEffect)
			continue;
		const char* name = block.effect.filename ? block.effect.filename : "";
		// Textures are applied only on a full load; parameter values are applied on every call,
		// including animation. A nonzero return counts as failure.
		if (full && ryApplyEffectParamTextures(effect, &block.effect))
			rySetLastError(3, "Object ID %d Surface %d: failed to set textures of shader '%s'", objectId, i, name);
		if (ryApplyEffectParamValues(effect, &block.effect))
			rySetLastError(3, "Object ID %d Surface %d: failed to set parameters of shader '%s'", objectId, i, name);
	}
}
