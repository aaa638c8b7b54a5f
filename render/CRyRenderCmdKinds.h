// The command kinds of a render command list, one per command word.
#ifndef C_RY_RENDER_CMD_KINDS_H_INCLUDED
#define C_RY_RENDER_CMD_KINDS_H_INCLUDED

#include "CRyRenderCmd.h"
#include "RyCmdView.h"
#include "SRyAntialiasHistory.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <SColor.h>

class IRyEffect;
namespace irr { namespace scene { class ILightSceneNode; } }

// Kind ERCK_BEGIN_BLOCK, unlike the plain commands' ERCK_COMMAND, is what sets a block apart in
// the walk.
class CRyRenderCmd_BeginBlock : public CRyRenderCmd
{
public:
	CRyRenderCmd_BeginBlock() : CRyRenderCmd(ERCK_BEGIN_BLOCK) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	//! Its meaning lies in the walk.
	void execute(SRyRenderCmdContext&) override {}
};

class CRyRenderCmd_EndBlock : public CRyRenderCmd
{
public:
	CRyRenderCmd_EndBlock() : CRyRenderCmd(ERCK_END_BLOCK) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext&) override {}
};

class CRyRenderCmd_Clear : public CRyRenderCmd
{
public:
	CRyRenderCmd_Clear() : CRyRenderCmd(ERCK_COMMAND) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	// Both clear switches default to false, so a Clear without parameters passes false for both.
	bool ClearTarget = false;
	bool ClearZBuffer = false;
	// The default has all four channels at zero. A "ClearColor" parameter always sets alpha to
	// 255.
	irr::video::SColor ClearColor = irr::video::SColor(0);
	bool UseBgColor = false;
	SOutput Output;
};

class CRyRenderCmd_Copy : public CRyRenderCmd
{
public:
	CRyRenderCmd_Copy() : CRyRenderCmd(ERCK_COMMAND) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	SInput Input;
	SOutput Output;
};

class CRyRenderCmd_Shader : public CRyRenderCmd
{
public:
	// These bounds size the per-run texture arrays that execute indexes by each connection's Slot.
	static const irr::u32 MaxInputs = 20;
	static const irr::u32 MaxOutputs = 5;
	CRyRenderCmd_Shader() : CRyRenderCmd(ERCK_COMMAND) {}
	~CRyRenderCmd_Shader() override;
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	IRyEffect* Effect = nullptr; // grabbed
	irr::core::array<SInput> Inputs;
	irr::core::array<SOutput> Outputs;
	irr::s32 UseStartEnd = 0;
	irr::f32 StartTime = 0.f;
	irr::f32 EndTime = 0.f;
	irr::s32 View = 0;

private:
	// Rebuilt on each execute; the entries are not owned.
	irr::video::ITexture* InputTextures[MaxInputs] = {};
	irr::video::ITexture* OutputTextures[MaxOutputs] = {};
	// Holds the driver's view state between setupCommandView and restoreCommandView within one
	// execute.
	SRyCmdSavedView SavedView;
};

class CRyRenderCmd_RenderObjects : public CRyRenderCmd
{
public:
	static const irr::u32 MaxOutputs = 5;
	CRyRenderCmd_RenderObjects() : CRyRenderCmd(ERCK_COMMAND) {}
	~CRyRenderCmd_RenderObjects() override;
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	irr::core::array<SOutput> Outputs;
	//! One of the renderer's node lists; not owned.
	SRyCmdNodeList* NodeList = nullptr;
	irr::scene::E_SCENE_NODE_RENDER_PASS RenderPass = irr::scene::ESNRP_SOLID;
	irr::core::stringc Technique;
	bool UseTechnique = false;
	// Enabled is set only by a non-zero depth or culling parameter. EnableFlags collects the flag
	// of each one set.
	irr::video::SOverrideMaterial OverrideMaterial;
	// These three are handed to the render services as unsigned values.
	irr::s32 HideSet = 0;
	irr::s32 ShowSet = 0;
	irr::s32 SeparateAlpha = 0;
	irr::s32 View = 0;
	//! Grabbed; let go of when the light leaves the scene.
	irr::scene::ILightSceneNode* ViewNode = nullptr;
	irr::s32 UseStartEnd = 0;
	irr::f32 StartTime = 0.f;
	irr::f32 EndTime = 0.f;

private:
	irr::video::ITexture* OutputTextures[MaxOutputs] = {};
	SRyCmdSavedView SavedView;
};

