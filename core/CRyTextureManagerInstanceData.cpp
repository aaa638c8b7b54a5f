// Instance-data textures: three point caches (positions, rotations, scales) of an object's
// instances, and the ".info" file with their timing, baked into one float texture.
#include "CRyTextureManager.h"

#include "RyFloatToHalf.h"
#include "RyLog.h"
#include "RySceneServices.h"

#include <IFileSystem.h>
#include <IImage.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
// Marks an instance whose position, rotation and scale all fall under their thresholds in the
// current frame; the next frame where it is present replaces this with that frame's time.
const f32 Absent = -1000000.f;
const size_t MaxInfoLineLength = 1023;
// The info file holds seven short lines; more than this is not one.
const long MaxInfoFileSize = 1 << 16;

// The file system the codec's file functions open through, set only while a texture is made
// so nothing keeps a device's file system past its life.
io::IFileSystem* CodecFileSystem = 0;

// The mode argument is ignored because files open read-only through the file system. With no file
// system set, open fails with null.
void* codecOpen(const char* name, const char*)
{
	return CodecFileSystem ? CodecFileSystem->createAndOpenFile(name) : 0;
}

int codecClose(void* handle)
{
	// Releases the file opened by codecOpen. Closing always reports success.
	static_cast<io::IReadFile*>(handle)->drop();
	return 0;
}

// Returns 0 on success and 1 otherwise. The target must stay within [0, size]. For example, with a
// 100-byte file, SEEK_END with offset -10 goes to 90, while offset +1 fails.
int codecSeek(void* handle, long offset, int whence)
{
	io::IReadFile* file = static_cast<io::IReadFile*>(handle);
	long target;
	switch (whence)
	{
	case SEEK_SET:
		target = offset;
		break;
	case SEEK_CUR:
		target = file->getPos() + offset;
		break;
	case SEEK_END:
		target = file->getSize() + offset;
		break;
	default:
		std::printf("rfile_irr_fseek: unsupported whence\n");
		return 1;
	}
	if (target < 0 || target > file->getSize())
		return 1;
	return file->seek(target) ? 0 : 1;
}

// Returns the number of bytes read, or 0 on overflow, error or end of file. One call reads at most
// 0x7fffffff bytes.
size_t codecRead(void* buffer, size_t size, size_t count, void* handle)
{
	const size_t bytes = size * count;
	// Catches a wrapped size * count: if size * count wraps past the size_t maximum, dividing back
	// by size no longer gives count.
	if (size != 0 && bytes / size != count)
		return 0;
	io::IReadFile* file = static_cast<io::IReadFile*>(handle);
	const s32 read = file->read(buffer, u32(bytes > 0x7fffffff ? 0x7fffffff : bytes));
	return read > 0 ? size_t(read) : 0;
}

long codecTell(void* handle)
{
	return static_cast<io::IReadFile*>(handle)->getPos();
}

// Installed into the point-cache decoder before its caches open, so it reads the .rmdd files
// through the device's file system. The fifth slot stays null.
const SRyCodecFileCallbacks CodecCallbacks = { codecOpen, codecClose, codecSeek, codecRead, 0, codecTell };

struct SInfo
{
	s32 Version = 0;
	s32 StartFrame = 0;
	f32 FramesPerSecond = 30.f;
	f32 Thresholds[3] = { 1.f, 1.f, 1.f };
	s32 FrameStep = 1;
};

// Lines end at the first CR or LF, and every CR and LF right after is skipped, so only the
// first line can be empty. A line longer than the limit keeps its first 1023 characters.
std::vector<std::string> splitInfoLines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t pos = 0;
	// At most seven lines are kept. Because blank lines after the first collapse, a blank line in
	// the middle moves every later field up one index.
	while (pos < text.size() && lines.size() < 7)
	{
		size_t end = text.find_first_of("\r\n", pos);
		if (end == std::string::npos)
			end = text.size();
		lines.push_back(text.substr(pos, std::min(end - pos, MaxInfoLineLength)));
		pos = end;
		while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'))
			++pos;
	}
	return lines;
}

