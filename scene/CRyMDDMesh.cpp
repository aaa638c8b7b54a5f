/*
 * Builds an animated copy of a mesh from a compressed point cache. setup copies the source mesh,
 * decodes every cache frame through codec callbacks that read via the engine's file system, and
 * then reads and checks the lookup from buffer vertices to cache points; any failure releases
 * everything. setFrame blends the two frames around a time into the copy's vertex positions and
 * bounding box, then recalculates normals. The decoded frames and the lookup are reference counted
 * and shared with clones, while each clone owns its own mesh copy and blend state.
 */
#include "CRyMDDMesh.h"

#include "CRyMeshManipulator.h"
#include "CRyMeshRY.h"
#include "RyLog.h"
#include "rmddc.h"

#include <IFileSystem.h>
#include <IMeshManipulator.h>
#include <IReadFile.h>
#include <SMesh.h>

#include <cmath>
#include <cstdio>
#include <emmintrin.h>

using namespace irr;

namespace
{

// The file system the codec opens through, set only while a cache is decoded so that nothing
// keeps a device's file system past its life.
io::IFileSystem* CodecFileSystem = 0;

// Opens nothing outside setup, when no file system is set.
void* codecOpen(const char* name, const char*)
{
	return CodecFileSystem ? CodecFileSystem->createAndOpenFile(name) : 0;
}

int codecClose(void* handle)
{
	static_cast<io::IReadFile*>(handle)->drop();
	return 0;
}

int codecSeek(void* handle, long offset, int whence)
{
	io::IReadFile* file = static_cast<io::IReadFile*>(handle);
	// An unknown whence gives -1 and the seek fails; with a 100-byte file, SEEK_END with offset
	// -10 targets 90.
	const long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->getPos() : whence == SEEK_END ? file->getSize() : -1;
	if (base < 0)
		return 1;
	const long target = base + offset;
	if (target < 0 || target > file->getSize())
		return 1;
	return file->seek(target) ? 0 : 1;
}

size_t codecRead(void* buffer, size_t size, size_t count, void* handle)
{
	// The byte count must fit the 32-bit read. The result counts whole elements only: 30 bytes
	// read with size 12 returns 2.
	if (size == 0 || count > 0x7FFFFFFFu / size)
		return 0;
	const s32 read = static_cast<io::IReadFile*>(handle)->read(buffer, u32(size * count));
	return read > 0 ? size_t(read) / size : 0;
}

long codecTell(void* handle)
{
	return static_cast<io::IReadFile*>(handle)->getPos();
}

const rmddc_file_callbacks CodecCallbacks = { codecOpen, codecClose, codecSeek, codecRead, 0, codecTell };

} // namespace

// The box stays the cube from -1 to 1 until setFrame finds boxes to blend.
CRyMDDMesh::CRyMDDMesh(scene::IMeshManipulator* manipulator)
	: Manipulator(manipulator), Box(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
}

CRyMDDMesh::~CRyMDDMesh()
{
	release();
}

// Each pointer is nulled, so a second call does nothing.
void CRyMDDMesh::release()
{
	if (Lookup)
		Lookup->drop();
	Lookup = nullptr;
	delete Blend;
	Blend = nullptr;
	if (Frames)
		Frames->drop();
	Frames = nullptr;
	if (MeshCopy)
		MeshCopy->drop();
	MeshCopy = nullptr;
}

u32 CRyMDDMesh::getMeshBufferCount() const
{
	return MeshCopy ? MeshCopy->getMeshBufferCount() : 0;
}

scene::IMeshBuffer* CRyMDDMesh::getMeshBuffer(u32 nr) const
{
	return MeshCopy ? MeshCopy->getMeshBuffer(nr) : 0;
}

scene::IMeshBuffer* CRyMDDMesh::getMeshBuffer(const video::SMaterial& material) const
{
	return MeshCopy ? MeshCopy->getMeshBuffer(material) : 0;
}

void CRyMDDMesh::setMaterialFlag(video::E_MATERIAL_FLAG flag, bool newvalue)
{
	if (MeshCopy)
		MeshCopy->setMaterialFlag(flag, newvalue);
}

void CRyMDDMesh::setHardwareMappingHint(scene::E_HARDWARE_MAPPING newMappingHint, scene::E_BUFFER_TYPE buffer)
{
	if (MeshCopy)
		MeshCopy->setHardwareMappingHint(newMappingHint, buffer);
}

void CRyMDDMesh::setDirty(scene::E_BUFFER_TYPE buffer)
{
	if (MeshCopy)
		MeshCopy->setDirty(buffer);
}

u32 CRyMDDMesh::getFrameCount() const
{
	// Counts cache frames only, leaving out the rest frame in entry 0.
	return Frames ? Frames->FrameCount - 1 : 0;
}

f32 CRyMDDMesh::getFrameTime(u32 frame) const
{
	if (!Frames)
		return 0.0f;
	const u32 last = Frames->FrameCount - 1;
	// Cache frame f is entry f + 1. With 10 cache frames, frame 12 is clamped to entry 10.
	return Frames->Frames[frame >= last ? last : frame + 1].Time;
}

