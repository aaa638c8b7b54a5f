// A video driver, driver extension, texture manager and render services that record what the
// cube maps and probe sets ask of them, in one list of lines in call order, and fail what a
// test tells them to. The driver's textures keep their bytes in memory behind a row pitch
// wider than their texels, so writers that ignore the pitch are seen.
#ifndef RECORDING_RENDER_SUPPORT_H_INCLUDED
#define RECORDING_RENDER_SUPPORT_H_INCLUDED

#include "CRyNullVideoDriverExt.h"
#include "SRyEngineServices.h"
#include "IRyRenderServices.h"
#include "IRyRenderer.h"
#include "IRyTextureManager.h"

#include <CNullDriver.h>
#include <CIrrDeviceStub.h> // declares io::createFileSystem
#include <IFileSystem.h>
#include <IImage.h>

#include <set>
#include <string>
#include <vector>

// The one list every recorder below appends to by reference, so a test can check the order of
// calls across driver, driver extension, texture manager and render services together.
typedef std::vector<std::string> CallList;

// Gives "0" for a null texture so a missing argument still shows up as a word in the recorded
// line; otherwise the path the texture was created with.
inline std::string nameOf(irr::video::ITexture* texture)
{
	return texture ? std::string(texture->getName().getPath().c_str()) : std::string("0");
}

// Writes a size as width by height, e.g. 64x32 for a 64-wide, 32-high texture.
inline std::string sizeOf(const irr::core::dimension2du& size)
{
	return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

//! Pitch padding of every recording texture, in bytes.
const irr::u32 RecordingPitchPadding = 24;

// Texture whose lock hands out its own byte vector and logs each lock, so a test can read back
// what a writer put where and how often it locked and unlocked.
class CRecordingTexture : public irr::video::ITexture
{
public:
	CRecordingTexture(const irr::io::path& name, const irr::core::dimension2du& size, irr::video::ECOLOR_FORMAT format,
		irr::video::E_TEXTURE_TYPE type, bool renderTarget)
		: ITexture(name, type)
	{
		Size = OriginalSize = size;
		ColorFormat = OriginalColorFormat = format;
		// Each row is the texel bytes plus the padding, e.g. a 32-bit format 16 texels wide gives
		// 4 * 16 + 24 = 88 bytes, so a writer that steps rows by width times texel size lands in
		// the wrong place.
		Pitch = irr::video::IImage::getBitsPerPixelFromFormat(format) / 8 * size.Width + RecordingPitchPadding;
		IsRenderTarget = renderTarget;
		// Filled with 0xCD rather than zero so bytes nobody wrote differ from written zeros; e.g.
		// 88-byte pitch times 16 rows gives 1408 bytes.
		Bytes.assign(size_t(Pitch) * size.Height, 0xCD);
	}
	void* lock(irr::video::E_TEXTURE_LOCK_MODE mode, irr::u32 mipLevel, irr::u32, irr::video::E_TEXTURE_LOCK_FLAGS) override
	{
		// The lock is logged before FailLock is checked, so failed locks appear too; every mip
		// level is given the same start of Bytes.
		Locks.push_back(std::to_string(int(mode)) + " level " + std::to_string(mipLevel));
		return FailLock ? nullptr : Bytes.data();
	}
	// Counted apart from Locks so a test can compare the number of unlocks with Locks.size().
	void unlock() override { ++Unlocks; }
	void regenerateMipMapLevels(void*, irr::u32) override {}

	std::vector<irr::u8> Bytes;
	std::vector<std::string> Locks;
	int Unlocks = 0;
	bool FailLock = false;
};

// Null driver whose texture creators all go through make, so each creation adds one line to Calls
// and can be made to fail by name.
class CRecordingDriver : public irr::video::CNullDriver
{
public:
	CRecordingDriver(irr::io::IFileSystem* files, CallList& calls)
		: CNullDriver(files, irr::core::dimension2du(64, 64)), Calls(calls)
	{
	}
	irr::video::ITexture* addRenderTargetTexture(const irr::core::dimension2du& size, const irr::io::path& name,
		const irr::video::ECOLOR_FORMAT format) override
	{
		// 2D creations show the size as width by height, while the cube creators below show the
		// side alone, e.g. "cube target env 128" followed by the format number.
		return make("target", name, sizeOf(size), size, format, irr::video::ETT_2D, true);
	}
	irr::video::ITexture* addRenderTargetTextureCubemap(const irr::u32 side, const irr::io::path& name,
		const irr::video::ECOLOR_FORMAT format) override
	{
		return make("cube target", name, std::to_string(side), irr::core::dimension2du(side, side), format,
			irr::video::ETT_CUBEMAP, true);
	}
	irr::video::ITexture* addTextureCubemap(const irr::u32 side, const irr::io::path& name,
		irr::video::ECOLOR_FORMAT format) override
	{
		return make("cube texture", name, std::to_string(side), irr::core::dimension2du(side, side), format,
			irr::video::ETT_CUBEMAP, false);
	}
	irr::video::ITexture* addTexture(const irr::core::dimension2du& size, const irr::io::path& name,
		irr::video::ECOLOR_FORMAT format) override
	{
		return make("texture", name, sizeOf(size), size, format, irr::video::ETT_2D, false);
	}
	// Records every argument, with the colour as its packed 32-bit value, and always reports
	// success.
	bool setRenderTarget(irr::video::ITexture* texture, irr::u16 clearFlag, irr::video::SColor colour, irr::f32 depth,
		irr::u8 stencil) override
	{
		Calls.push_back("set target " + nameOf(texture) + " clear " + std::to_string(clearFlag) + " colour " +
			std::to_string(colour.color) + " depth " + std::to_string(depth) + " stencil " + std::to_string(stencil));
		return true;
	}
	void removeTexture(irr::video::ITexture* texture) override
	{
		// The name is taken before the base class removes the texture, since the texture may be
		// released there.
		Calls.push_back("remove " + nameOf(texture));
		CNullDriver::removeTexture(texture);
	}
	// Returns MaxSize, so a test can lower it to make size limits apply.
	irr::core::dimension2du getMaxTextureSize() const override { return MaxSize; }

	//! The texture behind a name made last, as its own class.
	CRecordingTexture* recording(const char* name) { return static_cast<CRecordingTexture*>(findTexture(name)); }

	// Refers to the caller's list, which must outlive the driver.
	CallList& Calls;
	//! Creation lines that fail (without the size and format), e.g. "target x.uv".
	std::set<std::string> Fail;
	// Starts at 16384 square so no limit applies until a test lowers it.
	irr::core::dimension2du MaxSize = irr::core::dimension2du(16384, 16384);
	//! The mip-map flag as it was at each creation.
	std::vector<bool> MipMapsAtCreation;

private:
	// The key is the kind and name only, so entries in Fail need no size or format; the full line
	// and the mip-map flag are recorded before the failure check, so a failed creation is still
	// visible.
	irr::video::ITexture* make(const std::string& kind, const irr::io::path& name, const std::string& shownSize,
		const irr::core::dimension2du& size, irr::video::ECOLOR_FORMAT format, irr::video::E_TEXTURE_TYPE type,
		bool renderTarget)
	{
		const std::string key = kind + " " + name.c_str();
		Calls.push_back(key + " " + shownSize + " " + std::to_string(format));
		MipMapsAtCreation.push_back(getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS));
		if (Fail.count(key))
			return nullptr;
		CRecordingTexture* texture = new CRecordingTexture(name, size, format, type, renderTarget);
		// The base driver's addTexture takes its own reference, so dropping the creation reference
		// leaves the driver as the only owner and the returned pointer lives as long as the driver
		// keeps it.
		CNullDriver::addTexture(texture);
		texture->drop();
		return texture;
	}
};

