// The probe renderer the render services own. It lives with the rendering pipeline, which
// installs a maker at start-up; until then the services have no probe renderer to make.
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
	//! Creates both effects; false (logged) when either cannot be made.
	virtual bool load(IRyEffectManager* effects, const irr::io::path& first, const irr::io::path& second) = 0;
	//! The settings are passed through unread by the services.
	virtual bool renderProbes(irr::video::ITexture* target, const void* settings, const void* probes,
		IRyRenderer* renderer, const irr::core::array<irr::scene::ISceneNode*>& visible) = 0;
	virtual bool renderProbesUV(irr::video::ITexture* target, const void* settings, const void* probes,
		const irr::core::array<irr::scene::ISceneNode*>& visible) = 0;
};

typedef IRyRenderProbes* (*RyRenderProbesMaker)(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext,
	CRyEffectTechLookup* lookup);

//! Installed by the rendering pipeline; null uninstalls.
void rySetRenderProbesMaker(RyRenderProbesMaker maker);
RyRenderProbesMaker ryGetRenderProbesMaker();

#endif
