// The program's video driver: the engine library's driver interface drawing through the GPU
// kit, with the library's null-driver extension as its inner driver for the texture cache,
// image loading and writing, material-renderer list and mesh manipulator.
#ifndef RD_C_RD_D3D12_DRIVER_H_INCLUDED
#define RD_C_RD_D3D12_DRIVER_H_INCLUDED

#include "DeviceManager.h"
#include "RdKit.h"
#include "SRdTextureLock.h"
#include "IRyIncludeCallback.h"
#include "SRdShaderBlob.h"
#include "SRyEffectMacro.h"
#include "SRdDrawPath.h"
#include "CRdFrameRing.h"

#include <IVideoDriver.h>
#include <IVideoDriverExternal.h>
#include <IGPUProgrammingServices.h>
#include <ILogger.h>
#include <SIrrCreationParameters.h>
#include <SLight.h>

namespace irr
{
namespace io { class IFileSystem; class IAttributes; }
namespace video
{
class CNullDriverExt;
class CRdD3D12MaterialRenderer;
struct SRdShaderReflection;

class CRdD3D12Driver : public IVideoDriver, public IGPUProgrammingServices, public IVideoDriverExternal
{
public:
	explicit CRdD3D12Driver(DeviceManager* deviceManager);
	~CRdD3D12Driver() override;

	//! Makes the inner driver and the driver's GPU resources; false when any of them failed.
	bool initDriver(const SIrrlichtCreationParameters& params, io::IFileSystem* fileSystem);

	//! The logger the driver's messages go to (the inner device's); not grabbed.
	static void setLogger(ILogger* logger);
	static void logMessage(ELOG_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
	static void logMessageForced(const char* format, ...) __attribute__((format(printf, 1, 2)));

	virtual bool beginScene(u16 clearFlag = (u16)(ECBF_COLOR | ECBF_DEPTH), SColor clearColor = SColor(255, 0, 0, 0),
		f32 clearDepth = 1.f, u8 clearStencil = 0, const SExposedVideoData& videoData = SExposedVideoData(),
		core::rect<s32>* sourceRect = 0) override;
	virtual bool endScene() override;
	bool endScene(bool present);
	virtual void setTransform(E_TRANSFORMATION_STATE state, const core::matrix4& mat) override;
	virtual const core::matrix4& getTransform(E_TRANSFORMATION_STATE state) const override;
	void setTransformInternal(E_TRANSFORMATION_STATE state, const core::matrix4& mat);
	const core::matrix4& getTransformInternal(E_TRANSFORMATION_STATE state) const;
	virtual const SExposedVideoData& getExposedVideoData() override;
	virtual IGPUProgrammingServices* getGPUProgrammingServices() override;
	virtual void clearBuffers(u16 flag, SColor color = SColor(255, 0, 0, 0), f32 depth = 1.f, u8 stencil = 0) override;
	virtual IImage* createScreenShot(ECOLOR_FORMAT format = ECF_UNKNOWN, E_RENDER_TARGET target = ERT_FRAME_BUFFER) override;
	virtual core::stringc getVendorInfo() override;
	virtual void setAllowZWriteOnTransparent(bool flag) override;

	virtual ITexture* createDeviceDependentTexture(const io::path& name, IImage* image) override;
	virtual ITexture* createDeviceDependentTextureCubemap(const io::path& name, const core::array<IImage*>& image) override;
	void addExternalTexture(ITexture* texture);
	//! Locks one level (and the face given by layer) of a driver texture and reads it back unless
	//! the lock is write-only; null for a texture that cannot be locked. Volume levels are locked
	//! with all their slices.
	SRdTextureLock* lockTexture(ITexture* texture, E_TEXTURE_LOCK_MODE mode, u32 mipLevel, u32 layer,
		SRdTextureLockInfo* info);
	SRdTextureLock* lockTexture(ITexture* texture, E_TEXTURE_LOCK_MODE mode, u32 mipLevel, SRdTextureLockInfo* info);
	//! Uploads what a writing lock changed and frees the lock.
	void unlockTexture(SRdTextureLock* lock);
	u32 getTextureMipLevelCount(ITexture* texture) const;
	//! A render-target texture of kind 0 (flat) or 1 (cube) with a sample count, put into the
	//! texture cache; null for a format render targets cannot have.
	ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name, ECOLOR_FORMAT format,
		u32 kind, u32 sampleCount);
	//! Copies source into destination: a multisampled source is resolved (true); otherwise the
	//! source is drawn scaled over the destination (false), and the back buffer is the
	//! current target afterwards, whatever was current before.
	bool copyTexture(ITexture* source, ITexture* destination);
	//! True while the back buffer (not a texture target) is the current target.
	bool isDrawingToBackBuffer() const { return DrawingToBackBuffer; }
	//! The depth textures setRenderTarget made, one per size and sample count.
	u32 getDepthTextureCount() const { return DepthTextures.size(); }
	//! Fills every level and face of a texture with the colour; float formats take it as
	//! normalised channels. Always true.
	bool clearTexture(ITexture* texture, SColor colour);
	rdkit::IDevice* getRendererInterface() const { return Kit; }
	bool isAllowZWriteOnTransparent() const { return AllowZWriteOnTransparent; }

