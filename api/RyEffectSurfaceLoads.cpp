// Effects compiled with the macros of what they will draw: an object's surface (with the active
// renderer's macros for its material) or an FX emitter's particle surface.
#include "RyEffectApi.h"

#include "IRyParticleSystemSceneNode.h"
#include "IRyRenderer.h"
#include "IRySceneNodeExt.h"
#include "IRySurface.h"
#include "RyFrameCycle.h"
#include "RyFxEmitterApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"

using namespace irr;

namespace
{
//! Macros of a surface effect in all (the surface's and the renderer's), the closing record
//! not counted.
const u32 RY_SURFACE_MACROS = 20;

//! The surface's base material and compile macros (room for 20 and the closing record); false
//! with "Failed to get the effect compile parameters" (code -1).
bool surfaceCompileParameters(IRySurface* surface, scene::ISceneNode* node, s32& baseMaterial,
	SRyEffectMacro (&macros)[RY_SURFACE_MACROS + 1], u32& count)
{
	count = RY_SURFACE_MACROS + 1;
	macros[0].Name = nullptr;
	macros[0].Definition = nullptr;
	if (!surface->getEffectCompileParameters(baseMaterial, macros, count, node))
	{
		rySetLastError(-1, "Failed to get the effect compile parameters");
		return false;
	}
	return true;
}
} // namespace

int ryLoadEffectForObjectSurface(const char* file, int effectId, int objectId, int surfaceIndex)
{
	scene::ISceneNode* node = ryGetObjectNode(objectId);
	if (!node)
	{
		rySetLastError(3, "Object ID %d does not exist", objectId);
		return -1;
	}
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	if (!ext)
	{
		rySetLastError(3, "Object ID %d does not have node extension", objectId);
		return -1;
	}
	IRySurface* surface = surfaceIndex >= 0 ? ext->getMaterialSurface(u32(surfaceIndex)) : nullptr;
	if (!surface)
	{
		rySetLastError(4, "Invalid surface ID %d for the Object ID %d", surfaceIndex, objectId);
		return -1;
	}
	s32 baseMaterial = -1;
	SRyEffectMacro macros[RY_SURFACE_MACROS + 1];
	u32 count = 0;
	if (!surfaceCompileParameters(surface, node, baseMaterial, macros, count))
		return -1;
	// The renderer's macros follow the surface's; the last record stays for the closing one.
	IRyRenderer* renderer = getActiveRenderer();
	core::stringc rendererFile;
	u32 free = RY_SURFACE_MACROS - count;
	if (!renderer
		|| !renderer->getMaterialEffect(rendererFile, macros + count, free, video::E_MATERIAL_TYPE(baseMaterial)))
	{
		rySetLastError(-1, "Failed to get the renderer effect");
		return -1;
	}
	if (free > RY_SURFACE_MACROS - count)
		free = RY_SURFACE_MACROS - count;
	macros[count + free].Name = nullptr;
	macros[count + free].Definition = nullptr;
	return ryLoadEffectFile(file, effectId, baseMaterial, macros);
}

int ryLoadEffectForFxEmitter(const char* file, int effectId, int fxEmitterId)
{
	scene::ISceneNode* node = ryGetFxEmitterNode(fxEmitterId);
	if (!node)
	{
		rySetLastError(3, "FxEmitter ID %d does not exist", fxEmitterId);
		return -1;
	}
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	if (!ext)
	{
		rySetLastError(3, "FxEmitter ID %d does not have node extension", fxEmitterId);
		return -1;
	}
	IRySurface* surface = ext->getMaterialSurface(0);
	if (!surface)
	{
		rySetLastError(4, "Invalid surface for the FxEmitter ID %d", fxEmitterId);
		return -1;
	}
	s32 baseMaterial = -1;
	SRyEffectMacro macros[RY_SURFACE_MACROS + 1];
	u32 count = 0;
	if (!surfaceCompileParameters(surface, node, baseMaterial, macros, count))
		return -1;
	return ryLoadEffectFile(file, effectId, baseMaterial, macros);
}

