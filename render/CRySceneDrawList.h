// The scene draw list: once per frame it gathers the nodes the renderers draw and sorts them by
// pass. To hear the nodes register, it stands in for the scene manager: it moves the scene's
// top-level nodes under its own node for the registration and back under the real root after.
// Every scene-manager operation that registration does not need answers null, 0 or false, so
// nothing can build or load through it.
#ifndef C_RY_SCENE_DRAW_LIST_H_INCLUDED
#define C_RY_SCENE_DRAW_LIST_H_INCLUDED

#include "IRySceneDrawList.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <irrList.h>

namespace irr { class IrrlichtDevice; }

class CRySceneDrawList : public IRySceneDrawList, public irr::scene::ISceneManager, public irr::scene::ISceneNode
{
public:
	//! Solid entries sort by their first texture so nodes sharing it draw together.
	struct DefaultNodeEntry
	{
		explicit DefaultNodeEntry(irr::scene::ISceneNode* node = nullptr);
		bool operator<(const DefaultNodeEntry& other) const { return TextureKey < other.TextureKey; }
		irr::scene::ISceneNode* Node;
		const void* TextureKey;
	};
	//! Transparent entries sort farthest first.
	struct TransparentNodeEntry
	{
		TransparentNodeEntry(irr::scene::ISceneNode* node = nullptr, const irr::core::vector3df& camera = {});
		bool operator<(const TransparentNodeEntry& other) const { return Distance > other.Distance; }
		irr::scene::ISceneNode* Node;
		irr::f64 Distance;
	};
	//! Light entries sort nearest first; a big light counts as nearer than its centre.
	struct DistanceNodeEntry
	{
		DistanceNodeEntry(irr::scene::ISceneNode* node = nullptr, const irr::core::vector3df& camera = {});
		bool operator<(const DistanceNodeEntry& other) const { return Distance < other.Distance; }
		irr::scene::ISceneNode* Node;
		irr::f64 Distance;
	};

	//! Keeps the device and its driver; neither is grabbed.
	explicit CRySceneDrawList(irr::IrrlichtDevice* device);
	~CRySceneDrawList() override;

	// The draw list.
	void collect() override;
	void getLightNodes(irr::core::array<irr::scene::ISceneNode*>& out) override;
	void getSolidNodes(irr::core::array<irr::scene::ISceneNode*>& out) override;
	void getTransparentNodes(irr::core::array<irr::scene::ISceneNode*>& out) override;
	void getTransparentEffectNodes(irr::core::array<irr::scene::ISceneNode*>& out) override;
	void getRenderableNodes(irr::core::array<irr::scene::ISceneNode*>& out) override;
	void getShadowCasterNodes(irr::core::array<irr::scene::ISceneNode*>& out) override;
	void filterNodesWithExt(irr::core::array<irr::scene::ISceneNode*>& out,
		const irr::core::array<irr::scene::ISceneNode*>& nodes) override;

