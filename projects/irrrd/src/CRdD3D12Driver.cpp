// The video driver's creation, frame, clearing, screenshots, transforms, logging and the map of
// the library's operations: forwarded to the inner driver, stubbed or empty.
#include "CRdD3D12Driver.h"

#include "RyLog.h"

#include <CAttributes.h>
#include <CNullDriverExt.h>
#include <IFileSystem.h>
#include <IImage.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace irr
{
namespace video
{
namespace
{
// Held at namespace scope, so one logger is shared by every driver object in the program; until
// setLogger runs, logMessage and logMessageForced print nothing.
ILogger* DriverLogger = nullptr; //!< not grabbed: the inner device's logger

// vsnprintf writes at most size - 1 characters and then a terminator, so an over-long message is
// cut short rather than overrunning the 4096-byte buffers below.
void formatText(char* text, size_t size, const char* format, va_list args)
{
	std::vsnprintf(text, size, format, args);
}
} // namespace

void CRdD3D12Driver::setLogger(ILogger* logger)
{
	// The pointer is kept but not grabbed, so whoever supplies the logger must keep it alive for
	// as long as the driver logs.
	DriverLogger = logger;
}

void CRdD3D12Driver::logMessage(ELOG_LEVEL level, const char* format, ...)
{
	// Messages below the logger's own level are dropped before any formatting; for example, with
	// the level at ELL_WARNING an ELL_INFORMATION message returns here.
	if (!DriverLogger || level < DriverLogger->getLogLevel())
		return;
	char text[4096];
	va_list args;
	va_start(args, format);
	formatText(text, sizeof(text), format, args);
	va_end(args);
	DriverLogger->log(text, level);
}

void CRdD3D12Driver::logMessageForced(const char* format, ...)
{
	if (!DriverLogger)
		return;
	char text[4096];
	va_list args;
	va_start(args, format);
	formatText(text, sizeof(text), format, args);
	va_end(args);
	// The logger's level is lowered to information for this one call and then restored, so the
	// message prints whatever level the logger was set to.
	const ELOG_LEVEL previous = DriverLogger->getLogLevel();
	DriverLogger->setLogLevel(ELL_INFORMATION);
	DriverLogger->log(text, ELL_INFORMATION);
	DriverLogger->setLogLevel(previous);
}

void CRdD3D12Driver::RendererErrorCallback::signalError(const char* file, int line, const char* message)
{
	char text[4096];
	// The %.*s precision caps the message at 4000 characters, which leaves room in the 4096-byte
	// buffer for the file name and line number in front of it.
	std::snprintf(text, sizeof(text), "%s:%i\n%.*s", file, line, 4000, message);
	ryLog(RY_LOG_ERROR, "%s\n", text);
	// ryMessageBox shows a box only where a person can see it; elsewhere nothing waits.
	ryMessageBox("%s", text);
}

CRdD3D12Driver::CRdD3D12Driver(DeviceManager* deviceManager)
	: Manager(deviceManager)
{
	// This size only applies until initDriver copies the real creation parameters over Params.
	Params.WindowSize = core::dimension2d<u32>(800, 600);
	if (Manager && Manager->getDevice())
	{
		Kit = Manager->getDevice();
		// The driver takes its own reference to the GPU device, which the destructor releases
		// last.
		Kit->grab();
		// Renderer errors then reach RendererErrorCallback::signalError, which logs them and may
		// show a message box.
		Kit->setErrorCallback(&ErrorCallback);
	}
	// The window handle is stored in the OpenGLWin32 field of the exposed data;
	// getExposedVideoData refreshes it on each call.
	ExposedData.OpenGLWin32.HWnd = Manager ? Manager->getWindow() : nullptr;
	// Made here, before initDriver runs, so getDriverAttributes always has an object to return a
	// reference to.
	EmptyAttributes = new io::CAttributes();
}

CRdD3D12Driver::~CRdD3D12Driver()
{
	// Resources are released before the GPU device; Kit is dropped at the very end, after every
	// resource it created.
	if (Inner)
		Inner->drop();
	FrameVertices.reset();
	FrameIndices.reset();
	rdkit::IResource* resources[] = { DepthStencil, NullTexture, WhiteDummy, PointSpriteConstants, FrameBackBuffer };
	for (rdkit::IResource* resource : resources)
		if (resource)
			resource->drop();
	EmptyAttributes->drop();
	for (u32 i = 0; i < RenderTargets.size(); ++i)
		RenderTargets[i]->drop();
	for (u32 i = 0; i < DepthTextures.size(); ++i)
		DepthTextures[i]->drop();
	for (rdkit::RefPtr<rdkit::ITexture>& target : ColorTargets)
		target.reset();
	DepthTarget.reset();
	if (Kit)
		Kit->drop();
}

bool CRdD3D12Driver::initDriver(const SIrrlichtCreationParameters& params, io::IFileSystem* fileSystem)
{
	Params = params;
	FileSystem = fileSystem;
	// The inner driver is given this driver as an argument, and texture, image, material-renderer
	// and mesh calls are later forwarded to it.
	Inner = createNullDriverExt(fileSystem, params.WindowSize, this);
	// Without a GPU device none of the resources below can be made, so initialisation stops here.
	if (!Inner || !Kit)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::initDriver: no inner driver or no GPU device");
		return false;
	}
	rdkit::STextureDesc depth;
	depth.width = params.WindowSize.Width;
	depth.height = params.WindowSize.Height;
	// The depth target shares the window's size and starts out cleared to depth 1.0; beginScene
	// re-creates it when the back buffers change size.
	depth.format = rdkit::Format::D24_UNORM_S8_UINT;
	depth.isRenderTarget = true;
	depth.useClearValue = true;
	depth.clearValue[0] = 1.0f;
	depth.debugName = "DepthStencil";
	DepthStencil = Kit->createTexture(depth);

	rdkit::STextureDesc dummy;
	dummy.format = rdkit::Format::R8G8B8A8_UNORM;
	dummy.debugName = "NullTexture";
	// The same description serves both placeholder textures; only the debug name and the texel
	// written afterwards differ (all zero versus all 255).
	NullTexture = Kit->createTexture(dummy);
	dummy.debugName = "WhiteDummy";
	WhiteDummy = Kit->createTexture(dummy);
	if (NullTexture && WhiteDummy)
	{
		const u8 zero[4] = { 0, 0, 0, 0 };
		const u8 white[4] = { 255, 255, 255, 255 };
		// The final two arguments are 4 and 0, given with a single four-byte texel for each
		// texture.
		Kit->writeTexture(NullTexture, 0, zero, 4, 0);
		Kit->writeTexture(WhiteDummy, 0, white, 4, 0);
	}

	// One ring is made for vertex data and one for index data; the boolean argument is true only
	// for the index ring.
	FrameVertices.reset(new CRdFrameRing(Kit, 0x9600000, false, "FrameVertices"));
	FrameIndices.reset(new CRdFrameRing(Kit, 0x280000, true, "FrameIndices"));
	// Because of the short-circuit, the index ring's init is skipped when the vertex ring's fails;
	// the result is false either way.
	const bool ringsMade = FrameVertices->init() && FrameIndices->init();
	PointSpriteConstants = Kit->createConstantBuffer(16, "PointSprite");
	// Submits the texture writes and other setup work recorded above.
	Kit->executeCommandList();

	// A failed creation is a failed driver: the device must not run on half its resources.
	if (!DepthStencil || !NullTexture || !WhiteDummy || !ringsMade || !PointSpriteConstants)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::initDriver: GPU resources could not be created");
		return false;
	}
	// Both steps must succeed; initShaders runs only when initDrawPath has already succeeded.
	return initDrawPath() && initShaders();
}