	virtual bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const override;
	virtual void disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag=true) override;
	virtual const io::IAttributes& getDriverAttributes() const override;
	virtual bool checkDriverReset() override;
	virtual u32 getImageLoaderCount() const override;
	virtual IImageLoader* getImageLoader(u32 n) override;
	virtual u32 getImageWriterCount() const override;
	virtual IImageWriter* getImageWriter(u32 n) override;
	virtual void setMaterial(const SMaterial& material) override;
	virtual ITexture* getTexture(const io::path& filename) override;
	virtual ITexture* getTexture(io::IReadFile* file) override;
	virtual ITexture* getTextureByIndex(u32 index) override;
	virtual u32 getTextureCount() const override;
	virtual void renameTexture(ITexture* texture, const io::path& newName) override;
	virtual ITexture* addTexture(const core::dimension2d<u32>& size, const io::path& name, ECOLOR_FORMAT format = ECF_A8R8G8B8) override;
	virtual ITexture* addTexture(const io::path& name, IImage* image) override;
	virtual ITexture* addTextureCubemap(const io::path& name, IImage* imagePosX, IImage* imageNegX, IImage* imagePosY, IImage* imageNegY, IImage* imagePosZ, IImage* imageNegZ) override;
	virtual ITexture* addTextureCubemap(const irr::u32 sideLen, const io::path& name, ECOLOR_FORMAT format = ECF_A8R8G8B8) override;
	virtual ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name = "rt", const ECOLOR_FORMAT format = ECF_UNKNOWN) override;
	virtual ITexture* addRenderTargetTextureCubemap(const irr::u32 sideLen, const io::path& name = "rt", const ECOLOR_FORMAT format = ECF_UNKNOWN) override;
	virtual void removeTexture(ITexture* texture) override;
	virtual void removeAllTextures() override;
	virtual void removeHardwareBuffer(const scene::IMeshBuffer* mb) override;
	virtual void removeAllHardwareBuffers() override;
	virtual void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh=0) override;
	virtual void removeOcclusionQuery(scene::ISceneNode* node) override;
	virtual void removeAllOcclusionQueries() override;
	virtual void runOcclusionQuery(scene::ISceneNode* node, bool visible=false) override;
	virtual void runAllOcclusionQueries(bool visible=false) override;
	virtual void updateOcclusionQuery(scene::ISceneNode* node, bool block=true) override;
	virtual void updateAllOcclusionQueries(bool block=true) override;
	virtual u32 getOcclusionQueryResult(scene::ISceneNode* node) const override;
	virtual IRenderTarget* addRenderTarget() override;
	virtual void removeRenderTarget(IRenderTarget* renderTarget) override;
	virtual void removeAllRenderTargets() override;
	virtual void makeColorKeyTexture(video::ITexture* texture, video::SColor color, bool zeroTexels = false) const override;
	virtual void makeColorKeyTexture(video::ITexture* texture, core::position2d<s32> colorKeyPixelPos, bool zeroTexels = false) const override;
	virtual void makeNormalMapTexture(video::ITexture* texture, f32 amplitude=1.0f) const override;
	virtual bool setRenderTargetEx(IRenderTarget* target, u16 clearFlag, SColor clearColor = SColor(255,0,0,0), f32 clearDepth = 1.f, u8 clearStencil = 0) override;
	virtual bool setRenderTarget(ITexture* texture, u16 clearFlag=(u16)(ECBF_COLOR|ECBF_DEPTH), SColor clearColor = SColor(255,0,0,0), f32 clearDepth = 1.f, u8 clearStencil = 0) override;
	virtual void setViewPort(const core::rect<s32>& area) override;
	virtual const core::rect<s32>& getViewPort() const override;
	virtual void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList, u32 primCount, E_VERTEX_TYPE vType=EVT_STANDARD, scene::E_PRIMITIVE_TYPE pType=scene::EPT_TRIANGLES, E_INDEX_TYPE iType=EIT_16BIT) override;
	virtual void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList, u32 primCount, E_VERTEX_TYPE vType=EVT_STANDARD, scene::E_PRIMITIVE_TYPE pType=scene::EPT_TRIANGLES, E_INDEX_TYPE iType=EIT_16BIT) override;
	virtual void draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color = SColor(255,255,255,255)) override;
	virtual void draw3DTriangle(const core::triangle3df& triangle, SColor color = SColor(255,255,255,255)) override;
	virtual void draw3DBox(const core::aabbox3d<f32>& box, SColor color = SColor(255,255,255,255)) override;
	virtual void draw2DImage(const video::ITexture* texture, const core::position2d<s32>& destPos) override;
	virtual void draw2DImage(const video::ITexture* texture, const core::position2d<s32>& destPos, const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect =0, SColor color=SColor(255,255,255,255), bool useAlphaChannelOfTexture=false) override;
	virtual void draw2DImageBatch(const video::ITexture* texture, const core::position2d<s32>& pos, const core::array<core::rect<s32> >& sourceRects, const core::array<s32>& indices, s32 kerningWidth=0, const core::rect<s32>* clipRect=0, SColor color=SColor(255,255,255,255), bool useAlphaChannelOfTexture=false) override;
	virtual void draw2DImageBatch(const video::ITexture* texture, const core::array<core::position2d<s32> >& positions, const core::array<core::rect<s32> >& sourceRects, const core::rect<s32>* clipRect=0, SColor color=SColor(255,255,255,255), bool useAlphaChannelOfTexture=false) override;
	virtual void draw2DImage(const video::ITexture* texture, const core::rect<s32>& destRect, const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect =0, const video::SColor * const colors=0, bool useAlphaChannelOfTexture=false) override;
	virtual void draw2DRectangle(SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip =0) override;
	virtual void draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp, SColor colorLeftDown, SColor colorRightDown, const core::rect<s32>* clip =0) override;
	virtual void draw2DRectangleOutline(const core::recti& pos, SColor color=SColor(255,255,255,255)) override;
	virtual void draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end, SColor color=SColor(255,255,255,255)) override;
	virtual void drawPixel(u32 x, u32 y, const SColor& color) override;
	virtual void draw2DPolygon(core::position2d<s32> center, f32 radius, video::SColor color=SColor(100,255,255,255), s32 vertexCount=10) override;
	virtual void drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail=true, u32 debugDataVisible=0) override;
	virtual void drawStencilShadow(bool clearStencilBuffer=false, video::SColor leftUpEdge = video::SColor(255,0,0,0), video::SColor rightUpEdge = video::SColor(255,0,0,0), video::SColor leftDownEdge = video::SColor(255,0,0,0), video::SColor rightDownEdge = video::SColor(255,0,0,0)) override;
	virtual void drawMeshBuffer(const scene::IMeshBuffer* mb) override;
	virtual void drawMeshBufferNormals(const scene::IMeshBuffer* mb, f32 length=10.f, SColor color=0xffffffff) override;
	virtual void setFog(SColor color=SColor(0,255,255,255), E_FOG_TYPE fogType=EFT_FOG_LINEAR, f32 start=50.0f, f32 end=100.0f, f32 density=0.01f, bool pixelFog=false, bool rangeFog=false) override;
	virtual void getFog(SColor& color, E_FOG_TYPE& fogType, f32& start, f32& end, f32& density, bool& pixelFog, bool& rangeFog) override;
	virtual ECOLOR_FORMAT getColorFormat() const override;
	virtual const core::dimension2d<u32>& getScreenSize() const override;
	virtual const core::dimension2d<u32>& getCurrentRenderTargetSize() const override;
	virtual s32 getFPS() const override;
	virtual u32 getPrimitiveCountDrawn(u32 mode =0) const override;
	virtual void deleteAllDynamicLights() override;
	virtual s32 addDynamicLight(const SLight& light) override;
	virtual u32 getMaximalDynamicLightAmount() const override;
	virtual u32 getDynamicLightCount() const override;
	virtual const SLight& getDynamicLight(u32 idx) const override;
	virtual void turnLightOn(s32 lightIndex, bool turnOn) override;
	virtual const wchar_t* getName() const override;
	virtual void addExternalImageLoader(IImageLoader* loader) override;
	virtual void addExternalImageWriter(IImageWriter* writer) override;
	virtual u32 getMaximalPrimitiveCount() const override;
	virtual void setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled=true) override;
	virtual bool getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const override;
	virtual core::array<IImage*> createImagesFromFile(const io::path& filename, E_TEXTURE_TYPE* type = 0) override;
	virtual core::array<IImage*> createImagesFromFile(io::IReadFile* file, E_TEXTURE_TYPE* type = 0) override;
	virtual bool writeImageToFile(IImage* image, const io::path& filename, u32 param = 0) override;
	virtual bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 param =0) override;
	virtual IImage* createImageFromData(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, void *data, bool ownForeignMemory=false, bool deleteMemory = true) override;
	virtual IImage* createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size) override;
	virtual IImage* createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, u32 slices) override;
	virtual IImage* createImage(ECOLOR_FORMAT format, IImage *imageToCopy) override;
	virtual IImage* createImage(IImage* imageToCopy, const core::position2d<s32>& pos, const core::dimension2d<u32>& size) override;
	virtual IImage* createImage(ITexture* texture, const core::position2d<s32>& pos, const core::dimension2d<u32>& size) override;
	virtual void OnResize(const core::dimension2d<u32>& size) override;
	virtual s32 addMaterialRenderer(IMaterialRenderer* renderer, const c8* name =0) override;
	virtual IMaterialRenderer* getMaterialRenderer(u32 idx) override;
	virtual u32 getMaterialRendererCount() const override;
	virtual const c8* getMaterialRendererName(u32 idx) const override;
	virtual void setMaterialRendererName(s32 idx, const c8* name) override;
	virtual void swapMaterialRenderers(u32 idx1, u32 idx2, bool swapNames=true) override;
	virtual io::IAttributes* createAttributesFromMaterial(const video::SMaterial& material, io::SAttributeReadWriteOptions* options=0) override;
	virtual void fillMaterialStructureFromAttributes(video::SMaterial& outMaterial, io::IAttributes* attributes) override;
	virtual E_DRIVER_TYPE getDriverType() const override;
	virtual scene::IMeshManipulator* getMeshManipulator() override;
	virtual video::ITexture* findTexture(const io::path& filename) override;
	virtual bool setClipPlane(u32 index, const core::plane3df& plane, bool enable=false) override;
	virtual void enableClipPlane(u32 index, bool enable) override;
	virtual void setMinHardwareBufferVertexCount(u32 count) override;
	virtual SOverrideMaterial& getOverrideMaterial() override;
	virtual SMaterial& getMaterial2D() override;
	virtual void enableMaterial2D(bool enable=true) override;
	virtual void setAmbientLight(const SColorf& color) override;
	virtual core::dimension2du getMaxTextureSize() const override;
	virtual void convertColor(const void* sP, ECOLOR_FORMAT sF, s32 sN, void* dP, ECOLOR_FORMAT dF) const override;
	virtual bool queryTextureFormat(ECOLOR_FORMAT format) const override;

	// ---- Draw path and render states ----
	//! The state the next draw is recorded with; material renderers write shaders and
	//! constant buffers into it.
	rdkit::SDrawState& getDrawCallState() { return DrawState; }
	//! The material record to blend, depth, stencil, rasterizer and sampler state.
	void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderstates);
	//! The kit's factor for an engine blend factor (one, with a warning, for an unknown one).
	rdkit::BlendFactor getBlend(E_BLEND_FACTOR factor) const;
	bool isSeparateAlphaBlendEnabled() const { return SeparateAlphaBlend; }
	//! The kit's operation for an engine blend operation (add, with a warning, for an unknown one).
	rdkit::BlendOp getBlendOp(u32 operation) const;
	//! Material, transforms and bindings for a 3-D draw; false when the renderer refuses the draw.
	bool setRenderStates3DMode(E_VERTEX_TYPE vertexType, bool hasIndices);
	void setRenderStates2DMode(bool alpha, bool texture, bool alphaChannel);
	//! Slot 0-7 of the pixel or vertex stage; the texture is not grabbed.
	bool setPixelShaderTexture(u32 slot, ITexture* texture);
	bool setVertexShaderTexture(u32 slot, ITexture* texture);
	//! Empties the slots from the first one given up to 7.
	void disablePixelShaderTextures(u32 firstSlot);
	void disableVertexShaderTextures(u32 firstSlot);
	//! The stage's textures and samplers into the draw state; stage 0 pixel, 1 vertex.
	void setStageShaderResources(u32 stage);
	void setShaderResources();
	//! The kit's address code (SamplerAddress) for an engine wrap mode.
	u8 getTextureWrapMode(E_TEXTURE_CLAMP clamp) const;
	//! The cached kit sampler of a description, made on first use; null when it cannot be made.
	rdkit::ISampler* getSamplerFromDesc(const rdkit::SSamplerDesc& desc);
	u32 getSamplerCacheSize() const { return (u32)SamplerCache.size(); }
	//! The description the next setShaderResources binds for a slot; stage 0 pixel, 1 vertex.
	const rdkit::SSamplerDesc& getSamplerDesc(u32 stage, u32 slot) const { return SamplerDescs[stage ? 1 : 0][slot & 7]; }

	//! Separate alpha blending of colour target 0 and the stencil, as the engine layer asks.
	void enableSeparateAlphaBlend(bool enable);
	void setSeparateAlphaBlendSrc(E_BLEND_FACTOR source);
	void setSeparateAlphaBlend(E_BLEND_OPERATION operation, E_BLEND_FACTOR source, E_BLEND_FACTOR destination);
	void setSeparateAlphaBlendColor(SColor colour);
	void enableStencil(u8 value);
	void setStencilPassOp(u32 operation);
	void setStencilFunc(E_COMPARISON_FUNC function);
	//! Instances of every later draw, times the material's InstanceCount.
	void setInstanceCount(u32 count);
	//! The kit's draw fingerprints (see IRyVideoDriverExt).
	void beginDrawFingerprint(bool record);
	u64 endDrawFingerprint();
	u64 getTextureContentStamp(ITexture* texture);

	//! Copies vertices or indices into the frame rings; the ring, with the first element's
	//! number in first, or null (with an error when the block is larger than the ring).
	rdkit::IBuffer* uploadFrameVertices(const void* data, u32 count, E_VERTEX_TYPE type, u32& first);
	rdkit::IBuffer* uploadFrameIndices(const void* data, u32 count, E_INDEX_TYPE type, u32& first);
	u32 getFrameVertexOffset() const { return FrameVertices ? FrameVertices->getOffset() : 0; }
	u32 getFrameIndexOffset() const { return FrameIndices ? FrameIndices->getOffset() : 0; }
	//! The rings' current blocks.
	rdkit::IBuffer* getFrameVertexRing() const { return FrameVertices ? FrameVertices->getBuffer() : nullptr; }
	rdkit::IBuffer* getFrameIndexRing() const { return FrameIndices ? FrameIndices->getBuffer() : nullptr; }
	//! A kit vertex or index buffer in GPU memory holding the data, filled by a copy (null for no
	//! elements).
	rdkit::IBuffer* createVertexBuffer(const void* vertices, u32 count, E_VERTEX_TYPE type);
	rdkit::IBuffer* createIndexBuffer(const void* indices, u32 count, E_INDEX_TYPE type);

	//! Hardware buffers kept for mesh buffers with mapping hints.
	bool isHardwareBufferRecommended(const scene::IMeshBuffer* mb) const;
	SRdHardwareBufferLink* getBufferLink(const scene::IMeshBuffer* mb);
	SRdHardwareBufferLink* createHardwareBuffer(const scene::IMeshBuffer* mb);
	bool updateHardwareBuffer(SRdHardwareBufferLink* link);
	bool updateVertexHardwareBuffer(SRdHardwareBufferLink* link);
	bool updateIndexHardwareBuffer(SRdHardwareBufferLink* link);
	void drawHardwareBuffer(SRdHardwareBufferLink* link);
	void deleteHardwareBuffer(SRdHardwareBufferLink* link);
	u32 getHardwareBufferCount() const { return (u32)HardwareBuffers.size(); }
	// ---- end of the draw path ----

	// ---- Shaders and material renderers ----
	//! The stage shaders and reflections a shader material is made of.
	struct SMaterialShaders;
	//! Compile HLSL text to code the driver's shaders are made from. A null source answers
	//! false. Errors go into errorText when given, else to the log. Vertex targets above 7 and
	//! pixel and geometry targets above 11 are refused; the target only passes that check.
	bool compileVertexShader(const c8* source, const c8* entryPoint, E_VERTEX_SHADER_TYPE target,
		const SRyEffectMacro* macros, IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText);
	bool compilePixelShader(const c8* source, const c8* entryPoint, E_PIXEL_SHADER_TYPE target,
		const SRyEffectMacro* macros, IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText);
	bool compileGeometryShader(const c8* source, const c8* entryPoint, u32 target,
		const SRyEffectMacro* macros, IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText);
	//! A shader material from compiled code (sizes in bytes; no geometry code: null and 0). The
	//! primitive types and vertex count are not read. Answers the new material type, or 0 when
	//! the shaders cannot be made: 0 is also a built-in type, so callers take any answer below
	//! getBuiltInMaterialCount() as a failure.
	s32 addShaderMaterial(const void* vertexCode, u32 vertexSize, const void* pixelCode, u32 pixelSize,
		const void* geometryCode, u32 geometrySize, scene::E_PRIMITIVE_TYPE inType, scene::E_PRIMITIVE_TYPE outType,
		u32 verticesOut, IShaderConstantSetCallBack* callback, s32 baseMaterial, s32 userData);
	//! Swaps the shaders of a shader material type; false for any other type or bad code.
	bool updateShaderMaterial(s32 materialType, const void* vertexCode, u32 vertexSize, const void* pixelCode,
		u32 pixelSize, const void* geometryCode, u32 geometrySize);
	//! Index and size in floats of a constant of a shader material's stage; false (out-parameters
	//! untouched) for other types or unknown names.
	bool getVertexShaderConstantInfo(s32 materialType, const c8* name, u32* index, s32* sizeInFloats);
	bool getPixelShaderConstantInfo(s32 materialType, const c8* name, u32* index, s32* sizeInFloats);
	//! The register of a texture of a shader material's stage.
	bool getVertexShaderTextureSlot(s32 materialType, const c8* name, s32* textureRegister);
	bool getPixelShaderTextureSlot(s32 materialType, const c8* name, s32* textureRegister);
	//! Logs the constant layout of both stages of a shader material, whatever the log level.
	bool printShaderConstants(s32 materialType);
	//! The register a material texture layer binds to: the shader's pairing of sampler and
	//! texture for a shader material, the layer itself otherwise. Stage 0 pixel, 1 vertex.
	s32 getMaterialTextureSlot(s32 materialType, u32 stage, u32 layer) const;
	//! Material types below this number are the built-in ones.
	u32 getBuiltInMaterialCount() const { return BuiltInMaterialCount; }
	//! Point-sprite geometry shaders compiled so far; a signature seen before reuses its shader.
	u32 getPointShadersCompiled() const { return PointShadersCompiled; }
	//! The driver's own screen passes: a screen-filling strip of four vertices, the copy of a
	//! texture at the pixel position, its copy scaled to the target (nearest texel) and a
	//! transparent black fill.
	rdkit::IShader* getScreenVertexShader() const;
	rdkit::IShader* getCopyPixelShader() const;
	rdkit::IShader* getScaledCopyPixelShader() const;
	rdkit::IShader* getSolidPixelShader() const;

	using IGPUProgrammingServices::addHighLevelShaderMaterial;
	using IGPUProgrammingServices::addHighLevelShaderMaterialFromFiles;
	//! Compiles both programs (no macros, no includes) and adds them with addShaderMaterial; -1
	//! when a compilation fails. The geometry program is not used.
	virtual s32 addHighLevelShaderMaterial(const c8* vertexShaderProgram, const c8* vertexShaderEntryPointName,
		E_VERTEX_SHADER_TYPE vsCompileTarget, const c8* pixelShaderProgram, const c8* pixelShaderEntryPointName,
		E_PIXEL_SHADER_TYPE psCompileTarget, const c8* geometryShaderProgram, const c8* geometryShaderEntryPointName,
		E_GEOMETRY_SHADER_TYPE gsCompileTarget, scene::E_PRIMITIVE_TYPE inType, scene::E_PRIMITIVE_TYPE outType,
		u32 verticesOut, IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData,
		E_GPU_SHADING_LANGUAGE shadingLang) override;
	virtual s32 addHighLevelShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
		const c8* vertexShaderEntryPointName, E_VERTEX_SHADER_TYPE vsCompileTarget,
		const io::path& pixelShaderProgramFileName, const c8* pixelShaderEntryPointName,
		E_PIXEL_SHADER_TYPE psCompileTarget, const io::path& geometryShaderProgramFileName,
		const c8* geometryShaderEntryPointName, E_GEOMETRY_SHADER_TYPE gsCompileTarget,
		scene::E_PRIMITIVE_TYPE inType, scene::E_PRIMITIVE_TYPE outType, u32 verticesOut,
		IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData,
		E_GPU_SHADING_LANGUAGE shadingLang) override;
	virtual s32 addHighLevelShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram,
		const c8* vertexShaderEntryPointName, E_VERTEX_SHADER_TYPE vsCompileTarget, io::IReadFile* pixelShaderProgram,
		const c8* pixelShaderEntryPointName, E_PIXEL_SHADER_TYPE psCompileTarget,
		io::IReadFile* geometryShaderProgram, const c8* geometryShaderEntryPointName,
		E_GEOMETRY_SHADER_TYPE gsCompileTarget, scene::E_PRIMITIVE_TYPE inType, scene::E_PRIMITIVE_TYPE outType,
		u32 verticesOut, IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData,
		E_GPU_SHADING_LANGUAGE shadingLang) override;
	//! Assembly programs are not supported: logged, 0.
	virtual s32 addShaderMaterial(const c8* vertexShaderProgram, const c8* pixelShaderProgram,
		IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData) override;
	virtual s32 addShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram, io::IReadFile* pixelShaderProgram,
		IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData) override;
	virtual s32 addShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
		const io::path& pixelShaderProgramFileName, IShaderConstantSetCallBack* callback,
		E_MATERIAL_TYPE baseMaterial, s32 userData) override;
	// ---- end of shaders and material renderers ----

