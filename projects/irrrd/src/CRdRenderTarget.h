// A render target of the driver: up to eight colour textures (cube textures with a face each)
// and a depth-stencil texture, none of them grabbed.
#ifndef RD_C_RD_RENDER_TARGET_H_INCLUDED
#define RD_C_RD_RENDER_TARGET_H_INCLUDED

#include <IRenderTarget.h>
#include <ITexture.h>

namespace irr
{
namespace video
{

class CRdRenderTarget : public IRenderTarget
{
public:
	CRdRenderTarget() { DriverType = EDT_NULL; }

	void setTexture(const core::array<ITexture*>& textures, ITexture* depthStencil,
		const core::array<E_CUBE_SURFACE>& cubeSurfaces = core::array<E_CUBE_SURFACE>()) override
	{
		if (&textures != &Texture)
			Texture = textures;
		DepthStencil = depthStencil;
		CubeSurfaces = cubeSurfaces;
	}
	using IRenderTarget::setTexture;

	core::array<E_CUBE_SURFACE> getCubeSurfaces() const override { return CubeSurfaces; }
};

} // namespace video
} // namespace irr

#endif
