// Texture types of the engine library. Kept in a header of its own so that image loaders
// can report the type of texture a file describes without depending on ITexture.

#ifndef __E_TEXTURE_TYPE_H_INCLUDED__
#define __E_TEXTURE_TYPE_H_INCLUDED__

namespace irr
{
namespace video
{

//! The shape of a texture.
enum E_TEXTURE_TYPE
{
	//! A plain 2-D texture.
	ETT_2D = 0,

	//! A cube texture of six square faces.
	ETT_CUBEMAP = 1,

	//! A volume (3-D) texture: slices of one size stacked in depth.
	ETT_3D = 2,

	//! A texture that stands for another one (the engine's forwarding texture).
	ETT_INDIRECT = 3
};

} // end namespace video
} // end namespace irr

#endif
