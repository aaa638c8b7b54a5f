// Per-draw descriptor sets from recycled pools.
#include "CVkDescriptors.h"

#include <algorithm>

namespace rdkit
{

// Destroying each pool also frees every set that was allocated from it, so sets are never freed
// one by one.
CDescriptorAllocator::~CDescriptorAllocator()
{
	// The device is idle when the allocator goes.
	for (SPool& pool : m_pools)
		vkDestroyDescriptorPool(m_device.m_device, pool.pool, nullptr);
}

bool CDescriptorAllocator::fits(const SPool& pool, const uint32_t need[KindCount]) const
{
	// A pool with no sets left is refused even when every descriptor kind still has room, because
	// maxSets limits a pool apart from its per-type counts.
	if (pool.sets == 0)
		return false;
	for (int kind = 0; kind < KindCount; ++kind)
		if (pool.left[kind] < need[kind])
			return false;
	return true;
}

void CDescriptorAllocator::reset(SPool& pool)
{
	// Resetting a pool returns all of its sets at once. The counters are then restored to the
	// values a newly made pool starts with.
	vkResetDescriptorPool(m_device.m_device, pool.pool, 0);
	pool.sets = SetsPerPool;
	for (uint32_t& left : pool.left)
		left = DescriptorsPerPool;
}

VkDescriptorSet CDescriptorAllocator::allocate(const CVkShader& shader, bool buffers)
{
	// Only bindings of the asked set are counted: with buffers true just the dynamic uniform
	// buffers, otherwise everything else. For example, a texture set with a combined binding of
	// count 2 and a sampler binding of count 1 needs Combined 2 and Samplers 1.
	uint32_t need[KindCount] = {};
	for (const SShaderBinding& binding : shader.m_bindings)
	{
		if ((binding.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC) != buffers)
			continue;
		switch (binding.type)
		{
		case VK_DESCRIPTOR_TYPE_SAMPLER: need[Samplers] += binding.count; break;
		case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE: need[Images] += binding.count; break;
		case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER: need[Combined] += binding.count; break;
		// Any other type lands here, so in a texture set a binding that is neither sampler nor
		// image is also counted against the buffer budget.
		default: need[Buffers] += binding.count; break;
		}
	}
	// A demand larger than a whole empty pool could not fit any pool. It is refused here so that
	// no pool is made for it.
	for (uint32_t n : need)
		if (n > DescriptorsPerPool)
		{
			m_device.error(__FILE__, __LINE__, "draw: shader '%s' declares more resources than a set holds",
				shader.m_name.c_str());
			return VK_NULL_HANDLE;
		}

	// The stamp put on the pool at the end: the pool cannot be reset until the GPU has completed
	// this submission.
	const uint64_t recording = m_device.getRecordingSubmission();
	if (m_pools.empty() || !fits(m_pools[0], need))
	{
		// The current pool is full: take one the GPU is done with, or make one.
		const uint64_t completed = m_device.getCompletedSubmission();
		size_t reuse = m_pools.size();
		// Index 0 is skipped because it is the pool that just did not fit. The first later pool
		// whose last use the GPU has completed is taken, since none of its sets can still be read.
		for (size_t i = 1; i < m_pools.size(); ++i)
			if (m_pools[i].lastSubmission <= completed)
			{
				reuse = i;
				break;
			}
		if (reuse < m_pools.size())
			reset(m_pools[reuse]);
		else
		{
			SPool pool;
			const VkDescriptorPoolSize sizes[] = { { VK_DESCRIPTOR_TYPE_SAMPLER, DescriptorsPerPool },
				{ VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, DescriptorsPerPool },
				{ VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, DescriptorsPerPool },
				{ VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, DescriptorsPerPool } };
			VkDescriptorPoolCreateInfo info = { VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO };
			info.maxSets = SetsPerPool;
			info.poolSizeCount = 4;
			info.pPoolSizes = sizes;
			if (!m_device.check(vkCreateDescriptorPool(m_device.m_device, &info, nullptr, &pool.pool),
					"draw: vkCreateDescriptorPool"))
				return VK_NULL_HANDLE;
			pool.sets = SetsPerPool;
			for (uint32_t& left : pool.left)
				left = DescriptorsPerPool;
			m_pools.push_back(pool);
			reuse = m_pools.size() - 1;
		}
		// The chosen pool becomes the current one at index 0. The pool it displaces keeps its
		// lastSubmission and waits there until it can be reused.
		if (!m_pools.empty() && reuse != 0)
			std::swap(m_pools[0], m_pools[reuse]);
	}
	SPool& pool = m_pools[0];
	VkDescriptorSetAllocateInfo info = { VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO };
	info.descriptorPool = pool.pool;
	info.descriptorSetCount = 1;
	info.pSetLayouts = buffers ? &shader.m_bufferSetLayout : &shader.m_setLayout;
	VkDescriptorSet set = VK_NULL_HANDLE;
	if (!m_device.check(vkAllocateDescriptorSets(m_device.m_device, &info, &set), "draw: vkAllocateDescriptorSets"))
		return VK_NULL_HANDLE;
	// The pool's budget shrinks by what this set took, so that fits() in later calls sees the
	// remaining room.
	--pool.sets;
	for (int kind = 0; kind < KindCount; ++kind)
		pool.left[kind] -= need[kind];
	pool.lastSubmission = recording;
	return set;
}

} // namespace rdkit
