#pragma once
// The commands on files the change file names: deleted, copied, renamed.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

class DeleteFileCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteFileCmd, LIF_DELETE_FILE);
    std::string directory;
    std::string fileName;
};
class FileCopyCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(FileCopyCmd, LIF_FILE_COPY);
    std::string sourcePath;
    std::string targetDirectory;
    std::int32_t overwrite = 0;
};
class FileRenameCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(FileRenameCmd, LIF_FILE_RENAME);
    std::string oldPath;
    std::string newPath;
};

} // namespace libraxis
