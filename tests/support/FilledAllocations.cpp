// Replaces the global operator new of a test program so that every allocation comes filled with
// 0xFF bytes: a float read before anything was written to it is a NaN, an integer -1. Fresh heap
// memory is often zero, which hides such reads; with this they show the same way on every run.
// A test links this file to have it (not together with AllocationCounter.cpp).
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
void* allocateFilled(std::size_t size) noexcept
{
	if (!size)
		size = 1;
	void* p = std::malloc(size);
	if (p)
		std::memset(p, 0xFF, size);
	return p;
}
}

void* operator new(std::size_t size)
{
	if (void* p = allocateFilled(size))
		return p;
	throw std::bad_alloc();
}

// The engine library creates its device with the nothrow form. It must come from here too: a
// sanitizer runtime has its own, whose memory the free below would release as the wrong kind.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	return allocateFilled(size);
}

void operator delete(void* p) noexcept
{
	std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
	std::free(p);
}
