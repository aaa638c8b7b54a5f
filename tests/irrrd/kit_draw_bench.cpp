// Draw rate of the kit against a minimal hand-written Vulkan loop drawing the same stream: small
// triangles, a texture switch and new constant data at every draw, a blend switch every eight
// draws, frames of 1000 draws with two frames in flight, on lavapipe without validation. The kit
// must reach 0.9 of the raw rate (eased by RYNO_BENCH_BAR_SCALE); a long run of kit frames keeps
// the resident memory flat.
#include "BenchBars.h"
#include "RdKit.h"

#include "psBench.h"
#include "vsBasic.h"

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <unistd.h>
#include <vector>

using namespace rdkit;

namespace
{
// Side of the square render target, in pixels.
const uint32_t TargetSize = 64;
// Draws in each frame; also the number of entries in each of the raw loop's uniform rings.
const uint32_t DrawsPerFrame = 1000;
// Frames in each timed measurement: drawsPerSecond divides 3 × 1000 draws by their time.
const uint32_t TimedFrames = 3;
// Alternating rounds per side; each side keeps its best rate.
const int Rounds = 40;
// Frames measured by the memory check, after its 300 warm-up frames.
const int LongRunFrames = 500;
// Triangles in the vertex buffer; draw i uses triangle i % 64.
const uint32_t TriangleCount = 64;
// Frames the CPU may queue before it waits; two in flight means the raw loop keeps three slots.
const uint32_t FramesInFlight = 2;

// Vertex layout for both loops: position at byte 0, packed colour at 12, texture coordinates at
// 16, 24 bytes in all.
struct SVertex
{
	float x, y, z;
	uint32_t colour;
	float u, v;
};

// Small triangles over the target, one per cell of an 8 x 8 grid.
std::vector<SVertex> triangles()
{
	std::vector<SVertex> vertices;
	for (uint32_t i = 0; i < TriangleCount; ++i)
	{
		// i = 9 gives x = -0.75 and y = 0.75; each cell is 0.25 wide and the triangle's legs are
		// 0.2, so neighbouring triangles never touch.
		const float x = -1 + 0.25f * float(i % 8), y = 1 - 0.25f * float(i / 8);
		// The right angle is at the cell's top-left corner, and the texture coordinates span the
		// whole 4 × 4 texture.
		vertices.push_back({ x, y, 0.5f, 0xFFFFFFFF, 0, 0 });
		vertices.push_back({ x + 0.2f, y, 0.5f, 0xFFFFFFFF, 1, 0 });
		vertices.push_back({ x, y - 0.2f, 0.5f, 0xFFFFFFFF, 0, 1 });
	}
	return vertices;
}

std::vector<uint32_t> texels(uint32_t seed)
{
	// 16 texels for a 4 × 4 texture; the top byte is set in every texel, and the seed makes the
	// two textures differ.
	std::vector<uint32_t> data(16);
	for (uint32_t i = 0; i < 16; ++i)
		data[i] = 0xFF000000u | (seed * 0x1F3D5Bu + i * 0x010203u);
	return data;
}

// The stream both loops draw: draw i uses texture i % 2, tint i, blend on in blocks of eight.
void tintOf(uint32_t draw, float tint[4])
{
	// Draw 10 gives (3/7, 0, 1/3, 0.5); alpha is always 0.5, so blended draws mix with what lies
	// below.
	tint[0] = float(draw % 7) / 7.0f;
	tint[1] = float(draw % 5) / 5.0f;
	tint[2] = float(draw % 3) / 3.0f;
	tint[3] = 0.5f;
}
// Draws 0-7 unblended, 8-15 blended, 16-23 unblended, and so on.
bool blendOf(uint32_t draw) { return (draw / 8) % 2 == 1; }

size_t residentBytes()
{
	// statm gives the total and resident sizes in pages.
	FILE* file = std::fopen("/proc/self/statm", "r");
	if (!file)
		return 0;
	unsigned long size = 0, resident = 0;
	const int read = std::fscanf(file, "%lu %lu", &size, &resident);
	std::fclose(file);
	// Resident pages times the page size, or 0 if the file could not be read.
	return read == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Turns each error the kit reports into a test failure that names its file and line.
class StderrErrors : public IErrorCallback
{
public:
	void signalError(const char* file, int line, const char* message) override
	{
		ADD_FAILURE() << file << ":" << line << ": " << message;
	}
};

//! The kit's side: draws the stream through SDrawState.
class KitLoop
{
public:
	// Returns false if any object could not be made; after that the draw state is set once, and
	// frame() changes only the texture, the blend enable and the constants.
	bool init()
	{
		SDeviceDesc desc;
		desc.errorCallback = &m_errors;
		m_device = RefPtr<IDevice>::adopt(createDevice(desc));
		if (!m_device)
			return false;
		SShaderDesc vs;
		vs.type = ShaderType::Vertex;
		m_vs = RefPtr<IShader>::adopt(m_device->createShader(vs, ::vsBasic, sizeof(::vsBasic)));
		SShaderDesc ps;
		ps.type = ShaderType::Pixel;
		m_ps = RefPtr<IShader>::adopt(m_device->createShader(ps, ::psBench, sizeof(::psBench)));
		// The offsets 0, 12 and 16 match SVertex's fields.
		const SVertexAttributeDesc attributes[] = { { "POSITION", 0, Format::R32G32B32_FLOAT, 0 },
			{ "COLOR", 0, Format::B8G8R8A8_UNORM, 12 }, { "TEXCOORD", 0, Format::R32G32_FLOAT, 16 } };
		m_layout = RefPtr<IInputLayout>::adopt(m_device->createInputLayout(attributes, 3));
		STextureDesc target;
		target.width = target.height = TargetSize;
		target.format = Format::R8G8B8A8_UNORM;
		target.isRenderTarget = true;
		m_target = RefPtr<ITexture>::adopt(m_device->createTexture(target));
		// Both loops start from a zeroed target, so their pictures can be compared.
		const float black[4] = { 0, 0, 0, 0 };
		if (m_target)
			m_device->clearTextureFloat(m_target.get(), black);
		for (uint32_t i = 0; i < 2; ++i)
		{
			STextureDesc texture;
			texture.width = texture.height = 4;
			texture.format = Format::R8G8B8A8_UNORM;
			m_textures[i] = RefPtr<ITexture>::adopt(m_device->createTexture(texture));
			if (m_textures[i])
				m_device->writeTexture(m_textures[i].get(), 0, texels(i).data(), 16, 0);
		}
		SSamplerDesc sampler;
		sampler.minFilter = sampler.magFilter = sampler.mipFilter = 0;
		m_sampler = RefPtr<ISampler>::adopt(m_device->createSampler(sampler));
		// 16 bytes: one tint of four floats.
		m_constants = RefPtr<IBuffer>::adopt(m_device->createConstantBuffer(16, "tint"));
		const std::vector<SVertex> vertices = triangles();
		SBufferDesc buffer;
		buffer.byteSize = uint32_t(vertices.size() * sizeof(SVertex));
		buffer.isVertexBuffer = true;
		m_vertices = RefPtr<IBuffer>::adopt(m_device->createBuffer(buffer, vertices.data()));
		if (!m_vs || !m_ps || !m_layout || !m_target || !m_textures[0] || !m_textures[1] || !m_sampler || !m_constants
			|| !m_vertices)
			return false;
		m_state.inputLayout = m_layout.get();
		m_state.vertexBuffer = m_vertices.get();
		m_state.vertexStride = sizeof(SVertex);
		m_state.vertex.shader = m_vs.get();
		m_state.pixel.shader = m_ps.get();
		m_state.pixel.samplers[0] = m_sampler.get();
		m_state.pixel.constantBuffers[0] = m_constants.get();
		m_state.framebuffer.colorTargets[0] = m_target.get();
		m_state.framebuffer.colorCount = 1;
		m_state.depthStencil.depthTest = false;
		m_state.raster.cullMode = CullMode::None;
		// The factors are set once; frame() only switches blending on or off per draw.
		SBlendTarget& blend = m_state.blend.targets[0];
		blend.srcBlend = BlendFactor::SrcAlpha;
		blend.destBlend = BlendFactor::InvSrcAlpha;
		return true;
	}

	// Two frames in flight by default; the long run passes 1.
	void frame(uint32_t framesInFlight = FramesInFlight)
	{
		for (uint32_t i = 0; i < DrawsPerFrame; ++i)
		{
			float tint[4];
			tintOf(i, tint);
			// New constant data at every draw, written before the draw that reads it.
			m_device->writeConstantBuffer(m_constants.get(), tint, sizeof(tint));
			m_state.pixel.textures[0] = m_textures[i % 2].get();
			m_state.blend.targets[0].enable = blendOf(i);
			SDrawArguments args;
			args.vertexCount = 3;
			args.startVertex = (i % TriangleCount) * 3;
			m_device->draw(m_state, args);
		}
		m_submissions.push_back(m_device->executeCommandList());
		// Once more frames are queued than allowed, it waits on the one that many back: with 2,
		// the third frame makes 3 entries and it waits on entry 0; with 1, it waits on the frame
		// before the newest, after which garbage collection runs.
		if (m_submissions.size() > framesInFlight)
		{
			m_device->waitForSubmission(m_submissions[m_submissions.size() - 1 - framesInFlight], ~0ull);
			m_device->runGarbageCollection();
		}
	}

	void finish() { m_device->waitForIdle(); }

	std::vector<uint32_t> pixels()
	{
		std::vector<uint32_t> data(TargetSize * TargetSize);
		// Row pitch of 64 texels × 4 bytes.
		m_device->readTexture(m_target.get(), data.data(), TargetSize * 4);
		return data;
	}

	// Pipelines the kit holds, from its statistics; this stream needs one with blending and one
	// without.
	uint32_t pipelines() const { return m_device->getStatistics().pipelines; }
	SStatistics statistics() const { return m_device->getStatistics(); }

private:
	StderrErrors m_errors;
	RefPtr<IDevice> m_device;
	RefPtr<IShader> m_vs, m_ps;
	RefPtr<IInputLayout> m_layout;
	RefPtr<ITexture> m_target, m_textures[2];
	RefPtr<ISampler> m_sampler;
	RefPtr<IBuffer> m_constants, m_vertices;
	SDrawState m_state;
	std::vector<uint64_t> m_submissions;
};

// Reports the failing call and its result, then returns false from the enclosing function, so it
// is used only in methods returning bool.
#define RAW_CHECK(call)                                                                                               \
	do                                                                                                                \
	{                                                                                                                 \
		const VkResult result_ = (call);                                                                              \
		if (result_ != VK_SUCCESS)                                                                                    \
		{                                                                                                             \
			ADD_FAILURE() << #call << " failed: " << int(result_);                                                    \
			return false;                                                                                             \
		}                                                                                                             \
	} while (0)

//! The raw side: what a hand-written Vulkan renderer of this stream would do. Descriptor sets
//! per texture and frame slot made up front, constants in a mapped ring with dynamic offsets,
//! two pipelines.
class RawLoop
{
public:
	// Waits for the GPU before destroying anything; Vulkan accepts null handles in the destroy
	// calls, as a partial init leaves them.
	~RawLoop()
	{
		if (!m_device)
			return;
		vkDeviceWaitIdle(m_device);
		for (VkPipeline p : m_pipelines)
			vkDestroyPipeline(m_device, p, nullptr);
		vkDestroyPipelineLayout(m_device, m_pipelineLayout, nullptr);
		vkDestroyDescriptorPool(m_device, m_pool, nullptr);
		vkDestroyDescriptorSetLayout(m_device, m_emptyLayout, nullptr);
		vkDestroyDescriptorSetLayout(m_device, m_psLayout, nullptr);
		vkDestroySampler(m_device, m_sampler, nullptr);
		for (SImage* image : { &m_target, &m_textures[0], &m_textures[1] })
		{
			vkDestroyImageView(m_device, image->view, nullptr);
			vkDestroyImage(m_device, image->image, nullptr);
			vkFreeMemory(m_device, image->memory, nullptr);
		}
		for (SBuffer* buffer : { &m_vertices, &m_staging, &m_readback, &m_uniforms[0], &m_uniforms[1], &m_uniforms[2] })
		{
			vkDestroyBuffer(m_device, buffer->buffer, nullptr);
			vkFreeMemory(m_device, buffer->memory, nullptr);
		}
		for (VkFence fence : m_fences)
			vkDestroyFence(m_device, fence, nullptr);
		vkDestroyCommandPool(m_device, m_commandPool, nullptr);
		vkDestroyDevice(m_device, nullptr);
		vkDestroyInstance(m_instance, nullptr);
	}

	bool init()
	{
		VkApplicationInfo app = { VK_STRUCTURE_TYPE_APPLICATION_INFO };
		app.apiVersion = VK_API_VERSION_1_3;
		VkInstanceCreateInfo instance = { VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO };
		instance.pApplicationInfo = &app;
		RAW_CHECK(vkCreateInstance(&instance, nullptr, &m_instance));
		// A count of 1 fetches only the first device; VK_INCOMPLETE only means that more exist.
		uint32_t count = 1;
		VkResult enumerated = vkEnumeratePhysicalDevices(m_instance, &count, &m_physical);
		if ((enumerated != VK_SUCCESS && enumerated != VK_INCOMPLETE) || count == 0)
			return false;
		vkGetPhysicalDeviceMemoryProperties(m_physical, &m_memory);
		VkPhysicalDeviceProperties properties;
		vkGetPhysicalDeviceProperties(m_physical, &properties);
		m_uniformAlign = uint32_t(properties.limits.minUniformBufferOffsetAlignment);
		// At least 16, the size of one tint, so entries in the ring never overlap.
		if (m_uniformAlign < 16)
			m_uniformAlign = 16;
		uint32_t familyCount = 0;
		vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &familyCount, nullptr);
		std::vector<VkQueueFamilyProperties> families(familyCount);
		vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &familyCount, families.data());
		// The first queue family with graphics.
		for (m_family = 0; m_family < familyCount; ++m_family)
			if (families[m_family].queueFlags & VK_QUEUE_GRAPHICS_BIT)
				break;
		const float priority = 1;
		VkDeviceQueueCreateInfo queue = { VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO };
		queue.queueFamilyIndex = m_family;
		queue.queueCount = 1;
		queue.pQueuePriorities = &priority;
		VkPhysicalDeviceVulkan13Features features13 = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES };
		// Needed for vkCmdBeginRendering without render passes.
		features13.dynamicRendering = VK_TRUE;
		const char* extensions[] = { VK_GOOGLE_HLSL_FUNCTIONALITY_1_EXTENSION_NAME, VK_GOOGLE_DECORATE_STRING_EXTENSION_NAME };
		VkDeviceCreateInfo device = { VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO };
		device.pNext = &features13;
		device.queueCreateInfoCount = 1;
		device.pQueueCreateInfos = &queue;
		device.enabledExtensionCount = 2;
		device.ppEnabledExtensionNames = extensions;
		RAW_CHECK(vkCreateDevice(m_physical, &device, nullptr, &m_device));
		vkGetDeviceQueue(m_device, m_family, 0, &m_queue);
		VkCommandPoolCreateInfo pool = { VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO };
		pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
		pool.queueFamilyIndex = m_family;
		RAW_CHECK(vkCreateCommandPool(m_device, &pool, nullptr, &m_commandPool));
		VkCommandBufferAllocateInfo buffers = { VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO };
		buffers.commandPool = m_commandPool;
		buffers.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
		buffers.commandBufferCount = Slots;
		// One command buffer per slot.
		RAW_CHECK(vkAllocateCommandBuffers(m_device, &buffers, m_commands));
		for (VkFence& fence : m_fences)
		{
			VkFenceCreateInfo info = { VK_STRUCTURE_TYPE_FENCE_CREATE_INFO };
			// Signaled at creation, so the first wait on each slot returns at once.
			info.flags = VK_FENCE_CREATE_SIGNALED_BIT;
			RAW_CHECK(vkCreateFence(m_device, &info, nullptr, &fence));
		}
		// Order matters: createResources makes the pipeline layout that createPipelines uses, and
		// upload fills the images the descriptor sets already reference.
		return createResources() && createPipelines() && upload();
	}

	bool frame()
	{
		// Slots rotate 0, 1, 2, 0, ...; reusing a slot first waits on its fence, so the GPU is no
		// longer reading its command buffer or uniform ring.
		const uint32_t slot = m_frame++ % Slots;
		RAW_CHECK(vkWaitForFences(m_device, 1, &m_fences[slot], VK_TRUE, ~0ull));
		RAW_CHECK(vkResetFences(m_device, 1, &m_fences[slot]));
		VkCommandBuffer cmd = m_commands[slot];
		RAW_CHECK(vkResetCommandBuffer(cmd, 0));
		VkCommandBufferBeginInfo begin = { VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO };
		begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
		RAW_CHECK(vkBeginCommandBuffer(cmd, &begin));
		VkRenderingAttachmentInfo colour = { VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO };
		colour.imageView = m_target.view;
		// Every image stays in GENERAL after upload, so no layout transitions are recorded per
		// frame.
		colour.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
		// LOAD keeps what earlier frames drew; the target was cleared once, in upload.
		colour.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
		colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
		VkRenderingInfo rendering = { VK_STRUCTURE_TYPE_RENDERING_INFO };
		rendering.renderArea = { { 0, 0 }, { TargetSize, TargetSize } };
		rendering.layerCount = 1;
		rendering.colorAttachmentCount = 1;
		rendering.pColorAttachments = &colour;
		vkCmdBeginRendering(cmd, &rendering);
		// The negative height flips y, so clip-space y = 1 lands on row 0.
		const VkViewport viewport = { 0, float(TargetSize), float(TargetSize), -float(TargetSize), 0, 1 };
		vkCmdSetViewport(cmd, 0, 1, &viewport);
		const VkRect2D scissor = { { 0, 0 }, { TargetSize, TargetSize } };
		vkCmdSetScissor(cmd, 0, 1, &scissor);
		const VkDeviceSize zero = 0;
		vkCmdBindVertexBuffers(cmd, 0, 1, &m_vertices.buffer, &zero);
		// -1 matches no pipeline, so the first draw always binds one.
		int bound = -1;
		for (uint32_t i = 0; i < DrawsPerFrame; ++i)
		{
			const int blend = blendOf(i) ? 1 : 0;
			if (blend != bound)
			{
				vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipelines[blend]);
				bound = blend;
			}
			float tint[4];
			tintOf(i, tint);
			// Entry i of this slot's ring: with an alignment of 16, draw 5 uses bytes 80 to 95.
			const uint32_t offset = i * m_uniformAlign;
			std::memcpy(m_uniforms[slot].mapped + offset, tint, sizeof(tint));
			// Set 2 holding texture i % 2 for this slot; the dynamic offset points its 16-byte
			// buffer range at the entry just written.
			vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipelineLayout, 2, 1, &m_sets[slot][i % 2], 1,
				&offset);
			// Three vertices, starting at the same triangle that the kit's draw i uses.
			vkCmdDraw(cmd, 3, 1, (i % TriangleCount) * 3, 0);
		}
		vkCmdEndRendering(cmd);
		RAW_CHECK(vkEndCommandBuffer(cmd));
		VkSubmitInfo submit = { VK_STRUCTURE_TYPE_SUBMIT_INFO };
		submit.commandBufferCount = 1;
		submit.pCommandBuffers = &cmd;
		// The slot's fence is signaled when this frame's work finishes.
		RAW_CHECK(vkQueueSubmit(m_queue, 1, &submit, m_fences[slot]));
		return true;
	}

	void finish() { vkDeviceWaitIdle(m_device); }

	// Call only after finish(), since it reuses slot 0's command buffer.
	std::vector<uint32_t> pixels()
	{
		std::vector<uint32_t> data(TargetSize * TargetSize);
		VkCommandBuffer cmd = m_commands[0];
		vkResetCommandBuffer(cmd, 0);
		VkCommandBufferBeginInfo begin = { VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO };
		vkBeginCommandBuffer(cmd, &begin);
		// The barrier before the copy makes the draws' writes visible to it; the one after orders
		// the copy's write ahead of later reads.
		fullBarrier(cmd);
		VkBufferImageCopy region = {};
		region.imageSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
		region.imageExtent = { TargetSize, TargetSize, 1 };
		vkCmdCopyImageToBuffer(cmd, m_target.image, VK_IMAGE_LAYOUT_GENERAL, m_readback.buffer, 1, &region);
		fullBarrier(cmd);
		vkEndCommandBuffer(cmd);
		submitAndWait(cmd);
		// submitAndWait has drained the queue and the memory is host-coherent, so the mapped bytes
		// can be read at once.
		std::memcpy(data.data(), m_readback.mapped, data.size() * 4);
		return data;
	}

