// The window's surface and swap chain. Frames are drawn into the off-screen back buffers and
// blitted to an acquired swap-chain image at closeFrame, so headless and windowed frames are
// the same and a presented image is never read back.
#include "DeviceManager.h"

#include "RyLog.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>

// Creates the window's surface on the first call and keeps it, then builds a swap chain for its
// current size, retiring any earlier chain. It returns false without a window or device, when the
// queue cannot present, when the window has no area (the chain is then marked stale), and on any
// failed call.
bool DeviceManager::createSwapChain()
{
	// getWindow is null when headless and once another program destroyed the window, so neither
	// SDL nor Vulkan is handed a window that is gone.
	if (!getWindow() || !m_device)
		return false;
	VkInstance instance = VkInstance(m_device->getNativeObject(rdkit::NativeObject::Instance));
	VkPhysicalDevice physical = VkPhysicalDevice(m_device->getNativeObject(rdkit::NativeObject::PhysicalDevice));
	VkDevice device = VkDevice(m_device->getNativeObject(rdkit::NativeObject::Device));
	const uint32_t family = uint32_t(m_device->getNativeObject(rdkit::NativeObject::QueueFamily));

	if (!m_surface)
	{
		if (!SDL_Vulkan_CreateSurface(m_window, instance, &m_surface))
		{
			ryLog(RY_LOG_ERROR, "DeviceManager: cannot create the window's surface: %s", SDL_GetError());
			return false;
		}
		VkBool32 supported = VK_FALSE;
		vkGetPhysicalDeviceSurfaceSupportKHR(physical, family, m_surface, &supported);
		if (!supported)
		{
			// A queue that cannot present usually means the window was destroyed underneath; the
			// error is logged only when that was not the cause.
			if (!noticeWindowGone())
				ryLog(RY_LOG_ERROR, "DeviceManager: the GPU's queue cannot present to the window");
			return false;
		}
	}

	VkSurfaceCapabilitiesKHR caps;
	if (!checkSurfaceResult(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, m_surface, &caps),
			"vkGetPhysicalDeviceSurfaceCapabilitiesKHR"))
		return false;
	VkExtent2D extent = caps.currentExtent;
	// UINT32_MAX means the surface lets the swap chain pick its size. The drawable size is then
	// taken, at least 1, and clamped: a drawable 3000 wide with a maximum extent of 2560 gives
	// 2560.
	if (extent.width == UINT32_MAX)
	{
		int w = 0, h = 0;
		SDL_Vulkan_GetDrawableSize(m_window, &w, &h);
		extent.width = std::clamp(uint32_t(std::max(w, 1)), caps.minImageExtent.width, caps.maxImageExtent.width);
		extent.height = std::clamp(uint32_t(std::max(h, 1)), caps.minImageExtent.height, caps.maxImageExtent.height);
	}
	// A zero extent comes from a minimised window. The old chain stays in place and the stale flag
	// asks for a new one later.
	if (extent.width == 0 || extent.height == 0)
	{
		m_swapChainStale = true; // minimised: made again when the window comes back
		return false;
	}
	// The images are only ever written by the blit in blitToSwapChain, so they must accept being a
	// transfer destination.
	if (!(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT))
	{
		ryLog(RY_LOG_ERROR, "DeviceManager: the swap chain cannot be a copy target");
		return false;
	}

	uint32_t count = 0;
	vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, nullptr);
	std::vector<VkSurfaceFormatKHR> formats(count);
	vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, formats.data());
	if (formats.empty())
		return false;
	// The first 8-bit UNORM format in the driver's list wins, BGRA or RGBA; otherwise the driver's
	// first format is used. The blit copes with either channel order.
	VkSurfaceFormatKHR chosen = formats[0];
	for (const VkSurfaceFormatKHR& format : formats)
		if (format.format == VK_FORMAT_B8G8R8A8_UNORM || format.format == VK_FORMAT_R8G8B8A8_UNORM)
		{
			chosen = format;
			break;
		}

	vkGetPhysicalDeviceSurfacePresentModesKHR(physical, m_surface, &count, nullptr);
	std::vector<VkPresentModeKHR> modes(count);
	vkGetPhysicalDeviceSurfacePresentModesKHR(physical, m_surface, &count, modes.data());
	// FIFO waits for the vertical blank and Vulkan requires every surface to offer it. A sync
	// interval of 0 prefers immediate over mailbox, and any other interval keeps FIFO.
	VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
	if (m_syncInterval == 0)
	{
		for (VkPresentModeKHR candidate : { VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR })
			if (std::find(modes.begin(), modes.end(), candidate) != modes.end())
			{
				mode = candidate;
				break;
			}
	}

	// One image more than the minimum lets an acquire proceed while one image is shown. A maximum
	// of 0 means no limit; with a minimum of 3 and a maximum of 3 the count is 3.
	uint32_t imageCount = caps.minImageCount + 1;
	if (caps.maxImageCount && imageCount > caps.maxImageCount)
		imageCount = caps.maxImageCount;

	// Waiting here makes the old chain's images idle, so the old chain can be destroyed as soon as
	// the new one exists.
	m_device->waitForIdle();
	VkSwapchainCreateInfoKHR info = { VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR };
	info.surface = m_surface;
	info.minImageCount = imageCount;
	info.imageFormat = chosen.format;
	info.imageColorSpace = chosen.colorSpace;
	info.imageExtent = extent;
	info.imageArrayLayers = 1;
	info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
	info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
	info.preTransform = caps.currentTransform;
	info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
	if (!(caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR))
		info.compositeAlpha = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
	info.presentMode = mode;
	info.clipped = VK_TRUE;
	// The old chain is retired by this call. If creation fails, it stays in m_swapChain unchanged.
	info.oldSwapchain = m_swapChain;
	VkSwapchainKHR swapChain = VK_NULL_HANDLE;
	if (!checkSurfaceResult(vkCreateSwapchainKHR(device, &info, nullptr, &swapChain), "vkCreateSwapchainKHR"))
		return false;

	// The old chain's images are idle now (waited above); its semaphores go with it.
	const VkSurfaceKHR surface = m_surface;
	// destroySwapChain also destroys the surface. Hiding m_surface during the call keeps the
	// surface while the old chain, its semaphores and its image list go.
	m_surface = VK_NULL_HANDLE;
	destroySwapChain();
	m_surface = surface;
	m_swapChain = swapChain;
	m_swapFormat = chosen.format;
	m_swapExtent = extent;
	// The driver may make more images than minImageCount asked for, so the count is read back
	// before the vector is sized.
	vkGetSwapchainImagesKHR(device, m_swapChain, &count, nullptr);
	m_swapImages.resize(count);
	vkGetSwapchainImagesKHR(device, m_swapChain, &count, m_swapImages.data());

	VkSemaphoreCreateInfo semaphore = { VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO };
	m_presentReady.assign(count, VK_NULL_HANDLE);
	for (VkSemaphore& s : m_presentReady)
		m_device->checkResult(vkCreateSemaphore(device, &semaphore, nullptr, &s), "vkCreateSemaphore");
	// m_imageAcquired gets one semaphore per back buffer: a bufferCount of 4 gives 4, and 0 or
	// less still gives 1.
	m_imageAcquired.assign(size_t(std::max(m_settings.bufferCount, 1)), VK_NULL_HANDLE);
	for (VkSemaphore& s : m_imageAcquired)
		m_device->checkResult(vkCreateSemaphore(device, &semaphore, nullptr, &s), "vkCreateSemaphore");
	m_swapChainStale = false;
	return true;
}