bool readInfo(io::IFileSystem* fileSystem, const io::path& path, SInfo& info)
{
	io::IReadFile* file = fileSystem->createAndOpenFile(path);
	if (!file)
		return false;
	// Reads at most 64 KiB. The buffer then shrinks to the bytes actually read, so a short read
	// leaves no trailing NULs to parse.
	const long size = std::min(file->getSize(), MaxInfoFileSize);
	std::string text(size_t(size > 0 ? size : 0), '\0');
	const s32 read = size > 0 ? file->read(&text[0], u32(size)) : 0;
	file->drop();
	text.resize(size_t(read > 0 ? read : 0));

	const std::vector<std::string> lines = splitInfoLines(text);
	// A missing line reads as an empty string, so an empty file still parses as version 0.
	auto line = [&](size_t i) { return i < lines.size() ? lines[i].c_str() : ""; };
	info.Version = std::atoi(line(0));
	if (lines.size() > 1)
		info.StartFrame = std::atoi(line(1));
	if (lines.size() > 3)
		info.FramesPerSecond = f32(std::atof(line(3)));
	if (lines.size() > 5)
		std::sscanf(line(5), "%f %f %f", &info.Thresholds[0], &info.Thresholds[1], &info.Thresholds[2]);
	if (lines.size() > 6)
		info.FrameStep = std::atoi(line(6));
	return true;
}

// M = (Rz * Rx * Ry) with row j scaled by scale j: first scale, then rotate a row vector.
// h turns about Y, p about X, b about Z; sines and cosines in double, the rest in float.
void scaleRotation(f32 h, f32 p, f32 b, const f32 scale[3], f32 m[3][3])
{
	const f32 sh = f32(std::sin(double(h))), ch = f32(std::cos(double(h)));
	const f32 sp = f32(std::sin(double(p))), cp = f32(std::cos(double(p)));
	const f32 sb = f32(std::sin(double(b))), cb = f32(std::cos(double(b)));
	const f32 rz[3][3] = { { cb, sb, 0.f }, { -sb, cb, 0.f }, { 0.f, 0.f, 1.f } };
	const f32 rx[3][3] = { { 1.f, 0.f, 0.f }, { 0.f, cp, sp }, { 0.f, -sp, cp } };
	const f32 ry[3][3] = { { ch, 0.f, -sh }, { 0.f, 1.f, 0.f }, { sh, 0.f, ch } };
	f32 zx[3][3];
	for (u32 r = 0; r < 3; ++r)
		for (u32 c = 0; c < 3; ++c)
		{
			f32 sum = 0.f;
			for (u32 k = 0; k < 3; ++k)
				sum += rz[r][k] * rx[k][c];
			zx[r][c] = sum;
		}
	for (u32 r = 0; r < 3; ++r)
		for (u32 c = 0; c < 3; ++c)
		{
			f32 sum = 0.f;
			for (u32 k = 0; k < 3; ++k)
				sum += zx[r][k] * ry[k][c];
			// Scales row r by scale[r]. For example, with h = p = b = 0 the product is the
			// identity, so m becomes diag(scale[0], scale[1], scale[2]).
			m[r][c] = sum * scale[r];
		}
}

// t counts texels in row-major order across the whole image. With width 8, t = 13 lands in row 1,
// column 5. Texels take 16 bytes as four floats or 8 bytes as four halves.
void writeTexel(u8* image, u32 pitch, u32 width, u64 t, bool float32, f32 x, f32 y, f32 z, f32 w)
{
	u8* row = image + size_t(t / width) * pitch;
	const u32 column = u32(t % width);
	if (float32)
	{
		const f32 v[4] = { x, y, z, w };
		std::memcpy(row + size_t(column) * 16, v, 16);
	}
	else
	{
		const u16 v[4] = { ryFloatToHalf(x), ryFloatToHalf(y), ryFloatToHalf(z), ryFloatToHalf(w) };
		std::memcpy(row + size_t(column) * 8, v, 8);
	}
}

// The three caches, closed with the object on every path; the file-system slot is cleared too.
struct SCaches
{
	const SRySceneServices* Services;
	// Decoders that fail to open stay null, so the destructor closes only the ones that opened.
	void* Cache[3] = { 0, 0, 0 };

	explicit SCaches(const SRySceneServices* services) : Services(services) {}
	~SCaches()
	{
		for (void* cache : Cache)
			if (cache)
				Services->closePointCache(cache);
		CodecFileSystem = 0;
	}
};
} // namespace

