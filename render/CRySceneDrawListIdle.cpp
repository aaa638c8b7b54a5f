// The scene-manager operations the draw list does not serve: a node registering under it gets
// nothing it could build, load or reach the real scene through.
#include "CRySceneDrawList.h"

using namespace irr;

// No mesh is loaded or looked up: every filename and cache name gives null.
scene::IAnimatedMesh* CRySceneDrawList::getMesh(const io::path& filename, const io::path& alternativeCacheName)
{
	return 0;
}

// The read file is neither read nor kept; the result is null.
scene::IAnimatedMesh* CRySceneDrawList::getMesh(io::IReadFile* file)
{
	return 0;
}

// No mesh cache, GUI environment or file system is exposed, so code holding only this interface
// cannot reach any of them through it.
scene::IMeshCache* CRySceneDrawList::getMeshCache()
{
	return 0;
}

gui::IGUIEnvironment* CRySceneDrawList::getGUIEnvironment()
{
	return 0;
}

io::IFileSystem* CRySceneDrawList::getFileSystem()
{
	return 0;
}

// None of the node-creating calls below builds a node: the parent, id and transform arguments are
// ignored and no child is attached to the parent.
scene::IVolumeLightSceneNode* CRySceneDrawList::addVolumeLightSceneNode(scene::ISceneNode* parent, s32 id, const u32 subdivU, const u32 subdivV, const video::SColor foot, const video::SColor tail, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale)
{
	return 0;
}

scene::IMeshSceneNode* CRySceneDrawList::addCubeSceneNode(f32 size, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale)
{
	return 0;
}

scene::IMeshSceneNode* CRySceneDrawList::addSphereSceneNode(f32 radius, s32 polyCount, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale)
{
	return 0;
}

// Null even when alsoAddIfMeshPointerZero is true, so that flag cannot force an empty node here.
scene::IAnimatedMeshSceneNode* CRySceneDrawList::addAnimatedMeshSceneNode(scene::IAnimatedMesh* mesh, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale, bool alsoAddIfMeshPointerZero)
{
	return 0;
}

scene::IMeshSceneNode* CRySceneDrawList::addMeshSceneNode(scene::IMesh* mesh, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale, bool alsoAddIfMeshPointerZero)
{
	return 0;
}

scene::ISceneNode* CRySceneDrawList::addWaterSurfaceSceneNode(scene::IMesh* mesh, f32 waveHeight, f32 waveSpeed, f32 waveLength, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale)
{
	return 0;
}

// Both octree overloads ignore minimalPolysPerNode along with the mesh.
scene::IMeshSceneNode* CRySceneDrawList::addOctreeSceneNode(scene::IAnimatedMesh* mesh, scene::ISceneNode* parent, s32 id, s32 minimalPolysPerNode, bool alsoAddIfMeshPointerZero)
{
	return 0;
}

scene::IMeshSceneNode* CRySceneDrawList::addOctreeSceneNode(scene::IMesh* mesh, scene::ISceneNode* parent, s32 id, s32 minimalPolysPerNode, bool alsoAddIfMeshPointerZero)
{
	return 0;
}

// No camera is made, and makeActive changes nothing, since nothing is stored.
scene::ICameraSceneNode* CRySceneDrawList::addCameraSceneNode(scene::ISceneNode* parent, const core::vector3df& position, const core::vector3df& lookat, s32 id, bool makeActive)
{
	return 0;
}

scene::ICameraSceneNode* CRySceneDrawList::addCameraSceneNodeMaya(scene::ISceneNode* parent, f32 rotateSpeed, f32 zoomSpeed, f32 translationSpeed, s32 id, f32 distance, bool makeActive)
{
	return 0;
}

