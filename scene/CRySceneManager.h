// The engine scene manager: the engine's own nodes beside the engine library's scene manager,
// node and light extensions, cloning, the scene clock and the current probe set.
#ifndef C_RY_SCENE_MANAGER_H_INCLUDED
#define C_RY_SCENE_MANAGER_H_INCLUDED

#include "IRySceneManager.h"
#include "SRyEngineServices.h"

namespace irr { class IrrlichtDevice; }
class IRyManager;

class CRySceneManager : public IRySceneManager
{
public:
	//! Neither the device nor the engine manager is held.
	CRySceneManager(irr::IrrlichtDevice* device, IRyManager* manager);
	~CRySceneManager() override;

	irr::scene::ISceneNode* addMeshSceneNode(const irr::io::path& meshFile, irr::scene::ISceneNode* parent = nullptr,
		irr::s32 id = -1) override;
	irr::scene::ISceneNode* addMDDMeshSceneNode(const irr::io::path& meshFile, const irr::io::path& pointCacheFile,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) override;
	irr::scene::ISceneNode* addPointCloudSceneNode(const irr::io::path& meshFile, irr::u32 pointCount, bool shuffle,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) override;
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnMDDMesh(irr::scene::ISceneNode* source,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) override;
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnMorphMesh(irr::scene::ISceneNode* source,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) override;
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnAnimatedMesh(irr::scene::ISceneNode* source,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) override;
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnMesh(irr::scene::IMeshSceneNode* meshNode,
		irr::scene::ISceneNode* parent = nullptr, irr::s32 id = -1) override;
	irr::scene::ISceneNode* addParticleSystemSceneNode(irr::scene::ISceneNode* parent = nullptr,
		irr::s32 id = -1) override;
	irr::scene::ISceneNode* cloneSceneNode(irr::scene::ISceneNode* node) override;
	IRySceneNodeExt* getSceneNodeExt(irr::scene::ISceneNode* node) override;
	IRyLightSceneNodeExt* getLightSceneNodeExt(irr::scene::ILightSceneNode* light) override;

	void setSceneTime(irr::u32 ms) override { SceneTime = ms; }
	irr::u32 getSceneTime() override { return SceneTime; }
	void setSceneStartTime(irr::u32 ms) override { SceneStartTime = ms; }
	irr::u32 getSceneStartTime() override { return SceneStartTime; }
	void setFrameRate(irr::f32 framesPerSecond) override { FrameRate = framesPerSecond; }
	irr::f32 getFrameRate() override { return FrameRate; }

	IRyMorphMesh* getMorphMesh(const irr::io::path& meshFile) override;
	IRyCubeMap* createCubeMap(const irr::io::path& name, irr::u32 faceSize, irr::video::ECOLOR_FORMAT format,
		bool filtered, bool latLong) override;
	IRyProbes* createProbes(const irr::io::path& name) override;
	void setProbes(IRyProbes* probes) override;
	IRyProbes* getProbes() override { return Probes; }
	void encodeVertexIndices(irr::scene::IMesh* mesh) override;

private:
	//! The driver extension, texture manager and render services of the engine manager; false
	//! (logged with the operation's name) when one of them is missing.
	bool engineServices(SRyEngineServices& services, const char* operation) const;

	irr::IrrlichtDevice* Device;
	IRyManager* Manager; // not held: the engine manager owns this one
	irr::u32 SceneTime;
	irr::u32 SceneStartTime;
	irr::f32 FrameRate;
	IRyProbes* Probes;
};

#endif
