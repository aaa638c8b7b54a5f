// What the binds read of a scene cube map: where it was last rendered from.
#ifndef I_RY_CUBE_MAP_H_INCLUDED
#define I_RY_CUBE_MAP_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

class IRyCubeMap : public virtual irr::IReferenceCounted
{
public:
	//! Three floats.
	virtual const irr::f32* getPosition() const = 0;
};

#endif
