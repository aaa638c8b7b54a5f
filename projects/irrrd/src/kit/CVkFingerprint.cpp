// Draw fingerprints: what a run of draws and clears reads and where it writes, hashed, so that a
// caller can tell whether a target's drawing of this frame would give the pixels it already has.
#include "CVkKit.h"

#include <algorithm>
#include <cstring>

namespace rdkit
{
namespace
{
const uint64_t Seed = 0x27D4EB2F165667C5ull;
const uint64_t Prime1 = 0x9E3779B97F4A7C15ull;
const uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
//! Marks what follows in the hash, so that runs of different operations cannot collide.
const uint64_t DrawMark = 0xD1;
const uint64_t DrawIndexedMark = 0xD2;

inline uint64_t step(uint64_t hash, uint64_t word)
{
	hash ^= word * Prime2;
	hash = (hash << 31) | (hash >> 33);
	return hash * Prime1;
}

uint64_t floatBits(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}

//! The hash stepped by the words of bytes from at to size, then by the bytes left over.
uint64_t stepWords(uint64_t hash, const uint8_t* bytes, size_t at, size_t size)
{
	for (; at + 8 <= size; at += 8)
	{
		uint64_t word;
		std::memcpy(&word, bytes + at, 8);
		hash = step(hash, word);
	}
	uint64_t tail = 0;
	std::memcpy(&tail, bytes + at, size - at);
	return step(hash, tail);
}

//! A hash of bytes wherever they lie: four lanes of words side by side, then the rest.
uint64_t hashBytes(const uint8_t* bytes, size_t size)
{
	uint64_t lanes[4] = { Seed + Prime1, Seed ^ Prime2, Seed, Seed - Prime1 };
	size_t at = 0;
	for (; at + 32 <= size; at += 32)
		for (int lane = 0; lane < 4; ++lane)
		{
			uint64_t word;
			std::memcpy(&word, bytes + at + 8 * lane, 8);
			lanes[lane] = step(lanes[lane], word);
		}
	const uint64_t hash = step(step(step(step(step(Seed, size), lanes[0]), lanes[1]), lanes[2]), lanes[3]);
	return stepWords(hash, bytes, at, size);
}

//! The lowest and highest of the indices wholly inside bytes written at offset (low above high
//! when there is none).
template <typename Index>
void indexBounds(const uint8_t* bytes, size_t offset, size_t size, uint32_t& low, uint32_t& high)
{
	Index lowest = ~Index(0), highest = 0;
	bool any = false;
	const size_t first = (offset + sizeof(Index) - 1) / sizeof(Index) * sizeof(Index) - offset;
	for (size_t at = first; at + sizeof(Index) <= size; at += sizeof(Index))
	{
		Index index;
		std::memcpy(&index, bytes + at, sizeof(Index));
		lowest = std::min(lowest, index);
		highest = std::max(highest, index);
		any = true;
	}
	low = any ? lowest : 1;
	high = any ? highest : 0;
}

//! The first write of a run that ends after the position.
std::vector<CVkBuffer::SMappedWrite>::const_iterator firstEndingAfter(const std::vector<CVkBuffer::SMappedWrite>& run,
	uint64_t position)
{
	return std::partition_point(run.begin(), run.end(),
		[position](const CVkBuffer::SMappedWrite& write) { return write.end <= position; });
}

//! The writes of a run that lie over [begin, end): none (false, first == last), or all of the
//! range without a gap (true), or only part of it (false).
bool coverOf(const std::vector<CVkBuffer::SMappedWrite>& run, uint64_t begin, uint64_t end,
	std::vector<CVkBuffer::SMappedWrite>::const_iterator& first, std::vector<CVkBuffer::SMappedWrite>::const_iterator& last)
{
	first = last = firstEndingAfter(run, begin);
	if (first == run.end() || first->start >= end)
		return false;
	if (first->start > begin)
	{
		last = first + 1;
		return false;
	}
	uint64_t reached = first->end;
	for (last = first + 1; reached < end; ++last)
		if (last == run.end() || last->start != reached)
			return false;
		else
			reached = last->end;
	return true;
}
//! Where a draw or clear writes, by shape: the caller knows which target it draws into, and a
//! drawing moved to another target of the same shape gives the same pixels there.
uint64_t shapeOf(const ITexture* texture)
{
	if (!texture)
		return 0;
	const STextureDesc& desc = texture->getDesc();
	return uint64_t(desc.format) | uint64_t(desc.width) << 8 | uint64_t(desc.height) << 32
		| uint64_t(desc.sampleCount) << 56;
}
} // namespace

void CVkDevice::mix(uint64_t word)
{
	m_fingerprint.hash = step(m_fingerprint.hash, word);
}

void CVkDevice::mixBytes(const void* data, size_t size)
{
	m_fingerprint.hash = stepWords(step(m_fingerprint.hash, size), static_cast<const uint8_t*>(data), 0, size);
}

void CVkDevice::writeMapped(CVkBuffer* buffer, const void* data, size_t size, size_t offset)
{
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	std::memcpy(buffer->m_mapped + offset, bytes, size);
	CVkBuffer::SMappedWrite write;
	write.start = uint32_t(offset);
	write.end = uint32_t(offset + size);
	write.hash = hashBytes(bytes, size);
	if (buffer->getDesc().isIndexBuffer)
	{
		indexBounds<uint16_t>(bytes, offset, size, write.low16, write.high16);
		indexBounds<uint32_t>(bytes, offset, size, write.low32, write.high32);
	}
	if (!buffer->m_writes.empty() && write.start < buffer->m_writes.back().end)
	{
		buffer->m_earlierWrites.swap(buffer->m_writes);
		buffer->m_writes.clear();
	}
	else if (buffer->m_writes.size() >= CVkBuffer::MaxMappedWrites)
	{
		// The earlier run's records go too: bytes under the forgotten writes no longer hold them.
		std::vector<CVkBuffer::SMappedWrite>& run = buffer->m_writes;
		run.erase(run.begin(), run.begin() + run.size() / 2);
		buffer->m_earlierWrites.clear();
	}
	buffer->m_writes.push_back(write);
}

bool CVkDevice::mixMappedRange(const CVkBuffer& buffer, uint64_t begin, uint64_t end, uint32_t indexSize,
	uint64_t& low, uint64_t& high)
{
	if (begin >= end)
		return true;
	typedef std::vector<CVkBuffer::SMappedWrite>::const_iterator Iterator;
	Iterator first, last;
	if (!coverOf(buffer.m_writes, begin, end, first, last))
	{
		// Bytes of the run before are known where no write of the latest run went over them.
		if (first != last || !coverOf(buffer.m_earlierWrites, begin, end, first, last))
			return false;
		for (Iterator write = first; write != last; ++write)
		{
			const Iterator later = firstEndingAfter(buffer.m_writes, write->start);
			if (later != buffer.m_writes.end() && later->start < write->end)
				return false;
		}
	}
	for (Iterator write = first; write != last; ++write)
	{
		// Where the write lies against the range read, so the same bytes elsewhere hash alike.
		mix(uint64_t(int64_t(write->start) - int64_t(begin)));
		mix(write->end - write->start);
		mix(write->hash);
		if (!indexSize)
			continue;
		// An index split between two writes is in neither's bounds.
		if (write != first && write->start % indexSize)
			return false;
		const uint32_t writeLow = indexSize == 4 ? write->low32 : write->low16;
		const uint32_t writeHigh = indexSize == 4 ? write->high32 : write->high16;
		if (writeLow <= writeHigh)
		{
			low = std::min<uint64_t>(low, writeLow);
			high = std::max<uint64_t>(high, writeHigh);
		}
	}
	return true;
}

void CVkDevice::beginDrawFingerprint(bool record)
{
	m_fingerprint = SFingerprint();
	m_fingerprint.active = true;
	m_fingerprint.record = record;
	m_fingerprint.hash = Seed;
}

uint64_t CVkDevice::endDrawFingerprint()
{
	const uint64_t hash = m_fingerprint.spoiled ? 0 : std::max<uint64_t>(m_fingerprint.hash, 1);
	m_fingerprint = SFingerprint();
	return hash;
}

uint64_t CVkDevice::getContentStamp(ITexture* texture)
{
	return texture ? static_cast<CVkTexture*>(texture)->m_stamp : 0;
}

bool CVkDevice::recordWrite(CVkTexture* texture, uint32_t operation, const void* values, size_t size)
{
	if (!m_fingerprint.active)
		return true;
	mix(operation);
	mix(shapeOf(texture));
	mixBytes(values, size);
	return m_fingerprint.record;
}

void CVkDevice::fingerprintStage(const SStageBindings& bindings, const CVkShader* shader)
{
	if (!shader)
	{
		mix(0);
		return;
	}
	mix(shader->m_id);
	// Only what the shader declares: whatever else the caller left bound is not read.
	for (const SShaderBinding& binding : shader->m_bindings)
		for (uint32_t element = 0; element < binding.count; ++element)
			switch (binding.type)
			{
			case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
			case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER:
			{
				const uint32_t reg = binding.binding + element;
				const CVkTexture* texture =
					reg < SStageBindings::MaxTextures ? static_cast<const CVkTexture*>(bindings.textures[reg]) : nullptr;
				mix(texture ? texture->m_serial : 0);
				mix(texture ? texture->m_stamp : 0);
				mix(reg < SStageBindings::MaxTextures ? uint64_t(bindings.textureFormats[reg]) : 0);
				if (binding.type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
					mix(reg < SStageBindings::MaxSamplers ? uint64_t(uintptr_t(bindings.samplers[reg])) : 0);
				break;
			}
			case VK_DESCRIPTOR_TYPE_SAMPLER:
			{
				const uint32_t reg = binding.binding - SamplerBase + element;
				mix(reg < SStageBindings::MaxSamplers ? uint64_t(uintptr_t(bindings.samplers[reg])) : 0);
				break;
			}
			default:
			{
				const uint32_t reg = binding.binding - ConstantBufferBase + element;
				const CVkBuffer* buffer = reg < SStageBindings::MaxConstantBuffers
					? static_cast<const CVkBuffer*>(bindings.constantBuffers[reg]) : nullptr;
				if (!buffer || !buffer->m_hasVersion)
					mix(0);
				else if (binding.readRanges.empty())
					mixBytes(buffer->m_contents.data(), buffer->m_contents.size());
				else
					// Only what the shader reads: the rest of the block changes nothing it draws.
					for (const std::pair<uint32_t, uint32_t>& range : binding.readRanges)
					{
						const size_t begin = std::min<size_t>(range.first, buffer->m_contents.size());
						const size_t end = std::min<size_t>(size_t(range.first) + range.second, buffer->m_contents.size());
						mix(begin);
						mixBytes(buffer->m_contents.data() + begin, end - begin);
					}
				break;
			}
			}
}

bool CVkDevice::fingerprintDraw(const SDrawState& state, const SDrawArguments& args, bool indexed, bool needsVertices)
{
	if (!m_fingerprint.active)
		return true;
	mix(indexed ? DrawIndexedMark : DrawMark);
	mix(uint64_t(args.vertexCount) | uint64_t(args.instanceCount) << 32);
	mix(uint64_t(args.startInstance));
	mix(uint64_t(state.primitiveType));

	// The vertices and indices read: in host-mapped memory, what was written there (never read
	// back from the mapping); in a device buffer, its contents stamp.
	const CVkBuffer* vertices = static_cast<const CVkBuffer*>(state.vertexBuffer);
	const CVkBuffer* indices = indexed ? static_cast<const CVkBuffer*>(state.indexBuffer) : nullptr;
	uint64_t firstVertex = args.startVertex, lastVertex = uint64_t(args.startVertex) + args.vertexCount;
	if (indices)
	{
		const uint32_t size = state.indexFormat == Format::R32_UINT ? 4 : 2;
		mix(size);
		if (indices->m_mapped)
		{
			const uint64_t begin = uint64_t(args.startIndex) * size;
			uint64_t low = ~uint64_t(0), high = 0;
			if (mixMappedRange(*indices, begin, begin + uint64_t(args.vertexCount) * size, size, low, high) && low <= high)
			{
				firstVertex = args.startVertex + low;
				lastVertex = args.startVertex + high + 1;
			}
			else
				m_fingerprint.spoiled = true;
		}
		else
		{
			mix(indices->m_stamp);
			mix(args.startIndex);
			// Without the indices the vertices read cannot be bounded.
			if (needsVertices && vertices && vertices->m_mapped)
				m_fingerprint.spoiled = true;
		}
	}
	if (needsVertices && vertices)
	{
		const CVkInputLayout* layout = static_cast<const CVkInputLayout*>(state.inputLayout);
		mix(layout ? layout->m_id : 0);
		mix(state.vertexStride);
		if (vertices->m_mapped)
		{
			const uint64_t begin = std::min<uint64_t>(firstVertex * state.vertexStride, vertices->getDesc().byteSize);
			const uint64_t end = std::min<uint64_t>(lastVertex * state.vertexStride, vertices->getDesc().byteSize);
			uint64_t low = 0, high = 0;
			if (!mixMappedRange(*vertices, begin, end, 0, low, high))
				m_fingerprint.spoiled = true;
		}
		else
		{
			mix(vertices->m_stamp);
			mix(args.startVertex);
		}
	}
	else
		mix(args.startVertex);

	fingerprintStage(state.vertex, static_cast<const CVkShader*>(state.vertex.shader));
	fingerprintStage(state.geometry, static_cast<const CVkShader*>(state.geometry.shader));
	fingerprintStage(state.pixel, static_cast<const CVkShader*>(state.pixel.shader));

	const SFramebufferDesc& framebuffer = state.framebuffer;
	mix(framebuffer.colorCount);
	for (uint32_t i = 0; i < framebuffer.colorCount && i < 8; ++i)
	{
		mix(shapeOf(framebuffer.colorTargets[i]));
		mix(framebuffer.colorSlices[i]);
	}
	mix(shapeOf(framebuffer.depthTarget));

	const SViewport& viewport = state.viewport;
	for (float value : { viewport.x, viewport.y, viewport.width, viewport.height, viewport.minDepth, viewport.maxDepth })
		mix(floatBits(value));
	const SRasterState& raster = state.raster;
	mix(uint64_t(raster.fillMode) | uint64_t(raster.cullMode) << 8 | uint64_t(raster.frontCounterClockwise) << 16
		| uint64_t(raster.depthClip) << 17 | uint64_t(raster.scissorEnable) << 18 | uint64_t(raster.multisample) << 19
		| uint64_t(raster.antialiasedLine) << 20 | uint64_t(uint32_t(raster.depthBias)) << 32);
	mix(floatBits(raster.slopeScaledDepthBias));
	if (raster.scissorEnable)
		for (int32_t edge : { state.scissor.left, state.scissor.top, state.scissor.right, state.scissor.bottom })
			mix(uint32_t(edge));
	for (uint32_t i = 0; i < 8; ++i)
	{
		const SBlendTarget& target = state.blend.targets[i];
		mix(uint64_t(target.enable) | uint64_t(target.srcBlend) << 8 | uint64_t(target.destBlend) << 16
			| uint64_t(target.blendOp) << 24 | uint64_t(target.srcBlendAlpha) << 32 | uint64_t(target.destBlendAlpha) << 40
			| uint64_t(target.blendOpAlpha) << 48 | uint64_t(target.colorWriteMask) << 56);
	}
	mix(state.blend.alphaToCoverage);
	for (float factor : state.blendFactor)
		mix(floatBits(factor));
	const SDepthStencilState& depth = state.depthStencil;
	mix(uint64_t(depth.depthTest) | uint64_t(depth.depthWrite) << 1 | uint64_t(depth.depthFunc) << 8
		| uint64_t(depth.stencilEnable) << 16 | uint64_t(depth.stencilReadMask) << 24
		| uint64_t(depth.stencilWriteMask) << 32 | uint64_t(depth.stencilRef) << 40);
	for (const SStencilFace& face : { depth.frontFace, depth.backFace })
		mix(uint64_t(face.failOp) | uint64_t(face.depthFailOp) << 8 | uint64_t(face.passOp) << 16
			| uint64_t(face.func) << 24);
	return m_fingerprint.record;
}

} // namespace rdkit
