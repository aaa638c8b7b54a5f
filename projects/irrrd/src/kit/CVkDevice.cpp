// The kit device: instance (with the validation layer when asked), GPU choice, queue, memory.
#include "CVkKit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace rdkit
{
namespace
{
const char* const ValidationLayer = "VK_LAYER_KHRONOS_validation";

// Vulkan's two-call pattern: the first call gets the count, the second fills a vector of that
// size. The same pattern is used for instance extensions, device extensions and physical devices
// below.
bool hasLayer(const char* name)
{
	uint32_t count = 0;
	vkEnumerateInstanceLayerProperties(&count, nullptr);
	std::vector<VkLayerProperties> layers(count);
	vkEnumerateInstanceLayerProperties(&count, layers.data());
	for (const VkLayerProperties& layer : layers)
		if (std::strcmp(layer.layerName, name) == 0)
			return true;
	return false;
}

bool hasInstanceExtension(const char* name)
{
	uint32_t count = 0;
	vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
	std::vector<VkExtensionProperties> extensions(count);
	vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
	for (const VkExtensionProperties& extension : extensions)
		if (std::strcmp(extension.extensionName, name) == 0)
			return true;
	return false;
}

bool hasDeviceExtension(VkPhysicalDevice physical, const char* name)
{
	uint32_t count = 0;
	vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
	std::vector<VkExtensionProperties> extensions(count);
	vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, extensions.data());
	for (const VkExtensionProperties& extension : extensions)
		if (std::strcmp(extension.extensionName, name) == 0)
			return true;
	return false;
}

void defaultDeviceLost(int result, void*)
{
	// The VkResult is written and flushed before exiting, because _exit does not flush stdio
	// buffers.
	std::fprintf(stderr, "GPU device lost (VkResult %d). Terminating the process.\n", result);
	std::fflush(stderr);
	// _exit skips destructors and atexit handlers, so nothing afterwards waits on the lost GPU.
	_exit(1);
}
} // namespace

IDevice* createDevice(const SDeviceDesc& desc)
{
	// On a failed init, drop() releases the partly built device. The destructor tests each handle
	// before destroying it, so stages that were never reached are skipped.
	CVkDevice* device = new CVkDevice(desc);
	if (!device->init())
	{
		device->drop();
		return nullptr;
	}
	return device;
}

CVkDevice::CVkDevice(const SDeviceDesc& desc)
	: m_desc(desc), m_errorCallback(desc.errorCallback)
{
}

bool CVkDevice::init()
{
	// The order matters: the logical device needs the chosen physical device, which needs the
	// instance. The upload ring is made only once all three exist.
	if (!createInstance() || !pickPhysicalDevice() || !createLogicalDevice())
		return false;
	m_upload = new CUploadRing(*this);
	return true;
}

bool CVkDevice::createInstance()
{
	// Extensions the caller asks for are passed as given. The debug-utils extension is appended to
	// them when the loader offers it.
	std::vector<const char*> extensions(m_desc.instanceExtensions,
		m_desc.instanceExtensions + m_desc.instanceExtensionCount);
	std::vector<const char*> layers;
	if (m_desc.enableValidation)
	{
		// Validation that was asked for but is not installed is reported, and the instance is
		// still made without it.
		if (hasLayer(ValidationLayer))
			layers.push_back(ValidationLayer);
		else
			error(__FILE__, __LINE__, "createDevice: the validation layer %s is not installed", ValidationLayer);
	}
	// Debug utils serve two purposes: the validation messenger and debug object names. Names work
	// even without the validation layer.
	m_debugUtils = hasInstanceExtension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
	if (m_debugUtils)
		extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);

	VkApplicationInfo app = { VK_STRUCTURE_TYPE_APPLICATION_INFO };
	app.pApplicationName = "Ryno";
	app.pEngineName = "Ryno";
	app.apiVersion = VK_API_VERSION_1_3;

	// Messages of the instance's own creation and destruction go to the same callback.
	VkDebugUtilsMessengerCreateInfoEXT messenger = { VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT };
	messenger.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
	messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT
		| VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
	messenger.pfnUserCallback = &CVkDevice::debugMessage;
	messenger.pUserData = this;
	// The messenger is only useful when validation is on, since it reports only validation
	// messages and the warnings and errors of layers.
	const bool useMessenger = m_debugUtils && !layers.empty();

	VkInstanceCreateInfo info = { VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO };
	// Chaining the messenger into the create info means messages raised by vkCreateInstance and
	// vkDestroyInstance themselves also reach debugMessage.
	info.pNext = useMessenger ? &messenger : nullptr;
	info.pApplicationInfo = &app;
	info.enabledLayerCount = uint32_t(layers.size());
	info.ppEnabledLayerNames = layers.data();
	info.enabledExtensionCount = uint32_t(extensions.size());
	info.ppEnabledExtensionNames = extensions.data();
	VkResult result = vkCreateInstance(&info, nullptr, &m_instance);
	if (result != VK_SUCCESS)
	{
		error(__FILE__, __LINE__, "createDevice: vkCreateInstance failed (%d)", int(result));
		// The handle is cleared so the destructor does not destroy an instance that was never
		// made.
		m_instance = VK_NULL_HANDLE;
		return false;
	}
	if (useMessenger)
	{
		// Extension entry points are not exported by the loader and must be fetched by name. A
		// missing one is skipped quietly.
		auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
			vkGetInstanceProcAddr(m_instance, "vkCreateDebugUtilsMessengerEXT"));
		if (create)
			create(m_instance, &messenger, nullptr, &m_messenger);
	}
	if (m_debugUtils)
		m_setObjectName = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
			vkGetInstanceProcAddr(m_instance, "vkSetDebugUtilsObjectNameEXT"));
	return true;
}

