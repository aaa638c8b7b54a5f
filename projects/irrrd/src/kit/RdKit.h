// The GPU kit the video driver draws through: description records, one create call per
// resource kind, reference-counted handles and one error callback. It knows nothing of the
// engine library, so it can be tested alone.
//
// What a caller may rely on:
// - A create call that fails reports through the error callback and returns null.
// - Uploads (writeTexture, writeBuffer) are ordered before every later GPU command.
// - readTexture/readBuffer return with the data copied, also in the middle of a frame
//   (the recorded work is submitted and waited for, then recording goes on).
// - A handle dropped while the GPU may still use it is destroyed only after the work that was
//   recorded up to that moment has finished.
// - Handles keep the device alive: a texture may outlive the caller's device reference.
#ifndef RD_KIT_H_INCLUDED
#define RD_KIT_H_INCLUDED

#include <cstddef>
#include <cstdint>

namespace rdkit
{

//! Texel formats. The numbers are the codes the video driver passes.
enum class Format : uint32_t
{
	UNKNOWN = 0,
	R8_UINT = 1,
	R8_UNORM = 2,
	R8G8_UNORM = 4,
	R16_UINT = 5,
	R16_UNORM = 6,
	R16_FLOAT = 7,
	R8G8B8A8_UNORM = 8,
	B8G8R8A8_UNORM = 10,
	R8G8B8A8_UNORM_SRGB = 11,
	B8G8R8A8_UNORM_SRGB = 12,
	R16G16_UINT = 15,
	R16G16_FLOAT = 16,
	R32_UINT = 17,
	R32_FLOAT = 18,
	R16G16B16A16_FLOAT = 19,
	R32G32_FLOAT = 23,
	R32G32B32_FLOAT = 25,
	R32G32B32A32_FLOAT = 27,
	D16_UNORM = 28,
	D24_UNORM_S8_UINT = 29,
	D32_FLOAT = 31
};

struct SFormatInfo
{
	Format format;
	const char* name;
	uint32_t bytesPerTexel; //!< what readTexture/writeTexture move per texel
	bool isDepth;
	bool hasStencil;
	bool isInteger;
};

//! Facts about a format; null for a code the kit does not know.
const SFormatInfo* getFormatInfo(Format format);

//! Receives every error of the kit (failed creations, misuse, validation messages).
class IErrorCallback
{
public:
	virtual void signalError(const char* file, int line, const char* message) = 0;
protected:
	~IErrorCallback() = default;
};

//! Reference counting shared by every handle. A new object comes with one reference.
class IResource
{
public:
	void grab() const { ++m_refCount; }
	//! Answers true when this was the last reference (the object is gone).
	bool drop() const
	{
		if (--m_refCount == 0)
		{
			delete this;
			return true;
		}
		return false;
	}
	int getReferenceCount() const { return m_refCount; }
protected:
	virtual ~IResource() = default;
private:
	mutable int m_refCount = 1;
};

//! Holds one reference; the handle type callers keep.
template <class T>
class RefPtr
{
public:
	RefPtr() = default;
	RefPtr(T* object) : m_object(object) { if (m_object) m_object->grab(); }
	RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
	RefPtr(RefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
	~RefPtr() { reset(); }
	RefPtr& operator=(const RefPtr& other) { RefPtr(other).swap(*this); return *this; }
	RefPtr& operator=(RefPtr&& other) noexcept { RefPtr(static_cast<RefPtr&&>(other)).swap(*this); return *this; }
	//! Takes over the reference a create call returned.
	static RefPtr adopt(T* object) { RefPtr p; p.m_object = object; return p; }
	void reset() { if (m_object) m_object->drop(); m_object = nullptr; }
	void swap(RefPtr& other) { T* t = m_object; m_object = other.m_object; other.m_object = t; }
	T* get() const { return m_object; }
	T* operator->() const { return m_object; }
	explicit operator bool() const { return m_object != nullptr; }
private:
	T* m_object = nullptr;
};

enum class TextureDimension : uint8_t { Texture2D, TextureCube, Texture3D };

struct STextureDesc
{
	uint32_t width = 1;
	uint32_t height = 1;
	//! Depth of a volume, or layer count of an array (6 for a cube). 3-D when depth is 2 or more
	//! and the cube flag is off; 0 and 1 both mean a flat texture.
	uint32_t depthOrArraySize = 0;
	uint32_t mipLevels = 1;
	uint32_t sampleCount = 1;
	Format format = Format::UNKNOWN;
	const char* debugName = nullptr;
	bool isCubeMap = false;
	bool isRenderTarget = false;
	bool isUAV = false;
	bool useClearValue = false;
	float clearValue[4] = { 0, 0, 0, 0 }; //!< colour, or depth in [0] and stencil in [1]

