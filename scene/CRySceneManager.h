// The engine scene manager as the engine manager creates it: the scene clock the binds read.
// The scene loader moves the clock through setSceneTime as it animates a scene.
#ifndef C_RY_SCENE_MANAGER_H_INCLUDED
#define C_RY_SCENE_MANAGER_H_INCLUDED

#include "IRySceneManager.h"

namespace irr { class IrrlichtDevice; }
class IRyManager;

class CRySceneManager : public IRySceneManager
{
public:
	//! Neither is held.
	CRySceneManager(irr::IrrlichtDevice* device, IRyManager* manager);

	irr::u32 getSceneTime() override { return SceneTime; }
	irr::u32 getSceneStartTime() override { return SceneStartTime; }
	void setSceneTime(irr::u32 sceneTime, irr::u32 startTime);

private:
	irr::IrrlichtDevice* Device;
	IRyManager* Manager;
	irr::u32 SceneTime;
	irr::u32 SceneStartTime;
};

#endif