bool CVkDevice::pickPhysicalDevice()
{
	uint32_t count = 0;
	// The first enumerated GPU that reports Vulkan 1.3 and has any graphics-capable queue family
	// wins, and its first such family is used. No GPU is ranked above another.
	vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
	std::vector<VkPhysicalDevice> devices(count);
	vkEnumeratePhysicalDevices(m_instance, &count, devices.data());
	for (VkPhysicalDevice candidate : devices)
	{
		VkPhysicalDeviceProperties properties;
		vkGetPhysicalDeviceProperties(candidate, &properties);
		if (properties.apiVersion < VK_API_VERSION_1_3)
			continue;
		uint32_t familyCount = 0;
		vkGetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, nullptr);
		std::vector<VkQueueFamilyProperties> families(familyCount);
		vkGetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, families.data());
		for (uint32_t i = 0; i < familyCount; ++i)
		{
			if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)
			{
				m_physical = candidate;
				m_properties = properties;
				m_queueFamily = i;
				// Memory types are cached here for allocateMemory, which searches them on every
				// allocation.
				vkGetPhysicalDeviceMemoryProperties(candidate, &m_memoryProperties);
				return true;
			}
		}
	}
	error(__FILE__, __LINE__, "createDevice: no GPU with Vulkan 1.3 and a graphics queue");
	return false;
}