void CRdD3D12Driver::notImplemented(const char* operation) const
{
	logMessage(ELL_ERROR, "NOT IMPLEMENTED: %s", (core::stringc("CRdD3D12Driver::") + operation).c_str());
}

bool CRdD3D12Driver::beginScene(u16 clearFlag, SColor clearColor, f32 clearDepth, u8 clearStencil,
	const SExposedVideoData& videoData, core::rect<s32>* sourceRect)
{
	// A second beginScene before endScene is refused, so the frame that is already open keeps its
	// back buffer reference.
	if (InScene)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::beginScene: called twice without endScene() call");
		return false;
	}
	// The inner driver is told about the frame even when the frame cannot be opened below, so its
	// own frame bookkeeping keeps running.
	if (Inner)
		Inner->beginScene(clearFlag, clearColor, clearDepth, clearStencil, videoData, sourceRect);
	// InScene is true only when a manager exists and it opens a frame; clearBuffers, endScene and
	// createScreenShot all check it.
	InScene = Manager && Manager->openFrame(0.0);
	if (!InScene)
		return false;
	// Garbage collection runs once at the start of every frame that opens.
	Kit->runGarbageCollection();
	// The back buffer is grabbed for the duration of the frame; endScene drops it and sets the
	// pointer back to null.
	FrameBackBuffer = Manager->getCurrentBackBuffer();
	FrameBackBuffer->grab();
	// After a resize the back buffers have a new size; the depth target must follow them.
	const rdkit::STextureDesc& frame = FrameBackBuffer->getDesc();
	if (DepthStencil && (DepthStencil->getDesc().width != frame.width || DepthStencil->getDesc().height != frame.height))
	{
		rdkit::STextureDesc depth = DepthStencil->getDesc();
		depth.width = frame.width;
		depth.height = frame.height;
		// If the new depth texture cannot be made, the old one stays and the sizes stay
		// mismatched, so the next beginScene tries again.
		if (rdkit::ITexture* resized = Kit->createTexture(depth))
		{
			DepthStencil->drop();
			DepthStencil = resized;
		}
		// The library's screen size and viewport are the inner driver's.
		if (Inner)
			Inner->OnResize(core::dimension2d<u32>(frame.width, frame.height));
	}
	// A zero flag skips clearing altogether, leaving whatever the buffers held before.
	if (clearFlag != 0)
		clearBuffers(clearFlag, clearColor, clearDepth, clearStencil);
	return true;
}

