// Pipelines made from the draw state and kept by everything that shapes one; the stage modules
// linked by HLSL semantic that they are made from.
#ifndef RD_CVK_PIPELINE_CACHE_H_INCLUDED
#define RD_CVK_PIPELINE_CACHE_H_INCLUDED

#include "CVkKit.h"

#include <unordered_map>

namespace rdkit
{

//! Everything a pipeline depends on, without holes so that it hashes and compares as bytes.
struct SPipelineKey
{
	uint64_t vertexShader;
	uint64_t geometryShader;
	uint64_t pixelShader;
	uint64_t inputLayout;
	uint32_t stride;
	uint32_t colorFormats[8];
	uint32_t depthFormat;
	int32_t depthBias;
	float slopeScaledDepthBias;
	uint8_t topology, colorCount, samples, alphaToCoverage;
	uint8_t fillMode, cullMode, frontCounterClockwise, depthClip;
	SBlendTarget blend[8];
	SDepthStencilState depthStencil;
	uint8_t unused;

	bool operator==(const SPipelineKey& other) const;
};
static_assert(sizeof(SPipelineKey) == 168, "the pipeline key must have no padding");

struct SPipelineKeyHash
{
	size_t operator()(const SPipelineKey& key) const;
};

class CPipelineCache
{
public:
	explicit CPipelineCache(CVkDevice& device);
	~CPipelineCache();

	struct SPipeline
	{
		VkPipeline pipeline = VK_NULL_HANDLE;
		VkPipelineLayout layout = VK_NULL_HANDLE;
	};
	//! The pipeline for the key (made on first use); a pipeline that could not be made is
	//! reported once and answered as null from then on.
	const SPipeline& get(const SPipelineKey& key, CVkShader* vertex, CVkShader* geometry, CVkShader* pixel,
		CVkInputLayout* layout);
	//! Releases (after the GPU is done) every pipeline and module made with the object.
	void forget(uint64_t objectId);

private:
	struct SPair
	{
		uint64_t a, b;
		bool operator==(const SPair& o) const { return a == o.a && b == o.b; }
	};
	struct SPairHash
	{
		size_t operator()(const SPair& p) const { return size_t(p.a * 0x9E3779B97F4A7C15ull ^ (p.b + (p.a << 6))); }
	};
	struct STriple
	{
		uint64_t a, b, c;
		bool operator==(const STriple& o) const { return a == o.a && b == o.b && c == o.c; }
	};
	struct STripleHash
	{
		size_t operator()(const STriple& t) const
		{
			return size_t((t.a * 0x9E3779B97F4A7C15ull) ^ (t.b * 0xC2B2AE3D27D4EB4Full) ^ (t.c * 0x165667B19E3779F9ull));
		}
	};

	SPipeline create(const SPipelineKey& key, CVkShader* vertex, CVkShader* geometry, CVkShader* pixel,
		CVkInputLayout* layout);
	VkPipelineLayout pipelineLayout(CVkShader* vertex, CVkShader* geometry, CVkShader* pixel);
	//! The consumer's module with its inputs moved to the producer's output locations, and
	//! with a PointSize output of 1 when asked.
	VkShaderModule linkedModule(CVkShader* producer, CVkShader* consumer, bool pointSize);
	//! The vertex or geometry module with a PointSize output of 1.
	VkShaderModule pointSizeModule(CVkShader* shader);
	VkShaderModule createModule(const std::vector<uint32_t>& words, const char* name);

	CVkDevice& m_device;
	VkPipelineCache m_cache = VK_NULL_HANDLE;
	VkDescriptorSetLayout m_emptySetLayout = VK_NULL_HANDLE;
	std::unordered_map<SPipelineKey, SPipeline, SPipelineKeyHash> m_pipelines;
	std::unordered_map<STriple, VkPipelineLayout, STripleHash> m_layouts;
	//! By producer and consumer (its top bit set for the copy with a point size); null when the
	//! consumer links without a copy.
	std::unordered_map<SPair, VkShaderModule, SPairHash> m_linked;
	std::unordered_map<uint64_t, VkShaderModule> m_pointSize;
	SPipelineKey m_lastKey;
	SPipeline m_lastPipeline;
	bool m_haveLast = false;
};

} // namespace rdkit

#endif
