// Compiled shader code as the driver's compile operations hand it out and the shader cache
// keeps it: the bytes and their count, owned by the blob.
#ifndef S_RD_SHADER_BLOB_H_INCLUDED
#define S_RD_SHADER_BLOB_H_INCLUDED

#include <irrTypes.h>

#include <cstdlib>
#include <cstring>

namespace irr
{
namespace video
{

struct SRdShaderBlob
{
	SRdShaderBlob() = default;
	SRdShaderBlob(const void* code, u32 size) { assign(code, size); }
	SRdShaderBlob(const SRdShaderBlob& other) { assign(other.Code, other.Size); }
	SRdShaderBlob& operator=(const SRdShaderBlob& other)
	{
		if (this != &other)
			assign(other.Code, other.Size);
		return *this;
	}
	~SRdShaderBlob() { clear(); }

	//! Replaces the bytes with a copy; size 0 (or no code) leaves the blob empty.
	void assign(const void* code, u32 size)
	{
		clear();
		if (!code || size == 0)
			return;
		Code = static_cast<u8*>(std::malloc(size));
		if (!Code)
			return;
		std::memcpy(Code, code, size);
		Size = size;
	}
	void clear()
	{
		std::free(Code);
		Code = nullptr;
		Size = 0;
	}
	const u8* getCode() const { return Code; }
	u32 getSize() const { return Size; }
	bool empty() const { return Size == 0; }

private:
	u8* Code = nullptr; //!< null when empty
	u32 Size = 0;
};

} // namespace video
} // namespace irr

#endif
