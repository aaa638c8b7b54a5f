// Cube maps by ID: the scene around a point, rendered with the active renderer for reflections.
// A free ID reports "CubeMap ID %d does not exist. %s" (code 1).
#ifndef RY_CUBE_MAP_API_H_INCLUDED
#define RY_CUBE_MAP_API_H_INCLUDED

#include <irrTypes.h>

class IRyCubeMap;

struct SRyCubeMapEntry
{
	//! One reference held.
	IRyCubeMap* CubeMap;
};

//! A cube map of faces size x size named name ("CubeMapNoName" for null), in the render targets'
//! colour format; filtered for glossy reflections when it is not real-time and the engine's
//! reflection filter is on. 0, or -1 with "invalid CubeMap ID %d : %s" (code 1) or "Failed to
//! create cube map" (code -1) and the ID left free.
int ryMakeCubeMap(int cubeMapId, int size, bool realTime, bool latLong, const char* name);
//! Renders the scene around the position into the cube map with the active renderer; "Failed
//! to render cube map" (code -1) when it could not.
void ryRenderCubeMap(int cubeMapId, irr::f32 x, irr::f32 y, irr::f32 z, irr::u32 forced);
void ryClearCubeMap(int cubeMapId);
bool ryCubeMapRendered(int cubeMapId);
bool ryCubeMapExist(int cubeMapId);
//! The cube map, or null (no report).
IRyCubeMap* ryGetCubeMap(int cubeMapId);
//! Unbinds it from every object and releases it; silent for a free ID.
void ryDeleteCubeMap(int cubeMapId);

#endif
