/*
 * Implements Image over an ImageData record that holds the pixel buffer, its geometry and its
 * transport metadata. Every buffer is zero-filled and sized from Measure, and every set of
 * geometry goes through Install. Load reads the whole file, picks a decoder from the content or
 * the requested format, then encodes the decoded raster or the SI header into ImageData. Save
 * checks the data, decodes ImageData into a raster and hands it to the codec for the format; RAW
 * and SI files skip the raster and write the buffer itself. DeepCopy duplicates the buffer and
 * chunk data, so no memory is shared between images.
 */
#include "ImageData.h"
#include "Chunks.h"
#include "ImageFile.h"
#include "processing/Statistics.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstring>
#include <string>

namespace Corvantis
{
    using emu::PixelFormatInfo;

    namespace emu
    {
        // Shared lookup that turns an unknown pixel format into an invalid-parameter error, so
        // ImageData::format is never left null by the constructor, Reset or ResetPayload.
        const PixelFormatInfo &CheckedFormat(int pixelFormat)
        {
            const PixelFormatInfo *f = FindPixelFormat(pixelFormat);
            if (!f)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                           ("Unknown pixel format " + std::to_string(pixelFormat) + ".").c_str());
            return *f;
        }

        namespace
        {
            using Buffer = std::unique_ptr<uint8_t, Image::ImageData::FreeDeleter>;

            // Row stride and total byte size as computed by Measure.
            struct Geometry
            {
                size_t stride = 0;
                size_t imageSize = 0;
            };

            // Wraps Measure so that an overflowing geometry throws instead of returning false;
            // used where the caller supplied the sizes.
            Geometry Checked(size_t width, size_t height, const PixelFormatInfo &format, size_t xPadding,
                             size_t yPadding)
            {
                Geometry g;
                if (!emu::Measure(width, height, format, xPadding, yPadding, g.stride, g.imageSize))
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image dimensions are too large.");
                return g;
            }

            // Zeroed memory: calloc leaves untouched pages unmapped, so large empty images
            // cost nothing until written.
            Buffer Zeroed(size_t bytes)
            {
                // A zero-byte image gets no allocation, so GetData returns null for it.
                if (bytes == 0)
                    return Buffer();
                void *p = std::calloc(bytes, 1);
                if (!p)
                    CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate memory for the image.");
                return Buffer(static_cast<uint8_t *>(p));
            }

            // The one place that sets geometry. It also resets payload metadata to an uncompressed
            // image with no error, with valid size equal to the geometry, with no CRC and with no
            // chunk data. Callers that need other payload values overwrite them afterwards.
            // frameID, timestamp, id, streamIndex and colorProcessing are not touched and keep
            // their earlier values.
            void Install(Image::ImageData &d, Buffer buffer, size_t bufferSize, size_t width, size_t height,
                         size_t offsetX, size_t offsetY, const PixelFormatInfo &format, size_t xPadding,
                         size_t yPadding, const Geometry &g)
            {
                d.buffer = std::move(buffer);
                d.bufferSize = bufferSize;
                d.width = width;
                d.height = height;
                d.offsetX = offsetX;
                d.offsetY = offsetY;
                d.xPadding = xPadding;
                d.yPadding = yPadding;
                d.stride = g.stride;
                d.imageSize = g.imageSize;
                d.validPayloadSize = g.imageSize;
                d.format = &format;
                d.tlPayloadType = CORVANTIS_TLPAYLOAD_TYPE_IMAGE;
                d.imagePayloadType = CORVANTIS_IMAGE_PAYLOAD_TYPE_IMAGE;
                d.status = CORVANTIS_IMAGE_STATUS_NO_ERROR;
                d.hasCRC = false;
                d.crc = 0;
                d.chunkData.reset();
            }

            // Payload types whose data may be shorter than the geometry. The incomplete-data
            // checks in ResetPayload, SaveAs and IsIncomplete exempt them.
            bool CompressedPayload(TLPayloadType t)
            {
                switch (t)
                {
                case CORVANTIS_TLPAYLOAD_TYPE_JPEG:
                case CORVANTIS_TLPAYLOAD_TYPE_JPEG2000:
                case CORVANTIS_TLPAYLOAD_TYPE_H264:
                case CORVANTIS_TLPAYLOAD_TYPE_LOSSLESS_COMPRESSED:
                case CORVANTIS_TLPAYLOAD_TYPE_LOSSY_COMPRESSED:
                case CORVANTIS_TLPAYLOAD_TYPE_JPEG_LOSSLESS_COMPRESSED:
                    return true;
                default:
                    return false;
                }
            }

