// Textures: 2-D, cube and volume images with mips and sample counts, their uploads,
// read-backs, clears and resolves.
#include "CVkKit.h"

#include <algorithm>
#include <cstring>

namespace rdkit
{
namespace
{
// Picks the view type from the texture's dimension: cube and volume textures get their own view
// types, and every other dimension is viewed as 2-D.
VkImageViewType viewTypeOf(const STextureDesc& desc)
{
	switch (desc.getDimension())
	{
	case TextureDimension::TextureCube: return VK_IMAGE_VIEW_TYPE_CUBE;
	case TextureDimension::Texture3D: return VK_IMAGE_VIEW_TYPE_3D;
	default: return VK_IMAGE_VIEW_TYPE_2D;
	}
}

// Gives the texture's debug name for error messages, or an empty string when it has none, so that
// the "%s" formats never receive a null pointer.
const char* nameOf(const ITexture* texture)
{
	const char* name = texture->getDesc().debugName;
	return name ? name : "";
}
} // namespace

// Copies the debug name into m_name and points m_desc.debugName at that copy, so the name stays
// valid after the caller's string is gone. It also grabs the device and counts itself in
// m_liveTextures; the destructor undoes both.
CVkTexture::CVkTexture(CVkDevice* device, const STextureDesc& desc)
	: m_device(device), m_desc(desc), m_name(desc.debugName ? desc.debugName : "")
{
	m_desc.debugName = m_name.c_str();
	m_device->grab();
	++m_device->m_liveTextures;
}

// Hands each cached extra view, then the main image, view and memory, to the device's deferRelease
// instead of destroying them here. The main handles are passed only when at least one of them
// exists, so a texture whose creation failed early passes nothing.
CVkTexture::~CVkTexture()
{
	for (const SExtraView& extra : m_extraViews)
	{
		SDeferredRelease view;
		view.view = extra.view;
		m_device->deferRelease(view);
	}
	SDeferredRelease release;
	release.image = m_image;
	release.view = m_view;
	release.memory = m_memory;
	if (m_image || m_view || m_memory)
		m_device->deferRelease(release);
	--m_device->m_liveTextures;
	m_device->drop();
}

// Formats unknown to getFormatInfo count as colour. Depth formats give the depth aspect, plus the
// stencil aspect when the format also has stencil.
VkImageAspectFlags CVkTexture::getAspect() const
{
	const SFormatInfo* info = getFormatInfo(m_desc.format);
	if (info && info->isDepth)
		return VK_IMAGE_ASPECT_DEPTH_BIT | (info->hasStencil ? VK_IMAGE_ASPECT_STENCIL_BIT : 0);
	return VK_IMAGE_ASPECT_COLOR_BIT;
}

// Subresources are numbered mip-first within each layer: subresource = layer * mipLevels + mip.
// With 4 mip levels, subresource 9 is mip 1 of layer 2.
VkImageSubresourceLayers CVkTexture::getLayers(uint32_t subresource) const
{
	VkImageSubresourceLayers layers = {};
	// Copies move one aspect: the depth of a depth-stencil texture.
	layers.aspectMask = (getAspect() & VK_IMAGE_ASPECT_DEPTH_BIT) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
	layers.mipLevel = subresource % m_desc.mipLevels;
	layers.baseArrayLayer = subresource / m_desc.mipLevels;
	layers.layerCount = 1;
	return layers;
}

// Each mip halves every axis and stops at 1. A 100x6 texture at mip 3 is 12x1, because 6 >> 3 is 0
// and is raised to 1.
VkExtent3D CVkTexture::getMipExtent(uint32_t mip) const
{
	return { std::max(1u, m_desc.width >> mip), std::max(1u, m_desc.height >> mip),
		std::max(1u, m_desc.getDepth() >> mip) };
}

namespace
{
//! 8-bit colour formats are made mutable so that they can be read through their sRGB form.
bool hasSrgbTwin(Format format)
{
	// These four formats are the only ones that get VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT in
	// createTexture, and so the only ones getSampledView will reinterpret.
	return format == Format::R8G8B8A8_UNORM || format == Format::B8G8R8A8_UNORM
		|| format == Format::R8G8B8A8_UNORM_SRGB || format == Format::B8G8R8A8_UNORM_SRGB;
}

// Maps both formats to their UNORM base and compares the bases. R8G8B8A8_UNORM_SRGB and
// R8G8B8A8_UNORM match, but B8G8R8A8_UNORM and R8G8B8A8_UNORM do not, and a format outside the
// four 8-bit ones never matches.
bool areSrgbTwins(Format a, Format b)
{
	auto base = [](Format f) {
		if (f == Format::R8G8B8A8_UNORM_SRGB)
			return Format::R8G8B8A8_UNORM;
		if (f == Format::B8G8R8A8_UNORM_SRGB)
			return Format::B8G8R8A8_UNORM;
		return f;
	};
	return hasSrgbTwin(a) && base(a) == base(b);
}
} // namespace

// Gives the main view when no other format is asked for. Otherwise it gives a view through the
// sRGB or UNORM twin of the texture's format, which is created once and then cached in
// m_extraViews. Any other format answers VK_NULL_HANDLE.
VkImageView CVkTexture::getSampledView(Format format)
{
	if (format == Format::UNKNOWN || format == m_desc.format)
		return m_view;
	if (!areSrgbTwins(format, m_desc.format))
		return VK_NULL_HANDLE;
	// The top bit separates format keys from getAttachmentView's keys, which are plain slice
	// numbers, so both kinds of view share one list.
	const uint32_t key = 0x80000000u | uint32_t(format);
	for (const SExtraView& extra : m_extraViews)
		if (extra.key == key)
			return extra.view;
	VkImageViewCreateInfo view = { VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO };
	view.image = m_image;
	view.viewType = viewTypeOf(m_desc);
	view.format = toVkFormat(format);
	// The view covers the colour aspect over all mips and layers, because only the colour formats
	// in hasSrgbTwin reach this point.
	view.subresourceRange = { VK_IMAGE_ASPECT_COLOR_BIT, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS };
	VkImageView created = VK_NULL_HANDLE;
	if (!m_device->check(vkCreateImageView(m_device->m_device, &view, nullptr, &created), "vkCreateImageView"))
		return VK_NULL_HANDLE;
	m_extraViews.push_back({ key, created });
	return created;
}

// Gives a cached 2-D view of mip 0 of one array slice, for use as a render target. A slice at or
// past getArraySize answers VK_NULL_HANDLE, and a failed creation is not cached.
VkImageView CVkTexture::getAttachmentView(uint32_t slice)
{
	if (slice >= m_desc.getArraySize())
		return VK_NULL_HANDLE;
	const uint32_t key = slice;
	for (const SExtraView& extra : m_extraViews)
		if (extra.key == key)
			return extra.view;
	VkImageViewCreateInfo view = { VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO };
	view.image = m_image;
	view.viewType = VK_IMAGE_VIEW_TYPE_2D;
	view.format = toVkFormat(m_desc.format);
	view.subresourceRange = { getAspect(), 0, 1, slice, 1 };
	VkImageView created = VK_NULL_HANDLE;
	if (!m_device->check(vkCreateImageView(m_device->m_device, &view, nullptr, &created), "vkCreateImageView"))
		return VK_NULL_HANDLE;
	m_extraViews.push_back({ key, created });
	return created;
}

ITexture* CVkDevice::createTexture(const STextureDesc& desc)
{
	const char* name = desc.debugName ? desc.debugName : "";
	const SFormatInfo* info = getFormatInfo(desc.format);
	if (!info)
	{
		error(__FILE__, __LINE__, "createTexture '%s': unknown format %u", name, unsigned(desc.format));
		return nullptr;
	}
	const TextureDimension dimension = desc.getDimension();
	// The mip limit is one plus the number of halvings of the largest axis before it reaches zero.
	// Depth counts only for volume textures, because for the other dimensions it is an array size.
	uint32_t largest = std::max(desc.width, desc.height);
	if (dimension == TextureDimension::Texture3D)
		largest = std::max(largest, desc.depthOrArraySize);
	uint32_t maxMips = 1;
	// For a largest axis of 100 the loop stops at maxMips = 7, covering the sizes 100, 50, 25, 12,
	// 6, 3 and 1.
	while ((largest >> maxMips) != 0)
		++maxMips;
	// Zero sizes, zero mips and too many mips are rejected, and so is a cube map that is not
	// square.
	if (desc.width == 0 || desc.height == 0 || desc.mipLevels == 0 || desc.mipLevels > maxMips
		|| (desc.isCubeMap && desc.width != desc.height))
	{
		error(__FILE__, __LINE__, "createTexture '%s': bad size %ux%ux%u with %u mip levels", name, desc.width,
			desc.height, desc.depthOrArraySize, desc.mipLevels);
		return nullptr;
	}

	VkImageCreateInfo image = { VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO };
	image.imageType = dimension == TextureDimension::Texture3D ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
	image.flags = (desc.isCubeMap ? VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT : 0)
		| (hasSrgbTwin(desc.format) ? VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT : 0);
	image.format = toVkFormat(desc.format);
	image.extent = { desc.width, desc.height, desc.getDepth() };
	image.mipLevels = desc.mipLevels;
	image.arrayLayers = desc.getArraySize();
	image.samples = VkSampleCountFlagBits(desc.sampleCount);
	image.tiling = VK_IMAGE_TILING_OPTIMAL;
	image.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
	if (desc.isRenderTarget)
		image.usage |= info->isDepth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
	if (desc.isUAV)
		image.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
	image.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
	image.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

	VkImageFormatProperties limits;
	// Zero and counts that are not powers of two are rejected before the driver is asked. The
	// query then checks both the sample count and the extent against the format, usage and flags
	// exactly as they will be created.
	const bool powerOfTwoSamples = desc.sampleCount != 0 && (desc.sampleCount & (desc.sampleCount - 1)) == 0;
	// Multisampled textures are further limited to a single mip of a plain 2-D texture.
	if (!powerOfTwoSamples
		|| vkGetPhysicalDeviceImageFormatProperties(m_physical, image.format, image.imageType, image.tiling,
			   image.usage, image.flags, &limits) != VK_SUCCESS
		|| !(limits.sampleCounts & desc.sampleCount) || image.extent.width > limits.maxExtent.width
		|| image.extent.height > limits.maxExtent.height || image.extent.depth > limits.maxExtent.depth
		|| (desc.sampleCount > 1 && (desc.mipLevels > 1 || dimension != TextureDimension::Texture2D)))
	{
		error(__FILE__, __LINE__, "createTexture '%s': %s %ux%ux%u, %u samples is not supported by the GPU", name,
			info->name, desc.width, desc.height, desc.depthOrArraySize, desc.sampleCount);
		return nullptr;
	}

	// From here on a failure drops the half-built texture. Its destructor then hands over
	// whichever of the image, memory and view were already created.
	CVkTexture* texture = new CVkTexture(this, desc);
	// The same new object id seeds both m_serial and m_stamp.
	texture->m_serial = texture->m_stamp = nextObjectId();
	bool ok = check(vkCreateImage(m_device, &image, nullptr, &texture->m_image), "createTexture: vkCreateImage");
	if (ok)
	{
		VkMemoryRequirements requirements;
		vkGetImageMemoryRequirements(m_device, texture->m_image, &requirements);
		// The memory is device-local and bound at offset 0. A failed allocation skips the bind
		// through the && chain.
		ok = allocateMemory(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, texture->m_memory)
			&& check(vkBindImageMemory(m_device, texture->m_image, texture->m_memory, 0), "createTexture: vkBindImageMemory");
	}
	if (ok)
	{
		VkImageViewCreateInfo view = { VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO };
		view.image = texture->m_image;
		view.viewType = viewTypeOf(desc);
		view.format = image.format;
		// Shaders sample the depth of a depth-stencil texture.
		view.subresourceRange.aspectMask = info->isDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
		// The view spans every mip and layer, starting from the zero base that the brace
		// initialiser left.
		view.subresourceRange.levelCount = VK_REMAINING_MIP_LEVELS;
		view.subresourceRange.layerCount = VK_REMAINING_ARRAY_LAYERS;
		ok = check(vkCreateImageView(m_device, &view, nullptr, &texture->m_view), "createTexture: vkCreateImageView");
	}
	if (!ok)
	{
		error(__FILE__, __LINE__, "createTexture '%s': creation failed", name);
		texture->drop();
		return nullptr;
	}
	setDebugName(VK_OBJECT_TYPE_IMAGE, uint64_t(texture->m_image), name);

	// From here on the image lives in the GENERAL layout.
	VkImageMemoryBarrier2 toGeneral = { VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2 };
	// The barrier is recorded into the current command buffer, not run at once. Every copy, clear
	// and resolve below leaves GENERAL and returns to it, so they all depend on this first
	// transition.
	toGeneral.srcStageMask = VK_PIPELINE_STAGE_2_NONE;
	toGeneral.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	toGeneral.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
	toGeneral.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
	toGeneral.newLayout = VK_IMAGE_LAYOUT_GENERAL;
	toGeneral.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	toGeneral.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	toGeneral.image = texture->m_image;
	toGeneral.subresourceRange = { texture->getAspect(), 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS };
	VkDependencyInfo dependency = { VK_STRUCTURE_TYPE_DEPENDENCY_INFO };
	dependency.imageMemoryBarrierCount = 1;
	dependency.pImageMemoryBarriers = &toGeneral;
	vkCmdPipelineBarrier2(commandBuffer(), &dependency);
	return texture;
}

namespace
{
//! Checks a subresource of a single-sample texture for a copy; reports and answers false.
bool checkCopy(CVkDevice& device, CVkTexture* texture, uint32_t subresource, const char* operation)
{
	// Number of subresources = mipLevels * arraySize. A 4-mip, 6-layer cube accepts 0 to 23.
	if (!texture)
	{
		device.error(__FILE__, __LINE__, "%s: no texture", operation);
		return false;
	}
	const STextureDesc& desc = texture->getDesc();
	if (subresource >= desc.mipLevels * desc.getArraySize())
	{
		device.error(__FILE__, __LINE__, "%s '%s': subresource %u out of range", operation, nameOf(texture), subresource);
		return false;
	}
	if (desc.sampleCount > 1)
	{
		device.error(__FILE__, __LINE__, "%s '%s': a multisampled texture must be resolved first", operation,
			nameOf(texture));
		return false;
	}
	return true;
}
} // namespace

// The caller's rows are copied, tightly packed, into an upload slice right away, so the data
// pointer is no longer needed after the call returns. The copy into the image is only recorded.
void CVkDevice::writeTexture(ITexture* itexture, uint32_t subresource, const void* data, size_t rowPitch,
	size_t depthPitch)
{
	CVkTexture* texture = static_cast<CVkTexture*>(itexture);
	if (!checkCopy(*this, texture, subresource, "writeTexture"))
		return;
	const STextureDesc& desc = texture->getDesc();
	// getFormatInfo is not checked for null here, because createTexture refused unknown formats.
	const uint32_t texelBytes = getFormatInfo(desc.format)->bytesPerTexel;
	const VkImageSubresourceLayers layers = texture->getLayers(subresource);
	const VkExtent3D extent = texture->getMipExtent(layers.mipLevel);
	// rowBytes is the packed size of one row at this mip. Mip 1 of a 20-wide, 4-byte format gives
	// 10 * 4 = 40 bytes, so any rowPitch of at least 40 is accepted.
	const size_t rowBytes = size_t(extent.width) * texelBytes;
	// depthPitch is checked only for volume mips deeper than 1. For every other texture it is
	// never read, because the z loop runs once with z = 0.
	if (!data || rowPitch < rowBytes || (extent.depth > 1 && depthPitch < rowPitch * extent.height))
	{
		error(__FILE__, __LINE__, "writeTexture '%s': no data or pitch %zu/%zu below the level's size", nameOf(texture),
			rowPitch, depthPitch);
		return;
	}
	SUploadSlice slice;
	// The slice is aligned to 16 texels' worth of bytes. The fingerprint and write stamp change
	// only once the allocation has succeeded.
	if (!m_upload->allocate(VkDeviceSize(rowBytes) * extent.height * extent.depth, VkDeviceSize(texelBytes) * 16, slice))
		return;
	spoilFingerprint();
	stampWrite(texture);
	const uint8_t* source = static_cast<const uint8_t*>(data);
	for (uint32_t z = 0; z < extent.depth; ++z)
		for (uint32_t y = 0; y < extent.height; ++y)
			std::memcpy(slice.mapped + (size_t(z) * extent.height + y) * rowBytes, source + z * depthPitch + y * rowPitch,
				rowBytes);

	// bufferRowLength and bufferImageHeight stay 0, which tells Vulkan the buffer rows are tightly
	// packed, as the copy loop above wrote them.
	VkBufferImageCopy region = {};
	region.bufferOffset = slice.offset;
	region.imageSubresource = layers;
	region.imageExtent = extent;
	const VkImageSubresourceRange range = { texture->getAspect(), layers.mipLevel, 1, layers.baseArrayLayer, 1 };
	transition(texture->m_image, range, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
	vkCmdCopyBufferToImage(commandBuffer(), slice.buffer, texture->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
		&region);
	transition(texture->m_image, range, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
}

// Unlike writeTexture, this method is synchronous. It records a copy into its own host-visible
// buffer, waits with flushAndWait, and only then copies out rows at rowPitch. On failure the
// caller's memory is left untouched.
bool CVkDevice::readTexture(ITexture* itexture, uint32_t subresource, void* memory, size_t rowPitch)
{
	CVkTexture* texture = static_cast<CVkTexture*>(itexture);
	if (!checkCopy(*this, texture, subresource, "readTexture"))
		return false;
	const STextureDesc& desc = texture->getDesc();
	const uint32_t texelBytes = getFormatInfo(desc.format)->bytesPerTexel;
	const VkImageSubresourceLayers layers = texture->getLayers(subresource);
	const VkExtent3D extent = texture->getMipExtent(layers.mipLevel);
	const size_t rowBytes = size_t(extent.width) * texelBytes;
	if (!memory || rowPitch < rowBytes)
	{
		error(__FILE__, __LINE__, "readTexture '%s': no memory or row pitch %zu below %zu", nameOf(texture), rowPitch,
			rowBytes);
		return false;
	}
	const VkDeviceSize size = VkDeviceSize(rowBytes) * extent.height * extent.depth;
	VkBuffer staging = VK_NULL_HANDLE;
	VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
	void* mapped = nullptr;
	if (!createHostBuffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, staging, stagingMemory, &mapped))
		return false;

	VkBufferImageCopy region = {};
	region.imageSubresource = layers;
	region.imageExtent = extent;
	const VkImageSubresourceRange range = { texture->getAspect(), layers.mipLevel, 1, layers.baseArrayLayer, 1 };
	transition(texture->m_image, range, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
	vkCmdCopyImageToBuffer(commandBuffer(), texture->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging, 1, &region);
	transition(texture->m_image, range, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
	const bool done = flushAndWait();
	if (done)
	{
		const uint8_t* source = static_cast<const uint8_t*>(mapped);
		uint8_t* target = static_cast<uint8_t*>(memory);
		// Volume slices follow one another at rowPitch with no separate depth pitch. A 4x4x2 mip
		// writes 8 rows.
		for (uint32_t row = 0; row < extent.height * extent.depth; ++row)
			std::memcpy(target + row * rowPitch, source + row * rowBytes, rowBytes);
	}
	// The staging buffer is destroyed whether or not the wait succeeded.
	vkDestroyBuffer(m_device, staging, nullptr);
	vkFreeMemory(m_device, stagingMemory, nullptr);
	return done;
}

namespace
{
// Builds a one-mip, one-layer range for the subresource, with the aspect chosen by the caller
// rather than the one getLayers picks.
VkImageSubresourceRange rangeOf(CVkTexture* texture, uint32_t subresource, VkImageAspectFlags aspect)
{
	const VkImageSubresourceLayers layers = texture->getLayers(subresource);
	return { aspect, layers.mipLevel, 1, layers.baseArrayLayer, 1 };
}
} // namespace

void CVkDevice::clearColor(ITexture* itexture, uint32_t subresource, const float colour[4])
{
	CVkTexture* texture = static_cast<CVkTexture*>(itexture);
	if (!texture || subresource >= texture->getDesc().mipLevels * texture->getDesc().getArraySize())
	{
		error(__FILE__, __LINE__, "clearColor: no texture or subresource %u out of range", subresource);
		return;
	}
	const SFormatInfo* info = getFormatInfo(texture->getDesc().format);
	// On depth formats colour[0] is taken as the depth and colour[1], truncated to 8 bits, as the
	// stencil.
	if (info->isDepth)
	{
		clearDepthStencil(texture, subresource, true, colour[0], info->hasStencil, uint8_t(colour[1]));
		return;
	}
	VkClearColorValue value;
	for (int i = 0; i < 4; ++i)
	{
		// Integer formats take each channel as an unsigned value: negatives become 0 and fractions
		// are truncated, so 3.7 clears to 3.
		if (info->isInteger)
			value.uint32[i] = colour[i] <= 0.0f ? 0u : uint32_t(colour[i]);
		else
			value.float32[i] = colour[i];
	}
	// The clear is passed to recordWrite as tag 1, with the subresource and the four raw channel
	// words. If recordWrite answers false, nothing is stamped or cleared.
	const uint32_t clear[5] = { subresource, value.uint32[0], value.uint32[1], value.uint32[2], value.uint32[3] };
	if (!recordWrite(texture, 1, clear, sizeof(clear)))
		return;
	stampWrite(texture);
	const VkImageSubresourceRange range = rangeOf(texture, subresource, VK_IMAGE_ASPECT_COLOR_BIT);
	transition(texture->m_image, range, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
	vkCmdClearColorImage(commandBuffer(), texture->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
	transition(texture->m_image, range, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
}

void CVkDevice::clearDepthStencil(ITexture* itexture, uint32_t subresource, bool clearDepth, float depth,
	bool clearStencil, uint8_t stencil)
{
	CVkTexture* texture = static_cast<CVkTexture*>(itexture);
	const SFormatInfo* info = texture ? getFormatInfo(texture->getDesc().format) : nullptr;
	if (!info || !info->isDepth || subresource >= texture->getDesc().mipLevels * texture->getDesc().getArraySize())
	{
		error(__FILE__, __LINE__, "clearDepthStencil: no depth texture or subresource %u out of range", subresource);
		return;
	}
	// A stencil request on a format without stencil is dropped. If neither aspect is left, the
	// call does nothing and reports no error.
	VkImageAspectFlags aspect = (clearDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : 0)
		| (clearStencil && info->hasStencil ? VK_IMAGE_ASPECT_STENCIL_BIT : 0);
	if (!aspect)
		return;
	VkClearDepthStencilValue value = { depth, stencil };
	// The aspect bits sit in the low byte, the stencil in bits 8-15, and the float's bit pattern
	// in the third word. Depth plus stencil (6) with stencil 0x7F packs as 0x7F06.
	uint32_t clear[3] = { subresource, uint32_t(aspect) | uint32_t(stencil) << 8, 0 };
	std::memcpy(&clear[2], &depth, sizeof(depth));
	if (!recordWrite(texture, 2, clear, sizeof(clear)))
		return;
	stampWrite(texture);
	const VkImageSubresourceRange range = rangeOf(texture, subresource, aspect);
	// Layout transitions of a depth-stencil image cover both aspects.
	const VkImageSubresourceRange whole = { texture->getAspect(), range.baseMipLevel, 1, range.baseArrayLayer, 1 };
	transition(texture->m_image, whole, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
	vkCmdClearDepthStencilImage(commandBuffer(), texture->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1,
		&range);
	transition(texture->m_image, whole, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
}

// Clears each subresource in turn through clearColor. Each one is recorded and stamped separately,
// and depth textures are routed to clearDepthStencil.
void CVkDevice::clearTextureFloat(ITexture* texture, const float colour[4])
{
	if (!texture)
	{
		error(__FILE__, __LINE__, "clearTextureFloat: no texture");
		return;
	}
	const STextureDesc& desc = texture->getDesc();
	for (uint32_t subresource = 0; subresource < desc.mipLevels * desc.getArraySize(); ++subresource)
		clearColor(texture, subresource, colour);
}

void CVkDevice::clearTextureUInt(ITexture* texture, uint32_t value)
{
	if (!texture)
	{
		error(__FILE__, __LINE__, "clearTextureUInt: no texture");
		return;
	}
	const STextureDesc& desc = texture->getDesc();
	// Non-integer formats unpack the value as 8-bit channels. 0x80FF0000 becomes red 1.0, green 0,
	// blue 0 and alpha 128/255, about 0.502.
	if (!getFormatInfo(desc.format)->isInteger)
	{
		// A packed colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
		const float colour[4] = { float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
			float(value & 0xFF) / 255.0f, float(value >> 24) / 255.0f };
		clearTextureFloat(texture, colour);
		return;
	}
	// Integer channels take the value exactly, beyond what a float carries.
	VkClearColorValue exact;
	// Every channel receives the same 32-bit value.
	exact.uint32[0] = exact.uint32[1] = exact.uint32[2] = exact.uint32[3] = value;
	CVkTexture* vkTexture = static_cast<CVkTexture*>(texture);
	// Recorded as tag 3 with just the value. Unlike the float path, a single clear covers all mips
	// and layers.
	if (!recordWrite(vkTexture, 3, &value, sizeof(value)))
		return;
	stampWrite(vkTexture);
	const VkImageSubresourceRange range = { VK_IMAGE_ASPECT_COLOR_BIT, 0, desc.mipLevels, 0, desc.getArraySize() };
	transition(vkTexture->m_image, range, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
	vkCmdClearColorImage(commandBuffer(), vkTexture->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &exact, 1, &range);
	transition(vkTexture->m_image, range, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
}

// The destination must be a single-sample texture and the source multisampled. Both must share one
// colour format, and format must equal it; UNKNOWN stands for the destination's format.
void CVkDevice::resolveTexture(ITexture* idest, uint32_t destSubresource, ITexture* isrc, uint32_t srcSubresource,
	Format format)
{
	CVkTexture* dest = static_cast<CVkTexture*>(idest);
	CVkTexture* src = static_cast<CVkTexture*>(isrc);
	if (!dest || !src)
	{
		error(__FILE__, __LINE__, "resolveTexture: no texture");
		return;
	}
	const STextureDesc& d = dest->getDesc();
	const STextureDesc& s = src->getDesc();
	if (format == Format::UNKNOWN)
		format = d.format;
	if (d.sampleCount != 1 || s.sampleCount < 2 || d.format != s.format || format != d.format
		|| getFormatInfo(d.format)->isDepth || destSubresource >= d.mipLevels * d.getArraySize()
		|| srcSubresource >= s.mipLevels * s.getArraySize())
	{
		error(__FILE__, __LINE__, "resolveTexture '%s' <- '%s': needs a multisampled colour source and a "
			"single-sample destination of one format", nameOf(dest), nameOf(src));
		return;
	}
	spoilFingerprint();
	stampWrite(dest);
	VkImageResolve region = {};
	region.srcSubresource = src->getLayers(srcSubresource);
	region.dstSubresource = dest->getLayers(destSubresource);
	const VkExtent3D se = src->getMipExtent(region.srcSubresource.mipLevel);
	const VkExtent3D de = dest->getMipExtent(region.dstSubresource.mipLevel);
	// The resolved area is the overlap of the two mips. An 800x600 source into mip 1 of a
	// 1024x1024 destination resolves 512x512, and depth is always 1.
	region.extent = { std::min(se.width, de.width), std::min(se.height, de.height), 1 };
	const VkImageSubresourceRange srcRange = { VK_IMAGE_ASPECT_COLOR_BIT, region.srcSubresource.mipLevel, 1,
		region.srcSubresource.baseArrayLayer, 1 };
	const VkImageSubresourceRange destRange = { VK_IMAGE_ASPECT_COLOR_BIT, region.dstSubresource.mipLevel, 1,
		region.dstSubresource.baseArrayLayer, 1 };
	// Both images leave GENERAL only for their one subresource and return to it after the resolve.
	transition(src->m_image, srcRange, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
	transition(dest->m_image, destRange, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
	vkCmdResolveImage(commandBuffer(), src->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dest->m_image,
		VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
	transition(src->m_image, srcRange, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
	transition(dest->m_image, destRange, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
}

} // namespace rdkit
