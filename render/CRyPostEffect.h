// One full-screen pass of the post objects: an effect drawn over a screen quad whose material
// points at the effect through a material-extension record, with up to three input textures
// on texture layers 0, 1 and 2.
#ifndef C_RY_POST_EFFECT_H_INCLUDED
#define C_RY_POST_EFFECT_H_INCLUDED

#include "CRyScreenQuad.h"
#include "SRyEffectMacro.h"
#include "SRyNodeExtMaterial.h"

#include <path.h>

namespace irr { namespace video { class ITexture; class IVideoDriver; } }
class IRyEffect;
class IRyEffectManager;

class CRyPostEffect
{
public:
	CRyPostEffect();
	~CRyPostEffect();
	CRyPostEffect(const CRyPostEffect&) = delete;
	CRyPostEffect& operator=(const CRyPostEffect&) = delete;

	//! Compiles the file (macros may be null) and takes it on; false with a log line on failure,
	//! the previous effect kept.
	bool load(IRyEffectManager* effects, const irr::io::path& file, const SRyEffectMacro* macros);
	//! Takes on an effect compiled elsewhere (one reference taken); null releases.
	bool setEffect(IRyEffect* effect);
	void release();
	IRyEffect* getEffect() const { return Effect; }
	irr::video::SMaterial& getMaterial() { return Quad.getMaterial(); }

	//! Draws the quad onto whatever target is bound.
	void render(irr::video::IVideoDriver* driver);
	//! Binds the target without clearing (null: the back buffer), puts the textures on layers
	//! 0 to 2 and draws.
	void renderTo(irr::video::IVideoDriver* driver, irr::video::ITexture* target, irr::video::ITexture* texture0,
		irr::video::ITexture* texture1 = nullptr, irr::video::ITexture* texture2 = nullptr);
	//! "Intensity", then renderTo.
	void renderWithIntensity(irr::video::IVideoDriver* driver, irr::video::ITexture* target,
		irr::video::ITexture* texture, irr::f32 intensity);
	//! "Direction" (1, 0) or (0, 1), "Radius" and "Intensity", then renderTo.
	void renderDirectionalBlur(irr::video::IVideoDriver* driver, irr::video::ITexture* target,
		irr::video::ITexture* texture, bool horizontal, irr::f32 radius, irr::f32 intensity);

private:
	void takeEffect(IRyEffect* effect);

	IRyEffect* Effect = nullptr;
	CRyScreenQuad Quad;
	SRyNodeExtMaterial Ext;
};

//! Binds a texture as the only colour target without clearing anything (null: the back buffer).
bool ryBindTargetNoClear(irr::video::IVideoDriver* driver, irr::video::ITexture* target);

#endif