bool CVkDevice::createLogicalDevice()
{
	VkPhysicalDeviceVulkan13Features supported13 = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES };
	VkPhysicalDeviceVulkan12Features supported12 = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES };
	supported12.pNext = &supported13;
	VkPhysicalDeviceFeatures2 supported = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2 };
	supported.pNext = &supported12;
	// The 1.2 and 1.3 feature structs are chained behind Features2, so one query fills all three.
	vkGetPhysicalDeviceFeatures2(m_physical, &supported);
	// These three features are hard requirements. Everything optional below is enabled only as far
	// as the GPU reports it.
	if (!supported13.dynamicRendering || !supported13.synchronization2 || !supported12.timelineSemaphore)
	{
		error(__FILE__, __LINE__, "createDevice: the GPU lacks dynamic rendering, synchronization2 or timeline semaphores");
		return false;
	}

	VkPhysicalDeviceVulkan13Features enabled13 = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES };
	enabled13.dynamicRendering = VK_TRUE;
	enabled13.synchronization2 = VK_TRUE;
	VkPhysicalDeviceVulkan12Features enabled12 = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES };
	enabled12.pNext = &enabled13;
	enabled12.timelineSemaphore = VK_TRUE;
	VkPhysicalDeviceFeatures2 enabled = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2 };
	enabled.pNext = &enabled12;
	// The draw path uses these where the GPU has them.
	const VkPhysicalDeviceFeatures& has = supported.features;
	// Each optional feature is copied from what the GPU supports, so none is requested beyond it.
	// The draw path reads these back from m_features, for example independentBlend.
	enabled.features.geometryShader = has.geometryShader;
	enabled.features.independentBlend = has.independentBlend;
	enabled.features.samplerAnisotropy = has.samplerAnisotropy;
	enabled.features.fillModeNonSolid = has.fillModeNonSolid;
	enabled.features.depthClamp = has.depthClamp;
	enabled.features.wideLines = has.wideLines;
	enabled.features.shaderTessellationAndGeometryPointSize = has.shaderTessellationAndGeometryPointSize;
	// Shaders may declare cube-array textures (unbound, they read zero).
	enabled.features.imageCubeArray = has.imageCubeArray;
	// Vertices and constants read past the end of their buffers stay inside them (Direct3D reads
	// zero there), whatever indices or sizes the draws bring.
	enabled.features.robustBufferAccess = has.robustBufferAccess;

	// Only the core features are kept. Null-descriptor support is tracked separately in
	// m_nullDescriptor.
	m_features = enabled.features;

	// Declared textures nobody bound read zero through null descriptors where the GPU has them.
	VkPhysicalDeviceRobustness2FeaturesEXT supportedRobustness = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT };
	VkPhysicalDeviceRobustness2FeaturesEXT enabledRobustness = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT };
	std::vector<const char*> extensions;
	// The robustness2 feature is queried in a separate call because its struct may only be chained
	// when the extension exists. It is enabled by appending it to the end of the enabled chain
	// (Features2, then 1.2, then 1.3, then robustness2).
	if (!m_desc.disableNullDescriptors && hasDeviceExtension(m_physical, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME))
	{
		VkPhysicalDeviceFeatures2 query = { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2 };
		query.pNext = &supportedRobustness;
		vkGetPhysicalDeviceFeatures2(m_physical, &query);
		if (supportedRobustness.nullDescriptor)
		{
			enabledRobustness.nullDescriptor = VK_TRUE;
			enabled13.pNext = &enabledRobustness;
			extensions.push_back(VK_EXT_ROBUSTNESS_2_EXTENSION_NAME);
			m_nullDescriptor = true;
		}
	}

	// Shaders from the HLSL compiler carry their semantics as decoration strings.
	for (const char* name : { VK_GOOGLE_HLSL_FUNCTIONALITY_1_EXTENSION_NAME, VK_GOOGLE_DECORATE_STRING_EXTENSION_NAME })
		if (hasDeviceExtension(m_physical, name))
			extensions.push_back(name);
	// Stage outputs and inputs match as Direct3D matches them: a wider output may feed a
	// narrower input.
	enabled13.maintenance4 = supported13.maintenance4;

	// One queue from the chosen family at priority 1.0, through which all submissions go.
	const float priority = 1.0f;
	VkDeviceQueueCreateInfo queue = { VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO };
	queue.queueFamilyIndex = m_queueFamily;
	queue.queueCount = 1;
	queue.pQueuePriorities = &priority;

	// The swap-chain extension is requested only when the caller asks for it.
	if (m_desc.enableSwapChain)
		extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);

	VkDeviceCreateInfo info = { VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO };
	info.pNext = &enabled;
	info.queueCreateInfoCount = 1;
	info.pQueueCreateInfos = &queue;
	info.enabledExtensionCount = uint32_t(extensions.size());
	info.ppEnabledExtensionNames = extensions.data();
	VkResult result = vkCreateDevice(m_physical, &info, nullptr, &m_device);
	if (result != VK_SUCCESS)
	{
		error(__FILE__, __LINE__, "createDevice: vkCreateDevice failed (%d)", int(result));
		// The handle is cleared so the destructor skips the device teardown.
		m_device = VK_NULL_HANDLE;
		return false;
	}
	vkGetDeviceQueue(m_device, m_queueFamily, 0, &m_queue);

	VkSemaphoreTypeCreateInfo timelineType = { VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO };
	timelineType.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
	// This is a timeline semaphore starting at 0.
	timelineType.initialValue = 0;
	VkSemaphoreCreateInfo semaphore = { VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO };
	semaphore.pNext = &timelineType;
	if (!check(vkCreateSemaphore(m_device, &semaphore, nullptr, &m_timeline), "vkCreateSemaphore"))
		return false;

	VkCommandPoolCreateInfo pool = { VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO };
	// RESET_COMMAND_BUFFER lets each command buffer from this pool be reset on its own.
	pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
	pool.queueFamilyIndex = m_queueFamily;
	return check(vkCreateCommandPool(m_device, &pool, nullptr, &m_commandPool), "vkCreateCommandPool");
}