// Logs "begin" and "end" for scenes; the lines are pushed even when the matching Fail flag makes
// the call report failure.
class CRecordingDriverExt : public CRyNullVideoDriverExt
{
public:
	explicit CRecordingDriverExt(CallList& calls) : CRyNullVideoDriverExt(nullptr), Calls(calls) {}
	bool beginScene() override
	{
		Calls.push_back("begin");
		return !FailBegin;
	}
	bool endSceneNoPresent() override
	{
		Calls.push_back("end");
		return !FailEnd;
	}
	CallList& Calls;
	bool FailBegin = false;
	bool FailEnd = false;
};

// Answers every lookup with null; only the manual-mip creators, clearTexture and the shared target
// record lines.
class CRecordingTextureManager : public IRyTextureManager
{
public:
	CRecordingTextureManager(irr::video::IVideoDriver* driver, CallList& calls) : Driver(driver), Calls(calls) {}
	irr::video::ITexture* getTexture(const irr::io::path&, bool) override { return nullptr; }
	irr::video::ITexture* getTextureByType(const irr::io::path&, irr::s32) override { return nullptr; }
	irr::video::ITexture* getReflectionMapFiltered(const irr::io::path&) override { return nullptr; }
	irr::video::ITexture* getTextureCube(const irr::io::path&, bool) override { return nullptr; }
	irr::video::ITexture* getTextureAnyType(const irr::io::path&, bool) override { return nullptr; }
	irr::video::ITexture* getTextureR32F(const irr::io::path&) override { return nullptr; }
	irr::video::ITexture* getTexture3DFromStrip(const irr::io::path&) override { return nullptr; }
	irr::video::ITexture* createTextureCubeManualMipMap(irr::u32 side, irr::video::ECOLOR_FORMAT format,
		const irr::io::path& name) override
	{
		Calls.push_back("manual cube " + std::string(name.c_str()) + " " + std::to_string(side) + " " +
			std::to_string(format));
		// Forwards to the driver, so the manager's "manual cube" line is followed by the driver's
		// own "cube texture" line unless FailManual stops it first.
		return FailManual ? nullptr : Driver->addTextureCubemap(side, name, format);
	}
	irr::video::ITexture* createTexture2dManualMipMap(const irr::core::dimension2du& size,
		irr::video::ECOLOR_FORMAT format, const irr::io::path& name) override
	{
		Calls.push_back("manual 2d " + std::string(name.c_str()) + " " + sizeOf(size) + " " + std::to_string(format));
		// As with the cube, the driver's "texture" line follows unless FailManual returns null
		// first.
		return FailManual ? nullptr : Driver->addTexture(size, name, format);
	}
	void clearTexture(irr::video::ITexture* texture) override { Calls.push_back("clear texture " + nameOf(texture)); }
	irr::video::ITexture* getTextureRandRot() override { return nullptr; }
	irr::video::ITexture* getTextureRandVec() override { return nullptr; }
	irr::video::ITexture* getTextureCurlNoise3D() override { return nullptr; }
	irr::video::ITexture* getProceduralTexture(const irr::io::path&) override { return nullptr; }
	irr::video::ITexture* getRenderTargetTexture(const irr::core::dimension2du& size,
		irr::video::ECOLOR_FORMAT format) override
	{
		// Logged on every call, but only the first call creates a texture, named "shared"; later
		// calls return that same texture whatever size or format they ask for.
		Calls.push_back("shared target " + sizeOf(size) + " " + std::to_string(format));
		if (!Shared)
			Shared = Driver->addRenderTargetTexture(size, "shared", format);
		return Shared;
	}
	irr::video::ITexture* createMeshVertexTexture(irr::scene::IMesh*, const irr::io::path&, bool, irr::u32, bool) override
	{
		return nullptr;
	}
	irr::video::ITexture* createInstanceDataTexture(const irr::io::path&, irr::u32&, irr::u32&, irr::f32&, irr::s32&,
		irr::s32&, bool, irr::u32) override
	{
		return nullptr;
	}