// The key map array is not read, whatever keyMapSize says.
scene::ICameraSceneNode* CRySceneDrawList::addCameraSceneNodeFPS(scene::ISceneNode* parent, f32 rotateSpeed, f32 moveSpeed, s32 id, SKeyMap* keyMapArray, s32 keyMapSize, bool noVerticalMovement, f32 jumpSpeed, bool invertMouse, bool makeActive)
{
	return 0;
}

// No light node is created, so this call adds nothing to the list that getLightNodes copies.
scene::ILightSceneNode* CRySceneDrawList::addLightSceneNode(scene::ISceneNode* parent, const core::vector3df& position, video::SColorf color, f32 radius, s32 id)
{
	return 0;
}

scene::IBillboardSceneNode* CRySceneDrawList::addBillboardSceneNode(scene::ISceneNode* parent, const core::dimension2d<f32>& size, const core::vector3df& position, s32 id, video::SColor colorTop, video::SColor colorBottom)
{
	return 0;
}

// The six sky-box textures are neither grabbed nor kept.
scene::ISceneNode* CRySceneDrawList::addSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom, video::ITexture* left, video::ITexture* right, video::ITexture* front, video::ITexture* back, scene::ISceneNode* parent, s32 id)
{
	return 0;
}

scene::ISceneNode* CRySceneDrawList::addSkyDomeSceneNode(video::ITexture* texture, u32 horiRes, u32 vertRes, f32 texturePercentage, f32 spherePercentage, f32 radius, scene::ISceneNode* parent, s32 id)
{
	return 0;
}

// No particle system, with or without the default emitter.
scene::IParticleSystemSceneNode* CRySceneDrawList::addParticleSystemSceneNode(bool withDefaultEmitter, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale)
{
	return 0;
}

// The heightmap file is not opened, and addAlsoIfHeightmapEmpty has no effect.
scene::ITerrainSceneNode* CRySceneDrawList::addTerrainSceneNode(const io::path& heightMapFileName, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale, video::SColor vertexColor, s32 maxLOD, scene::E_TERRAIN_PATCH_SIZE patchSize, s32 smoothFactor, bool addAlsoIfHeightmapEmpty)
{
	return 0;
}

scene::ITerrainSceneNode* CRySceneDrawList::addTerrainSceneNode(io::IReadFile* heightMapFile, scene::ISceneNode* parent, s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale, video::SColor vertexColor, s32 maxLOD, scene::E_TERRAIN_PATCH_SIZE patchSize, s32 smoothFactor, bool addAlsoIfHeightmapEmpty)
{
	return 0;
}

// The mesh buffer and shader are only received; nothing is built from them.
scene::IMeshSceneNode* CRySceneDrawList::addQuake3SceneNode(const scene::IMeshBuffer* meshBuffer, const scene::quake3::IShader * shader, scene::ISceneNode* parent, s32 id)
{
	return 0;
}

// Even empty and dummy-transformation nodes are not created, so a caller wanting a plain grouping
// node also gets null.
scene::ISceneNode* CRySceneDrawList::addEmptySceneNode(scene::ISceneNode* parent, s32 id)
{
	return 0;
}

scene::IDummyTransformationSceneNode* CRySceneDrawList::addDummyTransformationSceneNode(scene::ISceneNode* parent, s32 id)
{
	return 0;
}

// The font and text are neither copied nor grabbed.
scene::ITextSceneNode* CRySceneDrawList::addTextSceneNode(gui::IGUIFont* font, const wchar_t* text, video::SColor color, scene::ISceneNode* parent, const core::vector3df& position, s32 id)
{
	return 0;
}

scene::IBillboardTextSceneNode* CRySceneDrawList::addBillboardTextSceneNode(gui::IGUIFont* font, const wchar_t* text, scene::ISceneNode* parent, const core::dimension2d<f32>& size, const core::vector3df& position, s32 id, video::SColor colorTop, video::SColor colorBottom)
{
	return 0;
}

