// Stands in for the engine library's logger while a core test runs and keeps every line, so
// tests can check the engine-layer messages.
#ifndef RY_TEST_CAPTURING_LOGGER_H_INCLUDED
#define RY_TEST_CAPTURING_LOGGER_H_INCLUDED

#include "RyLog.h"

#include <ILogger.h>
#include <string>
#include <vector>

// Installs itself as ryEngineLogger for its lifetime and keeps each logged message as one line;
// every level is kept, because getLogLevel always answers debug.
class CapturingLogger : public irr::ILogger
{
public:
	std::vector<std::string> Lines;

	// The logger installed before is saved, so the destructor can put it back and loggers nest,
	// each one restoring the one before it.
	CapturingLogger() : Saved(ryEngineLogger) { ryEngineLogger = this; }
	~CapturingLogger() override
	{
		// Restores the saved logger only if no later logger has replaced this one, so a logger
		// installed after it is not undone.
		if (ryEngineLogger == this)
			ryEngineLogger = Saved;
	}

	bool contains(const std::string& text) const
	{
		for (const std::string& l : Lines)
			if (l.find(text) != std::string::npos)
				return true;
		return false;
	}
	size_t count(const std::string& text) const
	{
		size_t n = 0;
		for (const std::string& l : Lines)
			n += l.find(text) != std::string::npos;
		return n;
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
	// Wide texts are kept only as the marker "(wide)", so contains and count never match their
	// content.
	void log(const wchar_t*, const wchar_t*, irr::ELOG_LEVEL) override { Lines.push_back("(wide)"); }
	void log(const wchar_t*, irr::ELOG_LEVEL) override { Lines.push_back("(wide)"); }

private:
	irr::ILogger* Saved;
};

#endif
