// Test-only writers of small pictures: Radiance RGBE headers and pixels, and 16-bit greyscale
// PNG files (lodepng's encoder, samples given as native values).
#ifndef IMAGE_FIXTURE_WRITER_H_INCLUDED
#define IMAGE_FIXTURE_WRITER_H_INCLUDED

#include <lodepng.h>

#include <cstdint>
#include <string>
#include <vector>

//! "#?RADIANCE", a format line, the empty line and "-Y height +X width".
inline std::string hdrHeader(unsigned height, unsigned width)
{
	return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
		std::to_string(width) + "\n";
}

//! One flat pixel (or a run marker when red, green and blue are 1).
inline std::string rgbe(uint8_t r, uint8_t g, uint8_t b, uint8_t e)
{
	return std::string({ char(r), char(g), char(b), char(e) });
}

//! A new-form (run-length) scanline of the given pixels: each component in literal packets of
//! up to 128 values, or in runs of up to 127 where a value repeats.
inline std::string rgbeRleScanline(const std::vector<uint8_t>& pixels)
{
	const size_t width = pixels.size() / 4;
	std::string out({ 2, 2, char(width >> 8), char(width & 0xFF) });
	for (size_t c = 0; c < 4; ++c)
	{
		size_t x = 0;
		while (x < width)
		{
			size_t run = 1;
			while (x + run < width && run < 127 && pixels[(x + run) * 4 + c] == pixels[x * 4 + c])
				++run;
			if (run > 2)
			{
				out += char(128 + run);
				out += char(pixels[x * 4 + c]);
				x += run;
				continue;
			}
			size_t literal = 0;
			while (x + literal < width && literal < 128)
			{
				const size_t i = x + literal;
				if (i + 2 < width && pixels[i * 4 + c] == pixels[(i + 1) * 4 + c] &&
					pixels[i * 4 + c] == pixels[(i + 2) * 4 + c])
					break;
				++literal;
			}
			out += char(literal);
			for (size_t k = 0; k < literal; ++k)
				out += char(pixels[(x + k) * 4 + c]);
			x += literal;
		}
	}
	return out;
}

//! A 16-bit greyscale PNG of width x height samples (row after row).
inline std::string encodePng16Grey(unsigned width, unsigned height, const std::vector<uint16_t>& samples)
{
	std::vector<unsigned char> raw;
	for (uint16_t s : samples)
	{
		raw.push_back(static_cast<unsigned char>(s >> 8));
		raw.push_back(static_cast<unsigned char>(s & 0xFF));
	}
	// Without auto-conversion the encoder would pick a smaller type for simple pictures.
	lodepng::State state;
	state.encoder.auto_convert = 0;
	state.info_raw.colortype = LCT_GREY;
	state.info_raw.bitdepth = 16;
	state.info_png.color.colortype = LCT_GREY;
	state.info_png.color.bitdepth = 16;
	std::vector<unsigned char> png;
	if (lodepng::encode(png, raw, width, height, state) != 0)
		return std::string();
	return std::string(png.begin(), png.end());
}

#endif
