// PNG files of the simulated screen and of the board's pictures, encoded and
// decoded by libpng (deflate-compressed; a picture of 256 colours or fewer is
// stored with a palette), and written to disk whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::png {

// A whole PNG file of `rgb` (width * height * 3 bytes, top row first). Empty
// when the sizes do not match, a dimension is not positive, or libpng fails
// (then *error, when given, says why).
std::vector<uint8_t> Encode(int width, int height, const std::vector<uint8_t>& rgb,
                            std::string* error = nullptr);

// Reads a PNG file of any kind libpng knows into 8-bit RGB pixels; false with
// the reason in *error when it is no PNG or a damaged one.
bool Decode(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgb,
            std::string* error = nullptr);

// Puts `bytes` at `path` completely or not at all: they go into a file with no
// name in the same folder (a hidden temporary one where the file system
// cannot do that), which is flushed and only then given its name, replacing
// any file of that name. On failure nothing of ours is left and *error holds
// the path and the system's reason ("... : No space left on device").
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Encodes and writes; false with the reason in *error.
bool Write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
           std::string* error = nullptr);

} // namespace sim::png
