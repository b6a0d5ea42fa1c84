#include "platform/content/ContentSource.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace pb {

namespace {

// The path without "." and empty steps, each ".." taking back the step before
// it (above a relative path it stays, and then names nothing in memory).
std::string Resolved(std::string_view path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::string out;
    std::size_t steps = 0;  // steps in `out` that a ".." can take back
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view step = path.substr(at, end - at);
        if (step == "..") {
            if (steps > 0) {
                const std::size_t slash = out.rfind('/');
                out.erase(slash == std::string::npos ? 0 : slash);
                --steps;
            } else if (!absolute) {
                out += out.empty() ? ".." : "/..";  // nothing above the root
            }
        } else if (!step.empty() && step != ".") {
            out += out.empty() ? "" : "/";
            out += step;
            ++steps;
        }
        at = end + 1;
    }
    return absolute ? "/" + out : out;
}

}  // namespace

bool DiskContent::Exists(const std::string& file) const {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

// Read through C stdio: iostreams would bring all of the locale machinery into
// a WebAssembly build.
ContentSource::Outcome DiskContent::Read(const std::string& file, std::size_t limit,
                                         std::string& buffer, std::string_view& text) const {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        return Outcome::CannotRead;
    }
    buffer.clear();
    char chunk[16384];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) {
        if (buffer.size() + n > limit) {
            return Outcome::TooLarge;
        }
        buffer.append(chunk, n);
    }
    if (std::ferror(in.get())) {
        return Outcome::CannotRead;
    }
    text = buffer;
    return Outcome::Read;
}

MemoryContent::MemoryContent(std::string_view folder, const File* files, std::size_t count)
    : folder_(Resolved(folder)), files_(files), count_(count) {}

// A handful of files, looked up a few times a scene: a scan does.
const MemoryContent::File* MemoryContent::Find(const std::string& file) const {
    const std::string path = Resolved(file);
    if (path.size() <= folder_.size() || path.compare(0, folder_.size(), folder_) != 0 ||
        (!folder_.empty() && path[folder_.size()] != '/')) {
        return nullptr;
    }
    const std::string_view name =
        std::string_view(path).substr(folder_.empty() ? 0 : folder_.size() + 1);
    for (std::size_t i = 0; i < count_; ++i) {
        if (files_[i].name == name) {
            return &files_[i];
        }
    }
    return nullptr;
}

bool MemoryContent::Exists(const std::string& file) const { return Find(file) != nullptr; }

ContentSource::Outcome MemoryContent::Read(const std::string& file, std::size_t limit, std::string&,
                                           std::string_view& text) const {
    const File* found = Find(file);
    if (found == nullptr) {
        return Outcome::CannotRead;
    }
    if (found->text.size() > limit) {
        return Outcome::TooLarge;
    }
    text = found->text;
    return Outcome::Read;
}

}  // namespace pb
