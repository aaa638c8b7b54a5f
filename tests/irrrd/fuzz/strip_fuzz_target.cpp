// Fuzz target for the shader source strip: any text goes in; what comes out must keep the
// input's length and its line breaks where they were, so compiler line numbers still match.
#include "RdShaderSourceStrip.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string source(reinterpret_cast<const char*>(data), size);
	const std::string stripped = irr::video::rdStripEffectSyntax(source);
	if (stripped.size() != source.size())
		std::abort();
	for (size_t i = 0; i < source.size(); ++i)
		if ((source[i] == '\n') != (stripped[i] == '\n'))
			std::abort();
	return 0;
}
