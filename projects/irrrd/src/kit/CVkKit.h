// The kit's Vulkan back end (private). Every image lives in VK_IMAGE_LAYOUT_GENERAL between
// operations; a transfer moves its subresource to the transfer layout and back, and full
// barriers separate operations. That keeps layout bookkeeping out of the kit.
#ifndef RD_CVK_KIT_H_INCLUDED
#define RD_CVK_KIT_H_INCLUDED

#include "RdKit.h"
#include "RdSpirv.h"

#include <vulkan/vulkan.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace rdkit
{

class CVkDevice;

VkFormat toVkFormat(Format format);

//! Native objects whose destruction waits until the GPU passed a submission.
struct SDeferredRelease
{
	uint64_t submission = 0;
	VkImage image = VK_NULL_HANDLE;
	VkImageView view = VK_NULL_HANDLE;
	VkBuffer buffer = VK_NULL_HANDLE;
	VkDeviceMemory memory = VK_NULL_HANDLE;
	VkPipeline pipeline = VK_NULL_HANDLE;
	VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
	VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
	VkShaderModule module = VK_NULL_HANDLE;
	VkSampler sampler = VK_NULL_HANDLE;
};

//! A block of host-visible memory handed out in slices.
struct SUploadChunk
{
	VkBuffer buffer = VK_NULL_HANDLE;
	VkDeviceMemory memory = VK_NULL_HANDLE;
	uint8_t* mapped = nullptr;
	VkDeviceSize size = 0;
	VkDeviceSize offset = 0;
	uint64_t lastSubmission = 0; //!< the last submission that may read it
};

struct SUploadSlice
{
	VkBuffer buffer = VK_NULL_HANDLE;
	VkDeviceSize offset = 0;
	uint8_t* mapped = nullptr;
};

//! Staging memory for uploads and constant-buffer versions. The current chunk is a ring: it
//! starts again at its beginning where the GPU passed every submission that read the slices
//! there. Another chunk is taken only when the current one is full of slices in flight, and it
//! is reused only after the GPU passed every submission that read it, so nothing in flight is
//! overwritten.
class CUploadRing
{
public:
	explicit CUploadRing(CVkDevice& device) : m_device(device) {}
	~CUploadRing();
	bool allocate(VkDeviceSize size, VkDeviceSize alignment, SUploadSlice& slice);
	//! The current chunk is read by the submission being recorded now.
	void markUsed(uint64_t submission);
	uint32_t getChunkCount() const { return uint32_t(m_chunks.size()); }

	static const VkDeviceSize DefaultChunkSize = 4u << 20;
	//! Past this much of the current chunk, the ring starts again at its beginning as soon as
	//! as much is free there: light frames keep to memory already touched instead of faulting
	//! in the rest of the chunk.
	static const VkDeviceSize WarmSize = 1u << 20;
private:
	//! The slices of one submission in the current chunk, from start to end.
	struct SSpan
	{
		uint64_t submission;
		VkDeviceSize start;
		VkDeviceSize end;
	};
	bool createChunk(VkDeviceSize size, SUploadChunk& chunk);
	void destroyChunk(SUploadChunk& chunk);
	//! Where a slice fits in the current chunk, beside the spans the GPU has not passed yet.
	bool placeInCurrent(VkDeviceSize size, VkDeviceSize alignment, uint64_t completed, VkDeviceSize& offset);
	void handOut(VkDeviceSize offset, VkDeviceSize size, uint64_t recording, SUploadSlice& slice);

	CVkDevice& m_device;
	std::vector<SUploadChunk> m_chunks; //!< [0] is the current one
	bool m_haveCurrent = false;
	std::deque<SSpan> m_spans; //!< of the current chunk, oldest first
};

class CVkTexture final : public ITexture
{
public:
	CVkTexture(CVkDevice* device, const STextureDesc& desc);
	~CVkTexture() override;
	const STextureDesc& getDesc() const override { return m_desc; }
	uint64_t getNativeImage() const override { return uint64_t(m_image); }

	VkImageAspectFlags getAspect() const;
	VkImageSubresourceLayers getLayers(uint32_t subresource) const;
	VkExtent3D getMipExtent(uint32_t mip) const;
	//! The view shaders read: the texture's own, or one of another format (the sRGB form of an
	//! 8-bit colour texture). Null when such a view cannot be made.
	VkImageView getSampledView(Format format);
	//! A 2-D view of mip 0 of one layer (a cube face), all aspects, for rendering into.
	VkImageView getAttachmentView(uint32_t slice);

	CVkDevice* m_device;
	STextureDesc m_desc;
	std::string m_name;
	VkImage m_image = VK_NULL_HANDLE;
	VkDeviceMemory m_memory = VK_NULL_HANDLE;
	VkImageView m_view = VK_NULL_HANDLE;
	uint64_t m_serial = 0; //!< unique for the device's life
	uint64_t m_stamp = 0;  //!< new whenever the contents are written
	struct SExtraView
	{
		uint32_t key;
		VkImageView view;
	};
	std::vector<SExtraView> m_extraViews;
};

class CVkBuffer final : public IBuffer
{
public:
	CVkBuffer(CVkDevice* device, const SBufferDesc& desc);
	~CVkBuffer() override;
	const SBufferDesc& getDesc() const override { return m_desc; }

	CVkDevice* m_device;
	SBufferDesc m_desc;
	std::string m_name;
	VkBuffer m_buffer = VK_NULL_HANDLE;
	VkDeviceMemory m_memory = VK_NULL_HANDLE;
	uint8_t* m_mapped = nullptr; //!< host-mapped buffers: their memory, mapped for their life
	uint64_t m_stamp = 0;        //!< new whenever the kit writes the contents
	//! A write into host-mapped memory, hashed from the caller's bytes as they were copied:
	//! fingerprints never read the mapping, which on a discrete GPU is write-combined memory the
	//! CPU reads very slowly. Index buffers keep the lowest and highest index the write holds,
	//! read as 16-bit and as 32-bit indices (those wholly inside it).
	struct SMappedWrite
	{
		uint32_t start = 0;
		uint32_t end = 0;
		uint64_t hash = 0;
		uint32_t low16 = 0, high16 = 0, low32 = 0, high32 = 0;
	};
	//! The latest run of writes, each starting at or after the end of the one before (as a
	//! ring hands out space), and the run before it; a write starting earlier begins a new run.
	//! Bytes of older runs are no longer known.
	std::vector<SMappedWrite> m_writes;
	std::vector<SMappedWrite> m_earlierWrites;
	//! The most writes the latest run keeps: a ring of small writes goes a long way before it
	//! starts again at its beginning (a frame ring of quads, minutes of play), and its records
	//! would grow all that while. At the limit the older half of the run and the run before it
	//! are forgotten; a draw reads what was written just before it, well inside the newer half.
	static constexpr size_t MaxMappedWrites = 4096;
	//! Constant buffers: where the newest version lives (in the upload ring), the recording it
	//! was put there for, and the contents themselves. A draw of a later recording copies the
	//! contents into the ring again, so a version is only read by the submission that made it
	//! and its ring memory is never reused under a draw.
	SUploadSlice m_version;
	uint64_t m_versionSubmission = 0;
	std::vector<uint8_t> m_contents;
	bool m_hasVersion = false;
};

//! The most constant buffers one stage's shader may declare.
const uint32_t MaxConstantBuffersPerStage = 64;

//! A stage's textures and samplers and its constant buffers are in two sets side by side, the
//! pixel stage's first (sets 0 and 1), then the vertex stage's and the geometry stage's (stage
//! 0 vertex, 1 geometry, 2 pixel). Constant buffers take a fresh offset every draw, so their
//! set is bound every draw; the texture set only when it changes, since the software GPU ends
//! its batch of draws when textures it already reads are bound again. When both are bound, one
//! call binds them. The software GPU walks the sets before the first one bound on every bind:
//! the pixel stage, which binds most, has none before its own.
inline uint32_t textureSetOf(uint32_t stage) { return 2 * ((stage + 1) % 3); }
inline uint32_t bufferSetOf(uint32_t stage) { return textureSetOf(stage) + 1; }
const uint32_t StageSetCount = 6;

//! Where a stage's registers sit in its sets: tN at binding N, sN at SamplerBase + N, bN at
//! ConstantBufferBase + N.
const uint32_t SamplerBase = 32;
const uint32_t ConstantBufferBase = 48;

//! One resource a shader declares: its binding in the stage's set and what it is.
struct SShaderBinding
{
	uint32_t binding = 0;
	uint32_t count = 1;
	VkDescriptorType type = VK_DESCRIPTOR_TYPE_SAMPLER;
	VkImageViewType viewType = VK_IMAGE_VIEW_TYPE_2D; //!< of a sampled image
	bool multisampled = false;                         //!< a sampled image of several samples
	uint32_t blockSize = 0;                            //!< of a constant buffer
	//! The byte ranges of a constant buffer the shader reads (offset, size); empty: all of it.
	std::vector<std::pair<uint32_t, uint32_t>> readRanges;
};

class CVkShader final : public IShader
{
public:
	CVkShader(CVkDevice* device, const SShaderDesc& desc);
	~CVkShader() override;
	const SShaderDesc& getDesc() const override { return m_desc; }
	uint64_t getUniqueId() const override { return m_id; }

	CVkDevice* m_device;
	SShaderDesc m_desc;
	std::string m_name;
	uint64_t m_id = 0;
	VkShaderStageFlagBits m_stage = VK_SHADER_STAGE_VERTEX_BIT;
	uint32_t m_set = 0;
	std::vector<uint32_t> m_words;
	spirv::SModuleInterface m_interface;
	bool m_writesPointSize = false;
	bool m_readsVertexId = false; //!< a vertex stage that reads SV_VertexID
	bool m_emitsPoints = false;   //!< a geometry stage whose output primitive is points
	bool m_takesPoints = false;   //!< a geometry stage whose input primitive is points
	bool m_takesTriangles = false; //!< a geometry stage whose input primitive is triangles
	uint32_t m_targetsWritten = 0; //!< a pixel stage's colour outputs, a bit per target
	std::vector<SShaderBinding> m_bindings;
	uint32_t m_dynamicBuffers = 0;
	bool m_hasSeparateSamplers = false;
	VkShaderModule m_module = VK_NULL_HANDLE;
	VkDescriptorSetLayout m_setLayout = VK_NULL_HANDLE;       //!< textures and samplers, textureSetOf(m_set)
	VkDescriptorSetLayout m_bufferSetLayout = VK_NULL_HANDLE; //!< constant buffers, bufferSetOf(m_set)
};

class CVkSampler final : public ISampler
{
public:
	CVkSampler(CVkDevice* device, const SSamplerDesc& desc);
	~CVkSampler() override;
	const SSamplerDesc& getDesc() const override { return m_desc; }
	//! The same sampler with point filtering, for formats that cannot be filtered linearly.
	VkSampler getPointSampler();
	bool isLinear() const { return m_desc.minFilter || m_desc.magFilter || m_desc.mipFilter || m_desc.maxAnisotropy > 1; }

	CVkDevice* m_device;
	SSamplerDesc m_desc;
	VkSampler m_sampler = VK_NULL_HANDLE;
	VkSampler m_pointSampler = VK_NULL_HANDLE;
};

class CVkInputLayout final : public IInputLayout
{
public:
	CVkInputLayout(CVkDevice* device, const SVertexAttributeDesc* attributes, uint32_t count);
	~CVkInputLayout() override;
	uint32_t getAttributeCount() const override { return uint32_t(m_attributes.size()); }
	const SVertexAttributeDesc& getAttribute(uint32_t index) const override { return m_attributes[index]; }

	CVkDevice* m_device;
	uint64_t m_id = 0;
	std::vector<SVertexAttributeDesc> m_attributes;
	std::vector<std::string> m_semantics; //!< upper-cased names the attributes point at
};

class CPipelineCache;
class CDescriptorAllocator;

class CVkFence final : public IFence
{
public:
	CVkFence(CVkDevice* device, VkFence fence) : m_device(device), m_fence(fence) {}
	~CVkFence() override;
	bool wait(uint64_t timeoutNs) override;
	bool isSignaled() override;
	void reset() override;

	CVkDevice* m_device;
	VkFence m_fence;
};

class CVkDevice final : public IDevice
{
public:
	explicit CVkDevice(const SDeviceDesc& desc);
	~CVkDevice() override;
	bool init();

	void setErrorCallback(IErrorCallback* callback) override { m_errorCallback = callback; }

	ITexture* createTexture(const STextureDesc& desc) override;
	void writeTexture(ITexture* texture, uint32_t subresource, const void* data, size_t rowPitch,
		size_t depthPitch) override;
	bool readTexture(ITexture* texture, uint32_t subresource, void* memory, size_t rowPitch) override;
	void clearTextureFloat(ITexture* texture, const float colour[4]) override;
	void clearTextureUInt(ITexture* texture, uint32_t value) override;
	void clearDepthStencil(ITexture* texture, uint32_t subresource, bool clearDepth, float depth,
		bool clearStencil, uint8_t stencil) override;
	void clearColor(ITexture* texture, uint32_t subresource, const float colour[4]) override;
	void resolveTexture(ITexture* dest, uint32_t destSubresource, ITexture* src, uint32_t srcSubresource,
		Format format) override;

	IBuffer* createBuffer(const SBufferDesc& desc, const void* data) override;
	void writeBuffer(IBuffer* buffer, const void* data, size_t size, size_t offset) override;
	IBuffer* createConstantBuffer(uint32_t byteSize, const char* debugName) override;
	void writeConstantBuffer(IBuffer* buffer, const void* data, size_t size) override;
	bool readBuffer(IBuffer* buffer, void* memory, size_t size, size_t offset) override;

	IShader* createShader(const SShaderDesc& desc, const void* code, size_t size) override;
	ISampler* createSampler(const SSamplerDesc& desc) override;
	IInputLayout* createInputLayout(const SVertexAttributeDesc* attributes, uint32_t count) override;
	void draw(const SDrawState& state, const SDrawArguments& args) override;
	void drawIndexed(const SDrawState& state, const SDrawArguments& args) override;

	void beginDrawFingerprint(bool record) override;
	uint64_t endDrawFingerprint() override;
	uint64_t getContentStamp(ITexture* texture) override;

	IFence* createFence(bool signaled) override;
	uint64_t executeCommandList(const SExecuteDesc* desc) override;
	bool waitForSubmission(uint64_t submission, uint64_t timeoutNs) override;
	void waitForIdle() override;
	void runGarbageCollection() override;

	uint64_t getNativeObject(NativeObject which) override;
	SStatistics getStatistics() const override;
	uint32_t getMaxTextureDimension2D() const override { return m_properties.limits.maxImageDimension2D; }
	uint32_t getMaxDrawIndexedIndexValue() const override { return m_properties.limits.maxDrawIndexedIndexValue; }
	bool checkResult(int result, const char* what) override;
	void injectDeviceLost() override { m_injectDeviceLost = true; }

	// Used by the resource classes and the upload ring.
	void error(const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
	bool check(VkResult result, const char* what) { return checkResult(int(result), what); }
	bool allocateMemory(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags properties,
		VkDeviceMemory& memory);
	void deferRelease(const SDeferredRelease& release);
	//! Destroys the entry's objects at once; only for what the GPU can no longer use.
	void destroyNow(const SDeferredRelease& entry);
	uint64_t getRecordingSubmission() const override { return m_submitted + 1; }
	uint64_t getCompletedSubmission() override;
	//! The open command buffer; the first call after a submission begins a new one.
	VkCommandBuffer commandBuffer();
	//! Orders everything recorded so far before everything recorded next.
	void barrier();
	//! Moves a range of an image between GENERAL (where it lives) and a transfer layout, with a
	//! full dependency on what came before and what comes after.
	void transition(VkImage image, const VkImageSubresourceRange& range, VkImageLayout from, VkImageLayout to);
	//! Submits, waits and continues recording: what readTexture needs mid-frame.
	bool flushAndWait();
	bool createHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory,
		void** mapped);
	void setDebugName(VkObjectType type, uint64_t handle, const char* name);

	//! Ends the dynamic rendering the draws opened, if any; everything recorded outside draws
	//! goes through commandBuffer(), which calls this first.
	void endRendering();
	//! Unique ids of shaders, input layouts and textures, and contents stamps; never reused.
	uint64_t nextObjectId() { return ++m_lastObjectId; }
	//! A texture's contents are about to change.
	void stampWrite(CVkTexture* texture) { texture->m_stamp = nextObjectId(); }
	//! Whether a clear, copy or write into the texture is to be recorded; while a fingerprint
	//! is taken it is hashed (with the values given), and recorded only if the fingerprint
	//! records.
	bool recordWrite(CVkTexture* texture, uint32_t operation, const void* values, size_t size);
	//! A write a fingerprint cannot follow was made while one is taken.
	void spoilFingerprint() { m_fingerprint.spoiled = m_fingerprint.active; }
	//! Copies bytes into a host-mapped buffer, hashing them from the source for fingerprints.
	void writeMapped(CVkBuffer* buffer, const void* data, size_t size, size_t offset);
	//! Forgets the pipelines and linked modules made with a shader or input layout that is gone.
	void forgetPipelinesOf(uint64_t objectId);
	//! The ring slice of a constant buffer's newest contents that the submission being recorded
	//! may read; false when it was never written.
	bool currentConstantVersion(CVkBuffer* buffer, SUploadSlice& slice);
	//! Whether the format can be sampled with linear filtering.
	bool canFilterLinear(VkFormat format);

	VkDevice m_device = VK_NULL_HANDLE;
	VkPhysicalDevice m_physical = VK_NULL_HANDLE;
	VkPhysicalDeviceProperties m_properties = {};
	VkPhysicalDeviceFeatures m_features = {};
	bool m_nullDescriptor = false;
	uint32_t m_liveTextures = 0;
	uint32_t m_liveBuffers = 0;
	uint32_t m_liveShaders = 0;
	uint32_t m_samplersMade = 0;
	uint32_t m_pipelinesMade = 0;
	uint64_t m_draws = 0;
	uint64_t m_renderPasses = 0;
	uint64_t m_textureSetBinds = 0;
	uint64_t m_memoryAllocations = 0;
	uint32_t m_lastDrawInstances = 0;
	uint32_t m_lastDrawVertexCount = 0;

private:
	struct SCommandSlot
	{
		VkCommandBuffer buffer = VK_NULL_HANDLE;
		uint64_t submission = 0;
	};
	bool createInstance();
	bool pickPhysicalDevice();
	bool createLogicalDevice();
	void deviceLost(VkResult result);
	static VKAPI_ATTR VkBool32 VKAPI_CALL debugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
		VkDebugUtilsMessageTypeFlagsEXT types, const VkDebugUtilsMessengerCallbackDataEXT* data, void* user);

	SDeviceDesc m_desc;
	IErrorCallback* m_errorCallback;
	VkInstance m_instance = VK_NULL_HANDLE;
	VkDebugUtilsMessengerEXT m_messenger = VK_NULL_HANDLE;
	VkPhysicalDeviceMemoryProperties m_memoryProperties = {};
	uint32_t m_queueFamily = 0;
	VkQueue m_queue = VK_NULL_HANDLE;
	VkSemaphore m_timeline = VK_NULL_HANDLE;
	VkCommandPool m_commandPool = VK_NULL_HANDLE;
	std::vector<SCommandSlot> m_commandSlots;
	VkCommandBuffer m_recording = VK_NULL_HANDLE;
	uint64_t m_submitted = 0;
	uint64_t m_completed = 0;
	std::deque<SDeferredRelease> m_releases;
	CUploadRing* m_upload = nullptr;
	bool m_injectDeviceLost = false;
	bool m_debugUtils = false;
	PFN_vkSetDebugUtilsObjectNameEXT m_setObjectName = nullptr;
	uint64_t m_lastObjectId = 0;

	// Drawing (CVkDraw.cpp).
	struct SRenderingState
	{
		bool open = false;
		uint32_t colorCount = 0;
		VkImageView colorViews[8] = {};
		VkImage colorImages[8] = {};
		VkFormat colorFormats[8] = {};
		VkImageView depthView = VK_NULL_HANDLE;
		VkImage depthImage = VK_NULL_HANDLE;
		VkFormat depthFormat = VK_FORMAT_UNDEFINED;
		bool hasStencil = false;
		VkExtent2D extent = { 0, 0 };
		VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
		//! The targets it was opened for, with their serials: a draw for the same ones finds
		//! it open without working it out again.
		SFramebufferDesc framebuffer;
		uint64_t serials[9] = {};
	};
	//! Descriptor sets written during the recording, by shader and contents: a draw whose
	//! stage reads the same things as an earlier one of the same recording takes its set.
	struct SContentsHash
	{
		size_t operator()(const std::vector<uint64_t>& contents) const
		{
			uint64_t hash = 0x9E3779B97F4A7C15ull;
			for (uint64_t word : contents)
				hash = (hash ^ word) * 0x100000001B3ull ^ (hash >> 31);
			return size_t(hash);
		}
	};
	//! Dynamic state last set in the recording, so that unchanged state is not set again.
	struct SDynamicState
	{
		uint64_t submission = 0;
		VkViewport viewport = {};
		VkRect2D scissor = {};
		uint32_t stencilRef = 0;
		float blendFactor[4] = {};
		VkBuffer vertexBuffer = VK_NULL_HANDLE;
		VkDeviceSize vertexOffset = 0;
		VkBuffer indexBuffer = VK_NULL_HANDLE;
		VkIndexType indexType = VK_INDEX_TYPE_UINT16;
		VkPipeline pipeline = VK_NULL_HANDLE;
		VkPipelineLayout layout = VK_NULL_HANDLE;
		VkDescriptorSet imageSets[3] = {}; //!< each stage's texture set bound under layout
	};
	//! A zero texture for unbound textures where the GPU has no null descriptors.
	struct SNullImage
	{
		VkImageViewType type;
		VkImage image = VK_NULL_HANDLE;
		VkDeviceMemory memory = VK_NULL_HANDLE;
		VkImageView view = VK_NULL_HANDLE;
	};
	//! The fingerprint being taken (CVkFingerprint.cpp).
	struct SFingerprint
	{
		bool active = false;
		bool record = true;
		bool spoiled = false;
		uint64_t hash = 0;
	};
	void mix(uint64_t word);
	void mixBytes(const void* data, size_t size);
	void fingerprintStage(const SStageBindings& bindings, const CVkShader* shader);
	//! Hashes what the writes into a host-mapped buffer left in [begin, end), and with an index
	//! size, widens low and high to the indices they hold; false when those bytes are not known.
	bool mixMappedRange(const CVkBuffer& buffer, uint64_t begin, uint64_t end, uint32_t indexSize, uint64_t& low,
		uint64_t& high);
	//! Hashes the draw; false when it is not to be recorded.
	bool fingerprintDraw(const SDrawState& state, const SDrawArguments& args, bool indexed, bool needsVertices);
	SFingerprint m_fingerprint;

	bool prepareDrawResources();
	bool prepareNullImages(const CVkShader& shader);
	bool beginRendering(const SFramebufferDesc& framebuffer);
	void drawCommon(const SDrawState& state, const SDrawArguments& args, bool indexed);
	bool bindStage(VkCommandBuffer cmd, const SStageBindings& bindings, CVkShader* shader, VkPipelineLayout layout,
		uint32_t stageIndex);
	VkImageView nullImageView(VkImageViewType type);
	VkFormatFeatureFlags formatFeatures(VkFormat format);
	void releaseDrawResources();

	SRenderingState m_rendering;
	CPipelineCache* m_pipelines = nullptr;
	CDescriptorAllocator* m_descriptors = nullptr;
	std::unordered_map<std::vector<uint64_t>, VkDescriptorSet, SContentsHash> m_recordedSets;
	//! Each stage's last texture set and constant-buffer set of the recording.
	struct SLastSet
	{
		uint64_t recording = 0;
		std::vector<uint64_t> key;
		VkDescriptorSet set = VK_NULL_HANDLE;
	};
	SLastSet m_lastSets[3][2];
	uint64_t m_recordedSetsSubmission = 0;
	SDynamicState m_dynamic;
	VkSampler m_defaultSampler = VK_NULL_HANDLE;
	VkSampler m_defaultPointSampler = VK_NULL_HANDLE;
	std::vector<SNullImage> m_nullImages;
	VkBuffer m_zeroBuffer = VK_NULL_HANDLE;
	VkDeviceMemory m_zeroMemory = VK_NULL_HANDLE;
	std::vector<std::pair<VkFormat, VkFormatFeatureFlags>> m_formatFeatures;
	std::vector<std::string> m_reportedBindings;
	std::vector<uint64_t> m_scratchContents;
	std::vector<uint64_t> m_scratchBufferContents;
	std::vector<VkDescriptorImageInfo> m_scratchImages;
	std::vector<VkDescriptorBufferInfo> m_scratchBuffers;
	std::vector<VkWriteDescriptorSet> m_scratchWrites;
};

} // namespace rdkit

#endif
