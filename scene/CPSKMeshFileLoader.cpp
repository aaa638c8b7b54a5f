/*
 * Loads a PSK file into an SSkinnedMesh. readFile parses points, wedges (a point plus UV and
 * material), faces, materials, bones and raw weights, and checks each index against the chunk it
 * names. buildMesh then makes one buffer per material and one vertex per wedge in each buffer that
 * uses it. It sums smooth normals and bounding boxes, and only then adds joints and weights.
 * createMesh calls the two in order and drops the mesh when building fails.
 */
#include "CPSKMeshFileLoader.h"

#include "RyByteReader.h"
#include "RyLog.h"
#include "SSkinnedMesh.h"

#include <IReadFile.h>
#include <ISceneManager.h>

#include <map>

namespace irr
{
namespace scene
{

namespace
{
const char* const Loader = "CPSKMeshFileLoader";
}

CPSKMeshFileLoader::CPSKMeshFileLoader(ISceneManager* smgr, io::IFileSystem* fs)
	: SceneManager(smgr), FileSystem(fs)
{
}

bool CPSKMeshFileLoader::isALoadableFileExtension(const io::path& filename) const
{
	return ryPskHasExtension(filename, "psk");
}

IAnimatedMesh* CPSKMeshFileLoader::createMesh(io::IReadFile* file)
{
	if (!file)
		return 0;
	SData data;
	if (!readFile(file, data))
		return 0;
	SSkinnedMesh* mesh = new SSkinnedMesh(SceneManager->createSkinnedMesh());
	if (!buildMesh(mesh, data))
	{
		mesh->drop();
		return 0;
	}
	mesh->finalize();
	return mesh;
}

bool CPSKMeshFileLoader::readFile(io::IReadFile* file, SData& data) const
{
	std::vector<u8> bytes;
	if (!ryReadPskFileBytes(file, bytes, Loader))
		return false;
	RyByteReader r(bytes.data(), bytes.size());
	if (!ryReadPskFileHeader(r, Loader))
		return false;

	s32 n = ryReadPskChunkHeader(r, RY_PSK_POINT_SIZE, Loader, "point");
	if (n < 0)
		return false;
	data.Points.resize(size_t(n));
	for (Point& p : data.Points)
	{
		p.Pos.X = r.readLE<f32>();
		p.Pos.Y = r.readLE<f32>();
		p.Pos.Z = r.readLE<f32>();
	}

	if ((n = ryReadPskChunkHeader(r, RY_PSK_WEDGE_SIZE, Loader, "wedge")) < 0)
		return false;
	data.Wedges.resize(size_t(n));
	for (size_t i = 0; i < data.Wedges.size(); ++i)
	{
		Vertex& w = data.Wedges[i];
		w.PointIndex = r.readLE<u16>();
		// Two padding bytes follow the point index, and two more close the record after the
		// material bytes.
		r.skip(2);
		w.U = r.readLE<f32>();
		w.V = r.readLE<f32>();
		w.MaterialIndex = r.readLE<u8>();
		w.Reserved = r.readLE<u8>();
		r.skip(2);
		// The check is done here so buildMesh can index Points through any wedge without checking
		// again.
		if (w.PointIndex >= data.Points.size())
		{
			ryEngineLog(RY_LOG_ERROR, "%s: wedge %u names point %u of %u", Loader, unsigned(i), unsigned(w.PointIndex), unsigned(data.Points.size()));
			return false;
		}
	}

	if ((n = ryReadPskChunkHeader(r, RY_PSK_FACE_SIZE, Loader, "face")) < 0)
		return false;
	data.Faces.resize(size_t(n));
	for (size_t i = 0; i < data.Faces.size(); ++i)
	{
		Triangle& t = data.Faces[i];
		for (u16& w : t.WedgeIndex)
			w = r.readLE<u16>();
		t.MaterialIndex = r.readLE<u8>();
		t.AuxMaterialIndex = r.readLE<u8>();
		t.SmoothingGroups = r.readLE<u32>();
		for (u16 w : t.WedgeIndex)
		{
			if (w >= data.Wedges.size())
			{
				ryEngineLog(RY_LOG_ERROR, "%s: face %u names wedge %u of %u", Loader, unsigned(i), unsigned(w), unsigned(data.Wedges.size()));
				return false;
			}
		}
		// The format winds the other way round.
		const u16 first = t.WedgeIndex[0];
		// Swapping the first and third wedge reverses the winding, and the face normals below
		// follow this order.
		t.WedgeIndex[0] = t.WedgeIndex[2];
		t.WedgeIndex[2] = first;
	}

	if ((n = ryReadPskChunkHeader(r, RY_PSK_MATERIAL_SIZE, Loader, "material")) < 0)
		return false;
	data.Materials.resize(size_t(n));
	for (Material& m : data.Materials)
	{
		// The name is copied as raw bytes of its fixed field size.
		r.readBytes(m.Name, sizeof(m.Name));
		m.TextureIndex = r.readLE<s32>();
		m.PolyFlags = r.readLE<u32>();
		m.AuxMaterial = r.readLE<s32>();
		m.AuxFlags = r.readLE<u32>();
		m.LodBias = r.readLE<s32>();
		m.LodStyle = r.readLE<s32>();
	}

	if ((n = ryReadPskChunkHeader(r, RY_PSK_BONE_SIZE, Loader, "bone")) < 0 || !ryReadPskBones(r, n, data.Bones, Loader))
		return false;

	if ((n = ryReadPskChunkHeader(r, RY_PSK_WEIGHT_SIZE, Loader, "raw weight")) < 0)
		return false;
	data.Weights.resize(size_t(n));
	for (size_t i = 0; i < data.Weights.size(); ++i)
	{
		RawBoneInfluence& w = data.Weights[i];
		w.Weight = r.readLE<f32>();
		w.PointIndex = r.readLE<s32>();
		w.BoneIndex = r.readLE<s32>();
		// Both indices are bounded here, and buildMesh relies on that when it picks the joint and
		// the point's vertices.
		if (w.PointIndex < 0 || size_t(w.PointIndex) >= data.Points.size() || w.BoneIndex < 0 || size_t(w.BoneIndex) >= data.Bones.size())
		{
			ryEngineLog(RY_LOG_ERROR, "%s: raw weight %u names point %d and bone %d of %u and %u", Loader, unsigned(i),
				w.PointIndex, w.BoneIndex, unsigned(data.Points.size()), unsigned(data.Bones.size()));
			return false;
		}
	}
	// Every chunk header said how much follows and it was there.
	return !r.hasFailed();
}

bool CPSKMeshFileLoader::buildMesh(SSkinnedMesh* mesh, const SData& data) const
{
	struct SLink
	{
		s32 Buffer;
		s32 Vertex;
	};
	// A wedge is keyed per buffer: faces of two materials may share it, and each buffer needs a
	// vertex of its own.
	std::vector<SLink> wedgeFirst(data.Wedges.size(), SLink{ -1, -1 });
	// wedgeFirst holds a wedge's vertex in the first buffer that used it; wedgeOther holds its
	// vertex in any later buffer, keyed by wedge and buffer.
	std::map<std::pair<u32, u32>, s32> wedgeOther;
	// pointFirst and pointLinks together list every vertex made from a point, across all buffers,
	// so one raw weight can reach each copy.
	std::vector<SLink> pointFirst(data.Points.size(), SLink{ -1, -1 });
	std::vector<core::array<vertex_link>> pointLinks(data.Points.size());

	core::array<SSkinMeshBuffer*>& buffers = mesh->getMeshBuffers();
	for (size_t m = 0; m < data.Materials.size(); ++m)
		mesh->addMeshBuffer();

	for (size_t f = 0; f < data.Faces.size(); ++f)
	{
		const Triangle& t = data.Faces[f];
		// A face whose material index has no buffer is left out of the mesh.
		if (t.MaterialIndex >= buffers.size())
			continue;
		const u32 b = t.MaterialIndex;
		SSkinMeshBuffer* mb = buffers[b];
		for (u16 wedge : t.WedgeIndex)
		{
			s32 index = -1;
			if (wedgeFirst[wedge].Buffer == s32(b))
				index = wedgeFirst[wedge].Vertex;
			else if (wedgeFirst[wedge].Buffer >= 0)
			{
				auto it = wedgeOther.find(std::make_pair(u32(wedge), b));
				if (it != wedgeOther.end())
					index = it->second;
			}
			// A wedge new to this buffer gets a new vertex; one already there reuses its index.
			if (index < 0)
			{
				// 16-bit indices reach 65535 vertices per buffer.
				if (mb->Vertices_Standard.size() > 0xFFFF)
				{
					ryEngineLog(RY_LOG_ERROR, "%s: material %u needs more than 65536 vertices", Loader, b);
					return false;
				}
				const Vertex& w = data.Wedges[wedge];
				// The size test runs before the push. With 65536 vertices present the next index
				// would be 65536, which is past u16, so the load fails instead.
				index = s32(mb->Vertices_Standard.size());
				// The normal starts at zero and is summed from faces below; the colour is white.
				mb->Vertices_Standard.push_back(video::S3DVertex(data.Points[w.PointIndex].Pos, core::vector3df(0.0f, 0.0f, 0.0f),
					video::SColor(0xFFFFFFFF), core::vector2df(w.U, w.V)));
				if (wedgeFirst[wedge].Buffer < 0)
					wedgeFirst[wedge] = SLink{ s32(b), index };
				else
					wedgeOther[std::make_pair(u32(wedge), b)] = index;
				SLink& first = pointFirst[w.PointIndex];
				if (first.Buffer < 0)
					first = SLink{ s32(b), index };
				else
					pointLinks[w.PointIndex].push_back(vertex_link{ s32(b), index });
			}
			mb->Indices.push_back(u16(index));
		}
	}

	for (u32 b = 0; b < buffers.size(); ++b)
	{
		SSkinMeshBuffer* mb = buffers[b];
		core::array<video::S3DVertex>& v = mb->Vertices_Standard;
		// Each face's unit normal is added unweighted to its three vertices. A vertex shared by
		// faces of one buffer blends them, but separate vertices of the same point do not.
		for (u32 i = 0; i + 2 < mb->Indices.size(); i += 3)
		{
			video::S3DVertex& a = v[mb->Indices[i]];
			video::S3DVertex& c = v[mb->Indices[i + 1]];
			video::S3DVertex& d = v[mb->Indices[i + 2]];
			core::vector3df n = (c.Pos - a.Pos).crossProduct(d.Pos - a.Pos);
			n.normalize();
			a.Normal += n;
			c.Normal += n;
			d.Normal += n;
		}
		for (u32 i = 0; i < v.size(); ++i)
		{
			const f32 lengthSq = v[i].Normal.getLengthSQ();
			// A vertex whose sum is zero keeps a zero normal rather than being divided by zero.
			if (lengthSq != 0.0f)
				v[i].Normal /= sqrtf(lengthSq);
		}
		mb->recalculateBoundingBox();
	}

	// Joints are added only once the buffers and their vertex indices are final, since weights
	// name those indices.
	if (!ryAddPskJoints(mesh, data.Bones, true, Loader))
		return false;

	core::array<ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	for (const RawBoneInfluence& w : data.Weights)
	{
		// BoneIndex was checked against the bone count in readFile.
		ISkinnedMesh::SJoint* joint = joints[u32(w.BoneIndex)];
		const SLink& first = pointFirst[size_t(w.PointIndex)];
		if (first.Buffer < 0)
			continue; // a point no face uses has no vertex
		ISkinnedMesh::SWeight* weight = mesh->addWeight(joint);
		// The weight goes to the point's first vertex and then, with the same strength, to each
		// copy listed in pointLinks.
		weight->buffer_id = u16(first.Buffer);
		weight->vertex_id = u32(first.Vertex);
		weight->strength = w.Weight;
		const core::array<vertex_link>& links = pointLinks[size_t(w.PointIndex)];
		for (u32 l = 0; l < links.size(); ++l)
		{
			weight = mesh->addWeight(joint);
			weight->buffer_id = u16(links[l].BufferIndex);
			weight->vertex_id = u32(links[l].VertexIndex);
			weight->strength = w.Weight;
		}
	}
	return true;
}

} // namespace scene
} // namespace irr
