// The engine layer's logger while a fuzz target runs: every line is formatted (so its
// arguments are read) and then dropped, keeping the fuzzer quiet and fast.
#ifndef FUZZ_LOGGER_H_INCLUDED
#define FUZZ_LOGGER_H_INCLUDED

#include "RyLog.h"

#include <ILogger.h>

class CFuzzLogger : public irr::ILogger
{
public:
	CFuzzLogger() { ryEngineLogger = this; }
	~CFuzzLogger() override
	{
		if (ryEngineLogger == this)
			ryEngineLogger = nullptr;
	}

	irr::ELOG_LEVEL getLogLevel() const override { return irr::ELL_DEBUG; }
	void setLogLevel(irr::ELOG_LEVEL) override {}
	void log(const irr::c8*, irr::ELOG_LEVEL) override {}
	void log(const irr::c8*, const irr::c8*, irr::ELOG_LEVEL) override {}
	void log(const irr::c8*, const wchar_t*, irr::ELOG_LEVEL) override {}
	void log(const wchar_t*, const wchar_t*, irr::ELOG_LEVEL) override {}
	void log(const wchar_t*, irr::ELOG_LEVEL) override {}
};

#endif
