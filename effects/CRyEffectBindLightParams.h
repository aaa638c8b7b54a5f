// The scene's lights as a block of five records for pixel shaders: directional lights first,
// then point and spot lights, gathered before every draw of a pass that uses them.
#ifndef C_RY_EFFECT_BIND_LIGHT_PARAMS_H_INCLUDED
#define C_RY_EFFECT_BIND_LIGHT_PARAMS_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace scene { class ISceneNode; } }
class IRyRenderServices;

const irr::u32 RY_LIGHT_BLOCK_SIZE = 5;

struct SRyLightRecord
{
	//! 0 directional, 1 point, 2 spot.
	irr::s32 Type;
	irr::s32 Falloff;
	irr::f32 Colour[3];
	irr::f32 Position[3];
	irr::f32 Direction[3];
	irr::f32 Radius;
	irr::f32 Range;
	//! Cosines of the inner and outer cone.
	irr::f32 SpotAngles[2];
};

struct SRyLightBlock
{
	irr::s32 Count;
	SRyLightRecord Records[RY_LIGHT_BLOCK_SIZE];
};

//! The reach of a light of that radius and falloff type.
irr::f32 ryLightRange(irr::f32 radius, irr::s32 falloff);

class CRyEffectBindLightParams : public IRyEffectBind
{
public:
	//! Nothing is held; the services give the light list when the root has more than five.
	CRyEffectBindLightParams(irr::IrrlichtDevice* device, IRyRenderServices* services);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

	const SRyLightBlock& getBlock() const { return Block; }

private:
	void setCount(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setRecords(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	IRyRenderServices* Services;
	SRyLightBlock Block;
};

#endif
