// The light pre-pass renderer, the engine's default when scene shaders are on: normals and
// linear depth of the solid geometry, every light added into a light buffer, the solid geometry
// shaded from that buffer with its own materials, then transparent geometry, volumetric light,
// transparent effects, glow, depth of field, the scene's camera effects at their hooks, gamma
// and antialias, into a texture or onto the display.
#ifndef C_RY_RENDERER_LPP_H_INCLUDED
#define C_RY_RENDERER_LPP_H_INCLUDED

#include "IRyRenderer.h"
#include "SRyAntialiasHistory.h"
#include "SRyRendererShaderFiles.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <irrArray.h>

namespace irr { class IrrlichtDevice; }
class CRyRendererCtxAdv;
class IRyManager;

class CRyRendererLpp : public IRyRenderer
{
public:
	//! The device and the engine manager are not held; the context is, for the renderer's life.
	CRyRendererLpp(irr::IrrlichtDevice* device, IRyManager* manager, CRyRendererCtxAdv* context);
	~CRyRendererLpp() override;

	bool render(irr::video::ITexture* target) override;
	bool getMaterialEffect(irr::core::stringc& effectFile, SRyEffectMacro* macros, irr::u32& count,
		irr::video::E_MATERIAL_TYPE materialType) override;
	//! Finds the named targets and builds the eight render targets; false (logged) when a target
	//! is missing, and for a second call.
	bool init(const SRyRendererShaderNames& names);
	//! Thumbnails of the intermediate targets at the top left of the current target.
	bool drawDebugView();
	//! The whole texture into the rectangle, without alpha.
	void drawDebugTexture(irr::video::ITexture* texture, irr::s32 x, irr::s32 y, irr::s32 width, irr::s32 height);

	//! The textures init found, by name.
	enum E_TEXTURE
	{
		ET_BACK0 = 0,
		ET_BACK1,
		ET_BACK2,
		ET_BACK3,
		ET_DEPTH,
		ET_NORMAL,
		ET_LIGHT,
		ET_HALF0,
		ET_HALF1,
		ET_HALF2,
		ET_QUARTER0,
		ET_QUARTER1,
		ET_VELOCITY,
		ET_COUNT
	};
	//! The render targets init made, by their colour textures.
	enum E_TARGET
	{
		ERT_NORMAL_DEPTH = 0,
		ERT_NORMAL_DEPTH_VELOCITY,
		ERT_BACK0,
		ERT_BACK1,
		ERT_BACK2,
		ERT_BACK_DEPTH,
		ERT_BACK_DEPTH_VELOCITY,
		ERT_LIGHT,
		ERT_COUNT
	};
	irr::video::ITexture* getTexture(E_TEXTURE which) const { return Textures[which]; }
	irr::video::IRenderTarget* getTarget(E_TARGET which) const { return Targets[which]; }
	bool isInitialised() const { return Initialised; }

private:
	irr::video::ITexture* other(irr::video::ITexture* a, irr::video::ITexture* b, irr::video::ITexture* x) const
	{
		return x == a ? b : a;
	}
	//! Binds the target with the given clears straight on the driver.
	void bindNoClear(E_TARGET which);
	//! Renders a node list with the driver's override material in force (null: none).
	void renderList(const irr::core::array<irr::scene::ISceneNode*>& nodes, irr::scene::E_SCENE_NODE_RENDER_PASS pass,
		const irr::c8* technique, const irr::video::SOverrideMaterial* override);

	irr::IrrlichtDevice* Device;
	IRyManager* Manager;
	CRyRendererCtxAdv* Context;
	bool Initialised = false;
	SRyRendererShaderNames Names;
	irr::video::ITexture* Textures[ET_COUNT] = {};
	irr::video::IRenderTarget* Targets[ERT_COUNT] = {};
	irr::core::array<irr::scene::ISceneNode*> Lights;
	irr::core::array<irr::scene::ISceneNode*> Solid;
	irr::core::array<irr::scene::ISceneNode*> Transparent;
	irr::core::array<irr::scene::ISceneNode*> TransparentEffects;
	irr::core::array<irr::scene::ISceneNode*> ShadowCasters;
	irr::video::SOverrideMaterial TransparentOverride;
	irr::video::SOverrideMaterial SolidOverride;
	SRyAntialiasHistory HistoryFrame;
};

#endif
