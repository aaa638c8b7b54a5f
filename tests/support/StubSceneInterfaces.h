// Neutral stand-ins for the scene subsystem's interfaces, for tests of the layers below it that
// only need a few answers: derive, then override what the test sets.
#ifndef STUB_SCENE_INTERFACES_H_INCLUDED
#define STUB_SCENE_INTERFACES_H_INCLUDED

#include "IRyLightSceneNodeExt.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRySurfaceLightwave.h"
#include "IRySurfaceLightwaveHV.h"

#include <matrix4.h>

// Every query answers with a neutral value: null, false, 0 or -1 for a technique. The exceptions
// are an instance count of 1 and the identity matrix for the previous world. Setters store
// nothing, so a get after a set still returns the neutral value. Derive from it and override what
// the test needs.
class CStubSceneNodeExt : public IRySceneNodeExt
{
public:
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
	{
		// Callers that clone a node get no extension for the clone.
		return nullptr;
	}
	irr::scene::ISceneNode* getSceneNode() const override { return nullptr; }
	void setCastShadows(bool) override {}
	bool getCastShadows() const override { return false; }
	IRyEffect* getMaterialEffect(irr::u32) const override { return nullptr; }
	void setMaterialEffect(irr::u32, IRyEffect*, irr::u32, irr::u32) override {}
	void setMaterialTechniquePass(irr::u32, irr::u32, irr::u32) override {}
	void setMaterialTechnique(irr::u32, irr::u32) override {}
	void setMaterialPass(irr::u32, irr::u32) override {}
	void removeMaterialEffect(irr::u32) override {}
	void removeAllMaterialEffects() override {}
	IRySurface* getMaterialSurface(irr::u32) const override { return nullptr; }
	void setMaterialSurface(irr::u32, IRySurface*) override {}
	void removeMaterialSurface(irr::u32) override {}
	void removeAllMaterialSurfaces() override {}
	bool hasMeshBufferVertexFlags() override { return false; }
	bool getMeshBufferVertexFlags(irr::u32, irr::u32&, irr::u32&) override { return false; }
	void setTangentMode(irr::u32) override {}
	bool needTangents() override { return false; }
	// Reports success while updating nothing, so a caller that stops on failure carries on.
	bool updateMaterials() override { return true; }
	// -1, meaning no technique is found for any id.
	irr::s32 getMaterialTechniqueById(irr::u32, irr::u32) override { return -1; }
	void saveMaterialEffects(irr::core::array<SRyNodeExtSavedEffect>&) override {}
	void restoreMaterialEffects(const irr::core::array<SRyNodeExtSavedEffect>&) override {}
	void setCubeMap(IRyCubeMap*) override {}
	IRyCubeMap* getCubeMap() const override { return nullptr; }
	irr::video::ITextureIndirect* getCubeMapTexture() const override { return nullptr; }
	void setCubeMap2(IRyCubeMap*) override {}
	IRyCubeMap* getCubeMap2() const override { return nullptr; }
	irr::video::ITextureIndirect* getCubeMap2Texture() const override { return nullptr; }
	void setCubeMapInfluenceLerp(irr::f32) override {}
	irr::f32 getCubeMapInfluenceLerp() const override { return 0.0f; }
	void setCubeMapAABBEnabled(bool) override {}
	void setCubeMapAABB(const irr::core::vector3df&, const irr::core::vector3df&) override {}
	bool isCubeMapAABBEnabled() const override { return false; }
	// Both AABB getters return a reference to the Zero member, which lives as long as the stub and
	// stays a default vector.
	const irr::core::vector3df& getCubeMapAABBPosition() const override { return Zero; }
	const irr::core::vector3df& getCubeMapAABBScale() const override { return Zero; }
	irr::u32 getSelectionMask() const override { return 0; }
	irr::u32 setSelectionMask(irr::u32) override { return 0; }
	void setPrevWorld(const irr::core::matrix4&) override {}
	// Refers to the library's global identity matrix, so the reference stays valid after the call.
	const irr::core::matrix4& getPrevWorld() const override { return irr::core::IdentityMatrix; }
	// 1 rather than 0, unlike the other counts here.
	irr::u32 getInstanceCount() const override { return 1; }
	void setInstanceCount(irr::u32) override {}
	void removeInstanceData() override {}
	void setInstanceData(irr::video::ITexture*, irr::u32, irr::u32, irr::f32, irr::u32, irr::u32) override {}
	irr::video::ITextureIndirect* getInstanceDataTexture() const override { return nullptr; }
	irr::u32 getInstanceDataFrames() const override { return 0; }
	irr::f32 getInstanceDataFps() const override { return 0.0f; }
	irr::f32 getInstanceDataStartTime() const override { return 0.0f; }

