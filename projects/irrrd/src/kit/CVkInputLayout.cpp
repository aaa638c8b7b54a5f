// Input layouts: vertex attributes by semantic, matched to the vertex shader's inputs when a
// pipeline is made.
#include "CVkKit.h"

namespace rdkit
{

CVkInputLayout::CVkInputLayout(CVkDevice* device, const SVertexAttributeDesc* attributes, uint32_t count)
	: m_device(device)
{
	m_id = m_device->nextObjectId();
	m_device->grab();
	m_attributes.assign(attributes, attributes + count);
	m_semantics.resize(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		// "TEXCOORD1" with index 0 and "TEXCOORD" with index 1 name the same attribute.
		uint32_t index = 0;
		spirv::splitSemantic(attributes[i].semanticName, m_semantics[i], index);
		m_attributes[i].semanticIndex += index;
		m_attributes[i].semanticName = nullptr; // set below, once the strings have their final place
	}
	for (uint32_t i = 0; i < count; ++i)
		m_attributes[i].semanticName = m_semantics[i].c_str();
}

CVkInputLayout::~CVkInputLayout()
{
	m_device->forgetPipelinesOf(m_id);
	m_device->drop();
}

IInputLayout* CVkDevice::createInputLayout(const SVertexAttributeDesc* attributes, uint32_t count)
{
	if (count > 0 && !attributes)
	{
		error(__FILE__, __LINE__, "createInputLayout: no attributes");
		return nullptr;
	}
	for (uint32_t i = 0; i < count; ++i)
	{
		const SVertexAttributeDesc& attribute = attributes[i];
		const VkFormat format = toVkFormat(attribute.format);
		VkFormatProperties properties = {};
		if (format != VK_FORMAT_UNDEFINED)
			vkGetPhysicalDeviceFormatProperties(m_physical, format, &properties);
		if (!attribute.semanticName || !*attribute.semanticName
			|| !(properties.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT))
		{
			error(__FILE__, __LINE__, "createInputLayout: attribute %u has no semantic or format %u cannot be read "
				"from vertices", i, unsigned(attribute.format));
			return nullptr;
		}
	}
	return new CVkInputLayout(this, attributes, count);
}

} // namespace rdkit
