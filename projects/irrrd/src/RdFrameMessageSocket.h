// The outside program's frame messages: a Unix datagram socket in the user's runtime folder.
// Each datagram holds one frame number in decimal; it reaches the engine as the same user
// event the outside message always was (first value RD_USER_MESSAGE_FRAME, second the frame).
#ifndef RD_FRAME_MESSAGE_SOCKET_H_INCLUDED
#define RD_FRAME_MESSAGE_SOCKET_H_INCLUDED

#include <irrTypes.h>

#include <cstddef>
#include <string>

//! The socket's file name in the runtime folder.
extern const char* const RD_FRAME_SOCKET_NAME;

//! The frame number of a datagram: decimal digits with an optional leading '-' and at most one
//! trailing newline, within the signed 32-bit range. False for anything else.
bool rdParseFrameNumber(const char* text, size_t size, irr::s32& frame);

class RdFrameMessageSocket
{
public:
	RdFrameMessageSocket() = default;
	~RdFrameMessageSocket();
	RdFrameMessageSocket(const RdFrameMessageSocket&) = delete;
	RdFrameMessageSocket& operator=(const RdFrameMessageSocket&) = delete;

	//! Binds the socket at the path, only readable and writable by this user. A socket file
	//! left behind by a process that ended is replaced; one that is still served, or a file
	//! that is no socket, is left alone. False (and one log line) when not bound: a warning when
	//! another engine serves the socket (its frame messages stay with it), an error otherwise.
	bool open(const std::string& path);
	//! Binds at RD_FRAME_SOCKET_NAME in the runtime folder.
	bool openDefault();
	//! Closes the socket and removes its file.
	void close();
	bool isOpen() const { return m_fd >= 0; }
	const std::string& getPath() const { return m_path; }

	//! Takes the waiting datagrams without blocking and queues each valid frame number as an
	//! outside message for the message pump; invalid ones are dropped with a log line. Called
	//! on the main thread once per turn of the message loop. Answers the count queued.
	irr::u32 poll();

private:
	bool bindAt(const std::string& path);

	int m_fd = -1;
	std::string m_path;
};

#endif
