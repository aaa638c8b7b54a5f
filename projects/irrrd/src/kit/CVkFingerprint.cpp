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

//! The lowest and highest index of a host-mapped index range.
template <typename Index>
void indexBounds(const uint8_t* bytes, uint32_t count, uint64_t& low, uint64_t& high)
{
	Index lowest = ~Index(0), highest = 0;
	for (uint32_t i = 0; i < count; ++i)
	{
		Index index;
		std::memcpy(&index, bytes + size_t(i) * sizeof(Index), sizeof(Index));
		lowest = std::min(lowest, index);
		highest = std::max(highest, index);
	}
	low = lowest;
	high = highest;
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
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	uint64_t hash = step(m_fingerprint.hash, size);
	size_t at = 0;
	for (; at + 8 <= size; at += 8)
	{
		uint64_t word;
		std::memcpy(&word, bytes + at, 8);
		hash = step(hash, word);
	}
	uint64_t tail = 0;
	std::memcpy(&tail, bytes + at, size - at);
	m_fingerprint.hash = step(hash, tail);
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

	// The vertices and indices read: bytes of host-mapped memory (the driver's rings write
	// there directly), the contents stamp of a device buffer.
	const CVkBuffer* vertices = static_cast<const CVkBuffer*>(state.vertexBuffer);
	const CVkBuffer* indices = indexed ? static_cast<const CVkBuffer*>(state.indexBuffer) : nullptr;
	uint64_t firstVertex = args.startVertex, lastVertex = uint64_t(args.startVertex) + args.vertexCount;
	if (indices)
	{
		const uint64_t size = state.indexFormat == Format::R32_UINT ? 4 : 2;
		mix(size);
		if (indices->m_mapped)
		{
			const uint8_t* bytes = indices->m_mapped + args.startIndex * size;
			mixBytes(bytes, args.vertexCount * size);
			uint64_t low = 0, high = 0;
			if (size == 4)
				indexBounds<uint32_t>(bytes, args.vertexCount, low, high);
			else
				indexBounds<uint16_t>(bytes, args.vertexCount, low, high);
			firstVertex = args.startVertex + low;
			lastVertex = args.startVertex + high + 1;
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
			mixBytes(vertices->m_mapped + begin, size_t(end - begin));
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
