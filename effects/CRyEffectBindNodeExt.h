// Values of the drawn node's scene-node extension: cube-map placement, the previous world
// matrix and the instance data.
#ifndef C_RY_EFFECT_BIND_NODE_EXT_H_INCLUDED
#define C_RY_EFFECT_BIND_NODE_EXT_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; }
class IRySceneManager;
class IRyLastFrameInfo;
class IRySceneNodeExt;

class CRyEffectBindNodeExt : public IRyEffectBind
{
public:
	//! Nothing is held; the scene manager is not used.
	CRyEffectBindNodeExt(irr::IrrlichtDevice* device, IRySceneManager* scene, IRyLastFrameInfo* lastFrame);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	//! The bind data's first word is the row of the semantic table, the second the transpose flag.
	void set(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	IRyLastFrameInfo* LastFrame;
	//! The extension of the draw; null after a failed onSetMaterial.
	IRySceneNodeExt* Extension;
};

#endif
