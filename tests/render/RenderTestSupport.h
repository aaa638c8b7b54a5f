// Stand-ins for the render-pipeline tests on a null device: a driver that records the frame
// (begin, render targets with their clears, draws, 2D), a device whose window can be minimised,
// a driver extension that records how frames end, an effect manager whose semantic map keeps
// its values readable, and an engine manager over them.
#pragma once

#include "CRyNullVideoDriverExt.h"
#include "CRyRendererManager.h"
#include "IRyEffectBindSemanticMap.h"
#include "IRyEffectManager.h"
#include "IRyManager.h"
#include "RyLog.h"
#include "TestNullDriver.h"

#include <CIrrDeviceNull.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

//! Records the frame as a list of events, in order:
//! "begin", "target <name or display> <clear flags> <colour hex>", "mesh", "rect", "line".
class CFrameRecordingDriver : public TestNullDriver
{
public:
	using TestNullDriver::TestNullDriver;

	using TestNullDriver::beginScene;
	bool beginScene(irr::u16 clearFlag, irr::video::SColor clearColor, irr::f32 clearDepth, irr::u8 clearStencil,
		const irr::video::SExposedVideoData& videoData, irr::core::rect<irr::s32>* sourceRect) override
	{
		(void)clearFlag;
		(void)clearDepth;
		(void)clearStencil;
		(void)videoData;
		(void)sourceRect;
		BeginClearColour = clearColor.color;
		Events.push_back("begin");
		return BeginSucceeds;
	}
	using TestNullDriver::setRenderTarget;
	bool setRenderTarget(irr::video::ITexture* texture, irr::u16 clearFlag, irr::video::SColor clearColor,
		irr::f32 clearDepth, irr::u8 clearStencil) override
	{
		char colour[16];
		snprintf(colour, sizeof(colour), "%08x", clearColor.color);
		Events.push_back(std::string("target ") + (texture ? texture->getName().getPath().c_str() : "display") + " " +
			std::to_string(clearFlag) + (clearFlag & irr::video::ECBF_COLOR ? std::string(" ") + colour : ""));
		return TestNullDriver::setRenderTarget(texture, clearFlag, clearColor, clearDepth, clearStencil);
	}
	//! Engine render targets: "targets <colour names joined by +> <clear flags>".
	using TestNullDriver::setRenderTargetEx;
	bool setRenderTargetEx(irr::video::IRenderTarget* target, irr::u16 clearFlag, irr::video::SColor clearColor,
		irr::f32 clearDepth, irr::u8 clearStencil) override
	{
		std::string names;
		if (target)
			for (irr::u32 i = 0; i < target->getTexture().size(); ++i)
				if (target->getTexture()[i])
					names += (names.empty() ? "" : "+") + std::string(target->getTexture()[i]->getName().getPath().c_str());
		Events.push_back("targets " + (target ? names : std::string("display")) + " " + std::to_string(clearFlag));
		return TestNullDriver::setRenderTargetEx(target, clearFlag, clearColor, clearDepth, clearStencil);
	}
	void drawMeshBuffer(const irr::scene::IMeshBuffer*) override { Events.push_back("mesh"); }
	void draw2DRectangle(irr::video::SColor, const irr::core::rect<irr::s32>&, const irr::core::rect<irr::s32>*) override
	{
		Events.push_back("rect");
	}
	//! The mip-map flag as it was at each addRenderTargetTexture, and the targets that fail.
	irr::video::ITexture* addRenderTargetTexture(const irr::core::dimension2d<irr::u32>& size,
		const irr::io::path& name, const irr::video::ECOLOR_FORMAT format) override
	{
		MipMapsWhileAdding.push_back(getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS));
		for (const std::string& failing : FailingTargets)
			if (failing == name.c_str())
				return nullptr;
		return TestNullDriver::addRenderTargetTexture(size, name, format);
	}

	std::vector<std::string> Events;
	bool BeginSucceeds = true;
	irr::u32 BeginClearColour = 0;
	std::vector<bool> MipMapsWhileAdding;
	std::vector<std::string> FailingTargets;
};

//! A null device whose window says it is minimised when asked to.
class CMinimizableDevice : public irr::CIrrDeviceNull
{
public:
	using irr::CIrrDeviceNull::CIrrDeviceNull;
	bool isWindowMinimized() const override { return Minimized; }
	void yield() override { ++Yields; }
	bool Minimized = false;
	int Yields = 0;
};

//! Logs go to the captured lines; the driver is a CFrameRecordingDriver of the given size.
inline CMinimizableDevice* createRecordingDevice(TestLogCapture* log, const irr::core::dimension2du& size)
{
	irr::SIrrlichtCreationParameters params;
	params.WindowSize = size;
	params.EventReceiver = log;
	params.LoggingLevel = irr::ELL_INFORMATION;
	CMinimizableDevice* device = new CMinimizableDevice(params);
	CFrameRecordingDriver* driver = new CFrameRecordingDriver(device->getFileSystem(), size);
	device->setExternalVideoDriver(driver);
	return device;
}

