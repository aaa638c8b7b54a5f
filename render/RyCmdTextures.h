// The render targets a command list asks for with "Create Texture", and the flip-flop sets that
// such a description marks to carry their position from frame to frame.
#ifndef RY_CMD_TEXTURES_H_INCLUDED
#define RY_CMD_TEXTURES_H_INCLUDED

#include "RyCmdConnection.h"

#include <ITexture.h>
#include <dimension2d.h>

namespace irr { namespace video { class IVideoDriver; } }
class IRyVideoDriverExt;
struct SRyRenderCommand;

//! "ColorFormat" codes: 0 the format of "BackRTT[0]" (A8R8G8B8 without it), 1..10 the fixed
//! formats, anything else A8R8G8B8.
irr::video::ECOLOR_FORMAT ryCmdTextureFormat(irr::video::IVideoDriver* driver, irr::s32 code);

//! "Size" codes: 0 the explicit size, 1..6 the screen shifted right by 0..5 bits, anything else
//! the screen.
irr::core::dimension2du ryCmdTextureSize(const irr::core::dimension2du& screen, irr::s32 code,
	irr::s32 width, irr::s32 height);

//! Makes the render target of one "Create Texture" description (and its "<name>_DepthStencil"
//! with "OwnZBuffer"), or accepts an existing one of that name that matches it in every respect.
//! Everything is checked before anything is made, so a refused description leaves nothing.
//! ext may be null (no multisampled targets then).
bool ryCreateCmdTexture(irr::video::IVideoDriver* driver, IRyVideoDriverExt* ext, const SRyRenderCommand& command);

//! Marks the flip-flop entry holding the texture a "Create Texture" description names when it
//! says "DoNotReset" 1 after its "Name".
void applyDoNotReset(SFlipFlopList& list, const SRyRenderCommand& command);

#endif
