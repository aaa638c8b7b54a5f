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
	// Past the first few MiB the ring starts again at 0 once the GPU is done with half of it or
	// more from there: frames then stay in memory already touched instead of faulting fresh
	// pages in while the ring's far end is reached, and in flight they never meet the tail.
	const uint32_t warmSize = std::min<uint32_t>(Capacity / 2, 8u << 20);
	const uint32_t tail = Spans.empty() ? Head : Spans.front().Start;
	if (Head >= warmSize && size <= Capacity / 2
		&& (Spans.empty() || (Head > tail && tail >= Capacity / 2)))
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
	// An idle block is taken again, its pages already in memory: the one used last, so that
	// blocks frames no longer need stay idle and go.
	size_t taken = Retired.size();
	for (size_t i = 0; i < Retired.size(); ++i)
		if (Retired[i].LastSubmission <= completed
			&& (taken == Retired.size() || Retired[i].LastSubmission >= Retired[taken].LastSubmission))
			taken = i;
	if (taken < Retired.size())
	{
		Current.Buffer = Retired[taken].Buffer;
		Retired.erase(Retired.begin() + taken);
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
	// Idle blocks are kept for frames that keep outgrowing the current one: those the last few
	// submissions wrote into, and a few MiB (at least one block) more; those idle for longer go,
	// so a spike does not keep its memory.
	const size_t spares = std::max<size_t>(1, (16u << 20) / Capacity);
	const uint64_t recording = Device->getRecordingSubmission();
	size_t idle = 0;
	for (size_t i = Retired.size(); i-- > 0;)
		if (Retired[i].LastSubmission <= completed && ++idle > spares
			&& Retired[i].LastSubmission + KeptSubmissions < recording)
			Retired.erase(Retired.begin() + i);
	uint32_t position = 0;
	if (!place(size, elementSize, position))
	{
		if (!nextBlock(completed))
			return nullptr;
		position = 0;
	}
	Device->writeBuffer(Current.Buffer.get(), data, size, position);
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
