// Point-cache mesh: every frame of a ".rmdd" cache decoded once into shared four-lane positions,
// a ".rpnts" lookup from each buffer vertex to its cache point, and a copy of the source mesh
// whose positions (and recalculated normals) follow the blend of two frames.
#ifndef C_RY_MDD_MESH_H_INCLUDED
#define C_RY_MDD_MESH_H_INCLUDED

#include "IRyMDDMesh.h"
#include "RyAlignedBlock.h"
#include "SRyPntsLookup.h"

#include <cmath>

namespace irr
{
namespace io { class IFileSystem; }
namespace scene { class IMeshManipulator; class SMesh; }
}

struct SRyPoint4
{
	alignas(16) irr::f32 V[4]; // x, y, z, 0
};

struct SRyMDDFrame
{
	irr::f32 Time = 0.0f;
	//! PointCount positions inside the frames' shared block.
	const SRyPoint4* Points = nullptr;
	//! The box of the frame's points (points that are not numbers left out); empty (minimum
	//! above maximum) when none is a number.
	irr::f32 Min[3] = { HUGE_VALF, HUGE_VALF, HUGE_VALF };
	irr::f32 Max[3] = { -HUGE_VALF, -HUGE_VALF, -HUGE_VALF };
};

//! The decoded frames, shared by a mesh and its clones.
struct SRyMDD : public virtual irr::IReferenceCounted
{
	//! The cache's frame count + 1: entry 0 is the rest frame, entry i + 1 cache frame i.
	irr::u32 FrameCount = 0;
	irr::u32 PointCount = 0;
	irr::core::array<SRyMDDFrame> Frames;
	//! All frames' positions in one block, so that a cache too large for memory is refused by
	//! one allocation instead of failing part way.
	RyAlignedBlock<SRyPoint4> Block;
};

class CRyMDDMesh : public IRyMDDMesh
{
public:
	explicit CRyMDDMesh(irr::scene::IMeshManipulator* manipulator);
	~CRyMDDMesh() override;

	irr::u32 getMeshBufferCount() const override;
	irr::scene::IMeshBuffer* getMeshBuffer(irr::u32 nr) const override;
	irr::scene::IMeshBuffer* getMeshBuffer(const irr::video::SMaterial& material) const override;
	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return Box; }
	void setBoundingBox(const irr::core::aabbox3df& box) override { Box = box; }
	void setMaterialFlag(irr::video::E_MATERIAL_FLAG flag, bool newvalue) override;
	void setHardwareMappingHint(irr::scene::E_HARDWARE_MAPPING newMappingHint, irr::scene::E_BUFFER_TYPE buffer) override;
	void setDirty(irr::scene::E_BUFFER_TYPE buffer) override;

	//! Blends the two frames around `frame` into the mesh copy; the bounding box becomes the
	//! same blend of the two frames' boxes, which holds every blended point.
	void setFrame(irr::f32 frame) override;
	irr::u32 getFrameCount() const override;
	irr::f32 getFrameTime(irr::u32 frame) const override;
	void setLooping(bool looping) override;
	IRyMDDMesh* clone() override;

	//! Decodes the cache and reads the lookup through the file system; false with a log line
	//! (and the mesh left empty) when either is missing or they do not fit the mesh.
	bool setup(irr::scene::IMesh* source, irr::io::IFileSystem* fileSystem, const irr::io::path& pntsFileName,
		const irr::io::path& mddFileName);
	void release();

	const SRyMDD* getFrames() const { return Frames; }

private:
	struct SBlend
	{
		irr::u32 PointCount = 0;
		bool Looping = false;
		//! A buffer that stopped matching its lookup is logged once.
		bool MismatchLogged = false;
	};

	bool decodeFrames(const irr::io::path& mddFileName);

	irr::scene::IMeshManipulator* Manipulator;
	irr::scene::SMesh* MeshCopy = nullptr;
	irr::core::aabbox3df Box;
	SRyMDD* Frames = nullptr;
	SRyPntsLookup* Lookup = nullptr;
	SBlend* Blend = nullptr;
};

#endif
