// The driver's texture: the engine library's texture over one kit texture.
#ifndef RD_C_RD_D3D12_TEXTURE_H_INCLUDED
#define RD_C_RD_D3D12_TEXTURE_H_INCLUDED

#include "RdKit.h"
#include "SRdTextureLock.h"

#include <ETextureType.h>
#include <ITexture.h>

namespace irr
{
namespace video
{
class CRdD3D12Driver;

//! The engine colour format a kit format reads as; ECF_UNKNOWN (with a log line) when none.
ECOLOR_FORMAT getIrrColorFormat(rdkit::Format format);

class CRdD3D12Texture : public ITexture
{
public:
	//! Holds one reference of the kit texture, which must not be null.
	CRdD3D12Texture(const io::path& name, E_TEXTURE_TYPE type, CRdD3D12Driver* driver,
		rdkit::ITexture* kitTexture);
	~CRdD3D12Texture() override;

	void* lock(E_TEXTURE_LOCK_MODE mode = ETLM_READ_WRITE, u32 mipmapLevel = 0, u32 layer = 0,
		E_TEXTURE_LOCK_FLAGS lockFlags = ETLF_FLIP_Y_UP_RTT) override;
	void unlock() override;
	void regenerateMipMapLevels(void* data = 0, u32 layer = 0) override;

	rdkit::ITexture* getKitTexture() const { return KitTexture; }
	u32 getMipLevelCount() const { return MipLevelCount; }

private:
	CRdD3D12Driver* Driver; //!< not grabbed: the driver outlives its textures' use
	rdkit::ITexture* KitTexture;
	u32 MipLevelCount;
	SRdTextureLock* CurrentLock = nullptr;
};

} // namespace video
} // namespace irr

#endif
