#include "CRyEffectBind.h"
#include "RyEffectBindSend.h"
#include "SRyEffectRecords.h"

using namespace irr;

bool CRyEffectBind::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBind::getBindFunction(const SRyFxConstBind& constant, u8*)
{
	switch (constant.ParameterType)
	{
	case ERY_PARAM_BOOL:
	case ERY_PARAM_INT:
		return ryBindFunction(&CRyEffectBind::setInteger);
	case ERY_PARAM_FLOAT:
	case ERY_PARAM_FLOAT2:
	case ERY_PARAM_FLOAT3:
	case ERY_PARAM_FLOAT4:
		return ryBindFunction(&CRyEffectBind::setFloats);
	case ERY_PARAM_FLOAT4X4:
		return ryBindFunction(&CRyEffectBind::setMatrix);
	default:
		return nullptr;
	}
}

void CRyEffectBind::setInteger(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8*)
{
	// A bool slot holds 0 or 1 in its first byte and zeros after, so its first word is the same number.
	rySendFloat(services, constant, f32(constant.Value->Ints[0]));
}

void CRyEffectBind::setFloats(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8*)
{
	// By register the constant's size decides how much of the slot is sent (a slot holds 16 floats).
	if (constant.ConstantIndex != -1)
		rySendByRegister(services, constant, constant.Value->Floats, 16);
	else
		rySendByName(services, constant, constant.Name, constant.Value->Floats, int(constant.Components));
}

void CRyEffectBind::setMatrix(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8*)
{
	core::matrix4 matrix;
	for (u32 i = 0; i < 16; ++i)
		matrix[i] = constant.Value->Floats[i];
	rySendMatrix(services, constant, matrix, false);
}