bool CRdD3D12Driver::endScene()
{
	return endScene(true);
}

bool CRdD3D12Driver::endScene(bool present)
{
	// The inner driver's endScene runs even when no frame is open, matching the unconditional call
	// in beginScene.
	if (Inner)
		Inner->endScene();
	if (!InScene)
		return false;
	// Reset before presenting, so a new beginScene is accepted once closeFrame has been called.
	InScene = false;
	if (FrameBackBuffer)
		FrameBackBuffer->drop();
	FrameBackBuffer = nullptr;
	// closeFrame submits the recorded commands with the frame's fence.
	Manager->closeFrame(present);
	return true;
}

void CRdD3D12Driver::clearBuffers(u16 flag, SColor color, f32 depth, u8 stencil)
{
	// Since the flag is 16 bits wide, the mask leaves every bit in place; this only tests for an
	// empty flag.
	if ((flag & 0xFFFF) == 0)
		return;
	if (!InScene)
	{
		logMessage(ELL_ERROR, "clearBuffers: not in render !!");
		return;
	}
	// Each 0..255 channel is scaled to 0..1; for example, a red of 255 becomes 1.0 and 51 becomes
	// 0.2.
	const float colour[4] = { color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f,
		color.getAlpha() / 255.0f };
	if (DrawingToBackBuffer)
	{
		// The back buffer changes every frame, so it is looked up at the clear.
		if ((flag & ECBF_COLOR) && FrameBackBuffer)
			Kit->clearColor(FrameBackBuffer, 0, colour);
		if ((flag & (ECBF_DEPTH | ECBF_STENCIL)) && DepthStencil)
			Kit->clearDepthStencil(DepthStencil, 0, (flag & ECBF_DEPTH) != 0, depth, (flag & ECBF_STENCIL) != 0, stencil);
		return;
	}
	// Every bound colour target is cleared at the subresource slice × mipLevels, e.g. slice 2 of a
	// texture with 4 mip levels gives 8.
	if (flag & ECBF_COLOR)
		for (u32 i = 0; i < ColorTargetCount; ++i)
			Kit->clearColor(ColorTargets[i].get(), ColorTargetSlices[i] * ColorTargets[i]->getDesc().mipLevels, colour);
	if ((flag & (ECBF_DEPTH | ECBF_STENCIL)) && DepthTarget)
		Kit->clearDepthStencil(DepthTarget.get(), 0, (flag & ECBF_DEPTH) != 0, depth, (flag & ECBF_STENCIL) != 0, stencil);
}

