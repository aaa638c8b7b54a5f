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
	const char* debugName = nullptr;
};

class IBuffer : public IResource
{
public:
	virtual const SBufferDesc& getDesc() const = 0;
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

	virtual IFence* createFence(bool signaled) = 0;
	//! Closes the recorded commands, submits them and opens a fresh list. Answers the
	//! submission's number (rising from 1).
	virtual uint64_t executeCommandList(const SExecuteDesc* desc = nullptr) = 0;
	//! True when the numbered submission finished within the time-out (nanoseconds).
	virtual bool waitForSubmission(uint64_t submission, uint64_t timeoutNs) = 0;
	//! Submits what is recorded and waits until the GPU is idle.
	virtual void waitForIdle() = 0;
	//! Destroys the dropped objects whose last possible use has finished.
	virtual void runGarbageCollection() = 0;

	virtual uint64_t getNativeObject(NativeObject which) = 0;
	virtual SStatistics getStatistics() const = 0;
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
