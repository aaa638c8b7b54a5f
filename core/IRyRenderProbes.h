// The probe renderer the render services own: it fills a probe texture with six cube faces per
// probe position. The engine installs a maker at start-up; until then the services have no
// probe renderer to make.
#ifndef I_RY_RENDER_PROBES_H_INCLUDED
#define I_RY_RENDER_PROBES_H_INCLUDED

#include <ISceneNode.h>
#include <irrArray.h>
#include <path.h>

namespace irr { class IrrlichtDevice; namespace video { class ITexture; } }
class IRyVideoDriverExt;
class IRyEffectManager;
class IRyRenderer;
class CRyEffectTechLookup;

class IRyRenderProbes
{
public:
	virtual ~IRyRenderProbes() = default;
	//! Compiles the copy effect and the texture-space ("uv") effect; false (logged) when either
	//! cannot be made.
	virtual bool load(IRyEffectManager* effects, const irr::io::path& copyFile, const irr::io::path& uvFile) = 0;
	//! Renders the six faces around every position into the face texture through the renderer
	//! and copies each into its tile of the probe texture: face f of probe p at (f, p) in face
	//! sizes. An empty or null position list only clears the probe texture.
	virtual bool renderProbes(irr::video::ITexture* probeTexture, irr::video::ITexture* faceTexture,
		const irr::core::array<irr::core::vector3df>* positions, IRyRenderer* renderer,
		const irr::core::array<irr::scene::ISceneNode*>& visible) = 0;
	//! The same with the visible nodes drawn in texture space by their "uv" techniques.
	virtual bool renderProbesUV(irr::video::ITexture* probeTexture, irr::video::ITexture* faceTexture,
		const irr::core::array<irr::core::vector3df>* positions,
		const irr::core::array<irr::scene::ISceneNode*>& visible) = 0;
};

typedef IRyRenderProbes* (*RyRenderProbesMaker)(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext,
	CRyEffectTechLookup* lookup);

//! Installed by the engine's start-up; null uninstalls.
void rySetRenderProbesMaker(RyRenderProbesMaker maker);
RyRenderProbesMaker ryGetRenderProbesMaker();

//! The maker of the engine's own probe renderer (CRyRenderProbes).
IRyRenderProbes* ryMakeRenderProbes(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext, CRyEffectTechLookup* lookup);

#endif
