#pragma once
// Small helpers shared by the tests: temporary trees, environment variables
// set for one test, files written in one call, and fakes of platform services.

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/Volumes.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace libraxis::test {

// A temporary directory removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() { EXPECT_TRUE(dir_.isValid()); }
    std::string path() const { return dir_.path().toStdString(); }
    std::string operator/(const std::string& relative) const { return path() + "/" + relative; }

private:
    QTemporaryDir dir_;
};

// Writes `content` to `path`, creating the parent directories.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
void makeDirectories(const std::string& path);

// The id of a process that has ended (and been reaped), and the name of the
// partial file a writer of `target` with that id leaves behind.
long endedProcessId();
std::string partialNameOf(const std::string& target, long pid);

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A registry emulation of its own, in a temporary file, for one scope.
class ScopedRegistry {
public:
    ScopedRegistry() : store_(dir_ / "registry") { platform::setDefaultRegistryStore(&store_); }
    ~ScopedRegistry() { platform::setDefaultRegistryStore(nullptr); }
    platform::RegistryStore& store() { return store_; }

private:
    TempDir dir_;
    platform::RegistryStore store_;
};

// A mount table whose volumes the test sets and may change between calls.
class FakeMountTable final : public platform::MountTable {
public:
    FakeMountTable() { platform::setMountTable(this); }
    ~FakeMountTable() override { platform::setMountTable(nullptr); }
    std::vector<platform::Volume> volumes() const override
    {
        ++calls;
        return list;
    }
    std::vector<platform::Volume> list;
    mutable int calls = 0;
};

// A file system that forwards to the real one unless a failure is injected.
class FaultyFileSystem final : public platform::FileSystem {
public:
    FaultyFileSystem() { platform::setFileSystem(this); }
    ~FaultyFileSystem() override { platform::setFileSystem(nullptr); }
    int copyFile(const std::string& source, const std::string& destination) override
    {
        copies.push_back(destination);
        return copyError ? copyError : real.copyFile(source, destination);
    }
    int makeDirectory(const std::string& path) override
    {
        return (failDirectory && path == *failDirectory) ? makeDirectoryError : real.makeDirectory(path);
    }
    // Fails for the failing directory and any path below it.
    int makeDirectories(const std::string& path) override
    {
        const bool below = failDirectory && path.compare(0, failDirectory->size() + 1, *failDirectory + "/") == 0;
        return (failDirectory && (path == *failDirectory || below)) ? makeDirectoryError : real.makeDirectories(path);
    }
    int setReadOnly(const std::string& path, bool readOnly) override { return real.setReadOnly(path, readOnly); }
    int writeFileAtomically(const std::string& path, std::string_view bytes) override
    {
        writes.push_back(path);
        return writeError ? writeError : real.writeFileAtomically(path, bytes);
    }
    int writeFileWithPermissions(const std::string& path, std::string_view bytes, unsigned permissions) override
    {
        writes.push_back(path);
        return writeError ? writeError : real.writeFileWithPermissions(path, bytes, permissions);
    }
    platform::FileStatus status(const std::string& path) override { return real.status(path); }
    platform::FileStatus linkStatus(const std::string& path) override { return real.linkStatus(path); }
    int rename(const std::string& from, const std::string& to) override
    {
        renames.push_back(from);
        return renameError ? renameError : real.rename(from, to);
    }
    int removeFile(const std::string& path) override
    {
        removals.push_back(path);
        return removeError ? removeError : real.removeFile(path);
    }
    int removeTree(const std::string& path) override
    {
        removals.push_back(path);
        return removeError ? removeError : real.removeTree(path);
    }
    int listDirectory(const std::string& path, std::vector<std::string>& names) override
    {
        if (failListing && path == *failListing) {
            names.clear();
            return listError;
        }
        return real.listDirectory(path, names);
    }

    int copyError = 0;
    std::optional<std::string> failDirectory;
    int makeDirectoryError = 0;
    std::vector<std::string> copies;
    int writeError = 0;
    std::vector<std::string> writes;
    int renameError = 0;
    std::vector<std::string> renames; // the paths renamed from
    int removeError = 0;
    std::vector<std::string> removals;
    std::optional<std::string> failListing;
    int listError = 0;

private:
    platform::SystemFileSystem real;
};

} // namespace libraxis::test
