#include "RyLightVolumeMeshes.h"

#include "RyLog.h"

#include <IGeometryCreator.h>
#include <IMesh.h>
#include <IMeshBuffer.h>
#include <IMeshManipulator.h>
#include <ISceneManager.h>
#include <SMesh.h>

using namespace irr;

scene::IMesh* ryCreateLightSphereMesh(const scene::IGeometryCreator* creator)
{
	return creator ? creator->createSphereMesh(1.f, 8, 8) : nullptr;
}

scene::IMesh* ryCreateLightConeMesh(const scene::IGeometryCreator* creator, scene::IMeshManipulator* manipulator)
{
	if (!creator || !manipulator)
		return nullptr;
	const video::SColor white(255, 255, 255, 255);
	scene::IMesh* cone = creator->createConeMesh(1.f, 1.f, 4, white, white, 0.f);
	if (!cone)
		return nullptr;
	// The library's cone stands on y = 0 with its apex at y = 1. Turned by -90 degrees about X
	// the apex lands at z = -1, behind the light; moved on by one unit it sits at the light and
	// the base at z = 1.
	core::matrix4 rotation;
	rotation.setRotationDegrees(core::vector3df(-90.f, 0.f, 0.f));
	core::matrix4 move;
	move.setTranslation(core::vector3df(0.f, 0.f, 1.f));
	manipulator->transform(cone, move * rotation);
	for (u32 b = 0; b < cone->getMeshBufferCount(); ++b)
		cone->getMeshBuffer(b)->recalculateBoundingBox();
	if (scene::SMesh* mesh = dynamic_cast<scene::SMesh*>(cone))
		mesh->recalculateBoundingBox();
	return cone;
}

bool ryEnsureLightVolumeMeshes(scene::ISceneManager* scene, scene::IMesh*& sphere, scene::IMesh*& cone,
	const char* owner)
{
	if (!sphere)
		sphere = ryCreateLightSphereMesh(scene ? scene->getGeometryCreator() : nullptr);
	if (!sphere)
	{
		ryEngineLog(RY_LOG_ERROR, "%s: failed to create LightSphereMesh", owner);
		return false;
	}
	if (!cone)
		cone = ryCreateLightConeMesh(scene ? scene->getGeometryCreator() : nullptr,
			scene ? scene->getMeshManipulator() : nullptr);
	if (!cone)
	{
		ryEngineLog(RY_LOG_ERROR, "%s: failed to create LightConeMesh", owner);
		return false;
	}
	return true;
}
