// A video-driver extension that "compiles" by expanding #include lines through the include
// callback, the way the real compiler asks for them, and hands out a small well-formed SPIR-V
// module carrying a number for the expanded text. It counts compilations and remembers what it
// made and updated, so the GPU programming services can be tested without a GPU.
#ifndef FAKE_SHADER_DRIVER_EXT_H_INCLUDED
#define FAKE_SHADER_DRIVER_EXT_H_INCLUDED

#include "CRyNullVideoDriverExt.h"

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class FakeShaderDriverExt : public CRyNullVideoDriverExt
{
public:
	explicit FakeShaderDriverExt(irr::IrrlichtDevice* device) : CRyNullVideoDriverExt(device) {}

	std::set<irr::u32> features{ 3, 4, 5, 6 };
	int compiles = 0;
	std::vector<std::string> compiledEntries; //!< "V:entry" / "P:entry" per compilation
	std::map<irr::u32, std::string> texts;     //!< code number -> expanded source with macros
	struct Material
	{
		std::string vertex, pixel;
	};
	std::map<irr::s32, Material> materials;
	std::vector<irr::s32> updates;
	irr::s32 addAnswer = 0; //!< when not 0, addShaderMaterial answers it instead of a new type
	std::set<irr::s32> refuseUpdates;

	//! The expanded text a code blob was made from ("" when the fake did not make it).
	std::string textOf(const void* code, irr::u32 size) const
	{
		if (size < 4 * 11)
			return "";
		irr::u32 number;
		std::memcpy(&number, static_cast<const irr::u8*>(code) + 4 * 10, 4);
		auto it = texts.find(number);
		return it == texts.end() ? "" : it->second;
	}

	bool supportsFeature(irr::u32 feature) override { return features.count(feature) != 0; }
	bool compileVertexShader(const irr::c8* source, const irr::c8* entryPoint, irr::u32, const SRyEffectMacro* macros,
		IRyIncludeCallback* include, irr::video::SRdShaderBlob* code, irr::core::stringc* errorText) override
	{
		return compile("V", source, entryPoint, macros, include, code, errorText);
	}
	bool compilePixelShader(const irr::c8* source, const irr::c8* entryPoint, irr::u32, const SRyEffectMacro* macros,
		IRyIncludeCallback* include, irr::video::SRdShaderBlob* code, irr::core::stringc* errorText) override
	{
		return compile("P", source, entryPoint, macros, include, code, errorText);
	}
	irr::s32 addShaderMaterial(const void* vertexCode, irr::u32 vertexSize, const void* pixelCode, irr::u32 pixelSize,
		const void*, irr::u32, irr::scene::E_PRIMITIVE_TYPE, irr::scene::E_PRIMITIVE_TYPE, irr::u32,
		irr::video::IShaderConstantSetCallBack*, irr::s32, irr::s32) override
	{
		if (addAnswer)
			return addAnswer;
		const irr::s32 type = 24 + irr::s32(materials.size());
		materials[type] = { textOf(vertexCode, vertexSize), textOf(pixelCode, pixelSize) };
		return type;
	}
	bool updateShaderMaterial(irr::s32 type, const void* vertexCode, irr::u32 vertexSize, const void* pixelCode,
		irr::u32 pixelSize, const void*, irr::u32) override
	{
		if (refuseUpdates.count(type) || !materials.count(type))
			return false;
		materials[type] = { textOf(vertexCode, vertexSize), textOf(pixelCode, pixelSize) };
		updates.push_back(type);
		return true;
	}
	bool getPixelShaderConstantInfo(irr::s32, const irr::c8* name, irr::u32* index, irr::s32* size) override
	{
		if (std::strcmp(name, "colour"))
			return false;
		*index = 7;
		*size = 4;
		return true;
	}
	bool getPixelShaderTextureSlot(irr::s32, const irr::c8* name, irr::s32* slot) override
	{
		if (std::strcmp(name, "tex"))
			return false;
		*slot = 3;
		return true;
	}

private:
	bool compile(const char* stage, const char* source, const char* entryPoint, const SRyEffectMacro* macros,
		IRyIncludeCallback* include, irr::video::SRdShaderBlob* code, irr::core::stringc* errorText)
	{
		++compiles;
		compiledEntries.push_back(std::string(stage) + ":" + entryPoint);
		std::string text;
		if (!expand(source, include, text, errorText))
			return false;
		for (const SRyEffectMacro* m = macros; m && m->Name; ++m)
			text += std::string("#define ") + m->Name + " " + (m->Definition ? m->Definition : "(null)") + "\n";
		const irr::u32 number = irr::u32(texts.size() + 1);
		texts[number] = text;
		const irr::u32 words[] = { 0x07230203u, 0x00010000u, 0, 100, 0, (4u << 16) | 15u, 0, 1, 0x6e69616du,
			(2u << 16) | 3u, number, (1u << 16) | 56u };
		code->assign(words, sizeof(words));
		return true;
	}
	bool expand(const std::string& source, IRyIncludeCallback* include, std::string& text, irr::core::stringc* errorText)
	{
		std::istringstream lines(source);
		std::string line;
		while (std::getline(lines, line))
		{
			if (line.find("#error") == 0)
			{
				*errorText = "source(1): error: forced";
				return false;
			}
			if (line.find("#include \"") == 0)
			{
				const std::string name = line.substr(10, line.find('"', 10) - 10);
				const void* data = nullptr;
				irr::u32 size = 0;
				if (!include || !include->Open(name.c_str(), &data, &size))
				{
					*errorText = ("cannot open include " + name).c_str();
					return false;
				}
				const std::string inner(static_cast<const char*>(data), size);
				include->Close(data);
				if (!expand(inner, include, text, errorText))
					return false;
				continue;
			}
			text += line + "\n";
		}
		return true;
	}
};

#endif
