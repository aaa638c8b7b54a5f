// Staging memory for uploads and constant-buffer versions, handed out in slices of chunks.
#include "CVkKit.h"

namespace rdkit
{

CUploadRing::~CUploadRing()
{
	for (SUploadChunk& chunk : m_chunks)
		destroyChunk(chunk);
}

bool CUploadRing::createChunk(VkDeviceSize size, SUploadChunk& chunk)
{
	void* mapped = nullptr;
	if (!m_device.createHostBuffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
			chunk.buffer, chunk.memory, &mapped))
		return false;
	chunk.mapped = static_cast<uint8_t*>(mapped);
	chunk.size = size;
	chunk.offset = 0;
	chunk.lastSubmission = 0;
	return true;
}

void CUploadRing::destroyChunk(SUploadChunk& chunk)
{
	if (chunk.buffer)
		vkDestroyBuffer(m_device.m_device, chunk.buffer, nullptr);
	if (chunk.memory)
		vkFreeMemory(m_device.m_device, chunk.memory, nullptr);
	chunk = SUploadChunk();
}

void CUploadRing::markUsed(uint64_t submission)
{
	if (m_haveCurrent)
		m_chunks[0].lastSubmission = submission;
}

bool CUploadRing::placeInCurrent(VkDeviceSize size, VkDeviceSize alignment, uint64_t completed, VkDeviceSize& offset)
{
	const SUploadChunk& current = m_chunks[0];
	while (!m_spans.empty() && m_spans.front().submission <= completed)
		m_spans.pop_front();
	const VkDeviceSize head = current.offset;
	const VkDeviceSize aligned = (head + alignment - 1) / alignment * alignment;
	if (m_spans.empty())
	{
		offset = head >= WarmSize || aligned + size > current.size ? 0 : aligned;
		return size <= current.size;
	}
	// The memory in flight runs from the oldest span's start to the head, around the end once
	// the ring started again.
	const VkDeviceSize tail = m_spans.front().start;
	if (head > tail)
	{
		offset = 0;
		if (head >= WarmSize && tail >= WarmSize && size <= tail)
			return true;
		if (aligned + size <= current.size)
		{
			offset = aligned;
			return true;
		}
		return size <= tail;
	}
	offset = aligned;
	return aligned + size <= tail;
}

void CUploadRing::handOut(VkDeviceSize offset, VkDeviceSize size, uint64_t recording, SUploadSlice& slice)
{
	SUploadChunk& current = m_chunks[0];
	if (!m_spans.empty() && m_spans.back().submission == recording && m_spans.back().end <= offset)
		m_spans.back().end = offset + size;
	else
		m_spans.push_back({ recording, offset, offset + size });
	current.offset = offset + size;
	current.lastSubmission = recording;
	slice.buffer = current.buffer;
	slice.offset = offset;
	slice.mapped = current.mapped + offset;
}

bool CUploadRing::allocate(VkDeviceSize size, VkDeviceSize alignment, SUploadSlice& slice)
{
	if (alignment < 16)
		alignment = 16;
	const uint64_t recording = m_device.getRecordingSubmission();
	const uint64_t completed = m_device.getCompletedSubmission();
	if (m_haveCurrent)
	{
		VkDeviceSize offset = 0;
		if (placeInCurrent(size, alignment, completed, offset))
		{
			handOut(offset, size, recording, slice);
			return true;
		}
		m_haveCurrent = false; // retired: its lastSubmission says when it is free again
	}

	// Reuse a chunk the GPU is done with; chunks larger than the default are freed instead,
	// so one big upload does not keep its memory for ever.
	for (size_t i = 0; i < m_chunks.size();)
	{
		if (m_chunks[i].lastSubmission <= completed && m_chunks[i].size > DefaultChunkSize)
		{
			destroyChunk(m_chunks[i]);
			m_chunks.erase(m_chunks.begin() + i);
		}
		else
			++i;
	}
	size_t reuse = m_chunks.size();
	for (size_t i = 0; i < m_chunks.size(); ++i)
	{
		if (m_chunks[i].lastSubmission <= completed && m_chunks[i].size >= size)
		{
			reuse = i;
			break;
		}
	}
	if (reuse >= m_chunks.size())
	{
		SUploadChunk chunk;
		if (!createChunk(size > DefaultChunkSize ? size : DefaultChunkSize, chunk))
			return false;
		m_chunks.push_back(chunk);
		reuse = m_chunks.size() - 1;
	}
	std::swap(m_chunks[0], m_chunks[reuse]);
	m_haveCurrent = true;
	m_spans.clear();
	handOut(0, size, recording, slice);
	return true;
}

} // namespace rdkit
