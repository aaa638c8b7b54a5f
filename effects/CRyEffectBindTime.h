// Time values by semantic: the device timer and the scene clock, in seconds.
#ifndef C_RY_EFFECT_BIND_TIME_H_INCLUDED
#define C_RY_EFFECT_BIND_TIME_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; }
class IRySceneManager;

// Sends time values in seconds for the semantics it recognises, keeping no state per constant.
class CRyEffectBindTime : public IRyEffectBind
{
public:
	//! Neither is held.
	CRyEffectBindTime(irr::IrrlichtDevice* device, IRySceneManager* sceneManager);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setTime(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setSceneTime(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setSceneTimeAbsolute(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	// May be null, in which case setTime sends 0.
	irr::IrrlichtDevice* Device;
	// May be null, in which case both scene-time setters send 0.
	IRySceneManager* SceneManager;
};

#endif
