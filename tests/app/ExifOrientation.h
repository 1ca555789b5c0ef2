// The EXIF Orientation tag of a JPEG file, read with Exiv2 as an independent reader.
#pragma once

#include <exiv2/exiv2.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace VEK {

// -1 when the file carries no orientation tag.
inline int ExifOrientation(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    image->readMetadata();
    auto it = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    return it == image->exifData().end() ? -1 : static_cast<int>(it->toLong());
}

} // namespace VEK
