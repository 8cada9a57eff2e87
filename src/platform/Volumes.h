#pragma once
// Mounted volumes, their kinds and labels: what the program asks of drives.
//
// The mount table sits behind `MountTable` so that tests can use a fake whose
// volumes and labels change between calls. A directory named by
// LIBRAXIS_CDROM stands for the CD-ROM drive, with the label of
// LIBRAXIS_CDROM_LABEL.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace libraxis::platform {

struct Volume {
    std::string rootPath;       // mount point, e.g. /media/cdrom
    std::string fileSystemType; // e.g. iso9660, ext4, nfs
    std::string label;          // file system label; may be empty
};

enum class DriveType {
    Unknown,   // no volume holds the path
    Fixed,
    Removable,
    Remote,
    CdRom,
    RamDisk,
};

class MountTable {
public:
    virtual ~MountTable() = default;
    // The mounted volumes, in the order the system lists them.
    virtual std::vector<Volume> volumes() const = 0;
};

// The system's mount table, read afresh on every call (a CD may be changed).
class SystemMountTable final : public MountTable {
public:
    std::vector<Volume> volumes() const override;
};

// The process-wide mount table; tests replace it with setMountTable (nullptr
// restores the system's).
MountTable& mountTable();
void setMountTable(MountTable* table);

DriveType driveTypeOfFileSystem(const std::string& fileSystemType);

// The volume whose mount point holds the native path (longest match).
std::optional<Volume> volumeOf(const std::string& nativePath);

// The kind of drive that holds the native path.
DriveType driveTypeOf(const std::string& nativePath);

// The CD-ROM drive: the LIBRAXIS_CDROM directory when the variable is set
// (it wins over every other drive, also over one the registry keeps), else
// systemCdRomDrive().
std::string cdRomDrive();
// The LIBRAXIS_CDROM directory without trailing slashes; nothing when unset.
std::optional<std::string> cdRomDriveOverride();
// The mount point of the first CD-ROM volume, whatever LIBRAXIS_CDROM says;
// empty when there is none.
std::string systemCdRomDrive();

// The label of the volume that holds the native path; empty when unknown.
std::string volumeLabel(const std::string& nativePath);

// True when `path` lies at or below the directory `dir` (both native).
bool isPathWithin(const std::string& path, const std::string& dir);

} // namespace libraxis::platform