	TextureDimension getDimension() const;
	uint32_t getArraySize() const;
	uint32_t getDepth() const;
};

class ITexture : public IResource
{
public:
	virtual const STextureDesc& getDesc() const = 0;
	//! The back end's image (a VkImage), for code that records its own commands on it.
	virtual uint64_t getNativeImage() const = 0;
};

struct SBufferDesc
{
	uint32_t byteSize = 0;
	bool isVertexBuffer = false;
	bool isIndexBuffer = false;
	//! Every write makes a new version; what a draw recorded keeps the version it saw.
	bool isConstantBuffer = false;
	//! Lives in host memory that the GPU reads in place: writeBuffer copies straight into it,
	//! records no command and ends no rendering. The caller must leave a range alone while
	//! recorded or unfinished work reads it (see getRecordingSubmission).
	bool isHostMapped = false;
	const char* debugName = nullptr;
};

class IBuffer : public IResource
{
public:
	virtual const SBufferDesc& getDesc() const = 0;
};

//! Shader stages; the numbers are the codes the video driver passes.
enum class ShaderType : uint32_t { Vertex = 0, Geometry = 3, Pixel = 4 };

struct SShaderDesc
{
	ShaderType type = ShaderType::Vertex;
	int32_t reserved = -1;
	const char* debugName = nullptr; //!< the module's first entry point is the one used
};

//! A compiled stage: SPIR-V words as the shader compiler emits them, with the HLSL semantic of
//! every stage input and output (UserSemantic decorations). Stages are linked by semantic when a
//! pipeline is made: vertex inputs to the input layout's attributes, geometry and pixel inputs to
//! the outputs of the stage before them.
class IShader : public IResource
{
public:
	virtual const SShaderDesc& getDesc() const = 0;
	//! Never reused while the kit lives, so caches may key on it instead of on the address.
	virtual uint64_t getUniqueId() const = 0;
};

enum class SamplerAddress : uint8_t { Clamp = 0, Wrap = 1, Border = 2 };

//! 32 bytes without holes, so that callers may compare and order descriptions as raw bytes.
struct SSamplerDesc
{
	float borderColor[4] = { 1, 1, 1, 1 };
	float mipBias = 0;
	float maxAnisotropy = 1; //!< above 1 selects anisotropic filtering
	uint8_t addressU = 0, addressV = 0, addressW = 0; //!< SamplerAddress codes
	uint8_t minFilter = 1, magFilter = 1, mipFilter = 1; //!< 1 linear, 0 point
	uint8_t comparison = 0; //!< compares against the reference with less-or-equal
	uint8_t reserved = 0;
};
static_assert(sizeof(SSamplerDesc) == 32, "sampler descriptions are compared as 32 raw bytes");

class ISampler : public IResource
{
public:
	virtual const SSamplerDesc& getDesc() const = 0;
};

struct SVertexAttributeDesc
{
	const char* semanticName = nullptr; //!< matched without regard to letter case
	uint32_t semanticIndex = 0;
	Format format = Format::UNKNOWN;
	uint32_t offset = 0;
};

class IInputLayout : public IResource
{
public:
	virtual uint32_t getAttributeCount() const = 0;
	virtual const SVertexAttributeDesc& getAttribute(uint32_t index) const = 0;
};

enum class PrimitiveType : uint8_t { PointList, TriangleList, TriangleStrip };

// Blend, depth-stencil and rasterizer codes keep Direct3D's numbering, which the driver's
// material mapping is written in.
enum class BlendFactor : uint8_t
{
	Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DstAlpha = 7,
	InvDstAlpha = 8, DstColor = 9, InvDstColor = 10, SrcAlphaSaturate = 11, ConstantColor = 14,
	InvConstantColor = 15
};
enum class BlendOp : uint8_t { Add = 1, Subtract = 2, ReverseSubtract = 3, Min = 4, Max = 5 };
enum class ComparisonFunc : uint8_t
{
	Never = 1, Less = 2, Equal = 3, LessOrEqual = 4, Greater = 5, NotEqual = 6, GreaterOrEqual = 7, Always = 8
};
enum class StencilOp : uint8_t
{
	Keep = 1, Zero = 2, Replace = 3, IncrementAndClamp = 4, DecrementAndClamp = 5, Invert = 6,
	IncrementAndWrap = 7, DecrementAndWrap = 8
};
enum class FillMode : uint8_t { Solid, Wireframe };
enum class CullMode : uint8_t { None, Front, Back };
//! Colour write mask bits.
enum ColorMask : uint8_t { ColorRed = 1, ColorGreen = 2, ColorBlue = 4, ColorAlpha = 8, ColorAll = 15 };

struct SBlendTarget
{
	bool enable = false;
	BlendFactor srcBlend = BlendFactor::One;
	BlendFactor destBlend = BlendFactor::Zero;
	BlendOp blendOp = BlendOp::Add;
	BlendFactor srcBlendAlpha = BlendFactor::One;
	BlendFactor destBlendAlpha = BlendFactor::Zero;
	BlendOp blendOpAlpha = BlendOp::Add;
	uint8_t colorWriteMask = ColorAll;
};

struct SBlendState
{
	SBlendTarget targets[8];
	bool alphaToCoverage = false;
};

struct SStencilFace
{
	StencilOp failOp = StencilOp::Keep;
	StencilOp depthFailOp = StencilOp::Keep;
	StencilOp passOp = StencilOp::Keep;
	ComparisonFunc func = ComparisonFunc::Always;
};

struct SDepthStencilState
{
	bool depthTest = true;
	bool depthWrite = true;
	ComparisonFunc depthFunc = ComparisonFunc::Less;
	bool stencilEnable = false;
	uint8_t stencilReadMask = 0xff;
	uint8_t stencilWriteMask = 0xff;
	uint8_t stencilRef = 0;
	SStencilFace frontFace;
	SStencilFace backFace;
};

struct SRasterState
{
	FillMode fillMode = FillMode::Solid;
	CullMode cullMode = CullMode::Back;
	bool frontCounterClockwise = false;
	bool depthClip = true;
	bool scissorEnable = false;
	bool multisample = false;
	bool antialiasedLine = false;
	int32_t depthBias = 0;
	float slopeScaledDepthBias = 0;
};

struct SViewport
{
	float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

struct SRect
{
	int32_t left = 0, top = 0, right = 0, bottom = 0;
};

//! Resources one stage reads, by register (tN, sN, bN). Pointers are not counted: a draw takes
//! its own references to what it records.
struct SStageBindings
{
	static const uint32_t MaxTextures = 32;
	static const uint32_t MaxSamplers = 16;
	static const uint32_t MaxConstantBuffers = 14;

