#include "RyFloatToHalf.h"

#include <cstring>

irr::u16 ryFloatToHalf(irr::f32 value)
{
	irr::u32 bits;
	std::memcpy(&bits, &value, sizeof(bits));
	const irr::u32 sign = (bits >> 16) & 0x8000;
	const irr::u32 exponent = (bits >> 23) & 0xff;
	const irr::u32 mantissa = bits & 0x7fffff;

	if (exponent == 255)
	{
		irr::u32 top = mantissa >> 13;
		// A NaN whose payload lies only in the dropped bits would read as infinity.
		if (mantissa != 0 && top == 0)
			top = 0x200;
		return irr::u16(sign | 0x7c00 | top);
	}
	if (exponent < 102)
		return irr::u16(sign);
	if (exponent > 142)
		return irr::u16(sign | 0x7c00);
	if (exponent >= 113)
		return irr::u16(sign | ((exponent - 112) << 10) | (mantissa >> 13));
	// A half subnormal counts units of 2^-24: the implicit one shifted in, the rest dropped.
	return irr::u16(sign | (((mantissa + 0x800000) >> (113 - exponent)) >> 13));
}
