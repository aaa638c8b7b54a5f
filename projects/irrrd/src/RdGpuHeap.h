// The allocator settings a GPU that runs on the CPU needs.
#ifndef RD_GPU_HEAP_H_INCLUDED
#define RD_GPU_HEAP_H_INCLUDED

#include <vulkan/vulkan.h>

//! Whether the process's heap is to keep its freed memory for the device: only a GPU that runs
//! on the CPU (lavapipe) allocates and frees its working memory in this process, for every draw.
bool rdHeapKeptForDevice(VkPhysicalDeviceType type);

//! Sets the heap to keep its freed memory when the device asks for it; answers whether it did.
bool rdKeepHeapForDevice(VkPhysicalDeviceType type);

#endif
