// Decoder of compressed point caches (".rmdd"): per-frame point positions, coded as integers
// against a prediction from the frames before. A small C-style library; one decoder per file.
#ifndef RMDDC_H_INCLUDED
#define RMDDC_H_INCLUDED

#include <cstddef>

//! File functions the codec opens, reads and closes its files with. The codec only seeks from
//! the start and reads one-byte elements; the fifth and sixth entries are kept for the clients
//! (they give null and a position query) and are never called.
struct rmddc_file_callbacks
{
	void* (*open)(const char* name, const char* mode);
	int (*close)(void* handle);
	//! 0 on success.
	int (*seek)(void* handle, long offset, int whence);
	//! Number of elements read.
	size_t (*read)(void* buffer, size_t elementSize, size_t elementCount, void* handle);
	void (*reserved)(void);
	long (*tell)(void* handle);
};

struct rmddc_decoder;

//! The decoded positions of one frame, N values per axis. They point into the decoder and stay
//! valid until its next decode or its destruction.
struct rmddc_frame_points
{
	const float* x;
	const float* y;
	const float* z;
};

//! Installs the file functions for every later create (null: the C library's stdio). Process-wide,
//! main thread only; the same functions must stay in force while a decoder lives.
void rmddc_set_file_callbacks(const rmddc_file_callbacks* callbacks);

//! Opens the file and reads its header and tables; null when it cannot be opened or is malformed.
rmddc_decoder* rmddc_uncompress_create(const char* fileName);

//! Decodes frame -1 (the rest frame) .. F-1 into points; 0, or -1 for a frame out of range
//! (nothing changes) or a file that does not decode.
int rmddc_uncompress_frame(rmddc_decoder* decoder, int frame, rmddc_frame_points* points);

//! Frees the decoder and closes its file; 0.
int rmddc_uncompress_destroy(rmddc_decoder* decoder);

//! Time of frame 0 .. F-1; 0.0 for any other frame.
float rmddc_get_frame_time(const rmddc_decoder* decoder, int frame);
unsigned int rmddc_get_num_frames(const rmddc_decoder* decoder);
unsigned int rmddc_get_num_points(const rmddc_decoder* decoder);

#endif
