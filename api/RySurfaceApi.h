// The flat API over the LightWave surfaces of objects: channel values, images and effects one
// by one, and the whole evaluated surface set that a scene applies.
#ifndef RY_SURFACE_API_H_INCLUDED
#define RY_SURFACE_API_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace video { class ITexture; } }
class IRySurface;
struct SRySurfaceBlock;

//! Blocks a scene's surface array holds; rySetObjectSurfaces never reads past them.
const int RY_MAX_OBJECT_SURFACES = 256;
//! The channel that takes reflection maps, filtered or of any texture type.
const irr::u32 RY_REFLECTION_IMAGE_CHANNEL = 35;
//! Macro records for a surface's effect: the surface's, the renderer's, a scene's flags and the
//! closing record.
const irr::u32 RY_SURFACE_MACRO_ROOM = 100;

//! The index of a channel name (exact, case-sensitive), or -1.
irr::s32 ryFindSurfaceChannel(const char* name);
//! The object's surface of that index, or null with the error stored.
IRySurface* ryGetObjectSurface(int objectId, int surface);
void rySetObjectSurfaceParamFloat(int objectId, int surface, irr::s32 channel, irr::f32 value);
void rySetObjectSurfaceParamFloat3(int objectId, int surface, irr::s32 channel, irr::f32 x, irr::f32 y, irr::f32 z);
void rySetObjectSurfaceParamInt(int objectId, int surface, irr::s32 channel, irr::s32 value);
//! A texture that does not load leaves the channel's image as it was.
void rySetObjectSurfaceParamTex(int objectId, int surface, irr::s32 channel, const char* file);
void rySetObjectSurfaceParamTexImg(int objectId, int surface, irr::s32 channel, int imageId);
//! The reflection channel's maps come filtered (when the engine filters reflections and mip maps
//! are asked for) or of any texture type; every other channel's as plain textures.
irr::video::ITexture* ryLoadSurfaceChannelTexture(irr::s32 channel, const char* file, bool mipMaps);
void rySetObjectSurfaceEffect(int objectId, int surface, int effectId);
void rySetObjectSurfaceEffectTechnique(int objectId, int surface, irr::u32 technique);
void ryUpdateObjectFromSurfaces(int objectId);
//! full: also images, reflection fallback, instance data and the effect (a scene's load);
//! otherwise values only (its animation). At most RY_MAX_OBJECT_SURFACES blocks are read.
void rySetObjectSurfaces(int objectId, int count, const SRySurfaceBlock* blocks, bool full);

#endif
