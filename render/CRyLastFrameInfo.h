// What the renderers keep of the frame before the current one: its view and projection, its
// scene time, the frame rate over the last 30 frames, the displayed-frame count, and whether the
// camera cut or jumped since.
#ifndef C_RY_LAST_FRAME_INFO_H_INCLUDED
#define C_RY_LAST_FRAME_INFO_H_INCLUDED

#include "IRyLastFrameInfo.h"

namespace irr
{
class IrrlichtDevice;
namespace scene { class ISceneNode; }
}
class IRySceneManager;

class CRyLastFrameInfo : public IRyLastFrameInfo
{
public:
	//! Neither is grabbed; both must outlive this. The scene manager may be null (scene time 0).
	CRyLastFrameInfo(irr::IrrlichtDevice* device, IRySceneManager* sceneManager);

	void update(bool storePrevWorld) override;
	//! 0 while no frame has taken any time (the first frames), never infinite.
	irr::f32 getFps() override { return Fps; }
	const irr::core::matrix4& getPrevProjection() override { return PrevProjection; }
	const irr::core::matrix4& getPrevView() override { return PrevView; }
	bool isCameraTransition(const irr::core::matrix4& view, irr::f32 maxDistance, irr::f32 maxDegrees) override;
	irr::u32 getPrevTimeScene() override { return PrevTimeScene; }
	void setCameraTransition() override { CameraTransition = true; }
	bool isCameraTransitionSet() override { return CameraTransition; }
	irr::u32 getRenderCount() override { return RenderCount; }

	//! Average frame time over the ring, seconds.
	irr::f32 getAverageFrameTime() const { return AverageFrameTime; }
	//! Gives the node and every descendant with a scene-node extension its current absolute
	//! transformation as previous world matrix. Nodes without one are passed over, their
	//! children still visited.
	static void storePrevWorldMatrices(irr::scene::ISceneNode* node);

	static constexpr irr::u32 RING_SIZE = 30;

private:
	irr::IrrlichtDevice* Device;
	IRySceneManager* SceneManager;
	irr::core::matrix4 PrevProjection;
	irr::core::matrix4 PrevView;
	bool HasUpdated = false;
	irr::u32 LastUpdateTime = 0;
	irr::u32 RingIndex = 0;
	irr::u32 RingSum = 0;
	irr::u32 Ring[RING_SIZE] = {};
	irr::u32 RingFill = 0;
	irr::f32 AverageFrameTime = 0.0f;
	irr::f32 Fps = 0.0f;
	irr::u32 PrevTimeScene = 0;
	bool CameraTransition = true;
	irr::u32 RenderCount = 0;
};

#endif
