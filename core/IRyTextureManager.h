// The engine layer's one place for textures by name: image files with or without mip maps,
// cube maps from six numbered faces, 3-D textures cut from strips, one-channel float copies,
// the procedural textures, shared render targets, mesh-vertex and instance-data textures.
// Every texture lives in the video driver's cache under its name.
#ifndef I_RY_TEXTURE_MANAGER_H_INCLUDED
#define I_RY_TEXTURE_MANAGER_H_INCLUDED

#include <EDriverTypes.h>
#include <SColor.h>
#include <dimension2d.h>
#include <path.h>

namespace irr
{
namespace scene { class IMesh; }
namespace video { class ITexture; }
}

class IRyTextureManager
{
public:
	virtual ~IRyTextureManager() {}

	//! The driver's texture for an image file, loaded with mip maps as asked.
	virtual irr::video::ITexture* getTexture(const irr::io::path& name, bool mipMaps) = 0;
	//! By effect parameter type: 10 (sampler3D) a strip volume, 12 (samplerCube) a cube,
	//! anything else a plain texture with mip maps.
	virtual irr::video::ITexture* getTextureByType(const irr::io::path& name, irr::s32 parameterType) = 0;
	//! The cube texture of the six face files of a numbered name ("<prefix>0<i>.<ext>"), or null.
	virtual irr::video::ITexture* getTextureCube(const irr::io::path& name, bool mipMaps) = 0;
	//! A cube when the name belongs to a face set, else the plain texture.
	virtual irr::video::ITexture* getTextureAnyType(const irr::io::path& name, bool mipMaps) = 0;
	//! The reflection-filtered copy of a texture, kept as name + "_filtered" and made on first
	//! use (a source loaded for it is let go again unless it is a cube); null on failure.
	virtual irr::video::ITexture* getReflectionMapFiltered(const irr::io::path& name) = 0;
	//! A one-channel 32-bit float copy (the red channel) named name + "_r32f".
	virtual irr::video::ITexture* getTextureR32F(const irr::io::path& name) = 0;
	//! A 3-D texture: a DDS volume as loaded, or h slices of h x h cut from an R8G8B8 strip
	//! of h*h x h pixels (slice 0 leftmost).
	virtual irr::video::ITexture* getTexture3DFromStrip(const irr::io::path& name) = 0;
	//! Textures whose mip levels the caller fills; null on failure.
	virtual irr::video::ITexture* createTextureCubeManualMipMap(irr::u32 sideLength,
		irr::video::ECOLOR_FORMAT format, const irr::io::path& name) = 0;
	virtual irr::video::ITexture* createTexture2dManualMipMap(const irr::core::dimension2du& size,
		irr::video::ECOLOR_FORMAT format, const irr::io::path& name) = 0;
	//! Zeroes every mip level (of every face) of a 2-D or cube texture.
	virtual void clearTexture(irr::video::ITexture* texture) = 0;
	virtual irr::video::ITexture* getTextureRandRot() = 0;
	virtual irr::video::ITexture* getTextureRandVec() = 0;
	virtual irr::video::ITexture* getTextureCurlNoise3D() = 0;
	//! Any texture of the driver's cache by name, else "RandRot", "RandVec" or "CurlNoise3D".
	virtual irr::video::ITexture* getProceduralTexture(const irr::io::path& name) = 0;
	//! The render target shared by every caller asking for this size and format.
	virtual irr::video::ITexture* getRenderTargetTexture(const irr::core::dimension2du& size,
		irr::video::ECOLOR_FORMAT format) = 0;
	//! The mesh's vertex positions (and normals beside them) as float texels, row after row.
	virtual irr::video::ITexture* createMeshVertexTexture(irr::scene::IMesh* mesh, const irr::io::path& name,
		bool float32, irr::u32 width, bool withNormals) = 0;
	//! An object's instances animated by three point caches (name + "_pos/_rot/_scale.rmdd",
	//! timing from name + ".info"). The outputs are written once the texture is being made.
	virtual irr::video::ITexture* createInstanceDataTexture(const irr::io::path& name, irr::u32& instanceCount,
		irr::u32& frameCount, irr::f32& framesPerSecond, irr::s32& startFrame, irr::s32& frameStep, bool float32,
		irr::u32 width) = 0;
};

#endif