	IShader* shader = nullptr;
	ITexture* textures[MaxTextures] = {};
	//! Reads the texture through a view of this format (UNKNOWN: the texture's own), e.g. the
	//! sRGB form of an 8-bit colour texture.
	Format textureFormats[MaxTextures] = {};
	ISampler* samplers[MaxSamplers] = {};
	IBuffer* constantBuffers[MaxConstantBuffers] = {};
};

//! Where a draw renders to; a colour target's slice selects a cube face or array layer.
struct SFramebufferDesc
{
	ITexture* colorTargets[8] = {};
	uint32_t colorSlices[8] = {};
	uint32_t colorCount = 0;
	ITexture* depthTarget = nullptr;
};

//! Everything a draw needs. The kit makes (and caches) the pipeline from it.
struct SDrawState
{
	PrimitiveType primitiveType = PrimitiveType::TriangleList;
	IInputLayout* inputLayout = nullptr;
	IBuffer* vertexBuffer = nullptr;
	uint32_t vertexStride = 0;
	IBuffer* indexBuffer = nullptr;
	Format indexFormat = Format::R16_UINT;
	SStageBindings vertex;
	SStageBindings geometry;
	SStageBindings pixel;
	SFramebufferDesc framebuffer;
	SViewport viewport;
	SRect scissor; //!< used while the rasterizer's scissor is on; else the whole target
	SBlendState blend;
	float blendFactor[4] = { 0, 0, 0, 0 };
	SDepthStencilState depthStencil;
	SRasterState raster;
};

//! Direct3D conventions: clip space y up, clockwise front faces, depth 0..1. startVertex is the
//! first vertex in the buffer; the vertex id (SV_VertexID) still counts from 0 for it.
struct SDrawArguments
{
	uint32_t vertexCount = 0; //!< vertices, or indices for an indexed draw
	uint32_t instanceCount = 1;
	uint32_t startIndex = 0;
	uint32_t startVertex = 0;
	//! There is no per-instance vertex data, so this shows nowhere: the instance id (SV_InstanceID)
	//! counts from 0 as in Direct3D.
	uint32_t startInstance = 0;
};

//! Signalled when the work submitted with it has finished.
class IFence : public IResource
{
public:
	//! True when signalled within the time-out (nanoseconds). A lost device never returns.
	virtual bool wait(uint64_t timeoutNs) = 0;
	virtual bool isSignaled() = 0;
	virtual void reset() = 0;
};

//! What executeCommandList waits for and signals besides the kit's own bookkeeping.
struct SExecuteDesc
{
	IFence* signalFence = nullptr;
	uint64_t waitSemaphore = 0;   //!< a binary VkSemaphore waited before transfers, or 0
	uint64_t signalSemaphore = 0; //!< a binary VkSemaphore signalled at the end, or 0
};

enum class NativeObject
{
	Instance,        //!< VkInstance
	PhysicalDevice,  //!< VkPhysicalDevice
	Device,          //!< VkDevice
	Queue,           //!< VkQueue
	QueueFamily,     //!< the queue's family index
	CommandBuffer    //!< the open VkCommandBuffer, outside any rendering; images stay GENERAL
};

struct SStatistics
{
	uint32_t liveTextures = 0;
	uint32_t liveBuffers = 0;
	uint32_t pendingReleases = 0;  //!< dropped objects waiting for the GPU
	uint32_t uploadChunks = 0;     //!< staging memory blocks held for uploads
	uint64_t submissions = 0;
	uint32_t liveShaders = 0;
	uint32_t samplers = 0;        //!< samplers made, including those still cached
	uint32_t pipelines = 0;       //!< pipelines made, including those still cached
	uint64_t draws = 0;           //!< draws recorded
	uint64_t renderPasses = 0;    //!< blocks of rendering begun: draws between target changes
	uint64_t textureSetBinds = 0; //!< a stage's textures and samplers bound for a draw
	uint64_t memoryAllocations = 0; //!< blocks of GPU or host memory the GPU was asked for
	uint32_t lastDrawInstances = 0;
	uint32_t lastDrawVertexCount = 0;
};

typedef void (*DeviceLostHandler)(int result, void* user);

struct SDeviceDesc
{
	IErrorCallback* errorCallback = nullptr;
	//! Switches on the validation layer; every message it sends reaches the error callback.
	bool enableValidation = false;
	//! Instance extensions a window system needs (from SDL), and whether to make swap chains.
	const char* const* instanceExtensions = nullptr;
	uint32_t instanceExtensionCount = 0;
	bool enableSwapChain = false;
	//! Makes the kit behave as on a GPU without null descriptors (unbound textures then read a
	//! zero texture of the kit's own); for tests of that path.
	bool disableNullDescriptors = false;
	//! Called when the GPU is lost; the default logs to standard error and exits with code 1.
	DeviceLostHandler deviceLostHandler = nullptr;
	void* deviceLostUser = nullptr;
};

class IDevice : public IResource
{
public:
	virtual void setErrorCallback(IErrorCallback* callback) = 0;

