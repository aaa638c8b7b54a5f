// Objects by ID: meshes loaded from files (plain, driven by a point cache, or as a point cloud),
// cloned, placed, animated and morphed, with the node-extension settings the scene loader makes.
// A free ID reports "Object ID %d does not exist. %s" (code 1) and changes nothing.
#ifndef RY_OBJECT_API_H_INCLUDED
#define RY_OBJECT_API_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace scene { class ISceneNode; class IAnimatedMesh; class IMesh; } }
class IRyCubeMap;

struct SRyObjectEntry
{
	//! Held by the entry (one reference), so the node outlives a parent that lets it go.
	irr::scene::ISceneNode* Node;
};

//! Vertices a mesh buffer with 16-bit indices may have before the load warns.
const irr::u32 RY_OBJECT_MAX_16BIT_VERTICES = 65536;

// Creation and removal. Each answers 0, or -1 with the ID left free.
int ryLoadObject(const char* file, int objectId);
int ryLoadObjectMDD(const char* file, int objectId, const char* pointCacheFile);
int ryLoadObjectPointCloud(const char* file, int objectId, irr::u32 pointCount, irr::u32 flags);
int ryCloneObject(int newId, int sourceId);
//! Silent for a free ID.
void ryDeleteObject(int objectId);
bool ryObjectExist(int objectId);

// Access for the other families; no reports.
irr::scene::ISceneNode* ryGetObjectNode(int objectId);
//! The node when it is a plain mesh node ('mesh'), else null.
irr::scene::ISceneNode* ryGetObjectMeshNode(int objectId);
//! Whether the node is a 'mesh', 'amsh', 'morp' or 'mddm' node.
bool ryIsMeshNodeKind(irr::scene::ISceneNode* node);
//! The mesh of a 'mesh', 'amsh', 'morp' or 'mddm' node; null for other kinds.
irr::scene::IMesh* ryGetNodeMesh(irr::scene::ISceneNode* node);
//! The animated mesh of an 'amsh' object; reports the free ID, "Object ID %d is not an
//! animated mesh" or "Object ID %d has no mesh" (code 1) and answers null.
irr::scene::IAnimatedMesh* ryGetObjectAnimatedMesh(int objectId);
//! Clears the cube map from every object's extension (first and second cube map).
void ryUnbindCubeMapFromObjects(IRyCubeMap* cubeMap);

//! The vertex-count check of a load: one WARN (with a message box) per buffer with 16-bit
//! indices and more than 65,536 vertices. -1 when it warned, else 0.
int ryCheckMeshSurfacePoints(irr::scene::IMesh* mesh, int objectId, const char* file);
//! The same check on the object's mesh (0 for a free ID or a kind without a mesh).
int ryCheckObjectSurfacePoints(const char* file, int objectId);

void ryShowObject(int objectId);
void ryHideObject(int objectId);
bool ryObjectVisible(int objectId);
void ryPositionObject(int objectId, irr::f32 x, irr::f32 y, irr::f32 z);
//! Degrees.
void ryRotateObject(int objectId, irr::f32 x, irr::f32 y, irr::f32 z);
//! Percentages: 100 is the mesh's own size.
void ryScaleObject(int objectId, irr::f32 x, irr::f32 y, irr::f32 z);
//! The object follows the camera.
void ryLockObjectOn(int objectId);
//! The object leaves the scene graph (no parent) and is kept by its entry.
void ryLockObjectOff(int objectId);
//! Checks the ID; changes nothing on the object.
void rySetAlphaMappingOn(int objectId, irr::f32 value);

int ryTotalObjectFrames(int objectId);
void rySetObjectFrame(int objectId, irr::f32 frame);
irr::f32 ryGetObjectFrameTime(int objectId, irr::u32 frame);
void rySetObjectMDDLooping(int objectId, bool looping);
void ryUseAnimationFromObject(int objectId, int sourceId);
int ryObjectAnimationCount(int objectId);
const char* ryObjectAnimationName(int objectId, int animation);
int ryObjectAnimationBegin(int objectId, int animation);
int ryObjectAnimationEnd(int objectId, int animation);
irr::f32 ryObjectAnimationSpeed(int objectId, int animation);

int ryGetObjectMorphCount(int objectId);
void rySetObjectMorph(int objectId, irr::u32 count, const irr::s32* morphs, const irr::f32* weights);

//! Half the diagonal of the mesh's bounding box, scaled by the node's scale: finite for any box
//! of finite corners, the largest float for one whose diagonal lies beyond the float range. 0 for
//! a free ID, a kind without a mesh ("Object ID %d is not of supported type") and a missing mesh
//! ("Object ID %d has no mesh"), each reported with code 1.
irr::f32 ryGetObjectRadius(int objectId);
//! The centre of the mesh's bounding box in the object's own frame (the node's scale applied,
//! not its place or turn); the origin, with the reports of ryGetObjectRadius, when there is none.
void ryGetObjectBoxCentre(int objectId, irr::f32* x, irr::f32* y, irr::f32* z);

void rySetObjectUseCubeMap(int objectId, int cubeMapId);
//! -1 clears the second cube map.
void rySetObjectRenderCubeMap(int objectId, int cubeMapId);
void rySetObjectCubeMapAABBEnabled(int objectId, bool enabled);
void rySetObjectCubeMapAABB(int objectId, irr::f32 x, irr::f32 y, irr::f32 z, irr::f32 scaleX, irr::f32 scaleY,
	irr::f32 scaleZ);
void rySetObjectCubeMapInfluence(int objectId, irr::f32 value);
void rySetObjectSelectionMask(int objectId, irr::u32 mask);
void rySetObjectCastShadowsOn(int objectId);
void rySetObjectCastShadowsOff(int objectId);
void rySetObjectInstanceCount(int objectId, irr::u32 count);
//! 0, or -1 with the report.
int ryMakeObjectInstanceData(int objectId, const char* instanceFile);
int ryMakeObjectVertexTexture(int objectId, const char* name, irr::u32 flags);

#endif
