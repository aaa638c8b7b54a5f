// The LightWave surface ('lwsr').
#ifndef C_RY_SURFACE_LIGHTWAVE_H_INCLUDED
#define C_RY_SURFACE_LIGHTWAVE_H_INCLUDED

#include "IRySurfaceLightwave.h"

// LightWave-style surface holding channel data plus a second reflection image and an instance-data
// texture, which feed material conversion and effect macros and bindings.
class CRySurfaceLightwave : public IRySurfaceLightwave
{
public:
	CRySurfaceLightwave();

	irr::u32 getType() const override { return ERYST_LIGHTWAVE; }
	void setFromMaterial(const irr::video::SMaterial& material) override;
	void applyToMaterial(irr::video::SMaterial& material) override;
	bool needTangents() const override;
	bool getEffectCompileParameters(irr::s32& baseMaterialType, SRyEffectMacro* macros, irr::u32& count,
		irr::scene::ISceneNode* node) override;
	bool setEffectTextures(IRyEffect* effect) override;
	bool setEffectTextureOnMaterial(irr::video::SMaterial& material, IRyEffect* effect, irr::u32 technique,
		irr::u32 pass) override;
	bool fillTextureLayer(irr::video::SMaterial& material) override;
	IRySurface* clone() override;

	// Hands out the live channel array, so writes through it bypass the bounds checks of the
	// setters.
	SRyLightwaveChannel* getChannels() override { return Channels; }
	void setChannels(const SRyLightwaveChannel* channels) override;
	void setChannelFloat(irr::u32 k, irr::f32 value) override;
	void setChannelInt(irr::u32 k, irr::s32 value) override;
	void setChannelColor(irr::u32 k, irr::f32 r, irr::f32 g, irr::f32 b) override;
	void setChannelImage(irr::u32 k, irr::video::ITexture* image) override;
	void setChannelImageOption(irr::u32 k, irr::u8 option) override;
	irr::f32 getChannelFloat(irr::u32 k) const override;
	irr::s32 getChannelInt(irr::u32 k) const override;
	const irr::f32* getChannelColor(irr::u32 k) const override;
	irr::video::ITexture* getChannelImage(irr::u32 k) const override;
	void setReflectionImage2(irr::video::ITexture* texture) override { ReflectionImage2 = texture; }
	// The count is stored with the texture; getMacroFlags adds the animated instance macro only
	// when the texture is set and the count is above 1.
	void setInstanceDataTexture(irr::video::ITexture* texture, irr::u32 count) override
	{
		InstanceDataTexture = texture;
		InstanceDataCount = count;
	}

	//! The flag bits of the compile macros, in macro order (see getEffectCompileParameters).
	irr::u32 getMacroFlags(irr::scene::ISceneNode* node) const;

private:
	// Indexed by the ERYLW_ channel constants; the setters that take k reject values at or above
	// ERYLW_CHANNEL_COUNT.
	SRyLightwaveChannel Channels[ERYLW_CHANNEL_COUNT];
	// Only setEffectTextureOnMaterial binds this, under its own semantic; setEffectTextures leaves
	// it out.
	irr::video::ITexture* ReflectionImage2;
	irr::video::ITexture* InstanceDataTexture;
	irr::u32 InstanceDataCount;
};

#endif
