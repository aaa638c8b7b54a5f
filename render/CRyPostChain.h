// The scene's camera effects run in order over a texture. An effect runs at the hook its
// technique's "render" annotation names (any letter case), or in the final chain when it has
// none; "rendertarget" sends its picture to a named texture instead of the chain; a sampler
// of semantic "GlowRTT" reads the glow result and needs glow to have run. Effects alternate
// between the source and a second texture, so the source is overwritten: scene authors must
// not hand the chain a texture they read again later.
#ifndef C_RY_POST_CHAIN_H_INCLUDED
#define C_RY_POST_CHAIN_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>

namespace irr { namespace video { class ITexture; class IVideoDriver; } }
class IRyEffect;
class IRyRenderServices;

class CRyPostChain
{
public:
	virtual ~CRyPostChain();
	//! Holds every new effect, then lets go of the old ones; the order is kept.
	virtual void setEffects(const irr::core::array<IRyEffect*>& effects);
	//! Runs the effects for the hook (null: the final chain) and answers the texture holding
	//! the result, left bound. Without effects the source comes back untouched.
	virtual irr::video::ITexture* render(irr::video::IVideoDriver* driver, IRyRenderServices* services,
		irr::video::ITexture* target, irr::video::ITexture* source, irr::video::ITexture* flipFlop,
		const irr::c8* hook, bool copyBack, bool glowDone);

	const irr::core::array<IRyEffect*>& getEffects() const { return Effects; }

	//! Whether an effect runs at the hook (null: the final chain) by its "render" annotation.
	static bool runsAtHook(IRyEffect* effect, const irr::c8* hook);
	//! Runs one effect into destination from current; true when the chain's texture moved on
	//! (false when skipped or drawn into its "rendertarget").
	static bool runEffect(irr::video::IVideoDriver* driver, IRyRenderServices* services, IRyEffect* effect,
		irr::video::ITexture* destination, irr::video::ITexture* current, const irr::c8* hook, bool glowDone);

private:
	irr::core::array<IRyEffect*> Effects;
};

#endif
