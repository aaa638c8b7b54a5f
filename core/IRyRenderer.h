// A renderer of the rendering pipeline: draws the scene from the active camera into a target
// or the display, and says which effect file and macros a material type needs under it.
#ifndef I_RY_RENDERER_H_INCLUDED
#define I_RY_RENDERER_H_INCLUDED

#include "SRyEffectMacro.h"

#include <EMaterialTypes.h>
#include <IReferenceCounted.h>
#include <irrString.h>

namespace irr { namespace video { class ITexture; } }

class IRyRenderer : public virtual irr::IReferenceCounted
{
public:
	//! Draws one frame into the target, or the display when null; false when the renderer is not
	//! initialised.
	virtual bool render(irr::video::ITexture* target) = 0;

	//! The effect file and extra macros a material of that type needs under this renderer.
	//! `count` comes in as the number of free entries of `macros` and goes out as the number
	//! written. The default (a renderer without scene shaders): no file, no macros, true.
	virtual bool getMaterialEffect(irr::core::stringc& effectFile, SRyEffectMacro* macros, irr::u32& count,
		irr::video::E_MATERIAL_TYPE materialType)
	{
		(void)macros;
		(void)materialType;
		effectFile = "";
		count = 0;
		return true;
	}
};

#endif
