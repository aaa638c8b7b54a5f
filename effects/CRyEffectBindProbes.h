// The light probes nearest to the drawn node: the nearest, a second one the node lies toward
// with blend weights, and the list of the first ten probes.
#ifndef C_RY_EFFECT_BIND_PROBES_H_INCLUDED
#define C_RY_EFFECT_BIND_PROBES_H_INCLUDED

#include "IRyEffectBind.h"

#include <irrArray.h>
#include <vector3d.h>

namespace irr { class IrrlichtDevice; }
class IRySceneManager;
class IRyProbes;

//! The most probes "ProbesList" sends.
const irr::u32 RY_BIND_MAX_PROBES = 10;

struct SRyNearestProbes
{
	irr::s32 Nearest;
	irr::s32 Second;
	irr::f32 Weights[2];
};

//! The nearest probes to the point and their weights; probes is not empty.
SRyNearestProbes ryFindNearestProbes(const irr::core::array<irr::core::vector3df>& probes,
	const irr::core::vector3df& point);

class CRyEffectBindProbes : public IRyEffectBind
{
public:
	//! Nothing is held.
	CRyEffectBindProbes(irr::IrrlichtDevice* device, IRySceneManager* scene);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setNearest(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setTwoNearest(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setCount(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setList(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setListCount(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	IRySceneManager* Scene;
	SRyNearestProbes Found;
	//! The probe set of the draw; null after a failed onSetMaterial.
	IRyProbes* Probes;
};

#endif