IImage* CRyTextureManager::createInstanceDataImage(const io::path& name, bool float32, u32 width,
	SRyInstanceDataInfo& result) const
{
	io::IFileSystem* fileSystem = Device->getFileSystem();
	SInfo info;
	const io::path infoPath = name + ".info";
	// A missing or newer info file only warns. The SInfo defaults, or whatever fields parsed,
	// carry on.
	if (!readInfo(fileSystem, infoPath, info))
		ryEngineLog(RY_LOG_WARN, "CRyTextureManager::createInstanceDataTexture: failed to read info file %s",
			infoPath.c_str());
	else if (info.Version != 0)
		ryEngineLog(RY_LOG_WARN, "CRyTextureManager::createInstanceDataTexture: unsupported info file version %d\n",
			info.Version);
	// A rate of zero or less would divide every time by zero here and in the node extension.
	if (!(info.FramesPerSecond > 0.f) || !std::isfinite(info.FramesPerSecond))
	{
		ryEngineLog(RY_LOG_WARN, "CRyTextureManager::createInstanceDataTexture: frames per second %g in %s, 30 taken",
			info.FramesPerSecond, infoPath.c_str());
		info.FramesPerSecond = 30.f;
	}
	// A zero step would give every frame time 0. Other values, negative ones included, pass
	// unchanged.
	if (info.FrameStep == 0)
	{
		ryEngineLog(RY_LOG_WARN, "CRyTextureManager::createInstanceDataTexture: frame step 0 in %s, 1 taken",
			infoPath.c_str());
		info.FrameStep = 1;
	}
	// Each instance-frame entry takes four texels, so a narrower image cannot hold even one.
	if (width < 4)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::createInstanceDataTexture: width %u holds no instance", width);
		return 0;
	}

	const SRySceneServices* services = ryGetSceneServices();
	if (!services || !services->openPointCache)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::createInstanceDataTexture: no point-cache decoder installed");
		return 0;
	}
	// Built before CodecFileSystem is set, so that every return below, failures included, closes
	// the caches and clears the file-system slot.
	SCaches caches(services);
	CodecFileSystem = fileSystem;
	services->setPointCacheFileCallbacks(&CodecCallbacks);
	static const char* const channels[3] = { "pos", "rot", "scale" };
	for (u32 c = 0; c < 3; ++c)
	{
		// For example, name "trees" opens trees_pos.rmdd, trees_rot.rmdd and trees_scale.rmdd in
		// that order.
		const io::path path = name + "_" + channels[c] + ".rmdd";
		caches.Cache[c] = services->openPointCache(path.c_str());
		if (!caches.Cache[c])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::createInstanceDataTexture: rmddc_uncompress_create failed filename=%s",
				path.c_str());
			return 0;
		}
	}
	// The position cache sets both counts, and the rotation and scale caches must match it
	// exactly.
	const u32 instances = services->getPointCount(caches.Cache[0]);
	const u32 frames = services->getFrameCount(caches.Cache[0]);
	for (u32 c = 1; c < 3; ++c)
		if (services->getPointCount(caches.Cache[c]) != instances || services->getFrameCount(caches.Cache[c]) != frames)
		{
			ryEngineLog(RY_LOG_ERROR,
				"CRyTextureManager::createInstanceDataTexture: %s_%s.rmdd has %u points and %u frames, the positions %u and %u",
				name.c_str(), channels[c], services->getPointCount(caches.Cache[c]),
				services->getFrameCount(caches.Cache[c]), instances, frames);
			return 0;
		}

	const u32 perRow = width / 4;
	const u64 entries = u64(instances) * frames;
	// Rows needed at perRow entries per row. For example, width 16 gives perRow 4, and 10
	// instances over 3 frames gives 30 entries and height 8.
	const u64 height = (entries + perRow - 1) / perRow;
	IImage* image = 0;
	// With no entries, a height beyond u32, or more than 0x7fffffff bytes, no image is made and
	// the error below is logged.
	if (entries > 0 && height <= 0xffffffffull && u64(width) * height * (float32 ? 16 : 8) <= 0x7fffffffull)
		image = Driver->createImage(float32 ? ECF_A32B32G32R32F : ECF_A16B16G16R16F,
			core::dimension2du(width, u32(height)));
	u8* base = image ? static_cast<u8*>(image->lock()) : 0;
	if (!base)
	{
		if (image)
			image->drop();
		ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::createInstanceDataTexture: no image of %u x %llu for %u instances and %u frames",
			width, (unsigned long long)height, instances, frames);
		return 0;
	}
	const u32 pitch = image->getPitch();
	// Texels that no entry fills stay zero.
	std::memset(base, 0, size_t(pitch) * u32(height));

	// File thresholds are in thousandths, so the default of 1 means an absolute value under 0.001.
	const f32 thresholdPos = info.Thresholds[0] * 0.001f;
	const f32 thresholdRot = info.Thresholds[1] * 0.001f;
	const f32 thresholdScale = info.Thresholds[2] * 0.001f;
	// Starts at 0 rather than Absent, so an instance present from the first frame reports time 0.
	std::vector<f32> appearance(instances, 0.f);
	for (u32 f = 0; f < frames; ++f)
	{
		SRyPointCacheFrame decoded[3];
		for (u32 c = 0; c < 3; ++c)
			if (services->decodePointCacheFrame(caches.Cache[c], s32(f), &decoded[c]) != 0)
			{
				ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::createInstanceDataTexture: rmddc_uncompress_frame failed frame=%d trans=%d",
					(int)f, (int)c);
				image->drop();
				return 0;
			}
		// For example, frame 3 with step 2 at 30 frames per second gives 0.2 seconds.
		const f32 time = f32(u32(f) * u32(info.FrameStep)) / info.FramesPerSecond;
		for (u32 i = 0; i < instances; ++i)
		{
			const f32 pos[3] = { decoded[0].X[i], decoded[0].Y[i], decoded[0].Z[i] };
			const f32 rot[3] = { decoded[1].X[i], decoded[1].Y[i], decoded[1].Z[i] };
			const f32 scale[3] = { decoded[2].X[i], decoded[2].Y[i], decoded[2].Z[i] };
			f32 m[3][3];
			scaleRotation(rot[0], rot[1], rot[2], scale, m);
			// An instance counts as absent only if all nine components are under their thresholds.
			bool absent = true;
			for (u32 k = 0; k < 3; ++k)
				absent = absent && std::fabs(pos[k]) < thresholdPos && std::fabs(rot[k]) < thresholdRot &&
					std::fabs(scale[k]) < thresholdScale;
			// While an instance stays present, its recorded appearance time holds. Only a return
			// after absence stamps a new one.
			if (absent)
				appearance[i] = Absent;
			else if (appearance[i] == Absent)
				appearance[i] = time;
			// Entries are ordered frame-major. Texel t holds the position with the appearance time
			// in w, and t+1 to t+3 hold the matrix rows with w set to 0. For example, with 10
			// instances, frame 2, instance 3 starts at t = 92.
			const u64 t = 4 * (u64(f) * instances + i);
			writeTexel(base, pitch, width, t, float32, pos[0], pos[1], pos[2], appearance[i]);
			for (u32 r = 0; r < 3; ++r)
				writeTexel(base, pitch, width, t + 1 + r, float32, m[r][0], m[r][1], m[r][2], 0.f);
		}
	}

	// The counts are written only when an image is returned.
	result.InstanceCount = instances;
	result.FrameCount = frames;
	result.FramesPerSecond = info.FramesPerSecond;
	result.StartFrame = info.StartFrame;
	result.FrameStep = info.FrameStep;
	return image;
}

ITexture* CRyTextureManager::createInstanceDataTexture(const io::path& name, u32& instanceCount, u32& frameCount,
	f32& framesPerSecond, s32& startFrame, s32& frameStep, bool float32, u32 width)
{
	// An existing texture with this name is never replaced, and nothing is decoded.
	if (Driver->findTexture(name))
	{
		ryEngineLog(RY_LOG_ERROR, "ERROR: Instance data texture '%s' already exist", name.c_str());
		return 0;
	}
	SRyInstanceDataInfo info;
	IImage* image = createInstanceDataImage(name, float32, width, info);
	if (!image)
		return 0;
	ITexture* texture = addTextureWithoutMipMaps(name, image);
	// Dropped because the image was only needed to create the texture.
	image->drop();
	instanceCount = info.InstanceCount;
	frameCount = info.FrameCount;
	framesPerSecond = info.FramesPerSecond;
	startFrame = info.StartFrame;
	frameStep = info.FrameStep;
	return texture;
}
