// A software GPU allocates, then frees, its vertex and binning memory for every draw. With the
// allocator's defaults those blocks go back to the system at once (trimmed from the heap's top
// or unmapped), and every draw faults its pages in afresh: that cost more than the drawing
// itself. The heap then keeps its freed top and serves blocks up to 32 MiB itself, so the pages
// are reused, and the process keeps its peak memory. A GPU of its own allocates nothing of the
// kind here, and the process gives its freed memory back as usual.
#include "RdGpuHeap.h"

#include <malloc.h>

bool rdHeapKeptForDevice(VkPhysicalDeviceType type)
{
	return type == VK_PHYSICAL_DEVICE_TYPE_CPU;
}

bool rdKeepHeapForDevice(VkPhysicalDeviceType type)
{
	if (!rdHeapKeptForDevice(type))
		return false;
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	mallopt(M_TRIM_THRESHOLD, 512 << 20);
	mallopt(M_TOP_PAD, 64 << 20);
	return true;
}