	irr::video::IVideoDriver* Driver;
	CallList& Calls;
	bool FailManual = false;
	irr::video::ITexture* Shared = nullptr;
};

// Only the cube-map, filtering and probe operations record lines through record; the rest do
// nothing and either return false or null.
class CRecordingRenderServices : public IRyRenderServices
{
public:
	explicit CRecordingRenderServices(CallList& calls) : Calls(calls) {}
	bool setRenderTarget(irr::video::IRenderTarget*, bool, bool, irr::video::SColor) override { return false; }
	bool setRenderTargets(irr::video::ITexture**, irr::u32, irr::video::ITexture*, bool, bool, irr::video::SColor) override
	{
		return false;
	}
	irr::video::IRenderTarget* getRenderTarget(const irr::core::array<irr::video::ITexture*>&,
		irr::video::ITexture*) override
	{
		return nullptr;
	}
	irr::video::ITexture* getSharedDepthStencil(irr::video::ITexture*) override { return nullptr; }
	void renderScreenQuad(IRyEffect*, irr::u32, irr::u32, irr::video::ITexture*) override {}
	void renderScreenQuadTextures(IRyEffect*, irr::u32, irr::u32, irr::video::ITexture**, irr::u32) override {}
	void drawTexture(irr::video::ITexture*) override {}
	bool renderNodes(const irr::core::array<irr::scene::ISceneNode*>&, irr::scene::E_SCENE_NODE_RENDER_PASS,
		const irr::c8*, const irr::video::SOverrideMaterial*, irr::u32, irr::u32, irr::u32, irr::u32*) override
	{
		return false;
	}
	bool renderSceneToCubeMap(irr::video::ITexture* cube, irr::video::ITexture* face,
		const irr::core::vector3df& position, IRyRenderer* renderer) override
	{
		// Position components are cut to integers to keep lines short, e.g. 1.9 is written as 1.
		return record("scene to cube " + nameOf(cube) + " " + nameOf(face) + " at " + std::to_string(int(position.X)) +
			"," + std::to_string(int(position.Y)) + "," + std::to_string(int(position.Z)) +
			(renderer ? " with renderer" : " without renderer"));
	}
	bool clearCubeMap(irr::video::ITexture* cube) override { return record("clear cube " + nameOf(cube)); }
	bool copyCubeMapToLatLong(irr::video::ITexture* destination, irr::video::ITexture* cube, bool ownScene) override
	{
		return record("cube to latlong " + nameOf(destination) + " " + nameOf(cube) + " " + std::to_string(ownScene));
	}
	bool renderReflectionMapFiltered(irr::video::ITexture*, irr::video::ITexture*, bool) override { return false; }
	bool renderReflectionMapFilteredLatLong(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) override
	{
		return record("filter latlong " + nameOf(destination) + " " + nameOf(source) + " " + std::to_string(ownScene));
	}
	bool renderReflectionMapFilteredCube(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) override
	{
		return record("filter cube " + nameOf(destination) + " " + nameOf(source) + " " + std::to_string(ownScene));
	}
	bool renderReflectionMapSeamlessCube(irr::video::ITexture*, irr::video::ITexture*, bool) override { return false; }
	bool renderProbes(irr::video::ITexture* target, const void* settings, const void* probes,
		IRyRenderer* renderer) override
	{
		// LastProbes keeps the pointer exactly as passed so a test can compare it with the probe
		// data it expected.
		LastProbes = probes;
		return record("probes " + nameOf(target) + " " + nameOf((irr::video::ITexture*)settings) +
			(renderer ? " with renderer" : " without renderer"));
	}
	bool renderProbesUV(irr::video::ITexture* target, const void* settings, const void* probes) override
	{
		LastProbes = probes;
		return record("probes uv " + nameOf(target) + " " + nameOf((irr::video::ITexture*)settings));
	}
	bool renderSphericalHarmonicsProbes(irr::video::ITexture* target, irr::video::ITexture* source) override
	{
		return record("sh " + nameOf(target) + " " + nameOf(source));
	}
	void getLightNodeList(irr::core::array<irr::scene::ISceneNode*>&) override {}
	void getSolidNodeList(irr::core::array<irr::scene::ISceneNode*>&) override {}
	void getTransparentNodeList(irr::core::array<irr::scene::ISceneNode*>&) override {}
	void getTransparentEffectNodeList(irr::core::array<irr::scene::ISceneNode*>&) override {}
	void getVisibleNodes(irr::core::array<irr::scene::ISceneNode*>&) override {}
	void getVisibleNodesWithExt(irr::core::array<irr::scene::ISceneNode*>&) override {}
	void filterNodesWithExt(irr::core::array<irr::scene::ISceneNode*>&,
		const irr::core::array<irr::scene::ISceneNode*>&) override
	{
	}

