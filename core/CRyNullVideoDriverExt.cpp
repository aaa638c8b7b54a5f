// The null video-driver extension: every answer is "no", nothing happens.
#include "CRyNullVideoDriverExt.h"

#include <IrrlichtDevice.h>

using namespace irr;

// The driver is read from the device only when the device is non-null, so a null device gives a
// null driver instead of a crash.
CRyNullVideoDriverExt::CRyNullVideoDriverExt(IrrlichtDevice* device)
	: Device(device), Driver(device ? device->getVideoDriver() : nullptr)
{
}

// Returns false for every feature value, known or not.
bool CRyNullVideoDriverExt::supportsFeature(u32)
{
	return false;
}

void CRyNullVideoDriverExt::enableSeparateAlphaBlend(bool)
{
}

void CRyNullVideoDriverExt::setSeparateAlphaBlendSrc(video::E_BLEND_FACTOR)
{
}

void CRyNullVideoDriverExt::setSeparateAlphaBlend(video::E_BLEND_OPERATION, video::E_BLEND_FACTOR, video::E_BLEND_FACTOR)
{
}

void CRyNullVideoDriverExt::setSeparateAlphaBlendColor(video::SColor)
{
}

void CRyNullVideoDriverExt::setDepthBias(f32, f32)
{
}

void CRyNullVideoDriverExt::enableStencil(u8)
{
}

void CRyNullVideoDriverExt::setStencilPassOp(u32)
{
}

void CRyNullVideoDriverExt::setStencilFunc(video::E_COMPARISON_FUNC)
{
}

void CRyNullVideoDriverExt::reserved()
{
}

// Returns null and writes nothing to the lock info; the overload without a layer behaves the same
// way.
video::SRdTextureLock* CRyNullVideoDriverExt::lockTexture(video::ITexture*, video::E_TEXTURE_LOCK_MODE, u32, u32,
	video::SRdTextureLockInfo*)
{
	return nullptr;
}

video::SRdTextureLock* CRyNullVideoDriverExt::lockTexture(video::ITexture*, video::E_TEXTURE_LOCK_MODE, u32,
	video::SRdTextureLockInfo*)
{
	return nullptr;
}

void CRyNullVideoDriverExt::unlockTexture(video::SRdTextureLock*)
{
}

u32 CRyNullVideoDriverExt::getTextureMipLevelCount(video::ITexture*)
{
	return 0;
}

bool CRyNullVideoDriverExt::clearTexture(video::ITexture*, video::SColor)
{
	return false;
}

bool CRyNullVideoDriverExt::copyTexture(video::ITexture*, video::ITexture*)
{
	return false;
}

// No texture is made, and the size, name and format are ignored.
video::ITexture* CRyNullVideoDriverExt::addRenderTargetTexture(const core::dimension2du&, const io::path&,
	video::ECOLOR_FORMAT, u32, u32)
{
	return nullptr;
}

// beginScene and both endScene calls return false and change no render state.
bool CRyNullVideoDriverExt::beginScene()
{
	return false;
}

bool CRyNullVideoDriverExt::endSceneNoPresent()
{
	return false;
}

bool CRyNullVideoDriverExt::endScene(bool)
{
	return false;
}

// Without fingerprints every draw is recorded, and no two frames' drawing is known to match.
void CRyNullVideoDriverExt::beginDrawFingerprint(bool) {}

// Returns 0, the same value getTextureContentStamp gives for every texture.
u64 CRyNullVideoDriverExt::endDrawFingerprint()
{
	return 0;
}

u64 CRyNullVideoDriverExt::getTextureContentStamp(video::ITexture*)
{
	return 0;
}

void CRyNullVideoDriverExt::setInstanceCount(u32)
{
}

// Reports failure without writing to the blob or the error text; the pixel-shader version behaves
// the same way.
bool CRyNullVideoDriverExt::compileVertexShader(const c8*, const c8*, u32, const SRyEffectMacro*, IRyIncludeCallback*,
	video::SRdShaderBlob*, core::stringc*)
{
	return false;
}

bool CRyNullVideoDriverExt::compilePixelShader(const c8*, const c8*, u32, const SRyEffectMacro*, IRyIncludeCallback*,
	video::SRdShaderBlob*, core::stringc*)
{
	return false;
}

// Returns -1 for any shader code, never a material id.
s32 CRyNullVideoDriverExt::addShaderMaterial(const void*, u32, const void*, u32, const void*, u32, scene::E_PRIMITIVE_TYPE,
	scene::E_PRIMITIVE_TYPE, u32, video::IShaderConstantSetCallBack*, s32, s32)
{
	return -1;
}

bool CRyNullVideoDriverExt::updateShaderMaterial(s32, const void*, u32, const void*, u32, const void*, u32)
{
	return false;
}

// The four constant and slot lookups return false and leave their out-parameters unwritten.
bool CRyNullVideoDriverExt::getPixelShaderConstantInfo(s32, const c8*, u32*, s32*)
{
	return false;
}

bool CRyNullVideoDriverExt::getVertexShaderConstantInfo(s32, const c8*, u32*, s32*)
{
	return false;
}

bool CRyNullVideoDriverExt::getPixelShaderTextureSlot(s32, const c8*, s32*)
{
	return false;
}

bool CRyNullVideoDriverExt::getVertexShaderTextureSlot(s32, const c8*, s32*)
{
	return false;
}

bool CRyNullVideoDriverExt::printShaderConstants(s32)
{
	return false;
}
