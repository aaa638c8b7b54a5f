// A surface: how a material looks in LightWave terms, with the parameters, textures and compile
// macros the engine's surface effects need. The node extension asks it to write itself into a
// material, to put its textures into each effect pass and to fill an empty texture layer.
// Surfaces hold their textures without references: whoever removes a texture from the driver
// (a cube map, a probe set, a reload) must clear it from the surfaces that show it.
#ifndef I_RY_SURFACE_H_INCLUDED
#define I_RY_SURFACE_H_INCLUDED

#include <IAttributeExchangingObject.h>
#include <SMaterial.h>

#include "SRyEffectMacro.h"

namespace irr { namespace scene { class ISceneNode; } }
class IRyEffect;

//! Four-character type tags, first character in the lowest byte.
enum E_RY_SURFACE_TYPE
{
	ERYST_LIGHTWAVE = 0x7273776C,   // 'lwsr'
	ERYST_LIGHTWAVEHV = 0x7668776C  // 'lwhv'
};

class IRySurface : public irr::io::IAttributeExchangingObject
{
public:
	void serializeAttributes(irr::io::IAttributes*, irr::io::SAttributeReadWriteOptions* = 0) const override {}
	void deserializeAttributes(irr::io::IAttributes*, irr::io::SAttributeReadWriteOptions* = 0) override {}

	virtual irr::u32 getType() const = 0;
	//! Makes the surface describe an existing material.
	virtual void setFromMaterial(const irr::video::SMaterial& material) = 0;
	//! Writes the surface into a material for drawing without (or under) an effect.
	virtual void applyToMaterial(irr::video::SMaterial& material) = 0;
	virtual bool needTangents() const = 0;
	//! The macros the surface's effect is compiled with and the base material type. macros holds
	//! count records on entry (room for the closing one included); on success count becomes the
	//! number written before the closing record. node (or null) adds its mesh and cube-map facts.
	virtual bool getEffectCompileParameters(irr::s32& baseMaterialType, SRyEffectMacro* macros,
		irr::u32& count, irr::scene::ISceneNode* node) = 0;
	//! Binds the surface's textures to the effect's parameters.
	virtual bool setEffectTextures(IRyEffect* effect) = 0;
	//! Puts the surface's textures into a material's layers for one pass of the effect.
	virtual bool setEffectTextureOnMaterial(irr::video::SMaterial& material, IRyEffect* effect,
		irr::u32 technique, irr::u32 pass) = 0;
	//! Gives an empty layer 0 the surface's main texture; true.
	virtual bool fillTextureLayer(irr::video::SMaterial& material) = 0;
	//! A new surface of the same kind, owned by the caller.
	virtual IRySurface* clone() = 0;
};

#endif