IImage* CRdD3D12Driver::createScreenShot(ECOLOR_FORMAT format, E_RENDER_TARGET target)
{
	if (InScene)
	{
		logMessage(ELL_ERROR, "createScreenShot not supported during render");
		return 0;
	}
	// The screenshot reads whichever back buffer the manager currently reports; the format and
	// target arguments are not used.
	rdkit::ITexture* backBuffer = Manager ? Manager->getCurrentBackBuffer() : nullptr;
	if (!backBuffer || !Inner)
		return 0;
	const rdkit::STextureDesc& desc = backBuffer->getDesc();
	// The image is always A8R8G8B8 and matches the back buffer's width and height.
	IImage* image = Inner->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(desc.width, desc.height));
	if (!image)
		return 0;
	u8* data = static_cast<u8*>(image->lock());
	// A row pitch of width × 4 bytes is passed, so rows in the image are packed with no padding
	// between them.
	if (!Kit->readTexture(backBuffer, 0, data, desc.width * 4))
	{
		image->unlock();
		image->drop();
		return 0;
	}
	// Bytes R, G, B, A become the words 0xAARRGGBB, alpha forced opaque.
	u32* pixels = reinterpret_cast<u32*>(data);
	// The conversion works in place: each pixel's four bytes are read before the same four bytes
	// are overwritten.
	for (u32 i = 0; i < desc.width * desc.height; ++i)
	{
		const u8* p = data + i * 4;
		// For example, bytes 0x10, 0x20, 0x30, 0x40 become 0xFF102030, and the source alpha of
		// 0x40 is discarded.
		pixels[i] = 0xFF000000u | u32(p[0]) << 16 | u32(p[1]) << 8 | u32(p[2]);
	}
	image->unlock();
	// Garbage collection runs after the read, as it does at the start of each frame.
	Kit->runGarbageCollection();
	return image;
}

void CRdD3D12Driver::setTransform(E_TRANSFORMATION_STATE state, const core::matrix4& mat)
{
	// States at or beyond ETS_COUNT are ignored, so neither matrix array is ever indexed out of
	// range.
	if (state >= ETS_COUNT)
		return;
	Transforms[state] = mat;
	setTransformInternal(state, mat);
}

const core::matrix4& CRdD3D12Driver::getTransform(E_TRANSFORMATION_STATE state) const
{
	// An out-of-range state falls back to slot 0 instead of reading past the array;
	// getTransformInternal does the same below.
	return Transforms[state < ETS_COUNT ? state : 0];
}

void CRdD3D12Driver::setTransformInternal(E_TRANSFORMATION_STATE state, const core::matrix4& mat)
{
	if (state >= ETS_COUNT)
		return;
	// The flag is set on every store, whether or not the matrix has changed.
	TransformsChanged = true;
	TransformsInternal[state] = mat;
}

const core::matrix4& CRdD3D12Driver::getTransformInternal(E_TRANSFORMATION_STATE state) const
{
	return TransformsInternal[state < ETS_COUNT ? state : 0];
}

