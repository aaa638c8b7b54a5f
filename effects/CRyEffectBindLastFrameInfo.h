// The previous frame's matrices and timing, for reprojection and temporal effects.
#ifndef C_RY_EFFECT_BIND_LAST_FRAME_INFO_H_INCLUDED
#define C_RY_EFFECT_BIND_LAST_FRAME_INFO_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace video { class IVideoDriver; } }
class IRyLastFrameInfo;
class IRySceneManager;

class CRyEffectBindLastFrameInfo : public IRyEffectBind
{
public:
	//! Nothing is held.
	CRyEffectBindLastFrameInfo(irr::IrrlichtDevice* device, IRyLastFrameInfo* lastFrame, IRySceneManager* scene);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	//! The bind data's first word is the row of the semantic table, the second the transpose flag.
	void set(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	IRyLastFrameInfo* LastFrame;
	IRySceneManager* Scene;
};

#endif