private:
	// One slot being recorded while up to two are in flight.
	static const uint32_t Slots = FramesInFlight + 1;
	struct SImage
	{
		VkImage image = VK_NULL_HANDLE;
		VkDeviceMemory memory = VK_NULL_HANDLE;
		VkImageView view = VK_NULL_HANDLE;
	};
	struct SBuffer
	{
		VkBuffer buffer = VK_NULL_HANDLE;
		VkDeviceMemory memory = VK_NULL_HANDLE;
		uint8_t* mapped = nullptr;
	};

	// Picks the first memory type that bits allows and whose flags include all of flags; 0 if none
	// matches.
	uint32_t memoryType(uint32_t bits, VkMemoryPropertyFlags flags)
	{
		for (uint32_t i = 0; i < m_memory.memoryTypeCount; ++i)
			if ((bits & (1u << i)) && (m_memory.memoryTypes[i].propertyFlags & flags) == flags)
				return i;
		return 0;
	}

	// Host-visible and coherent, and mapped for its whole life: writes through mapped need no
	// flush, and freeing the memory in the destructor also unmaps it.
	bool makeBuffer(SBuffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage)
	{
		VkBufferCreateInfo info = { VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO };
		info.size = size;
		info.usage = usage;
		RAW_CHECK(vkCreateBuffer(m_device, &info, nullptr, &buffer.buffer));
		VkMemoryRequirements requirements;
		vkGetBufferMemoryRequirements(m_device, buffer.buffer, &requirements);
		VkMemoryAllocateInfo allocate = { VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO };
		allocate.allocationSize = requirements.size;
		allocate.memoryTypeIndex = memoryType(requirements.memoryTypeBits,
			VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
		RAW_CHECK(vkAllocateMemory(m_device, &allocate, nullptr, &buffer.memory));
		RAW_CHECK(vkBindBufferMemory(m_device, buffer.buffer, buffer.memory, 0));
		void* mapped = nullptr;
		RAW_CHECK(vkMapMemory(m_device, buffer.memory, 0, VK_WHOLE_SIZE, 0, &mapped));
		buffer.mapped = static_cast<uint8_t*>(mapped);
		return true;
	}

	// Square RGBA8 image with one mip and one layer in device-local memory, with a view of the
	// whole of it; the format is the kit target's, so the pixels compare byte for byte.
	bool makeImage(SImage& image, uint32_t size, VkImageUsageFlags usage)
	{
		VkImageCreateInfo info = { VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO };
		info.imageType = VK_IMAGE_TYPE_2D;
		info.format = VK_FORMAT_R8G8B8A8_UNORM;
		info.extent = { size, size, 1 };
		info.mipLevels = 1;
		info.arrayLayers = 1;
		info.samples = VK_SAMPLE_COUNT_1_BIT;
		info.usage = usage;
		RAW_CHECK(vkCreateImage(m_device, &info, nullptr, &image.image));
		VkMemoryRequirements requirements;
		vkGetImageMemoryRequirements(m_device, image.image, &requirements);
		VkMemoryAllocateInfo allocate = { VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO };
		allocate.allocationSize = requirements.size;
		allocate.memoryTypeIndex = memoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
		RAW_CHECK(vkAllocateMemory(m_device, &allocate, nullptr, &image.memory));
		RAW_CHECK(vkBindImageMemory(m_device, image.image, image.memory, 0));
		VkImageViewCreateInfo view = { VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO };
		view.image = image.image;
		view.viewType = VK_IMAGE_VIEW_TYPE_2D;
		view.format = info.format;
		view.subresourceRange = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1 };
		RAW_CHECK(vkCreateImageView(m_device, &view, nullptr, &image.view));
		return true;
	}

	// Makes everything written before visible to everything after; coarse, but it is used only
	// outside the timed frames.
	static void fullBarrier(VkCommandBuffer cmd)
	{
		VkMemoryBarrier barrier = { VK_STRUCTURE_TYPE_MEMORY_BARRIER };
		barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
		barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
		vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &barrier,
			0, nullptr, 0, nullptr);
	}

	// No fence: it waits for the whole queue to go idle instead.
	void submitAndWait(VkCommandBuffer cmd)
	{
		VkSubmitInfo submit = { VK_STRUCTURE_TYPE_SUBMIT_INFO };
		submit.commandBufferCount = 1;
		submit.pCommandBuffers = &cmd;
		vkQueueSubmit(m_queue, 1, &submit, VK_NULL_HANDLE);
		vkQueueWaitIdle(m_queue);
	}

	bool createResources()
	{
		const std::vector<SVertex> vertices = triangles();
		// Staging holds the two 4 × 4 textures at 64 bytes each; readback holds the 64 × 64 target
		// at 4 bytes a pixel, 16384 bytes.
		if (!makeBuffer(m_vertices, vertices.size() * sizeof(SVertex), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT)
			|| !makeBuffer(m_staging, 2 * 64, VK_BUFFER_USAGE_TRANSFER_SRC_BIT)
			|| !makeBuffer(m_readback, TargetSize * TargetSize * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT))
			return false;
		std::memcpy(m_vertices.mapped, vertices.data(), vertices.size() * sizeof(SVertex));
		// One ring per slot with DrawsPerFrame aligned entries: 16000 bytes when the alignment is
		// 16.
		for (SBuffer& uniforms : m_uniforms)
			if (!makeBuffer(uniforms, VkDeviceSize(DrawsPerFrame) * m_uniformAlign, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT))
				return false;
		if (!makeImage(m_target, TargetSize,
				VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT)
			|| !makeImage(m_textures[0], 4, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT)
			|| !makeImage(m_textures[1], 4, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT))
			return false;
		// Otherwise zeroed, which means nearest filtering and repeat addressing; maxLod is left
		// unclamped.
		VkSamplerCreateInfo sampler = { VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO };
		sampler.maxLod = VK_LOD_CLAMP_NONE;
		RAW_CHECK(vkCreateSampler(m_device, &sampler, nullptr, &m_sampler));

		// Empty layouts fill sets 0 and 1, so the pixel stage's resources sit in set 2.
		VkDescriptorSetLayoutCreateInfo empty = { VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO };
		RAW_CHECK(vkCreateDescriptorSetLayout(m_device, &empty, nullptr, &m_emptyLayout));
		// Bindings 0, 32 and 48 in set 2; the pipeline layout must cover the bindings that psBench
		// declares.
		const VkDescriptorSetLayoutBinding bindings[] = {
			{ 0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr },
			{ 32, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr },
			{ 48, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr } };
		VkDescriptorSetLayoutCreateInfo ps = { VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO };
		ps.bindingCount = 3;
		ps.pBindings = bindings;
		RAW_CHECK(vkCreateDescriptorSetLayout(m_device, &ps, nullptr, &m_psLayout));
		const VkDescriptorSetLayout sets[3] = { m_emptyLayout, m_emptyLayout, m_psLayout };
		VkPipelineLayoutCreateInfo layout = { VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO };
		layout.setLayoutCount = 3;
		layout.pSetLayouts = sets;
		RAW_CHECK(vkCreatePipelineLayout(m_device, &layout, nullptr, &m_pipelineLayout));

		// One set per slot and texture, six in all, each with one descriptor of each kind.
		const VkDescriptorPoolSize sizes[] = { { VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 2 * Slots },
			{ VK_DESCRIPTOR_TYPE_SAMPLER, 2 * Slots }, { VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 2 * Slots } };
		VkDescriptorPoolCreateInfo pool = { VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO };
		pool.maxSets = 2 * Slots;
		pool.poolSizeCount = 3;
		pool.pPoolSizes = sizes;
		RAW_CHECK(vkCreateDescriptorPool(m_device, &pool, nullptr, &m_pool));
		for (uint32_t slot = 0; slot < Slots; ++slot)
		{
			for (uint32_t t = 0; t < 2; ++t)
			{
				VkDescriptorSetAllocateInfo allocate = { VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO };
				allocate.descriptorPool = m_pool;
				allocate.descriptorSetCount = 1;
				allocate.pSetLayouts = &m_psLayout;
				RAW_CHECK(vkAllocateDescriptorSets(m_device, &allocate, &m_sets[slot][t]));
				const VkDescriptorImageInfo image = { VK_NULL_HANDLE, m_textures[t].view, VK_IMAGE_LAYOUT_GENERAL };
				const VkDescriptorImageInfo samplerInfo = { m_sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_GENERAL };
				// A range of 16 bytes, one tint; the dynamic offset given at bind time chooses
				// which one.
				const VkDescriptorBufferInfo buffer = { m_uniforms[slot].buffer, 0, 16 };
				VkWriteDescriptorSet writes[3] = { { VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET },
					{ VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET }, { VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET } };
				const uint32_t binding[3] = { 0, 32, 48 };
				const VkDescriptorType type[3] = { VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_SAMPLER,
					VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC };
				for (int w = 0; w < 3; ++w)
				{
					writes[w].dstSet = m_sets[slot][t];
					writes[w].dstBinding = binding[w];
					writes[w].descriptorCount = 1;
					writes[w].descriptorType = type[w];
				}
				writes[0].pImageInfo = &image;
				writes[1].pImageInfo = &samplerInfo;
				writes[2].pBufferInfo = &buffer;
				vkUpdateDescriptorSets(m_device, 3, writes, 0, nullptr);
			}
		}
		return true;
	}

	bool createPipelines()
	{
		VkShaderModuleCreateInfo module = { VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO };
		VkShaderModule vs = VK_NULL_HANDLE, ps = VK_NULL_HANDLE;
		module.codeSize = sizeof(::vsBasic);
		module.pCode = ::vsBasic;
		RAW_CHECK(vkCreateShaderModule(m_device, &module, nullptr, &vs));
		module.codeSize = sizeof(::psBench);
		module.pCode = ::psBench;
		RAW_CHECK(vkCreateShaderModule(m_device, &module, nullptr, &ps));
		VkPipelineShaderStageCreateInfo stages[2] = { { VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO },
			{ VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO } };
		stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
		stages[0].module = vs;
		// Entry point names as the SPIR-V declares them.
		stages[0].pName = "vsBasic";
		stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
		stages[1].module = ps;
		stages[1].pName = "psBench";
		// The vertex shader's inputs in declaration order: POSITION, COLOR, TEXCOORD0.
		const VkVertexInputBindingDescription binding = { 0, sizeof(SVertex), VK_VERTEX_INPUT_RATE_VERTEX };
		const VkVertexInputAttributeDescription attributes[] = { { 0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0 },
			{ 1, 0, VK_FORMAT_B8G8R8A8_UNORM, 12 }, { 2, 0, VK_FORMAT_R32G32_SFLOAT, 16 } };
		VkPipelineVertexInputStateCreateInfo input = { VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO };
		input.vertexBindingDescriptionCount = 1;
		input.pVertexBindingDescriptions = &binding;
		input.vertexAttributeDescriptionCount = 3;
		input.pVertexAttributeDescriptions = attributes;
		VkPipelineInputAssemblyStateCreateInfo assembly = { VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO };
		assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
		VkPipelineViewportStateCreateInfo viewport = { VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO };
		viewport.viewportCount = viewport.scissorCount = 1;
		VkPipelineRasterizationStateCreateInfo raster = { VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO };
		raster.cullMode = VK_CULL_MODE_NONE;
		// frontFace has no effect with culling off.
		raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
		raster.lineWidth = 1;
		VkPipelineMultisampleStateCreateInfo multisample = { VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO };
		multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
		// Zeroed, which means no depth test, matching the kit's depthTest = false.
		VkPipelineDepthStencilStateCreateInfo depth = { VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO };
		// Colour blends by source alpha, as the kit's blend target does; alpha takes the source
		// value (ONE, with the default ZERO for the destination), and mask 15 writes all four
		// channels.
		VkPipelineColorBlendAttachmentState attachment = {};
		attachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
		attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
		attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
		attachment.colorWriteMask = 15;
		VkPipelineColorBlendStateCreateInfo blend = { VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO };
		blend.attachmentCount = 1;
		blend.pAttachments = &attachment;
		const VkDynamicState dynamics[] = { VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR };
		VkPipelineDynamicStateCreateInfo dynamic = { VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO };
		dynamic.dynamicStateCount = 2;
		dynamic.pDynamicStates = dynamics;
		const VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
		VkPipelineRenderingCreateInfo rendering = { VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO };
		rendering.colorAttachmentCount = 1;
		rendering.pColorAttachmentFormats = &format;
		VkGraphicsPipelineCreateInfo info = { VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO };
		info.pNext = &rendering;
		info.stageCount = 2;
		info.pStages = stages;
		info.pVertexInputState = &input;
		info.pInputAssemblyState = &assembly;
		info.pViewportState = &viewport;
		info.pRasterizationState = &raster;
		info.pMultisampleState = &multisample;
		info.pDepthStencilState = &depth;
		info.pColorBlendState = &blend;
		info.pDynamicState = &dynamic;
		info.layout = m_pipelineLayout;
		// Pipeline 0 without blending and pipeline 1 with it, indexed by blendOf in frame().
		for (int b = 0; b < 2; ++b)
		{
			attachment.blendEnable = b;
			RAW_CHECK(vkCreateGraphicsPipelines(m_device, VK_NULL_HANDLE, 1, &info, nullptr, &m_pipelines[b]));
		}
		// The modules can go once the pipelines have been made from them.
		vkDestroyShaderModule(m_device, vs, nullptr);
		vkDestroyShaderModule(m_device, ps, nullptr);
		return true;
	}

	// Runs once, before any frame, on slot 0's command buffer.
	bool upload()
	{
		for (uint32_t t = 0; t < 2; ++t)
			std::memcpy(m_staging.mapped + t * 64, texels(t).data(), 64);
		VkCommandBuffer cmd = m_commands[0];
		VkCommandBufferBeginInfo begin = { VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO };
		RAW_CHECK(vkBeginCommandBuffer(cmd, &begin));
		std::vector<VkImageMemoryBarrier> toGeneral;
		for (SImage* image : { &m_target, &m_textures[0], &m_textures[1] })
		{
			VkImageMemoryBarrier barrier = { VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER };
			barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
			// From UNDEFINED, discarding the contents, to GENERAL, which every later use keeps.
			barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
			barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
			barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
			barrier.image = image->image;
			barrier.subresourceRange = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1 };
			toGeneral.push_back(barrier);
		}
		vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr, 0,
			nullptr, uint32_t(toGeneral.size()), toGeneral.data());
		const VkClearColorValue black = {};
		const VkImageSubresourceRange range = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1 };
		// Zeroes, as the kit clears its target.
		vkCmdClearColorImage(cmd, m_target.image, VK_IMAGE_LAYOUT_GENERAL, &black, 1, &range);
		for (uint32_t t = 0; t < 2; ++t)
		{
			VkBufferImageCopy region = {};
			// Texture t starts at byte t × 64 of the staging buffer.
			region.bufferOffset = t * 64;
			region.imageSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
			region.imageExtent = { 4, 4, 1 };
			vkCmdCopyBufferToImage(cmd, m_staging.buffer, m_textures[t].image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
		}
		fullBarrier(cmd);
		RAW_CHECK(vkEndCommandBuffer(cmd));
		// Waits, so the images are filled before the first frame.
		submitAndWait(cmd);
		return true;
	}

	VkInstance m_instance = VK_NULL_HANDLE;
	VkPhysicalDevice m_physical = VK_NULL_HANDLE;
	VkPhysicalDeviceMemoryProperties m_memory = {};
	uint32_t m_family = 0;
	uint32_t m_uniformAlign = 16;
	VkDevice m_device = VK_NULL_HANDLE;
	VkQueue m_queue = VK_NULL_HANDLE;
	VkCommandPool m_commandPool = VK_NULL_HANDLE;
	VkCommandBuffer m_commands[Slots] = {};
	VkFence m_fences[Slots] = {};
	SImage m_target, m_textures[2];
	SBuffer m_vertices, m_staging, m_readback, m_uniforms[Slots];
	VkSampler m_sampler = VK_NULL_HANDLE;
	VkDescriptorSetLayout m_emptyLayout = VK_NULL_HANDLE, m_psLayout = VK_NULL_HANDLE;
	VkPipelineLayout m_pipelineLayout = VK_NULL_HANDLE;
	VkDescriptorPool m_pool = VK_NULL_HANDLE;
	VkDescriptorSet m_sets[Slots][2] = {};
	VkPipeline m_pipelines[2] = {};
	// Frames submitted so far, which picks the slot.
	uint32_t m_frame = 0;
};

