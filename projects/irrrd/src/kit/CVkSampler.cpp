// Samplers from the kit's 32-byte description: wrap codes, mip bias, anisotropy, linear flags,
// comparison and an opaque white border.
#include "CVkKit.h"

#include <algorithm>

namespace rdkit
{
namespace
{
// Returns false for an unknown code and leaves the mode untouched. createSampler checks all three
// codes first, so the results that samplerInfo ignores are always true there.
bool addressMode(uint8_t code, VkSamplerAddressMode& mode)
{
	switch (SamplerAddress(code))
	{
	case SamplerAddress::Clamp: mode = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE; return true;
	case SamplerAddress::Wrap: mode = VK_SAMPLER_ADDRESS_MODE_REPEAT; return true;
	case SamplerAddress::Border: mode = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER; return true;
	}
	return false;
}

// With point set, every filter is nearest and anisotropy is off; this is the point copy that
// getPointSampler makes.
VkSamplerCreateInfo samplerInfo(const SSamplerDesc& desc, const VkPhysicalDeviceFeatures& features,
	const VkPhysicalDeviceLimits& limits, bool point)
{
	VkSamplerCreateInfo info = { VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO };
	info.magFilter = desc.magFilter && !point ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
	info.minFilter = desc.minFilter && !point ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
	info.mipmapMode = desc.mipFilter && !point ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
	addressMode(desc.addressU, info.addressModeU);
	addressMode(desc.addressV, info.addressModeV);
	addressMode(desc.addressW, info.addressModeW);
	// The bias is clamped to plus or minus the device limit: with a limit of 16, a bias of -20
	// becomes -16.
	info.mipLodBias = std::max(-limits.maxSamplerLodBias, std::min(limits.maxSamplerLodBias, desc.mipBias));
	if (desc.maxAnisotropy > 1 && features.samplerAnisotropy && !point)
	{
		info.anisotropyEnable = VK_TRUE;
		// The requested anisotropy is capped at the device maximum: 16 on a GPU limited to 8 gives
		// 8.
		info.maxAnisotropy = std::min(desc.maxAnisotropy, limits.maxSamplerAnisotropy);
		// Anisotropic filtering is linear in every direction, as Direct3D's anisotropic filter.
		info.magFilter = info.minFilter = VK_FILTER_LINEAR;
		info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
	}
	info.compareEnable = desc.comparison ? VK_TRUE : VK_FALSE;
	// The comparison is always less-or-equal; it applies only when the description asks for
	// comparison.
	info.compareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
	info.minLod = 0;
	info.maxLod = VK_LOD_CLAMP_NONE;
	info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
	return info;
}
} // namespace

CVkSampler::CVkSampler(CVkDevice* device, const SSamplerDesc& desc) : m_device(device), m_desc(desc)
{
	m_device->grab();
}

// Each sampler that was made goes to deferred release, because draws in flight may still use it.
// The point copy exists only if getPointSampler made it.
CVkSampler::~CVkSampler()
{
	for (VkSampler sampler : { m_sampler, m_pointSampler })
	{
		if (!sampler)
			continue;
		SDeferredRelease release;
		release.sampler = sampler;
		m_device->deferRelease(release);
	}
	m_device->drop();
}

// When the description has no linear filtering, the main sampler is already a point sampler.
// Otherwise the point copy is made once, on first request. If making it fails, the linear sampler
// is returned, and the next call tries again.
VkSampler CVkSampler::getPointSampler()
{
	if (!isLinear())
		return m_sampler;
	if (!m_pointSampler)
	{
		const VkSamplerCreateInfo info = samplerInfo(m_desc, m_device->m_features, m_device->m_properties.limits, true);
		if (!m_device->check(vkCreateSampler(m_device->m_device, &info, nullptr, &m_pointSampler), "vkCreateSampler"))
			return m_sampler;
	}
	return m_pointSampler;
}

ISampler* CVkDevice::createSampler(const SSamplerDesc& desc)
{
	VkSamplerAddressMode mode;
	if (!addressMode(desc.addressU, mode) || !addressMode(desc.addressV, mode) || !addressMode(desc.addressW, mode))
	{
		error(__FILE__, __LINE__, "createSampler: unknown wrap code %u/%u/%u", desc.addressU, desc.addressV,
			desc.addressW);
		return nullptr;
	}
	// The sampler holds a reference to the device. Dropping it after a failure destroys it with
	// m_sampler still null, so nothing is released.
	CVkSampler* sampler = new CVkSampler(this, desc);
	const VkSamplerCreateInfo info = samplerInfo(desc, m_features, m_properties.limits, false);
	if (!check(vkCreateSampler(m_device, &info, nullptr, &sampler->m_sampler), "createSampler: vkCreateSampler"))
	{
		sampler->drop();
		return nullptr;
	}
	++m_samplersMade;
	return sampler;
}

} // namespace rdkit