	CallList& Calls;
	//! Lines starting with one of these answer false.
	std::vector<std::string> Fail;
	const void* LastProbes = nullptr;

private:
	// Pushes the line first, then fails it if it begins with any entry of Fail, e.g. an entry
	// "filter" fails both "filter latlong" and "filter cube".
	bool record(const std::string& line)
	{
		Calls.push_back(line);
		for (const std::string& prefix : Fail)
			if (line.compare(0, prefix.size(), prefix) == 0)
				return false;
		return true;
	}
};

//! A renderer that draws nothing: the services it is handed to are the recording ones.
class CIdleRenderer : public IRyRenderer
{
public:
	// Always succeeds without drawing, so a call made with a renderer differs from one without
	// only in the recorded line.
	bool render(irr::video::ITexture*) override { return true; }
};

//! The recording driver and services wired together.
struct SRecordingEngine
{
	// Members are built in declaration order: Calls exists before any recorder takes a reference
	// to it, and Files and Driver exist before Textures is given the driver.
	SRecordingEngine()
		: Files(irr::io::createFileSystem()), Driver(new CRecordingDriver(Files, Calls)), Ext(Calls),
		  Textures(Driver, Calls), Render(Calls)
	{
		// Services holds addresses of this object's own members, so they stay valid only while
		// this object stays where it was built.
		Services.DriverExt = &Ext;
		Services.TextureManager = &Textures;
		Services.RenderServices = &Render;
	}
	~SRecordingEngine()
	{
		// Drops the references created by new and by createFileSystem; the remaining recorders are
		// ordinary members and go with the object.
		Driver->drop();
		Files->drop();
	}
	CallList Calls;
	irr::io::IFileSystem* Files;
	CRecordingDriver* Driver;
	CRecordingDriverExt Ext;
	CRecordingTextureManager Textures;
	CRecordingRenderServices Render;
	SRyEngineServices Services;
};

#endif
