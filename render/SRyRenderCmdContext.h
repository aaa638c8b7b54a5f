// What render commands are handed: the bind context while the list is built, the frame context
// every frame.
#ifndef S_RY_RENDER_CMD_CONTEXT_H_INCLUDED
#define S_RY_RENDER_CMD_CONTEXT_H_INCLUDED

#include "RyCmdConnection.h"

#include <irrArray.h>

namespace irr
{
namespace scene { class ISceneManager; class ISceneNode; }
namespace video { class ITexture; class IVideoDriver; }
}
class IRyLastFrameInfo;
class IRyRenderServices;
class CRyRendererCtxAdv;
class IRySceneManager;
class IRyVideoDriverExt;
struct SRyCmdConditionScope;

typedef irr::core::array<irr::scene::ISceneNode*> SRyCmdNodeList;

//! The renderer's six node lists, refilled every frame; commands keep pointers to them.
struct SRyCmdNodeLists
{
	SRyCmdNodeList* Lights = nullptr;
	SRyCmdNodeList* Solid = nullptr;
	SRyCmdNodeList* Transparent = nullptr;
	SRyCmdNodeList* TransparentEffect = nullptr;
	SRyCmdNodeList* ShadowCasters = nullptr;
	SRyCmdNodeList* Renderable = nullptr;
};

//! Everything here is the renderer's and outlives the commands; nothing is grabbed.
struct SRyRenderCmdBindContext
{
	irr::video::IVideoDriver* Driver = nullptr;
	IRyVideoDriverExt* DriverExt = nullptr;
	CRyRendererCtxAdv* Context = nullptr;
	SFlipFlopList* FlipFlops = nullptr;
	SRyCmdNodeLists Nodes;
	//! What conditions read; compiled conditions keep its address.
	SRyCmdConditionScope* Scope = nullptr;
};

struct SRyRenderCmdContext
{
	irr::video::IVideoDriver* Driver = nullptr;
	irr::scene::ISceneManager* SceneManager = nullptr;
	IRyVideoDriverExt* DriverExt = nullptr;
	IRySceneManager* EngineSceneManager = nullptr;
	IRyLastFrameInfo* LastFrameInfo = nullptr;
	CRyRendererCtxAdv* Context = nullptr;
	IRyRenderServices* RenderServices = nullptr;
	//! The frame's target; null when the frame goes to the display.
	irr::video::ITexture* Target = nullptr;
	SFlipFlopList* FlipFlops = nullptr;
	bool CameraTransition = false;
	SRyCmdNodeLists Nodes;
	//! Holds this frame's figures (set once before the walk).
	SRyCmdConditionScope* Scope = nullptr;
};

#endif
