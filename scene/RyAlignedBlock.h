// An owned block of plain records in 64-byte aligned memory, for the vertex loops that run on
// four-lane vectors. Copying a block copies its records; a failed allocation leaves it empty.
#ifndef RY_ALIGNED_BLOCK_H_INCLUDED
#define RY_ALIGNED_BLOCK_H_INCLUDED

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T>
class RyAlignedBlock
{
	static_assert(std::is_trivially_copyable<T>::value, "records are copied as bytes");

public:
	static const size_t Alignment = 64;

	RyAlignedBlock() {}
	~RyAlignedBlock() { free(); }
	RyAlignedBlock(const RyAlignedBlock& other) { *this = other; }
	RyAlignedBlock& operator=(const RyAlignedBlock& other)
	{
		if (this == &other)
			return *this;
		free();
		if (other.Count && allocate(other.Count))
			std::memcpy(Data, other.Data, other.Count * sizeof(T));
		return *this;
	}

	//! Replaces the block by count zeroed records; false (and empty) when the size overflows or
	//! the memory is not there.
	bool allocate(size_t count)
	{
		free();
		if (count == 0)
			return true;
		if (count > (SIZE_MAX - Alignment) / sizeof(T))
			return false;
		// aligned_alloc wants a multiple of the alignment
		const size_t bytes = (count * sizeof(T) + Alignment - 1) / Alignment * Alignment;
		Data = static_cast<T*>(std::aligned_alloc(Alignment, bytes));
		if (!Data)
			return false;
		std::memset(static_cast<void*>(Data), 0, bytes);
		Count = count;
		return true;
	}
	void free()
	{
		std::free(Data);
		Data = nullptr;
		Count = 0;
	}

	T* data() { return Data; }
	const T* data() const { return Data; }
	size_t size() const { return Count; }
	T& operator[](size_t i) { return Data[i]; }
	const T& operator[](size_t i) const { return Data[i]; }

private:
	T* Data = nullptr;
	size_t Count = 0;
};

#endif
