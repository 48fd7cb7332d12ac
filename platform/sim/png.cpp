/*
 * Turns tightly packed RGB pixels into PNG bytes with libpng's simplified API, and turns PNG bytes
 * back into RGB. Encode stores the picture with a colormap when it has 256 or fewer colours, and
 * as plain RGB otherwise. WriteWhole puts the bytes under a path by writing a temporary file,
 * syncing it, giving it a hidden name and renaming that name over the target. A reader of the path
 * then sees either the old file or the new one, never part of one. Write runs Encode and then
 * WriteWhole, and reports an encoding failure with the path in front.
 */
#include "platform/sim/png.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

namespace sim::png {

namespace {

// Callers may pass a null error pointer when they do not want the reason.
void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// Rejects zero or negative sizes, and any byte count that is not exactly height rows of width*3
// bytes: for width 2 and height 3 the row is 6 bytes, so only 18 bytes pass.
bool SizesFit(int width, int height, size_t bytes) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    size_t row = static_cast<size_t>(width) * 3;
    return bytes % row == 0 && bytes / row == static_cast<size_t>(height);
}

// The pixels as indices into a palette of their colours, when there are 256
// or fewer: a screen of flat faces then takes one byte a pixel before deflate.
bool Indexed(const std::vector<uint8_t>& rgb, std::vector<uint8_t>* indices,
             std::vector<uint8_t>* colormap) {
    // Indices are handed out in order of first appearance, so a colour's index is always its three
    // bytes' position in colormap divided by three.
    std::unordered_map<uint32_t, uint8_t> seen;
    indices->resize(rgb.size() / 3);
    colormap->clear();
    // A packed key uses only 24 bits, so this start value can never match the first pixel.
    uint32_t lastKey = 0xFFFFFFFF; // screens are runs of one colour: most pixels repeat the last
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < indices->size(); ++i) {
        uint32_t key = static_cast<uint32_t>(rgb[3 * i]) << 16 |
                       static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        if (key == lastKey) {
            (*indices)[i] = lastIndex;
            continue;
        }
        auto it = seen.find(key);
        if (it == seen.end()) {
            // A 257th distinct colour gives up; Encode then falls back to plain RGB.
            if (seen.size() == 256) {
                return false;
            }
            it = seen.emplace(key, static_cast<uint8_t>(seen.size())).first;
            colormap->insert(colormap->end(), rgb.begin() + static_cast<std::ptrdiff_t>(3 * i),
                             rgb.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
        }
        (*indices)[i] = it->second;
        lastKey = key;
        lastIndex = it->second;
    }
    return true;
}

std::string Reason(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// Retries a write interrupted by a signal and carries on after short writes. A write that returns
// 0 sets errno to EIO, so the caller's strerror has a reason to show.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::vector<uint8_t> Encode(int width, int height, const std::vector<uint8_t>& rgb,
                            std::string* error) {
    if (!SizesFit(width, height, rgb.size())) {
        SetError(error, "the pixels do not fill a picture of that size");
        return {};
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    std::vector<uint8_t> indices;
    std::vector<uint8_t> colormap;
    const void* pixels = rgb.data();
    png_int_32 stride = width * 3;
    const void* map = nullptr;
    if (Indexed(rgb, &indices, &colormap)) {
        image.format = PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
        pixels = indices.data();
        stride = width;
        map = colormap.data();
    } else {
        image.format = PNG_FORMAT_RGB;
    }
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only measures the PNG's size; the second call fills a
    // buffer of that size, and the resize keeps just the bytes actually written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, stride, map)) {
        SetError(error, std::string("libpng: ") + image.message);
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, map)) {
        SetError(error, std::string("libpng: ") + image.message);
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}

bool Decode(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgb,
            std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        SetError(error, std::string("libpng: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // Asks libpng to convert any input format to 8-bit RGB, so the buffer sized by PNG_IMAGE_SIZE
    // holds width*height*3 bytes.
    image.format = PNG_FORMAT_RGB;
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) {
        SetError(error, std::string("libpng: ") + image.message);
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    size_t slash = path.find_last_of('/');
    // The temporary file sits in the target's own folder so the final rename stays within one file
    // system: "out/a.png" from pid 42 gives "out/.a.png.tmp-42", and "a.png" gives ".a.png.tmp-42"
    // in the current folder.
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? "" : folder) + "." + name + ".tmp-" +
                       std::to_string(getpid());

    // A file without a name first: a run killed while writing leaves nothing.
    bool named = false;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    // Kernels or file systems without O_TMPFILE fall back to creating the hidden name directly.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        named = true;
    }
    if (fd < 0) {
        SetError(error, Reason(path, errno));
        return false;
    }
    // Closes a descriptor that is still open and removes the hidden name if it exists, so a
    // failure leaves no temporary file behind.
    auto fail = [&](int code) {
        if (fd >= 0) {
            ::close(fd);
        }
        if (named) {
            ::unlink(temp.c_str());
        }
        SetError(error, Reason(path, code));
        return false;
    };
    // fsync runs before the rename, so the new name never points at data that has not yet reached
    // the disk.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        return fail(errno);
    }
    if (!named) {
        // linkat cannot replace a file: the whole file gets a temporary name,
        // which the rename below then moves over the old picture at once.
        ::unlink(temp.c_str());
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        // If linking the descriptor by AT_EMPTY_PATH is refused, the /proc/self/fd path links the
        // same unnamed file instead.
        if (::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) != 0 &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            return fail(errno);
        }
        named = true;
    }
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        return fail(errno);
    }
    // rename replaces any existing file at path in one step.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail(errno);
    }
    return true;
}

bool Write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
           std::string* error) {
    std::string why;
    std::vector<uint8_t> file = Encode(width, height, rgb, &why);
    if (file.empty()) {
        SetError(error, path + ": " + why);
        return false;
    }
    return WriteWhole(path, file, error);
}

} // namespace sim::png