// The mesh-building calls register nothing under the given names, so a later getMesh with that
// name still yields null.
scene::IAnimatedMesh* CRySceneDrawList::addHillPlaneMesh(const io::path& name, const core::dimension2d<f32>& tileSize, const core::dimension2d<u32>& tileCount, video::SMaterial* material, f32 hillHeight, const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount)
{
	return 0;
}

scene::IAnimatedMesh* CRySceneDrawList::addTerrainMesh(const io::path& meshname, video::IImage* texture, video::IImage* heightmap, const core::dimension2d<f32>& stretchSize, f32 maxHeight, const core::dimension2d<u32>& defaultVertexBlockSize)
{
	return 0;
}

scene::IAnimatedMesh* CRySceneDrawList::addArrowMesh(const io::path& name, video::SColor vtxColorCylinder, video::SColor vtxColorCone, u32 tesselationCylinder, u32 tesselationCone, f32 height, f32 cylinderHeight, f32 widthCylinder, f32 widthCone)
{
	return 0;
}

scene::IAnimatedMesh* CRySceneDrawList::addSphereMesh(const io::path& name, f32 radius, u32 polyCountX, u32 polyCountY)
{
	return 0;
}

scene::IAnimatedMesh* CRySceneDrawList::addVolumeLightMesh(const io::path& name, const u32 SubdivideU, const u32 SubdivideV, const video::SColor FootColor, const video::SColor TailColor)
{
	return 0;
}

// There is no root node, so the searches below have no tree to walk and return null for any start
// node.
scene::ISceneNode* CRySceneDrawList::getRootSceneNode()
{
	return 0;
}

scene::ISceneNode* CRySceneDrawList::getSceneNodeFromId(s32 id, scene::ISceneNode* start)
{
	return 0;
}

scene::ISceneNode* CRySceneDrawList::getSceneNodeFromName(const c8* name, scene::ISceneNode* start)
{
	return 0;
}

scene::ISceneNode* CRySceneDrawList::getSceneNodeFromType(scene::ESCENE_NODE_TYPE type, scene::ISceneNode* start)
{
	return 0;
}

// outNodes is left as it was: nothing is cleared or appended.
void CRySceneDrawList::getSceneNodesFromType(scene::ESCENE_NODE_TYPE type, core::array<scene::ISceneNode*>& outNodes, scene::ISceneNode* start)
{
}

// The shadow colour is discarded.
void CRySceneDrawList::setShadowColor(video::SColor color)
{
}

// Draws nothing; the node lists, including Lights, are neither read nor changed.
void CRySceneDrawList::drawAll()
{
}

// None of the animator factories creates an animator, and none of their arguments is kept.
scene::ISceneNodeAnimator* CRySceneDrawList::createRotationAnimator(const core::vector3df& rotationSpeed)
{
	return 0;
}

scene::ISceneNodeAnimator* CRySceneDrawList::createFlyCircleAnimator(const core::vector3df& center, f32 radius, f32 speed, const core::vector3df& direction, f32 startPosition, f32 radiusEllipsoid)
{
	return 0;
}

scene::ISceneNodeAnimator* CRySceneDrawList::createFlyStraightAnimator(const core::vector3df& startPoint, const core::vector3df& endPoint, u32 timeForWay, bool loop, bool pingpong)
{
	return 0;
}

scene::ISceneNodeAnimator* CRySceneDrawList::createTextureAnimator(const core::array<video::ITexture*>& textures, s32 timePerFrame, bool loop)
{
	return 0;
}

// No deletion animator, so timeMs schedules nothing.
scene::ISceneNodeAnimator* CRySceneDrawList::createDeleteAnimator(u32 timeMs)
{
	return 0;
}

// No collision response; world and sceneNode are not grabbed.
scene::ISceneNodeAnimatorCollisionResponse* CRySceneDrawList::createCollisionResponseAnimator(scene::ITriangleSelector* world, scene::ISceneNode* sceneNode, const core::vector3df& ellipsoidRadius, const core::vector3df& gravityPerSecond, const core::vector3df& ellipsoidTranslation, f32 slidingValue)
{
	return 0;
}

