// The kit's format table: one row per format code, with its Vulkan format beside it.
#include "CVkKit.h"

namespace rdkit
{
namespace
{
// Pairs the public facts of a format with its Vulkan format, so one lookup serves both
// getFormatInfo and toVkFormat.
struct SFormatRow
{
	SFormatInfo info;
	VkFormat vkFormat;
};

// There is no row for UNKNOWN, so that code finds nothing. Each code should appear once, because
// the lookup returns the first row that matches.
const SFormatRow FormatRows[] = {
	{ { Format::R8_UINT, "R8_UINT", 1, false, false, true }, VK_FORMAT_R8_UINT },
	{ { Format::R8_UNORM, "R8_UNORM", 1, false, false, false }, VK_FORMAT_R8_UNORM },
	{ { Format::R8G8_UNORM, "R8G8_UNORM", 2, false, false, false }, VK_FORMAT_R8G8_UNORM },
	{ { Format::R16_UINT, "R16_UINT", 2, false, false, true }, VK_FORMAT_R16_UINT },
	{ { Format::R16_UNORM, "R16_UNORM", 2, false, false, false }, VK_FORMAT_R16_UNORM },
	{ { Format::R16_FLOAT, "R16_FLOAT", 2, false, false, false }, VK_FORMAT_R16_SFLOAT },
	{ { Format::R8G8B8A8_UNORM, "R8G8B8A8_UNORM", 4, false, false, false }, VK_FORMAT_R8G8B8A8_UNORM },
	{ { Format::B8G8R8A8_UNORM, "B8G8R8A8_UNORM", 4, false, false, false }, VK_FORMAT_B8G8R8A8_UNORM },
	{ { Format::R8G8B8A8_UNORM_SRGB, "R8G8B8A8_UNORM_SRGB", 4, false, false, false }, VK_FORMAT_R8G8B8A8_SRGB },
	{ { Format::B8G8R8A8_UNORM_SRGB, "B8G8R8A8_UNORM_SRGB", 4, false, false, false }, VK_FORMAT_B8G8R8A8_SRGB },
	{ { Format::R16G16_UINT, "R16G16_UINT", 4, false, false, true }, VK_FORMAT_R16G16_UINT },
	{ { Format::R16G16_FLOAT, "R16G16_FLOAT", 4, false, false, false }, VK_FORMAT_R16G16_SFLOAT },
	{ { Format::R32_UINT, "R32_UINT", 4, false, false, true }, VK_FORMAT_R32_UINT },
	{ { Format::R32_FLOAT, "R32_FLOAT", 4, false, false, false }, VK_FORMAT_R32_SFLOAT },
	{ { Format::R16G16B16A16_FLOAT, "R16G16B16A16_FLOAT", 8, false, false, false }, VK_FORMAT_R16G16B16A16_SFLOAT },
	{ { Format::R32G32_FLOAT, "R32G32_FLOAT", 8, false, false, false }, VK_FORMAT_R32G32_SFLOAT },
	{ { Format::R32G32B32_FLOAT, "R32G32B32_FLOAT", 12, false, false, false }, VK_FORMAT_R32G32B32_SFLOAT },
	{ { Format::R32G32B32A32_FLOAT, "R32G32B32A32_FLOAT", 16, false, false, false }, VK_FORMAT_R32G32B32A32_SFLOAT },
	{ { Format::D16_UNORM, "D16_UNORM", 2, true, false, false }, VK_FORMAT_D16_UNORM },
	// The depth aspect of D24S8 copies as 32 bits per texel (24 bits of depth, 8 unused).
	{ { Format::D24_UNORM_S8_UINT, "D24_UNORM_S8_UINT", 4, true, true, false }, VK_FORMAT_D24_UNORM_S8_UINT },
	{ { Format::D32_FLOAT, "D32_FLOAT", 4, true, false, false }, VK_FORMAT_D32_SFLOAT },
};

// A linear scan over the rows. It returns null for UNKNOWN and for codes that lie between the
// listed ones, such as 3.
const SFormatRow* findRow(Format format)
{
	for (const SFormatRow& row : FormatRows)
		if (row.info.format == format)
			return &row;
	return nullptr;
}
} // namespace

const SFormatInfo* getFormatInfo(Format format)
{
	const SFormatRow* row = findRow(format);
	return row ? &row->info : nullptr;
}

// Any code without a row maps to VK_FORMAT_UNDEFINED.
VkFormat toVkFormat(Format format)
{
	const SFormatRow* row = findRow(format);
	return row ? row->vkFormat : VK_FORMAT_UNDEFINED;
}

// The cube flag wins over the depth. depthOrArraySize 6 with isCubeMap set gives a cube, and
// without it gives a volume six deep. Values 0 and 1 both give 2-D.
TextureDimension STextureDesc::getDimension() const
{
	if (isCubeMap)
		return TextureDimension::TextureCube;
	return depthOrArraySize >= 2 ? TextureDimension::Texture3D : TextureDimension::Texture2D;
}

// Only a cube has layers, and it always has six. depthOrArraySize is not read here, so a non-cube
// description with 4 there is a volume, not an array.
uint32_t STextureDesc::getArraySize() const
{
	return isCubeMap ? 6 : 1;
}

// A volume returns its depthOrArraySize. Every other texture returns 1, so a cube with 6 layers
// has depth 1.
uint32_t STextureDesc::getDepth() const
{
	return getDimension() == TextureDimension::Texture3D ? depthOrArraySize : 1;
}

} // namespace rdkit
