// TIFF through libtiff: grey, RGB and RGBA at 8 or 16 bits (deeper-than-8 samples scaled to
// the full 16-bit range) and 32-bit float, one strip group per file. Compression follows
// TIFFCompressionMethod; the two CCITT fax methods store a bilevel image (grey threshold at
// half range, white = 1), JPEG stores 8-bit samples.
#include "ImageFile.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace Corvantis
{
    namespace emu
    {
        namespace
        {
            // Holds the first libtiff error message of the current read or write on this thread.
            // Each ThrowIO below appends it to its message. Handlers clears it at the start of
            // every call.
            thread_local std::string t_tiffError;

            // Error handler given to libtiff. It formats the message into a 512-byte buffer, where
            // vsnprintf cuts off longer text. The text is kept only while no error has been stored
            // yet, so follow-on errors do not hide the first cause.
            void OnError(const char *module, const char *fmt, va_list ap)
            {
                char buf[512];
                std::vsnprintf(buf, sizeof buf, fmt, ap);
                if (t_tiffError.empty())
                    t_tiffError = (module ? std::string(module) + ": " : std::string()) + buf;
            }

            // Warnings are dropped, so they are neither printed nor stored in t_tiffError.
            void OnWarning(const char *, const char *, va_list) {}

            // libtiff's handlers are process-wide: installed once, they keep each thread's
            // first error of the current call.
            struct Handlers
            {
                // Built at the start of WriteTIFF and ReadTIFF, before TIFFOpen. call_once
                // installs the handlers a single time even when threads race. The clear runs on
                // every construction, so an error left by an earlier call on this thread does not
                // show up in this call's message.
                Handlers()
                {
                    static std::once_flag once;
                    std::call_once(once, [] {
                        TIFFSetErrorHandler(OnError);
                        TIFFSetWarningHandler(OnWarning);
                    });
                    t_tiffError.clear();
                }
            };

            // Owns the TIFF handle and closes it when the scope ends, including when a ThrowIO
            // unwinds. Code that closes the handle by hand must set t to nullptr so the destructor
            // does not close it a second time.
            struct Tiff
            {
                TIFF *t = nullptr;
                ~Tiff()
                {
                    if (t)
                        TIFFClose(t);
                }
            };

            // Maps each SDK compression constant onto the matching libtiff COMPRESSION_ value, one
            // to one. Any other value throws before WriteTIFF converts the raster or creates the
            // file.
            uint16_t Compression(int method)
            {
                switch (method)
                {
                case CORVANTIS_TIFF_COMPRESS_METHOD_NONE:
                    return COMPRESSION_NONE;
                case CORVANTIS_TIFF_COMPRESS_METHOD_PACKBITS:
                    return COMPRESSION_PACKBITS;
                case CORVANTIS_TIFF_COMPRESS_METHOD_DEFLATE:
                    return COMPRESSION_DEFLATE;
                case CORVANTIS_TIFF_COMPRESS_METHOD_ADOBE_DEFLATE:
                    return COMPRESSION_ADOBE_DEFLATE;
                case CORVANTIS_TIFF_COMPRESS_METHOD_CCITTFAX3:
                    return COMPRESSION_CCITTFAX3;
                case CORVANTIS_TIFF_COMPRESS_METHOD_CCITTFAX4:
                    return COMPRESSION_CCITTFAX4;
                case CORVANTIS_TIFF_COMPRESS_METHOD_LZW:
                    return COMPRESSION_LZW;
                case CORVANTIS_TIFF_COMPRESS_METHOD_JPEG:
                    return COMPRESSION_JPEG;
                default:
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                               ("Unknown TIFF compression method " + std::to_string(method) + ".").c_str());
                }
            }
        } // namespace

        // Works in this order: convert the raster to what the compression can hold, set the tags,
        // write scanline by scanline, flush. Any write failure deletes the partial file before
        // throwing.
        void WriteTIFF(const char *path, const Raster &in, int method)
        {
            uint16_t compression = Compression(method);
            // TIFF stores width and length as 32-bit fields; the casts to uint32_t below depend on
            // this check.
            if (in.width > 0xffffffffu || in.height > 0xffffffffu)
                ThrowNotSupported("The image is too large for a TIFF file.");
            bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
            // Rejected before any conversion or file creation, since the fax and JPEG branches
            // below turn the image into 8-bit integer samples.
            if (in.isFloat && (fax || compression == COMPRESSION_JPEG))
                ThrowNotSupported("Floating-point images cannot be stored with JPEG or fax compression.");
            Raster r = in;
            if (fax)
            {
                // Fax stores one bit per pixel. Colour is first folded to grey and scaled to 8
                // bits, and the row loop then thresholds each sample at 128.
                r = ToDepth(ToGrey(in), 8);
            }
            else if (compression == COMPRESSION_JPEG)
            {
                // The JPEG path takes 8-bit samples and no alpha: 16-bit input is scaled down and
                // a fourth channel is removed.
                r = DropAlpha(ToDepth(in, 8));
            }
            else if (!in.isFloat && in.bits != 8 && in.bits != 16)
            {
                // The row loop handles only 8- and 16-bit integer samples. A 12-bit raster
                // therefore becomes 16-bit, and a 1- to 7-bit raster becomes 8-bit.
                r = ToDepth(in, in.bits < 8 ? 8 : 16);
            }
            // Bits per sample written to the file: 1 for fax, 32 for float, otherwise the 8 or 16
            // left after the conversions above.
            unsigned bits = fax ? 1 : r.isFloat ? 32 : r.bits;
            uint32_t w = static_cast<uint32_t>(r.width), h = static_cast<uint32_t>(r.height);

            {
                // Opening the path through File first reports an unwritable path with the SDK's
                // own error, before libtiff is involved.
                File probe(path, "wb"); // a clear error for unwritable paths
                probe.Commit();
            }
            Handlers handlers;
            Tiff tif;
            tif.t = TIFFOpen(path, "w");
            if (!tif.t)
                ThrowIO("Unable to open file '" + std::string(path) + "' for writing: " + t_tiffError);
            TIFF *t = tif.t;
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(r.channels));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits));
            TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, r.isFloat ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
            TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
            // Fax data is tagged min-is-white, so a set bit is black. A single channel is
            // otherwise min-is-black, and three or four channels are RGB.
            uint16_t photometric = fax ? PHOTOMETRIC_MINISWHITE
                                       : r.channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
            // JPEG colour is stored as YCbCr. Setting JPEGCOLORMODE_RGB below lets the scanlines
            // stay RGB while libtiff does the conversion.
            if (compression == COMPRESSION_JPEG && r.channels >= 3)
                photometric = PHOTOMETRIC_YCBCR;
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
            // A fourth sample is declared as unassociated alpha, meaning the colour values are not
            // premultiplied.
            if (r.channels == 4)
            {
                uint16_t extra = EXTRASAMPLE_UNASSALPHA;
                TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
            }
            if (compression == COMPRESSION_JPEG)
            {
                // TIFF-JPEG quality is fixed at 75 here; the quality field of WriteOptions does
                // not reach this function.
                TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
                if (photometric == PHOTOMETRIC_YCBCR)
                    TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            }
            // Group 3 options 0 selects one-dimensional coding without fill bits.
            if (compression == COMPRESSION_CCITTFAX3)
                TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, 0);
            // whole image in one strip for the fax and JPEG methods (JPEG needs multiples of
            // 16 rows when subsampling), strips of about 64 KiB otherwise
            uint32_t rowsPerStrip = (fax || compression == COMPRESSION_JPEG) ? (h + 15) / 16 * 16
                                                                               : TIFFDefaultStripSize(t, 0);
            // Worked example for the fax and JPEG rows-per-strip value computed just above: h =
            // 100 gives (100 + 15) / 16 * 16 = 112. That is at least h, so the whole image lands
            // in one strip.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
            TIFFSetField(t, TIFFTAG_SOFTWARE, "Corvantis SDK");

            // The scanline size follows from the tags just set; for example, 1000 fax pixels give
            // 125 bytes. The buffer gets at least one byte, so data() is valid even when libtiff
            // reports zero.
            tmsize_t scanline = TIFFScanlineSize(t);
            std::vector<uint8_t> row(static_cast<size_t>(scanline > 0 ? scanline : 1), 0);
            // Number of samples in one raster row. r.data and r.fdata hold rows back to back with
            // no padding, so sample i of row y is at y * perRow + i.
            size_t perRow = r.width * r.channels;
            for (uint32_t y = 0; y < h; ++y)
            {
                if (fax)
                {
                    // The row is zeroed each time because only black bits are ORed in. Pixel x
                    // goes to byte x / 8, most significant bit first; for example, x = 10 sets
                    // 0x20 in byte 1.
                    std::fill(row.begin(), row.end(), 0);
                    for (size_t x = 0; x < r.width; ++x)
                        if (r.data[y * perRow + x] < 128) // black is 1 when min-is-white
                            row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
                else if (r.isFloat)
                {
                    // Float rows are copied as they are; the libtiff scanline holds the same
                    // number of 4-byte values.
                    std::memcpy(row.data(), &r.fdata[y * perRow], perRow * sizeof(float));
                }
                else if (bits == 8)
                {
                    // Raster samples are stored as 16-bit values even at 8 bits, so each one is
                    // narrowed to a byte.
                    for (size_t i = 0; i < perRow; ++i)
                        row[i] = static_cast<uint8_t>(r.data[y * perRow + i]);
                }
                else
                {
                    // 16-bit samples are passed in host byte order; libtiff writes them in the
                    // file's byte order.
                    std::memcpy(row.data(), &r.data[y * perRow], perRow * sizeof(uint16_t));
                }
                // On failure the handle is closed by hand and set to null, so the Tiff destructor
                // does nothing. The partial file is then removed before throwing.
                if (TIFFWriteScanline(t, row.data(), y, 0) < 0)
                {
                    TIFFClose(tif.t);
                    tif.t = nullptr;
                    std::remove(path);
                    ThrowIO("Unable to write TIFF file '" + std::string(path) + "': " + t_tiffError);
                }
            }
            // The flush result is saved before closing, so the handle is closed on both paths and
            // a failed final write still removes the file.
            bool ok = TIFFFlush(t) == 1;
            TIFFClose(tif.t);
            tif.t = nullptr;
            if (!ok)
            {
                std::remove(path);
                ThrowIO("Unable to write TIFF file '" + std::string(path) + "': " + t_tiffError);
            }
        }

        // Reads the first image of the file. Strip files with 8- or 16-bit unsigned or 32-bit
        // float samples are copied row by row at their own depth. Any other layout goes through
        // libtiff's RGBA reader and comes back as 8-bit.
        Raster ReadTIFF(const char *path)
        {
            {
                // Opening through File first reports a missing or unreadable file with the SDK's
                // own error, before libtiff tries.
                File probe(path, "rb");
            }
            Handlers handlers;
            Tiff tif;
            tif.t = TIFFOpen(path, "r");
            if (!tif.t)
                ThrowIO("Unable to read TIFF file '" + std::string(path) + "': " + t_tiffError);
            TIFF *t = tif.t;
            uint32_t w = 0, h = 0;
            // Width, length and photometric are read with plain TIFFGetField, so they keep these
            // starting values when the tag is absent. The other tags take libtiff's defaults.
            uint16_t spp = 1, bits = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG,
                     photometric = PHOTOMETRIC_MINISBLACK, compression = COMPRESSION_NONE;
            TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
            TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
            TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
            TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
            TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
            TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
            if (TooLarge(w, h))
                ThrowNotSupported("The TIFF file is too large or empty.");
            Raster r;
            r.width = w;
            r.height = h;

            // The direct path needs all of the following: strips, not tiles; interleaved samples;
            // 1, 3 or 4 samples of uint8, uint16 or float32; and a photometric that fits the
            // sample count. One sample requires min-is-black or min-is-white; three or four
            // require RGB, or YCbCr under JPEG. An 8-bit palette file fails this test and takes
            // the RGBA path.
            bool simple = !TIFFIsTiled(t) && planar == PLANARCONFIG_CONTIG && (spp == 1 || spp == 3 || spp == 4) &&
                          ((format == SAMPLEFORMAT_UINT && (bits == 8 || bits == 16)) ||
                           (format == SAMPLEFORMAT_IEEEFP && bits == 32)) &&
                          (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
                           photometric == PHOTOMETRIC_RGB ||
                           (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG)) &&
                          (spp == 1) == (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
            if (simple)
            {
                // Makes libtiff's JPEG codec return RGB instead of YCbCr, so these rows can be
                // copied like RGB.
                if (photometric == PHOTOMETRIC_YCBCR)
                    TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
                r.channels = spp;
                r.isFloat = format == SAMPLEFORMAT_IEEEFP;
                r.bits = r.isFloat ? 32 : bits;
                size_t perRow = r.width * r.channels;
                tmsize_t scanline = TIFFScanlineSize(t);
                // Bytes the raster takes from each row; for example, 640 × 3 channels × 2 bytes =
                // 3840 for 16-bit RGB. A shorter libtiff scanline would make the copies below read
                // past the row buffer.
                size_t need = perRow * (bits / 8);
                if (scanline < 0 || static_cast<size_t>(scanline) < need)
                    ThrowIO("The TIFF file has inconsistent rows.");
                std::vector<uint8_t> row(static_cast<size_t>(scanline));
                // grown row by row: a file that announces more than it holds fails early
                for (uint32_t y = 0; y < h; ++y)
                {
                    if (TIFFReadScanline(t, row.data(), y, 0) < 0)
                        ThrowIO("Unable to read TIFF file '" + std::string(path) + "': " + t_tiffError);
                    if (r.isFloat)
                    {
                        const float *f = reinterpret_cast<const float *>(row.data());
                        r.fdata.insert(r.fdata.end(), f, f + perRow);
                    }
                    else if (bits == 16)
                    {
                        // libtiff hands back 16-bit samples in host byte order, so they can be
                        // inserted directly.
                        const uint16_t *v = reinterpret_cast<const uint16_t *>(row.data());
                        r.data.insert(r.data.end(), v, v + perRow);
                    }
                    else
                    {
                        r.data.insert(r.data.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(perRow));
                    }
                }
                // Integer min-is-white data is inverted so that 0 means black. At 8 bits, a stored
                // 10 becomes 245. Float samples are left as stored.
                if (photometric == PHOTOMETRIC_MINISWHITE && !r.isFloat)
                {
                    uint16_t max = static_cast<uint16_t>((1u << bits) - 1);
                    for (auto &v : r.data)
                        v = static_cast<uint16_t>(max - v);
                }
                return r;
            }

            // anything else (bilevel, palette, tiles, planes, other depths) through libtiff's
            // RGBA reader, 8 bits per sample (uninitialised until read)
            std::unique_ptr<uint32_t[]> rgba(new uint32_t[static_cast<size_t>(w) * h]);
            // Fills one packed word per pixel, top row first, read with the TIFFGet macros. The
            // final 1 tells libtiff to stop at the first error.
            if (!TIFFReadRGBAImageOriented(t, w, h, rgba.get(), ORIENTATION_TOPLEFT, 1))
                ThrowIO("Unable to read TIFF file '" + std::string(path) + "': " + t_tiffError);
            // A single non-palette sample stays grey and is taken from the red byte. Palette and
            // colour files become 3 channels, or 4 when the file has four or more samples.
            bool grey = spp == 1 && photometric != PHOTOMETRIC_PALETTE;
            r.channels = grey ? 1 : spp >= 4 ? 4 : 3;
            r.bits = 8;
            r.data.resize(r.Samples());
            for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
            {
                uint32_t p = rgba[i];
                if (grey)
                {
                    r.data[i] = static_cast<uint16_t>(TIFFGetR(p));
                    continue;
                }
                uint16_t *o = &r.data[i * r.channels];
                o[0] = static_cast<uint16_t>(TIFFGetR(p));
                o[1] = static_cast<uint16_t>(TIFFGetG(p));
                o[2] = static_cast<uint16_t>(TIFFGetB(p));
                if (r.channels == 4)
                    o[3] = static_cast<uint16_t>(TIFFGetA(p));
            }
            return r;
        }
    } // namespace emu
} // namespace Corvantis