bool DeviceManager::checkSurfaceResult(VkResult result, const char* what)
{
	// A negative result that comes from the window being gone returns false without an error.
	// Device loss always goes on to checkResult, so it is handled as a device loss.
	if (result < 0 && result != VK_ERROR_DEVICE_LOST && noticeWindowGone())
		return false;
	return m_device->checkResult(result, what);
}

// Without a device there is nothing to release. The wait is skipped when no chain or semaphores
// exist, so calling again costs nothing.
void DeviceManager::destroySwapChain()
{
	if (!m_device)
		return;
	VkDevice device = VkDevice(m_device->getNativeObject(rdkit::NativeObject::Device));
	if (m_swapChain || !m_presentReady.empty())
		m_device->waitForIdle();
	for (VkSemaphore s : m_presentReady)
		vkDestroySemaphore(device, s, nullptr);
	for (VkSemaphore s : m_imageAcquired)
		vkDestroySemaphore(device, s, nullptr);
	m_presentReady.clear();
	m_imageAcquired.clear();
	m_swapImages.clear();
	if (m_swapChain)
		vkDestroySwapchainKHR(device, m_swapChain, nullptr);
	m_swapChain = VK_NULL_HANDLE;
	if (m_surface)
	{
		vkDestroySurfaceKHR(VkInstance(m_device->getNativeObject(rdkit::NativeObject::Instance)), m_surface, nullptr);
		m_surface = VK_NULL_HANDLE;
	}
}

