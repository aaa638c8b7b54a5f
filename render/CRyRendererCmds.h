// The command-list renderer: a scene's own render pipeline, built once from its description
// into command objects and walked every frame.
#ifndef C_RY_RENDERER_CMDS_H_INCLUDED
#define C_RY_RENDERER_CMDS_H_INCLUDED

#include "IRyRenderer.h"
#include "RyCmdList.h"
#include "SRyCmdConditionScope.h"

#include <irrString.h>

namespace irr { class IrrlichtDevice; namespace video { class ITexture; class IVideoDriver; } }
class CRyRendererCtxAdv;
class IRyManager;
class IRyVideoDriverExt;
struct SRyRenderCommand;
struct SRyRendererCmdsDesc;

class CRyRendererCmds : public IRyRenderer
{
public:
	//! Grabs the context; the device and the engine manager outlive the renderer.
	CRyRendererCmds(irr::IrrlichtDevice* device, IRyManager* manager, CRyRendererCtxAdv* context);
	~CRyRendererCmds() override;

	bool render(irr::video::ITexture* target) override;
	//! "Lpp.hlsl"-style file for opaque materials, the forward one for transparent types (12 to
	//! 15), with "USE_OUTDEPTH" and, when the settings ask, "USE_OUTVELOCITY".
	bool getMaterialEffect(irr::core::stringc& effectFile, SRyEffectMacro* macros, irr::u32& count,
		irr::video::E_MATERIAL_TYPE materialType) override;

	//! Once: the shader names, the named targets, then the commands. False (logged) when a target
	//! is missing or the list is refused.
	bool init(const SRyRendererCmdsDesc& desc);
	bool createCommands(const SRyRendererCmdsDesc& desc);
	void drawDebugView();
	void drawDebugTexture(irr::video::ITexture* texture, irr::s32 x, irr::s32 y, irr::s32 width, irr::s32 height);

	//! Makes the render targets of every "Create Texture" description in order; stops at the
	//! first refusal.
	static bool createRenderTextures(irr::IrrlichtDevice* device, IRyManager* manager, const SRyRendererCmdsDesc& desc);
	static bool createTexture(irr::video::IVideoDriver* driver, IRyVideoDriverExt* ext, const SRyRenderCommand& command);

	//! For tests: the built commands and sets.
	const SRyCmdList& getCommands() const { return Commands; }
	SFlipFlopList& getFlipFlops() { return FlipFlops; }

private:
	// Forwards the walk's loop figures to the context's semantics.
	struct SLoopVariables : IRyCmdLoopVariables
	{
		void setLoopVariables(irr::u32 num, irr::u32 index) override;
		void setBlockLoopVariables(irr::u32 num, irr::u32 index) override;
		CRyRendererCtxAdv* Context = nullptr;
	};

	irr::IrrlichtDevice* Device;
	IRyManager* Manager;
	CRyRendererCtxAdv* Context;
	SFlipFlopList FlipFlops;
	bool Initialised = false;
	irr::core::stringc LppShaderFile;
	irr::core::stringc ForwardShaderFile;
	irr::video::ITexture* Targets[8] = {};
	SRyCmdList Commands;
	SRyCmdNodeList Lights, Solid, Transparent, TransparentEffect, ShadowCasters, Renderable;
	//! What conditions read; its address is compiled into them, so it never moves.
	SRyCmdConditionScope Scope;
	SLoopVariables LoopVariables;
	//! Steps the antialias jitter of the frames this renderer draws to the display: its own
	//! sequence, apart from the light pre-pass renderer's program-wide counter.
	static irr::u32 JitterFrame;
};

#endif