inline CFrameRecordingDriver* recordingDriver(irr::IrrlichtDevice* device)
{
	return static_cast<CFrameRecordingDriver*>(device->getVideoDriver());
}

//! Records how each frame ended on the driver's event list: "end present" or "end keep".
class CRecordingDriverExt : public CRyNullVideoDriverExt
{
public:
	CRecordingDriverExt(irr::IrrlichtDevice* device, std::vector<std::string>* events)
		: CRyNullVideoDriverExt(device), Events(events)
	{
	}
	bool endScene(bool present) override
	{
		Events->push_back(present ? "end present" : "end keep");
		return EndSucceeds;
	}
	std::vector<std::string>* Events;
	bool EndSucceeds = true;
};

//! A semantic map whose values are read back as floats (ints are stored converted).
class CReadableSemanticMap : public IRyEffectBindSemanticMap
{
public:
	bool onSetMaterial(const irr::video::SMaterial&, const SRyNodeExtMaterial*, irr::s32) override { return false; }
	RyEffectBindFunction getBindFunction(const SRyFxConstBind&, irr::u8*) override { return nullptr; }
	bool addSemantic(const irr::c8* name, irr::u32 type) override
	{
		if (Types.count(name) || (RefuseFrom >= 0 && int(Types.size()) >= RefuseFrom))
			return false;
		Types[name] = type;
		Values[name] = 0.f;
		return true;
	}
	bool setSemanticInt(const irr::c8* name, irr::s32 value) override { return set(name, irr::f32(value)); }
	bool setSemanticFloat(const irr::c8* name, irr::f32 value) override { return set(name, value); }
	bool setSemanticValue(const irr::c8*, const void*, irr::u32) override { return false; }

	bool set(const std::string& name, irr::f32 value)
	{
		if (!Types.count(name))
			return false;
		Values[name] = value;
		return true;
	}
	std::map<std::string, irr::u32> Types;
	std::map<std::string, irr::f32> Values;
	//! Refuses every addSemantic once this many were added; -1 never.
	int RefuseFrom = -1;
};

//! Hands out one readable semantic map (or none); everything else is unused here.
class CSemanticEffectManager : public IRyEffectManager
{
public:
	IRyEffectDef* loadEffectDef(const irr::io::path&, const SRyEffectMacro*) override { return nullptr; }
	bool writeEffectDefFile(IRyEffectDef*, const irr::io::path&) override { return false; }
	IRyEffect* createEffect(const irr::io::path&, irr::s32, const SRyEffectMacro*,
		irr::video::IShaderConstantSetCallBack*) override
	{
		return nullptr;
	}
	irr::s32 findTechniqueId(const irr::c8*) override { return -1; }
	void addIncludeFolder(const irr::io::path&) override {}
	void addTextureFolder(const irr::io::path&) override {}
	void addBind(IRyEffectBind*) override {}
	void addTextureResolver(IRyEffectTextureResolver*) override {}
	void addEffectDefLoader(IRyEffectDefLoader*) override {}
	void addEffectDefWriter(IRyEffectDefWriter*) override {}
	IRyEffectBindSemanticMap* createSemanticMap() override
	{
		if (!GiveMap)
			return nullptr;
		CReadableSemanticMap* map = new CReadableSemanticMap();
		map->RefuseFrom = RefuseFrom;
		LastMap = map;
		return map;
	}
	const irr::c8* getLastError() override { return ""; }

	bool GiveMap = true;
	int RefuseFrom = -1;
	CReadableSemanticMap* LastMap = nullptr;
};

//! An engine manager of a renderer manager, a driver extension and an effect manager.
class CStubEngineManager : public IRyManager
{
public:
	IRyGPUProgrammingServices* getGPUProgrammingServices() override { return nullptr; }
	IRyEffectManager* getEffectManager() override { return Effects; }
	IRySceneManager* getSceneManager() override { return nullptr; }
	IRyTextureManager* getTextureManager() override { return nullptr; }
	IRySurfaceManager* getSurfaceManager() override { return nullptr; }
	IRyRendererManager* getRendererManager() override { return Renderers; }
	IRyRenderServices* getRenderServices() override { return nullptr; }
	IRyVideoDriverExt* getVideoDriverExt() override { return Ext; }
	IRyResourceManager* getResourceManager() override { return nullptr; }
	IRySceneDrawList* getSceneDrawList() override { return nullptr; }
	SRyEventReceiver* getEventReceiver() override { return nullptr; }
	irr::video::E_DRIVER_TYPE getVideoDriverType() override { return irr::video::EDT_NULL; }

	IRyEffectManager* Effects = nullptr;
	IRyRendererManager* Renderers = nullptr;
	IRyVideoDriverExt* Ext = nullptr;
};