            // Any transport type not listed here, including JPEG 2000 and H.264, is reported as a
            // plain image payload.
            ImagePayloadType ImagePayloadOf(TLPayloadType t)
            {
                switch (t)
                {
                case CORVANTIS_TLPAYLOAD_TYPE_JPEG:
                    return CORVANTIS_IMAGE_PAYLOAD_TYPE_JPEG;
                case CORVANTIS_TLPAYLOAD_TYPE_LOSSLESS_COMPRESSED:
                    return CORVANTIS_IMAGE_PAYLOAD_TYPE_LOSSLESS_COMPRESSED;
                case CORVANTIS_TLPAYLOAD_TYPE_LOSSY_COMPRESSED:
                    return CORVANTIS_IMAGE_PAYLOAD_TYPE_LOSSY_COMPRESSED;
                case CORVANTIS_TLPAYLOAD_TYPE_JPEG_LOSSLESS_COMPRESSED:
                    return CORVANTIS_IMAGE_PAYLOAD_TYPE_JPEG_LOSSLESS_COMPRESSED;
                case CORVANTIS_TLPAYLOAD_TYPE_CHUNK_DATA:
                    return CORVANTIS_IMAGE_PAYLOAD_TYPE_EXTENDED_CHUNK;
                case CORVANTIS_TLPAYLOAD_TYPE_UNKNOWN:
                    return CORVANTIS_IMAGE_PAYLOAD_TYPE_UNKNOWN;
                default:
                    return CORVANTIS_IMAGE_PAYLOAD_TYPE_IMAGE;
                }
            }

            // Geometry, format and pixels in one step; the source may lie in the old buffer.
            void Reset(Image::ImageData &d, size_t width, size_t height, size_t offsetX, size_t offsetY,
                       int pixelFormat, const void *pData, bool withData)
            {
                const PixelFormatInfo &format = CheckedFormat(pixelFormat);
                Geometry g = Checked(width, height, format, 0, 0);
                // A null pointer is accepted only when the geometry has zero bytes.
                if (withData && !pData && g.imageSize != 0)
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image data pointer is null.");
                // The new buffer is filled before Install frees the old one, which is what lets
                // pData point into the current buffer.
                Buffer buffer = Zeroed(g.imageSize);
                if (withData && g.imageSize != 0)
                    std::memcpy(buffer.get(), pData, g.imageSize);
                Install(d, std::move(buffer), g.imageSize, width, height, offsetX, offsetY, format, 0, 0, g);
            }

            void ResetPayload(Image::ImageData &d, size_t width, size_t height, size_t offsetX, size_t offsetY,
                              int pixelFormat, const void *pData, TLPayloadType payloadType, size_t dataSize)
            {
                const PixelFormatInfo &format = CheckedFormat(pixelFormat);
                Geometry g = Checked(width, height, format, 0, 0);
                // A null pointer is accepted only with a zero dataSize.
                if (!pData && dataSize != 0)
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image data pointer is null.");
                // the buffer always covers the geometry, so readers of GetImageSize() bytes
                // stay inside it whatever the payload size
                size_t bufferSize = std::max(g.imageSize, dataSize);
                Buffer buffer = Zeroed(bufferSize);
                if (dataSize != 0)
                    std::memcpy(buffer.get(), pData, dataSize);
                Install(d, std::move(buffer), bufferSize, width, height, offsetX, offsetY, format, 0, 0, g);
                d.tlPayloadType = payloadType;
                d.imagePayloadType = ImagePayloadOf(payloadType);
                d.validPayloadSize = dataSize;
                // An uncompressed payload shorter than the geometry is flagged. For example, if
                // the geometry needs 307200 bytes and 300000 arrive, the status becomes
                // DATA_INCOMPLETE; a compressed payload of that size keeps NO_ERROR.
                if (!CompressedPayload(payloadType) && dataSize < g.imageSize)
                    d.status = CORVANTIS_IMAGE_STATUS_DATA_INCOMPLETE;
            }

            // Returns the lower-cased text after the last dot, but only if that dot comes after
            // the last '/'. "a/B.TIF" gives "tif", while "dir.v2/img" and "file." both give "". A
            // backslash is not treated as a separator.
            std::string Extension(const char *path)
            {
                std::string p(path);
                size_t slash = p.find_last_of('/');
                size_t dot = p.find_last_of('.');
                if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                    return "";
                std::string ext = p.substr(dot + 1);
                for (char &c : ext)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return ext;
            }

