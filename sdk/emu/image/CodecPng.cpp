// PNG through libpng: grey, RGB and RGBA at 8 or 16 bits. Deeper-than-8 samples are
// scaled to the full 16-bit range and their true depth recorded in the sBIT chunk, which
// reading uses to restore them exactly.
#include "ImageFile.h"

#include <png.h>

#include <csetjmp>
#include <memory>
#include <string>

namespace Corvantis
{
    namespace emu
    {
        namespace
        {
            // Saves a Raster as PNG and loads one back through libpng, whose errors go to OnError:
            // it stores the message in the PngError given as the error pointer and longjmps to the
            // setjmp in WriteRows or ReadRows. Those helpers report only by return value, and
            // WritePNG and ReadPNG destroy the libpng structs before throwing. Writing packs the
            // samples into a byte buffer first, low byte first at 16 bits with png_set_swap
            // restoring PNG's big-endian order, and records true depths of 9 to 15 in sBIT.
            // Reading has libpng expand palette, low-bit grey and transparency, assembles
            // little-endian 16-bit samples, and shifts them back down when sBIT gives 10, 12 or 14
            // bits.
            struct PngError
            {
                std::string message;
            };

            // A null message is replaced by a generic one; png_longjmp does not return.
            void OnError(png_structp png, png_const_charp msg)
            {
                auto *e = static_cast<PngError *>(png_get_error_ptr(png));
                e->message = msg ? msg : "PNG error";
                png_longjmp(png, 1);
            }

            // Warnings are dropped.
            void OnWarning(png_structp, png_const_charp) {}

            // libpng reports failures by longjmp: nothing with a destructor may live between
            // setjmp and the calls that can fail, so the work is done in plain C style here
            // and errors are thrown once libpng is out of the way.
            bool WriteRows(png_structp png, png_infop info, FILE *fp, const Raster &r, unsigned bits,
                           bool interlaced, unsigned level, std::vector<png_bytep> &rows)
            {
                // Reached a second time only after OnError, which returns false here.
                if (setjmp(png_jmpbuf(png)))
                    return false;
                png_init_io(png, fp);
                // The compression level is capped at 9, so 12 becomes 9.
                png_set_compression_level(png, static_cast<int>(level > 9 ? 9 : level));
                // One channel is grey, three RGB, and any other count RGBA.
                int colour = r.channels == 1 ? PNG_COLOR_TYPE_GRAY
                                             : r.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
                png_set_IHDR(png, info, static_cast<png_uint_32>(r.width), static_cast<png_uint_32>(r.height),
                             static_cast<int>(bits), colour,
                             interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                             PNG_FILTER_TYPE_DEFAULT);
                // sBIT is written only when a depth from 9 to 15 is stored in 16 bits; a 12-bit
                // RGBA raster, for example, marks all four channels as 12 significant bits.
                if (r.bits != bits && r.bits < 16 && r.bits > 8)
                {
                    png_color_8 sig{};
                    png_byte b = static_cast<png_byte>(r.bits);
                    sig.red = sig.green = sig.blue = sig.gray = b;
                    sig.alpha = r.channels == 4 ? b : 0;
                    png_set_sBIT(png, info, &sig);
                }
                png_write_info(png, info);
                // Set after png_write_info so that the byte swap applies only to the pixel rows.
                if (bits == 16)
                    png_set_swap(png); // our samples are little-endian in memory
                png_write_image(png, rows.data());
                png_write_end(png, info);
                return true;
            }

            // pixels is left uninitialised: memory is committed only as rows arrive
            bool ReadRows(png_structp png, png_infop info, FILE *fp, Raster &r, std::unique_ptr<uint8_t[]> &pixels,
                          std::vector<png_bytep> &rows, unsigned &sbit, bool &tooLarge)
            {
                if (setjmp(png_jmpbuf(png)))
                    return false;
                png_init_io(png, fp);
                png_read_info(png, info);
                png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
                // Checked before any pixel memory is allocated, and flagged separately so that
                // ReadPNG can give its own message.
                if (TooLarge(w, h))
                {
                    tooLarge = true;
                    return false;
                }
                int depth = png_get_bit_depth(png, info);
                int colour = png_get_color_type(png, info);
                png_color_8p sig = nullptr;
                sbit = 0;
                // sBIT is honoured only in 16-bit files, and in colour files only when red, green
                // and blue agree.
                if (png_get_sBIT(png, info, &sig) && sig && depth == 16)
                {
                    unsigned g = (colour & PNG_COLOR_MASK_COLOR) ? sig->red : sig->gray;
                    bool same = !(colour & PNG_COLOR_MASK_COLOR) || (sig->green == g && sig->blue == g);
                    // Only 10, 12 and 14 are restored; an sBIT of 11, for example, leaves the
                    // samples at 16 bits.
                    if (same && (g == 10 || g == 12 || g == 14))
                        sbit = g;
                }
                png_set_expand(png); // palette -> RGB, low-bit grey -> 8 bits, tRNS -> alpha
                // Grey with alpha, or grey with a tRNS that expand turns into alpha, becomes RGBA;
                // plain grey stays one channel.
                if (colour == PNG_COLOR_TYPE_GRAY_ALPHA ||
                    (colour == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS)))
                    png_set_gray_to_rgb(png);
                // Swapping yields low byte first, which is the order ReadPNG uses to assemble
                // 16-bit samples.
                if (depth == 16)
                    png_set_swap(png);
                // Lets png_read_image undo Adam7 interlacing, so every row arrives complete.
                png_set_interlace_handling(png);
                // Channel count, depth and row size must be read after this update, so that they
                // reflect the transforms.
                png_read_update_info(png, info);
                unsigned channels = png_get_channels(png, info);
                unsigned bits = png_get_bit_depth(png, info);
                size_t rowBytes = png_get_rowbytes(png, info);
                r.width = w;
                r.height = h;
                r.channels = channels;
                r.bits = bits;
                // The row pointers index into pixels, and both live in the caller so that nothing
                // here needs a destructor.
                pixels.reset(new uint8_t[rowBytes * h]);
                rows.resize(h);
                for (png_uint_32 y = 0; y < h; ++y)
                    rows[y] = pixels.get() + y * rowBytes;
                png_read_image(png, rows.data());
                png_read_end(png, nullptr);
                return true;
            }
        } // namespace

