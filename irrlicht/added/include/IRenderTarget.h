// Render-target objects of the engine library: a set of colour textures, an optional
// depth-stencil texture and, for cube textures, the face each colour texture is drawn to.

#ifndef __I_RENDER_TARGET_H_INCLUDED__
#define __I_RENDER_TARGET_H_INCLUDED__

#include "IReferenceCounted.h"
#include "EDriverTypes.h"
#include "irrArray.h"

namespace irr
{
namespace video
{
	class ITexture;

	//! Faces of a cube texture, in the order the graphics APIs store them.
	enum E_CUBE_SURFACE
	{
		ECS_POSX = 0,
		ECS_NEGX,
		ECS_POSY,
		ECS_NEGY,
		ECS_POSZ,
		ECS_NEGZ
	};

	//! Interface of a render target: what a driver draws into when it is set with IVideoDriver::setRenderTargetEx.
	/** Render targets are made by IVideoDriver::addRenderTarget and belong to the driver
	that made them. The textures are not grabbed: they must outlive their use in the target. */
	class IRenderTarget : public virtual IReferenceCounted
	{
	public:

		//! constructor
		IRenderTarget() : DepthStencil(0), DriverType(EDT_NULL)
		{
		}

		//! Returns the colour textures of this target.
		const core::array<ITexture*>& getTexture() const
		{
			return Texture;
		}

		//! Returns the depth-stencil texture of this target, or 0.
		ITexture* getDepthStencil() const
		{
			return DepthStencil;
		}

		//! Returns the cube faces the colour textures are drawn to (a copy).
		/** Entry i belongs to colour texture i and only matters when that texture is a cube texture. */
		virtual core::array<E_CUBE_SURFACE> getCubeSurfaces() const
		{
			return CubeSurfaces;
		}

		//! Sets the colour textures, the depth-stencil texture and the cube faces of this target.
		/** \param texture Colour textures; drivers use at most eight of them.
		\param depthStencil Depth-stencil texture, or 0 for none.
		\param cubeSurfaces Face for each colour texture that is a cube texture. */
		virtual void setTexture(const core::array<ITexture*>& texture, ITexture* depthStencil,
			const core::array<E_CUBE_SURFACE>& cubeSurfaces = core::array<E_CUBE_SURFACE>()) = 0;

		//! Sets one colour texture (none when 0) and the depth-stencil texture.
		void setTexture(ITexture* texture, ITexture* depthStencil)
		{
			core::array<ITexture*> textures;
			if (texture)
				textures.push_back(texture);
			setTexture(textures, depthStencil);
		}

		//! Sets one colour texture (none when 0), the depth-stencil texture and the cube face to draw to.
		void setTexture(ITexture* texture, ITexture* depthStencil, E_CUBE_SURFACE cubeSurface)
		{
			core::array<ITexture*> textures;
			core::array<E_CUBE_SURFACE> cubeSurfaces;
			if (texture)
			{
				textures.push_back(texture);
				cubeSurfaces.push_back(cubeSurface);
			}
			setTexture(textures, depthStencil, cubeSurfaces);
		}

		//! Returns the type of the driver that made this target.
		E_DRIVER_TYPE getDriverType() const
		{
			return DriverType;
		}

	protected:

		//! Colour textures (not grabbed).
		core::array<ITexture*> Texture;

		//! Depth-stencil texture (not grabbed), may be 0.
		ITexture* DepthStencil;

		//! Cube face per colour texture.
		core::array<E_CUBE_SURFACE> CubeSurfaces;

		//! Type of the driver that made this target.
		E_DRIVER_TYPE DriverType;
	};

} // end namespace video
} // end namespace irr

#endif
