#include "settings/settings_file.hpp"

#include <cerrno>
#include <cstring>

#include "settings/settings_opening.hpp"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qelini {
namespace {

// The platform's text line end: the file is a text file on Windows too.
#if defined(_WIN32)
constexpr std::string_view line_end = "\r\n";
#else
constexpr std::string_view line_end = "\n";
#endif

}  // namespace

long SettingsFile::system_write(int descriptor, const char* bytes, std::size_t size) {
#if defined(_WIN32)
    return _write(descriptor, bytes, static_cast<unsigned>(size));
#else
    return static_cast<long>(::write(descriptor, bytes, size));
#endif
}

SettingsFile::SettingsFile(int descriptor, BlockWrite block_write)
    : descriptor_(descriptor), block_write_(block_write) {}

SettingsFile::~SettingsFile() {
    if (descriptor_ >= 0) {
        close_descriptor(descriptor_);
    }
}

bool SettingsFile::write_block() {
    std::size_t done = 0;
    while (done < used_) {
        errno = 0;
        const long n = block_write_(descriptor_, block_ + done, used_ - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that takes nothing without saying why is no progress.
            error_ = n < 0 && errno != 0 ? errno : EIO;
            return false;
        }
    }
    written_ += used_;
    used_ = 0;
    return true;
}

void SettingsFile::append(std::string_view bytes, std::string_view key) {
    while (!bytes.empty()) {
        const std::size_t room = block_size - used_;
        const std::size_t taken = bytes.size() < room ? bytes.size() : room;
        std::memcpy(block_ + used_, bytes.data(), taken);
        used_ += taken;
        bytes.remove_prefix(taken);
        if (used_ == block_size) {
            const unsigned long long start = written_;
            if (!write_block()) {
                throw SettingsWriteFailed("writing qel.ini failed at the " + std::string(key) +
                                          " record (the block of " + std::to_string(block_size) + " bytes from byte " +
                                          std::to_string(start) +
                                          "): " + std::strerror(error_));
            }
        }
    }
}

void SettingsFile::write_setting(std::string_view key, std::string_view value) {
    if (descriptor_ < 0 || error_ != 0) {
        throw SettingsWriteFailed("qel.ini is no longer open for writing");
    }
    // The value is copied as bytes, never used as a format.
    append(key, key);
    append(" ", key);
    append(value, key);
    append(line_end, key);
}

bool SettingsFile::close(std::string& reason) {
    if (descriptor_ < 0) {
        reason = "qel.ini was already closed";
        return false;
    }
    if (error_ == 0 && used_ > 0) {
        write_block();
    }
    if (!close_descriptor(descriptor_) && error_ == 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    descriptor_ = -1;
    if (error_ != 0) {
        reason = std::strerror(error_);
        return false;
    }
    return true;
}

std::unique_ptr<SettingsSink> create_settings_file(std::string& reason) {
    const int descriptor = open_settings_descriptor(SettingsFile::file_name, reason);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::make_unique<SettingsFile>(descriptor);
}

}  // namespace qelini
