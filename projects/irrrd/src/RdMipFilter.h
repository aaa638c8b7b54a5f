// The CPU side of mip chains: the level count and the 2 x 2 box filters for the formats that
// textures are commonly made of.
#ifndef RD_RD_MIP_FILTER_H_INCLUDED
#define RD_RD_MIP_FILTER_H_INCLUDED

#include <SColor.h>
#include <irrTypes.h>

namespace irr
{
namespace video
{

//! Levels of a full chain down to 1 x 1: floor(log2(max(width, height))) + 1, in integers so
//! that large powers of two are not one level short. 0 for an empty size.
u32 rdMipLevelCount(u32 width, u32 height);

//! True when rdDownsampleBox has a filter for the format.
bool rdHasBoxFilter(ECOLOR_FORMAT format);

//! Makes the next level (max(1, width / 2) x max(1, height / 2)) of a level: every pixel is
//! the truncated average of the 2 x 2 block at twice its coordinates (1 x 2, 2 x 1 or one
//! pixel along a dimension of 1); a leftover odd row or column is not sampled.
//! False, and nothing written, for a format without a box filter.
bool rdDownsampleBox(ECOLOR_FORMAT format, const void* source, u32 width, u32 height, u32 sourcePitch,
	void* destination, u32 destinationPitch);

//! Widens a half to a float, exactly. Averages go back with the engine's ryFloatToHalf, so
//! the driver's levels and the engine's own half images narrow the same way.
f32 rdHalfToFloat(u16 half);

} // namespace video
} // namespace irr

#endif
