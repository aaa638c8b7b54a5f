// Fills probe textures: for every probe position the six cube faces around it are rendered into
// a face texture, through a renderer or in texture space, and each face is copied into its tile
// of the probe texture by the copy effect.
#ifndef C_RY_RENDER_PROBES_H_INCLUDED
#define C_RY_RENDER_PROBES_H_INCLUDED

#include "CRyScreenQuad.h"
#include "IRyRenderProbes.h"
#include "IRySceneNodeExt.h"
#include "SRyNodeExtMaterial.h"

#include <vector>

namespace irr { namespace scene { class ICameraSceneNode; } namespace video { class IVideoDriver; } }
class IRyEffect;

class CRyRenderProbes : public IRyRenderProbes
{
public:
	//! Neither the device nor the extension is held; the technique lookup is.
	CRyRenderProbes(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext, CRyEffectTechLookup* lookup);
	~CRyRenderProbes() override;

	bool load(IRyEffectManager* effects, const irr::io::path& copyFile, const irr::io::path& uvFile) override;
	//! Keeps both effects (one reference each). False (logged, both let go) when no loaded effect
	//! has a "uv" technique.
	bool setEffects(IRyEffect* copyEffect, IRyEffect* uvEffect);
	bool renderProbes(irr::video::ITexture* probeTexture, irr::video::ITexture* faceTexture,
		const irr::core::array<irr::core::vector3df>* positions, IRyRenderer* renderer,
		const irr::core::array<irr::scene::ISceneNode*>& visible) override;
	bool renderProbesUV(irr::video::ITexture* probeTexture, irr::video::ITexture* faceTexture,
		const irr::core::array<irr::core::vector3df>* positions,
		const irr::core::array<irr::scene::ISceneNode*>& visible) override;

	//! The camera the faces are rendered from; it stays in the scene manager.
	irr::scene::ICameraSceneNode* getCamera() const { return Camera; }

private:
	bool renderAll(const char* who, irr::video::ITexture* probeTexture, irr::video::ITexture* faceTexture,
		const irr::core::array<irr::core::vector3df>* positions, IRyRenderer* renderer,
		const irr::core::array<irr::scene::ISceneNode*>& visible);
	bool renderProbe(irr::u32 probe, const irr::core::vector3df& position);
	bool renderFace(irr::u32 probe, irr::u32 face);
	bool renderFaceScene();
	bool renderFaceUV();
	void copyFace(irr::u32 probe, irr::u32 face);
	//! The own camera, put back under the root when the scene was cleared since.
	irr::scene::ICameraSceneNode* camera();
	void dropEffects();

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	IRyVideoDriverExt* Ext;
	CRyEffectTechLookup* Lookup;
	irr::scene::ICameraSceneNode* Camera = nullptr;
	CRyScreenQuad Quad;
	SRyNodeExtMaterial QuadExt;
	IRyEffect* CopyEffect = nullptr;
	IRyEffect* UVEffect = nullptr;
	irr::s32 UVTechniqueId = -1;
	irr::core::array<SRyNodeExtSavedEffect> SavedEffects;
	//! Per listed node, its material effects while the faces draw with "probe_render".
	std::vector<irr::core::array<SRyNodeExtSavedEffect>> SavedNodeEffects;

	// Per call.
	irr::video::ITexture* ProbeTexture = nullptr;
	irr::video::ITexture* FaceTexture = nullptr;
	IRyRenderer* Renderer = nullptr;
	const irr::core::array<irr::scene::ISceneNode*>* Nodes = nullptr;
};

#endif
