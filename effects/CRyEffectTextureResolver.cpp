/*
 * Finds the texture for a sampler. A semantic names a procedural texture; otherwise the image url
 * is located as a file and loaded by sampler type.
 */
#include "CRyEffectTextureResolver.h"

#include "IRyTextureManager.h"

#include <IFileSystem.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

CRyEffectTextureResolver::CRyEffectTextureResolver(IrrlichtDevice* device, IRyTextureManager* textures)
	: Device(device), Textures(textures)
{
}

// failed is set only when a named file is missing or cannot be loaded. With no semantic and no
// url, the answer is null with failed false.
video::ITexture* CRyEffectTextureResolver::resolveTexture(u32 type, const c8* semantic, const c8* imageUrl,
	const io::path& effectFolder, const core::array<io::path>& textureFolders, bool* failed)
{
	*failed = false;
	if (semantic && semantic[0])
		return Textures->getProceduralTexture(semantic);
	if (!imageUrl || !imageUrl[0])
		return nullptr;

	static const c8 scheme[] = "file://";
	const c8* name = strstr(imageUrl, scheme);
	name = name ? name + sizeof(scheme) - 1 : imageUrl;
	if (!name[0])
		return nullptr;

	io::IFileSystem* files = Device->getFileSystem();
	io::path file = name;
	// Tries the name as given, then under the effect folder, then under each texture folder in
	// order. The first existing file wins; if none exists, failed is set.
	if (!files->existFile(file))
	{
		bool found = false;
		file = effectFolder + "/" + name;
		found = files->existFile(file);
		for (u32 i = 0; !found && i < textureFolders.size(); ++i)
		{
			file = textureFolders[i] + "/" + name;
			found = files->existFile(file);
		}
		if (!found)
		{
			*failed = true;
			return nullptr;
		}
	}

	switch (type)
	{
	case 8: // sampler1D
	case 9: // sampler2D
	case 10: // sampler3D
	case 12: // samplerCube
	{
		video::ITexture* texture = Textures->getTextureByType(file, s32(type));
		if (!texture)
			*failed = true;
		return texture;
	}
	default: // samplerRect and samplerDepth are never read from files
		return nullptr;
	}
}
