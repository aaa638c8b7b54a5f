#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> Allocations(0);
std::atomic<long> Live(0);

void* allocate(std::size_t size) noexcept
{
	void* p = std::malloc(size ? size : 1);
	if (p)
	{
		++Allocations;
		++Live;
	}
	return p;
}
}

long testAllocationCount()
{
	return Allocations.load();
}

long testLiveAllocations()
{
	return Live.load();
}

void* operator new(std::size_t size)
{
	if (void* p = allocate(size))
		return p;
	throw std::bad_alloc();
}

// The engine library creates its device with the nothrow form. It must come from here too: a
// sanitizer runtime has its own, whose memory the free below would release as the wrong kind.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	return allocate(size);
}

void operator delete(void* p) noexcept
{
	if (p)
	{
		--Live;
		std::free(p);
	}
}

void operator delete(void* p, std::size_t) noexcept
{
	operator delete(p);
}