	// Its own node: draws nothing, a fixed unit box.
	void render() override {}
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }

	// The scene-manager operations registration uses.
	irr::video::IVideoDriver* getVideoDriver() override { return Driver; }
	irr::scene::ICameraSceneNode* getActiveCamera() const override { return ActiveCamera; }
	void setActiveCamera(irr::scene::ICameraSceneNode* camera) override;
	irr::video::SColor getShadowColor() const override { return irr::video::SColor(0); }
	const irr::video::SColorf& getAmbientLight() const override { return AmbientLight; }
	irr::u32 registerNodeForRendering(irr::scene::ISceneNode* node,
		irr::scene::E_SCENE_NODE_RENDER_PASS pass = irr::scene::ESNRP_AUTOMATIC) override;
	bool isCulled(const irr::scene::ISceneNode* node) const override;
	void clearAllRegisteredNodesForRendering() override;

	// Everything else answers null, 0 or false, or does nothing.
	irr::scene::IAnimatedMesh* getMesh(const irr::io::path& filename, const irr::io::path& alternativeCacheName) override;
	irr::scene::IAnimatedMesh* getMesh(irr::io::IReadFile* file) override;
	irr::scene::IMeshCache* getMeshCache() override;
	irr::gui::IGUIEnvironment* getGUIEnvironment() override;
	irr::io::IFileSystem* getFileSystem() override;
	irr::scene::IVolumeLightSceneNode* addVolumeLightSceneNode(irr::scene::ISceneNode* parent, irr::s32 id, const irr::u32 subdivU, const irr::u32 subdivV, const irr::video::SColor foot, const irr::video::SColor tail, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale) override;
	irr::scene::IMeshSceneNode* addCubeSceneNode(irr::f32 size, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale) override;
	irr::scene::IMeshSceneNode* addSphereSceneNode(irr::f32 radius, irr::s32 polyCount, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale) override;
	irr::scene::IAnimatedMeshSceneNode* addAnimatedMeshSceneNode(irr::scene::IAnimatedMesh* mesh, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale, bool alsoAddIfMeshPointerZero) override;
	irr::scene::IMeshSceneNode* addMeshSceneNode(irr::scene::IMesh* mesh, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale, bool alsoAddIfMeshPointerZero) override;
	irr::scene::ISceneNode* addWaterSurfaceSceneNode(irr::scene::IMesh* mesh, irr::f32 waveHeight, irr::f32 waveSpeed, irr::f32 waveLength, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale) override;
	irr::scene::IMeshSceneNode* addOctreeSceneNode(irr::scene::IAnimatedMesh* mesh, irr::scene::ISceneNode* parent, irr::s32 id, irr::s32 minimalPolysPerNode, bool alsoAddIfMeshPointerZero) override;
	irr::scene::IMeshSceneNode* addOctreeSceneNode(irr::scene::IMesh* mesh, irr::scene::ISceneNode* parent, irr::s32 id, irr::s32 minimalPolysPerNode, bool alsoAddIfMeshPointerZero) override;
	irr::scene::ICameraSceneNode* addCameraSceneNode(irr::scene::ISceneNode* parent, const irr::core::vector3df& position, const irr::core::vector3df& lookat, irr::s32 id, bool makeActive) override;
	irr::scene::ICameraSceneNode* addCameraSceneNodeMaya(irr::scene::ISceneNode* parent, irr::f32 rotateSpeed, irr::f32 zoomSpeed, irr::f32 translationSpeed, irr::s32 id, irr::f32 distance, bool makeActive) override;
	irr::scene::ICameraSceneNode* addCameraSceneNodeFPS(irr::scene::ISceneNode* parent, irr::f32 rotateSpeed, irr::f32 moveSpeed, irr::s32 id, irr::SKeyMap* keyMapArray, irr::s32 keyMapSize, bool noVerticalMovement, irr::f32 jumpSpeed, bool invertMouse, bool makeActive) override;
	irr::scene::ILightSceneNode* addLightSceneNode(irr::scene::ISceneNode* parent, const irr::core::vector3df& position, irr::video::SColorf color, irr::f32 radius, irr::s32 id) override;
	irr::scene::IBillboardSceneNode* addBillboardSceneNode(irr::scene::ISceneNode* parent, const irr::core::dimension2d<irr::f32>& size, const irr::core::vector3df& position, irr::s32 id, irr::video::SColor colorTop, irr::video::SColor colorBottom) override;
	irr::scene::ISceneNode* addSkyBoxSceneNode(irr::video::ITexture* top, irr::video::ITexture* bottom, irr::video::ITexture* left, irr::video::ITexture* right, irr::video::ITexture* front, irr::video::ITexture* back, irr::scene::ISceneNode* parent, irr::s32 id) override;
	irr::scene::ISceneNode* addSkyDomeSceneNode(irr::video::ITexture* texture, irr::u32 horiRes, irr::u32 vertRes, irr::f32 texturePercentage, irr::f32 spherePercentage, irr::f32 radius, irr::scene::ISceneNode* parent, irr::s32 id) override;
	irr::scene::IParticleSystemSceneNode* addParticleSystemSceneNode(bool withDefaultEmitter, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale) override;
	irr::scene::ITerrainSceneNode* addTerrainSceneNode(const irr::io::path& heightMapFileName, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale, irr::video::SColor vertexColor, irr::s32 maxLOD, irr::scene::E_TERRAIN_PATCH_SIZE patchSize, irr::s32 smoothFactor, bool addAlsoIfHeightmapEmpty) override;
	irr::scene::ITerrainSceneNode* addTerrainSceneNode(irr::io::IReadFile* heightMapFile, irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale, irr::video::SColor vertexColor, irr::s32 maxLOD, irr::scene::E_TERRAIN_PATCH_SIZE patchSize, irr::s32 smoothFactor, bool addAlsoIfHeightmapEmpty) override;
	irr::scene::IMeshSceneNode* addQuake3SceneNode(const irr::scene::IMeshBuffer* meshBuffer, const irr::scene::quake3::IShader * shader, irr::scene::ISceneNode* parent, irr::s32 id) override;
	irr::scene::ISceneNode* addEmptySceneNode(irr::scene::ISceneNode* parent, irr::s32 id) override;
	irr::scene::IDummyTransformationSceneNode* addDummyTransformationSceneNode(irr::scene::ISceneNode* parent, irr::s32 id) override;
	irr::scene::ITextSceneNode* addTextSceneNode(irr::gui::IGUIFont* font, const wchar_t* text, irr::video::SColor color, irr::scene::ISceneNode* parent, const irr::core::vector3df& position, irr::s32 id) override;
	irr::scene::IBillboardTextSceneNode* addBillboardTextSceneNode(irr::gui::IGUIFont* font, const wchar_t* text, irr::scene::ISceneNode* parent, const irr::core::dimension2d<irr::f32>& size, const irr::core::vector3df& position, irr::s32 id, irr::video::SColor colorTop, irr::video::SColor colorBottom) override;
	irr::scene::IAnimatedMesh* addHillPlaneMesh(const irr::io::path& name, const irr::core::dimension2d<irr::f32>& tileSize, const irr::core::dimension2d<irr::u32>& tileCount, irr::video::SMaterial* material, irr::f32 hillHeight, const irr::core::dimension2d<irr::f32>& countHills, const irr::core::dimension2d<irr::f32>& textureRepeatCount) override;
	irr::scene::IAnimatedMesh* addTerrainMesh(const irr::io::path& meshname, irr::video::IImage* texture, irr::video::IImage* heightmap, const irr::core::dimension2d<irr::f32>& stretchSize, irr::f32 maxHeight, const irr::core::dimension2d<irr::u32>& defaultVertexBlockSize) override;
	irr::scene::IAnimatedMesh* addArrowMesh(const irr::io::path& name, irr::video::SColor vtxColorCylinder, irr::video::SColor vtxColorCone, irr::u32 tesselationCylinder, irr::u32 tesselationCone, irr::f32 height, irr::f32 cylinderHeight, irr::f32 widthCylinder, irr::f32 widthCone) override;
	irr::scene::IAnimatedMesh* addSphereMesh(const irr::io::path& name, irr::f32 radius, irr::u32 polyCountX, irr::u32 polyCountY) override;
	irr::scene::IAnimatedMesh* addVolumeLightMesh(const irr::io::path& name, const irr::u32 SubdivideU, const irr::u32 SubdivideV, const irr::video::SColor FootColor, const irr::video::SColor TailColor) override;
	irr::scene::ISceneNode* getRootSceneNode() override;
	irr::scene::ISceneNode* getSceneNodeFromId(irr::s32 id, irr::scene::ISceneNode* start) override;
	irr::scene::ISceneNode* getSceneNodeFromName(const irr::c8* name, irr::scene::ISceneNode* start) override;
	irr::scene::ISceneNode* getSceneNodeFromType(irr::scene::ESCENE_NODE_TYPE type, irr::scene::ISceneNode* start) override;
	void getSceneNodesFromType(irr::scene::ESCENE_NODE_TYPE type, irr::core::array<irr::scene::ISceneNode*>& outNodes, irr::scene::ISceneNode* start) override;
	void setShadowColor(irr::video::SColor color) override;
	void drawAll() override;
	irr::scene::ISceneNodeAnimator* createRotationAnimator(const irr::core::vector3df& rotationSpeed) override;
	irr::scene::ISceneNodeAnimator* createFlyCircleAnimator(const irr::core::vector3df& center, irr::f32 radius, irr::f32 speed, const irr::core::vector3df& direction, irr::f32 startPosition, irr::f32 radiusEllipsoid) override;
	irr::scene::ISceneNodeAnimator* createFlyStraightAnimator(const irr::core::vector3df& startPoint, const irr::core::vector3df& endPoint, irr::u32 timeForWay, bool loop, bool pingpong) override;
	irr::scene::ISceneNodeAnimator* createTextureAnimator(const irr::core::array<irr::video::ITexture*>& textures, irr::s32 timePerFrame, bool loop) override;
	irr::scene::ISceneNodeAnimator* createDeleteAnimator(irr::u32 timeMs) override;
	irr::scene::ISceneNodeAnimatorCollisionResponse* createCollisionResponseAnimator(irr::scene::ITriangleSelector* world, irr::scene::ISceneNode* sceneNode, const irr::core::vector3df& ellipsoidRadius, const irr::core::vector3df& gravityPerSecond, const irr::core::vector3df& ellipsoidTranslation, irr::f32 slidingValue) override;
	irr::scene::ISceneNodeAnimator* createFollowSplineAnimator(irr::s32 startTime, const irr::core::array< irr::core::vector3df >& points, irr::f32 speed, irr::f32 tightness, bool loop, bool pingpong) override;
	irr::scene::ITriangleSelector* createTriangleSelector(irr::scene::IMesh* mesh, irr::scene::ISceneNode* node) override;
	irr::scene::ITriangleSelector* createTriangleSelector(irr::scene::IAnimatedMeshSceneNode* node) override;
	irr::scene::ITriangleSelector* createTriangleSelectorFromBoundingBox(irr::scene::ISceneNode* node) override;
	irr::scene::ITriangleSelector* createOctreeTriangleSelector(irr::scene::IMesh* mesh, irr::scene::ISceneNode* node, irr::s32 minimalPolysPerNode) override;
	irr::scene::IMetaTriangleSelector* createMetaTriangleSelector() override;
	irr::scene::ITriangleSelector* createTerrainTriangleSelector(irr::scene::ITerrainSceneNode* node, irr::s32 LOD) override;
	void addExternalMeshLoader(irr::scene::IMeshLoader* externalLoader) override;
	irr::u32 getMeshLoaderCount() const override;
	irr::scene::IMeshLoader* getMeshLoader(irr::u32 index) const override;
	void addExternalSceneLoader(irr::scene::ISceneLoader* externalLoader) override;
	irr::u32 getSceneLoaderCount() const override;
	irr::scene::ISceneLoader* getSceneLoader(irr::u32 index) const override;
	irr::scene::ISceneCollisionManager* getSceneCollisionManager() override;
	irr::scene::IMeshManipulator* getMeshManipulator() override;
	void addToDeletionQueue(irr::scene::ISceneNode* node) override;
	bool postEventFromUser(const irr::SEvent& event) override;
	void clear() override;
	irr::io::IAttributes* getParameters() override;
	irr::scene::E_SCENE_NODE_RENDER_PASS getSceneNodeRenderPass() const override;
	void setCurrentRenderPass(irr::scene::E_SCENE_NODE_RENDER_PASS nextPass) override;
	irr::scene::E_SCENE_NODE_RENDER_PASS getCurrentRenderPass() const override;
	irr::scene::ISceneNodeFactory* getDefaultSceneNodeFactory() override;
	void registerSceneNodeFactory(irr::scene::ISceneNodeFactory* factoryToAdd) override;
	irr::u32 getRegisteredSceneNodeFactoryCount() const override;
	irr::scene::ISceneNodeFactory* getSceneNodeFactory(irr::u32 index) override;
	irr::scene::ISceneNodeAnimatorFactory* getDefaultSceneNodeAnimatorFactory() override;
	void registerSceneNodeAnimatorFactory(irr::scene::ISceneNodeAnimatorFactory* factoryToAdd) override;
	irr::u32 getRegisteredSceneNodeAnimatorFactoryCount() const override;
	irr::scene::ISceneNodeAnimatorFactory* getSceneNodeAnimatorFactory(irr::u32 index) override;
	const irr::c8* getSceneNodeTypeName(irr::scene::ESCENE_NODE_TYPE type) override;
	const irr::c8* getAnimatorTypeName(irr::scene::ESCENE_NODE_ANIMATOR_TYPE type) override;
	irr::scene::ISceneNode* addSceneNode(const char* sceneNodeTypeName, irr::scene::ISceneNode* parent) override;
	irr::scene::ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, irr::scene::ISceneNode* target) override;
	irr::scene::ISceneManager* createNewSceneManager(bool cloneContent) override;
	bool saveScene(const irr::io::path& filename, irr::scene::ISceneUserDataSerializer* userDataSerializer, irr::scene::ISceneNode* node) override;
	bool saveScene(irr::io::IWriteFile* file, irr::scene::ISceneUserDataSerializer* userDataSerializer, irr::scene::ISceneNode* node) override;
	bool saveScene(irr::io::IXMLWriter* writer, const irr::io::path& currentPath, irr::scene::ISceneUserDataSerializer* userDataSerializer, irr::scene::ISceneNode* node) override;
	bool loadScene(const irr::io::path& filename, irr::scene::ISceneUserDataSerializer* userDataSerializer, irr::scene::ISceneNode* rootNode) override;
	bool loadScene(irr::io::IReadFile* file, irr::scene::ISceneUserDataSerializer* userDataSerializer, irr::scene::ISceneNode* rootNode) override;
	irr::scene::IMeshWriter* createMeshWriter(irr::scene::EMESH_WRITER_TYPE type) override;
	irr::scene::ISkinnedMesh* createSkinnedMesh() override;
	void setAmbientLight(const irr::video::SColorf &ambientColor) override;
	void setLightManager(irr::scene::ILightManager* lightManager) override;
	const irr::scene::IGeometryCreator* getGeometryCreator() const override;