const SExposedVideoData& CRdD3D12Driver::getExposedVideoData()
{
	// Asked each time: the window goes when another program destroys it.
	ExposedData.OpenGLWin32.HWnd = Manager ? Manager->getWindow() : nullptr;
	return ExposedData;
}

IGPUProgrammingServices* CRdD3D12Driver::getGPUProgrammingServices()
{
	return this;
}

core::stringc CRdD3D12Driver::getVendorInfo()
{
	return "Not available on this driver.";
}

void CRdD3D12Driver::setAllowZWriteOnTransparent(bool flag)
{
	AllowZWriteOnTransparent = flag;
}

void CRdD3D12Driver::addExternalTexture(ITexture* texture)
{
	// Without an inner driver the texture is silently not added.
	if (Inner)
		Inner->addExternalTexture(texture);
}

bool CRdD3D12Driver::queryFeature(E_VIDEO_DRIVER_FEATURE feature) const
{
	return Inner->queryFeature(feature);
}

void CRdD3D12Driver::disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag)
{
	Inner->disableFeature(feature, flag);
}

const io::IAttributes& CRdD3D12Driver::getDriverAttributes() const
{
	notImplemented("getDriverAttributes");
	return *EmptyAttributes;
}

// Reports that no reset has happened, every time it is called.
bool CRdD3D12Driver::checkDriverReset()
{
	return false;
}

u32 CRdD3D12Driver::getImageLoaderCount() const
{
	notImplemented("getImageLoaderCount");
	return 0;
}

IImageLoader* CRdD3D12Driver::getImageLoader(u32 n)
{
	notImplemented("getImageLoader");
	return 0;
}

u32 CRdD3D12Driver::getImageWriterCount() const
{
	notImplemented("getImageWriterCount");
	return 0;
}

IImageWriter* CRdD3D12Driver::getImageWriter(u32 n)
{
	notImplemented("getImageWriter");
	return 0;
}

ITexture* CRdD3D12Driver::getTexture(const io::path& filename)
{
	return Inner->getTexture(filename);
}

ITexture* CRdD3D12Driver::getTexture(io::IReadFile* file)
{
	return Inner->getTexture(file);
}

ITexture* CRdD3D12Driver::getTextureByIndex(u32 index)
{
	return Inner->getTextureByIndex(index);
}

u32 CRdD3D12Driver::getTextureCount() const
{
	return Inner->getTextureCount();
}

void CRdD3D12Driver::renameTexture(ITexture* texture, const io::path& newName)
{
	Inner->renameTexture(texture, newName);
}

ITexture* CRdD3D12Driver::addTexture(const core::dimension2d<u32>& size, const io::path& name, ECOLOR_FORMAT format)
{
	return Inner->addTexture(size, name, format);
}

ITexture* CRdD3D12Driver::addTexture(const io::path& name, IImage* image)
{
	return Inner->addTexture(name, image);
}

ITexture* CRdD3D12Driver::addTextureCubemap(const io::path& name, IImage* imagePosX, IImage* imageNegX, IImage* imagePosY, IImage* imageNegY, IImage* imagePosZ, IImage* imageNegZ)
{
	return Inner->addTextureCubemap(name, imagePosX, imageNegX, imagePosY, imageNegY, imagePosZ, imageNegZ);
}

ITexture* CRdD3D12Driver::addTextureCubemap(const irr::u32 sideLen, const io::path& name, ECOLOR_FORMAT format)
{
	return Inner->addTextureCubemap(sideLen, name, format);
}

void CRdD3D12Driver::removeTexture(ITexture* texture)
{
	// The stage slots do not hold their textures: one that goes must not be bound later.
	for (u32 i = 0; texture && i < 8; ++i)
	{
		// The first eight pixel and vertex slots are cleared wherever they point at the texture
		// being removed, before the inner driver releases it.
		if (PixelTextures[i] == texture)
			PixelTextures[i] = nullptr;
		if (VertexTextures[i] == texture)
			VertexTextures[i] = nullptr;
	}
	Inner->removeTexture(texture);
}

