// The semantic map: values by name in an ordered map, each owned by the map.
#ifndef C_RY_EFFECT_BIND_SEMANTIC_MAP_H_INCLUDED
#define C_RY_EFFECT_BIND_SEMANTIC_MAP_H_INCLUDED

#include "IRyEffectBindSemanticMap.h"

#include <irrMap.h>
#include <irrString.h>

namespace irr { class IrrlichtDevice; }

// One registered semantic: its parameter type and the bytes sent for it, all zeroed when it is
// created.
struct SRySemanticValue
{
	irr::u32 Type;
	//! Floats sent by name.
	irr::u32 Components;
	// Aligned to four bytes because send reads these bytes as floats.
	alignas(4) irr::u8 Data[RY_SEMANTIC_VALUE_BYTES];
};

class CRyEffectBindSemanticMap : public IRyEffectBindSemanticMap
{
public:
	explicit CRyEffectBindSemanticMap(irr::IrrlichtDevice* device);
	~CRyEffectBindSemanticMap() override;

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;
	bool addSemantic(const irr::c8* name, irr::u32 type) override;
	bool setSemanticInt(const irr::c8* name, irr::s32 value) override;
	bool setSemanticFloat(const irr::c8* name, irr::f32 value) override;
	bool setSemanticValue(const irr::c8* name, const void* data, irr::u32 bytes) override;

private:
	// Returns null when the name is null or is not registered.
	SRySemanticValue* find(const irr::c8* name);
	void send(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	// Keyed by semantic name; each value is allocated by addSemantic and deleted by the
	// destructor.
	irr::core::map<irr::core::stringc, SRySemanticValue*> Values;
};

#endif
