// Recording, submission, waits and deferred release. The kit records into one open command
// buffer; every submission signals the next value of one timeline semaphore, which tells what
// the GPU has finished.
#include "CVkKit.h"

namespace rdkit
{

// Returns the open command buffer, ending any rendering pass first, so barrier and transition also
// close rendering. With none open, it reuses the first slot whose tagged submission the GPU has
// completed, or allocates a new one, then resets and begins it.
VkCommandBuffer CVkDevice::commandBuffer()
{
	if (m_recording)
	{
		// Transfers, clears, barriers and submission happen outside rendering.
		endRendering();
		return m_recording;
	}
	const uint64_t completed = getCompletedSubmission();
	SCommandSlot* slot = nullptr;
	for (SCommandSlot& candidate : m_commandSlots)
	{
		// A slot tagged 5 is free once the timeline reads 5 or more, because the GPU has then
		// finished reading its commands.
		if (candidate.submission <= completed)
		{
			slot = &candidate;
			break;
		}
	}
	if (!slot)
	{
		SCommandSlot fresh;
		VkCommandBufferAllocateInfo info = { VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO };
		info.commandPool = m_commandPool;
		info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
		info.commandBufferCount = 1;
		if (!check(vkAllocateCommandBuffers(m_device, &info, &fresh.buffer), "vkAllocateCommandBuffers"))
			return VK_NULL_HANDLE;
		m_commandSlots.push_back(fresh);
		// The slot is taken from the container after push_back, so a pointer made before a
		// possible reallocation is never used.
		slot = &m_commandSlots.back();
	}
	// Tagging the slot first keeps it from being picked again until this submission has completed.
	slot->submission = getRecordingSubmission();
	vkResetCommandBuffer(slot->buffer, 0);
	VkCommandBufferBeginInfo begin = { VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO };
	begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
	if (!check(vkBeginCommandBuffer(slot->buffer, &begin), "vkBeginCommandBuffer"))
		return VK_NULL_HANDLE;
	m_recording = slot->buffer;
	return m_recording;
}

// A coarse full barrier: every earlier write in any stage is made visible to every later read or
// write. writeBuffer places one on each side of an upload copy.
void CVkDevice::barrier()
{
	VkMemoryBarrier2 memory = { VK_STRUCTURE_TYPE_MEMORY_BARRIER_2 };
	memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	memory.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
	memory.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	memory.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
	VkDependencyInfo dependency = { VK_STRUCTURE_TYPE_DEPENDENCY_INFO };
	dependency.memoryBarrierCount = 1;
	dependency.pMemoryBarriers = &memory;
	vkCmdPipelineBarrier2(commandBuffer(), &dependency);
}

// The same all-stage scope as barrier, with a layout change added; queue family ownership is left
// unchanged.
void CVkDevice::transition(VkImage image, const VkImageSubresourceRange& range, VkImageLayout from, VkImageLayout to)
{
	VkImageMemoryBarrier2 barrier = { VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2 };
	barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
	barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
	barrier.oldLayout = from;
	barrier.newLayout = to;
	barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	barrier.image = image;
	barrier.subresourceRange = range;
	VkDependencyInfo dependency = { VK_STRUCTURE_TYPE_DEPENDENCY_INFO };
	dependency.imageMemoryBarrierCount = 1;
	dependency.pImageMemoryBarriers = &barrier;
	vkCmdPipelineBarrier2(commandBuffer(), &dependency);
}

// Ends the open buffer and submits it, signalling m_submitted + 1 on the timeline. For example,
// with m_submitted at 7 it signals 8 and returns 8. On any failure it returns 7 and m_submitted
// stays 7. With nothing recorded, commandBuffer begins an empty buffer, so the timeline still
// advances.
uint64_t CVkDevice::executeCommandList(const SExecuteDesc* desc)
{
	VkCommandBuffer cmd = commandBuffer();
	if (!cmd)
		return m_submitted;
	barrier();
	// Cleared before ending, so the next commandBuffer call begins a new buffer even if
	// vkEndCommandBuffer fails.
	m_recording = VK_NULL_HANDLE;
	if (!check(vkEndCommandBuffer(cmd), "vkEndCommandBuffer"))
		return m_submitted;

	const uint64_t submission = m_submitted + 1;
	// The upload ring learns which submission reads its latest slices, so that memory is not
	// reused before the timeline reaches this value.
	m_upload->markUsed(submission);

	VkCommandBufferSubmitInfo commands = { VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO };
	commands.commandBuffer = cmd;
	VkSemaphoreSubmitInfo waits[1] = { { VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO } };
	VkSemaphoreSubmitInfo signals[2] = { { VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO },
		{ VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO } };
	signals[0].semaphore = m_timeline;
	signals[0].value = submission;
	signals[0].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	uint32_t waitCount = 0, signalCount = 1;
	VkFence fence = VK_NULL_HANDLE;
	if (desc)
	{
		// The external wait only holds back transfer stages. The optional signal semaphore and
		// fence are raised together with the timeline.
		if (desc->waitSemaphore)
		{
			waits[0].semaphore = VkSemaphore(desc->waitSemaphore);
			waits[0].stageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
			waitCount = 1;
		}
		if (desc->signalSemaphore)
		{
			signals[1].semaphore = VkSemaphore(desc->signalSemaphore);
			signals[1].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
			signalCount = 2;
		}
		if (desc->signalFence)
			fence = static_cast<CVkFence*>(desc->signalFence)->m_fence;
	}
	VkSubmitInfo2 submit = { VK_STRUCTURE_TYPE_SUBMIT_INFO_2 };
	submit.waitSemaphoreInfoCount = waitCount;
	submit.pWaitSemaphoreInfos = waits;
	submit.commandBufferInfoCount = 1;
	submit.pCommandBufferInfos = &commands;
	submit.signalSemaphoreInfoCount = signalCount;
	submit.pSignalSemaphoreInfos = signals;
	if (check(vkQueueSubmit2(m_queue, 1, &submit, fence), "vkQueueSubmit2"))
		m_submitted = submission;
	return m_submitted;
}

// The semaphore is only queried while a submission is outstanding. If the query fails, the last
// known value is kept.
uint64_t CVkDevice::getCompletedSubmission()
{
	if (m_completed < m_submitted)
	{
		uint64_t value = 0;
		if (check(vkGetSemaphoreCounterValue(m_device, m_timeline, &value), "vkGetSemaphoreCounterValue"))
			m_completed = value;
	}
	return m_completed;
}

// Numbers above m_submitted are refused, since they would never be signalled. A timeout returns
// false without logging; other failures are logged by check.
bool CVkDevice::waitForSubmission(uint64_t submission, uint64_t timeoutNs)
{
	if (submission > m_submitted)
	{
		error(__FILE__, __LINE__, "waitForSubmission: submission %llu was never made",
			static_cast<unsigned long long>(submission));
		return false;
	}
	if (getCompletedSubmission() >= submission)
		return true;
	VkSemaphoreWaitInfo info = { VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO };
	info.semaphoreCount = 1;
	info.pSemaphores = &m_timeline;
	info.pValues = &submission;
	const VkResult result = vkWaitSemaphores(m_device, &info, timeoutNs);
	if (result == VK_TIMEOUT)
		return false;
	if (!check(result, "vkWaitSemaphores"))
		return false;
	getCompletedSubmission();
	return true;
}

bool CVkDevice::flushAndWait()
{
	// This is the submission that was just made, or the previous one if submitting failed.
	const uint64_t submission = executeCommandList(nullptr);
	// A minute is far beyond any single submission; a GPU that takes longer is treated as hung.
	if (!waitForSubmission(submission, 60ull * 1000 * 1000 * 1000))
	{
		error(__FILE__, __LINE__, "the GPU did not finish submission %llu",
			static_cast<unsigned long long>(submission));
		return false;
	}
	return true;
}

void CVkDevice::waitForIdle()
{
	// Any open recording is submitted first, so the idle wait covers it too.
	if (m_recording)
		executeCommandList(nullptr);
	if (check(vkQueueWaitIdle(m_queue), "vkQueueWaitIdle"))
		getCompletedSubmission();
}

// The entry waits for the submission now recording, which is the last one that can still use the
// handles.
void CVkDevice::deferRelease(const SDeferredRelease& release)
{
	SDeferredRelease entry = release;
	entry.submission = getRecordingSubmission();
	m_releases.push_back(entry);
}

void CVkDevice::destroyNow(const SDeferredRelease& entry)
{
	// Views go before their images, buffers and images before the memory bound to them, and
	// pipelines before their layouts.
	if (entry.view)
		vkDestroyImageView(m_device, entry.view, nullptr);
	if (entry.image)
		vkDestroyImage(m_device, entry.image, nullptr);
	if (entry.buffer)
		vkDestroyBuffer(m_device, entry.buffer, nullptr);
	if (entry.memory)
		vkFreeMemory(m_device, entry.memory, nullptr);
	if (entry.pipeline)
		vkDestroyPipeline(m_device, entry.pipeline, nullptr);
	if (entry.pipelineLayout)
		vkDestroyPipelineLayout(m_device, entry.pipelineLayout, nullptr);
	if (entry.setLayout)
		vkDestroyDescriptorSetLayout(m_device, entry.setLayout, nullptr);
	if (entry.module)
		vkDestroyShaderModule(m_device, entry.module, nullptr);
	if (entry.sampler)
		vkDestroySampler(m_device, entry.sampler, nullptr);
}

void CVkDevice::runGarbageCollection()
{
	const uint64_t completed = getCompletedSubmission();
	// Entries are queued in rising submission order.
	while (!m_releases.empty() && m_releases.front().submission <= completed)
	{
		destroyNow(m_releases.front());
		m_releases.pop_front();
	}
}

// Each fence holds a reference to the device, released in its destructor.
IFence* CVkDevice::createFence(bool signaled)
{
	VkFenceCreateInfo info = { VK_STRUCTURE_TYPE_FENCE_CREATE_INFO };
	info.flags = signaled ? VK_FENCE_CREATE_SIGNALED_BIT : 0;
	VkFence fence = VK_NULL_HANDLE;
	if (!check(vkCreateFence(m_device, &info, nullptr, &fence), "createFence: vkCreateFence"))
		return nullptr;
	grab();
	return new CVkFence(this, fence);
}

CVkFence::~CVkFence()
{
	// A fence may be waited on by a submission still in flight: let the queue drain first.
	if (!isSignaled())
		m_device->waitForIdle();
	vkDestroyFence(m_device->m_device, m_fence, nullptr);
	// The device is dropped last, since it is still used above and this may be its last reference.
	m_device->drop();
}

// A timeout returns false quietly; any other result goes through check.
bool CVkFence::wait(uint64_t timeoutNs)
{
	const VkResult result = vkWaitForFences(m_device->m_device, 1, &m_fence, VK_TRUE, timeoutNs);
	if (result == VK_TIMEOUT)
		return false;
	return m_device->check(result, "IFence::wait: vkWaitForFences");
}

bool CVkFence::isSignaled()
{
	// VK_NOT_READY and any error both count as unsignalled, so the destructor waits for idle in
	// either case.
	return vkGetFenceStatus(m_device->m_device, m_fence) == VK_SUCCESS;
}

void CVkFence::reset()
{
	m_device->check(vkResetFences(m_device->m_device, 1, &m_fence), "IFence::reset: vkResetFences");
}

} // namespace rdkit
