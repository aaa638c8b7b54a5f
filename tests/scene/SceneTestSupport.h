// Test support for the scene readers: in-memory files behind the point-cache codec's file
// functions (with open/close counts and a log of seeks), and a logger that keeps its lines.
#ifndef SCENE_TEST_SUPPORT_H_INCLUDED
#define SCENE_TEST_SUPPORT_H_INCLUDED

#include "RyLog.h"
#include "rmddc.h"

#include <ILogger.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

//! Files the codec opens by name from memory. Reads never go past a file's bytes, so any read
//! outside the data in the tests is the decoder's own (and AddressSanitizer sees it).
class MemoryFiles
{
public:
	struct SHandle
	{
		const std::vector<uint8_t>* Data;
		size_t Pos;
	};

	std::map<std::string, std::vector<uint8_t>> Files;
	int Opens = 0;
	int Closes = 0;
	//! Absolute positions of every seek, in order.
	std::vector<long> Seeks;

	static MemoryFiles& get()
	{
		static MemoryFiles files;
		return files;
	}

	void reset()
	{
		Files.clear();
		Opens = Closes = 0;
		Seeks.clear();
	}

	static void install()
	{
		static const rmddc_file_callbacks callbacks = { open, close, seek, read, nullptr, tell };
		rmddc_set_file_callbacks(&callbacks);
	}

private:
	static void* open(const char* name, const char* mode)
	{
		auto it = get().Files.find(name);
		if (it == get().Files.end() || std::strcmp(mode, "rb") != 0)
			return nullptr;
		++get().Opens;
		return new SHandle{ &it->second, 0 };
	}
	static int close(void* handle)
	{
		++get().Closes;
		delete static_cast<SHandle*>(handle);
		return 0;
	}
	static int seek(void* handle, long offset, int whence)
	{
		SHandle* h = static_cast<SHandle*>(handle);
		long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? long(h->Pos) : long(h->Data->size());
		const long pos = base + offset;
		if (pos < 0 || pos > long(h->Data->size()))
			return 1;
		h->Pos = size_t(pos);
		get().Seeks.push_back(pos);
		return 0;
	}
	static size_t read(void* buffer, size_t size, size_t count, void* handle)
	{
		SHandle* h = static_cast<SHandle*>(handle);
		if (size == 0)
			return 0;
		const size_t available = (h->Data->size() - h->Pos) / size;
		const size_t n = count < available ? count : available;
		if (n)
			std::memcpy(buffer, h->Data->data() + h->Pos, n * size);
		h->Pos += n * size;
		return n;
	}
	static long tell(void* handle) { return long(static_cast<SHandle*>(handle)->Pos); }
};

//! Stands in for the engine library's logger while a test runs; keeps every line.
class CapturingLogger : public irr::ILogger
{
public:
	std::vector<std::string> Lines;

	CapturingLogger() { ryEngineLogger = this; }
	~CapturingLogger() { if (ryEngineLogger == this) ryEngineLogger = nullptr; }

	bool contains(const std::string& text) const
	{
		for (const std::string& l : Lines)
			if (l.find(text) != std::string::npos)
				return true;
		return false;
	}
	std::string all() const
	{
		std::string s;
		for (const std::string& l : Lines)
			s += l + "\n";
		return s;
	}

	irr::ELOG_LEVEL getLogLevel() const override { return irr::ELL_DEBUG; }
	void setLogLevel(irr::ELOG_LEVEL) override {}
	void log(const irr::c8* text, irr::ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const irr::c8* text, const irr::c8* hint, irr::ELOG_LEVEL) override
	{
		Lines.push_back(std::string(text) + ": " + hint);
	}
	void log(const irr::c8* text, const wchar_t*, irr::ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const wchar_t*, const wchar_t*, irr::ELOG_LEVEL) override { Lines.push_back("(wide)"); }
	void log(const wchar_t*, irr::ELOG_LEVEL) override { Lines.push_back("(wide)"); }
};

#endif