// Records the copy of the current back buffer into the acquired swap-chain image. The image moves
// from UNDEFINED, whose old contents are dropped because the blit covers it whole, to a transfer
// destination, while the back buffer moves to a transfer source. After the blit, the image goes to
// present and the back buffer back to GENERAL.
void DeviceManager::blitToSwapChain(VkCommandBuffer cmd, VkImage image)
{
	rdkit::ITexture* backBuffer = getCurrentBackBuffer();
	VkImageMemoryBarrier2 barrier = { VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2 };
	barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT; // chained to the acquire wait
	barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
	barrier.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
	barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
	barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
	barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	barrier.image = image;
	barrier.subresourceRange = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1 };
	// The back buffer lives in GENERAL; it is a copy source for the blit only.
	VkImageMemoryBarrier2 source = barrier;
	// The back buffer's source barrier waits for every earlier command's writes to it before the
	// blit reads it.
	source.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	source.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
	source.dstAccessMask = VK_ACCESS_2_TRANSFER_READ_BIT;
	source.oldLayout = VK_IMAGE_LAYOUT_GENERAL;
	source.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
	source.image = VkImage(backBuffer->getNativeImage());
	VkImageMemoryBarrier2 before[2] = { barrier, source };
	VkDependencyInfo dependency = { VK_STRUCTURE_TYPE_DEPENDENCY_INFO };
	dependency.imageMemoryBarrierCount = 2;
	dependency.pImageMemoryBarriers = before;
	vkCmdPipelineBarrier2(cmd, &dependency);

	// The blit turns the back buffer's red-first bytes into the window's order and scales while
	// a resize is pending.
	VkImageBlit region = {};
	region.srcSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
	// The source is the back buffer's size and the destination is the chain's extent. When they
	// differ the blit scales with nearest filtering: 800×600 onto 1024×768 stretches each pixel by
	// 1.28.
	region.srcOffsets[1] = { int32_t(m_width), int32_t(m_height), 1 };
	region.dstSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
	region.dstOffsets[1] = { int32_t(m_swapExtent.width), int32_t(m_swapExtent.height), 1 };
	vkCmdBlitImage(cmd, VkImage(backBuffer->getNativeImage()), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
		VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, VK_FILTER_NEAREST);

	barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
	barrier.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
	barrier.dstStageMask = VK_PIPELINE_STAGE_2_NONE;
	barrier.dstAccessMask = VK_ACCESS_2_NONE;
	barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
	// PRESENT_SRC is the layout presentation needs. No later stage in this command buffer uses the
	// image, hence NONE as the destination.
	barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
	source.srcStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
	source.srcAccessMask = VK_ACCESS_2_NONE;
	source.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	source.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
	source.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
	// GENERAL is the layout the back buffer is kept in between frames, so the next frame's drawing
	// and the next blit find it where they expect.
	source.newLayout = VK_IMAGE_LAYOUT_GENERAL;
	VkImageMemoryBarrier2 after[2] = { barrier, source };
	dependency.pImageMemoryBarriers = after;
	vkCmdPipelineBarrier2(cmd, &dependency);
}
