// GPU programming services that make no shaders and record what the engine hands them: the
// cache folder and flags, and each updateShaders call with its changed files; a step of the
// test's own may run inside each call.
#ifndef RY_TEST_RECORDING_SHADER_SERVICES_H_INCLUDED
#define RY_TEST_RECORDING_SHADER_SERVICES_H_INCLUDED

#include "IRyGPUProgrammingServices.h"

#include <functional>
#include <string>
#include <vector>

class CRecordingShaderServices : public IRyGPUProgrammingServices
{
public:
	void setShaderCache(const irr::io::path& f, irr::u32 fl) override
	{
		folder = f.c_str();
		flags = fl;
	}
	irr::s32 getShaderMaterial(const irr::io::path&, const irr::c8*, irr::u32, const irr::io::path&, const irr::c8*,
		irr::u32, irr::video::IShaderConstantSetCallBack*, irr::s32, irr::s32, const SRyEffectMacro*,
		const irr::core::array<irr::io::path>*, irr::core::stringc*) override
	{
		return -1;
	}
	bool updateShaders(const irr::core::array<irr::io::path>& changed, irr::core::array<irr::s32>& updated,
		const irr::core::array<irr::io::path>* folders, irr::core::stringc* errorText) override
	{
		std::vector<std::string> names;
		for (irr::u32 i = 0; i < changed.size(); ++i)
			names.push_back(changed[i].c_str());
		calls.push_back(names);
		if (duringUpdate)
			duringUpdate();
		updatedWasEmpty = updated.empty();
		includeFolders = folders;
		errorTextGiven = errorText != nullptr;
		return true;
	}
	bool getPixelShaderConstantInfo(irr::s32, const irr::c8*, irr::s32*, irr::s32*) override { return false; }
	bool getVertexShaderConstantInfo(irr::s32, const irr::c8*, irr::s32*, irr::s32*) override { return false; }
	bool getPixelShaderTextureSlot(irr::s32, const irr::c8*, irr::s32*) override { return false; }
	bool getVertexShaderTextureSlot(irr::s32, const irr::c8*, irr::s32*) override { return false; }
	bool printShaderConstants(irr::s32) override { return false; }

	std::string folder;
	irr::u32 flags = 0;
	//! The changed files of each updateShaders call, in the order given.
	std::vector<std::vector<std::string>> calls;
	//! Runs inside each updateShaders call: a reload that takes time, or a save landing in it.
	std::function<void()> duringUpdate;
	bool updatedWasEmpty = false;
	const irr::core::array<irr::io::path>* includeFolders = nullptr;
	bool errorTextGiven = true;
};

#endif
