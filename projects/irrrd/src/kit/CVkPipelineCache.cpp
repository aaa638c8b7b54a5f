// Pipelines for dynamic rendering, made from the draw state with Direct3D's conventions:
// clockwise front faces (the viewport flips y), depth 0..1, blend and stencil in Direct3D
// numbering. Stages link by HLSL semantic: vertex inputs to the input layout's attributes,
// geometry and pixel inputs to the outputs of the stage before them.
#include "CVkPipelineCache.h"

#include <cstring>
#include <strings.h>

namespace rdkit
{
namespace
{
// Maps each kit blend factor to its Vulkan equal; a value outside the listed cases falls through
// to ONE, so an unknown factor blends as One instead of failing.
VkBlendFactor toVk(BlendFactor factor)
{
	switch (factor)
	{
	case BlendFactor::Zero: return VK_BLEND_FACTOR_ZERO;
	case BlendFactor::One: return VK_BLEND_FACTOR_ONE;
	case BlendFactor::SrcColor: return VK_BLEND_FACTOR_SRC_COLOR;
	case BlendFactor::InvSrcColor: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
	case BlendFactor::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
	case BlendFactor::InvSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
	case BlendFactor::DstAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
	case BlendFactor::InvDstAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
	case BlendFactor::DstColor: return VK_BLEND_FACTOR_DST_COLOR;
	case BlendFactor::InvDstColor: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
	case BlendFactor::SrcAlphaSaturate: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
	case BlendFactor::ConstantColor: return VK_BLEND_FACTOR_CONSTANT_COLOR;
	case BlendFactor::InvConstantColor: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
	}
	return VK_BLEND_FACTOR_ONE;
}

// An unknown operation falls back to ADD.
VkBlendOp toVk(BlendOp op)
{
	switch (op)
	{
	case BlendOp::Add: return VK_BLEND_OP_ADD;
	case BlendOp::Subtract: return VK_BLEND_OP_SUBTRACT;
	case BlendOp::ReverseSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
	case BlendOp::Min: return VK_BLEND_OP_MIN;
	case BlendOp::Max: return VK_BLEND_OP_MAX;
	}
	return VK_BLEND_OP_ADD;
}

// An unknown function becomes ALWAYS, so a bad depth or stencil function passes every test.
VkCompareOp toVk(ComparisonFunc func)
{
	switch (func)
	{
	case ComparisonFunc::Never: return VK_COMPARE_OP_NEVER;
	case ComparisonFunc::Less: return VK_COMPARE_OP_LESS;
	case ComparisonFunc::Equal: return VK_COMPARE_OP_EQUAL;
	case ComparisonFunc::LessOrEqual: return VK_COMPARE_OP_LESS_OR_EQUAL;
	case ComparisonFunc::Greater: return VK_COMPARE_OP_GREATER;
	case ComparisonFunc::NotEqual: return VK_COMPARE_OP_NOT_EQUAL;
	case ComparisonFunc::GreaterOrEqual: return VK_COMPARE_OP_GREATER_OR_EQUAL;
	case ComparisonFunc::Always: return VK_COMPARE_OP_ALWAYS;
	}
	return VK_COMPARE_OP_ALWAYS;
}

// An unknown stencil operation keeps the stored value.
VkStencilOp toVk(StencilOp op)
{
	switch (op)
	{
	case StencilOp::Keep: return VK_STENCIL_OP_KEEP;
	case StencilOp::Zero: return VK_STENCIL_OP_ZERO;
	case StencilOp::Replace: return VK_STENCIL_OP_REPLACE;
	case StencilOp::IncrementAndClamp: return VK_STENCIL_OP_INCREMENT_AND_CLAMP;
	case StencilOp::DecrementAndClamp: return VK_STENCIL_OP_DECREMENT_AND_CLAMP;
	case StencilOp::Invert: return VK_STENCIL_OP_INVERT;
	case StencilOp::IncrementAndWrap: return VK_STENCIL_OP_INCREMENT_AND_WRAP;
	case StencilOp::DecrementAndWrap: return VK_STENCIL_OP_DECREMENT_AND_WRAP;
	}
	return VK_STENCIL_OP_KEEP;
}

// Builds one face's stencil state. The read and write masks come from the shared depth-stencil
// state, so both faces always carry the same masks. The reference stays zero because it is dynamic
// state, set when the draw is recorded.
VkStencilOpState toVk(const SStencilFace& face, const SDepthStencilState& state)
{
	VkStencilOpState s = {};
	s.failOp = toVk(face.failOp);
	s.passOp = toVk(face.passOp);
	s.depthFailOp = toVk(face.depthFailOp);
	s.compareOp = toVk(face.func);
	s.compareMask = state.stencilReadMask;
	s.writeMask = state.stencilWriteMask;
	return s;
}

// Only point lists and triangle strips are named; every other value becomes a triangle list.
VkPrimitiveTopology toVk(PrimitiveType type)
{
	switch (type)
	{
	case PrimitiveType::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
	case PrimitiveType::TriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
	default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
	}
}

// The top bit of a 64-bit id, set in the consumer half of an m_linked key to keep the point-size
// copy of a link apart from the plain one. forget masks it off before comparing, so object ids
// must stay below 2^63 to be told apart.
const uint64_t PointSizeBit = 1ull << 63;

// Returns an empty string for a null shader, so error messages can always pass the result to %s.
const char* nameOf(const CVkShader* shader)
{
	return shader ? shader->m_name.c_str() : "";
}
} // namespace

// A byte comparison. It holds only because the key has no padding (the header asserts 168 bytes)
// and every byte, including unused, is set. Floats compare by bits, so a bias of +0.0 and one of
// -0.0 give two pipelines.
bool SPipelineKey::operator==(const SPipelineKey& other) const
{
	return std::memcmp(this, &other, sizeof(SPipelineKey)) == 0;
}

// Reads the key as 21 64-bit words (168 / 8). Each word is mixed in by xor and multiply, then a
// shift right by 29 folds high bits into the low bits that pick a bucket.
size_t SPipelineKeyHash::operator()(const SPipelineKey& key) const
{
	uint64_t words[sizeof(SPipelineKey) / 8];
	std::memcpy(words, &key, sizeof(words));
	uint64_t hash = 0xCBF29CE484222325ull;
	for (uint64_t word : words)
	{
		hash ^= word;
		hash *= 0x100000001B3ull;
		hash ^= hash >> 29;
	}
	return size_t(hash);
}

// Zeroes m_lastKey so that memcmp never reads undefined bytes. Creates the Vulkan pipeline cache
// used for every pipeline, and an empty descriptor set layout that fills the set slots of absent
// stages in pipelineLayout. If creation fails, check reports it, the handle stays null, and the
// destructor tests for that.
CPipelineCache::CPipelineCache(CVkDevice& device) : m_device(device)
{
	std::memset(static_cast<void*>(&m_lastKey), 0, sizeof(m_lastKey));
	VkPipelineCacheCreateInfo cache = { VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO };
	m_device.check(vkCreatePipelineCache(m_device.m_device, &cache, nullptr, &m_cache), "vkCreatePipelineCache");
	VkDescriptorSetLayoutCreateInfo empty = { VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO };
	m_device.check(vkCreateDescriptorSetLayout(m_device.m_device, &empty, nullptr, &m_emptySetLayout),
		"vkCreateDescriptorSetLayout");
}

// Null pipelines and null module entries are skipped because failed or copy-free results are
// cached as null. Layouts are never null in the map, since pipelineLayout stores only successes.
CPipelineCache::~CPipelineCache()
{
	// The device is idle when the cache goes.
	VkDevice device = m_device.m_device;
	for (auto& entry : m_pipelines)
		if (entry.second.pipeline)
			vkDestroyPipeline(device, entry.second.pipeline, nullptr);
	for (auto& entry : m_layouts)
		vkDestroyPipelineLayout(device, entry.second, nullptr);
	for (auto& entry : m_linked)
		if (entry.second)
			vkDestroyShaderModule(device, entry.second, nullptr);
	for (auto& entry : m_pointSize)
		if (entry.second)
			vkDestroyShaderModule(device, entry.second, nullptr);
	if (m_emptySetLayout)
		vkDestroyDescriptorSetLayout(device, m_emptySetLayout, nullptr);
	if (m_cache)
		vkDestroyPipelineCache(device, m_cache, nullptr);
}

// Clears the one-entry memo first, because it may hold a pipeline that is about to be released.
// Then it erases every pipeline whose key names the id as a stage or input layout, every layout
// whose triple names it, every link whose producer or consumer is it, and its point-size module.
// Handles go to the device's deferred release so that frames in flight can finish with them. Null
// entries are erased without a release.
void CPipelineCache::forget(uint64_t id)
{
	m_haveLast = false;
	for (auto it = m_pipelines.begin(); it != m_pipelines.end();)
	{
		const SPipelineKey& key = it->first;
		if (key.vertexShader == id || key.geometryShader == id || key.pixelShader == id || key.inputLayout == id)
		{
			if (it->second.pipeline)
			{
				SDeferredRelease release;
				release.pipeline = it->second.pipeline;
				m_device.deferRelease(release);
			}
			it = m_pipelines.erase(it);
		}
		else
			++it;
	}
	for (auto it = m_layouts.begin(); it != m_layouts.end();)
	{
		if (it->first.a == id || it->first.b == id || it->first.c == id)
		{
			SDeferredRelease release;
			release.pipelineLayout = it->second;
			m_device.deferRelease(release);
			it = m_layouts.erase(it);
		}
		else
			++it;
	}
	for (auto it = m_linked.begin(); it != m_linked.end();)
	{
		// b carries the point-size bit; masking it lets one id match both the plain link and the
		// point-size link.
		if (it->first.a == id || (it->first.b & ~PointSizeBit) == id)
		{
			if (it->second)
			{
				SDeferredRelease release;
				release.module = it->second;
				m_device.deferRelease(release);
			}
			it = m_linked.erase(it);
		}
		else
			++it;
	}
	auto point = m_pointSize.find(id);
	if (point != m_pointSize.end())
	{
		if (point->second)
		{
			SDeferredRelease release;
			release.module = point->second;
			m_device.deferRelease(release);
		}
		m_pointSize.erase(point);
	}
}

// Keeps a one-entry memo so repeated draws with the same state skip the hash lookup. A failed
// create is stored as a null pipeline, so it is not retried and its error is reported once. The
// returned reference points into the map and stays valid until forget erases that key.
const CPipelineCache::SPipeline& CPipelineCache::get(const SPipelineKey& key, CVkShader* vertex, CVkShader* geometry,
	CVkShader* pixel, CVkInputLayout* layout)
{
	if (m_haveLast && key == m_lastKey)
		return m_lastPipeline;
	auto found = m_pipelines.find(key);
	if (found == m_pipelines.end())
		found = m_pipelines.emplace(key, create(key, vertex, geometry, pixel, layout)).first;
	m_lastKey = key;
	m_lastPipeline = found->second;
	m_haveLast = true;
	return found->second;
}

// Vulkan takes the size in bytes, so 100 words give a codeSize of 400. Returns null after check
// has reported a failure. Otherwise the module is given the shader's name for debugging tools.
VkShaderModule CPipelineCache::createModule(const std::vector<uint32_t>& words, const char* name)
{
	VkShaderModuleCreateInfo info = { VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO };
	info.codeSize = words.size() * 4;
	info.pCode = words.data();
	VkShaderModule module = VK_NULL_HANDLE;
	if (!m_device.check(vkCreateShaderModule(m_device.m_device, &info, nullptr, &module), "vkCreateShaderModule"))
		return VK_NULL_HANDLE;
	m_device.setDebugName(VK_OBJECT_TYPE_SHADER_MODULE, uint64_t(module), name);
	return module;
}

VkShaderModule CPipelineCache::linkedModule(CVkShader* producer, CVkShader* consumer, bool pointSize)
{
	// Example: producer id 5 and consumer id 9 with a point size give the key {5, 9 | 2^63}, which
	// is separate from the plain {5, 9}.
	const SPair pair = { producer->m_id, consumer->m_id | (pointSize ? PointSizeBit : 0) };
	auto found = m_linked.find(pair);
	if (found != m_linked.end())
		return found->second ? found->second : consumer->m_module;

	// Each input takes the location of the producer's output of the same semantic; an input
	// nobody writes gets a location above all of them.
	int32_t unused = 0;
	// The first free location sits above the producer's highest output. Outputs at 0 and 3 give
	// unused = 4.
	for (const spirv::SInterfaceVariable& output : producer->m_interface.variables)
		if (output.storage == spirv::StorageClass::Output && output.location >= unused)
			unused = output.location + 1;
	std::vector<uint32_t> words;
	for (const spirv::SInterfaceVariable& input : consumer->m_interface.variables)
	{
		// Built-ins, inputs without a location and inputs without a semantic keep the location
		// they have.
		if (input.storage != spirv::StorageClass::Input || input.builtIn >= 0 || input.location < 0
			|| input.semanticName.empty())
			continue;
		int32_t location = -1;
		for (const spirv::SInterfaceVariable& output : producer->m_interface.variables)
		{
			if (output.storage == spirv::StorageClass::Output && output.builtIn < 0 && output.location >= 0
				&& output.semanticIndex == input.semanticIndex && output.semanticName == input.semanticName)
			{
				location = output.location;
				break;
			}
		}
		// Each unmatched input takes the next free location. In the example, two such inputs get 4
		// and 5, so they never collide with a written output.
		if (location < 0)
			location = unused++;
		// The words are copied only when the first location actually changes. A consumer that
		// already matches costs no extra module.
		if (location == input.location)
			continue;
		if (words.empty())
			words = consumer->m_words;
		spirv::setLocation(words, input.id, uint32_t(location));
	}
	if (pointSize)
	{
		if (words.empty())
			words = consumer->m_words;
		// This failure is not cached, so the next pipeline that needs this link tries again and
		// reports again.
		if (!spirv::addPointSizeOutput(words))
		{
			m_device.error(__FILE__, __LINE__, "draw: cannot give shader '%s' a point size for points",
				nameOf(consumer));
			return VK_NULL_HANDLE;
		}
	}
	VkShaderModule module = VK_NULL_HANDLE;
	if (!words.empty())
	{
		module = createModule(words, consumer->m_name.c_str());
		if (!module)
			return VK_NULL_HANDLE;
	}
	// Stores null when no copy was needed, so later lookups return the consumer's module without
	// recomputing.
	m_linked.emplace(pair, module);
	return module ? module : consumer->m_module;
}

// Cached by shader id, including a null result when the output cannot be added or the module
// cannot be made. The error is therefore reported once, and later calls also get null.
VkShaderModule CPipelineCache::pointSizeModule(CVkShader* shader)
{
	auto found = m_pointSize.find(shader->m_id);
	if (found != m_pointSize.end())
		return found->second;
	std::vector<uint32_t> words = shader->m_words;
	VkShaderModule module = VK_NULL_HANDLE;
	if (spirv::addPointSizeOutput(words))
		module = createModule(words, shader->m_name.c_str());
	else
		m_device.error(__FILE__, __LINE__, "draw: cannot give shader '%s' a point size for point lists",
			nameOf(shader));
	m_pointSize.emplace(shader->m_id, module);
	return module;
}

// Keyed by the three ids, with 0 for an absent stage. The layout holds StageSetCount sets, two per
// stage at textureSetOf and bufferSetOf. An absent stage gets the empty layout in its slots, so
// the set numbers baked into the shaders stay the same whichever stages are present.
VkPipelineLayout CPipelineCache::pipelineLayout(CVkShader* vertex, CVkShader* geometry, CVkShader* pixel)
{
	const STriple triple = { vertex->m_id, geometry ? geometry->m_id : 0, pixel ? pixel->m_id : 0 };
	auto found = m_layouts.find(triple);
	if (found != m_layouts.end())
		return found->second;
	VkDescriptorSetLayout sets[StageSetCount];
	const CVkShader* stages[3] = { vertex, geometry, pixel };
	for (uint32_t stage = 0; stage < 3; ++stage)
	{
		sets[textureSetOf(stage)] = stages[stage] ? stages[stage]->m_setLayout : m_emptySetLayout;
		sets[bufferSetOf(stage)] = stages[stage] ? stages[stage]->m_bufferSetLayout : m_emptySetLayout;
	}
	// This is checked only on a cache miss. A failure returns null without caching, and create
	// then returns a result with no pipeline.
	if (m_device.m_properties.limits.maxBoundDescriptorSets < StageSetCount)
	{
		m_device.error(__FILE__, __LINE__, "the GPU binds %u descriptor sets; the kit needs %u",
			m_device.m_properties.limits.maxBoundDescriptorSets, StageSetCount);
		return VK_NULL_HANDLE;
	}
	VkPipelineLayoutCreateInfo info = { VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO };
	info.setLayoutCount = StageSetCount;
	info.pSetLayouts = sets;
	VkPipelineLayout layout = VK_NULL_HANDLE;
	if (!m_device.check(vkCreatePipelineLayout(m_device.m_device, &info, nullptr, &layout), "vkCreatePipelineLayout"))
		return VK_NULL_HANDLE;
	m_layouts.emplace(triple, layout);
	return layout;
}

// Builds every state block from the key and returns the pipeline with its layout. On any failure
// the pipeline is null, and get caches that result. The layout may still be non-null, but it is
// owned by m_layouts, not by the result.
CPipelineCache::SPipeline CPipelineCache::create(const SPipelineKey& key, CVkShader* vertex, CVkShader* geometry,
	CVkShader* pixel, CVkInputLayout* inputLayout)
{
	SPipeline result;
	result.layout = pipelineLayout(vertex, geometry, pixel);
	if (!result.layout)
		return result;

	// Stages, linked by semantic.
	VkPipelineShaderStageCreateInfo stages[3] = {};
	uint32_t stageCount = 0;
	const bool points = key.topology == uint8_t(PrimitiveType::PointList);
	// Returns false when the module is null. Because the calls below chain with ok &&, no later
	// module is built after a failed stage.
	auto addStage = [&](CVkShader* shader, VkShaderModule module) {
		VkPipelineShaderStageCreateInfo& stage = stages[stageCount++];
		stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
		stage.stage = shader->m_stage;
		stage.module = module;
		stage.pName = shader->m_interface.entryPoint.c_str();
		return module != VK_NULL_HANDLE;
	};
	// Points need a size; Direct3D draws them one pixel wide. The stage before the rasteriser
	// gets one when it lacks it: the vertex stage for a point list, or a geometry stage that
	// emits points.
	const bool vertexNeedsPointSize = points && !geometry && !vertex->m_writesPointSize;
	// (Without the GPU's geometry point size, points from a geometry stage are one pixel anyway.)
	const bool geometryNeedsPointSize = geometry && geometry->m_emitsPoints && !geometry->m_writesPointSize
		&& m_device.m_features.shaderTessellationAndGeometryPointSize;
	// The vertex stage always comes first. lastStage is the stage the pixel stage links to: the
	// geometry stage when there is one, otherwise the vertex stage.
	bool ok = addStage(vertex, vertexNeedsPointSize ? pointSizeModule(vertex) : vertex->m_module);
	CVkShader* lastStage = vertex;
	if (geometry)
	{
		ok = ok && addStage(geometry, linkedModule(vertex, geometry, geometryNeedsPointSize));
		lastStage = geometry;
	}
	if (pixel)
		ok = ok && addStage(pixel, linkedModule(lastStage, pixel, false));
	if (!ok)
		return result;

	// Vertex inputs by semantic.
	std::vector<VkVertexInputAttributeDescription> attributes;
	// Every located, non-built-in vertex input must find an attribute; inputs the layout does not
	// cover are an error, not a default.
	for (const spirv::SInterfaceVariable& input : vertex->m_interface.variables)
	{
		if (input.storage != spirv::StorageClass::Input || input.builtIn >= 0 || input.location < 0)
			continue;
		const SVertexAttributeDesc* match = nullptr;
		if (inputLayout)
		{
			for (uint32_t i = 0; i < inputLayout->getAttributeCount(); ++i)
			{
				const SVertexAttributeDesc& attribute = inputLayout->getAttribute(i);
				// An input with no semantic matches the attribute at its own location index. An
				// input with a semantic matches by index and by name, ignoring case, so TEXCOORD1
				// matches an attribute named "texcoord" with index 1.
				const bool same = input.semanticName.empty()
					? i == uint32_t(input.location)
					: attribute.semanticIndex == input.semanticIndex
						&& strcasecmp(attribute.semanticName, input.semanticName.c_str()) == 0;
				if (same)
				{
					match = &attribute;
					break;
				}
			}
		}
		// One unmatched input fails the whole pipeline. With no input layout, any vertex input
		// fails.
		if (!match)
		{
			m_device.error(__FILE__, __LINE__, "draw: the input %s%u of vertex shader '%s' is not in the input layout",
				input.semanticName.c_str(), input.semanticIndex, nameOf(vertex));
			return result;
		}
		VkVertexInputAttributeDescription a = {};
		a.location = uint32_t(input.location);
		a.binding = 0;
		a.format = toVkFormat(match->format);
		a.offset = match->offset;
		attributes.push_back(a);
	}
	// All attributes read from a single per-vertex binding 0, with the stride from the key and
	// each offset from the layout.
	VkVertexInputBindingDescription binding = { 0, key.stride, VK_VERTEX_INPUT_RATE_VERTEX };
	VkPipelineVertexInputStateCreateInfo vertexInput = { VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO };
	// The binding is declared only when there are attributes, so a shader that reads no vertex
	// inputs needs no vertex buffer.
	if (!attributes.empty())
	{
		vertexInput.vertexBindingDescriptionCount = 1;
		vertexInput.pVertexBindingDescriptions = &binding;
		vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
		vertexInput.pVertexAttributeDescriptions = attributes.data();
	}

	VkPipelineInputAssemblyStateCreateInfo assembly = { VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO };
	assembly.topology = toVk(PrimitiveType(key.topology));

	VkPipelineViewportStateCreateInfo viewport = { VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO };
	viewport.viewportCount = 1;
	viewport.scissorCount = 1;

	VkPipelineRasterizationStateCreateInfo raster = { VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO };
	// Clamping replaces clipping only when depth clip is off and the GPU can clamp. Otherwise
	// depth clipping stays on.
	raster.depthClampEnable = !key.depthClip && m_device.m_features.depthClamp ? VK_TRUE : VK_FALSE;
	// Wireframe falls back to solid fill on a GPU without non-solid fill modes.
	raster.polygonMode = key.fillMode == uint8_t(FillMode::Wireframe) && m_device.m_features.fillModeNonSolid
		? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
	// Front and Back cull their faces; any other value culls nothing.
	raster.cullMode = key.cullMode == uint8_t(CullMode::Front) ? VK_CULL_MODE_FRONT_BIT
		: key.cullMode == uint8_t(CullMode::Back) ? VK_CULL_MODE_BACK_BIT : VK_CULL_MODE_NONE;
	// The viewport's negative height mirrors y, which keeps Direct3D's screen-space winding.
	raster.frontFace = key.frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
	// Bias is on when either term is nonzero. The integer bias becomes the constant factor as is,
	// so a depthBias of 2 gives 2.0. The bias clamp stays 0, which means no clamp.
	raster.depthBiasEnable = key.depthBias != 0 || key.slopeScaledDepthBias != 0 ? VK_TRUE : VK_FALSE;
	raster.depthBiasConstantFactor = float(key.depthBias);
	raster.depthBiasSlopeFactor = key.slopeScaledDepthBias;
	raster.lineWidth = 1.0f;

	VkPipelineMultisampleStateCreateInfo multisample = { VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO };
	// The key holds the sample count itself, which equals the Vulkan flag bit: 4 gives
	// VK_SAMPLE_COUNT_4_BIT. Any value that is not a power of two up to the device's limit is
	// invalid here.
	multisample.rasterizationSamples = VkSampleCountFlagBits(key.samples);
	multisample.alphaToCoverageEnable = key.alphaToCoverage;

	const SDepthStencilState& ds = key.depthStencil;
	VkPipelineDepthStencilStateCreateInfo depth = { VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO };
	depth.depthTestEnable = ds.depthTest;
	// Depth writes are requested only with the depth test on.
	depth.depthWriteEnable = ds.depthTest && ds.depthWrite;
	depth.depthCompareOp = toVk(ds.depthFunc);
	depth.stencilTestEnable = ds.stencilEnable;
	depth.front = toVk(ds.frontFace, ds);
	depth.back = toVk(ds.backFace, ds);
	// Depth bounds testing is not enabled; the range is only given full values.
	depth.minDepthBounds = 0;
	depth.maxDepthBounds = 1;

	VkPipelineColorBlendAttachmentState blends[8] = {};
	VkFormat colorFormats[8] = {};
	// Without independent blend, every target takes blend[0], so three targets all blend as target
	// 0. The mask is cut to its four RGBA bits.
	for (uint32_t i = 0; i < key.colorCount; ++i)
	{
		colorFormats[i] = VkFormat(key.colorFormats[i]);
		const SBlendTarget& target = key.blend[m_device.m_features.independentBlend ? i : 0];
		VkPipelineColorBlendAttachmentState& b = blends[i];
		b.blendEnable = target.enable;
		b.srcColorBlendFactor = toVk(target.srcBlend);
		b.dstColorBlendFactor = toVk(target.destBlend);
		b.colorBlendOp = toVk(target.blendOp);
		b.srcAlphaBlendFactor = toVk(target.srcBlendAlpha);
		b.dstAlphaBlendFactor = toVk(target.destBlendAlpha);
		b.alphaBlendOp = toVk(target.blendOpAlpha);
		b.colorWriteMask = target.colorWriteMask & 15u;
	}
	VkPipelineColorBlendStateCreateInfo blend = { VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO };
	blend.attachmentCount = key.colorCount;
	blend.pAttachments = blends;

	// These four states are supplied when the draw is recorded. This keeps them out of the key, so
	// changing them does not make new pipelines.
	const VkDynamicState dynamics[] = { VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
		VK_DYNAMIC_STATE_STENCIL_REFERENCE, VK_DYNAMIC_STATE_BLEND_CONSTANTS };
	VkPipelineDynamicStateCreateInfo dynamic = { VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO };
	dynamic.dynamicStateCount = uint32_t(sizeof(dynamics) / sizeof(dynamics[0]));
	dynamic.pDynamicStates = dynamics;

	// Formats for dynamic rendering. The stencil format is set only for the three combined
	// depth-stencil formats; for a depth-only format it stays undefined and the pipeline has no
	// stencil attachment.
	VkPipelineRenderingCreateInfo rendering = { VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO };
	rendering.colorAttachmentCount = key.colorCount;
	rendering.pColorAttachmentFormats = colorFormats;
	rendering.depthAttachmentFormat = VkFormat(key.depthFormat);
	const VkFormat depthFormat = VkFormat(key.depthFormat);
	if (depthFormat == VK_FORMAT_D24_UNORM_S8_UINT || depthFormat == VK_FORMAT_D32_SFLOAT_S8_UINT
		|| depthFormat == VK_FORMAT_D16_UNORM_S8_UINT)
		rendering.stencilAttachmentFormat = depthFormat;

	VkGraphicsPipelineCreateInfo info = { VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO };
	info.pNext = &rendering;
	info.stageCount = stageCount;
	info.pStages = stages;
	info.pVertexInputState = &vertexInput;
	info.pInputAssemblyState = &assembly;
	info.pViewportState = &viewport;
	info.pRasterizationState = &raster;
	info.pMultisampleState = &multisample;
	info.pDepthStencilState = &depth;
	info.pColorBlendState = &blend;
	info.pDynamicState = &dynamic;
	info.layout = result.layout;
	// Only successful creations are counted. A failure leaves the pipeline null, and the caller
	// caches that.
	if (m_device.check(vkCreateGraphicsPipelines(m_device.m_device, m_cache, 1, &info, nullptr, &result.pipeline),
			"draw: vkCreateGraphicsPipelines"))
		++m_device.m_pipelinesMade;
	else
		result.pipeline = VK_NULL_HANDLE;
	return result;
}

} // namespace rdkit