void CRdD3D12Driver::removeAllTextures()
{
	notImplemented("removeAllTextures");
}

void CRdD3D12Driver::addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh)
{
	notImplemented("addOcclusionQuery");
}

void CRdD3D12Driver::removeOcclusionQuery(scene::ISceneNode* node)
{
	notImplemented("removeOcclusionQuery");
}

void CRdD3D12Driver::removeAllOcclusionQueries()
{
	notImplemented("removeAllOcclusionQueries");
}

void CRdD3D12Driver::runOcclusionQuery(scene::ISceneNode* node, bool visible)
{
	notImplemented("runOcclusionQuery");
}

void CRdD3D12Driver::runAllOcclusionQueries(bool visible)
{
	notImplemented("runAllOcclusionQueries");
}

void CRdD3D12Driver::updateOcclusionQuery(scene::ISceneNode* node, bool block)
{
	notImplemented("updateOcclusionQuery");
}

void CRdD3D12Driver::updateAllOcclusionQueries(bool block)
{
	notImplemented("updateAllOcclusionQueries");
}

u32 CRdD3D12Driver::getOcclusionQueryResult(scene::ISceneNode* node) const
{
	notImplemented("getOcclusionQueryResult");
	return 0;
}

void CRdD3D12Driver::makeColorKeyTexture(video::ITexture* texture, video::SColor color, bool zeroTexels) const
{
	notImplemented("makeColorKeyTexture");
}

void CRdD3D12Driver::makeColorKeyTexture(video::ITexture* texture, core::position2d<s32> colorKeyPixelPos, bool zeroTexels) const
{
	notImplemented("makeColorKeyTexture");
}

void CRdD3D12Driver::makeNormalMapTexture(video::ITexture* texture, f32 amplitude) const
{
	notImplemented("makeNormalMapTexture");
}

void CRdD3D12Driver::setViewPort(const core::rect<s32>& area)
{
	notImplemented("setViewPort");
}

const core::rect<s32>& CRdD3D12Driver::getViewPort() const
{
	return Inner->getViewPort();
}

void CRdD3D12Driver::draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color)
{
	notImplemented("draw3DLine");
}

void CRdD3D12Driver::draw3DTriangle(const core::triangle3df& triangle, SColor color)
{
	notImplemented("draw3DTriangle");
}

void CRdD3D12Driver::draw3DBox(const core::aabbox3d<f32>& box, SColor color)
{
	notImplemented("draw3DBox");
}

void CRdD3D12Driver::draw2DRectangleOutline(const core::recti& pos, SColor color)
{
	notImplemented("draw2DRectangleOutline");
}

void CRdD3D12Driver::draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end, SColor color)
{
	notImplemented("draw2DLine");
}

void CRdD3D12Driver::drawPixel(u32 x, u32 y, const SColor& color)
{
	notImplemented("drawPixel");
}

void CRdD3D12Driver::draw2DPolygon(core::position2d<s32> center, f32 radius, video::SColor color, s32 vertexCount)
{
	notImplemented("draw2DPolygon");
}

void CRdD3D12Driver::drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail, u32 debugDataVisible)
{
	notImplemented("drawStencilShadowVolume");
}

void CRdD3D12Driver::drawStencilShadow(bool clearStencilBuffer, video::SColor leftUpEdge, video::SColor rightUpEdge, video::SColor leftDownEdge, video::SColor rightDownEdge)
{
	notImplemented("drawStencilShadow");
}

void CRdD3D12Driver::drawMeshBufferNormals(const scene::IMeshBuffer* mb, f32 length, SColor color)
{
	notImplemented("drawMeshBufferNormals");
}

void CRdD3D12Driver::setFog(SColor color, E_FOG_TYPE fogType, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog)
{
	notImplemented("setFog");
}