scene::ISceneNodeAnimator* CRySceneDrawList::createFollowSplineAnimator(s32 startTime, const core::array< core::vector3df >& points, f32 speed, f32 tightness, bool loop, bool pingpong)
{
	return 0;
}

// None of the triangle-selector calls builds a selector, including the meta selector below.
scene::ITriangleSelector* CRySceneDrawList::createTriangleSelector(scene::IMesh* mesh, scene::ISceneNode* node)
{
	return 0;
}

scene::ITriangleSelector* CRySceneDrawList::createTriangleSelector(scene::IAnimatedMeshSceneNode* node)
{
	return 0;
}

scene::ITriangleSelector* CRySceneDrawList::createTriangleSelectorFromBoundingBox(scene::ISceneNode* node)
{
	return 0;
}

scene::ITriangleSelector* CRySceneDrawList::createOctreeTriangleSelector(scene::IMesh* mesh, scene::ISceneNode* node, s32 minimalPolysPerNode)
{
	return 0;
}

scene::IMetaTriangleSelector* CRySceneDrawList::createMetaTriangleSelector()
{
	return 0;
}

// The LOD value is ignored.
scene::ITriangleSelector* CRySceneDrawList::createTerrainTriangleSelector(scene::ITerrainSceneNode* node, s32 LOD)
{
	return 0;
}

// The loader is neither stored nor grabbed, so the count below stays 0 after any number of calls.
void CRySceneDrawList::addExternalMeshLoader(scene::IMeshLoader* externalLoader)
{
}

// With a count of 0, an index loop never reaches getMeshLoader, which returns null for any index
// anyway.
u32 CRySceneDrawList::getMeshLoaderCount() const
{
	return 0;
}

scene::IMeshLoader* CRySceneDrawList::getMeshLoader(u32 index) const
{
	return 0;
}

// Scene loaders work the same way: added ones are not kept and the count stays 0.
void CRySceneDrawList::addExternalSceneLoader(scene::ISceneLoader* externalLoader)
{
}

u32 CRySceneDrawList::getSceneLoaderCount() const
{
	return 0;
}

scene::ISceneLoader* CRySceneDrawList::getSceneLoader(u32 index) const
{
	return 0;
}

// No collision manager or mesh manipulator is exposed.
scene::ISceneCollisionManager* CRySceneDrawList::getSceneCollisionManager()
{
	return 0;
}

scene::IMeshManipulator* CRySceneDrawList::getMeshManipulator()
{
	return 0;
}

// The node is neither queued nor removed; it stays where it is.
void CRySceneDrawList::addToDeletionQueue(scene::ISceneNode* node)
{
}

// Every event is reported as not handled, so a caller passing events along keeps going.
bool CRySceneDrawList::postEventFromUser(const SEvent& event)
{
	return false;
}

// Clears nothing: the Lights list keeps its contents.
void CRySceneDrawList::clear()
{
}

// No parameter attributes exist to read or write.
io::IAttributes* CRySceneDrawList::getParameters()
{
	return 0;
}

// ESNRP_NONE for every node, so as far as this object reports, no pass is running.
scene::E_SCENE_NODE_RENDER_PASS CRySceneDrawList::getSceneNodeRenderPass() const
{
	return scene::ESNRP_NONE;
}

// The pass is not stored, so getCurrentRenderPass below still returns ESNRP_NONE right after this
// call.
void CRySceneDrawList::setCurrentRenderPass(scene::E_SCENE_NODE_RENDER_PASS nextPass)
{
}

scene::E_SCENE_NODE_RENDER_PASS CRySceneDrawList::getCurrentRenderPass() const
{
	return scene::ESNRP_NONE;
}