	irr::core::vector3df Zero;
};

// Only the settings do anything: both getSettings overloads return the same member, so a test can
// write it and the code under test reads the same values.
class CStubLightSceneNodeExt : public IRyLightSceneNodeExt
{
public:
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
	{
		return nullptr;
	}
	irr::scene::ILightSceneNode* getLightNode() const override { return nullptr; }
	const SRyLightExtSettings& getSettings() const override { return Settings; }
	SRyLightExtSettings& getSettings() override { return Settings; }

	SRyLightExtSettings Settings;
};

//! The surface operations the binds never call answer neutrally.
template <class TSurface>
class CStubSurfaceBase : public TSurface
{
public:
	// Every operation here does nothing or reports failure. getEffectCompileParameters returns
	// false and leaves the type and count as given, and clone returns null.
	void setFromMaterial(const irr::video::SMaterial&) override {}
	void applyToMaterial(irr::video::SMaterial&) override {}
	bool needTangents() const override { return false; }
	bool getEffectCompileParameters(irr::s32&, SRyEffectMacro*, irr::u32&, irr::scene::ISceneNode*) override
	{
		return false;
	}
	bool setEffectTextures(IRyEffect*) override { return false; }
	bool setEffectTextureOnMaterial(irr::video::SMaterial&, IRyEffect*, irr::u32, irr::u32) override { return false; }
	bool fillTextureLayer(irr::video::SMaterial&) override { return false; }
	IRySurface* clone() override { return nullptr; }
};

// A channel table with the real interface's bounds rule: each setter and getter checks the index
// against ERYLW_CHANNEL_COUNT. setChannels, the image option, the second reflection image and the
// instance data are accepted and dropped.
class CStubSurfaceLightwave : public CStubSurfaceBase<IRySurfaceLightwave>
{
public:
	irr::u32 getType() const override { return ERYST_LIGHTWAVE; }
	SRyLightwaveChannel* getChannels() override { return Channels; }
	void setChannels(const SRyLightwaveChannel*) override {}
	void setChannelFloat(irr::u32 k, irr::f32 value) override
	{
		if (k < ERYLW_CHANNEL_COUNT)
			Channels[k].Value.Float = value;
	}
	void setChannelInt(irr::u32 k, irr::s32 value) override
	{
		if (k < ERYLW_CHANNEL_COUNT)
			Channels[k].Value.Int = value;
	}
	// Writes red, green and blue only, so alpha keeps whatever the table held, just as the real
	// surface does.
	void setChannelColor(irr::u32 k, irr::f32 r, irr::f32 g, irr::f32 b) override
	{
		if (k >= ERYLW_CHANNEL_COUNT)
			return;
		Channels[k].Value.Color[0] = r;
		Channels[k].Value.Color[1] = g;
		Channels[k].Value.Color[2] = b;
	}
	void setChannelImage(irr::u32 k, irr::video::ITexture* image) override
	{
		if (k < ERYLW_CHANNEL_COUNT)
			Channels[k].Image = image;
	}
	void setChannelImageOption(irr::u32, irr::u8) override {}
	irr::f32 getChannelFloat(irr::u32 k) const override
	{
		return k < ERYLW_CHANNEL_COUNT ? Channels[k].Value.Float : 0.0f;
	}
	irr::s32 getChannelInt(irr::u32 k) const override { return k < ERYLW_CHANNEL_COUNT ? Channels[k].Value.Int : 0; }
	// Out of range it returns nullptr rather than a colour, so a caller reading it must check for
	// null before indexing.
	const irr::f32* getChannelColor(irr::u32 k) const override
	{
		return k < ERYLW_CHANNEL_COUNT ? Channels[k].Value.Color : nullptr;
	}
	irr::video::ITexture* getChannelImage(irr::u32 k) const override
	{
		return k < ERYLW_CHANNEL_COUNT ? Channels[k].Image : nullptr;
	}
	void setReflectionImage2(irr::video::ITexture*) override {}
	void setInstanceDataTexture(irr::video::ITexture*, irr::u32) override {}