void CRdD3D12Driver::getFog(SColor& color, E_FOG_TYPE& fogType, f32& start, f32& end, f32& density, bool& pixelFog, bool& rangeFog)
{
	notImplemented("getFog");
}

ECOLOR_FORMAT CRdD3D12Driver::getColorFormat() const
{
	notImplemented("getColorFormat");
	return ECF_A8R8G8B8;
}

const core::dimension2d<u32>& CRdD3D12Driver::getScreenSize() const
{
	return Inner->getScreenSize();
}

s32 CRdD3D12Driver::getFPS() const
{
	notImplemented("getFPS");
	return 0;
}

u32 CRdD3D12Driver::getPrimitiveCountDrawn(u32 mode) const
{
	notImplemented("getPrimitiveCountDrawn");
	return 0;
}

// Lights are not stored: deleting does nothing and addDynamicLight below always answers index 0.
void CRdD3D12Driver::deleteAllDynamicLights()
{
}

s32 CRdD3D12Driver::addDynamicLight(const SLight& light)
{
	return 0;
}

u32 CRdD3D12Driver::getMaximalDynamicLightAmount() const
{
	// A large fixed number is returned even though no lights are kept.
	return 100000;
}

u32 CRdD3D12Driver::getDynamicLightCount() const
{
	notImplemented("getDynamicLightCount");
	return 0;
}

const SLight& CRdD3D12Driver::getDynamicLight(u32 idx) const
{
	notImplemented("getDynamicLight");
	return DefaultLight;
}

void CRdD3D12Driver::turnLightOn(s32 lightIndex, bool turnOn)
{
}

const wchar_t* CRdD3D12Driver::getName() const
{
	notImplemented("getName");
	return 0;
}

void CRdD3D12Driver::addExternalImageLoader(IImageLoader* loader)
{
	Inner->addExternalImageLoader(loader);
}

void CRdD3D12Driver::addExternalImageWriter(IImageWriter* writer)
{
	Inner->addExternalImageWriter(writer);
}

u32 CRdD3D12Driver::getMaximalPrimitiveCount() const
{
	// A list drawn from memory goes through the index ring whole: the triangles whose 32-bit
	// indices fit it (16-bit ones fit twice as many). Loaders also take the count for vertices
	// per buffer, which the GPU bounds by the largest vertex number one draw may reach.
	if (!Kit || !FrameIndices)
		return 0;
	// Each triangle takes three 32-bit indices, 12 bytes, so for example a 1200-byte ring holds
	// 100 triangles.
	const u32 triangles = FrameIndices->getCapacity() / (3 * sizeof(u32));
	// The smaller of the two limits wins, so loaders never get a count the index ring or the GPU
	// cannot take.
	return core::min_(triangles, Kit->getMaxDrawIndexedIndexValue());
}

void CRdD3D12Driver::setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled)
{
	Inner->setTextureCreationFlag(flag, enabled);
}

bool CRdD3D12Driver::getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const
{
	return Inner->getTextureCreationFlag(flag);
}

core::array<IImage*> CRdD3D12Driver::createImagesFromFile(const io::path& filename, E_TEXTURE_TYPE* type)
{
	return Inner->createImagesFromFile(filename, type);
}

core::array<IImage*> CRdD3D12Driver::createImagesFromFile(io::IReadFile* file, E_TEXTURE_TYPE* type)
{
	return Inner->createImagesFromFile(file, type);
}

bool CRdD3D12Driver::writeImageToFile(IImage* image, const io::path& filename, u32 param)
{
	return Inner->writeImageToFile(image, filename, param);
}

bool CRdD3D12Driver::writeImageToFile(IImage* image, io::IWriteFile* file, u32 param)
{
	return Inner->writeImageToFile(image, file, param);
}

IImage* CRdD3D12Driver::createImageFromData(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, void *data, bool ownForeignMemory, bool deleteMemory)
{
	return Inner->createImageFromData(format, size, data, ownForeignMemory, deleteMemory);
}

IImage* CRdD3D12Driver::createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size)
{
	return Inner->createImage(format, size);
}

