// Shaders: SPIR-V modules with their stage interface (for linking by semantic) and the
// resources they declare (for the stage's descriptor set), read when the shader is made.
#include "CVkKit.h"

#include <spirv_cross/spirv_cross.hpp>

#include <algorithm>
#include <cstring>
#include <exception>

namespace rdkit
{
namespace
{
// The SPIR-V magic word, and SPIR-V's BuiltIn numbers for PointSize and VertexIndex.
const uint32_t SpirvMagic = 0x07230203u;
const int32_t BuiltInPointSize = 1;
const int32_t BuiltInVertexIndex = 42;

// set is the stage's base number, passed to textureSetOf and bufferSetOf. executionModel is the
// SPIR-V execution model that the module's entry point must have.
struct SStageInfo
{
	VkShaderStageFlagBits stage;
	uint32_t set;
	uint32_t executionModel;
};

// Returns false for a type outside the three stages, and createShader rejects it.
bool stageInfo(ShaderType type, SStageInfo& info)
{
	switch (type)
	{
	case ShaderType::Vertex: info = { VK_SHADER_STAGE_VERTEX_BIT, 0, 0 }; return true;
	case ShaderType::Geometry: info = { VK_SHADER_STAGE_GEOMETRY_BIT, 1, 3 }; return true;
	case ShaderType::Pixel: info = { VK_SHADER_STAGE_FRAGMENT_BIT, 2, 4 }; return true;
	}
	return false;
}

// A 3D image has no array form. Any dimension not listed is flagged unsupported, and createShader
// rejects it.
VkImageViewType viewTypeOf(const spirv_cross::SPIRType& type, bool& supported)
{
	supported = true;
	const bool arrayed = type.image.arrayed;
	switch (type.image.dim)
	{
	case spv::Dim1D: return arrayed ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
	case spv::Dim2D: return arrayed ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
	case spv::Dim3D: return VK_IMAGE_VIEW_TYPE_3D;
	case spv::DimCube: return arrayed ? VK_IMAGE_VIEW_TYPE_CUBE_ARRAY : VK_IMAGE_VIEW_TYPE_CUBE;
	default: supported = false; return VK_IMAGE_VIEW_TYPE_2D;
	}
}
//! Moves the resources to the stage's two descriptor sets: the constant buffers (their
//! variables' ids) to one, the textures and samplers to the other.
bool moveResourcesToTheirSets(std::vector<uint32_t>& words, const std::vector<uint32_t>& bufferIds, uint32_t textureSet,
	uint32_t bufferSet)
{
	// Walks the instructions after the five-word header. Each instruction holds its word count in
	// the high 16 bits and its opcode in the low 16. A zero count or one that runs past the end
	// fails the walk, so it cannot stall or read out of bounds. A four-word DescriptorSet
	// decoration is laid out as opcode, target id, decoration and set, so word 3 is rewritten.
	const uint32_t OpDecorate = 71, DecorationDescriptorSet = 34;
	size_t at = 5;
	while (at < words.size())
	{
		const uint32_t count = words[at] >> 16;
		if (count == 0 || at + count > words.size())
			return false;
		if ((words[at] & 0xFFFFu) == OpDecorate && count == 4 && words[at + 2] == DecorationDescriptorSet)
		{
			const bool buffer = std::find(bufferIds.begin(), bufferIds.end(), words[at + 1]) != bufferIds.end();
			words[at + 3] = buffer ? bufferSet : textureSet;
		}
		at += count;
	}
	return true;
}
} // namespace

// The name is copied into the shader, and the stored description points at that copy, so debugName
// stays valid after the caller's string is gone.
CVkShader::CVkShader(CVkDevice* device, const SShaderDesc& desc)
	: m_device(device), m_desc(desc), m_name(desc.debugName ? desc.debugName : "")
{
	m_desc.debugName = m_name.c_str();
	m_id = m_device->nextObjectId();
	m_device->grab();
	++m_device->m_liveShaders;
}

// Pipelines and links made with this shader are forgotten first. The module and the texture set
// layout share one release; the buffer layout needs a release of its own because a release carries
// one set layout.
CVkShader::~CVkShader()
{
	m_device->forgetPipelinesOf(m_id);
	SDeferredRelease release;
	release.module = m_module;
	release.setLayout = m_setLayout;
	if (m_module || m_setLayout)
		m_device->deferRelease(release);
	if (m_bufferSetLayout)
	{
		SDeferredRelease buffers;
		buffers.setLayout = m_bufferSetLayout;
		m_device->deferRelease(buffers);
	}
	--m_device->m_liveShaders;
	m_device->drop();
}

IShader* CVkDevice::createShader(const SShaderDesc& desc, const void* code, size_t size)
{
	const char* name = desc.debugName ? desc.debugName : "";
	SStageInfo stage;
	if (!stageInfo(desc.type, stage))
	{
		error(__FILE__, __LINE__, "createShader '%s': unknown stage %u", name, unsigned(desc.type));
		return nullptr;
	}
	// 20 bytes is the five-word SPIR-V header. The size must be whole words, and the first word
	// must be the magic number.
	if (!code || size < 20 || size % 4 != 0 || static_cast<const uint32_t*>(code)[0] != SpirvMagic)
	{
		error(__FILE__, __LINE__, "createShader '%s': the code is not a SPIR-V module (%zu bytes)", name, size);
		return nullptr;
	}
	if (desc.type == ShaderType::Geometry && !m_features.geometryShader)
	{
		error(__FILE__, __LINE__, "createShader '%s': the GPU has no geometry shaders", name);
		return nullptr;
	}

	// The RefPtr owns the shader while it is built. Every early return drops it, and the
	// destructor releases whatever was made up to that point.
	RefPtr<CVkShader> shader = RefPtr<CVkShader>::adopt(new CVkShader(this, desc));
	shader->m_stage = stage.stage;
	shader->m_set = stage.set;
	shader->m_words.assign(static_cast<const uint32_t*>(code), static_cast<const uint32_t*>(code) + size / 4);
	if (!spirv::readInterface(shader->m_words.data(), shader->m_words.size(), shader->m_interface))
	{
		error(__FILE__, __LINE__, "createShader '%s': the SPIR-V module cannot be read", name);
		return nullptr;
	}
	if (shader->m_interface.executionModel != stage.executionModel)
	{
		error(__FILE__, __LINE__, "createShader '%s': the module's entry point is of stage %u, not %u", name,
			shader->m_interface.executionModel, stage.executionModel);
		return nullptr;
	}
	for (const spirv::SInterfaceVariable& variable : shader->m_interface.variables)
	{
		if (variable.storage == spirv::StorageClass::Output && variable.builtIn == BuiltInPointSize)
			shader->m_writesPointSize = true;
		if (variable.storage == spirv::StorageClass::Input && variable.builtIn == BuiltInVertexIndex)
			shader->m_readsVertexId = true;
		// A pixel output's location is its target; an array or matrix covers the ones after it.
		if (desc.type == ShaderType::Pixel && variable.storage == spirv::StorageClass::Output && variable.builtIn < 0
			&& variable.location >= 0 && variable.location < 32)
			shader->m_targetsWritten |= variable.componentCount ? 1u << variable.location : ~0u << variable.location;
	}

	// The resources it declares, each at its set and binding.
	std::vector<uint32_t> bufferIds;
	try
	{
		spirv_cross::Compiler reflection(shader->m_words.data(), shader->m_words.size());
		// Only geometry shaders read these execution modes; other stages keep them false.
		shader->m_emitsPoints = desc.type == ShaderType::Geometry
			&& reflection.get_execution_mode_bitset().get(spv::ExecutionModeOutputPoints);
		shader->m_takesPoints = desc.type == ShaderType::Geometry
			&& reflection.get_execution_mode_bitset().get(spv::ExecutionModeInputPoints);
		shader->m_takesTriangles = desc.type == ShaderType::Geometry
			&& reflection.get_execution_mode_bitset().get(spv::ExecutionModeTriangles);
		const spirv_cross::ShaderResources resources = reflection.get_shader_resources();
		// Records one resource's binding. It fails on arrays that are not one-dimensional with a
		// literal nonzero size, on a set other than the stage's own, and on unsupported texture
		// dimensions. Constant buffers also record their block size and the byte ranges the module
		// actually reads.
		auto add = [&](const spirv_cross::Resource& resource, VkDescriptorType type) -> bool {
			const uint32_t set = reflection.get_decoration(resource.id, spv::DecorationDescriptorSet);
			SShaderBinding binding;
			binding.binding = reflection.get_decoration(resource.id, spv::DecorationBinding);
			binding.type = type;
			const spirv_cross::SPIRType& resourceType = reflection.get_type(resource.type_id);
			if (!resourceType.array.empty())
			{
				if (resourceType.array.size() > 1 || !resourceType.array_size_literal[0] || resourceType.array[0] == 0)
				{
					error(__FILE__, __LINE__, "createShader '%s': resource '%s' is an array the kit cannot bind", name,
						resource.name.c_str());
					return false;
				}
				binding.count = resourceType.array[0];
			}
			// Modules must declare resources in the stage's own set: 0 for vertex, 1 for geometry,
			// 2 for pixel. The set is renumbered afterwards by moveResourcesToTheirSets.
			if (set != stage.set)
			{
				error(__FILE__, __LINE__, "createShader '%s': resource '%s' is in descriptor set %u; the stage reads set %u",
					name, resource.name.c_str(), set, stage.set);
				return false;
			}
			if (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
			{
				bool supported = false;
				binding.viewType = viewTypeOf(resourceType, supported);
				binding.multisampled = resourceType.image.ms;
				if (!supported)
				{
					error(__FILE__, __LINE__, "createShader '%s': texture '%s' has a dimension the kit cannot bind", name,
						resource.name.c_str());
					return false;
				}
			}
			if (type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC)
			{
				binding.blockSize = uint32_t(reflection.get_declared_struct_size(reflection.get_type(resource.base_type_id)));
				// A block holds every constant of its effect; one technique reads a few.
				for (const spirv_cross::BufferRange& range : reflection.get_active_buffer_ranges(resource.id))
					binding.readRanges.emplace_back(uint32_t(range.offset), uint32_t(range.range));
			}
			shader->m_bindings.push_back(binding);
			return true;
		};
		bool ok = true;
		for (const spirv_cross::Resource& r : resources.separate_images)
			ok = ok && add(r, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
		for (const spirv_cross::Resource& r : resources.separate_samplers)
			ok = ok && add(r, VK_DESCRIPTOR_TYPE_SAMPLER);
		for (const spirv_cross::Resource& r : resources.sampled_images)
			ok = ok && add(r, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
		// The ids of constant buffers are collected so the renumbering can send them to the buffer
		// set.
		for (const spirv_cross::Resource& r : resources.uniform_buffers)
		{
			ok = ok && add(r, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);
			bufferIds.push_back(r.id);
		}
		if (!resources.storage_buffers.empty() || !resources.storage_images.empty()
			|| !resources.push_constant_buffers.empty())
		{
			error(__FILE__, __LINE__, "createShader '%s': storage buffers, storage images and push constants are not "
				"supported", name);
			ok = false;
		}
		if (!ok)
			return nullptr;
	}
	catch (const std::exception& e)
	{
		error(__FILE__, __LINE__, "createShader '%s': the module cannot be reflected: %s", name, e.what());
		return nullptr;
	}
	// Sorting by binding lets the overlap check compare only neighbours.
	std::sort(shader->m_bindings.begin(), shader->m_bindings.end(),
		[](const SShaderBinding& a, const SShaderBinding& b) { return a.binding < b.binding; });
	// Counted wide: array sizes from the module must not wrap into a small count.
	uint64_t samplers = 0, images = 0, buffers = 0, resources = 0;
	for (size_t i = 0; i < shader->m_bindings.size(); ++i)
	{
		const SShaderBinding& binding = shader->m_bindings[i];
		// A binding covers count slots: binding 2 with a count of 3 covers 2 to 4, so a next
		// binding at 4 is rejected.
		if (i > 0 && uint64_t(shader->m_bindings[i - 1].binding) + shader->m_bindings[i - 1].count > binding.binding)
		{
			error(__FILE__, __LINE__, "createShader '%s': two resources share binding %u", name, binding.binding);
			return nullptr;
		}
		resources += binding.count;
		if (binding.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC)
			buffers += binding.count;
		// A combined image-sampler counts as a sampler and as a texture.
		if (binding.type == VK_DESCRIPTOR_TYPE_SAMPLER || binding.type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
			samplers += binding.count;
		if (binding.type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || binding.type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
			images += binding.count;
		if (binding.type == VK_DESCRIPTOR_TYPE_SAMPLER)
			shader->m_hasSeparateSamplers = true;
		if (binding.viewType == VK_IMAGE_VIEW_TYPE_CUBE_ARRAY && !m_features.imageCubeArray)
		{
			error(__FILE__, __LINE__, "createShader '%s': the GPU cannot sample cube arrays", name);
			return nullptr;
		}
	}
	// A pipeline layout holds the three stages' sets, so each stage gets a third of the set limits.
	const VkPhysicalDeviceLimits& limits = m_properties.limits;
	// With a maxDescriptorSetUniformBuffersDynamic of 24, one stage may hold at most 8 constant
	// buffers.
	if (buffers > MaxConstantBuffersPerStage || buffers > limits.maxPerStageDescriptorUniformBuffers
		|| buffers * 3 > limits.maxDescriptorSetUniformBuffersDynamic)
	{
		error(__FILE__, __LINE__, "createShader '%s': %llu constant buffers are more than the GPU binds", name,
			static_cast<unsigned long long>(buffers));
		return nullptr;
	}
	if (samplers > limits.maxPerStageDescriptorSamplers || samplers * 3 > limits.maxDescriptorSetSamplers
		|| images > limits.maxPerStageDescriptorSampledImages || images * 3 > limits.maxDescriptorSetSampledImages
		|| resources > limits.maxPerStageResources)
	{
		error(__FILE__, __LINE__, "createShader '%s': %llu samplers and %llu textures are more than the GPU binds", name,
			static_cast<unsigned long long>(samplers), static_cast<unsigned long long>(images));
		return nullptr;
	}
	shader->m_dynamicBuffers = uint32_t(buffers);

	// Two layouts: textures and samplers; constant buffers.
	for (int buffersSet = 0; buffersSet < 2; ++buffersSet)
	{
		std::vector<VkDescriptorSetLayoutBinding> layoutBindings;
		for (const SShaderBinding& binding : shader->m_bindings)
		{
			if ((binding.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC) != (buffersSet == 1))
				continue;
			VkDescriptorSetLayoutBinding b = {};
			b.binding = binding.binding;
			b.descriptorType = binding.type;
			b.descriptorCount = binding.count;
			b.stageFlags = stage.stage;
			layoutBindings.push_back(b);
		}
		VkDescriptorSetLayoutCreateInfo layout = { VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO };
		layout.bindingCount = uint32_t(layoutBindings.size());
		layout.pBindings = layoutBindings.data();
		if (!check(vkCreateDescriptorSetLayout(m_device, &layout, nullptr,
				buffersSet ? &shader->m_bufferSetLayout : &shader->m_setLayout),
				"createShader: vkCreateDescriptorSetLayout"))
			return nullptr;
	}
	// Renumbering happens only after reflection and layout creation, because both read the
	// original set numbers.
	if (!moveResourcesToTheirSets(shader->m_words, bufferIds, textureSetOf(stage.set), bufferSetOf(stage.set)))
	{
		error(__FILE__, __LINE__, "createShader '%s': the SPIR-V module cannot be read", name);
		return nullptr;
	}

	VkShaderModuleCreateInfo module = { VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO };
	module.codeSize = shader->m_words.size() * 4;
	module.pCode = shader->m_words.data();
	if (!check(vkCreateShaderModule(m_device, &module, nullptr, &shader->m_module), "createShader: vkCreateShaderModule"))
		return nullptr;
	setDebugName(VK_OBJECT_TYPE_SHADER_MODULE, uint64_t(shader->m_module), name);

	// The extra reference is taken before the RefPtr releases its own at scope end, so the caller
	// receives exactly one.
	CVkShader* result = shader.get();
	result->grab();
	return result;
}

} // namespace rdkit