            // An unrecognised or missing extension throws and asks the caller to give the format
            // explicitly.
            ImageFileFormat FormatFromExtension(const char *path)
            {
                std::string ext = Extension(path);
                if (ext == "pgm")
                    return CORVANTIS_IMAGE_FILE_FORMAT_PGM;
                if (ext == "ppm")
                    return CORVANTIS_IMAGE_FILE_FORMAT_PPM;
                if (ext == "bmp")
                    return CORVANTIS_IMAGE_FILE_FORMAT_BMP;
                if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif")
                    return CORVANTIS_IMAGE_FILE_FORMAT_JPEG;
                if (ext == "jp2" || ext == "j2k" || ext == "j2c" || ext == "jpc")
                    return CORVANTIS_IMAGE_FILE_FORMAT_JPEG2000;
                if (ext == "tif" || ext == "tiff")
                    return CORVANTIS_IMAGE_FILE_FORMAT_TIFF;
                if (ext == "png")
                    return CORVANTIS_IMAGE_FILE_FORMAT_PNG;
                if (ext == "raw")
                    return CORVANTIS_IMAGE_FILE_FORMAT_RAW;
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                           ("Unable to tell the image file format from the file name '" + std::string(path) +
                            "'; give the format.")
                               .c_str());
            }

            // These extensions select a bare JPEG 2000 codestream; other JPEG 2000 names, such as
            // .jp2, get the boxed JP2 file.
            bool Codestream(const char *path)
            {
                std::string ext = Extension(path);
                return ext == "j2k" || ext == "j2c" || ext == "jpc";
            }

            // Defaults used by Save(path, format). Each option overload of Save replaces only the
            // fields its option struct carries.
            struct WriteOptions
            {
                bool binary = true;
                bool indexed = false;
                unsigned quality = 75;
                bool progressive = false;
                bool interlaced = false;
                unsigned level = 6;
                int tiffCompression = CORVANTIS_TIFF_COMPRESS_METHOD_LZW;
                unsigned ratio = 16;
            };

            const char *CheckedName(const char *pFilename)
            {
                if (!pFilename || !*pFilename)
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The file name is empty.");
                return pFilename;
            }