        void WritePNG(const char *path, const Raster &in, bool interlaced, unsigned level)
        {
            if (in.isFloat)
                ThrowNotSupported("Floating-point images can only be saved as TIFF, RAW or SI files.");
            if (in.width > 0x7fffffff || in.height > 0x7fffffff)
                ThrowNotSupported("The image is too large for a PNG file.");
            // Depths up to 8 are stored in 8 bits and all deeper ones in 16.
            unsigned bits = in.bits <= 8 ? 8 : 16;
            Raster r = ToDepth(in, bits);
            // The samples are now at the stored depth, but r.bits carries the true one so that
            // WriteRows can decide on sBIT.
            r.bits = in.bits; // the true depth, for sBIT
            size_t rowSamples = r.width * r.channels;
            std::vector<uint8_t> pixels(rowSamples * r.height * (bits / 8));
            for (size_t i = 0; i < r.data.size(); ++i)
            {
                uint16_t v = r.data[i];
                if (bits == 8)
                    pixels[i] = static_cast<uint8_t>(v);
                else
                {
                    pixels[2 * i] = static_cast<uint8_t>(v & 0xff);
                    pixels[2 * i + 1] = static_cast<uint8_t>(v >> 8);
                }
            }
            // At 16 bits each row spans rowSamples * 2 bytes, e.g. 600 bytes for 100 RGB pixels.
            std::vector<png_bytep> rows(r.height);
            for (size_t y = 0; y < r.height; ++y)
                rows[y] = pixels.data() + y * rowSamples * (bits / 8);

            File f(path, "wb");
            PngError err;
            // &err becomes the error pointer that OnError fills in.
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
            png_infop info = png ? png_create_info_struct(png) : nullptr;
            if (!info)
            {
                png_destroy_write_struct(&png, nullptr);
                CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to set up the PNG writer.");
            }
            bool ok = WriteRows(png, info, f.get(), r, bits, interlaced, level, rows);
            // Destroyed before any throw, so err.message is read only once libpng is finished.
            png_destroy_write_struct(&png, &info);
            if (!ok)
                ThrowIO("Unable to write PNG file '" + std::string(path) + "': " + err.message);
            f.Commit();
        }

        Raster ReadPNG(const char *path)
        {
            File f(path, "rb");
            PngError err;
            png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
            png_infop info = png ? png_create_info_struct(png) : nullptr;
            if (!info)
            {
                png_destroy_read_struct(&png, nullptr, nullptr);
                CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to set up the PNG reader.");
            }
            Raster r;
            std::unique_ptr<uint8_t[]> pixels;
            std::vector<png_bytep> rows;
            unsigned sbit = 0;
            bool tooLarge = false;
            bool ok = false;
            // An exception escaping ReadRows still frees the libpng structs before it propagates.
            try
            {
                ok = ReadRows(png, info, f.get(), r, pixels, rows, sbit, tooLarge);
            }
            catch (...)
            {
                png_destroy_read_struct(&png, &info, nullptr);
                throw;
            }
            png_destroy_read_struct(&png, &info, nullptr);
            // Checked before ok, because ReadRows also returns false when the image is too large.
            if (tooLarge)
                ThrowNotSupported("The PNG file is too large: " + std::string(path));
            if (!ok)
                ThrowIO("Unable to read PNG file '" + std::string(path) + "': " + err.message);
            size_t n = r.Samples();
            r.data.resize(n);
            for (size_t i = 0; i < n; ++i)
                r.data[i] = r.bits == 16 ? static_cast<uint16_t>(pixels[2 * i] | (pixels[2 * i + 1] << 8)) : pixels[i];
            if (sbit)
            {
                // values were scaled up with their high bits replicated: shift them back
                for (auto &v : r.data)
                    v = static_cast<uint16_t>(v >> (16 - sbit));
                r.bits = sbit;
            }
            return r;
        }
    } // namespace emu
} // namespace Corvantis
