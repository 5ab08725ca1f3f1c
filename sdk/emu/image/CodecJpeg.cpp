// JPEG through libjpeg-turbo: 8-bit grey or RGB (alpha is dropped, deeper samples keep
// their 8 high bits), baseline or progressive.
#include "ImageFile.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <memory>
#include <string>

namespace Corvantis
{
    namespace emu
    {
        namespace
        {
            // Writes and reads 8-bit JPEG through libjpeg, whose error_exit is redirected to
            // OnError: it formats the message into ErrorManager and longjmps back to the setjmp in
            // Compress or Decompress. Those two functions make the libjpeg calls without
            // destructible locals and report only by return value; WriteJPEG and ReadJPEG set up
            // the error manager, call them, destroy the libjpeg object on every path and only then
            // throw. ErrorManager must begin with its jpeg_error_mgr, because cinfo->err points at
            // that member and is cast back to the whole struct. Reading decodes from a buffer in
            // memory, while writing goes to the FILE of a File.
            struct ErrorManager
            {
                jpeg_error_mgr pub;
                jmp_buf jump;
                char message[JMSG_LENGTH_MAX];
            };

            // Replaces libjpeg's default error_exit, which would end the process; longjmp abandons
            // the failing libjpeg call and makes setjmp return 1.
            void OnError(j_common_ptr cinfo)
            {
                auto *e = reinterpret_cast<ErrorManager *>(cinfo->err);
                (*cinfo->err->format_message)(cinfo, e->message);
                longjmp(e->jump, 1);
            }

            // Drops warnings and trace messages instead of printing them.
            void OnMessage(j_common_ptr, int) {}

            // No object with a destructor lives in these two functions: libjpeg leaves them
            // by longjmp on error.
            bool Compress(jpeg_compress_struct &c, ErrorManager &err, FILE *fp, const Raster &r, unsigned quality,
                          bool progressive, std::vector<uint8_t> &row)
            {
                // setjmp returns nonzero only after OnError, and the caller still destroys c.
                if (setjmp(err.jump))
                    return false;
                jpeg_create_compress(&c);
                jpeg_stdio_dest(&c, fp);
                c.image_width = static_cast<JDIMENSION>(r.width);
                c.image_height = static_cast<JDIMENSION>(r.height);
                c.input_components = static_cast<int>(r.channels);
                c.in_color_space = r.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
                jpeg_set_defaults(&c);
                // Quality is clamped to 1..100, so 0 becomes 1 and 250 becomes 100; TRUE keeps the
                // quantization tables baseline-compatible.
                jpeg_set_quality(&c, static_cast<int>(quality < 1 ? 1 : quality > 100 ? 100 : quality), TRUE);
                if (progressive)
                    jpeg_simple_progression(&c);
                jpeg_start_compress(&c, TRUE);
                // The caller sizes row to width * channels bytes, because a vector cannot be
                // created here.
                size_t perRow = r.width * r.channels;
                while (c.next_scanline < c.image_height)
                {
                    // Samples come from the depth-8 raster that WriteJPEG builds, so the byte cast
                    // keeps each value.
                    const uint16_t *src = &r.data[c.next_scanline * perRow];
                    for (size_t i = 0; i < perRow; ++i)
                        row[i] = static_cast<uint8_t>(src[i]);
                    JSAMPROW rows[1] = {row.data()};
                    jpeg_write_scanlines(&c, rows, 1);
                }
                jpeg_finish_compress(&c);
                return true;
            }

            int Decompress(jpeg_decompress_struct &d, ErrorManager &err, const std::vector<uint8_t> &file,
                           Raster &r, std::unique_ptr<uint8_t[]> &pixels)
            {
                // Return codes: 1 for a libjpeg error, 2 for CMYK or YCCK, 3 for a size that is
                // too large, 0 for success; ReadJPEG turns each into its exception.
                if (setjmp(err.jump))
                    return 1;
                jpeg_create_decompress(&d);
                jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
                jpeg_read_header(&d, TRUE);
                // Four-component colour spaces are rejected before any conversion is requested.
                if (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK)
                    return 2;
                // One component decodes as grey, and every other accepted file decodes as RGB.
                d.out_color_space = d.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
                // Checked on the header's size before any pixel buffer is allocated.
                if (TooLarge(d.image_width, d.image_height))
                    return 3;
                jpeg_start_decompress(&d);
                r.width = d.output_width;
                r.height = d.output_height;
                r.channels = static_cast<unsigned>(d.output_components);
                r.bits = 8;
                size_t perRow = r.width * r.channels;
                // uninitialised: memory is committed only as scanlines arrive
                pixels.reset(new uint8_t[perRow * r.height]);
                while (d.output_scanline < d.output_height)
                {
                    // Each scanline is decoded straight into its own row of pixels.
                    JSAMPROW rows[1] = {pixels.get() + d.output_scanline * perRow};
                    jpeg_read_scanlines(&d, rows, 1);
                }
                jpeg_finish_decompress(&d);
                return 0;
            }
        } // namespace

        void WriteJPEG(const char *path, const Raster &in, unsigned quality, bool progressive)
        {
            // Always converted to depth 8, and a four-channel raster has its alpha removed.
            Raster r = ToDepth(in, 8);
            if (r.channels == 4)
                r = DropAlpha(r);
            // The limit is 65500 pixels per side.
            if (r.width > 65500 || r.height > 65500)
                ThrowNotSupported("The image is too large for a JPEG file (65500 pixels at most per side).");
            std::vector<uint8_t> row(r.width * r.channels);
            File f(path, "wb");
            jpeg_compress_struct c{};
            ErrorManager err{};
            // jpeg_std_error fills in the defaults, and the two handlers below then override them.
            c.err = jpeg_std_error(&err.pub);
            err.pub.error_exit = OnError;
            err.pub.emit_message = OnMessage;
            bool ok = Compress(c, err, f.get(), r, quality, progressive, row);
            // Destroyed on both paths before any throw, so err.message is read only after libjpeg
            // is done.
            jpeg_destroy_compress(&c);
            if (!ok)
                ThrowIO("Unable to write JPEG file '" + std::string(path) + "': " + err.message);
            f.Commit();
        }

        Raster ReadJPEG(const std::vector<uint8_t> &file)
        {
            jpeg_decompress_struct d{};
            ErrorManager err{};
            d.err = jpeg_std_error(&err.pub);
            err.pub.error_exit = OnError;
            err.pub.emit_message = OnMessage;
            Raster r;
            std::unique_ptr<uint8_t[]> pixels;
            int rc;
            // An exception escaping Decompress still destroys d before it propagates.
            try
            {
                rc = Decompress(d, err, file, r, pixels);
            }
            catch (...)
            {
                jpeg_destroy_decompress(&d);
                throw;
            }
            jpeg_destroy_decompress(&d);
            if (rc == 1)
                ThrowIO(std::string("Unable to read the JPEG file: ") + err.message);
            if (rc == 2)
                ThrowNotSupported("CMYK JPEG files are not supported.");
            if (rc == 3)
                ThrowNotSupported("The JPEG file is too large.");
            // Each byte is widened to a 16-bit sample, and r.Samples() matches the width *
            // channels * height bytes decoded.
            r.data.assign(pixels.get(), pixels.get() + r.Samples());
            return r;
        }
    } // namespace emu
} // namespace Corvantis
