// What the lower subsystems read of the engine scene manager: the scene clock and the probe set.
#ifndef I_RY_SCENE_MANAGER_H_INCLUDED
#define I_RY_SCENE_MANAGER_H_INCLUDED

#include <irrTypes.h>

class IRyProbes;

class IRySceneManager
{
public:
	virtual ~IRySceneManager() = default;
	//! Milliseconds since the scene started.
	virtual irr::u32 getSceneTime() = 0;
	//! Milliseconds at which the scene started; start plus scene time is the absolute time.
	virtual irr::u32 getSceneStartTime() = 0;
	//! The scene's current probe set (not grabbed for the caller), or null when it has none.
	virtual IRyProbes* getProbes() { return nullptr; }
};

#endif
