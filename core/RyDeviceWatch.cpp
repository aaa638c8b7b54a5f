#include "RyDeviceWatch.h"

#include <IFileArchive.h>
#include <IFileSystem.h>

#include <utility>
#include <vector>

namespace
{
// The file system drops its archive loaders in its destructor; a loader that loads nothing is
// the one object the library lets us hang on it. It never answers for any archive.
class CRyFileSystemGuard : public irr::io::IArchiveLoader
{
public:
	explicit CRyFileSystemGuard(irr::io::IFileSystem* fileSystem) : FileSystem(fileSystem) {}
	~CRyFileSystemGuard() override;

	bool isALoadableFileFormat(const irr::io::path&) const override { return false; }
	bool isALoadableFileFormat(irr::io::IReadFile*) const override { return false; }
	bool isALoadableFileFormat(irr::io::E_FILE_ARCHIVE_TYPE) const override { return false; }
	irr::io::IFileArchive* createArchive(const irr::io::path&, bool, bool) const override { return 0; }
	irr::io::IFileArchive* createArchive(irr::io::IReadFile*, bool, bool) const override { return 0; }

	irr::io::IFileSystem* FileSystem;
	std::vector<std::pair<RyFileSystemGoneFn, void*>> Callbacks;
};

std::vector<CRyFileSystemGuard*>& guards()
{
	static std::vector<CRyFileSystemGuard*> list;
	return list;
}

CRyFileSystemGuard::~CRyFileSystemGuard()
{
	std::vector<CRyFileSystemGuard*>& list = guards();
	for (size_t i = 0; i < list.size(); ++i)
		if (list[i] == this)
		{
			list.erase(list.begin() + i);
			break;
		}
	// Only the pointer value is handed on: the file system is half destroyed by now.
	for (const auto& callback : Callbacks)
		callback.first(FileSystem, callback.second);
}
} // namespace

void ryWatchFileSystem(irr::io::IFileSystem* fileSystem, RyFileSystemGoneFn fn, void* user)
{
	if (!fileSystem || !fn)
		return;
	CRyFileSystemGuard* guard = 0;
	for (CRyFileSystemGuard* g : guards())
		if (g->FileSystem == fileSystem)
			guard = g;
	if (!guard)
	{
		guard = new CRyFileSystemGuard(fileSystem);
		guards().push_back(guard);
		fileSystem->addArchiveLoader(guard);
		guard->drop();
	}
	for (const auto& callback : guard->Callbacks)
		if (callback.first == fn && callback.second == user)
			return;
	guard->Callbacks.push_back(std::make_pair(fn, user));
}