private:
	// ---- Draw path members ----
	//! Input layouts, samplers and the draw state's defaults; false when any failed.
	bool initDrawPath();
	rdkit::SDrawState DrawState;
	bool SeparateAlphaBlend = false;

	enum E_RENDER_MODE { ERM_NONE, ERM_2D, ERM_3D };
	//! The renderer of a material type, or null; with the services it is to be handed.
	IMaterialRenderer* getRendererOf(s32 materialType, IMaterialRendererServices*& services);
	//! Target 0's alpha blend from the separate settings, or following its colour blend.
	void applySeparateAlphaBlend();
	//! Colour and depth targets and the viewport from the current render target.
	void applyRenderTarget();
	//! Triangle lists (or points) only; other primitive types are refused with an error.
	void drawIndexedPrimitive(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
		E_VERTEX_TYPE vertexType, scene::E_PRIMITIVE_TYPE primitiveType, E_INDEX_TYPE indexType);
	//! Steps shared by every draw: buffers from the bound hardware buffers or the rings, the
	//! primitive and the instance count, then one kit draw. Nothing outside a scene.
	void drawPrimitives(const void* vertices, u32 vertexCount, const void* indices, u32 indexCount,
		E_VERTEX_TYPE vertexType, E_INDEX_TYPE indexType);
	rdkit::IBuffer* uploadFrameBlock(CRdFrameRing* ring, const void* data, u32 count, u32 size, u32& first,
		const char* operation);
	//! Clips a destination and source against a rectangle; false when nothing is left.
	static bool clipImage(core::position2d<s32>& target, core::position2d<s32>& source, core::dimension2d<s32>& size,
		const core::rect<s32>& clip);
	//! A 2-D quad with four colours and texture coordinates, upper left, upper right, lower right,
	//! lower left.
	void draw2DQuads(const S3DVertex* vertices, u32 quadCount);

	SMaterial Material;
	SMaterial LastMaterial;
	SMaterial InitMaterial2D;
	SMaterial OverrideMaterial2D;
	bool OverrideMaterial2DEnabled = false;
	E_RENDER_MODE RenderMode = ERM_NONE;
	bool ResetRenderStates = true;
	//! The target size the 2-D projection was made for; another target needs another one.
	core::dimension2d<u32> Projection2DSize;
	ITexture* PixelTextures[8] = {};
	ITexture* VertexTextures[8] = {};
	rdkit::SSamplerDesc SamplerDescs[2][8]; //!< pixel stage, then vertex stage
	RdSamplerCache SamplerCache;
	rdkit::BlendFactor SeparateAlphaSrc = rdkit::BlendFactor::One;
	rdkit::BlendFactor SeparateAlphaDest = rdkit::BlendFactor::Zero;
	rdkit::BlendOp SeparateAlphaOp = rdkit::BlendOp::Add;
	float SeparateAlphaColour[4] = { 0, 0, 0, 0 };
	u32 InstanceCount = 1;
	RdHardwareBufferMap HardwareBuffers;
	u32 MinHardwareBufferVertexCount = 500; //!< the library's default
	//! Submissions a ring-drawn part of a hardware buffer must stay unchanged before it goes back
	//! to GPU memory.
	static const uint64_t RingSubmissionsBeforeSettling = 60;
	rdkit::IBuffer* BoundVertexBuffer = nullptr; //!< set only inside drawHardwareBuffer
	rdkit::IBuffer* BoundIndexBuffer = nullptr;
	rdkit::RefPtr<rdkit::IInputLayout> InputLayouts[3]; //!< standard, two coordinates, tangents
	CRdDriverRendererServices RendererServices{ this };
	// ---- end of draw path members ----

	// ---- Shader members ----
	//! The built-in shaders and material renderers; false when any failed.
	bool initShaders();
	//! Kit shaders and reflections of the stages (geometry optional) and the point-sprite
	//! shader for the vertex stage's outputs; false after the failing stage's error line.
	bool createShaders(const void* vertexCode, u32 vertexSize, const void* pixelCode, u32 pixelSize,
		const void* geometryCode, u32 geometrySize, SMaterialShaders& shaders);
	//! The geometry shader expanding points to quads for the vertex stage's outputs, from the
	//! cache when its signature was seen; null when it cannot be made.
	rdkit::RefPtr<rdkit::IShader> getPointGeometryShader(const SRdShaderReflection& vertexStage);
	//! The shader material renderer of a type, or null (with the error line) for any other.
	CRdD3D12MaterialRenderer* getShaderMaterialRenderer(s32 materialType, bool logError) const;
	bool compileShaderStage(int stage, const c8* source, const c8* entryPoint, const SRyEffectMacro* macros,
		IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText);
	//! The built-in shaders and the point-shader cache; defined with the shader code.
	struct SShaderState;
	struct SShaderStateHolder
	{
		SShaderStateHolder() = default;
		SShaderStateHolder(const SShaderStateHolder&) = delete;
		SShaderStateHolder& operator=(const SShaderStateHolder&) = delete;
		~SShaderStateHolder();
		SShaderState* State = nullptr;
	} Shaders;
	u32 BuiltInMaterialCount = 0;
	u32 PointShadersCompiled = 0;
	// ---- end of shader members ----

	//! The image in the upload format, sharing the caller's image when it already is (grabbed
	//! either way); volumes are converted slice by slice.
	IImage* makeUploadImage(IImage* image, ECOLOR_FORMAT uploadFormat);
	//! The next mip level of an image, by box filter or (with the warning) by the library's scaling.
	IImage* makeNextMipLevel(IImage* level, const char* operation, const io::path& name, bool boxFilter);
	void notImplemented(const char* operation) const;

	//! The kit's errors: a log line, and a message box only where a person can see it.
	class RendererErrorCallback : public rdkit::IErrorCallback
	{
	public:
		void signalError(const char* file, int line, const char* message) override;
	};

	DeviceManager* Manager; //!< not owned
	CNullDriverExt* Inner = nullptr;
	io::IFileSystem* FileSystem = nullptr; //!< not grabbed
	RendererErrorCallback ErrorCallback;
	rdkit::IDevice* Kit = nullptr;
	SIrrlichtCreationParameters Params;
	core::matrix4 Transforms[ETS_COUNT];
	core::matrix4 TransformsInternal[ETS_COUNT];
	bool TransformsChanged = true;
	bool InScene = false;
	rdkit::ITexture* FrameBackBuffer = nullptr; //!< held during a frame
	rdkit::ITexture* DepthStencil = nullptr;
	rdkit::ITexture* NullTexture = nullptr;
	rdkit::ITexture* WhiteDummy = nullptr;
	std::unique_ptr<CRdFrameRing> FrameVertices;
	std::unique_ptr<CRdFrameRing> FrameIndices;
	rdkit::IBuffer* PointSpriteConstants = nullptr;
	SExposedVideoData ExposedData;
	bool AllowZWriteOnTransparent = false;
	io::IAttributes* EmptyAttributes = nullptr;
	SLight DefaultLight;

	// Render targets. The list holds the targets' creation references; the texture target is
	// one of them. The depth textures are grabbed, so emptying the cache cannot free them.
	core::array<IRenderTarget*> RenderTargets;
	IRenderTarget* TextureTarget = nullptr;
	IRenderTarget* CopyTarget = nullptr; //!< made on first use, again after its removal
	core::array<ITexture*> DepthTextures;
	IRenderTarget* CurrentTarget = nullptr;
	core::dimension2d<u32> CurrentTargetSize;
	bool DrawingToBackBuffer = true;
	//! The kit textures the current texture target draws to, held while current.
	rdkit::RefPtr<rdkit::ITexture> ColorTargets[8];
	u32 ColorTargetSlices[8] = {};
	u32 ColorTargetCount = 0;
	rdkit::RefPtr<rdkit::ITexture> DepthTarget;
};

} // namespace video
} // namespace irr

#endif
