// What the caller of a texture lock sees: the locked level's size, row pitch and bytes.
#ifndef S_RD_TEXTURE_LOCK_INFO_H_INCLUDED
#define S_RD_TEXTURE_LOCK_INFO_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace video
{

struct SRdTextureLockInfo
{
	u32 width = 0;
	u32 height = 0;
	u32 rowPitch = 0;
	void* data = nullptr;
};

} // namespace video
} // namespace irr

#endif
