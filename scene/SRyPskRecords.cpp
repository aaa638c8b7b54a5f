#include "SRyPskRecords.h"

#include "RyByteReader.h"
#include "RyLog.h"

#include <IReadFile.h>
#include <ISkinnedMesh.h>

#include <algorithm>
#include <cstring>

namespace irr
{
namespace scene
{

bool ryPskHasExtension(const io::path& filename, const char* ext)
{
	const s32 dot = filename.findLast('.');
	if (dot < 0)
		return false;
	return filename.subString(dot + 1, filename.size()).equals_ignore_case(io::path(ext));
}

bool ryReadPskFileBytes(io::IReadFile* file, std::vector<u8>& bytes, const char* loader)
{
	const long size = file->getSize();
	bytes.clear();
	if (size < 0 || !file->seek(0))
	{
		ryEngineLog(RY_LOG_ERROR, "%s: cannot read %s", loader, file->getFileName().c_str());
		return false;
	}
	bytes.resize(size_t(size));
	if (size && file->read(bytes.data(), u32(size)) != s32(size))
	{
		ryEngineLog(RY_LOG_ERROR, "%s: cannot read %s", loader, file->getFileName().c_str());
		return false;
	}
	return true;
}

bool ryReadPskFileHeader(RyByteReader& r, const char* loader)
{
	if (!r.skip(RY_PSK_HEADER_SIZE))
	{
		ryEngineLog(RY_LOG_ERROR, "%s: file shorter than its header", loader);
		return false;
	}
	return true;
}

s32 ryReadPskChunkHeader(RyByteReader& r, u32 recordSize, const char* loader, const char* what)
{
	u8 name[20];
	s32 typeFlag = 0, size = 0, count = 0;
	if (!r.readBytes(name, sizeof(name)) || !r.readLE(typeFlag) || !r.readLE(size) || !r.readLE(count))
	{
		ryEngineLog(RY_LOG_ERROR, "%s: %s chunk header missing", loader, what);
		return -1;
	}
	if (size != s32(recordSize))
	{
		ryEngineLog(RY_LOG_ERROR, "%s: %s records of %d bytes, not %u", loader, what, size, recordSize);
		return -1;
	}
	if (count < 0 || u64(count) * recordSize > r.remaining())
	{
		ryEngineLog(RY_LOG_ERROR, "%s: %d %s records do not fit in the file", loader, count, what);
		return -1;
	}
	return count;
}

bool ryReadPskBones(RyByteReader& r, s32 count, std::vector<Bone>& bones, const char* loader)
{
	bones.resize(size_t(count));
	for (s32 i = 0; i < count; ++i)
	{
		char name[64];
		r.readBytes(name, sizeof(name));
		if (!std::memchr(name, 0, sizeof(name)))
		{
			ryEngineLog(RY_LOG_ERROR, "%s: bone %d has no end to its name", loader, i);
			return false;
		}
		Bone& b = bones[size_t(i)];
		b.Name = name;
		b.Flags = r.readLE<u32>();
		b.NumChildren = r.readLE<s32>();
		b.ParentIndex = r.readLE<s32>();
		b.Orientation.X = r.readLE<f32>();
		b.Orientation.Y = r.readLE<f32>();
		b.Orientation.Z = r.readLE<f32>();
		b.Orientation.W = r.readLE<f32>();
		b.Position.X = r.readLE<f32>();
		b.Position.Y = r.readLE<f32>();
		b.Position.Z = r.readLE<f32>();
		b.Length = r.readLE<f32>();
		b.Size.X = r.readLE<f32>();
		b.Size.Y = r.readLE<f32>();
		b.Size.Z = r.readLE<f32>();
	}
	// The root's rotation is stored conjugated.
	if (count > 0)
	{
		bones[0].Orientation.X = -bones[0].Orientation.X;
		bones[0].Orientation.Y = -bones[0].Orientation.Y;
		bones[0].Orientation.Z = -bones[0].Orientation.Z;
	}
	return !r.hasFailed();
}

bool ryAddPskJoints(ISkinnedMesh* mesh, const std::vector<Bone>& bones, bool transposeRotation, const char* loader)
{
	const size_t count = bones.size();
	std::vector<s32> parent(count);
	for (size_t k = 0; k < count; ++k)
	{
		const s32 p = bones[k].ParentIndex;
		if (p == s32(k))
			parent[k] = -1; // a root by the format's own rule
		else if (p < 0 || size_t(p) >= count)
		{
			ryEngineLog(RY_LOG_WARN, "%s: bone %u has parent %d outside the bones, made a root", loader, unsigned(k), p);
			parent[k] = -1;
		}
		else
			parent[k] = p;
	}

	// Each bone's depth in the tree (a root is 1), every bone walked once: a walk climbs the
	// parents until a root or a bone whose depth is known, then sets the depths on its way back.
	// A walk that meets its own path has found a loop of parents, whose joints would be
	// unreachable from every root and never animated: the loop's first bone becomes a root.
	const u32 onPath = ~0u;
	std::vector<u32> depth(count, 0);
	std::vector<u32> path;
	for (size_t k = 0; k < count; ++k)
	{
		s32 at;
		for (;;)
		{
			path.clear();
			at = s32(k);
			while (at >= 0 && depth[size_t(at)] == 0)
			{
				depth[size_t(at)] = onPath;
				path.push_back(u32(at));
				at = parent[size_t(at)];
			}
			if (at < 0 || depth[size_t(at)] != onPath)
				break;
			// The path ends in a loop, which its earliest bone leaves to become a root; then
			// the same path is walked again.
			const auto loop = std::find(path.begin(), path.end(), u32(at));
			const u32 first = *std::min_element(loop, path.end());
			ryEngineLog(RY_LOG_WARN, "%s: bone %u is in a loop of parents, made a root", loader, unsigned(first));
			parent[first] = -1;
			for (u32 bone : path)
				depth[bone] = 0;
		}
		u32 below = at >= 0 ? depth[size_t(at)] : 0;
		for (size_t i = path.size(); i-- > 0;)
			depth[path[i]] = ++below;
		if (below > RY_PSK_MAX_JOINT_DEPTH)
		{
			ryEngineLog(RY_LOG_ERROR, "%s: bone %u lies %u bones deep, more than %u", loader, unsigned(k), below,
				RY_PSK_MAX_JOINT_DEPTH);
			return false;
		}
	}

	std::vector<ISkinnedMesh::SJoint*> joints(count);
	for (size_t k = 0; k < count; ++k)
	{
		const Bone& b = bones[k];
		ISkinnedMesh::SJoint* joint = mesh->addJoint(0);
		joint->Name = b.Name;
		joint->Animatedposition = b.Position;
		joint->Animatedrotation = b.Orientation;
		joint->Animatedscale.set(1.0f, 1.0f, 1.0f);
		core::quaternion q = b.Orientation;
		q.normalize();
		core::matrix4 rotation = q.getMatrix();
		if (transposeRotation)
			rotation = rotation.getTransposed();
		core::matrix4 translation;
		translation.setTranslation(b.Position);
		const core::matrix4 scale; // unit
		joint->LocalMatrix = translation * rotation * scale;
		joints[k] = joint;
	}
	for (size_t k = 0; k < count; ++k)
		if (parent[k] >= 0)
			joints[size_t(parent[k])]->Children.push_back(joints[k]);
	return true;
}

} // namespace scene
} // namespace irr
