// Files: byte-wise reading. A file is read whole when it is opened, so its
// handle stays valid (and its bytes readable) until the program ends, even if
// the file is removed meanwhile.
#include <cstdio>
#include <vector>

#include "platform/DataPath.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

using platform::OpenFile;

std::vector<OpenFile>& openFiles() {
    return platform::state().files;
}

OpenFile* fileOf(int handle) {
    std::vector<OpenFile>& files = openFiles();
    if (handle < 0 || handle >= static_cast<int>(files.size())) return nullptr;
    return &files[handle];
}

} // namespace

namespace platform {

void filesStop() {
    openFiles().clear();
}

} // namespace platform

int openFileForRead(const char* path, int) {
    OpenFile file;
    const std::string hostPath = datapath::hostPath(path);
    std::FILE* stream = std::fopen(hostPath.c_str(), "rb");
    if (stream == nullptr) {
        // A file that cannot be opened reads as empty: every read gives -1.
        datapath::reportMissing(hostPath);
    } else {
        unsigned char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
            file.bytes.insert(file.bytes.end(), chunk, chunk + got);
        }
        std::fclose(stream);
    }
    openFiles().push_back(std::move(file));
    return static_cast<int>(openFiles().size()) - 1;
}

void seekFile(int handle, long offset, int origin) {
    OpenFile* file = fileOf(handle);
    if (file == nullptr) return;
    long base = 0;
    if (origin == SEEK_CUR) base = file->position;
    if (origin == SEEK_END) base = static_cast<long>(file->bytes.size());
    const long position = base + offset;
    file->position = position < 0 ? 0 : position;
}

int readFileChar(int handle) {
    OpenFile* file = fileOf(handle);
    if (file == nullptr || file->position >= static_cast<long>(file->bytes.size())) return -1;
    return file->bytes[file->position++];
}
