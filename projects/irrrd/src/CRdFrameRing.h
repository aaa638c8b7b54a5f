// Vertices and indices written on the CPU during a frame, in host memory the GPU reads in
// place: no copy command, no barrier, and the rendering the draws opened stays open.
#ifndef RD_C_RD_FRAME_RING_H_INCLUDED
#define RD_C_RD_FRAME_RING_H_INCLUDED

#include "RdKit.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace irr
{
namespace video
{

//! Space of a host-mapped kit buffer handed out in order. A range is reused only after the
//! submission that read it has finished; when the space still in flight leaves no room, the
//! ring moves on to another block of the same size (the idle one used last, or a new one)
//! instead of waiting in the middle of a frame.
class CRdFrameRing
{
public:
	//! Not grabbed: the ring lives inside the driver, which holds the device.
	CRdFrameRing(rdkit::IDevice* device, uint32_t capacity, bool indices, const char* debugName);
	//! Makes the first block; false when it cannot be made.
	bool init();
	//! Copies size bytes to a multiple of elementSize in the current block; answers the block,
	//! with the element number in first, or null when the size exceeds the ring or no block can
	//! be made. size must be at most getCapacity().
	rdkit::IBuffer* write(const void* data, uint32_t size, uint32_t elementSize, uint32_t& first);
	rdkit::IBuffer* getBuffer() const { return Current.Buffer.get(); }
	//! Where the next write starts looking, in bytes.
	uint32_t getOffset() const { return Head; }
	uint32_t getCapacity() const { return Capacity; }
	//! Blocks held, the current one included.
	uint32_t getBlockCount() const { return uint32_t(1 + Retired.size()); }

private:
	//! Bytes written for one submission, in the order written.
	struct SSpan
	{
		uint64_t Submission;
		uint32_t Start;
		uint32_t End;
	};
	struct SBlock
	{
		rdkit::RefPtr<rdkit::IBuffer> Buffer;
		uint64_t LastSubmission = 0; //!< of a retired block: the last submission that reads it
	};
	//! Forgets the spans the GPU has finished with.
	void retireFinished(uint64_t completed);
	//! Where size bytes fit at a multiple of elementSize, or false when they do not.
	bool place(uint32_t size, uint32_t elementSize, uint32_t& position) const;
	bool nextBlock(uint64_t completed);
	rdkit::RefPtr<rdkit::IBuffer> createBlock();

	rdkit::IDevice* Device; //!< not grabbed
	uint32_t Capacity;
	bool Indices;
	const char* DebugName;
	SBlock Current;
	std::vector<SBlock> Retired;
	uint32_t Head = 0;
	std::deque<SSpan> Spans; //!< unfinished writes of the current block, oldest first
	//! An idle block is kept while one of this many submissions before the one being recorded
	//! wrote into it: frames of several blocks find theirs idle instead of making new ones.
	static const uint64_t KeptSubmissions = 8;
};

} // namespace video
} // namespace irr

#endif