CVkDevice::~CVkDevice()
{
	if (m_device)
	{
		// A recording still open is first handed to executeCommandList. Only then does the wait
		// cover its work.
		if (m_recording)
			executeCommandList(nullptr);
		vkDeviceWaitIdle(m_device);
		// Draw resources go first, while the device still exists. They are destroyed immediately
		// rather than queued.
		releaseDrawResources();
		// Everything is idle: releases queued for work never submitted go as well.
		m_completed = UINT64_MAX;
		runGarbageCollection();
		delete m_upload;
		if (m_commandPool)
			vkDestroyCommandPool(m_device, m_commandPool, nullptr);
		if (m_timeline)
			vkDestroySemaphore(m_device, m_timeline, nullptr);
		// Device-level objects are destroyed before the device, and the messenger before the
		// instance, since each child must go before its parent.
		vkDestroyDevice(m_device, nullptr);
	}
	if (m_messenger)
	{
		auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
			vkGetInstanceProcAddr(m_instance, "vkDestroyDebugUtilsMessengerEXT"));
		if (destroy)
			destroy(m_instance, m_messenger, nullptr);
	}
	if (m_instance)
		vkDestroyInstance(m_instance, nullptr);
}

void CVkDevice::error(const char* file, int line, const char* format, ...)
{
	char text[4096];
	va_list args;
	va_start(args, format);
	// Messages longer than the 4096-byte buffer are cut off, and vsnprintf still terminates them.
	std::vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	if (m_errorCallback)
		m_errorCallback->signalError(file, line, text);
	else
		std::fprintf(stderr, "%s:%d\n%s\n", file, line, text);
}

VKAPI_ATTR VkBool32 VKAPI_CALL CVkDevice::debugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
	VkDebugUtilsMessageTypeFlagsEXT, const VkDebugUtilsMessengerCallbackDataEXT* data, void* user)
{
	CVkDevice* device = static_cast<CVkDevice*>(user);
	// Every severity without the error bit is reported as a warning, which matches the warning and
	// error bits the messenger was asked for.
	const char* kind = (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) ? "error" : "warning";
	device->error("vulkan-validation", 0, "validation %s: %s", kind, data && data->pMessage ? data->pMessage : "");
	// Returning VK_FALSE lets the Vulkan call that raised the message go on as usual.
	return VK_FALSE;
}

bool CVkDevice::checkResult(int result, const char* what)
{
	// The flag applies only once: it is cleared, so just the next checked result is replaced by a
	// device loss.
	if (m_injectDeviceLost)
	{
		m_injectDeviceLost = false;
		result = VK_ERROR_DEVICE_LOST;
	}
	if (result == VK_ERROR_DEVICE_LOST)
	{
		deviceLost(VK_ERROR_DEVICE_LOST);
		return false;
	}
	// Only negative results fail. Positive codes such as VK_INCOMPLETE or VK_SUBOPTIMAL_KHR count
	// as success.
	if (result < 0)
	{
		error(__FILE__, __LINE__, "%s failed (VkResult %d)", what, result);
		return false;
	}
	return true;
}

void CVkDevice::deviceLost(VkResult result)
{
	DeviceLostHandler handler = m_desc.deviceLostHandler ? m_desc.deviceLostHandler : &defaultDeviceLost;
	// The caller's handler runs first with its own user pointer. The built-in handler is used when
	// none was given.
	handler(int(result), m_desc.deviceLostUser);
	// A handler that returns leaves the kit unusable, never waiting on the lost GPU again.
	defaultDeviceLost(int(result), nullptr);
}