void CRyMDDMesh::setLooping(bool looping)
{
	if (Blend)
		Blend->Looping = looping;
}

bool CRyMDDMesh::decodeFrames(const io::path& mddFileName)
{
	rmddc_decoder* decoder = rmddc_uncompress_create(mddFileName.c_str());
	if (!decoder)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: rmddc_uncompress_create failed filename=%s", mddFileName.c_str());
		return false;
	}
	const u32 cacheFrames = rmddc_get_num_frames(decoder);
	const u32 points = rmddc_get_num_points(decoder);
	Frames = new SRyMDD();
	Frames->FrameCount = cacheFrames + 1;
	Frames->PointCount = points;
	Blend = new SBlend();
	Blend->PointCount = points;
	// (F + 1) * N * 16 bytes: sized in 64 bits, and refused as one block when memory cannot
	// hold it.
	const u64 total = (u64(cacheFrames) + 1) * points;
	// An all-ones frame count would wrap FrameCount. The total times 16 bytes must fit size_t
	// before the single block is allocated.
	if (cacheFrames == 0xFFFFFFFFu || total > SIZE_MAX / sizeof(SRyPoint4) || !Frames->Block.allocate(size_t(total)))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: failed to alloc %u frames of %u points for %s", cacheFrames + 1, points,
			mddFileName.c_str());
		rmddc_uncompress_destroy(decoder);
		return false;
	}
	// Frame -1 decodes the rest frame into entry 0, with time 0.
	for (s32 frame = -1; frame < s32(cacheFrames); ++frame)
	{
		rmddc_frame_points decoded;
		if (rmddc_uncompress_frame(decoder, frame, &decoded) != 0)
		{
			rmddc_uncompress_destroy(decoder);
			ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: rmddc_uncompress_frame failed frame=%d", frame);
			return false;
		}
		SRyMDDFrame entry;
		entry.Time = frame >= 0 ? rmddc_get_frame_time(decoder, frame) : 0.0f;
		// Cache frame f starts at (f + 1) * points in the block.
		SRyPoint4* out = Frames->Block.data() + size_t(frame + 1) * points;
		entry.Points = out;
		for (u32 i = 0; i < points; ++i)
		{
			out[i].V[0] = decoded.x[i];
			out[i].V[1] = decoded.y[i];
			out[i].V[2] = decoded.z[i];
			out[i].V[3] = 0.0f;
			// Comparisons with a point that is not a number are false: it stays out of the box.
			for (u32 c = 0; c < 3; ++c)
			{
				if (out[i].V[c] < entry.Min[c])
					entry.Min[c] = out[i].V[c];
				if (out[i].V[c] > entry.Max[c])
					entry.Max[c] = out[i].V[c];
			}
		}
		Frames->Frames.push_back(entry);
	}
	rmddc_uncompress_destroy(decoder);
	return true;
}

bool CRyMDDMesh::setup(scene::IMesh* source, io::IFileSystem* fileSystem, const io::path& pntsFileName, const io::path& mddFileName)
{
	// Releasing first lets a second setup start empty.
	release();
	MeshCopy = source && Manipulator ? Manipulator->createMeshCopy(source) : 0;
	if (!MeshCopy)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: createMeshCopy failed");
		return false;
	}
	// The global file system and callbacks are set only around decoding and cleared straight
	// after, whether decoding worked or not.
	CodecFileSystem = fileSystem;
	rmddc_set_file_callbacks(&CodecCallbacks);
	const bool decoded = decodeFrames(mddFileName);
	CodecFileSystem = 0;
	rmddc_set_file_callbacks(0);

	core::array<u32> pnts;
	bool ok = decoded && SRyPntsLookup::readPnts(fileSystem, pntsFileName, pnts);
	if (ok && !SRyPntsLookup::checkPnts(pnts, Frames->PointCount))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: SRyPntsLookup::checkPnts failed for %s", pntsFileName.c_str());
		ok = false;
	}
	if (ok)
	{
		Lookup = new SRyPntsLookup();
		if (!Lookup->setup(source, pnts.size(), pnts.const_pointer()))
		{
			ryEngineLog(RY_LOG_ERROR, "CRyMDDMesh::setup: PntsLookup.setup failed for %s", pntsFileName.c_str());
			ok = false;
		}
	}
	if (!ok)
		release();
	return ok;
}

