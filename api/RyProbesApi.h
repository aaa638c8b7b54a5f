// The flat API over the probe-set registry: probe sets by caller-chosen ID, made by the engine
// scene manager, filled, rendered with the active renderer and selected for the scene.
#ifndef RY_PROBES_API_H_INCLUDED
#define RY_PROBES_API_H_INCLUDED

#include <irrTypes.h>

class IRyProbes;

struct SRyProbesEntry
{
	//! One reference held.
	IRyProbes* probes;
};

void ryMakeProbes(int id, const char* name);
//! 0, or -1 with the error stored.
int ryInitProbes(int id, irr::u32 faceSize, irr::u32 count);
void rySetProbe(int id, irr::u32 index, irr::f32 x, irr::f32 y, irr::f32 z, irr::f32 radius);
void ryRenderProbes(int id, bool forced);
bool ryProbesRendered(int id);
bool ryProbesExist(int id);
//! -1 or a free ID clears the scene's probe set, without an error.
void rySelectProbes(int id);
void ryDeleteProbes(int id);

#endif