bool CVkDevice::allocateMemory(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags properties,
	VkDeviceMemory& memory)
{
	for (uint32_t i = 0; i < m_memoryProperties.memoryTypeCount; ++i)
	{
		// The first memory type allowed by the requirement's bit mask that has all the asked flags
		// is chosen. For example, memoryTypeBits 0b0110 skips type 0 and tries type 1 first.
		if ((requirements.memoryTypeBits & (1u << i))
			&& (m_memoryProperties.memoryTypes[i].propertyFlags & properties) == properties)
		{
			VkMemoryAllocateInfo info = { VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO };
			info.allocationSize = requirements.size;
			info.memoryTypeIndex = i;
			// The counter grows before vkAllocateMemory runs, so a failed attempt is counted too.
			++m_memoryAllocations;
			return check(vkAllocateMemory(m_device, &info, nullptr, &memory), "vkAllocateMemory");
		}
	}
	error(__FILE__, __LINE__, "no memory type for the properties 0x%x", properties);
	return false;
}

bool CVkDevice::createHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
	VkDeviceMemory& memory, void** mapped)
{
	VkBufferCreateInfo info = { VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO };
	info.size = size;
	info.usage = usage;
	info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
	if (!check(vkCreateBuffer(m_device, &info, nullptr, &buffer), "vkCreateBuffer"))
		return false;
	VkMemoryRequirements requirements;
	vkGetBufferMemoryRequirements(m_device, buffer, &requirements);
	// The memory is host-visible and coherent, and mapped over its whole size for as long as it
	// lives, so writes through *mapped need no flush.
	if (!allocateMemory(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, memory)
		|| !check(vkBindBufferMemory(m_device, buffer, memory, 0), "vkBindBufferMemory")
		|| !check(vkMapMemory(m_device, memory, 0, VK_WHOLE_SIZE, 0, mapped), "vkMapMemory"))
	{
		// On any failed step, whatever was made is released and both handles are cleared, so the
		// caller never holds half a buffer.
		vkDestroyBuffer(m_device, buffer, nullptr);
		if (memory)
			vkFreeMemory(m_device, memory, nullptr);
		buffer = VK_NULL_HANDLE;
		memory = VK_NULL_HANDLE;
		return false;
	}
	return true;
}

void CVkDevice::setDebugName(VkObjectType type, uint64_t handle, const char* name)
{
	// Naming is a no-op without the debug-utils entry point, and also for a null or empty name.
	if (!m_setObjectName || !name || !*name)
		return;
	VkDebugUtilsObjectNameInfoEXT info = { VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT };
	info.objectType = type;
	info.objectHandle = handle;
	info.pObjectName = name;
	m_setObjectName(m_device, &info);
}

uint64_t CVkDevice::getNativeObject(NativeObject which)
{
	switch (which)
	{
	case NativeObject::Instance: return uint64_t(m_instance);
	case NativeObject::PhysicalDevice: return uint64_t(m_physical);
	case NativeObject::Device: return uint64_t(m_device);
	case NativeObject::Queue: return uint64_t(m_queue);
	// The queue family is returned as its index, not as a handle.
	case NativeObject::QueueFamily: return m_queueFamily;
	case NativeObject::CommandBuffer:
	{
		VkCommandBuffer cmd = commandBuffer();
		// The barrier orders work recorded so far before anything the caller records. Resetting
		// the cached dynamic state makes the next draw rebind its pipeline, sets, buffers,
		// viewport and scissor.
		barrier();
		// Whatever the caller records may change bound state: draws set theirs anew.
		m_dynamic = SDynamicState();
		return uint64_t(cmd);
	}
	}
	// A NativeObject value not handled above yields 0.
	return 0;
}

SStatistics CVkDevice::getStatistics() const
{
	SStatistics stats;
	stats.liveTextures = m_liveTextures;
	stats.liveBuffers = m_liveBuffers;
	// The count of releases still waiting for the GPU at the moment of the call.
	stats.pendingReleases = uint32_t(m_releases.size());
	stats.uploadChunks = m_upload ? m_upload->getChunkCount() : 0;
	stats.submissions = m_submitted;
	stats.liveShaders = m_liveShaders;
	stats.samplers = m_samplersMade;
	stats.pipelines = m_pipelinesMade;
	stats.draws = m_draws;
	stats.renderPasses = m_renderPasses;
	stats.textureSetBinds = m_textureSetBinds;
	stats.memoryAllocations = m_memoryAllocations;
	stats.lastDrawInstances = m_lastDrawInstances;
	stats.lastDrawVertexCount = m_lastDrawVertexCount;
	return stats;
}

} // namespace rdkit
