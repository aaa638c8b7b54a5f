// The light pass: clears the light-accumulation target and adds every light of the list,
// rendering a shadow map first for each light that casts shadows, into an entry of the
// context's shadow-map pool.
#ifndef C_RY_RENDER_LIGHT_PASS_H_INCLUDED
#define C_RY_RENDER_LIGHT_PASS_H_INCLUDED

#include "SRyShadowTexBind.h"

#include <irrArray.h>
#include <irrTypes.h>

namespace irr
{
class IrrlichtDevice;
namespace scene { class ISceneNode; }
}
class CRyRenderLightBuffer;
class CRyRenderLightShadowMap;

class CRyRenderLightPass
{
public:
	//! Not held: the device outlives the pass.
	explicit CRyRenderLightPass(irr::IrrlichtDevice* device);
	virtual ~CRyRenderLightPass() = default;

	//! The light buffer and shadow-map renderer are the context's (not owned).
	virtual bool init(CRyRenderLightBuffer* lightBuffer, CRyRenderLightShadowMap* shadowMap);
	//! Binds the light target clearing its colour to 0, then adds every light in list order.
	virtual bool render(irr::video::IRenderTarget* lightTarget, const irr::core::array<irr::scene::ISceneNode*>& lights,
		const irr::core::array<irr::scene::ISceneNode*>& nodes, irr::core::array<SRyShadowTexBind>& pool,
		bool flipCulling);
	virtual bool renderLight(irr::video::IRenderTarget* lightTarget, irr::scene::ILightSceneNode* light,
		const irr::core::array<irr::scene::ISceneNode*>& nodes, irr::core::array<SRyShadowTexBind>& pool);

	//! The pool entry for a requested shadow-map size, given each entry's size and whether a
	//! volumetric light holds it: the first free-enough entry of at least the largest size not
	//! above the request (the smallest size below it); when all such are held, the first entry
	//! of the requested size or below the next entry's size, else the last. -1 for no entries.
	static irr::s32 chooseShadowEntry(const irr::u32* sizes, const bool* heldByVolumetric, irr::u32 count,
		irr::s32 requested);

private:
	irr::IrrlichtDevice* Device;
	CRyRenderLightBuffer* LightBuffer = nullptr;
	CRyRenderLightShadowMap* ShadowMap = nullptr;
};

#endif
