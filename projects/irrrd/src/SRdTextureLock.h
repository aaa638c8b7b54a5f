// The records of a texture lock: the driver's handle and the caller's view of the locked level.
#ifndef RD_S_RD_TEXTURE_LOCK_H_INCLUDED
#define RD_S_RD_TEXTURE_LOCK_H_INCLUDED

#include "SRdTextureLockInfo.h"

#include <ITexture.h>
#include <irrTypes.h>

namespace irr
{
namespace video
{

//! One lock, owned by whoever locked until it is handed to unlockTexture.
struct SRdTextureLock
{
	ITexture* texture = nullptr; //!< not grabbed
	E_TEXTURE_LOCK_MODE mode = ETLM_READ_WRITE;
	u32 mipLevel = 0;
	u32 subresource = 0;
	u32 width = 0;
	u32 height = 0;
	//! Slices of a volume level (1 for flat textures); they follow each other in data.
	u32 depth = 1;
	u32 rowPitch = 0;
	u8* data = nullptr; //!< rowPitch x height x depth bytes plus a guard word
};

} // namespace video
} // namespace irr

#endif
