// What the lower subsystems read of the engine scene manager: the scene clock.
#ifndef I_RY_SCENE_MANAGER_H_INCLUDED
#define I_RY_SCENE_MANAGER_H_INCLUDED

#include <irrTypes.h>

class IRySceneManager
{
public:
	virtual ~IRySceneManager() = default;
	//! Milliseconds since the scene started.
	virtual irr::u32 getSceneTime() = 0;
	//! Milliseconds at which the scene started; start plus scene time is the absolute time.
	virtual irr::u32 getSceneStartTime() = 0;
};

#endif
