/*
 * Reads point-lookup files, checks their indices against a cache's point count, and builds
 * per-buffer tables. readPnts gives the cache point of each X-file vertex; setup composes it with
 * each buffer's original vertex indices, so buffer vertex j maps to pnts[sourceIndices[j]].
 * readPnts and setup leave their output empty on failure.
 */
#include "SRyPntsLookup.h"

#include "RyLog.h"

#include <IFileSystem.h>
#include <IMesh.h>
#include <IMeshBuffer.h>
#include <IReadFile.h>

using namespace irr;

bool SRyPntsLookup::readPnts(io::IFileSystem* fileSystem, const io::path& fileName, core::array<u32>& pnts)
{
	pnts.clear();
	// A null file system is handled as a missing file.
	io::IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(fileName) : 0;
	if (!file)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: failed to open rpnts file %s", fileName.c_str());
		return false;
	}
	LWLoad lw;
	bool ok = false;
	if (!lw.open(file))
		ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: LWLoad %s failed ", fileName.c_str());
	else if (lw.pushChunk("FORM") != ID_FORM)
		ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: LWLoad %s ID_FORM not found", fileName.c_str());
	else
	{
		u32 formType = 0;
		u32 count = 0;
		// Inside the FORM chunk, the form type must be RPNT before the count is read.
		if (lw.readU4(&formType, 1) != 1 || formType != ID_RPNT)
			ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: LWLoad %s ID_RPNT not found", fileName.c_str());
		else if (lw.readU4(&count, 1) != 1)
			ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: LWLoad %s point count missing", fileName.c_str());
		else if ((u64)count * 4 > (u64)lw.getRemaining())
			// Checked before anything is sized by the count.
			ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: LWLoad %s point count %u larger than the file", fileName.c_str(), count);
		else
		{
			pnts.set_used(count);
			// A count of zero reads nothing and succeeds with an empty array.
			const u32 got = count ? lw.readU4(pnts.pointer(), count) : 0;
			if (got != count)
				ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: LWLoad %s read %u of %u point indices", fileName.c_str(), got, count);
			else
				ok = true;
		}
	}
	// Reached on every path, so the loader is closed and the file dropped whether or not the read
	// worked.
	lw.close();
	file->drop();
	if (!ok)
		pnts.clear();
	return ok;
}

bool SRyPntsLookup::checkPnts(const core::array<u32>& pnts, u32 mddNumPoints)
{
	// An empty array passes.
	for (u32 i = 0; i < pnts.size(); ++i)
	{
		if (pnts[i] >= mddNumPoints)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh:: checkPnts : pnts[%d]=%d >= mddNumPoints=%d", (s32)i, (s32)pnts[i], (s32)mddNumPoints);
			return false;
		}
	}
	return true;
}

bool SRyPntsLookup::setup(const scene::IMesh* mesh, u32 numPnts, const u32* pnts)
{
	MeshBuffers.clear();
	if (!mesh)
		return false;
	const u32 bufferCount = mesh->getMeshBufferCount();
	// The engine array does not construct elements that set_used adds.
	MeshBuffers.reallocate(bufferCount);
	for (u32 b = 0; b < bufferCount; ++b)
		MeshBuffers.push_back(SRyPntsLookupMB());
	for (u32 b = 0; b < bufferCount; ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		SRyPntsLookupMB& entry = MeshBuffers[b];
		// A null buffer gets an entry with no vertices.
		const u32 n = mb ? mb->getVertexCount() : 0;
		const u32* sourceIndices = mb ? mb->getOriginalVerticesIndices() : 0;
		entry.VertexCount = n;
		entry.Indices.set_used(n);
		if (n > 0 && !sourceIndices)
		{
			ryEngineLog(RY_LOG_ERROR, "SRyPntsLookup:setup: OriginalVerticesIndices not found in mesh");
			// Partial tables are dropped, so a failed setup never leaves a half-built lookup.
			MeshBuffers.clear();
			return false;
		}
		for (u32 j = 0; j < n; ++j)
		{
			// Example: with numPnts 10 and pnts[3] = 57, a vertex that came from X-file vertex 3
			// reads cache point 57; a source of 10 or more fails.
			const u32 source = sourceIndices[j];
			if (source >= numPnts)
			{
				ryEngineLog(RY_LOG_ERROR, "SRyPntsLookup:setup: MB %d, vertex %d: iI(%d) >= numPnts(%d) )", (s32)b, (s32)j, (s32)source, (s32)numPnts);
				MeshBuffers.clear();
				return false;
			}
			entry.Indices[j] = pnts[source];
		}
	}
	return true;
}
