/*
 * Answers which mounted volume holds a path, what kind of drive that is and what its label says.
 * Path questions go through volumeOf, which asks the current mount table afresh and picks the
 * deepest mount point around the path. The CD-ROM directory from the environment is checked before
 * the table, so it decides the type and label of paths below it even when an ordinary disk holds
 * them.
 */
#include "platform/Volumes.h"

#include "platform/Environment.h"

#include <QStorageInfo>

#include <array>
#include <atomic>
#include <string_view>
#include <utility>

namespace libraxis::platform {
namespace {

std::atomic<MountTable*> overrideTable{nullptr};

} // namespace

std::vector<Volume> SystemMountTable::volumes() const
{
    std::vector<Volume> result;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid())
            continue;
        result.push_back({info.rootPath().toStdString(), info.fileSystemType().toStdString(),
                          info.name().toStdString()});
    }
    return result;
}

MountTable& mountTable()
{
    static SystemMountTable systemTable;
    // The pointer is loaded once, so the null test and the dereference see the same table even if
    // another thread calls setMountTable in between.
    MountTable* table = overrideTable.load();
    return table ? *table : systemTable;
}

void setMountTable(MountTable* table)
{
    overrideTable.store(table);
}

DriveType driveTypeOfFileSystem(const std::string& fileSystemType)
{
    static constexpr std::array<std::string_view, 2> cd{"iso9660", "udf"};
    static constexpr std::array<std::string_view, 9> remote{
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "davfs"};
    static constexpr std::array<std::string_view, 2> ram{"tmpfs", "ramfs"};
    for (auto type : cd)
        if (fileSystemType == type)
            return DriveType::CdRom;
    for (auto type : remote)
        if (fileSystemType == type)
            return DriveType::Remote;
    for (auto type : ram)
        if (fileSystemType == type)
            return DriveType::RamDisk;
    // A type in none of the lists, an empty one included, counts as a fixed disk; Unknown arises
    // only in driveTypeOf, when no volume holds the path.
    return DriveType::Fixed;
}

bool isPathWithin(const std::string& path, const std::string& dir)
{
    if (dir.empty())
        return false;
    // The root needs its own case: the general test below would look for a slash right after the
    // base, and in "/home" it would find 'h' there.
    if (dir == "/")
        return !path.empty() && path.front() == '/';
    std::string_view base(dir);
    while (base.size() > 1 && base.back() == '/')
        base.remove_suffix(1);
    // The character after the prefix must be a slash, or siblings would match: with base
    // "/media/cdrom" (12 characters), "/media/cdrom2" has '2' at index 12 and is refused.
    return path.compare(0, base.size(), base) == 0 && (path.size() == base.size() || path[base.size()] == '/');
}

std::optional<Volume> volumeOf(const std::string& nativePath)
{
    std::optional<Volume> best;
    for (Volume& volume : mountTable().volumes()) {
        if (!isPathWithin(nativePath, volume.rootPath))
            continue;
        // Mount points nest, so the longest wins: for "/media/cd/a", "/media/cd" beats "/".
        // Between equal lengths the first one listed stays.
        if (!best || volume.rootPath.size() > best->rootPath.size())
            best = std::move(volume);
    }
    return best;
}

DriveType driveTypeOf(const std::string& nativePath)
{
    if (const auto cd = cdRomDriveOverride(); cd && isPathWithin(nativePath, *cd))
        return DriveType::CdRom;
    const auto volume = volumeOf(nativePath);
    return volume ? driveTypeOfFileSystem(volume->fileSystemType) : DriveType::Unknown;
}

std::optional<std::string> cdRomDriveOverride()
{
    auto dir = cdromOverride();
    if (!dir)
        return std::nullopt;
    while (dir->size() > 1 && dir->back() == '/')
        dir->pop_back();
    return dir;
}

std::string systemCdRomDrive()
{
    for (const Volume& volume : mountTable().volumes())
        if (driveTypeOfFileSystem(volume.fileSystemType) == DriveType::CdRom)
            return volume.rootPath;
    return {};
}

std::string cdRomDrive()
{
    if (auto cd = cdRomDriveOverride())
        return std::move(*cd);
    return systemCdRomDrive();
}

std::string volumeLabel(const std::string& nativePath)
{
    if (const auto cd = cdRomDriveOverride(); cd && isPathWithin(nativePath, *cd))
        return cdromLabelOverride().value_or(std::string());
    // Reached only for paths outside the override; inside it, an unset label gives an empty
    // string, not the label of the underlying volume.
    const auto volume = volumeOf(nativePath);
    return volume ? volume->label : std::string();
}

} // namespace libraxis::platform
