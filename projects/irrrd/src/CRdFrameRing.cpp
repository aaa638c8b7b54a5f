// The frame rings: host-mapped blocks handed out in order, reused behind the GPU.
#include "CRdFrameRing.h"

#include <algorithm>
#include <cstring>

namespace irr
{
namespace video
{

CRdFrameRing::CRdFrameRing(rdkit::IDevice* device, uint32_t capacity, bool indices, const char* debugName)
	: Device(device), Capacity(capacity), Indices(indices), DebugName(debugName)
{
}

bool CRdFrameRing::init()
{
	Current.Buffer = createBlock();
	return (bool)Current.Buffer;
}

rdkit::RefPtr<rdkit::IBuffer> CRdFrameRing::createBlock()
{
	rdkit::SBufferDesc desc;
	desc.byteSize = Capacity;
	desc.isVertexBuffer = !Indices;
	desc.isIndexBuffer = Indices;
	desc.isHostMapped = true;
	desc.debugName = DebugName;
	return rdkit::RefPtr<rdkit::IBuffer>::adopt(Device->createBuffer(desc));
}

void CRdFrameRing::retireFinished(uint64_t completed)
{
	while (!Spans.empty() && Spans.front().Submission <= completed)
		Spans.pop_front();
}

bool CRdFrameRing::place(uint32_t size, uint32_t elementSize, uint32_t& position) const
{
	// Elements start at a multiple of their size so the position is an element number.
	const uint64_t aligned = (uint64_t(Head) + elementSize - 1) / elementSize * elementSize;
	// Past the first few MiB the ring starts again at 0 as soon as the GPU is done there: a
	// small ring stays in the caches, and fresh pages are not faulted in frame after frame.
	const uint32_t warmSize = std::min<uint32_t>(Capacity / 2, 8u << 20);
	const uint32_t tail = Spans.empty() ? Head : Spans.front().Start;
	if (Head >= warmSize && (Spans.empty() || (Head > tail && size <= tail)))
	{
		position = 0;
		return true;
	}
	if (Spans.empty())
	{
		position = aligned + size <= Capacity ? uint32_t(aligned) : 0;
		return true;
	}
	// The space in flight runs from the oldest span's start to the head, around the end.
	if (Head > tail)
	{
		if (aligned + size <= Capacity)
		{
			position = uint32_t(aligned);
			return true;
		}
		position = 0;
		return size <= tail;
	}
	position = uint32_t(aligned);
	return aligned + size <= tail;
}

bool CRdFrameRing::nextBlock(uint64_t completed)
{
	SBlock old;
	old.Buffer = Current.Buffer;
	old.LastSubmission = Spans.empty() ? 0 : Spans.back().Submission;
	Retired.push_back(old);
	Current = SBlock();
	// An idle block is taken again; further idle ones go, so a spike does not keep its memory.
	for (size_t i = 0; i < Retired.size();)
	{
		if (Retired[i].LastSubmission <= completed)
		{
			if (!Current.Buffer)
				Current.Buffer = Retired[i].Buffer;
			Retired.erase(Retired.begin() + i);
		}
		else
			++i;
	}
	if (!Current.Buffer)
		Current.Buffer = createBlock();
	Spans.clear();
	Head = 0;
	return (bool)Current.Buffer;
}

rdkit::IBuffer* CRdFrameRing::write(const void* data, uint32_t size, uint32_t elementSize, uint32_t& first)
{
	if (!data || size == 0 || size > Capacity || elementSize == 0)
		return nullptr;
	if (!Current.Buffer && !nextBlock(Device->getCompletedSubmission()))
		return nullptr;
	const uint64_t completed = Device->getCompletedSubmission();
	retireFinished(completed);
	for (size_t i = 0; i < Retired.size();)
		if (Retired[i].LastSubmission <= completed)
			Retired.erase(Retired.begin() + i);
		else
			++i;
	uint32_t position = 0;
	if (!place(size, elementSize, position))
	{
		if (!nextBlock(completed))
			return nullptr;
		position = 0;
	}
	Device->writeBuffer(Current.Buffer.get(), data, size, position);
	const uint64_t recording = Device->getRecordingSubmission();
	if (!Spans.empty() && Spans.back().Submission == recording && Spans.back().End <= position)
		Spans.back().End = position + size;
	else
		Spans.push_back({ recording, position, position + size });
	Head = position + size;
	first = position / elementSize;
	return Current.Buffer.get();
}

} // namespace video
} // namespace irr