// There is no default factory, and registered factories are not kept or grabbed, so the count
// stays 0.
scene::ISceneNodeFactory* CRySceneDrawList::getDefaultSceneNodeFactory()
{
	return 0;
}

void CRySceneDrawList::registerSceneNodeFactory(scene::ISceneNodeFactory* factoryToAdd)
{
}

u32 CRySceneDrawList::getRegisteredSceneNodeFactoryCount() const
{
	return 0;
}

scene::ISceneNodeFactory* CRySceneDrawList::getSceneNodeFactory(u32 index)
{
	return 0;
}

// The animator-factory calls mirror the scene-node factories: nothing registered, a count of 0,
// and null for any index.
scene::ISceneNodeAnimatorFactory* CRySceneDrawList::getDefaultSceneNodeAnimatorFactory()
{
	return 0;
}

void CRySceneDrawList::registerSceneNodeAnimatorFactory(scene::ISceneNodeAnimatorFactory* factoryToAdd)
{
}

u32 CRySceneDrawList::getRegisteredSceneNodeAnimatorFactoryCount() const
{
	return 0;
}

scene::ISceneNodeAnimatorFactory* CRySceneDrawList::getSceneNodeAnimatorFactory(u32 index)
{
	return 0;
}

// A null pointer, not a name, for every type.
const c8* CRySceneDrawList::getSceneNodeTypeName(scene::ESCENE_NODE_TYPE type)
{
	return 0;
}

const c8* CRySceneDrawList::getAnimatorTypeName(scene::ESCENE_NODE_ANIMATOR_TYPE type)
{
	return 0;
}

// Creation by type name fails for any name, as the typed calls above do.
scene::ISceneNode* CRySceneDrawList::addSceneNode(const char* sceneNodeTypeName, scene::ISceneNode* parent)
{
	return 0;
}

scene::ISceneNodeAnimator* CRySceneDrawList::createSceneNodeAnimator(const char* typeName, scene::ISceneNode* target)
{
	return 0;
}

// No new manager, whether or not cloneContent is set.
scene::ISceneManager* CRySceneDrawList::createNewSceneManager(bool cloneContent)
{
	return 0;
}

// No save overload writes anything; each returns false to report failure.
bool CRySceneDrawList::saveScene(const io::path& filename, scene::ISceneUserDataSerializer* userDataSerializer, scene::ISceneNode* node)
{
	return false;
}

bool CRySceneDrawList::saveScene(io::IWriteFile* file, scene::ISceneUserDataSerializer* userDataSerializer, scene::ISceneNode* node)
{
	return false;
}

bool CRySceneDrawList::saveScene(io::IXMLWriter* writer, const io::path& currentPath, scene::ISceneUserDataSerializer* userDataSerializer, scene::ISceneNode* node)
{
	return false;
}

// Loading reads nothing and attaches nothing to rootNode; the result is false for every file.
bool CRySceneDrawList::loadScene(const io::path& filename, scene::ISceneUserDataSerializer* userDataSerializer, scene::ISceneNode* rootNode)
{
	return false;
}

bool CRySceneDrawList::loadScene(io::IReadFile* file, scene::ISceneUserDataSerializer* userDataSerializer, scene::ISceneNode* rootNode)
{
	return false;
}

// No writer is made for any type, and no skinned mesh either.
scene::IMeshWriter* CRySceneDrawList::createMeshWriter(scene::EMESH_WRITER_TYPE type)
{
	return 0;
}

scene::ISkinnedMesh* CRySceneDrawList::createSkinnedMesh()
{
	return 0;
}

// The ambient colour is discarded.
void CRySceneDrawList::setAmbientLight(const video::SColorf &ambientColor)
{
}

// The light manager is neither stored nor grabbed.
void CRySceneDrawList::setLightManager(scene::ILightManager* lightManager)
{
}

// No geometry creator is exposed.
const scene::IGeometryCreator* CRySceneDrawList::getGeometryCreator() const
{
	return 0;
}
