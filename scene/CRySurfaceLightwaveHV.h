// The particle (HyperVoxels) surface ('lwhv').
#ifndef C_RY_SURFACE_LIGHTWAVE_HV_H_INCLUDED
#define C_RY_SURFACE_LIGHTWAVE_HV_H_INCLUDED

#include "IRySurfaceLightwaveHV.h"

// Holds its HyperVoxels settings as a plain member; the surface manager creates it for the type
// ERYST_LIGHTWAVEHV or the name lightwave_hv.
class CRySurfaceLightwaveHV : public IRySurfaceLightwaveHV
{
public:
	irr::u32 getType() const override { return ERYST_LIGHTWAVEHV; }
	void setFromMaterial(const irr::video::SMaterial& material) override;
	void applyToMaterial(irr::video::SMaterial& material) override;
	// Always false: this surface asks for no tangents.
	bool needTangents() const override { return false; }
	bool getEffectCompileParameters(irr::s32& baseMaterialType, SRyEffectMacro* macros, irr::u32& count,
		irr::scene::ISceneNode* node) override;
	bool setEffectTextures(IRyEffect* effect) override;
	bool setEffectTextureOnMaterial(irr::video::SMaterial& material, IRyEffect* effect, irr::u32 technique,
		irr::u32 pass) override;
	bool fillTextureLayer(irr::video::SMaterial& material) override;
	IRySurface* clone() override;

	// Returns a reference into this surface, so edits through it change Settings directly; it
	// lives only as long as the surface.
	SRyLightwaveHVSettings& getSettings() override { return Settings; }
	void setSettings(const SRyLightwaveHVSettings& settings) override { Settings = settings; }

private:
	SRyLightwaveHVSettings Settings;
};

#endif
