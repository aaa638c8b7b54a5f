// The built-in texture resolver: a sampler's semantic names a procedural texture; otherwise its
// image file is looked for as given, in the effect's folder, then in the texture folders.
#ifndef C_RY_EFFECT_TEXTURE_RESOLVER_H_INCLUDED
#define C_RY_EFFECT_TEXTURE_RESOLVER_H_INCLUDED

#include "IRyEffectTextureResolver.h"

namespace irr { class IrrlichtDevice; }
class IRyTextureManager;

class CRyEffectTextureResolver : public IRyEffectTextureResolver
{
public:
	//! Neither is held: both live as long as the engine manager that owns this resolver's user.
	CRyEffectTextureResolver(irr::IrrlichtDevice* device, IRyTextureManager* textures);

	irr::video::ITexture* resolveTexture(irr::u32 type, const irr::c8* semantic, const irr::c8* imageUrl,
		const irr::io::path& effectFolder, const irr::core::array<irr::io::path>& textureFolders,
		bool* failed) override;

private:
	irr::IrrlichtDevice* Device;
	IRyTextureManager* Textures;
};

#endif
