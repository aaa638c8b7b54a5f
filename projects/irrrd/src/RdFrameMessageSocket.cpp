#include "RdFrameMessageSocket.h"

#include "RdInputTranslator.h"
#include "RyLog.h"
#include "RyRuntimeFolder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace irr;

const char* const RD_FRAME_SOCKET_NAME = "ryno_frame";

namespace
{
// "-2147483648\n" is 12 bytes; anything much longer is not a frame number.
const size_t MaxMessageBytes = 32;
// A sender flooding the socket must not hold up the frame: the rest waits for the next turn.
const u32 MaxMessagesPerPoll = 256;

bool fillAddress(const std::string& path, sockaddr_un& address)
{
	std::memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	if (path.empty() || path.size() >= sizeof(address.sun_path))
		return false;
	std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
	return true;
}

// True when a process still receives on the socket file at the address.
bool isServed(const sockaddr_un& address)
{
	const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (probe < 0)
		return true;
	const bool served = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
		|| errno != ECONNREFUSED;
	::close(probe);
	return served;
}
} // namespace

bool rdParseFrameNumber(const char* text, size_t size, s32& frame)
{
	if (!text)
		return false;
	if (size > 0 && text[size - 1] == '\n')
		--size;
	size_t i = 0;
	const bool negative = size > 0 && text[0] == '-';
	if (negative)
		++i;
	if (i == size)
		return false;
	long long value = 0;
	for (; i < size; ++i)
	{
		const char c = text[i];
		if (c < '0' || c > '9')
			return false;
		value = value * 10 + (c - '0');
		if (value > 1LL + INT_MAX)
			return false;
	}
	if (negative)
		value = -value;
	if (value > INT_MAX || value < INT_MIN)
		return false;
	frame = s32(value);
	return true;
}

RdFrameMessageSocket::~RdFrameMessageSocket()
{
	close();
}

bool RdFrameMessageSocket::openDefault()
{
	const std::string folder = ryRuntimeFolder();
	if (folder.empty())
	{
		ryLog(RY_LOG_ERROR, "RdFrameMessageSocket::openDefault: no runtime folder, no outside frame messages");
		return false;
	}
	return open(folder + "/" + RD_FRAME_SOCKET_NAME);
}

bool RdFrameMessageSocket::open(const std::string& path)
{
	close();
	sockaddr_un address;
	if (!fillAddress(path, address))
	{
		ryLog(RY_LOG_ERROR, "RdFrameMessageSocket::open: path too long or empty: %s", path.c_str());
		return false;
	}
	m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (m_fd < 0)
	{
		ryLog(RY_LOG_ERROR, "RdFrameMessageSocket::open: %s", std::strerror(errno));
		return false;
	}
	if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
	{
		int error = errno;
		struct stat info;
		const bool socketFile = error == EADDRINUSE && lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
		const bool served = socketFile && isServed(address);
		bool bound = false;
		if (socketFile && !served && unlink(path.c_str()) == 0)
		{
			bound = bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
			error = errno;
		}
		if (!bound)
		{
			// Another engine that runs already (a demo playing beside the object viewer) keeps
			// the link: normal use, no fault. Anything else in the way is one.
			if (served)
				ryLog(RY_LOG_WARN, "RdFrameMessageSocket::open: %s is served by another engine, "
					"outside frame messages go there", path.c_str());
			else
				ryLog(RY_LOG_ERROR, "RdFrameMessageSocket::open: cannot bind %s: %s", path.c_str(),
					error != EADDRINUSE ? std::strerror(error) : socketFile ? "in use by another process" : "not a socket");
			::close(m_fd);
			m_fd = -1;
			return false;
		}
	}
	// The runtime folder is private already; the socket itself is this user's only as well.
	if (chmod(path.c_str(), 0600) != 0)
	{
		ryLog(RY_LOG_ERROR, "RdFrameMessageSocket::open: cannot restrict %s: %s", path.c_str(), std::strerror(errno));
		::close(m_fd);
		m_fd = -1;
		unlink(path.c_str());
		return false;
	}
	m_path = path;
	return true;
}

void RdFrameMessageSocket::close()
{
	if (m_fd < 0)
		return;
	::close(m_fd);
	m_fd = -1;
	unlink(m_path.c_str());
	m_path.clear();
}

u32 RdFrameMessageSocket::poll()
{
	u32 queued = 0;
	for (u32 taken = 0; m_fd >= 0 && taken < MaxMessagesPerPoll; ++taken)
	{
		char text[MaxMessageBytes + 1];
		// MSG_TRUNC answers the datagram's full length, so an oversized one is seen as such.
		const ssize_t length = recv(m_fd, text, sizeof(text), MSG_TRUNC);
		if (length < 0)
		{
			if (errno == EINTR)
				continue;
			if (errno != EAGAIN && errno != EWOULDBLOCK)
				ryLog(RY_LOG_ERROR, "RdFrameMessageSocket::poll: %s", std::strerror(errno));
			break;
		}
		if (size_t(length) > MaxMessageBytes)
		{
			ryLog(RY_LOG_WARN, "RdFrameMessageSocket::poll: dropped a message of %zd bytes", length);
			continue;
		}
		s32 frame = 0;
		if (!rdParseFrameNumber(text, size_t(length), frame))
		{
			ryLog(RY_LOG_WARN, "RdFrameMessageSocket::poll: dropped a message that is no frame number");
			continue;
		}
		// The frame travels as the platform's signed message value: negative frames widen with
		// their sign, and the receiver takes the low 32 bits.
		if (rdPostUserMessage(RD_USER_MESSAGE_FRAME, size_t(ptrdiff_t(frame))))
			++queued;
	}
	return queued;
}