	// Value-initialised, so every channel starts at zero with no image. The real surface's
	// defaults, such as a diffuse of 1, are not set here.
	SRyLightwaveChannel Channels[ERYLW_CHANNEL_COUNT] = {};
};

// The settings are one plain member: getSettings returns it by reference, and setSettings copies
// the whole structure over it.
class CStubSurfaceLightwaveHV : public CStubSurfaceBase<IRySurfaceLightwaveHV>
{
public:
	irr::u32 getType() const override { return ERYST_LIGHTWAVEHV; }
	SRyLightwaveHVSettings& getSettings() override { return Settings; }
	void setSettings(const SRyLightwaveHVSettings& settings) override { Settings = settings; }

	SRyLightwaveHVSettings Settings;
};

// Each node factory, clone, lookup and loader returns null. The scene time, start time, frame rate
// and probes are stored and returned unchanged. The frame rate starts at 30.
class CStubSceneManager : public IRySceneManager
{
public:
	irr::scene::ISceneNode* addMeshSceneNode(const irr::io::path&, irr::scene::ISceneNode*, irr::s32) override
	{
		return nullptr;
	}
	irr::scene::ISceneNode* addMDDMeshSceneNode(const irr::io::path&, const irr::io::path&, irr::scene::ISceneNode*,
		irr::s32) override
	{
		return nullptr;
	}
	irr::scene::ISceneNode* addPointCloudSceneNode(const irr::io::path&, irr::u32, bool, irr::scene::ISceneNode*,
		irr::s32) override
	{
		return nullptr;
	}
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnMDDMesh(irr::scene::ISceneNode*, irr::scene::ISceneNode*,
		irr::s32) override
	{
		return nullptr;
	}
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnMorphMesh(irr::scene::ISceneNode*, irr::scene::ISceneNode*,
		irr::s32) override
	{
		return nullptr;
	}
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnAnimatedMesh(irr::scene::ISceneNode*, irr::scene::ISceneNode*,
		irr::s32) override
	{
		return nullptr;
	}
	irr::scene::ISceneNode* addParticleSystemSceneNodeOnMesh(irr::scene::IMeshSceneNode*, irr::scene::ISceneNode*,
		irr::s32) override
	{
		return nullptr;
	}
	irr::scene::ISceneNode* addParticleSystemSceneNode(irr::scene::ISceneNode*, irr::s32) override { return nullptr; }
	irr::scene::ISceneNode* cloneSceneNode(irr::scene::ISceneNode*) override { return nullptr; }
	IRySceneNodeExt* getSceneNodeExt(irr::scene::ISceneNode*) override { return nullptr; }
	IRyLightSceneNodeExt* getLightSceneNodeExt(irr::scene::ILightSceneNode*) override { return nullptr; }
	void setSceneTime(irr::u32 ms) override { SceneTime = ms; }
	irr::u32 getSceneTime() override { return SceneTime; }
	void setSceneStartTime(irr::u32 ms) override { StartTime = ms; }
	irr::u32 getSceneStartTime() override { return StartTime; }
	void setFrameRate(irr::f32 framesPerSecond) override { FrameRate = framesPerSecond; }
	irr::f32 getFrameRate() override { return FrameRate; }
	IRyMorphMesh* getMorphMesh(const irr::io::path&) override { return nullptr; }
	IRyCubeMap* createCubeMap(const irr::io::path&, irr::u32, irr::video::ECOLOR_FORMAT, bool, bool) override
	{
		return nullptr;
	}
	IRyProbes* createProbes(const irr::io::path&) override { return nullptr; }
	void setProbes(IRyProbes* probes) override { Probes = probes; }
	IRyProbes* getProbes() override { return Probes; }
	void encodeVertexIndices(irr::scene::IMesh*) override {}

	irr::u32 SceneTime = 0;
	irr::u32 StartTime = 0;
	irr::f32 FrameRate = 30.0f;
	IRyProbes* Probes = nullptr; //!< not held
};

#endif
