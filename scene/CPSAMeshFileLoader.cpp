/*
 * Loads a PSA file into an SSkinnedMesh that has joints but no buffers. readFile reads the whole
 * file into memory and parses bones, animation records and keys. It refuses any count or frame
 * range the keys cannot cover before anything is built. buildAnimation then adds the joints and,
 * for each animation, one position key and one rotation key per joint and frame. createMesh runs
 * the two in that order, drops the mesh if building fails and finalizes it otherwise.
 */
#include "CPSAMeshFileLoader.h"

#include "RyByteReader.h"
#include "RyLog.h"
#include "SSkinnedMesh.h"

#include <IReadFile.h>
#include <ISceneManager.h>

#include <cstring>

namespace irr
{
namespace scene
{

namespace
{
const char* const Loader = "CPSAMeshFileLoader";
}

CPSAMeshFileLoader::CPSAMeshFileLoader(ISceneManager* smgr, io::IFileSystem* fs)
	: SceneManager(smgr), FileSystem(fs)
{
}

bool CPSAMeshFileLoader::isALoadableFileExtension(const io::path& filename) const
{
	return ryPskHasExtension(filename, "psa");
}

IAnimatedMesh* CPSAMeshFileLoader::createMesh(io::IReadFile* file)
{
	if (!file)
		return 0;
	SData data;
	if (!readFile(file, data))
		return 0;
	SSkinnedMesh* mesh = new SSkinnedMesh(SceneManager->createSkinnedMesh());
	if (!buildAnimation(mesh, data))
	{
		mesh->drop();
		return 0;
	}
	mesh->finalize();
	return mesh;
}

bool CPSAMeshFileLoader::readFile(io::IReadFile* file, SData& data) const
{
	std::vector<u8> bytes;
	if (!ryReadPskFileBytes(file, bytes, Loader))
		return false;
	RyByteReader r(bytes.data(), bytes.size());
	if (!ryReadPskFileHeader(r, Loader))
		return false;
	s32 n = ryReadPskChunkHeader(r, RY_PSK_BONE_SIZE, Loader, "bone");
	if (n < 0 || !ryReadPskBones(r, n, data.Bones, Loader))
		return false;

	if ((n = ryReadPskChunkHeader(r, RY_PSA_ANIM_SIZE, Loader, "animation")) < 0)
		return false;
	data.Animations.resize(size_t(n));
	for (size_t i = 0; i < data.Animations.size(); ++i)
	{
		const u8* record = 0;
		// Each animation record is one fixed-size block: a 64-byte name at offset 0, the rate at
		// 152, the first frame at 160 and the frame count at 164.
		r.span(RY_PSA_ANIM_SIZE, record);
		char name[65];
		std::memcpy(name, record, 64);
		name[64] = 0; // the name is used up to its NUL or its 64 bytes
		AnimInfoBinary& a = data.Animations[i];
		a.Name = name;
		f32 rate;
		// The rate's little-endian bits are copied into a float, so it reads the same on any byte
		// order.
		const u32 rateBits = RyByteReader::loadLE<u32>(record + 152);
		std::memcpy(&rate, &rateBits, 4);
		a.AnimRate = rate;
		a.FirstRawFrame = RyByteReader::loadLE<s32>(record + 160);
		a.NumRawFrames = RyByteReader::loadLE<s32>(record + 164);
		if (a.FirstRawFrame < 0 || a.NumRawFrames < 0)
		{
			ryEngineLog(RY_LOG_ERROR, "%s: animation %u has first frame %d and %d frames", Loader, unsigned(i), a.FirstRawFrame, a.NumRawFrames);
			return false;
		}
	}

	if ((n = ryReadPskChunkHeader(r, RY_PSA_KEY_SIZE, Loader, "key")) < 0)
		return false;
	// This check also keeps the modulo below from dividing by a zero bone count.
	if (n > 0 && data.Bones.empty())
	{
		ryEngineLog(RY_LOG_ERROR, "%s: keys without bones", Loader);
		return false;
	}
	data.Keys.resize(size_t(n));
	for (size_t i = 0; i < data.Keys.size(); ++i)
	{
		QuatAnimKey& k = data.Keys[i];
		k.Position.X = r.readLE<f32>();
		k.Position.Y = r.readLE<f32>();
		k.Position.Z = r.readLE<f32>();
		k.Orientation.X = r.readLE<f32>();
		k.Orientation.Y = r.readLE<f32>();
		k.Orientation.Z = r.readLE<f32>();
		k.Orientation.W = r.readLE<f32>();
		k.Time = r.readLE<f32>();
		// The root bone's key of every frame is stored conjugated.
		if (i % data.Bones.size() == 0)
		{
			// Negating X, Y and Z of a quaternion gives its conjugate. With 3 bones, keys 0, 3, 6
			// and so on are the root's.
			k.Orientation.X = -k.Orientation.X;
			k.Orientation.Y = -k.Orientation.Y;
			k.Orientation.Z = -k.Orientation.Z;
		}
	}
	// Every animation's frames must be in the file before anything is built: a frame holds one
	// key per bone, so a file without bones holds no frame. Counted in 64 bits, which also keeps
	// each end frame, first + count, within the keys and so within 32 bits.
	const u64 frames = data.Bones.empty() ? 0 : data.Keys.size() / data.Bones.size();
	for (size_t i = 0; i < data.Animations.size(); ++i)
	{
		const AnimInfoBinary& a = data.Animations[i];
		const u64 end = u64(a.FirstRawFrame) + u64(a.NumRawFrames);
		// An animation with no frames passes whatever its first frame. With 3 bones and 30 keys
		// there are 10 frames: first 4 with 6 frames ends at 10 and passes, while 7 frames would
		// end at 11 and fail.
		if (a.NumRawFrames > 0 && end > frames)
		{
			ryEngineLog(RY_LOG_ERROR, "%s: animation %u needs frames up to %llu of %llu (%u keys for %u bones)", Loader,
				unsigned(i), (unsigned long long)end, (unsigned long long)frames, unsigned(data.Keys.size()),
				unsigned(data.Bones.size()));
			return false;
		}
	}
	// A read past the end of the bytes marks the reader failed, and the data is then refused.
	return !r.hasFailed();
}

bool CPSAMeshFileLoader::buildAnimation(SSkinnedMesh* mesh, const SData& data) const
{
	if (!ryAddPskJoints(mesh, data.Bones, false, Loader))
		return false;
	core::array<ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	const u32 jointCount = joints.size();
	for (size_t i = 0; i < data.Animations.size(); ++i)
	{
		const AnimInfoBinary& a = data.Animations[i];
		// The mesh has a single speed, taken from the first animation.
		if (i == 0)
			mesh->setAnimationSpeed(a.AnimRate);
		const s32 end = a.FirstRawFrame + a.NumRawFrames;
		bool known = false;
		// Only the first animation of a given name is listed, with its end one past its last
		// frame; a repeat of that name still adds its keys.
		for (u32 k = 0; k < mesh->Animations.size() && !known; ++k)
			known = mesh->Animations[k].Name == a.Name;
		if (!known)
			mesh->Animations.push_back(SSkinnedMesh::AnimInfo{ a.Name, a.AnimRate, a.FirstRawFrame, end });
		for (s32 f = a.FirstRawFrame; f < end; ++f)
		{
			for (u32 b = 0; b < jointCount; ++b)
			{
				// A frame's keys sit together, one per joint: frame 2 of a 3-joint skeleton starts
				// at key 6.
				const QuatAnimKey& key = data.Keys[size_t(f) * jointCount + b];
				ISkinnedMesh::SPositionKey* p = mesh->addPositionKey(joints[b]);
				p->frame = f32(f);
				p->position = key.Position;
				ISkinnedMesh::SRotationKey* q = mesh->addRotationKey(joints[b]);
				q->frame = f32(f);
				q->rotation = key.Orientation;
			}
		}
	}
	return true;
}

} // namespace scene
} // namespace irr