private:
	//! Any of the node's materials draws transparent.
	bool hasTransparentMaterial(irr::scene::ISceneNode* node) const;
	void appendRenderable(irr::scene::ISceneNode* node, irr::core::array<irr::scene::ISceneNode*>& out) const;
	void appendShadowCasters(irr::scene::ISceneNode* node, irr::core::array<irr::scene::ISceneNode*>& out) const;
	void sortLights();

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	irr::scene::ICameraSceneNode* ActiveCamera = nullptr;
	//! The top-level nodes moved under this node during a registration; an array so its storage
	//! stays from frame to frame.
	irr::core::array<irr::scene::ISceneNode*> MovedNodes;
	irr::video::SColorf AmbientLight;
	irr::core::vector3df CameraPosition;
	irr::core::aabbox3df Box;
	irr::core::array<irr::scene::ISceneNode*> Cameras;
	irr::core::array<irr::scene::ISceneNode*> Lights;
	irr::core::array<irr::scene::ISceneNode*> ShadowNodes;
	irr::core::array<irr::scene::ISceneNode*> SkyBoxes;
	irr::core::array<DefaultNodeEntry> SolidNodes;
	irr::core::array<TransparentNodeEntry> TransparentNodes;
	irr::core::array<TransparentNodeEntry> TransparentEffectNodes;
};

#endif
