#include "RyCameraCommands.h"
#include "RyEngineContext.h"

#include <ICameraSceneNode.h>

void rySetCameraRange(irr::f32 nearValue, irr::f32 farValue)
{
	irr::scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	if (!camera)
		return;
	if (nearValue == farValue)
	{
		nearValue = 0.1f;
		farValue = 1000.f;
	}
	camera->setNearValue(nearValue);
	camera->setFarValue(farValue);
}