IImage* CRdD3D12Driver::createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, u32 slices)
{
	return Inner->createImage(format, size, slices);
}

IImage* CRdD3D12Driver::createImage(ECOLOR_FORMAT format, IImage *imageToCopy)
{
	return Inner->createImage(format, imageToCopy);
}

IImage* CRdD3D12Driver::createImage(IImage* imageToCopy, const core::position2d<s32>& pos, const core::dimension2d<u32>& size)
{
	return Inner->createImage(imageToCopy, pos, size);
}

IImage* CRdD3D12Driver::createImage(ITexture* texture, const core::position2d<s32>& pos, const core::dimension2d<u32>& size)
{
	return Inner->createImage(texture, pos, size);
}

void CRdD3D12Driver::OnResize(const core::dimension2d<u32>& size)
{
	notImplemented("OnResize");
}

s32 CRdD3D12Driver::addMaterialRenderer(IMaterialRenderer* renderer, const c8* name)
{
	return Inner->addMaterialRenderer(renderer, name);
}

IMaterialRenderer* CRdD3D12Driver::getMaterialRenderer(u32 idx)
{
	return Inner->getMaterialRenderer(idx);
}

u32 CRdD3D12Driver::getMaterialRendererCount() const
{
	return Inner->getMaterialRendererCount();
}

const c8* CRdD3D12Driver::getMaterialRendererName(u32 idx) const
{
	return Inner->getMaterialRendererName(idx);
}

void CRdD3D12Driver::setMaterialRendererName(s32 idx, const c8* name)
{
	notImplemented("setMaterialRendererName");
}

void CRdD3D12Driver::swapMaterialRenderers(u32 idx1, u32 idx2, bool swapNames)
{
	notImplemented("swapMaterialRenderers");
}

io::IAttributes* CRdD3D12Driver::createAttributesFromMaterial(const video::SMaterial& material, io::SAttributeReadWriteOptions* options)
{
	notImplemented("createAttributesFromMaterial");
	return 0;
}

void CRdD3D12Driver::fillMaterialStructureFromAttributes(video::SMaterial& outMaterial, io::IAttributes* attributes)
{
	notImplemented("fillMaterialStructureFromAttributes");
}

E_DRIVER_TYPE CRdD3D12Driver::getDriverType() const
{
	// Reports the library's null driver type; this driver has no type of its own.
	return EDT_NULL;
}

scene::IMeshManipulator* CRdD3D12Driver::getMeshManipulator()
{
	return Inner->getMeshManipulator();
}

video::ITexture* CRdD3D12Driver::findTexture(const io::path& filename)
{
	return Inner->findTexture(filename);
}

bool CRdD3D12Driver::setClipPlane(u32 index, const core::plane3df& plane, bool enable)
{
	notImplemented("setClipPlane");
	return true;
}

void CRdD3D12Driver::enableClipPlane(u32 index, bool enable)
{
	notImplemented("enableClipPlane");
}

SOverrideMaterial& CRdD3D12Driver::getOverrideMaterial()
{
	return Inner->getOverrideMaterial();
}

void CRdD3D12Driver::setAmbientLight(const SColorf& color)
{
}

core::dimension2du CRdD3D12Driver::getMaxTextureSize() const
{
	// Callers size their textures by this, so it is the device's own limit.
	const u32 side = Kit ? Kit->getMaxTextureDimension2D() : 0;
	// The texture is square at the device's 2D limit; there is no GPU device, it is 0 × 0.
	return core::dimension2du(side, side);
}

void CRdD3D12Driver::convertColor(const void* sP, ECOLOR_FORMAT sF, s32 sN, void* dP, ECOLOR_FORMAT dF) const
{
	notImplemented("convertColor");
}

bool CRdD3D12Driver::queryTextureFormat(ECOLOR_FORMAT format) const
{
	notImplemented("queryTextureFormat");
	return false;
}

} // namespace video
} // namespace irr
