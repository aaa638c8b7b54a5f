// A skinned mesh of the PSK and PSA loaders: forwards everything to an engine-library skinned
// mesh and adds the named animations of a PSA file.
#ifndef S_SKINNED_MESH_H_INCLUDED
#define S_SKINNED_MESH_H_INCLUDED

#include <ISkinnedMesh.h>
#include <irrString.h>

namespace irr
{
namespace scene
{

// Every ISkinnedMesh call goes straight to Inner, so geometry, joints, keys and skinning all live
// there. The wrapper adds only the Animations list and answers the mesh type itself.
class SSkinnedMesh : public ISkinnedMesh
{
public:
	// One named animation as a range of the inner mesh's frames. FirstFrame is included and
	// EndFrame is not, so FirstFrame 10 and EndFrame 25 give the 15 frames 10 to 24.
	struct AnimInfo
	{
		core::stringc Name;
		f32 AnimRate;
		s32 FirstFrame;
		//! Exclusive.
		s32 EndFrame;
	};

	//! Takes the reference of inner.
	explicit SSkinnedMesh(ISkinnedMesh* inner) : Inner(inner) {}
	// Releases the one reference the constructor took over. Inner must therefore be non-null, and
	// a copy of the wrapper would drop the same reference a second time.
	~SSkinnedMesh() override { Inner->drop(); }

	u32 getFrameCount() const override { return Inner->getFrameCount(); }
	f32 getAnimationSpeed() const override { return Inner->getAnimationSpeed(); }
	void setAnimationSpeed(f32 fps) override { Inner->setAnimationSpeed(fps); }
	IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) override
	{
		return Inner->getMesh(frame, detailLevel, startFrameLoop, endFrameLoop);
	}
	// Answered here rather than forwarded, so the type is skinned whatever Inner itself would
	// report.
	E_ANIMATED_MESH_TYPE getMeshType() const override { return EAMT_SKINNED; }

	u32 getMeshBufferCount() const override { return Inner->getMeshBufferCount(); }
	IMeshBuffer* getMeshBuffer(u32 nr) const override { return Inner->getMeshBuffer(nr); }
	IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override { return Inner->getMeshBuffer(material); }
	const core::aabbox3d<f32>& getBoundingBox() const override { return Inner->getBoundingBox(); }
	void setBoundingBox(const core::aabbox3df& box) override { Inner->setBoundingBox(box); }
	void setMaterialFlag(video::E_MATERIAL_FLAG flag, bool newvalue) override { Inner->setMaterialFlag(flag, newvalue); }
	void setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE buffer = EBT_VERTEX_AND_INDEX) override
	{
		Inner->setHardwareMappingHint(hint, buffer);
	}
	void setDirty(E_BUFFER_TYPE buffer = EBT_VERTEX_AND_INDEX) override { Inner->setDirty(buffer); }

	u32 getJointCount() const override { return Inner->getJointCount(); }
	const c8* getJointName(u32 number) const override { return Inner->getJointName(number); }
	s32 getJointNumber(const c8* name) const override { return Inner->getJointNumber(name); }
	// The mesh is passed on as given. When it is itself such a wrapper, Inner receives the
	// wrapper, whose calls in turn forward to its own inner mesh.
	bool useAnimationFrom(const ISkinnedMesh* mesh) override { return Inner->useAnimationFrom(mesh); }
	void updateNormalsWhenAnimating(bool on) override { Inner->updateNormalsWhenAnimating(on); }
	void setInterpolationMode(E_INTERPOLATION_MODE mode) override { Inner->setInterpolationMode(mode); }
	void animateMesh(f32 frame, f32 blend) override { Inner->animateMesh(frame, blend); }
	void skinMesh() override { Inner->skinMesh(); }
	void convertMeshToTangents() override { Inner->convertMeshToTangents(); }
	bool setHardwareSkinning(bool on) override { return Inner->setHardwareSkinning(on); }
	void refreshJointCache() override { Inner->refreshJointCache(); }
	bool isPosedAtLoad() const override { return Inner->isPosedAtLoad(); }
	void copyFileVertices(IMesh* target) const override { Inner->copyFileVertices(target); }
	void placeAsLoaded(IMesh* target) const override { Inner->placeAsLoaded(target); }
	core::array<SSkinMeshBuffer*>& getMeshBuffers() override { return Inner->getMeshBuffers(); }
	core::array<SJoint*>& getAllJoints() override { return Inner->getAllJoints(); }
	const core::array<SJoint*>& getAllJoints() const override { return Inner->getAllJoints(); }
	void finalize() override { Inner->finalize(); }
	SSkinMeshBuffer* addMeshBuffer() override { return Inner->addMeshBuffer(); }
	SJoint* addJoint(SJoint* parent = 0) override { return Inner->addJoint(parent); }
	SWeight* addWeight(SJoint* joint) override { return Inner->addWeight(joint); }
	SPositionKey* addPositionKey(SJoint* joint) override { return Inner->addPositionKey(joint); }
	SScaleKey* addScaleKey(SJoint* joint) override { return Inner->addScaleKey(joint); }
	SRotationKey* addRotationKey(SJoint* joint) override { return Inner->addRotationKey(joint); }
	bool isStatic() override { return Inner->isStatic(); }

	// Returned without taking a reference, so the pointer lasts only while this wrapper holds it
	// unless the caller grabs it.
	ISkinnedMesh* getInner() const { return Inner; }

	// Filled by whoever builds the mesh. Nothing in this class reads it or checks its ranges
	// against getFrameCount.
	core::array<AnimInfo> Animations;

private:
	// One owned reference, set once by the constructor and released only in the destructor.
	ISkinnedMesh* Inner;
};

} // namespace scene
} // namespace irr

#endif
