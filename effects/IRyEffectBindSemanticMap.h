// A bind of values set from outside by semantic name. The effect manager makes one on request
// and asks it before every built-in bind; its owner keeps the values up to date, and constants
// bound to a value receive it at the next draw of their pass.
#ifndef I_RY_EFFECT_BIND_SEMANTIC_MAP_H_INCLUDED
#define I_RY_EFFECT_BIND_SEMANTIC_MAP_H_INCLUDED

#include "IRyEffectBind.h"

//! The most bytes a value holds.
const irr::u32 RY_SEMANTIC_VALUE_BYTES = 64;

class IRyEffectBindSemanticMap : public IRyEffectBind
{
public:
	//! A new value of that parameter type code, zeroed; false when the name is already there.
	virtual bool addSemantic(const irr::c8* name, irr::u32 type) = 0;
	//! The value converted to float as the first float; false for an unknown name.
	virtual bool setSemanticInt(const irr::c8* name, irr::s32 value) = 0;
	virtual bool setSemanticFloat(const irr::c8* name, irr::f32 value) = 0;
	//! Copies the bytes to the start of the value; false for an unknown name, and for more than
	//! RY_SEMANTIC_VALUE_BYTES, when only that many are copied.
	virtual bool setSemanticValue(const irr::c8* name, const void* data, irr::u32 bytes) = 0;
};

#endif
