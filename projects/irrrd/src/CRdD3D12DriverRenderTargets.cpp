// The video driver's render targets: the target list, the texture target with its shared depth
// textures, and the choice of the current target that clears (and later draws) go to.
#include "CRdD3D12Driver.h"

#include "CRdD3D12Texture.h"
#include "CRdRenderTarget.h"

#include <CNullDriverExt.h>
#include <IImage.h>

namespace irr
{
namespace video
{

IRenderTarget* CRdD3D12Driver::addRenderTarget()
{
	CRdRenderTarget* target = new CRdRenderTarget();
	RenderTargets.push_back(target);
	return target;
}

void CRdD3D12Driver::removeRenderTarget(IRenderTarget* renderTarget)
{
	if (!renderTarget)
		return;
	for (u32 i = 0; i < RenderTargets.size(); ++i)
		if (RenderTargets[i] == renderTarget)
		{
			// The current target must not outlive its removal: drawing goes back to the back buffer.
			if (CurrentTarget == renderTarget)
				setRenderTargetEx(nullptr, 0);
			if (TextureTarget == renderTarget)
				TextureTarget = nullptr;
			if (CopyTarget == renderTarget)
				CopyTarget = nullptr;
			RenderTargets.erase(i);
			renderTarget->drop();
			return;
		}
}

void CRdD3D12Driver::removeAllRenderTargets()
{
	if (CurrentTarget)
		setRenderTargetEx(nullptr, 0);
	for (u32 i = 0; i < RenderTargets.size(); ++i)
		RenderTargets[i]->drop();
	RenderTargets.clear();
	TextureTarget = nullptr;
	CopyTarget = nullptr;
}

bool CRdD3D12Driver::setRenderTarget(ITexture* texture, u16 clearFlag, SColor clearColor, f32 clearDepth, u8 clearStencil)
{
	if (!texture)
		return setRenderTargetEx(nullptr, clearFlag, clearColor, clearDepth, clearStencil);
	if (!TextureTarget)
		TextureTarget = addRenderTarget();
	// One depth texture per size and sample count: a multisampled colour texture needs a depth
	// texture of the same sample count.
	const core::dimension2d<u32> size = texture->getSize();
	ITexture* depth = nullptr;
	for (u32 i = 0; i < DepthTextures.size() && !depth; ++i)
		if (DepthTextures[i]->getSize() == size && DepthTextures[i]->getSampleCount() == texture->getSampleCount())
			depth = DepthTextures[i];
	if (!depth)
	{
		depth = addRenderTargetTexture(size, "IRR_DEPTH_STENCIL", ECF_D24S8, ETT_2D, texture->getSampleCount());
		if (depth)
		{
			depth->grab();
			DepthTextures.push_back(depth);
		}
	}
	TextureTarget->setTexture(texture, depth);
	return setRenderTargetEx(TextureTarget, clearFlag, clearColor, clearDepth, clearStencil);
}

bool CRdD3D12Driver::setRenderTargetEx(IRenderTarget* target, u16 clearFlag, SColor clearColor, f32 clearDepth, u8 clearStencil)
{
	if (target)
	{
		const core::array<ITexture*>& textures = target->getTexture();
		u32 count = textures.size();
		if (count > 8)
		{
			logMessage(ELL_ERROR, "CRdD3D12Driver::setRenderTargetEx: %d colour textures, only 8 are used", (int)count);
			count = 8;
		}
		CRdD3D12Texture* depth = dynamic_cast<CRdD3D12Texture*>(target->getDepthStencil());
		CRdD3D12Texture* colours[8] = {};
		for (u32 i = 0; i < count; ++i)
		{
			colours[i] = dynamic_cast<CRdD3D12Texture*>(textures[i]);
			if (!colours[i])
			{
				logMessage(ELL_ERROR, "CRdD3D12Driver::setRenderTargetEx: colour texture %d is not a texture of this driver", (int)i);
				return false;
			}
		}
		if (count == 0 && !depth)
		{
			logMessage(ELL_ERROR, "CRdD3D12Driver::setRenderTargetEx: target without textures");
			return false;
		}
		const core::array<E_CUBE_SURFACE> faces = target->getCubeSurfaces();
		DrawingToBackBuffer = false;
		// A depth-only target takes its size from the depth texture.
		CurrentTargetSize = count ? colours[0]->getSize() : depth->getSize();
		ColorTargetCount = count;
		for (u32 i = 0; i < 8; ++i)
		{
			ColorTargets[i] = i < count ? rdkit::RefPtr<rdkit::ITexture>(colours[i]->getKitTexture()) : rdkit::RefPtr<rdkit::ITexture>();
			ColorTargetSlices[i] = i < count && colours[i]->getType() == ETT_CUBEMAP && i < faces.size() ? u32(faces[i]) : 0;
		}
		DepthTarget = depth ? rdkit::RefPtr<rdkit::ITexture>(depth->getKitTexture()) : rdkit::RefPtr<rdkit::ITexture>();
	}
	else
	{
		DrawingToBackBuffer = true;
		CurrentTargetSize = core::dimension2d<u32>(0, 0);
		ColorTargetCount = 0;
		for (rdkit::RefPtr<rdkit::ITexture>& colour : ColorTargets)
			colour.reset();
		DepthTarget.reset();
	}
	CurrentTarget = target;
	clearBuffers(clearFlag, clearColor, clearDepth, clearStencil);
	return true;
}

bool CRdD3D12Driver::copyTexture(ITexture* source, ITexture* destination)
{
	CRdD3D12Texture* from = dynamic_cast<CRdD3D12Texture*>(source);
	CRdD3D12Texture* to = dynamic_cast<CRdD3D12Texture*>(destination);
	if (!from || !to || !Kit)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::copyTexture: not a texture of this driver");
		return false;
	}
	// Neither a resolve nor a colour draw can copy depth.
	if (IImage::isDepthFormat(from->getColorFormat()) || IImage::isDepthFormat(to->getColorFormat()))
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::copyTexture: depth textures cannot be copied");
		return false;
	}
	if (from->getSampleCount() != to->getSampleCount())
	{
		Kit->resolveTexture(to->getKitTexture(), 0, from->getKitTexture(), 0, rdkit::Format::UNKNOWN);
		return true;
	}
	rdkit::ITexture* fromKit = from->getKitTexture();
	rdkit::ITexture* toKit = to->getKitTexture();
	if (from == to)
	{
		// Reading and drawing one texture at once is undefined; the copy would change nothing.
	}
	else if ((from->getSize() == to->getSize() || !InScene) && toKit && toKit->getDesc().isRenderTarget &&
		getScreenVertexShader() && getCopyPixelShader() && getScaledCopyPixelShader())
	{
		// Texel for texel: the screen strip with the copy shader, whatever the 2-D material is.
		// Outside a scene the 2-D image draw draws nothing, so a scaled copy takes the strip too,
		// with the nearest texel as the 2-D draw's point sampling gives it.
		rdkit::SDrawState copy;
		copy.primitiveType = rdkit::PrimitiveType::TriangleStrip;
		copy.vertex.shader = getScreenVertexShader();
		copy.pixel.shader = from->getSize() == to->getSize() ? getCopyPixelShader() : getScaledCopyPixelShader();
		copy.pixel.textures[0] = fromKit;
		copy.framebuffer.colorTargets[0] = toKit;
		copy.framebuffer.colorCount = 1;
		copy.viewport.width = f32(to->getSize().Width);
		copy.viewport.height = f32(to->getSize().Height);
		copy.depthStencil.depthTest = false;
		copy.depthStencil.depthWrite = false;
		copy.raster.cullMode = rdkit::CullMode::None;
		rdkit::SDrawArguments strip;
		strip.vertexCount = 4;
		Kit->draw(copy, strip);
	}
	else if (!InScene)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::copyTexture: outside a scene only into a render target");
		return false;
	}
	else
	{
		// Scaled: the source drawn as a 2-D image over the whole destination.
		if (!CopyTarget)
			CopyTarget = addRenderTarget();
		CopyTarget->setTexture(destination, nullptr);
		setRenderTargetEx(CopyTarget, 0, SColor(0xff000000), 1.f, 0);
		draw2DImage(source, core::rect<s32>(0, 0, to->getSize().Width, to->getSize().Height),
			core::rect<s32>(0, 0, from->getSize().Width, from->getSize().Height), nullptr, nullptr, false);
	}
	setRenderTarget(nullptr, 0, SColor(0xff000000), 1.f, 0);
	return false;
}

const core::dimension2d<u32>& CRdD3D12Driver::getCurrentRenderTargetSize() const
{
	return DrawingToBackBuffer ? getScreenSize() : CurrentTargetSize;
}

} // namespace video
} // namespace irr
