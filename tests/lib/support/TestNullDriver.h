// A small video driver for library and engine tests: the library's null-driver extension
// with textures that keep their images on the CPU, render-target textures and render-target
// objects, and a driver type other than 0 so that it is never taken for the engine's own driver.
#pragma once

#include <irrlicht.h>

#include "CIrrDeviceNull.h"
#include "CNullDriverExt.h"

#include <string>
#include <vector>

// A texture whose levels are CPU images: one image per layer (six for a cube texture).
// Only mip level 0 can be locked; the lock answers the layer image's data.
class TestTexture : public irr::video::ITexture
{
public:
	// Copies the images' pixels; the caller keeps its images.
	TestTexture(const irr::io::path& name, irr::video::E_TEXTURE_TYPE type,
		const irr::core::array<irr::video::IImage*>& images, bool renderTarget);
	~TestTexture() override;

	void* lock(irr::video::E_TEXTURE_LOCK_MODE mode = irr::video::ETLM_READ_WRITE, irr::u32 mipmapLevel = 0,
		irr::u32 layer = 0, irr::video::E_TEXTURE_LOCK_FLAGS lockFlags = irr::video::ETLF_FLIP_Y_UP_RTT) override;
	void unlock() override;
	void regenerateMipMapLevels(void* data = 0, irr::u32 layer = 0) override;

	// The image of one layer, or null.
	irr::video::IImage* getLayerImage(irr::u32 layer) const;
	irr::u32 getLayerCount() const { return Layers.size(); }
	bool isLocked() const { return Locked; }

private:
	irr::core::array<irr::video::IImage*> Layers;
	bool Locked;
};

// A render target that keeps what it is given, as the engine's driver does: the texture
// array is copied, the depth-stencil pointer stored, the cube surfaces copied.
class TestRenderTarget : public irr::video::IRenderTarget
{
public:
	explicit TestRenderTarget(irr::video::E_DRIVER_TYPE driverType);
	void setTexture(const irr::core::array<irr::video::ITexture*>& texture, irr::video::ITexture* depthStencil,
		const irr::core::array<irr::video::E_CUBE_SURFACE>& cubeSurfaces
		= irr::core::array<irr::video::E_CUBE_SURFACE>()) override;
	using irr::video::IRenderTarget::setTexture;
};

// Makes the textures of a TestNullDriver through the null-driver extension's hook.
class TestTextureMaker : public irr::video::IVideoDriverExternal
{
public:
	irr::video::ITexture* createDeviceDependentTexture(const irr::io::path& name, irr::video::IImage* image) override;
	irr::video::ITexture* createDeviceDependentTextureCubemap(const irr::io::path& name,
		const irr::core::array<irr::video::IImage*>& image) override;

	// How often each hook was called.
	irr::u32 TextureCalls = 0;
	irr::u32 CubemapCalls = 0;
};

class TestNullDriver : public irr::video::CNullDriverExt
{
public:
	// A driver of the given screen size reporting driverType (never EDT_NULL).
	TestNullDriver(irr::io::IFileSystem* fileSystem, const irr::core::dimension2du& screenSize,
		irr::video::E_DRIVER_TYPE driverType = irr::video::EDT_SOFTWARE);

	irr::video::E_DRIVER_TYPE getDriverType() const override { return DriverType; }

	irr::video::ITexture* addRenderTargetTexture(const irr::core::dimension2d<irr::u32>& size,
		const irr::io::path& name = "rt", const irr::video::ECOLOR_FORMAT format = irr::video::ECF_UNKNOWN) override;
	irr::video::ITexture* addRenderTargetTextureCubemap(const irr::u32 sideLen,
		const irr::io::path& name = "rt", const irr::video::ECOLOR_FORMAT format = irr::video::ECF_UNKNOWN) override;

	irr::video::IRenderTarget* addRenderTarget() override;

	// Both only record the target (null = the frame buffer) and the clear flags; true.
	bool setRenderTargetEx(irr::video::IRenderTarget* target, irr::u16 clearFlag,
		irr::video::SColor clearColor = irr::video::SColor(255, 0, 0, 0), irr::f32 clearDepth = 1.f,
		irr::u8 clearStencil = 0) override;
	using irr::video::CNullDriverExt::setRenderTarget;
	bool setRenderTarget(irr::video::ITexture* texture,
		irr::u16 clearFlag = (irr::u16)(irr::video::ECBF_COLOR | irr::video::ECBF_DEPTH),
		irr::video::SColor clearColor = irr::video::SColor(255, 0, 0, 0), irr::f32 clearDepth = 1.f,
		irr::u8 clearStencil = 0) override;

	// The render targets the driver keeps (made by addRenderTarget).
	irr::u32 getRenderTargetCount() const { return RenderTargets.size(); }

	TestTextureMaker& getTextureMaker() { return Maker; }

	// What the last setRenderTarget / setRenderTargetEx selected.
	irr::video::IRenderTarget* CurrentTarget = nullptr;
	irr::video::ITexture* CurrentTexture = nullptr;
	irr::u16 LastClearFlag = 0;

private:
	TestTextureMaker Maker;
	irr::video::E_DRIVER_TYPE DriverType;
};

// Collects the library's log lines (through the device's event receiver); they are not printed.
class TestLogCapture : public irr::IEventReceiver
{
public:
	struct Line
	{
		irr::ELOG_LEVEL Level;
		std::string Text;
	};
	bool OnEvent(const irr::SEvent& event) override;
	// Index of the first line equal to text, or -1.
	int find(const std::string& text) const;
	std::vector<Line> Lines;
};

// A null device whose video driver is a TestNullDriver; null on failure. The caller drops it.
irr::CIrrDeviceNull* createTestNullDevice(irr::IEventReceiver* receiver = nullptr,
	const irr::core::dimension2du& screenSize = irr::core::dimension2du(64, 64),
	irr::video::E_DRIVER_TYPE driverType = irr::video::EDT_SOFTWARE);

// The TestNullDriver of a device made by createTestNullDevice, or null.
TestNullDriver* getTestNullDriver(irr::IrrlichtDevice* device);

// A TestNullDriver that records every mesh-buffer draw with the material set for it and the
// scene manager's render pass at that moment.
class TestRecordingDriver : public TestNullDriver
{
public:
	struct Draw
	{
		const irr::scene::IMeshBuffer* Buffer;
		irr::video::SMaterial Material;
		irr::scene::E_SCENE_NODE_RENDER_PASS Pass;
	};
	using TestNullDriver::TestNullDriver;

	void setMaterial(const irr::video::SMaterial& material) override
	{
		LastMaterial = material;
		TestNullDriver::setMaterial(material);
	}
	void drawMeshBuffer(const irr::scene::IMeshBuffer* buffer) override
	{
		Draws.push_back({buffer, LastMaterial, Manager ? Manager->getSceneNodeRenderPass() : irr::scene::ESNRP_NONE});
	}

	// Read for the pass of each draw; set by the test.
	irr::scene::ISceneManager* Manager = nullptr;
	irr::video::SMaterial LastMaterial;
	std::vector<Draw> Draws;
};
