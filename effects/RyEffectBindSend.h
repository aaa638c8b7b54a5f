// How binds hand values to the material renderer's services: the two ways of setting a
// constant (by its name, or by its index with the constant's size as count), the float rule and
// the matrix rule shared by every bind.
#ifndef RY_EFFECT_BIND_SEND_H_INCLUDED
#define RY_EFFECT_BIND_SEND_H_INCLUDED

#include "SRyFxRecords.h"

#include <IMaterialRendererServices.h>
#include <matrix4.h>

//! The most floats a bind sends by register: a value slot's worth. A constant declared larger
//! gets its first sixteen floats set.
const irr::s32 RY_BIND_MAX_REGISTER_FLOATS = 16;

inline bool ryIsVertexStage(const SRyFxConstBind& constant)
{
	return constant.Stage == 2;
}

//! Sets count floats through the constant's name (the services transpose column-major matrices).
inline void rySendByName(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const irr::c8* name, const irr::f32* values, int count)
{
	if (ryIsVertexStage(constant))
		services->setVertexShaderConstant(name, values, count);
	else if (constant.Stage == 4)
		services->setPixelShaderConstant(name, values, count);
}

//! Sets the constant's index with exactly count floats, never transposed.
inline void rySendByIndex(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const irr::f32* values, int count)
{
	if (ryIsVertexStage(constant))
		services->setVertexShaderConstant(values, constant.ConstantIndex, count);
	else if (constant.Stage == 4)
		services->setPixelShaderConstant(values, constant.ConstantIndex, count);
}

//! Sets the constant's index with the constant's size as count. A constant declared larger than
//! the computed value gets zeros after it (capped at a value slot's sixteen floats), so the
//! services never read past the value.
inline void rySendByRegister(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const irr::f32* values, int have)
{
	irr::s32 count = constant.ConstantSize;
	if (count < 0)
		count = 0;
	if (count > RY_BIND_MAX_REGISTER_FLOATS)
		count = RY_BIND_MAX_REGISTER_FLOATS;
	irr::f32 padded[RY_BIND_MAX_REGISTER_FLOATS] = {};
	for (irr::s32 i = 0; i < count && i < have; ++i)
		padded[i] = values[i];
	rySendByIndex(services, constant, padded, count);
}

//! By register with the constant size when the constant has an index, else by name with count.
inline void rySendFloats(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const irr::f32* values, int count)
{
	if (constant.ConstantIndex != -1)
		rySendByRegister(services, constant, values, count);
	else
		rySendByName(services, constant, constant.Name, values, count);
}

//! The float rule: one float, by register with count 1 or by name with count 1.
inline void rySendFloat(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	irr::f32 value)
{
	if (constant.ConstantIndex != -1)
		rySendByIndex(services, constant, &value, 1);
	else
		rySendByName(services, constant, constant.Name, &value, 1);
}

//! The matrix rule. A plain semantic sends the matrix unchanged by name (the services transpose
//! it) and transposed by register; a "…Transpose" semantic the opposite. A column-major shader
//! variable thus receives the same layout either way.
inline void rySendMatrix(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const irr::core::matrix4& matrix, bool transposeSemantic)
{
	const bool byRegister = constant.ConstantIndex != -1;
	const bool transpose = byRegister != transposeSemantic;
	const irr::core::matrix4 sent = transpose ? matrix.getTransposed() : matrix;
	if (byRegister)
		rySendByRegister(services, constant, sent.pointer(), 16);
	else
		rySendByName(services, constant, constant.Name, sent.pointer(), 16);
}

//! An inverse, or the matrix itself when it has none.
inline irr::core::matrix4 ryInverseOrSelf(const irr::core::matrix4& matrix)
{
	irr::core::matrix4 inverse;
	return matrix.getInverse(inverse) ? inverse : matrix;
}

//! Semantic texts compared whole and case-sensitive; null counts as empty.
inline bool ryHasSemantic(const SRyFxConstBind& constant)
{
	return constant.Semantic && constant.Semantic[0];
}

#endif
