// Finds the texture of a sampler parameter for the effect builder.
#ifndef I_RY_EFFECT_TEXTURE_RESOLVER_H_INCLUDED
#define I_RY_EFFECT_TEXTURE_RESOLVER_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <path.h>

namespace irr { namespace video { class ITexture; } }

class IRyEffectTextureResolver : public virtual irr::IReferenceCounted
{
public:
	//! Three outcomes: a texture (not grabbed for the caller); null with failed false (not this
	//! resolver's request: ask the next one); null with failed true (this resolver owns the
	//! request and it failed: stop and report). type is a parameter type code (8 to 13 samplers).
	virtual irr::video::ITexture* resolveTexture(irr::u32 type, const irr::c8* semantic, const irr::c8* imageUrl,
		const irr::io::path& effectFolder, const irr::core::array<irr::io::path>& textureFolders, bool* failed) = 0;
};

#endif