	virtual ITexture* createTexture(const STextureDesc& desc) = 0;
	//! subresource = mip + slice * mipLevels. For a volume, depthPitch separates the slices.
	virtual void writeTexture(ITexture* texture, uint32_t subresource, const void* data, size_t rowPitch,
		size_t depthPitch) = 0;
	//! Copies the subresource into memory, rowPitch bytes per row (and rowPitch * height per
	//! slice of a volume). Depth formats give their depth aspect.
	virtual bool readTexture(ITexture* texture, uint32_t subresource, void* memory, size_t rowPitch) = 0;
	bool readTexture(ITexture* texture, void* memory, size_t rowPitch) { return readTexture(texture, 0, memory, rowPitch); }
	//! Every subresource of a colour texture takes the colour; a depth texture takes depth
	//! from [0] and stencil from [1].
	virtual void clearTextureFloat(ITexture* texture, const float colour[4]) = 0;
	//! Integer formats take the value in every channel; other formats read it as a packed
	//! colour (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7).
	virtual void clearTextureUInt(ITexture* texture, uint32_t value) = 0;
	virtual void clearDepthStencil(ITexture* texture, uint32_t subresource, bool clearDepth, float depth,
		bool clearStencil, uint8_t stencil) = 0;
	virtual void clearColor(ITexture* texture, uint32_t subresource, const float colour[4]) = 0;
	//! Multisample resolve; format UNKNOWN means the destination's.
	virtual void resolveTexture(ITexture* dest, uint32_t destSubresource, ITexture* src, uint32_t srcSubresource,
		Format format = Format::UNKNOWN) = 0;

