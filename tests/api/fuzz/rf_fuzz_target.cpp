// Fuzz target for the RF readers. RF_FUZZ_BINARY wraps the input in a valid "FORM" header so the
// fuzzer spends its time in the chunk reader; otherwise a text header keeps it in the text reader.
#include "RyRfDocument.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef RF_FUZZ_BINARY
	const size_t length = size + 12;
	char* buffer = static_cast<char*>(std::malloc(length + 1));
	const uint32_t formSize = static_cast<uint32_t>(size + 4);
	std::memcpy(buffer, "FORM", 4);
	buffer[4] = char(formSize >> 24);
	buffer[5] = char(formSize >> 16);
	buffer[6] = char(formSize >> 8);
	buffer[7] = char(formSize);
	std::memcpy(buffer + 8, "RYNF", 4);
#else
	const size_t length = size + 12;
	char* buffer = static_cast<char*>(std::malloc(length + 1));
	std::memcpy(buffer, "// fuzzing \n", 12);
#endif
	if (size)
		std::memcpy(buffer + 12, data, size);
	SRfDocument* document = RF_Parse(buffer, length);
	if (document)
	{
		// Walk what was read: every sampling routine on every entry.
		for (size_t i = 0; i < document->entryCount; ++i)
		{
			const SRfNode* entry = &document->entries[i];
			float out[3];
			RF_GetFloat3(entry, 3, out);
			RF_FP_Lerp(entry, 1.5f);
			RF_FP3_Slerp_HPB_To_XYZ(entry, 0.5f, out);
			RF_FindChild(entry, "Scene");
		}
		RF_Free(document);
	}
	return 0;
}