            // Checks run in this order: name, format from the extension, known format, non-empty
            // image. RAW is handled before the completeness checks, so an incomplete or compressed
            // payload can still be written raw.
            void SaveAs(const Image::ImageData &d, const char *path, ImageFileFormat format,
                        const WriteOptions &o)
            {
                path = CheckedName(path);
                if (format == CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT)
                    format = FormatFromExtension(path);
                if (format == CORVANTIS_IMAGE_FILE_FORMAT_JPEG12_C)
                    CORV_THROW(CORVANTIS_ERR_NOT_IMPLEMENTED, "12-bit JPEG files are not supported.");
                // Relies on the file-format constants running from PGM to RAW; FROM_FILE_EXT has
                // already been resolved above.
                if (format < CORVANTIS_IMAGE_FILE_FORMAT_PGM || format > CORVANTIS_IMAGE_FILE_FORMAT_RAW)
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                               ("Unknown image file format " + std::to_string(static_cast<int>(format)) + ".")
                                   .c_str());
                if (d.imageSize == 0)
                    CORV_THROW(CORVANTIS_ERR_NO_DATA, "The image has no data to save.");
                if (format == CORVANTIS_IMAGE_FILE_FORMAT_RAW)
                {
                    WriteRAW(path, d);
                    return;
                }
                // Only uncompressed payloads reach this error. Compressed ones, whatever their
                // size, get the NOT_SUPPORTED error just below instead.
                if (d.validPayloadSize < d.imageSize && !CompressedPayload(d.tlPayloadType))
                    CORV_THROW(CORVANTIS_ERR_INVALID_BUFFER, "The image is incomplete and cannot be saved.");
                if (CompressedPayload(d.tlPayloadType))
                    CORV_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                               "The image holds a compressed payload; save it as RAW or convert it first.");
                // Decode turns the buffer into the raster form that every codec writer takes.
                Raster r = Decode(d);
                switch (format)
                {
                case CORVANTIS_IMAGE_FILE_FORMAT_PGM:
                    WritePNM(path, r, false, o.binary);
                    break;
                case CORVANTIS_IMAGE_FILE_FORMAT_PPM:
                    WritePNM(path, r, true, o.binary);
                    break;
                case CORVANTIS_IMAGE_FILE_FORMAT_BMP:
                    WriteBMP(path, r, o.indexed);
                    break;
                case CORVANTIS_IMAGE_FILE_FORMAT_JPEG:
                    WriteJPEG(path, r, o.quality, o.progressive);
                    break;
                case CORVANTIS_IMAGE_FILE_FORMAT_JPEG2000:
                    WriteJP2(path, r, o.ratio, Codestream(path));
                    break;
                case CORVANTIS_IMAGE_FILE_FORMAT_TIFF:
                    WriteTIFF(path, r, o.tiffCompression);
                    break;
                case CORVANTIS_IMAGE_FILE_FORMAT_PNG:
                    WritePNG(path, r, o.interlaced, o.level);
                    break;
                default:
                    break;
                }
            }

            enum class Sniffed
            {
                unknown, si, png, jpeg, bmp, tiff, pnm, jp2, j2k
            };

            // Detects the file type from its leading bytes, checking SI first. For PNM, only P2,
            // P3, P5 and P6 are recognised, so P1 and P4 bitmaps come back unknown.
            Sniffed Sniff(const std::vector<uint8_t> &f)
            {
                auto starts = [&](const char *sig, size_t n) {
                    return f.size() >= n && std::memcmp(f.data(), sig, n) == 0;
                };
                if (IsSI(f))
                    return Sniffed::si;
                if (starts("\x89PNG\r\n\x1a\n", 8))
                    return Sniffed::png;
                if (starts("\xff\xd8\xff", 3))
                    return Sniffed::jpeg;
                if (starts("BM", 2))
                    return Sniffed::bmp;
                if (starts("II*\0", 4) || starts("MM\0*", 4))
                    return Sniffed::tiff;
                if (starts("\0\0\0\x0cjP  \r\n\x87\n", 12))
                    return Sniffed::jp2;
                if (starts("\xff\x4f\xff\x51", 4))
                    return Sniffed::j2k;
                if (f.size() >= 2 && f[0] == 'P' && (f[1] == '2' || f[1] == '3' || f[1] == '5' || f[1] == '6'))
                    return Sniffed::pnm;
                return Sniffed::unknown;
            }

            // Maps an explicitly requested file format to a decoder. RAW and 12-bit JPEG throw
            // because they cannot be loaded; JPEG 2000 picks codestream or JP2 from the extension.
            Sniffed FromFormat(ImageFileFormat format, const char *path)
            {
                switch (format)
                {
                case CORVANTIS_IMAGE_FILE_FORMAT_PGM:
                case CORVANTIS_IMAGE_FILE_FORMAT_PPM:
                    return Sniffed::pnm;
                case CORVANTIS_IMAGE_FILE_FORMAT_BMP:
                    return Sniffed::bmp;
                case CORVANTIS_IMAGE_FILE_FORMAT_JPEG:
                    return Sniffed::jpeg;
                case CORVANTIS_IMAGE_FILE_FORMAT_JPEG2000:
                    return Codestream(path) ? Sniffed::j2k : Sniffed::jp2;
                case CORVANTIS_IMAGE_FILE_FORMAT_TIFF:
                    return Sniffed::tiff;
                case CORVANTIS_IMAGE_FILE_FORMAT_PNG:
                    return Sniffed::png;
                case CORVANTIS_IMAGE_FILE_FORMAT_RAW:
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                               "A RAW file carries no geometry or pixel format and cannot be loaded; save with "
                               "SIOption to keep them.");
                case CORVANTIS_IMAGE_FILE_FORMAT_JPEG12_C:
                    CORV_THROW(CORVANTIS_ERR_NOT_IMPLEMENTED, "12-bit JPEG files are not supported.");
                default:
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                               ("Unknown image file format " + std::to_string(static_cast<int>(format)) + ".")
                                   .c_str());
                }
            }
        } // namespace

        // Computes stride as row bytes plus xPadding, then stride times height plus yPadding,
        // returning false on any overflow. For example, 640 row bytes, xPadding 16, height 480 and
        // yPadding 64 give stride 656 and size 656 × 480 + 64 = 314944.
        bool Measure(size_t width, size_t height, const PixelFormatInfo &format, size_t xPadding, size_t yPadding,
                     size_t &stride, size_t &imageSize)
        {
            size_t row = 0;
            if (!RowBytes(format, width, row) || row > SIZE_MAX - xPadding)
                return false;
            stride = row + xPadding;
            // With height 0 the division is skipped, and the size becomes yPadding alone.
            if (height != 0 && stride > SIZE_MAX / height)
                return false;
            imageSize = stride * height;
            if (imageSize > SIZE_MAX - yPadding)
                return false;
            imageSize += yPadding;
            return true;
        }

        // minBuffer lets the buffer exceed the geometry; ReadSI passes the stored payload byte
        // count. The buffer is never smaller than the geometry.
        void Allocate(Image::ImageData &d, size_t width, size_t height, size_t offsetX, size_t offsetY,
                      const PixelFormatInfo &format, size_t xPadding, size_t yPadding, size_t minBuffer)
        {
            Geometry g = Checked(width, height, format, xPadding, yPadding);
            size_t bufferSize = std::max(g.imageSize, minBuffer);
            Install(d, Zeroed(bufferSize), bufferSize, width, height, offsetX, offsetY, format, xPadding, yPadding,
                    g);
        }

        // zlib CRC-32 over the valid payload, capped at the buffer size. Empty data gives the
        // initial CRC of 0.
        uint32_t PayloadCRC(const Image::ImageData &d)
        {
            uLong crc = crc32(0L, Z_NULL, 0);
            const uint8_t *p = d.buffer.get();
            size_t n = std::min(d.validPayloadSize, d.bufferSize);
            while (n > 0)
            {
                // zlib's crc32 takes a uInt length, so large payloads are fed in pieces of at most
                // 1 GiB.
                uInt chunk = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
                crc = crc32(crc, p, chunk);
                p += chunk;
                n -= chunk;
            }
            return static_cast<uint32_t>(crc);
        }
    } // namespace emu

    // ------------------------------------------------------------------ construction
    Image::Image() : m_pImageData(new ImageData)
    {
        // A new image has the unknown pixel format and no buffer. The getters dereference format,
        // so it must be set here.
        m_pImageData->format = &emu::CheckedFormat(UNKNOWN_PIXELFORMAT);
    }

    // Image owns its ImageData and deletes it here.
    Image::~Image() { delete m_pImageData; }

    ImagePtr ImageAccess::New() { return ImagePtr(new Image()); }

    ImagePtr Image::Create() { return ImageAccess::New(); }

    // Builds a new image and deep-copies the source into it, so the two share no buffer.
    ImagePtr Image::Create(const ImagePtr image)
    {
        ImagePtr copy = ImageAccess::New();
        copy->DeepCopy(image);
        return copy;
    }

    ImagePtr Image::Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                           void *pData)
    {
        ImagePtr img = ImageAccess::New();
        img->ResetImage(width, height, offsetX, offsetY, pixelFormat, pData);
        return img;
    }

    ImagePtr Image::Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                           void *pData, TLPayloadType dataPayloadType, size_t dataSize)
    {
        ImagePtr img = ImageAccess::New();
        img->ResetImage(width, height, offsetX, offsetY, pixelFormat, pData, dataPayloadType, dataSize);
        return img;
    }

    // An explicit format overrides the content check, except that RAW with SI content still reads
    // as SI. With FROM_FILE_EXT, the content decides first, and the extension is used only when
    // the content is unknown.
    ImagePtr Image::Load(const char *pFilename, ImageFileFormat format)
    {
        const char *path = emu::CheckedName(pFilename);
        std::vector<uint8_t> file = emu::ReadAll(path);
        emu::Sniffed kind = emu::Sniff(file);
        if (format != CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT)
        {
            // SI files are raw data with a header: RAW reads them too
            if (!(format == CORVANTIS_IMAGE_FILE_FORMAT_RAW && kind == emu::Sniffed::si))
                kind = emu::FromFormat(format, path);
        }
        else if (kind == emu::Sniffed::unknown)
        {
            kind = emu::FromFormat(emu::FormatFromExtension(path), path);
        }
        ImagePtr img = ImageAccess::New();
        // The image is created first so that ReadSI and Encode can fill its data in place.
        ImageData &d = ImageAccess::Of(*static_cast<Image *>(img.get()));
        emu::Raster r;
        switch (kind)
        {
        case emu::Sniffed::si:
            emu::ReadSI(file, d);
            return img;
        case emu::Sniffed::pnm:
            r = emu::ReadPNM(file);
            break;
        case emu::Sniffed::bmp:
            r = emu::ReadBMP(file);
            break;
        case emu::Sniffed::jpeg:
            r = emu::ReadJPEG(file);
            break;
        case emu::Sniffed::png:
            // The PNG, TIFF and JPEG 2000 readers reopen the path themselves, so the read bytes
            // are not used.
            file.clear();
            r = emu::ReadPNG(path);
            break;
        case emu::Sniffed::tiff:
            file.clear();
            r = emu::ReadTIFF(path);
            break;
        case emu::Sniffed::jp2:
        case emu::Sniffed::j2k:
            file.clear();
            r = emu::ReadJP2(path, kind == emu::Sniffed::j2k);
            break;
        default:
            CORV_THROW(CORVANTIS_ERR_IO, "Unknown image file content.");
        }
        // Encodes the decoded raster into the new image's data.
        emu::Encode(r, d);
        return img;
    }

    // Returns null for any status not listed.
    const char *Image::GetImageStatusDescription(ImageStatus status)
    {
        switch (status)
        {
        case CORVANTIS_IMAGE_STATUS_UNKNOWN_ERROR:
            return "The image has an unknown error.";
        case CORVANTIS_IMAGE_STATUS_NO_ERROR:
            return "The image has no error.";
        case CORVANTIS_IMAGE_STATUS_CRC_CHECK_FAILED:
            return "The image data does not match its CRC.";
        case CORVANTIS_IMAGE_STATUS_DATA_OVERFLOW:
            return "More data arrived than the image buffer holds.";
        case CORVANTIS_IMAGE_STATUS_MISSING_PACKETS:
            return "Packets of the image were lost: part of its data is missing.";
        case CORVANTIS_IMAGE_STATUS_LEADER_BUFFER_SIZE_INCONSISTENT:
            return "The image leader gives a size that does not match the payload.";
        case CORVANTIS_IMAGE_STATUS_TRAILER_BUFFER_SIZE_INCONSISTENT:
            return "The image trailer gives a size that does not match the payload.";
        case CORVANTIS_IMAGE_STATUS_PACKETID_INCONSISTENT:
            return "Packet IDs of the image are out of sequence.";
        case CORVANTIS_IMAGE_STATUS_MISSING_LEADER:
            return "The image leader was not received.";
        case CORVANTIS_IMAGE_STATUS_MISSING_TRAILER:
            return "The image trailer was not received.";
        case CORVANTIS_IMAGE_STATUS_DATA_INCOMPLETE:
            return "The image holds less data than its geometry needs.";
        case CORVANTIS_IMAGE_STATUS_INFO_INCONSISTENT:
            return "The image information is inconsistent.";
        case CORVANTIS_IMAGE_STATUS_CHUNK_DATA_INVALID:
            return "The chunk data of the image cannot be parsed.";
        case CORVANTIS_IMAGE_STATUS_NO_SYSTEM_RESOURCES:
            return "The system ran out of resources for the image.";
        default:
            return nullptr;
        }
    }

    // ------------------------------------------------------------------ data
    void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat)
    {
        // Allocates a zero-filled buffer for the new geometry and drops the old pixels.
        emu::Reset(*m_pImageData, width, height, offsetX, offsetY, pixelFormat, nullptr, false);
    }

    void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                           void *pData)
    {
        emu::Reset(*m_pImageData, width, height, offsetX, offsetY, pixelFormat, pData, true);
    }

    void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                           void *pData, TLPayloadType dataPayloadType, size_t dataSize)
    {
        emu::ResetPayload(*m_pImageData, width, height, offsetX, offsetY, pixelFormat, pData, dataPayloadType,
                          dataSize);
    }

    // Copying into itself returns at once. A source that is not this library's Image is rejected.
    // The buffer and the chunk copy are built before any field is assigned, so a failed allocation
    // leaves the target unchanged. inUse and onRelease are not copied.
    void Image::DeepCopy(const ImagePtr pSrcImage)
    {
        IImage *src = pSrcImage.operator->();
        if (src == this)
            return;
        const Image *img = dynamic_cast<const Image *>(src);
        if (!img)
            CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The source is not an image of this library.");
        const ImageData &s = *img->m_pImageData;
        emu::Buffer buffer = emu::Zeroed(s.bufferSize);
        // The whole bufferSize is copied, not just imageSize, so a payload larger than the
        // geometry survives.
        if (s.bufferSize != 0)
            std::memcpy(buffer.get(), s.buffer.get(), s.bufferSize);
        std::shared_ptr<ChunkData> chunk;
        if (s.chunkData)
            chunk = std::make_shared<ChunkData>(*s.chunkData);
        ImageData &d = *m_pImageData;
        d.buffer = std::move(buffer);
        d.bufferSize = s.bufferSize;
        d.width = s.width;
        d.height = s.height;
        d.offsetX = s.offsetX;
        d.offsetY = s.offsetY;
        d.xPadding = s.xPadding;
        d.yPadding = s.yPadding;
        d.stride = s.stride;
        d.format = s.format;
        d.imageSize = s.imageSize;
        d.validPayloadSize = s.validPayloadSize;
        d.tlPayloadType = s.tlPayloadType;
        d.imagePayloadType = s.imagePayloadType;
        d.status = s.status;
        d.colorProcessing = s.colorProcessing;
        d.id = s.id;
        d.streamIndex = s.streamIndex;
        d.frameID = s.frameID;
        d.timestamp = s.timestamp;
        d.chunkLayoutId = s.chunkLayoutId;
        d.hasCRC = s.hasCRC;
        d.crc = s.crc;
        d.chunkData = std::move(chunk);
    }

    void Image::Release()
    {
        // exchange lets only the first Release after the image was marked in use call onRelease;
        // further calls do nothing.
        if (m_pImageData->inUse.exchange(false) && m_pImageData->onRelease)
            m_pImageData->onRelease();
    }

    bool Image::IsInUse() { return m_pImageData->inUse.load(); }

    // ------------------------------------------------------------------ properties
    ColorProcessingAlgorithm Image::GetColorProcessing() const { return m_pImageData->colorProcessing; }
    uint64_t Image::GetID() const { return m_pImageData->id; }
    uint64_t Image::GetStreamIndex() const { return m_pImageData->streamIndex; }
    void *Image::GetData() const { return m_pImageData->buffer.get(); }
    void *Image::GetPrivateData() const { return m_pImageData; }
    const void *Image::GetImageData() const { return m_pImageData->buffer.get(); }

    // Signed and float types have fixed limits. Other types use 2^cbits − 1 with cbits capped at
    // 32, so 12 bits give 4095; a format with 0 bits gives 0.
    float Image::GetDataAbsoluteMax() const
    {
        const PixelFormatInfo &f = *m_pImageData->format;
        switch (f.intType)
        {
        case CORVANTIS_INT_TYPE_FLOAT32:
            return FLT_MAX;
        case CORVANTIS_INT_TYPE_INT8:
            return 127.0f;
        case CORVANTIS_INT_TYPE_INT16:
            return 32767.0f;
        default:
            return f.cbits == 0 ? 0.0f : static_cast<float>((1ull << std::min(f.cbits, 32u)) - 1);
        }
    }

    float Image::GetDataAbsoluteMin() const
    {
        switch (m_pImageData->format->intType)
        {
        case CORVANTIS_INT_TYPE_FLOAT32:
            return -FLT_MAX;
        case CORVANTIS_INT_TYPE_INT8:
            return -128.0f;
        case CORVANTIS_INT_TYPE_INT16:
            return -32768.0f;
        default:
            return 0.0f;
        }
    }

    size_t Image::GetBufferSize() const { return m_pImageData->bufferSize; }
    size_t Image::GetWidth() const { return m_pImageData->width; }
    size_t Image::GetHeight() const { return m_pImageData->height; }
    size_t Image::GetStride() const { return m_pImageData->stride; }
    size_t Image::GetBitsPerPixel() const { return m_pImageData->format->bpp; }
    size_t Image::GetNumChannels() const { return m_pImageData->format->channels; }
    size_t Image::GetXOffset() const { return m_pImageData->offsetX; }
    size_t Image::GetYOffset() const { return m_pImageData->offsetY; }
    size_t Image::GetXPadding() const { return m_pImageData->xPadding; }
    size_t Image::GetYPadding() const { return m_pImageData->yPadding; }
    uint64_t Image::GetFrameID() const { return m_pImageData->frameID; }
    ImagePayloadType Image::GetImagePayloadType() const { return m_pImageData->imagePayloadType; }
    size_t Image::GetPayloadType() const { return static_cast<size_t>(m_pImageData->tlPayloadType); }
    TLPayloadType Image::GetTLPayloadType() const { return m_pImageData->tlPayloadType; }
    uint64_t Image::GetTLPixelFormat() const { return m_pImageData->format->pfnc; }

    // Reported as the PFNC namespace only when the format carries a nonzero PFNC code.
    TLPixelFormatNamespace Image::GetTLPixelFormatNamespace() const
    {
        return m_pImageData->format->pfnc ? CORVANTIS_TLPIXELFORMAT_NAMESPACE_PFNC_32BIT
                                          : CORVANTIS_TLPIXELFORMAT_NAMESPACE_UNKNOWN;
    }

    GenICam::gcstring Image::GetPixelFormatName() const { return GenICam::gcstring(m_pImageData->format->name); }
    PixelFormatEnums Image::GetPixelFormat() const { return m_pImageData->format->format; }
    PixelFormatIntType Image::GetPixelFormatIntType() const { return m_pImageData->format->intType; }

    // Incomplete when the status says so, or when an uncompressed payload is shorter than the
    // geometry.
    bool Image::IsIncomplete() const
    {
        const ImageData &d = *m_pImageData;
        if (d.status == CORVANTIS_IMAGE_STATUS_MISSING_PACKETS || d.status == CORVANTIS_IMAGE_STATUS_DATA_INCOMPLETE)
            return true;
        return !emu::CompressedPayload(d.tlPayloadType) && d.validPayloadSize < d.imageSize;
    }

    size_t Image::GetValidPayloadSize() const { return m_pImageData->validPayloadSize; }
    uint64_t Image::GetChunkLayoutId() const { return m_pImageData->chunkLayoutId; }
    uint64_t Image::GetTimeStamp() const { return m_pImageData->timestamp; }
    size_t Image::GetImageSize() const { return m_pImageData->imageSize; }
    ImageStatus Image::GetImageStatus() const { return m_pImageData->status; }

    // Counts as compressed either through the pixel format's kind or through the transport payload
    // type.
    bool Image::IsCompressed() const
    {
        return m_pImageData->format->kind == emu::PixelKind::compressed ||
               emu::CompressedPayload(m_pImageData->tlPayloadType);
    }

    // Throws when no chunk data is attached, rather than returning an empty object.
    const ChunkData &Image::GetChunkData() const
    {
        if (!m_pImageData->chunkData)
            CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE, "The image carries no chunk data.");
        return *m_pImageData->chunkData;
    }

    // Requires both a ChunkData object and for that object to be attached.
    bool Image::HasChunkData() const
    {
        return m_pImageData->chunkData && ChunkAccess::Attached(*m_pImageData->chunkData);
    }

    void Image::CalculateStatistics(ImageStatistics &pStatistics)
    {
        emu::proc::CalculateStatistics(*m_pImageData, pStatistics);
    }

    bool Image::HasCRC() const { return m_pImageData->hasCRC; }

    // Recomputes the CRC over the valid payload and compares it with the stored value. Within this
    // code, only ReadSI sets hasCRC.
    bool Image::CheckCRC() const
    {
        if (!m_pImageData->hasCRC)
            CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE, "The image carries no CRC to check.");
        return emu::PayloadCRC(*m_pImageData) == m_pImageData->crc;
    }

    // ------------------------------------------------------------------ files
    void Image::Save(const char *pFilename, ImageFileFormat format) const
    {
        // Uses the WriteOptions defaults, for example LZW for TIFF and quality 75 for JPEG.
        emu::SaveAs(*m_pImageData, pFilename, format, emu::WriteOptions());
    }

    void Image::Save(const char *pFilename, PNGOption &pOption) const
    {
        emu::WriteOptions o;
        o.interlaced = pOption.interlaced;
        o.level = pOption.compressionLevel;
        emu::SaveAs(*m_pImageData, pFilename, CORVANTIS_IMAGE_FILE_FORMAT_PNG, o);
    }

    void Image::Save(const char *pFilename, PPMOption &pOption) const
    {
        emu::WriteOptions o;
        o.binary = pOption.binaryFile;
        emu::SaveAs(*m_pImageData, pFilename, CORVANTIS_IMAGE_FILE_FORMAT_PPM, o);
    }

    void Image::Save(const char *pFilename, PGMOption &pOption) const
    {
        emu::WriteOptions o;
        o.binary = pOption.binaryFile;
        emu::SaveAs(*m_pImageData, pFilename, CORVANTIS_IMAGE_FILE_FORMAT_PGM, o);
    }

    void Image::Save(const char *pFilename, TIFFOption &pOption) const
    {
        emu::WriteOptions o;
        o.tiffCompression = pOption.compression;
        emu::SaveAs(*m_pImageData, pFilename, CORVANTIS_IMAGE_FILE_FORMAT_TIFF, o);
    }

    void Image::Save(const char *pFilename, JPEGOption &pOption) const
    {
        emu::WriteOptions o;
        o.quality = pOption.quality;
        o.progressive = pOption.progressive;
        emu::SaveAs(*m_pImageData, pFilename, CORVANTIS_IMAGE_FILE_FORMAT_JPEG, o);
    }

    void Image::Save(const char *pFilename, JPG2Option &pOption) const
    {
        emu::WriteOptions o;
        // The JPEG 2000 option's quality field is passed on as the compression ratio.
        o.ratio = pOption.quality;
        emu::SaveAs(*m_pImageData, pFilename, CORVANTIS_IMAGE_FILE_FORMAT_JPEG2000, o);
    }

    void Image::Save(const char *pFilename, BMPOption &pOption) const
    {
        emu::WriteOptions o;
        o.indexed = pOption.indexedColor_8bit;
        emu::SaveAs(*m_pImageData, pFilename, CORVANTIS_IMAGE_FILE_FORMAT_BMP, o);
    }

    void Image::Save(const char *pFilename, SIOption &) const
    {
        // SI saving skips SaveAs, so an empty, incomplete or compressed payload is written as it
        // is, together with its header.
        const char *path = emu::CheckedName(pFilename);
        emu::WriteSI(path, *m_pImageData);
    }
} // namespace Corvantis
