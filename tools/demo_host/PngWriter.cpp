/*
 * Encodes a finished picture with libpng through pointers into its own rows, with failures
 * surfacing as null results during setup, as a jump back to the setjmp point while encoding, or as
 * stream errors once the data is flushed.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace vantorix::demo {

bool writePng(const std::string& path, const FinishedPicture& picture) {
    // Tested before the file is opened, because mode wb would truncate an existing file.
    if (picture.format != ResourceFormat::RgbaU8) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so that a jump back skips no destructor and the vector is still freed
    // on return.
    std::vector<png_const_bytep> rows(size_t(picture.height));
    for (int r = 0; r < picture.height; ++r) rows[size_t(r)] = &picture.bytes[size_t(r) * picture.pitch()];
    // libpng reports errors by longjmp: control comes back here with a nonzero value, so this has
    // to precede the calls that write.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "%s: PNG encoding failed\n", path.c_str());
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), png_uint_32(picture.height));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A write error (a full disk) may show only when the data is flushed.
    FILE* const handle = file.release();
    if (std::ferror(handle) != 0 || std::fclose(handle) != 0) {
        std::fprintf(stderr, "%s: writing failed\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace vantorix::demo
