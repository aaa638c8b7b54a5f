// Draws: dynamic rendering opened for the draw's framebuffer, the cached pipeline, one
// descriptor set per stage (vertex 0, geometry 1, pixel 2; binding = class base + register),
// and Direct3D's viewport, scissor and vertex numbering.
#include "CVkDescriptors.h"
#include "CVkPipelineCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rdkit
{
namespace
{
//! Unbound constant buffers read this many zero bytes (the largest Direct3D constant buffer).
const uint32_t ZeroBufferSize = 65536;

// Multisampling must agree both ways, and the texture's dimension must map to exactly the declared
// view type. Array view types never match here, so a texture bound where the shader declares an
// array reads zero.
bool matchesDeclaration(const STextureDesc& desc, const SShaderBinding& binding)
{
	if ((desc.sampleCount > 1) != binding.multisampled)
		return false;
	switch (desc.getDimension())
	{
	case TextureDimension::Texture2D: return binding.viewType == VK_IMAGE_VIEW_TYPE_2D;
	case TextureDimension::TextureCube: return binding.viewType == VK_IMAGE_VIEW_TYPE_CUBE;
	case TextureDimension::Texture3D: return binding.viewType == VK_IMAGE_VIEW_TYPE_3D;
	}
	return false;
}

const char* viewTypeName(VkImageViewType type)
{
	switch (type)
	{
	case VK_IMAGE_VIEW_TYPE_1D: return "1-D";
	case VK_IMAGE_VIEW_TYPE_2D: return "2-D";
	case VK_IMAGE_VIEW_TYPE_3D: return "3-D";
	case VK_IMAGE_VIEW_TYPE_CUBE: return "cube";
	case VK_IMAGE_VIEW_TYPE_1D_ARRAY: return "1-D array";
	case VK_IMAGE_VIEW_TYPE_2D_ARRAY: return "2-D array";
	case VK_IMAGE_VIEW_TYPE_CUBE_ARRAY: return "cube array";
	default: return "other";
	}
}

//! What the zero texture standing in for an unbound texture of the binding is kept by: its view
//! type, multisampled ones apart.
VkImageViewType nullImageKey(const SShaderBinding& binding)
{
	// A bit above every view-type value is set for multisampled bindings. This keeps a
	// multisampled 2-D zero texture apart from a single-sampled one.
	return binding.multisampled ? VkImageViewType(0x100 | binding.viewType) : binding.viewType;
}

const char* dimensionName(const STextureDesc& desc)
{
	// Multisampling is checked first, since a multisampled texture is 2-D whatever getDimension
	// would say.
	if (desc.sampleCount > 1)
		return "multisampled 2-D";
	switch (desc.getDimension())
	{
	case TextureDimension::TextureCube: return "cube";
	case TextureDimension::Texture3D: return "3-D";
	default: return "2-D";
	}
}
} // namespace

void CVkDevice::endRendering()
{
	// Ending only when a pass is open lets callers end rendering without checking first.
	if (m_rendering.open)
	{
		vkCmdEndRendering(m_recording);
		m_rendering.open = false;
	}
}

void CVkDevice::forgetPipelinesOf(uint64_t objectId)
{
	// Before the first draw there is no pipeline cache, so there are no pipelines to forget.
	if (m_pipelines)
		m_pipelines->forget(objectId);
}

VkFormatFeatureFlags CVkDevice::formatFeatures(VkFormat format)
{
	// Optimal-tiling features are cached per format with a linear search, so the physical device
	// is queried once for each format seen.
	for (const auto& known : m_formatFeatures)
		if (known.first == format)
			return known.second;
	VkFormatProperties properties = {};
	vkGetPhysicalDeviceFormatProperties(m_physical, format, &properties);
	m_formatFeatures.push_back({ format, properties.optimalTilingFeatures });
	return properties.optimalTilingFeatures;
}

bool CVkDevice::canFilterLinear(VkFormat format)
{
	return (formatFeatures(format) & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) != 0;
}

void CVkDevice::releaseDrawResources()
{
	// The cache and the allocator go first, then the default samplers, the zero textures and the
	// zero buffer, each destroyed at once through destroyNow rather than queued.
	delete m_pipelines;
	m_pipelines = nullptr;
	delete m_descriptors;
	m_descriptors = nullptr;
	SDeferredRelease samplers;
	samplers.sampler = m_defaultSampler;
	destroyNow(samplers);
	samplers.sampler = m_defaultPointSampler;
	destroyNow(samplers);
	m_defaultSampler = m_defaultPointSampler = VK_NULL_HANDLE;
	for (SNullImage& image : m_nullImages)
	{
		SDeferredRelease entry;
		entry.view = image.view;
		entry.image = image.image;
		entry.memory = image.memory;
		destroyNow(entry);
	}
	m_nullImages.clear();
	SDeferredRelease zero;
	zero.buffer = m_zeroBuffer;
	zero.memory = m_zeroMemory;
	destroyNow(zero);
	m_zeroBuffer = VK_NULL_HANDLE;
	m_zeroMemory = VK_NULL_HANDLE;
}

bool CVkDevice::prepareDrawResources()
{
	// m_pipelines is made last in this method, so its presence means every resource below already
	// exists.
	if (m_pipelines)
		return true;
	// Made once, outside any rendering: the zero constant buffer is cleared by a transfer.
	VkBufferCreateInfo info = { VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO };
	info.size = ZeroBufferSize;
	info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
	info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
	if (!check(vkCreateBuffer(m_device, &info, nullptr, &m_zeroBuffer), "draw: vkCreateBuffer"))
		return false;
	VkMemoryRequirements requirements;
	vkGetBufferMemoryRequirements(m_device, m_zeroBuffer, &requirements);
	if (!allocateMemory(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, m_zeroMemory)
		|| !check(vkBindBufferMemory(m_device, m_zeroBuffer, m_zeroMemory, 0), "draw: vkBindBufferMemory"))
		return false;
	// The fill is recorded on the current command buffer. The barrier after it orders the fill
	// before any draw reads the buffer.
	vkCmdFillBuffer(commandBuffer(), m_zeroBuffer, 0, ZeroBufferSize, 0);
	barrier();

	// Unbound samplers sample as Direct3D 11's default state: linear, clamped.
	VkSamplerCreateInfo sampler = { VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO };
	// The linear sampler and the point sampler differ only in filter and mip mode. maxLod is
	// unclamped so every mip level can be reached.
	sampler.magFilter = sampler.minFilter = VK_FILTER_LINEAR;
	sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
	sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
	sampler.maxLod = VK_LOD_CLAMP_NONE;
	sampler.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
	if (!check(vkCreateSampler(m_device, &sampler, nullptr, &m_defaultSampler), "draw: vkCreateSampler"))
		return false;
	sampler.magFilter = sampler.minFilter = VK_FILTER_NEAREST;
	sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
	if (!check(vkCreateSampler(m_device, &sampler, nullptr, &m_defaultPointSampler), "draw: vkCreateSampler"))
		return false;

	m_descriptors = new CDescriptorAllocator(*this);
	m_pipelines = new CPipelineCache(*this);
	return true;
}

VkImageView CVkDevice::nullImageView(VkImageViewType type)
{
	// With null descriptors, a null view is what the descriptor gets, and the GPU reads zero
	// through it.
	if (m_nullDescriptor)
		return VK_NULL_HANDLE;
	// The argument is a key made by nullImageKey. A key with no zero texture yet yields a null
	// view.
	for (const SNullImage& image : m_nullImages)
		if (image.type == type)
			return image.view;
	return VK_NULL_HANDLE;
}

bool CVkDevice::prepareNullImages(const CVkShader& shader)
{
	// With null descriptors, no zero textures are made at all.
	if (m_nullDescriptor)
		return true;
	// Without null descriptors, unbound textures read a zero texture of the declared type.
	for (const SShaderBinding& binding : shader.m_bindings)
	{
		if (binding.type != VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE && binding.type != VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
			continue;
		const VkImageViewType type = binding.viewType;
		bool known = false;
		// One zero texture is made per key, shared by every shader and binding that declares that
		// type.
		for (const SNullImage& image : m_nullImages)
			known = known || image.type == nullImageKey(binding);
		if (known)
			continue;
		SNullImage null;
		null.type = nullImageKey(binding);
		VkImageCreateInfo info = { VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO };
		// 3-D views get a 3-D image, 1-D and 1-D array views a 1-D image, and all others a 2-D
		// image. Cube and cube-array views need six layers and the cube-compatible flag.
		info.imageType = type == VK_IMAGE_VIEW_TYPE_3D ? VK_IMAGE_TYPE_3D
			: (type == VK_IMAGE_VIEW_TYPE_1D || type == VK_IMAGE_VIEW_TYPE_1D_ARRAY) ? VK_IMAGE_TYPE_1D : VK_IMAGE_TYPE_2D;
		const bool cube = type == VK_IMAGE_VIEW_TYPE_CUBE || type == VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
		info.flags = cube ? VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT : 0;
		info.format = VK_FORMAT_R8G8B8A8_UNORM;
		info.extent = { 1, 1, 1 };
		info.mipLevels = 1;
		info.arrayLayers = cube ? 6 : 1;
		info.samples = binding.multisampled ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
		info.tiling = VK_IMAGE_TILING_OPTIMAL;
		info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT
			| (binding.multisampled ? VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT : 0);
		info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
		VkMemoryRequirements requirements;
		bool ok = check(vkCreateImage(m_device, &info, nullptr, &null.image), "draw: vkCreateImage");
		if (ok)
		{
			vkGetImageMemoryRequirements(m_device, null.image, &requirements);
			ok = allocateMemory(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, null.memory)
				&& check(vkBindImageMemory(m_device, null.image, null.memory, 0), "draw: vkBindImageMemory");
		}
		VkImageViewCreateInfo view = { VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO };
		view.image = null.image;
		view.viewType = type;
		view.format = info.format;
		view.subresourceRange = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, info.arrayLayers };
		ok = ok && check(vkCreateImageView(m_device, &view, nullptr, &null.view), "draw: vkCreateImageView");
		if (ok)
		{
			// The 1×1 texel is cleared to zero and left in GENERAL, the layout the descriptors of
			// bindStage name for every image.
			const VkImageSubresourceRange range = view.subresourceRange;
			transition(null.image, range, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
			const VkClearColorValue zero = {};
			vkCmdClearColorImage(commandBuffer(), null.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
			transition(null.image, range, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
		}
		// The entry is kept even on failure, so releaseDrawResources frees whatever handles were
		// made.
		m_nullImages.push_back(null);
		if (!ok)
		{
			error(__FILE__, __LINE__, "draw: no zero texture of type %s for unbound textures", viewTypeName(type));
			return false;
		}
	}
	return true;
}

namespace
{
//! The serials of a framebuffer's targets, colour targets first, depth last (0 for none).
void serialsOf(const SFramebufferDesc& framebuffer, uint64_t serials[9])
{
	// Slots past colorCount, and empty slots, get serial 0. With 3 colour targets and no depth,
	// serials[3..8] are all 0.
	for (uint32_t i = 0; i < 8; ++i)
		serials[i] = i < framebuffer.colorCount && framebuffer.colorTargets[i]
			? static_cast<const CVkTexture*>(framebuffer.colorTargets[i])->m_serial : 0;
	serials[8] = framebuffer.depthTarget ? static_cast<const CVkTexture*>(framebuffer.depthTarget)->m_serial : 0;
}

bool sameTargets(const SFramebufferDesc& a, const SFramebufferDesc& b)
{
	// More than 8 colour targets never compares equal, so beginRendering goes on to report the
	// error.
	if (a.colorCount != b.colorCount || a.depthTarget != b.depthTarget || a.colorCount > 8)
		return false;
	for (uint32_t i = 0; i < a.colorCount; ++i)
		if (a.colorTargets[i] != b.colorTargets[i] || a.colorSlices[i] != b.colorSlices[i])
			return false;
	return true;
}
} // namespace

bool CVkDevice::beginRendering(const SFramebufferDesc& framebuffer)
{
	// Most draws go on into the targets of the one before.
	if (m_rendering.open && sameTargets(framebuffer, m_rendering.framebuffer))
	{
		uint64_t serials[9];
		serialsOf(framebuffer, serials);
		if (std::equal(serials, serials + 9, m_rendering.serials))
			return true;
	}
	SRenderingState next;
	next.framebuffer = framebuffer;
	serialsOf(framebuffer, next.serials);
	next.colorCount = framebuffer.colorCount;
	if (framebuffer.colorCount > 8)
	{
		error(__FILE__, __LINE__, "draw: %u colour targets, at most 8", framebuffer.colorCount);
		return false;
	}
	uint32_t samples = 0;
	bool haveTarget = false;
	// The render area is the smallest width and height over all targets. For example, a 1024×768
	// colour target with an 800×600 depth target gives 800×600. The first target fixes the sample
	// count that every later target must match.
	auto addExtent = [&](const STextureDesc& desc) {
		if (!haveTarget)
			next.extent = { desc.width, desc.height };
		next.extent.width = std::min(next.extent.width, desc.width);
		next.extent.height = std::min(next.extent.height, desc.height);
		haveTarget = true;
		if (samples && samples != desc.sampleCount)
			return false;
		samples = desc.sampleCount;
		return true;
	};
	for (uint32_t i = 0; i < framebuffer.colorCount; ++i)
	{
		CVkTexture* texture = static_cast<CVkTexture*>(framebuffer.colorTargets[i]);
		// An empty slot still counts in colorCount. Its view stays null and it is passed as an
		// attachment without a view.
		if (!texture)
			continue; // an empty slot: the pixel shader's output there goes nowhere
		const STextureDesc& desc = texture->getDesc();
		const SFormatInfo* info = getFormatInfo(desc.format);
		const uint32_t slice = framebuffer.colorSlices[i];
		// A colour target must be a render target with a colour format, must not be 3-D, and must
		// have the slice inside its array. For example, slice 6 of a cube with 6 faces is refused.
		if (!desc.isRenderTarget || info->isDepth || desc.getDimension() == TextureDimension::Texture3D
			|| slice >= desc.getArraySize())
		{
			error(__FILE__, __LINE__, "draw: '%s' (slice %u) cannot be a colour target", desc.debugName, slice);
			return false;
		}
		if (!addExtent(desc))
		{
			error(__FILE__, __LINE__, "draw: the targets have different sample counts");
			return false;
		}
		next.colorViews[i] = texture->getAttachmentView(slice);
		next.colorImages[i] = texture->m_image;
		next.colorFormats[i] = toVkFormat(desc.format);
		if (!next.colorViews[i])
			return false;
	}
	if (framebuffer.depthTarget)
	{
		CVkTexture* texture = static_cast<CVkTexture*>(framebuffer.depthTarget);
		const STextureDesc& desc = texture->getDesc();
		const SFormatInfo* info = getFormatInfo(desc.format);
		// A depth target must be a 2-D render target with a depth format. Its first view is used.
		if (!desc.isRenderTarget || !info->isDepth || desc.getDimension() != TextureDimension::Texture2D)
		{
			error(__FILE__, __LINE__, "draw: '%s' cannot be a depth target", desc.debugName);
			return false;
		}
		if (!addExtent(desc))
		{
			error(__FILE__, __LINE__, "draw: the targets have different sample counts");
			return false;
		}
		next.depthView = texture->getAttachmentView(0);
		next.depthImage = texture->m_image;
		next.depthFormat = toVkFormat(desc.format);
		next.hasStencil = info->hasStencil;
		if (!next.depthView)
			return false;
	}
	if (!haveTarget)
	{
		error(__FILE__, __LINE__, "draw: no colour or depth target");
		return false;
	}
	next.samples = VkSampleCountFlagBits(samples);

	// Different framebuffer descriptions that resolve to the same views keep the open pass. Only
	// the recorded description and serials are updated, so the fast path above matches next time.
	if (m_rendering.open && m_rendering.colorCount == next.colorCount && m_rendering.depthView == next.depthView
		&& std::equal(next.colorViews, next.colorViews + next.colorCount, m_rendering.colorViews))
	{
		m_rendering.framebuffer = next.framebuffer;
		std::copy(next.serials, next.serials + 9, m_rendering.serials);
		return true;
	}

	endRendering();
	// Whatever wrote or read these images before (transfers, other passes) comes first.
	barrier();
	// LOAD and STORE keep the targets' contents across passes, and GENERAL is the single layout
	// used for these images.
	VkRenderingAttachmentInfo colors[8] = {};
	for (uint32_t i = 0; i < next.colorCount; ++i)
	{
		colors[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
		colors[i].imageView = next.colorViews[i];
		colors[i].imageLayout = VK_IMAGE_LAYOUT_GENERAL;
		colors[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
		colors[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
	}
	VkRenderingAttachmentInfo depth = { VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO };
	depth.imageView = next.depthView;
	depth.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
	depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
	depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
	VkRenderingInfo info = { VK_STRUCTURE_TYPE_RENDERING_INFO };
	info.renderArea = { { 0, 0 }, next.extent };
	info.layerCount = 1;
	info.colorAttachmentCount = next.colorCount;
	info.pColorAttachments = colors;
	info.pDepthAttachment = next.depthView ? &depth : nullptr;
	// A depth format with stencil uses the same attachment for the stencil aspect.
	info.pStencilAttachment = next.depthView && next.hasStencil ? &depth : nullptr;
	vkCmdBeginRendering(m_recording, &info);
	++m_renderPasses;
	next.open = true;
	m_rendering = next;
	return true;
}

bool CVkDevice::bindStage(VkCommandBuffer cmd, const SStageBindings& bindings, CVkShader* shader,
	VkPipelineLayout layout, uint32_t stageIndex)
{
	// A shader with no bindings binds no sets, and the stage's previous sets stay bound.
	if (shader->m_bindings.empty())
		return true;
	// The scratch vectors are members, reused across calls so their storage is not allocated again
	// for every draw.
	std::vector<uint64_t>& contents = m_scratchContents;
	contents.clear();
	uint32_t dynamicOffsets[MaxConstantBuffersPerStage] = {};
	uint32_t dynamicCount = 0;
	m_scratchImages.clear();
	m_scratchBuffers.clear();

	// A format that cannot be filtered linearly (depth-stencil on some GPUs) is sampled with
	// point filtering: with separate samplers any sampler of the stage may meet it.
	bool stageNeedsPoint = false;
	auto resolveTexture = [&](const SShaderBinding& binding, uint32_t reg, bool& needsPoint) -> VkImageView {
		needsPoint = false;
		// A register past the binding table counts as unbound and reads zero like an empty slot.
		CVkTexture* texture = reg < SStageBindings::MaxTextures ? static_cast<CVkTexture*>(bindings.textures[reg]) : nullptr;
		if (!texture)
			return nullImageView(nullImageKey(binding));
		const STextureDesc& desc = texture->getDesc();
		const char* problem = nullptr;
		// A texture of the wrong dimension, or one that is also a target of the open pass, is
		// swapped for the zero texture instead of being read.
		if (!matchesDeclaration(desc, binding))
			problem = "has another dimension than the shader declares";
		else if (texture->m_image == m_rendering.depthImage
			|| std::find(m_rendering.colorImages, m_rendering.colorImages + m_rendering.colorCount, texture->m_image)
				!= m_rendering.colorImages + m_rendering.colorCount)
			problem = "is a target of the same draw";
		VkImageView view = VK_NULL_HANDLE;
		if (!problem)
		{
			view = texture->getSampledView(bindings.textureFormats[reg]);
			if (!view)
				problem = "cannot be read in the asked format";
		}
		if (problem)
		{
			char key[256];
			std::snprintf(key, sizeof(key), "%s/t%u/%s", shader->m_name.c_str(), reg, problem);
			// Each shader, register and problem combination is reported once. Later draws with the
			// same problem read zero without a message.
			if (std::find(m_reportedBindings.begin(), m_reportedBindings.end(), key) == m_reportedBindings.end())
			{
				m_reportedBindings.push_back(key);
				error(__FILE__, __LINE__, "draw: texture '%s' (%s) at t%u of shader '%s' %s (the shader declares %s%s); "
					"it reads zero", desc.debugName, dimensionName(desc), reg, shader->m_name.c_str(), problem,
					binding.multisampled ? "multisampled " : "", viewTypeName(binding.viewType));
			}
			return nullImageView(nullImageKey(binding));
		}
		// An asked view format overrides the texture's own format when deciding whether linear
		// filtering is possible.
		const Format format = bindings.textureFormats[reg] != Format::UNKNOWN ? bindings.textureFormats[reg] : desc.format;
		needsPoint = !canFilterLinear(toVkFormat(format));
		return view;
	};
	auto resolveSampler = [&](uint32_t reg, bool point) -> VkSampler {
		CVkSampler* sampler = reg < SStageBindings::MaxSamplers ? static_cast<CVkSampler*>(bindings.samplers[reg]) : nullptr;
		// Unbound samplers fall back to the linear or point default, chosen by the same point flag
		// a bound sampler uses.
		if (!sampler)
			return point ? m_defaultPointSampler : m_defaultSampler;
		return point ? sampler->getPointSampler() : sampler->m_sampler;
	};

	// Textures first, so that the samplers know whether point filtering is needed.
	for (const SShaderBinding& binding : shader->m_bindings)
	{
		if (binding.type != VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE && binding.type != VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
			continue;
		for (uint32_t element = 0; element < binding.count; ++element)
		{
			const uint32_t reg = binding.binding + element;
			bool needsPoint = false;
			VkDescriptorImageInfo image = {};
			image.imageView = resolveTexture(binding, reg, needsPoint);
			image.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
			// A combined binding picks point filtering for its own texture only. A separate
			// sampler binding cannot tell which texture it meets, so one texture that needs point
			// filtering switches every sampler of the stage.
			if (binding.type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
				image.sampler = resolveSampler(reg, needsPoint);
			else
				stageNeedsPoint = stageNeedsPoint || needsPoint;
			// All texture entries are pushed before any sampler entry. This is why the writes in
			// setOf look for sampler entries after the last texture entry.
			m_scratchImages.push_back(image);
		}
	}
	// What each of the stage's two sets holds, as handles (unique while this submission is
	// recorded, since released objects wait for it), and the constant-buffer versions' offsets.
	std::vector<uint64_t>& bufferContents = m_scratchBufferContents;
	bufferContents.clear();
	size_t imageIndex = 0;
	for (const SShaderBinding& binding : shader->m_bindings)
	{
		for (uint32_t element = 0; element < binding.count; ++element)
		{
			switch (binding.type)
			{
			case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
			case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER:
			{
				const VkDescriptorImageInfo& image = m_scratchImages[imageIndex++];
				// Each texture contributes its view and sampler handles to the key. A separate
				// sampler contributes its sampler handle only.
				contents.push_back(uint64_t(image.imageView));
				contents.push_back(uint64_t(image.sampler));
				break;
			}
			case VK_DESCRIPTOR_TYPE_SAMPLER:
			{
				VkDescriptorImageInfo image = {};
				// A sampler's register is its binding number minus SamplerBase, plus the array
				// element.
				image.sampler = resolveSampler(binding.binding - SamplerBase + element, stageNeedsPoint);
				m_scratchImages.push_back(image);
				contents.push_back(uint64_t(image.sampler));
				break;
			}
			default:
			{
				// A constant buffer's register is its binding number minus ConstantBufferBase,
				// plus the element.
				const uint32_t reg = binding.binding - ConstantBufferBase + element;
				CVkBuffer* buffer = reg < SStageBindings::MaxConstantBuffers
					? static_cast<CVkBuffer*>(bindings.constantBuffers[reg]) : nullptr;
				// The unbound default reads the zero buffer over the declared block size, kept
				// within 16 to 65536 bytes. For example, a block of 0 bytes gives 16, and 100000
				// gives 65536.
				VkDescriptorBufferInfo info = { m_zeroBuffer, 0, std::min(std::max(binding.blockSize, 16u), ZeroBufferSize) };
				uint32_t offset = 0;
				SUploadSlice slice;
				// A buffer that is not a constant buffer is reported on every draw and reads zero.
				if (buffer && !buffer->getDesc().isConstantBuffer)
					error(__FILE__, __LINE__, "draw: buffer '%s' at b%u of shader '%s' is not a constant buffer",
						buffer->m_name.c_str(), reg, shader->m_name.c_str());
				else if (buffer && currentConstantVersion(buffer, slice))
				{
					// The range covers the whole buffer up to the GPU's uniform-range limit. The
					// position of the current version in the ring goes into the dynamic offsets,
					// not into the descriptor.
					info.buffer = slice.buffer;
					info.range = std::min(buffer->getDesc().byteSize, m_properties.limits.maxUniformBufferRange);
					offset = uint32_t(slice.offset);
				}
				m_scratchBuffers.push_back(info);
				// The key holds the handle and range but not the offset. Versions at new offsets
				// of the same ring buffer therefore reuse one set and change only the dynamic
				// offset.
				bufferContents.push_back(uint64_t(info.buffer));
				bufferContents.push_back(info.range);
				dynamicOffsets[dynamicCount++] = offset;
				break;
			}
			}
		}
	}

	const uint64_t recording = getRecordingSubmission();
	// Keys are handles, which stay unique only while one submission is recorded, so the map is
	// emptied at each new recording.
	if (m_recordedSetsSubmission != recording)
	{
		// Sets of an earlier recording live in pools that may be reset once it is done.
		m_recordedSets.clear();
		m_recordedSetsSubmission = recording;
	}
	// The set of the given contents: one made earlier in this recording, or a new one written.
	auto setOf = [&](std::vector<uint64_t>& key, bool buffers) -> VkDescriptorSet {
		// The shader id and the set kind join the key, so equal handles under another shader's
		// layout, or in the other set, never share a set.
		key.push_back(shader->m_id);
		key.push_back(buffers ? 1 : 0);
		// Most draws take the set the stage's last draw took (the same constant buffers at new
		// offsets): that one is found without hashing.
		SLastSet& last = m_lastSets[stageIndex][buffers ? 1 : 0];
		if (last.set && last.recording == recording && last.key == key)
			return last.set;
		// operator[] inserts an empty entry on a miss. It is erased on failure so that a later
		// draw tries the allocation again.
		VkDescriptorSet& set = m_recordedSets[key];
		if (set)
		{
			last.recording = recording;
			last.key = key;
			last.set = set;
			return set;
		}
		set = m_descriptors->allocate(*shader, buffers);
		if (!set)
		{
			m_recordedSets.erase(key);
			return VK_NULL_HANDLE;
		}
		// Writes follow the bindings in order; the sampler bindings' entries come after all
		// texture entries.
		std::vector<VkWriteDescriptorSet>& writes = m_scratchWrites;
		writes.clear();
		// Offsets into the scratch arrays advance for every binding, including bindings of the
		// other set kind, so each write points at its own entries. For example, with textures of
		// count 2 and 1 and a sampler of count 1, the sampler's entries start at index 3.
		size_t images = 0, bufferIndex = 0, samplerImages = 0;
		for (const SShaderBinding& binding : shader->m_bindings)
			if (binding.type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || binding.type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
				samplerImages += binding.count;
		for (const SShaderBinding& binding : shader->m_bindings)
		{
			VkWriteDescriptorSet write = { VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET };
			write.dstSet = set;
			write.dstBinding = binding.binding;
			write.descriptorCount = binding.count;
			write.descriptorType = binding.type;
			if (binding.type == VK_DESCRIPTOR_TYPE_SAMPLER)
			{
				write.pImageInfo = &m_scratchImages[samplerImages];
				samplerImages += binding.count;
			}
			else if (binding.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC)
			{
				write.pBufferInfo = &m_scratchBuffers[bufferIndex];
				bufferIndex += binding.count;
			}
			else
			{
				write.pImageInfo = &m_scratchImages[images];
				images += binding.count;
			}
			if ((binding.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC) == buffers)
				writes.push_back(write);
		}
		// Only writes of the asked kind are issued. Entries of the other kind go to the other set.
		vkUpdateDescriptorSets(m_device, uint32_t(writes.size()), writes.data(), 0, nullptr);
		last.recording = recording;
		last.key = key;
		last.set = set;
		return set;
	};

	// The texture set when it changed and the constant-buffer set, side by side: one call.
	VkDescriptorSet sets[2] = {};
	// The buffer set is always bound, because its dynamic offsets can change with each draw. The
	// texture set, bound only when it differs from the one already bound, sits just before the
	// buffer set, so one call with first moved back covers both.
	uint32_t first = bufferSetOf(stageIndex), count = 0;
	if (!contents.empty())
	{
		const VkDescriptorSet set = setOf(contents, false);
		if (!set)
			return false;
		if (m_dynamic.imageSets[stageIndex] != set)
		{
			sets[count++] = set;
			first = textureSetOf(stageIndex);
			m_dynamic.imageSets[stageIndex] = set;
			++m_textureSetBinds;
		}
	}
	if (!bufferContents.empty())
	{
		const VkDescriptorSet set = setOf(bufferContents, true);
		if (!set)
			return false;
		sets[count++] = set;
	}
	if (count)
		vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, first, count, sets, dynamicCount,
			dynamicOffsets);
	return true;
}

void CVkDevice::draw(const SDrawState& state, const SDrawArguments& args)
{
	drawCommon(state, args, false);
}

void CVkDevice::drawIndexed(const SDrawState& state, const SDrawArguments& args)
{
	drawCommon(state, args, true);
}

void CVkDevice::drawCommon(const SDrawState& state, const SDrawArguments& args, bool indexed)
{
	const char* what = indexed ? "drawIndexed" : "draw";
	CVkShader* vertex = static_cast<CVkShader*>(state.vertex.shader);
	CVkShader* geometry = static_cast<CVkShader*>(state.geometry.shader);
	CVkShader* pixel = static_cast<CVkShader*>(state.pixel.shader);
	if (!vertex || vertex->getDesc().type != ShaderType::Vertex || (geometry && geometry->getDesc().type != ShaderType::Geometry)
		|| (pixel && pixel->getDesc().type != ShaderType::Pixel))
	{
		error(__FILE__, __LINE__, "%s: needs a vertex shader, and shaders of the right stages", what);
		return;
	}
	CVkBuffer* vertexBuffer = static_cast<CVkBuffer*>(state.vertexBuffer);
	CVkBuffer* indexBuffer = static_cast<CVkBuffer*>(state.indexBuffer);
	CVkInputLayout* inputLayout = static_cast<CVkInputLayout*>(state.inputLayout);
	if (indexed && (!indexBuffer || !indexBuffer->getDesc().isIndexBuffer
		|| (state.indexFormat != Format::R16_UINT && state.indexFormat != Format::R32_UINT)))
	{
		error(__FILE__, __LINE__, "drawIndexed: needs an index buffer of 16- or 32-bit indices");
		return;
	}
	if (state.primitiveType != PrimitiveType::PointList && state.primitiveType != PrimitiveType::TriangleList
		&& state.primitiveType != PrimitiveType::TriangleStrip)
	{
		error(__FILE__, __LINE__, "%s: unknown primitive type %u", what, unsigned(state.primitiveType));
		return;
	}
	// A geometry stage's input primitive must be the one drawn; the GPU's behaviour is undefined
	// otherwise.
	const bool points = state.primitiveType == PrimitiveType::PointList;
	// The geometry shader must accept the primitive drawn: points for a point list, triangles for
	// a triangle list or strip.
	if (geometry && !(points ? geometry->m_takesPoints : geometry->m_takesTriangles))
	{
		error(__FILE__, __LINE__, "%s: geometry shader '%s' does not take %s", what, geometry->m_name.c_str(),
			points ? "points" : "triangles");
		return;
	}
	bool needsVertices = false;
	// The vertex shader reads vertices when any input is not a built-in. A shader that uses only
	// built-ins such as the vertex id draws without a vertex buffer or input layout.
	for (const spirv::SInterfaceVariable& input : vertex->m_interface.variables)
		needsVertices = needsVertices || (input.storage == spirv::StorageClass::Input && input.builtIn < 0);
	// The start vertex must fall inside the vertex buffer. For example, start vertex 10 with
	// stride 32 gives 320, which needs byteSize above 320.
	const uint64_t vertexOffset = uint64_t(args.startVertex) * state.vertexStride;
	if (needsVertices && (!vertexBuffer || !vertexBuffer->getDesc().isVertexBuffer || !inputLayout
		|| vertexOffset >= vertexBuffer->getDesc().byteSize))
	{
		error(__FILE__, __LINE__, "%s: the vertex shader reads vertices: needs an input layout and a vertex buffer "
			"holding the start vertex", what);
		return;
	}
	// A draw of zero vertices or zero instances is validated but records nothing.
	if (args.vertexCount == 0 || args.instanceCount == 0)
		return;
	if (indexed)
	{
		const uint64_t indexBytes = state.indexFormat == Format::R32_UINT ? 4 : 2;
		// For example, 36 16-bit indices from index 100 need (100 + 36) × 2 = 272 bytes of the
		// index buffer.
		if ((uint64_t(args.startIndex) + args.vertexCount) * indexBytes > indexBuffer->getDesc().byteSize)
		{
			error(__FILE__, __LINE__, "drawIndexed: %u indices from %u run past the index buffer '%s'", args.vertexCount,
				args.startIndex, indexBuffer->m_name.c_str());
			return;
		}
	}
	else if (needsVertices
		&& (uint64_t(args.startVertex) + args.vertexCount) * state.vertexStride > vertexBuffer->getDesc().byteSize)
	{
		error(__FILE__, __LINE__, "draw: %u vertices from %u run past the vertex buffer '%s'", args.vertexCount,
			args.startVertex, vertexBuffer->m_name.c_str());
		return;
	}
	if (!fingerprintDraw(state, args, indexed, needsVertices))
		return;
	// These are prepared before beginRendering because they record a buffer fill and image clears,
	// which must stay outside a rendering pass.
	if (!prepareDrawResources() || !prepareNullImages(*vertex) || (geometry && !prepareNullImages(*geometry))
		|| (pixel && !prepareNullImages(*pixel)))
		return;
	if (!beginRendering(state.framebuffer))
		return;
	for (uint32_t i = 0; i < state.framebuffer.colorCount && i < 8; ++i)
		if (state.framebuffer.colorTargets[i])
			stampWrite(static_cast<CVkTexture*>(state.framebuffer.colorTargets[i]));
	if (state.framebuffer.depthTarget)
		stampWrite(static_cast<CVkTexture*>(state.framebuffer.depthTarget));

	// The pipeline key: everything that shapes a pipeline, with what has no effect zeroed so
	// that equal pipelines share one entry.
	SPipelineKey key;
	// Padding bytes are zeroed too, so two keys with equal fields compare equal byte for byte.
	std::memset(static_cast<void*>(&key), 0, sizeof(key)); // no holes: compared as bytes
	key.vertexShader = vertex->m_id;
	key.geometryShader = geometry ? geometry->m_id : 0;
	key.pixelShader = pixel ? pixel->m_id : 0;
	if (needsVertices)
	{
		key.inputLayout = inputLayout->m_id;
		key.stride = state.vertexStride;
	}
	key.topology = uint8_t(state.primitiveType);
	key.colorCount = uint8_t(m_rendering.colorCount);
	key.samples = uint8_t(m_rendering.samples);
	key.alphaToCoverage = state.blend.alphaToCoverage;
	for (uint32_t i = 0; i < m_rendering.colorCount; ++i)
	{
		key.colorFormats[i] = uint32_t(m_rendering.colorFormats[i]);
		if (!m_rendering.colorViews[i])
			continue;
		// Without independent blend, target 0's blend state applies to every target, as the GPU
		// requires.
		SBlendTarget target = state.blend.targets[m_features.independentBlend ? i : 0];
		// Integer formats do not blend.
		if (target.enable)
			target.enable = (formatFeatures(m_rendering.colorFormats[i]) & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) != 0;
		// A disabled blend keeps only its write mask. Otherwise leftover factors would split equal
		// pipelines into separate entries.
		if (!target.enable)
		{
			const uint8_t mask = target.colorWriteMask;
			target = SBlendTarget();
			target.colorWriteMask = mask;
		}
		// A target the pixel shader writes no colour to (all, without one) would get undefined
		// colours from the GPU: it keeps its contents.
		if (!pixel || !(pixel->m_targetsWritten & (1u << i)))
		{
			target = SBlendTarget();
			target.colorWriteMask = 0;
		}
		key.blend[i] = target;
	}
	key.depthFormat = uint32_t(m_rendering.depthFormat);
	if (m_rendering.depthView)
	{
		key.depthStencil = state.depthStencil;
		key.depthStencil.stencilRef = 0; // dynamic
		// Fields with no effect are made uniform: without a depth test, depth is neither written
		// nor compared. Without stencil, whether disabled or absent in the format, every stencil
		// field is cleared.
		if (!key.depthStencil.depthTest)
		{
			key.depthStencil.depthWrite = false;
			key.depthStencil.depthFunc = ComparisonFunc::Always;
		}
		if (!key.depthStencil.stencilEnable || !m_rendering.hasStencil)
		{
			key.depthStencil.stencilEnable = false;
			key.depthStencil.stencilReadMask = key.depthStencil.stencilWriteMask = 0;
			key.depthStencil.frontFace = key.depthStencil.backFace = SStencilFace();
		}
	}
	else
		key.depthStencil.depthFunc = ComparisonFunc::Always;
	key.fillMode = uint8_t(state.raster.fillMode);
	key.cullMode = uint8_t(state.raster.cullMode);
	key.frontCounterClockwise = state.raster.frontCounterClockwise;
	key.depthClip = state.raster.depthClip;
	key.depthBias = state.raster.depthBias;
	key.slopeScaledDepthBias = state.raster.slopeScaledDepthBias;

	const CPipelineCache::SPipeline& pipeline = m_pipelines->get(key, vertex, geometry, pixel, inputLayout);
	if (!pipeline.pipeline)
		return;
	const VkPipelineLayout layout = pipeline.layout;
	const VkCommandBuffer cmd = m_recording;
	SDynamicState& dynamic = m_dynamic;
	const uint64_t recording = getRecordingSubmission();
	// A new recording starts with nothing bound, so the cache is reset and every dynamic value
	// below is set anew.
	const bool freshRecording = dynamic.submission != recording;
	if (freshRecording)
	{
		dynamic = SDynamicState();
		dynamic.submission = recording;
	}
	if (dynamic.pipeline != pipeline.pipeline)
	{
		vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.pipeline);
		dynamic.pipeline = pipeline.pipeline;
	}
	// Texture sets bound under another layout may not fit this one: they are bound again.
	if (dynamic.layout != layout)
	{
		dynamic.layout = layout;
		for (VkDescriptorSet& set : dynamic.imageSets)
			set = VK_NULL_HANDLE;
	}

	// Constant-buffer versions may need a fresh copy in the ring; that is memory work only.
	if (!bindStage(cmd, state.vertex, vertex, layout, 0) || (geometry && !bindStage(cmd, state.geometry, geometry, layout, 1))
		|| (pixel && !bindStage(cmd, state.pixel, pixel, layout, 2)))
		return;

	// Direct3D's viewport with y flipped, so that clip space y points up.
	const VkExtent2D extent = m_rendering.extent;
	SViewport vp = state.viewport;
	// A viewport of zero or negative width or height stands for the whole render area.
	if (vp.width <= 0 || vp.height <= 0)
		vp = { 0, 0, float(extent.width), float(extent.height), vp.minDepth, vp.maxDepth };
	VkViewport viewport;
	viewport.x = vp.x;
	// The flip moves the origin to the bottom edge with a negative height. For example, y 0 with
	// height 600 gives viewport y 600 and height -600.
	viewport.y = vp.y + vp.height;
	viewport.width = vp.width;
	viewport.height = -vp.height;
	// Depth bounds are clamped to 0..1.
	viewport.minDepth = std::min(1.0f, std::max(0.0f, vp.minDepth));
	viewport.maxDepth = std::min(1.0f, std::max(0.0f, vp.maxDepth));
	if (freshRecording || std::memcmp(&viewport, &dynamic.viewport, sizeof(viewport)) != 0)
	{
		vkCmdSetViewport(cmd, 0, 1, &viewport);
		dynamic.viewport = viewport;
	}
	VkRect2D scissor = { { 0, 0 }, extent };
	if (state.raster.scissorEnable)
	{
		// The scissor is clipped to the render area, and an inverted one becomes empty. For
		// example, in an 800×600 area, left -10, top 50, right 900 and bottom 40 give offset (0,
		// 50) and extent 800×0.
		const int32_t left = std::max(0, state.scissor.left), top = std::max(0, state.scissor.top);
		const int32_t right = std::min(int32_t(extent.width), state.scissor.right);
		const int32_t bottom = std::min(int32_t(extent.height), state.scissor.bottom);
		scissor.offset = { std::min(left, int32_t(extent.width)), std::min(top, int32_t(extent.height)) };
		scissor.extent = { uint32_t(std::max(0, right - scissor.offset.x)), uint32_t(std::max(0, bottom - scissor.offset.y)) };
	}
	if (freshRecording || std::memcmp(&scissor, &dynamic.scissor, sizeof(scissor)) != 0)
	{
		vkCmdSetScissor(cmd, 0, 1, &scissor);
		dynamic.scissor = scissor;
	}
	if (freshRecording || dynamic.stencilRef != state.depthStencil.stencilRef)
	{
		vkCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, state.depthStencil.stencilRef);
		dynamic.stencilRef = state.depthStencil.stencilRef;
	}
	if (freshRecording || std::memcmp(dynamic.blendFactor, state.blendFactor, sizeof(dynamic.blendFactor)) != 0)
	{
		vkCmdSetBlendConstants(cmd, state.blendFactor);
		std::memcpy(dynamic.blendFactor, state.blendFactor, sizeof(dynamic.blendFactor));
	}

	// Without per-instance vertex data the start instance shows only in the instance id, which
	// Direct3D counts from 0 and Vulkan from the start instance: every draw starts at instance 0.
	// Direct3D's vertex id does not count the start vertex, Vulkan's does: a vertex shader that
	// reads it gets the vertex buffer bound at the start vertex and draws from vertex 0. Others
	// keep the binding and start at the vertex, which saves rebinding between draws.
	const VkDeviceSize bindOffset = vertex->m_readsVertexId ? vertexOffset : 0;
	const uint32_t firstVertex = vertex->m_readsVertexId ? 0 : args.startVertex;
	// The vertex buffer is rebound only when its handle or offset changed since the last draw of
	// this recording.
	if (needsVertices && (dynamic.vertexBuffer != vertexBuffer->m_buffer || dynamic.vertexOffset != bindOffset))
	{
		vkCmdBindVertexBuffers(cmd, 0, 1, &vertexBuffer->m_buffer, &bindOffset);
		dynamic.vertexBuffer = vertexBuffer->m_buffer;
		dynamic.vertexOffset = bindOffset;
	}
	if (indexed)
	{
		const VkIndexType type = state.indexFormat == Format::R32_UINT ? VK_INDEX_TYPE_UINT32 : VK_INDEX_TYPE_UINT16;
		if (dynamic.indexBuffer != indexBuffer->m_buffer || dynamic.indexType != type)
		{
			// The index buffer is bound at offset 0. The start index goes to the draw call
			// instead, so draws at different start indices keep one binding.
			vkCmdBindIndexBuffer(cmd, indexBuffer->m_buffer, 0, type);
			dynamic.indexBuffer = indexBuffer->m_buffer;
			dynamic.indexType = type;
		}
		// For indexed draws, firstVertex is the vertex offset added to every index. The first
		// instance is 0 for the reason given above.
		vkCmdDrawIndexed(cmd, args.vertexCount, args.instanceCount, args.startIndex, int32_t(firstVertex), 0);
	}
	else
		vkCmdDraw(cmd, args.vertexCount, args.instanceCount, firstVertex, 0);
	++m_draws;
	m_lastDrawInstances = args.instanceCount;
	m_lastDrawVertexCount = args.vertexCount;
}

} // namespace rdkit
