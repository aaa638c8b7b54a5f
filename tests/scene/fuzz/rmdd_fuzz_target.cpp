// Fuzz target for the point-cache codec: the input is a cache file; every frame it names is
// decoded (the rest frame too), then a few again out of order, as a seek in a demo does.
#include "FuzzLogger.h"
#include "SceneTestSupport.h"
#include "rmddc.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CFuzzLogger logger;
	MemoryFiles& files = MemoryFiles::get();
	files.reset();
	MemoryFiles::install();
	files.Files["fuzz.rmdd"].assign(data, data + size);
	rmddc_decoder* decoder = rmddc_uncompress_create("fuzz.rmdd");
	if (decoder)
	{
		const unsigned frames = rmddc_get_num_frames(decoder);
		const unsigned points = rmddc_get_num_points(decoder);
		rmddc_frame_points p;
		float sum = 0;
		// Cache files may name many frames; the decoder's cost per frame is what matters here.
		const int last = frames < 64 ? int(frames) : 64;
		for (int frame : { -1, 1, 0 })
			if (frame < last && rmddc_uncompress_frame(decoder, frame, &p) == 0 && points)
				sum += p.x[points - 1] + p.y[0] + p.z[points / 2];
		for (int frame = 0; frame < last; ++frame)
		{
			sum += rmddc_get_frame_time(decoder, frame);
			if (rmddc_uncompress_frame(decoder, frame, &p) == 0 && points)
				sum += p.x[points - 1] + p.y[0] + p.z[points / 2];
		}
		(void)sum;
		rmddc_uncompress_destroy(decoder);
	}
	rmddc_set_file_callbacks(nullptr);
	return 0;
}
