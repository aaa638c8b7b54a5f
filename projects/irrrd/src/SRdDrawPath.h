// Records of the video driver's draw path: the hardware buffers kept for mesh buffers, the key
// of the sampler cache, and the renderer services handed to material renderers that have none
// of their own.
#ifndef RD_S_RD_DRAW_PATH_H_INCLUDED
#define RD_S_RD_DRAW_PATH_H_INCLUDED

#include "RdKit.h"

#include <EHardwareBufferFlags.h>
#include <IMaterialRendererServices.h>
#include <IMeshBuffer.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace irr
{
namespace video
{
class CRdD3D12Driver;

//! The GPU buffers kept for one mesh buffer. The link holds a reference to the mesh buffer, so
//! its address cannot be given to another mesh buffer while the link exists (a new buffer at a
//! recycled address would otherwise draw with this one's data); links whose mesh buffer nobody
//! else holds any more are deleted when the next link is made.
struct SRdHardwareBufferLink
{
	explicit SRdHardwareBufferLink(const scene::IMeshBuffer* meshBuffer) : MeshBuffer(meshBuffer)
	{
		MeshBuffer->grab();
	}
	~SRdHardwareBufferLink() { MeshBuffer->drop(); }
	SRdHardwareBufferLink(const SRdHardwareBufferLink&) = delete;
	SRdHardwareBufferLink& operator=(const SRdHardwareBufferLink&) = delete;

	const scene::IMeshBuffer* MeshBuffer;
	u32 ChangedIdVertex = 0;
	u32 ChangedIdIndex = 0;
	u32 MappedVertex = scene::EHM_NEVER;
	u32 MappedIndex = scene::EHM_NEVER;
	rdkit::RefPtr<rdkit::IBuffer> VertexBuffer;
	rdkit::RefPtr<rdkit::IBuffer> IndexBuffer;
	//! Contents changed since their first upload: drawn from the frame rings while they go on
	//! changing.
	bool VertexFromRing = false;
	bool IndexFromRing = false;
	//! The kit's submission that was recording when the part last changed on the rings.
	uint64_t VertexChangedAt = 0;
	uint64_t IndexChangedAt = 0;
};

typedef std::map<const scene::IMeshBuffer*, std::unique_ptr<SRdHardwareBufferLink> > RdHardwareBufferMap;

//! A sampler description as its 32 raw bytes, ordered as bytes.
typedef std::array<u8, sizeof(rdkit::SSamplerDesc)> RdSamplerKey;
inline RdSamplerKey makeSamplerKey(const rdkit::SSamplerDesc& desc)
{
	RdSamplerKey key;
	std::memcpy(key.data(), &desc, sizeof(desc));
	return key;
}
typedef std::map<RdSamplerKey, rdkit::RefPtr<rdkit::ISampler> > RdSamplerCache;

//! What a material renderer without services of its own gets: the driver's basic render states;
//! there are no shader constants to set.
class CRdDriverRendererServices : public IMaterialRendererServices
{
public:
	explicit CRdDriverRendererServices(CRdD3D12Driver* driver) : Driver(driver) {}

	void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderstates) override;
	s32 getVertexShaderConstantID(const c8*) override { return -1; }
	bool setVertexShaderConstant(const c8*, const f32*, int) override { return false; }
	bool setVertexShaderConstant(const c8*, const bool*, int) override { return false; }
	bool setVertexShaderConstant(const c8*, const s32*, int) override { return false; }
	void setVertexShaderConstant(const f32*, s32, s32) override {}
	bool setVertexShaderConstant(s32, const f32*, int) override { return false; }
	bool setVertexShaderConstant(s32, const s32*, int) override { return false; }
	s32 getPixelShaderConstantID(const c8*) override { return -1; }
	bool setPixelShaderConstant(const c8*, const f32*, int) override { return false; }
	bool setPixelShaderConstant(const c8*, const bool*, int) override { return false; }
	bool setPixelShaderConstant(const c8*, const s32*, int) override { return false; }
	void setPixelShaderConstant(const f32*, s32, s32) override {}
	bool setPixelShaderConstant(s32, const f32*, int) override { return false; }
	bool setPixelShaderConstant(s32, const s32*, int) override { return false; }
	IVideoDriver* getVideoDriver() override;

private:
	CRdD3D12Driver* Driver; //!< the owner
};

} // namespace video
} // namespace irr

#endif
