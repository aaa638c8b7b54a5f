// Descriptor sets for one draw's stage, from pools that are reset once the GPU has finished
// every submission that used them.
#ifndef RD_CVK_DESCRIPTORS_H_INCLUDED
#define RD_CVK_DESCRIPTORS_H_INCLUDED

#include "CVkKit.h"

namespace rdkit
{

class CDescriptorAllocator
{
public:
	explicit CDescriptorAllocator(CVkDevice& device) : m_device(device) {}
	~CDescriptorAllocator();
	//! A set of the shader's texture layout, or of its constant-buffer layout, valid for the
	//! submission being recorded.
	VkDescriptorSet allocate(const CVkShader& shader, bool buffers);
	uint32_t getPoolCount() const { return uint32_t(m_pools.size()); }

private:
	enum { Samplers, Images, Combined, Buffers, KindCount };
	struct SPool
	{
		VkDescriptorPool pool = VK_NULL_HANDLE;
		uint64_t lastSubmission = 0;
		uint32_t sets = 0;
		uint32_t left[KindCount] = {};
	};
	bool fits(const SPool& pool, const uint32_t need[KindCount]) const;
	void reset(SPool& pool);

	static const uint32_t SetsPerPool = 256;
	static const uint32_t DescriptorsPerPool = 2048;
	CVkDevice& m_device;
	std::vector<SPool> m_pools; //!< [0] is the current one
};

} // namespace rdkit

#endif
