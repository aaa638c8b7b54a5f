// The engine's scene factory beside the engine library's scene manager: the engine's own nodes,
// node and light extensions, cloning, and the scene clock the time binds read.
#ifndef I_RY_SCENE_MANAGER_H_INCLUDED
#define I_RY_SCENE_MANAGER_H_INCLUDED

#include <irrTypes.h>
#include <path.h>
#include <SColor.h>

namespace irr { namespace scene { class ISceneNode; class ILightSceneNode; class IMesh; class IMeshSceneNode; } }
class IRySceneNodeExt;
class IRyLightSceneNodeExt;
class IRyMorphMesh;
class IRyCubeMap;
class IRyProbes;

//! A null parent means the engine library's root node. Every node returned is owned by its
//! parent. Factories answer null on failure and log nothing themselves.
class IRySceneManager
{
public:
	virtual ~IRySceneManager() = default;

	//! A 'mesh', 'morp' or library animated node for a mesh file, chosen by the file's content
	//! and the morph data beside it.
	virtual irr::scene::ISceneNode* addMeshSceneNode(const irr::io::path& meshFile,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) = 0;
	//! An 'mddm' node for a mesh and its compressed point-cache file.
	virtual irr::scene::ISceneNode* addMDDMeshSceneNode(const irr::io::path& meshFile,
		const irr::io::path& pointCacheFile, irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) = 0;
	//! A library mesh node over a point cloud of pointCount points taken from the mesh.
	virtual irr::scene::ISceneNode* addPointCloudSceneNode(const irr::io::path& meshFile, irr::u32 pointCount,
		bool shuffle, irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) = 0;
	//! Particle nodes ('fxem'). The three forms that take a source node are one operation under
	//! the names the scene loader uses per source kind; the node does not read the source.
	virtual irr::scene::ISceneNode* addParticleSystemSceneNodeOnMDDMesh(irr::scene::ISceneNode* source,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) = 0;
	virtual irr::scene::ISceneNode* addParticleSystemSceneNodeOnMorphMesh(irr::scene::ISceneNode* source,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) = 0;
	virtual irr::scene::ISceneNode* addParticleSystemSceneNodeOnAnimatedMesh(irr::scene::ISceneNode* source,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) = 0;
	//! A particle node whose particles start on the mesh node's mesh.
	virtual irr::scene::ISceneNode* addParticleSystemSceneNodeOnMesh(irr::scene::IMeshSceneNode* meshNode,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) = 0;
	//! A particle node without a source.
	virtual irr::scene::ISceneNode* addParticleSystemSceneNode(irr::scene::ISceneNode* parent = nullptr,
		irr::s32 id = -1) = 0;
	//! The node's clone under the same parent, with its extension's materials re-applied.
	virtual irr::scene::ISceneNode* cloneSceneNode(irr::scene::ISceneNode* node) = 0;
	//! The node's extension, attached on first request; never null.
	virtual IRySceneNodeExt* getSceneNodeExt(irr::scene::ISceneNode* node) = 0;
	//! The light's extension, attached with default settings on first request; never null.
	virtual IRyLightSceneNodeExt* getLightSceneNodeExt(irr::scene::ILightSceneNode* light) = 0;

	virtual void setSceneTime(irr::u32 ms) = 0;
	//! Milliseconds since the scene started.
	virtual irr::u32 getSceneTime() = 0;
	virtual void setSceneStartTime(irr::u32 ms) = 0;
	//! Milliseconds at which the scene started; start plus scene time is the absolute time.
	virtual irr::u32 getSceneStartTime() = 0;
	virtual void setFrameRate(irr::f32 framesPerSecond) = 0;
	virtual irr::f32 getFrameRate() = 0;

	//! The morph mesh of a mesh file with morph data beside it, owned by the caller; null without.
	virtual IRyMorphMesh* getMorphMesh(const irr::io::path& meshFile) = 0;

	//! A cube map made and created with these arguments, owned by the caller; null (logged) when
	//! it cannot be created or the engine's services are not there.
	virtual IRyCubeMap* createCubeMap(const irr::io::path& name, irr::u32 faceSize, irr::video::ECOLOR_FORMAT format,
		bool filtered, bool latLong) = 0;
	//! An empty probe set named after its textures, owned by the caller; its create makes the
	//! textures. Null (logged) when the engine's services are not there.
	virtual IRyProbes* createProbes(const irr::io::path& name) = 0;

	//! The scene's current probe set (held); null clears it.
	virtual void setProbes(IRyProbes* probes) = 0;
	//! The current probe set, no reference added.
	virtual IRyProbes* getProbes() = 0;

	//! Writes every vertex's running index (across all buffers) into its colour.
	virtual void encodeVertexIndices(irr::scene::IMesh* mesh) = 0;
};

#endif