template <class Loop>
double drawsPerSecond(Loop& loop)
{
	const auto start = std::chrono::steady_clock::now();
	for (uint32_t frame = 0; frame < TimedFrames; ++frame)
		loop.frame();
	loop.finish();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	// 3 × 1000 draws divided by the time including finish, so queued GPU work counts too.
	return double(TimedFrames) * DrawsPerFrame / seconds;
}

//! Bytes the heap has handed out and not taken back: what the program holds, without the
//! pages allocator arenas keep for reuse.
size_t heapBytes()
{
	const struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd;
}
} // namespace

TEST(KitDrawBench, KitReachesNineTenthsOfTheRawDrawRateAndKeepsMemoryFlat)
{
	// The Vulkan driver allocates and frees large temporaries while it runs the draws. Whether
	// glibc serves them from the heap or maps fresh pages each time depends on its adaptive
	// threshold, which flips at random between runs and slows either loop tenfold; a fixed
	// threshold takes that chance out of the comparison.
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	// Freed memory at the top of the heap goes back to the system only past 256 MiB, so trimming
	// does not move the resident size between measurements.
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	KitLoop kit;
	RawLoop raw;
	ASSERT_TRUE(kit.init());
	ASSERT_TRUE(raw.init());
	// Warm up (pipelines made, memory pools grown), then check both drew the same picture.
	kit.frame();
	kit.finish();
	ASSERT_TRUE(raw.frame());
	raw.finish();
	// Same stream, shaders and target format, so the two pictures must match pixel for pixel.
	EXPECT_EQ(kit.pixels(), raw.pixels());
	const uint32_t pipelines = kit.pipelines();
	// Two pipelines after warm-up: one with blending and one without.
	EXPECT_EQ(pipelines, 2u);

	// The machine is shared: alternate short runs and keep each side's best, which is the run
	// least disturbed by other work.
	double kitRate = 0, rawRate = 0;
	for (int round = 0; round < Rounds; ++round)
	{
		rawRate = std::max(rawRate, drawsPerSecond(raw));
		kitRate = std::max(kitRate, drawsPerSecond(kit));
	}
	const double ratio = kitRate / rawRate;
	std::printf("draws per second: kit %.0f, raw Vulkan %.0f, ratio %.3f\n", kitRate, rawRate, ratio);
	EXPECT_GE(ratio, benchbars::atLeast(0.9));
	// The timed rounds made no new pipelines.
	EXPECT_EQ(kit.pipelines(), pipelines);

	// A long run of frames, each recorded while the one before is drawn. The Vulkan driver keeps
	// the blocks of its scenes (9.4 MiB each here) pooled up to the most it ever had in flight,
	// which depends on the machine's load, so the bound leaves room for two more of them; half a
	// million draws leaking even 48 bytes each would still exceed it. The kit's own holdings
	// must stay exactly where they were.
	for (int frame = 0; frame < 300; ++frame)
		kit.frame(1);
	kit.finish();
	// Measured after the 300 warm-up frames, so the pools the first frames grew are already in
	// place.
	const SStatistics statsBefore = kit.statistics();
	const size_t residentBefore = residentBytes(), heapBefore = heapBytes();
	for (int frame = 0; frame < LongRunFrames; ++frame)
		kit.frame(1);
	kit.finish();
	const SStatistics statsAfter = kit.statistics();
	const size_t residentAfter = residentBytes(), heapAfter = heapBytes();
	std::printf("resident memory: %.1f MiB before, %.1f MiB after %d frames of %u draws (heap in use %.1f -> %.1f MiB)\n",
		residentBefore / 1048576.0, residentAfter / 1048576.0, LongRunFrames, DrawsPerFrame, heapBefore / 1048576.0,
		heapAfter / 1048576.0);
	EXPECT_LT(residentAfter, residentBefore + (24u << 20));
	EXPECT_LT(heapAfter, heapBefore + (24u << 20));
	// Upload chunks may grow by at most one; no releases may still be waiting, and the counts of
	// live buffers and textures must equal the earlier ones.
	EXPECT_LE(statsAfter.uploadChunks, statsBefore.uploadChunks + 1);
	EXPECT_EQ(statsAfter.pendingReleases, 0u);
	EXPECT_EQ(statsAfter.liveBuffers, statsBefore.liveBuffers);
	EXPECT_EQ(statsAfter.liveTextures, statsBefore.liveTextures);
}