	virtual IBuffer* createBuffer(const SBufferDesc& desc, const void* data = nullptr) = 0;
	virtual void writeBuffer(IBuffer* buffer, const void* data, size_t size, size_t offset = 0) = 0;
	virtual IBuffer* createConstantBuffer(uint32_t byteSize, const char* debugName = nullptr) = 0;
	virtual void writeConstantBuffer(IBuffer* buffer, const void* data, size_t size) = 0;
	//! The buffer's contents (for a constant buffer, its newest version).
	virtual bool readBuffer(IBuffer* buffer, void* memory, size_t size, size_t offset = 0) = 0;

	//! code: SPIR-V words; size in bytes.
	virtual IShader* createShader(const SShaderDesc& desc, const void* code, size_t size) = 0;
	virtual ISampler* createSampler(const SSamplerDesc& desc) = 0;
	virtual IInputLayout* createInputLayout(const SVertexAttributeDesc* attributes, uint32_t count) = 0;
	//! Records a draw (inside the render pass its framebuffer needs). A state the kit cannot
	//! draw with (no vertex shader, no target, unlinkable stages) is reported and nothing drawn.
	//! Resources the shaders declare but nobody bound read zero (samplers: linear and clamped);
	//! a texture of another dimension than declared, or one the draw renders to, is reported
	//! once and reads zero; a format the GPU cannot filter linearly is read with point filtering.
	virtual void draw(const SDrawState& state, const SDrawArguments& args) = 0;
	virtual void drawIndexed(const SDrawState& state, const SDrawArguments& args) = 0;

	//! Draw fingerprints: a hash of what the draws and clears recorded between begin and end
	//! read and how they write: states, shaders, the bytes of constant buffers and of the
	//! host-mapped vertex and index ranges drawn, the contents stamp of every texture and device
	//! buffer read, and the shape (format, size) of the targets. Two equal fingerprints of the
	//! drawing of one target give equal pixels, so a caller that kept the target may leave it as
	//! it is. With record false the draws and clears are hashed only, and nothing is recorded.
	virtual void beginDrawFingerprint(bool record) = 0;
	//! The fingerprint since begin; 0 when something it cannot follow was done in between (a
	//! texture or device buffer written, a draw reading vertices it cannot bound).
	virtual uint64_t endDrawFingerprint() = 0;
	//! Changes whenever the texture's contents are written: drawn to, cleared, written, resolved.
	virtual uint64_t getContentStamp(ITexture* texture) = 0;

	virtual IFence* createFence(bool signaled) = 0;
	//! Closes the recorded commands, submits them and opens a fresh list. Answers the
	//! submission's number (rising from 1).
	virtual uint64_t executeCommandList(const SExecuteDesc* desc = nullptr) = 0;
	//! True when the numbered submission finished within the time-out (nanoseconds).
	virtual bool waitForSubmission(uint64_t submission, uint64_t timeoutNs) = 0;
	//! The number the commands recorded now will be submitted under.
	virtual uint64_t getRecordingSubmission() const = 0;
	//! The newest submission the GPU has finished (every earlier one is finished too).
	virtual uint64_t getCompletedSubmission() = 0;
	//! Submits what is recorded and waits until the GPU is idle.
	virtual void waitForIdle() = 0;
	//! Destroys the dropped objects whose last possible use has finished.
	virtual void runGarbageCollection() = 0;

	virtual uint64_t getNativeObject(NativeObject which) = 0;
	virtual SStatistics getStatistics() const = 0;
	//! The largest width or height a 2-D texture of this device may have.
	virtual uint32_t getMaxTextureDimension2D() const = 0;
	//! The largest vertex number an indexed draw may reach (index plus start vertex).
	virtual uint32_t getMaxDrawIndexedIndexValue() const = 0;
	//! Reports a result code of native calls made outside the kit; a lost device ends here.
	virtual bool checkResult(int result, const char* what) = 0;
	//! Makes the next GPU wait or submission act as if the device were lost.
	virtual void injectDeviceLost() = 0;
};

//! Makes the instance, picks a GPU with graphics queue and Vulkan 1.3 and makes the device.
//! Null (after reporting through the desc's callback) when that fails.
IDevice* createDevice(const SDeviceDesc& desc);

} // namespace rdkit

#endif