void CRyMDDMesh::setFrame(f32 frame)
{
	if (!MeshCopy || !Frames || !Lookup || !Blend || Frames->FrameCount == 0)
		return;
	const u32 K = Frames->FrameCount;
	// Adding 1 turns a cache frame into an entry index, clamped to [1, K]. A value that is not a
	// number becomes K. With K = 11, frame 3.25 gives p 4.25, so entries 4 and 5 are blended with
	// fraction 0.25. Entry 0 is reached only when the cache has no frames.
	f32 p = frame + 1.0f;
	if (!(p <= f32(K))) // also not a number
		p = f32(K);
	if (p < 1.0f)
		p = 1.0f;
	u32 e = u32(std::floor(p));
	u32 n = e + 1;
	f32 fraction = p - f32(e);
	// When looping, the next entry wraps past K - 1 back to 1, and p = K (frame at or past the
	// end) shows entry 1 unblended.
	if (Blend->Looping)
	{
		if (n > K - 1)
			n = 1;
		if (e == K)
		{
			e = n = 1;
			fraction = 0.0f;
		}
	}
	// When not looping, frame 9.5 with K = 11 gives entries 10 and 11. 11 is clamped to 10, so the
	// last frame is held.
	if (e > K - 1)
		e = K - 1;
	if (n > K - 1)
		n = K - 1;

	const SRyPoint4* a = Frames->Frames[e].Points;
	const SRyPoint4* b = Frames->Frames[n].Points;
	// Each point lies between its places in the two frames, so the same blend of the frames'
	// boxes holds them all: culling sees where the cache put the points.
	const SRyMDDFrame& boxA = Frames->Frames[e];
	const SRyMDDFrame& boxB = Frames->Frames[n];
	bool boxes = true;
	for (u32 c = 0; c < 3; ++c)
		boxes = boxes && boxA.Min[c] <= boxA.Max[c] && boxB.Min[c] <= boxB.Max[c];
	// When either frame has an empty box on some axis, Box keeps its previous value.
	if (boxes)
	{
		f32 edges[2][3];
		for (u32 c = 0; c < 3; ++c)
		{
			edges[0][c] = boxA.Min[c] + (boxB.Min[c] - boxA.Min[c]) * fraction;
			edges[1][c] = boxA.Max[c] + (boxB.Max[c] - boxA.Max[c]) * fraction;
		}
		Box.MinEdge.set(edges[0][0], edges[0][1], edges[0][2]);
		Box.MaxEdge.set(edges[1][0], edges[1][1], edges[1][2]);
	}
	// Each vertex blends its point straight from the two frames: the same values as blending
	// every point first, one pass over the points fewer.
	const __m128 t = _mm_set1_ps(fraction);

	// Only buffers present in both the copy and the lookup are written.
	const u32 buffers = core::min_(MeshCopy->getMeshBufferCount(), Lookup->MeshBuffers.size());
	for (u32 mb = 0; mb < buffers; ++mb)
	{
		scene::IMeshBuffer* buffer = MeshCopy->getMeshBuffer(mb);
		const SRyPntsLookupMB& lookup = Lookup->MeshBuffers[mb];
		const u32 pitch = ryDeformableVertexPitch(buffer->getVertexType());
		// A buffer that no longer matches its lookup is left as it is.
		if (!pitch || buffer->getVertexCount() != lookup.VertexCount)
		{
			if (!Blend->MismatchLogged)
				ryEngineLog(RY_LOG_WARN, "CRyMDDMesh::setFrame: buffer %u has %u vertices, its lookup %u; skipped", mb,
					buffer->getVertexCount(), lookup.VertexCount);
			Blend->MismatchLogged = true;
			continue;
		}
		u8* v = static_cast<u8*>(buffer->getVertices());
		const u32* index = lookup.Indices.const_pointer();
		// Each vertex takes the blend of cache point index[k] into its first three floats; the
		// fourth lane is dropped. The aligned loads rely on SRyPoint4 being 16-byte aligned.
		for (u32 k = 0; k < lookup.VertexCount; ++k, v += pitch)
		{
			const u32 i = index[k];
			const __m128 pa = _mm_load_ps(a[i].V);
			alignas(16) f32 src[4];
			_mm_store_ps(src, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_load_ps(b[i].V), pa), t), pa));
			f32* dst = reinterpret_cast<f32*>(v);
			dst[0] = src[0];
			dst[1] = src[1];
			dst[2] = src[2];
		}
	}
	// Normals follow the new positions, and the vertex buffer is then marked changed.
	CRyMeshManipulator::recalculateNormals(MeshCopy);
	MeshCopy->setDirty(scene::EBT_VERTEX);
}

IRyMDDMesh* CRyMDDMesh::clone()
{
	// The copy shares the frames and the lookup through grab, but copies the current mesh, blended
	// positions included, and gets a fresh blend state.
	CRyMDDMesh* copy = new CRyMDDMesh(Manipulator);
	if (MeshCopy && Manipulator)
		copy->MeshCopy = Manipulator->createMeshCopy(MeshCopy);
	copy->Box = Box;
	if (Frames)
	{
		copy->Frames = Frames;
		Frames->grab();
	}
	if (Lookup)
	{
		copy->Lookup = Lookup;
		Lookup->grab();
	}
	if (Blend)
	{
		copy->Blend = new SBlend();
		copy->Blend->PointCount = Blend->PointCount;
	}
	return copy;
}
