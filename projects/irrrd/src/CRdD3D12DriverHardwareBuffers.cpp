// Hardware buffers: GPU vertex and index buffers kept for mesh buffers whose mapping hints ask for
// them, rebuilt when the mesh buffer's changed-ids move.
#include "CRdD3D12Driver.h"

namespace irr
{
namespace video
{

bool CRdD3D12Driver::isHardwareBufferRecommended(const scene::IMeshBuffer* mb) const
{
	return mb &&
		(mb->getHardwareMappingHint_Vertex() != scene::EHM_NEVER || mb->getHardwareMappingHint_Index() != scene::EHM_NEVER) &&
		mb->getVertexCount() >= MinHardwareBufferVertexCount;
}

SRdHardwareBufferLink* CRdD3D12Driver::getBufferLink(const scene::IMeshBuffer* mb)
{
	if (!isHardwareBufferRecommended(mb))
		return nullptr;
	RdHardwareBufferMap::iterator found = HardwareBuffers.find(mb);
	if (found != HardwareBuffers.end())
		return found->second.get();
	return createHardwareBuffer(mb);
}

SRdHardwareBufferLink* CRdD3D12Driver::createHardwareBuffer(const scene::IMeshBuffer* mb)
{
	if (!mb || mb->getHardwareMappingHint_Vertex() == scene::EHM_NEVER ||
		mb->getHardwareMappingHint_Index() == scene::EHM_NEVER)
		return nullptr;
	// Links hold their mesh buffer; one that only its link still holds is gone for everyone
	// else, so its buffers go before new ones are made.
	for (RdHardwareBufferMap::iterator it = HardwareBuffers.begin(); it != HardwareBuffers.end();)
		if (it->second->MeshBuffer->getReferenceCount() == 1)
			it = HardwareBuffers.erase(it);
		else
			++it;

	SRdHardwareBufferLink* link = new SRdHardwareBufferLink(mb);
	link->ChangedIdVertex = mb->getChangedID_Vertex();
	link->ChangedIdIndex = mb->getChangedID_Index();
	link->MappedVertex = mb->getHardwareMappingHint_Vertex();
	link->MappedIndex = mb->getHardwareMappingHint_Index();
	HardwareBuffers[mb].reset(link);
	if (!updateHardwareBuffer(link))
	{
		deleteHardwareBuffer(link);
		return nullptr;
	}
	return link;
}

bool CRdD3D12Driver::updateHardwareBuffer(SRdHardwareBufferLink* link)
{
	if (!link)
		return false;
	const scene::IMeshBuffer* mb = link->MeshBuffer;
	link->MappedVertex = mb->getHardwareMappingHint_Vertex();
	link->MappedIndex = mb->getHardwareMappingHint_Index();
	// A hint turned to never after the link was made: that part goes back to the rings.
	if (link->MappedVertex == scene::EHM_NEVER)
		link->VertexBuffer.reset();
	if (link->MappedIndex == scene::EHM_NEVER)
		link->IndexBuffer.reset();

	// A part drawn from the rings that has stopped changing goes back to GPU memory, copied once:
	// a mesh changed once (or only now and then) is not copied into the rings for every draw.
	const uint64_t submission = Kit->getRecordingSubmission();
	if (link->VertexFromRing && link->ChangedIdVertex == mb->getChangedID_Vertex() &&
		submission - link->VertexChangedAt >= RingSubmissionsBeforeSettling)
		link->VertexFromRing = false;
	if (link->IndexFromRing && link->ChangedIdIndex == mb->getChangedID_Index() &&
		submission - link->IndexChangedAt >= RingSubmissionsBeforeSettling)
		link->IndexFromRing = false;

	if (link->MappedVertex != scene::EHM_NEVER &&
		(link->ChangedIdVertex != mb->getChangedID_Vertex() || (!link->VertexBuffer && !link->VertexFromRing)))
	{
		link->ChangedIdVertex = mb->getChangedID_Vertex();
		if (!updateVertexHardwareBuffer(link))
			return false;
	}
	if (link->MappedIndex != scene::EHM_NEVER &&
		(link->ChangedIdIndex != mb->getChangedID_Index() || (!link->IndexBuffer && !link->IndexFromRing && mb->getIndexCount())))
	{
		link->ChangedIdIndex = mb->getChangedID_Index();
		if (!updateIndexHardwareBuffer(link))
			return false;
	}
	return true;
}

// A mesh buffer's first contents go to GPU memory, copied once. Contents that changed since
// (deformed meshes, most of them changing every frame) are drawn from the frame rings, as mesh
// buffers without hints are, until they have stayed the same for a while: written in place, so
// no copy ends the rendering of the frame, and no memory is allocated for each change.
bool CRdD3D12Driver::updateVertexHardwareBuffer(SRdHardwareBufferLink* link)
{
	const scene::IMeshBuffer* mb = link->MeshBuffer;
	if (link->VertexBuffer || link->VertexFromRing)
	{
		link->VertexBuffer.reset();
		link->VertexFromRing = true;
		link->VertexChangedAt = Kit->getRecordingSubmission();
		return true;
	}
	link->VertexBuffer = rdkit::RefPtr<rdkit::IBuffer>::adopt(
		createVertexBuffer(mb->getVertices(), mb->getVertexCount(), mb->getVertexType()));
	return (bool)link->VertexBuffer;
}

bool CRdD3D12Driver::updateIndexHardwareBuffer(SRdHardwareBufferLink* link)
{
	const scene::IMeshBuffer* mb = link->MeshBuffer;
	if (!mb->getIndexCount())
		return true;
	if (link->IndexBuffer || link->IndexFromRing)
	{
		link->IndexBuffer.reset();
		link->IndexFromRing = true;
		link->IndexChangedAt = Kit->getRecordingSubmission();
		return true;
	}
	link->IndexBuffer = rdkit::RefPtr<rdkit::IBuffer>::adopt(
		createIndexBuffer(mb->getIndices(), mb->getIndexCount(), mb->getIndexType()));
	return (bool)link->IndexBuffer;
}

void CRdD3D12Driver::drawHardwareBuffer(SRdHardwareBufferLink* link)
{
	if (!link)
		return;
	const scene::IMeshBuffer* mb = link->MeshBuffer;
	// A buffer that cannot be rebuilt is drawn from the rings this time.
	if (updateHardwareBuffer(link))
	{
		BoundVertexBuffer = link->VertexBuffer.get();
		BoundIndexBuffer = link->IndexBuffer.get();
	}
	drawVertexPrimitiveList(mb->getVertices(), mb->getVertexCount(), mb->getIndices(), mb->getPrimitiveCount(),
		mb->getVertexType(), mb->getPrimitiveType(), mb->getIndexType());
	BoundVertexBuffer = nullptr;
	BoundIndexBuffer = nullptr;
}

void CRdD3D12Driver::deleteHardwareBuffer(SRdHardwareBufferLink* link)
{
	if (!link)
		return;
	RdHardwareBufferMap::iterator found = HardwareBuffers.find(link->MeshBuffer);
	if (found != HardwareBuffers.end() && found->second.get() == link)
		HardwareBuffers.erase(found);
}

void CRdD3D12Driver::removeHardwareBuffer(const scene::IMeshBuffer* mb)
{
	RdHardwareBufferMap::iterator found = HardwareBuffers.find(mb);
	if (found != HardwareBuffers.end())
		HardwareBuffers.erase(found);
}

void CRdD3D12Driver::removeAllHardwareBuffers()
{
	HardwareBuffers.clear();
}

void CRdD3D12Driver::setMinHardwareBufferVertexCount(u32 count)
{
	MinHardwareBufferVertexCount = count;
}

} // namespace video
} // namespace irr
