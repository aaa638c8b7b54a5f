// Buffers: vertex and index buffers in GPU memory or in host memory the GPU reads in place, and
// constant buffers whose every write is a new version in the upload ring, so a draw keeps the
// contents it was recorded with.
#include "CVkKit.h"

#include <cstring>

namespace rdkit
{

CVkBuffer::CVkBuffer(CVkDevice* device, const SBufferDesc& desc)
	: m_device(device), m_desc(desc), m_name(desc.debugName ? desc.debugName : "")
{
	m_desc.debugName = m_name.c_str();
	m_device->grab();
	++m_device->m_liveBuffers;
}

CVkBuffer::~CVkBuffer()
{
	if (m_buffer || m_memory)
	{
		SDeferredRelease release;
		release.buffer = m_buffer;
		release.memory = m_memory;
		m_device->deferRelease(release);
	}
	--m_device->m_liveBuffers;
	m_device->drop();
}

IBuffer* CVkDevice::createBuffer(const SBufferDesc& desc, const void* data)
{
	const char* name = desc.debugName ? desc.debugName : "";
	if (desc.byteSize == 0)
	{
		error(__FILE__, __LINE__, "createBuffer '%s': size 0", name);
		return nullptr;
	}
	if (desc.isConstantBuffer && (desc.isVertexBuffer || desc.isIndexBuffer))
	{
		// Its versions live in the upload ring: there is no buffer a draw could bind vertices from.
		error(__FILE__, __LINE__, "createBuffer '%s': a constant buffer cannot also hold vertices or indices", name);
		return nullptr;
	}
	if (desc.isConstantBuffer && desc.isHostMapped)
	{
		error(__FILE__, __LINE__, "createBuffer '%s': a constant buffer keeps its versions in the kit's memory", name);
		return nullptr;
	}
	CVkBuffer* buffer = new CVkBuffer(this, desc);
	buffer->m_stamp = nextObjectId();
	if (desc.isConstantBuffer)
	{
		// Its versions live in the upload ring; there is no storage of its own.
		if (data)
			writeConstantBuffer(buffer, data, desc.byteSize);
		return buffer;
	}
	const VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT
		| (desc.isVertexBuffer ? VK_BUFFER_USAGE_VERTEX_BUFFER_BIT : 0)
		| (desc.isIndexBuffer ? VK_BUFFER_USAGE_INDEX_BUFFER_BIT : 0);
	if (desc.isHostMapped)
	{
		void* mapped = nullptr;
		if (!createHostBuffer(desc.byteSize, usage, buffer->m_buffer, buffer->m_memory, &mapped))
		{
			error(__FILE__, __LINE__, "createBuffer '%s': creation of %u bytes failed", name, desc.byteSize);
			buffer->drop();
			return nullptr;
		}
		buffer->m_mapped = static_cast<uint8_t*>(mapped);
		setDebugName(VK_OBJECT_TYPE_BUFFER, uint64_t(buffer->m_buffer), name);
		if (data)
			writeMapped(buffer, data, desc.byteSize, 0);
		return buffer;
	}
	VkBufferCreateInfo info = { VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO };
	info.size = desc.byteSize;
	info.usage = usage;
	info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
	bool ok = check(vkCreateBuffer(m_device, &info, nullptr, &buffer->m_buffer), "createBuffer: vkCreateBuffer");
	if (ok)
	{
		VkMemoryRequirements requirements;
		vkGetBufferMemoryRequirements(m_device, buffer->m_buffer, &requirements);
		ok = allocateMemory(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, buffer->m_memory)
			&& check(vkBindBufferMemory(m_device, buffer->m_buffer, buffer->m_memory, 0), "createBuffer: vkBindBufferMemory");
	}
	if (!ok)
	{
		error(__FILE__, __LINE__, "createBuffer '%s': creation of %u bytes failed", name, desc.byteSize);
		buffer->drop();
		return nullptr;
	}
	setDebugName(VK_OBJECT_TYPE_BUFFER, uint64_t(buffer->m_buffer), name);
	if (data)
		writeBuffer(buffer, data, desc.byteSize, 0);
	return buffer;
}

void CVkDevice::writeBuffer(IBuffer* ibuffer, const void* data, size_t size, size_t offset)
{
	CVkBuffer* buffer = static_cast<CVkBuffer*>(ibuffer);
	if (!buffer || !data || size == 0 || offset + size > buffer->getDesc().byteSize || offset + size < offset)
	{
		error(__FILE__, __LINE__, "writeBuffer '%s': no data or %zu bytes at %zu outside the buffer",
			buffer ? buffer->m_name.c_str() : "", size, offset);
		return;
	}
	if (buffer->getDesc().isConstantBuffer)
	{
		if (offset != 0)
		{
			error(__FILE__, __LINE__, "writeBuffer '%s': a constant buffer is written whole", buffer->m_name.c_str());
			return;
		}
		writeConstantBuffer(buffer, data, size);
		return;
	}
	if (buffer->m_mapped)
	{
		// The GPU reads this memory in place: no copy, no barrier, rendering stays open.
		writeMapped(buffer, data, size, offset);
		return;
	}
	SUploadSlice slice;
	if (!m_upload->allocate(size, 16, slice))
		return;
	spoilFingerprint();
	buffer->m_stamp = nextObjectId();
	std::memcpy(slice.mapped, data, size);
	VkBufferCopy region = { slice.offset, offset, size };
	barrier();
	vkCmdCopyBuffer(commandBuffer(), slice.buffer, buffer->m_buffer, 1, &region);
	barrier();
}

IBuffer* CVkDevice::createConstantBuffer(uint32_t byteSize, const char* debugName)
{
	SBufferDesc desc;
	desc.byteSize = byteSize;
	desc.isConstantBuffer = true;
	desc.debugName = debugName;
	return createBuffer(desc, nullptr);
}

void CVkDevice::writeConstantBuffer(IBuffer* ibuffer, const void* data, size_t size)
{
	CVkBuffer* buffer = static_cast<CVkBuffer*>(ibuffer);
	if (!buffer || !buffer->getDesc().isConstantBuffer || !data || size > buffer->getDesc().byteSize)
	{
		error(__FILE__, __LINE__, "writeConstantBuffer '%s': not a constant buffer, no data or %zu bytes too many",
			buffer ? buffer->m_name.c_str() : "", size);
		return;
	}
	SUploadSlice slice;
	if (!m_upload->allocate(buffer->getDesc().byteSize, m_properties.limits.minUniformBufferOffsetAlignment, slice))
		return;
	// A shorter write keeps the rest of the previous contents (zero at first).
	buffer->m_contents.resize(buffer->getDesc().byteSize, 0);
	std::memcpy(buffer->m_contents.data(), data, size);
	std::memcpy(slice.mapped, buffer->m_contents.data(), buffer->m_contents.size());
	buffer->m_version = slice;
	buffer->m_versionSubmission = getRecordingSubmission();
	buffer->m_hasVersion = true;
}

bool CVkDevice::currentConstantVersion(CVkBuffer* buffer, SUploadSlice& slice)
{
	if (!buffer->m_hasVersion)
		return false;
	if (buffer->m_versionSubmission != getRecordingSubmission())
	{
		// Written for an earlier submission: its ring memory may be reused once that one is
		// done, so this submission reads a fresh copy of the same contents.
		SUploadSlice fresh;
		if (!m_upload->allocate(buffer->m_contents.size(), m_properties.limits.minUniformBufferOffsetAlignment, fresh))
			return false;
		std::memcpy(fresh.mapped, buffer->m_contents.data(), buffer->m_contents.size());
		buffer->m_version = fresh;
		buffer->m_versionSubmission = getRecordingSubmission();
	}
	slice = buffer->m_version;
	return true;
}

bool CVkDevice::readBuffer(IBuffer* ibuffer, void* memory, size_t size, size_t offset)
{
	CVkBuffer* buffer = static_cast<CVkBuffer*>(ibuffer);
	if (!buffer || !memory || size == 0 || offset + size > buffer->getDesc().byteSize || offset + size < offset)
	{
		error(__FILE__, __LINE__, "readBuffer '%s': no memory or %zu bytes at %zu outside the buffer",
			buffer ? buffer->m_name.c_str() : "", size, offset);
		return false;
	}
	if (buffer->getDesc().isConstantBuffer)
	{
		// The newest contents are in host memory already.
		if (buffer->m_hasVersion)
			std::memcpy(memory, buffer->m_contents.data() + offset, size);
		else
			std::memset(memory, 0, size);
		return true;
	}
	if (buffer->m_mapped)
	{
		// Only the host writes it.
		std::memcpy(memory, buffer->m_mapped + offset, size);
		return true;
	}
	VkBuffer staging = VK_NULL_HANDLE;
	VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
	void* mapped = nullptr;
	if (!createHostBuffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, staging, stagingMemory, &mapped))
		return false;
	VkBufferCopy region = { offset, 0, size };
	barrier();
	vkCmdCopyBuffer(commandBuffer(), buffer->m_buffer, staging, 1, &region);
	const bool done = flushAndWait();
	if (done)
		std::memcpy(memory, mapped, size);
	vkDestroyBuffer(m_device, staging, nullptr);
	vkFreeMemory(m_device, stagingMemory, nullptr);
	return done;
}

} // namespace rdkit
