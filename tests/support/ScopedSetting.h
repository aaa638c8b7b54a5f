// An environment variable set for a test's scope, then put back as it was.
#ifndef RYNO_TEST_SCOPED_SETTING_H_INCLUDED
#define RYNO_TEST_SCOPED_SETTING_H_INCLUDED

#include <cstdlib>
#include <string>

//! An environment variable set (null: removed) for the scope, then put back.
struct SScopedSetting
{
	std::string name;
	bool had;
	std::string old;
	SScopedSetting(const char* variable, const char* value) : name(variable)
	{
		const char* current = std::getenv(variable);
		had = current != nullptr;
		old = had ? current : "";
		if (value)
			setenv(variable, value, 1);
		else
			unsetenv(variable);
	}
	~SScopedSetting()
	{
		if (had)
			setenv(name.c_str(), old.c_str(), 1);
		else
			unsetenv(name.c_str());
	}
};

#endif
