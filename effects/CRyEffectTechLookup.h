// Engine-wide technique ids: "depth" 0, "shadow" 1, every other name the next id from 2 the
// first time it is added. Ids are never removed or reused.
#ifndef C_RY_EFFECT_TECH_LOOKUP_H_INCLUDED
#define C_RY_EFFECT_TECH_LOOKUP_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <irrString.h>

struct SEffectTechAssoc
{
	irr::core::stringc Name;
	irr::s32 Id;

	bool operator<(const SEffectTechAssoc& other) const { return Name < other.Name; }
	bool operator==(const SEffectTechAssoc& other) const { return Name == other.Name; }
};

class CRyEffectTechLookup : public virtual irr::IReferenceCounted
{
public:
	CRyEffectTechLookup();

	//! -1 for a null, empty or unknown name.
	virtual irr::s32 findTechniqueId(const irr::c8* name);
	//! Adds an unknown name with the next id; -1 for a null or empty name.
	virtual irr::s32 getOrAddTechniqueId(const irr::c8* name);

private:
	irr::core::array<SEffectTechAssoc> Entries;
	irr::s32 NextId;
};

#endif
