// A source of shader-constant values chosen by a parameter's semantic. The effect builder offers
// every constant of a pass to the binds in order; the first that answers with a setter feeds it
// at every draw of the pass.
#ifndef I_RY_EFFECT_BIND_H_INCLUDED
#define I_RY_EFFECT_BIND_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

namespace irr { namespace video { class SMaterial; class IMaterialRendererServices; } }
struct SRyNodeExtMaterial;
struct SRyFxConstBind;
class IRyEffectBind;

//! A setter: a member function of the bind that chose it, called with the services of the
//! material being drawn, the constant's record and the record's 16 bytes of bind data.
typedef void (IRyEffectBind::*RyEffectBindFunction)(irr::video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const irr::u8* bindData);

class IRyEffectBind : public virtual irr::IReferenceCounted
{
public:
	//! Called once per pass draw before any constant of the pass is set. False aborts the pass's
	//! constants for that draw.
	virtual bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) = 0;
	//! Decides, once at build time, whether and how this bind sets the constant: null declines.
	//! bindData (16 bytes, zeroed by the caller) may receive what the setter needs.
	virtual RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) = 0;
};

//! Turns a member function of a bind class into a setter.
template <class T>
inline RyEffectBindFunction ryBindFunction(void (T::*function)(irr::video::IMaterialRendererServices*,
	const SRyFxConstBind&, const irr::u8*))
{
	return static_cast<RyEffectBindFunction>(function);
}

#endif
