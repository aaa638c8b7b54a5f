/*
 * Keeps named semantic values that a program sets and effects read. addSemantic registers a name
 * with a type and a zeroed store of RY_SEMANTIC_VALUE_BYTES, and the setters overwrite the leading
 * bytes of that store. getBindFunction matches a constant's semantic to a registered name and
 * writes the value's pointer at offset 8 of the constant's bind data; send reads that pointer back
 * when the constant is uploaded. Because the store is read at send time, a value set after an
 * effect was built still reaches the shader. A semantic must be added before the effect is built,
 * or its constants find no match here.
 */
#include "CRyEffectBindSemanticMap.h"

#include "RyEffectBindSend.h"
#include "SRyEffectRecords.h"

#include <cstring>

using namespace irr;

namespace
{
// Floats per value of a parameter type: FLOAT4X4 gives 16, and any type not listed, including
// single floats and ints, gives 1.
u32 componentsOf(u32 type)
{
	switch (type)
	{
	case ERY_PARAM_FLOAT2: return 2;
	case ERY_PARAM_FLOAT3: return 3;
	case ERY_PARAM_FLOAT4: return 4;
	case ERY_PARAM_FLOAT4X4: return 16;
	default: return 1;
	}
}
}

CRyEffectBindSemanticMap::CRyEffectBindSemanticMap(IrrlichtDevice* device) : Device(device)
{
}

// The map owns every value it created, so bind data that still holds one of these pointers must
// not be sent once the map is gone.
CRyEffectBindSemanticMap::~CRyEffectBindSemanticMap()
{
	for (auto it = Values.getIterator(); !it.atEnd(); it++)
		delete it->getValue();
}

bool CRyEffectBindSemanticMap::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

// A null name matches nothing; each lookup copies the name into a stringc key.
SRySemanticValue* CRyEffectBindSemanticMap::find(const c8* name)
{
	if (!name)
		return nullptr;
	auto* node = Values.find(core::stringc(name));
	return node ? node->getValue() : nullptr;
}

bool CRyEffectBindSemanticMap::addSemantic(const c8* name, u32 type)
{
	// A duplicate name fails and leaves the existing value and its type untouched.
	if (!name || find(name))
		return false;
	SRySemanticValue* value = new SRySemanticValue();
	value->Type = type;
	value->Components = componentsOf(type);
	// Zeroed so a semantic that is never set sends zeros; the setters overwrite only the bytes
	// they are given.
	std::memset(value->Data, 0, sizeof(value->Data));
	Values.insert(core::stringc(name), value);
	return true;
}

bool CRyEffectBindSemanticMap::setSemanticInt(const c8* name, s32 value)
{
	// The int is stored as a float, so 7 becomes 7.0f in the first four bytes.
	return setSemanticFloat(name, f32(value));
}

bool CRyEffectBindSemanticMap::setSemanticFloat(const c8* name, f32 value)
{
	SRySemanticValue* found = find(name);
	if (!found)
		return false;
	// Only the first component changes: on a FLOAT4 value holding 1,2,3,4, setting 9 leaves
	// 9,2,3,4.
	std::memcpy(found->Data, &value, sizeof(value));
	return true;
}

bool CRyEffectBindSemanticMap::setSemanticValue(const c8* name, const void* data, u32 bytes)
{
	SRySemanticValue* found = find(name);
	if (!found || (!data && bytes))
		return false;
	// A longer value would run past the store: the first 64 bytes are kept and the call fails.
	const u32 copied = bytes > RY_SEMANTIC_VALUE_BYTES ? RY_SEMANTIC_VALUE_BYTES : bytes;
	// Zero bytes with a null pointer pass the check above and succeed without copying.
	if (copied)
		std::memcpy(found->Data, data, copied);
	return copied == bytes;
}

RyEffectBindFunction CRyEffectBindSemanticMap::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	SRySemanticValue* value = find(constant.Semantic);
	if (!value)
		return nullptr;
	// The value's address goes at byte 8 of the bind data, where send reads it back.
	std::memcpy(bindData + 8, &value, sizeof(value));
	// Only parameter types from ERY_PARAM_FLOAT through ERY_PARAM_INT get a send function; any
	// other type is left to the remaining binds.
	if (constant.ParameterType < ERY_PARAM_FLOAT || constant.ParameterType > ERY_PARAM_INT)
		return nullptr;
	return ryBindFunction(&CRyEffectBindSemanticMap::send);
}

void CRyEffectBindSemanticMap::send(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	SRySemanticValue* value;
	std::memcpy(&value, bindData + 8, sizeof(value));
	const f32* floats = reinterpret_cast<const f32*>(value->Data);
	// A constant with a register index gets the whole store as floats, 16 floats for 64 bytes; one
	// sent by name gets only the type's component count, for example 3 for a FLOAT3.
	if (constant.ConstantIndex != -1)
		rySendByRegister(services, constant, floats, s32(RY_SEMANTIC_VALUE_BYTES / sizeof(f32)));
	else
		rySendByName(services, constant, constant.Name, floats, s32(value->Components));
}
