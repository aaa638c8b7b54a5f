// One shadow map of the advanced context's pool: its render target and the light whose map it
// holds in the current frame.
#ifndef S_RY_SHADOW_TEX_BIND_H_INCLUDED
#define S_RY_SHADOW_TEX_BIND_H_INCLUDED

namespace irr
{
namespace video { class IRenderTarget; }
namespace scene { class ILightSceneNode; }
}

struct SRyShadowTexBind
{
	irr::video::IRenderTarget* Target = nullptr;
	//! Null while free; holders live for one frame.
	irr::scene::ILightSceneNode* Holder = nullptr;
};

#endif
