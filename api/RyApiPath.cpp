#include "RyApiPath.h"

#include "RyFileSystem.h"

#include <cstring>

bool ryCopyFullPath(char (&buffer)[RY_API_PATH_SIZE], const char* file)
{
	buffer[0] = 0;
	if (!file || std::strlen(file) >= RY_API_PATH_SIZE - 1)
		return false;
	// The file layer cuts its answer to the same size, so a full buffer may be a cut path.
	const char* full = ryPathFull(file);
	const size_t length = full ? std::strlen(full) : 0;
	if (!full || length >= RY_API_PATH_SIZE - 1)
		return false;
	std::memcpy(buffer, full, length + 1);
	return true;
}