//! Gamma and DownSample: one input, one output and "When".
class CRyRenderCmd_Gamma : public CRyRenderCmd
{
public:
	// DownSample and Glow inherit this constructor, so they are ERCK_COMMAND too.
	CRyRenderCmd_Gamma() : CRyRenderCmd(ERCK_COMMAND) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	SInput Input;
	SOutput Output;
	// 0 runs unconditionally. Non-zero ties the command to the render settings: gamma for Gamma,
	// glow for DownSample and Glow.
	irr::s32 When = 0;
};

class CRyRenderCmd_DownSample : public CRyRenderCmd_Gamma
{
public:
	void execute(SRyRenderCmdContext& context) override;
};

class CRyRenderCmd_Glow : public CRyRenderCmd_Gamma
{
public:
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	// Used only when When is 0; otherwise the settings' glow radius and intensity apply.
	irr::f32 Intensity = 1.f;
	irr::f32 Radius = 16.f;
};

class CRyRenderCmd_DepthOfField : public CRyRenderCmd
{
public:
	CRyRenderCmd_DepthOfField() : CRyRenderCmd(ERCK_COMMAND) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	// Each Has flag tells whether a connection of that name was bound. Slot is the input's index
	// in the kind's name table.
	SInput Source, Work, Depth;
	bool HasSource = false, HasWork = false, HasDepth = false;
	SOutput Output;
};

class CRyRenderCmd_Antialias : public CRyRenderCmd
{
public:
	CRyRenderCmd_Antialias() : CRyRenderCmd(ERCK_COMMAND) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	SInput Source, Work, History, Velocity;
	bool HasSource = false, HasWork = false, HasHistory = false, HasVelocity = false;
	SOutput Output;
	// 0 always runs. 1 or 2 runs only when equal to the settings' AntialiasLocation. Any other
	// value never runs.
	irr::s32 When = 0;
	// 1 means gamma first, 2 follows the settings' GammaEnabled, and anything else means no gamma
	// first.
	irr::s32 SourceColorSpace = 0;
	//! The frame whose result this command's history input holds.
	SRyAntialiasHistory HistoryFrame;
};

class CRyRenderCmd_PostProc : public CRyRenderCmd
{
public:
	CRyRenderCmd_PostProc() : CRyRenderCmd(ERCK_COMMAND) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	SInput Source, Work;
	bool HasSource = false, HasWork = false;
	SOutput Output;
	// Set only from a non-empty "Render" parameter, which also sets UseHook.
	irr::core::stringc Hook;
	bool UseHook = false;
	irr::s32 View = 0;

private:
	SRyCmdSavedView SavedView;
};

class CRyRenderCmd_LightPass : public CRyRenderCmd
{
public:
	CRyRenderCmd_LightPass() : CRyRenderCmd(ERCK_COMMAND) {}
	~CRyRenderCmd_LightPass() override;
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override;
	void execute(SRyRenderCmdContext& context) override;

	SOutput Output;
	irr::s32 View = 0;
	//! Grabbed; let go of when the light leaves the scene.
	irr::scene::ILightSceneNode* ViewNode = nullptr;

protected:
	// Reused on each execute and holds only the single output texture.
	irr::core::array<irr::video::ITexture*> TargetTextures;
	SRyCmdSavedView SavedView;
};

class CRyRenderCmd_LightVolumetric : public CRyRenderCmd_LightPass
{
public:
	void execute(SRyRenderCmdContext& context) override;
};

#endif
