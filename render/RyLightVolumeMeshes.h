// The unit volumes lights are drawn over: a sphere of radius 1 (8 x 8 segments) and a cone
// of radius 1 and length 1 whose apex sits at the origin and whose base lies at z = 1, so a
// spot light's cone opens along its +Z direction.
#ifndef RY_LIGHT_VOLUME_MESHES_H_INCLUDED
#define RY_LIGHT_VOLUME_MESHES_H_INCLUDED

namespace irr { namespace scene { class IMesh; class IGeometryCreator; class IMeshManipulator; class ISceneManager; } }

//! New meshes (one reference, the caller's) or null.
irr::scene::IMesh* ryCreateLightSphereMesh(const irr::scene::IGeometryCreator* creator);
irr::scene::IMesh* ryCreateLightConeMesh(const irr::scene::IGeometryCreator* creator,
	irr::scene::IMeshManipulator* manipulator);

//! Makes whichever of sphere and cone is still null from the scene's creators; false (logged
//! with owner's name) when one cannot be made. Made meshes stay in place for the next call.
bool ryEnsureLightVolumeMeshes(irr::scene::ISceneManager* scene, irr::scene::IMesh*& sphere,
	irr::scene::IMesh*& cone, const char* owner);

#endif
