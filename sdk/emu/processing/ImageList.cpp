// The image list and its file format (described in ImageList.h).
#include "Common.h"

#include "image/ImageFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Corvantis
{
    // Holds the image handles behind the pointer-to-implementation, in insertion order.
    struct ImageList::ImageListData
    {
        std::vector<ImagePtr> images;
    };

    namespace
    {
        using emu::proc::DataOf;

        // Load rejects any file that does not begin with these eight bytes.
        constexpr char kMagic[8] = {'C', 'O', 'R', 'V', 'I', 'M', 'G', 'L'};
        // Load accepts this exact version only.
        constexpr uint32_t kVersion = 1;
        constexpr uint32_t kRecordMagic = 0x31474D49; // "IMG1"
        constexpr uint32_t kEndMagic = 0x31444E45;    // "END1"
        // Fixed record header after the record magic and length field. It holds format 4, name 32,
        // six geometry values 48, four enums 16, five metadata values 40, CRC flag 4, CRC 4 and
        // payload size 8 bytes, which totals 156. Load also accepts longer headers and skips the
        // extra bytes.
        constexpr uint32_t kHeaderLength = 156;
        // Pixel format name field, padded with NULs. Save copies at most 31 characters, so the
        // stored name always ends in a NUL.
        constexpr size_t kNameBytes = 32;

        // Continues a zlib CRC-32 over data of any length. Each crc32 call gets at most 2^30
        // bytes, because its length parameter is a uInt.
        uint32_t Crc(uint32_t crc, const uint8_t *p, size_t n)
        {
            uLong c = crc;
            while (n > 0)
            {
                uInt chunk = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
                c = crc32(c, p, chunk);
                p += chunk;
                n -= chunk;
            }
            return static_cast<uint32_t>(c);
        }

        // Little-endian record writer feeding both CRCs.
        class Writer
        {
          public:
            explicit Writer(FILE *f) : m_f(f) {}
            // Every byte goes into both the record CRC and the file CRC before it is written. A
            // short write only sets a flag, which Save checks once at the end.
            void Bytes(const void *p, size_t n)
            {
                const uint8_t *b = static_cast<const uint8_t *>(p);
                m_record = Crc(m_record, b, n);
                m_file = Crc(m_file, b, n);
                if (n && std::fwrite(b, 1, n, m_f) != n)
                    m_failed = true;
            }
            // Writes sizeof(T) bytes, least significant first, whatever the host byte order.
            // Signed values pass through uint64_t, so their two's complement bytes are written.
            template <class T> void Int(T v)
            {
                uint8_t b[sizeof(T)];
                for (size_t i = 0; i < sizeof(T); ++i)
                    b[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
                Bytes(b, sizeof b);
            }
            // Restarts the record CRC at each record magic, so the record CRC covers everything
            // from the magic through the payload.
            void StartRecord() { m_record = Crc(0, nullptr, 0); }
            uint32_t RecordCrc() const { return m_record; }
            uint32_t FileCrc() const { return m_file; }
            bool Failed() const { return m_failed; }

          private:
            FILE *m_f;
            uint32_t m_record = 0;
            // The file CRC starts at zlib's initial value and runs over every byte written,
            // including the record CRCs and the end marker.
            uint32_t m_file = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
            bool m_failed = false;
        };

        // Bounds-checked reader over the whole file.
        class Reader
        {
          public:
            Reader(const std::vector<uint8_t> &file, const std::string &name) : m_f(file), m_name(name) {}
            const uint8_t *Take(size_t n)
            {
                // Compares n against the bytes left instead of adding n to the position, so a huge
                // n cannot wrap around.
                if (n > m_f.size() - m_at)
                    Damaged("it ends early");
                const uint8_t *p = m_f.data() + m_at;
                m_at += n;
                return p;
            }
            // Rebuilds a little-endian value, the inverse of Writer::Int.
            template <class T> T Int()
            {
                const uint8_t *b = Take(sizeof(T));
                uint64_t v = 0;
                for (size_t i = 0; i < sizeof(T); ++i)
                    v |= static_cast<uint64_t>(b[i]) << (8 * i);
                return static_cast<T>(v);
            }
            size_t At() const { return m_at; }
            size_t Left() const { return m_f.size() - m_at; }
            const uint8_t *Base() const { return m_f.data(); }
            // Every damage report throws an I/O error that names the file and the reason.
            [[noreturn]] void Damaged(const std::string &why) const
            {
                PROC_THROW(CORVANTIS_ERR_IO, "The image list file '" + m_name + "' is damaged or truncated: " + why + ".");
            }

          private:
            // Refers to the caller's buffer, which must outlive the reader.
            const std::vector<uint8_t> &m_f;
            std::string m_name;
            size_t m_at = 0;
        };

        const char *CheckedName(const char *filename)
        {
            // Null and empty names are both rejected before any file is opened.
            if (!filename || !*filename)
                PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "No file name given.");
            return filename;
        }
    } // namespace

    ImageList::ImageList() : m_pData(new ImageListData) {}
    // Copies the vector of handles into a new implementation object, so the two lists never share
    // one vector.
    ImageList::ImageList(const ImageList &other) : m_pData(new ImageListData(*other.m_pData)) {}
    ImageList &ImageList::operator=(const ImageList &other)
    {
        // Self-assignment is skipped. Only the handles are copied; this list keeps its own
        // implementation object.
        if (this != &other)
            m_pData->images = other.m_pData->images;
        return *this;
    }
    ImageList::~ImageList() { delete m_pData; }

    const ImagePtr ImageList::operator[](unsigned int index) const { return GetByIndex(index); }

    unsigned int ImageList::GetSize() const { return static_cast<unsigned int>(m_pData->images.size()); }

    ImagePtr ImageList::GetByIndex(unsigned int index) const
    {
        if (index >= m_pData->images.size())
            PROC_THROW(CORVANTIS_ERR_INVALID_INDEX, "Index " + std::to_string(index) + " is out of range for a list of " +
                                                   std::to_string(m_pData->images.size()) + " images.");
        return m_pData->images[index];
    }

    namespace
    {
        // Returns the first match in list order, and throws not-available when nothing matches.
        template <class Pred> ImagePtr First(const std::vector<ImagePtr> &v, Pred pred, const std::string &what)
        {
            for (const auto &img : v)
                if (pred(*img))
                    return img;
            PROC_THROW(CORVANTIS_ERR_NOT_AVAILABLE, "The list holds no image " + what + ".");
        }

        template <class Pred> void RemoveAll(std::vector<ImagePtr> &v, Pred pred)
        {
            // The erase-remove idiom keeps the images that stay in their original order.
            v.erase(std::remove_if(v.begin(), v.end(), [&](const ImagePtr &p) { return pred(*p); }), v.end());
        }
    } // namespace

    ImagePtr ImageList::GetByPixelFormat(PixelFormatEnums pixelFormat) const
    {
        return First(
            m_pData->images, [&](const IImage &i) { return i.GetPixelFormat() == pixelFormat; },
            "of pixel format " + std::to_string(static_cast<int>(pixelFormat)));
    }

    ImagePtr ImageList::GetByStreamIndex(uint64_t streamIndex) const
    {
        return First(
            m_pData->images, [&](const IImage &i) { return i.GetStreamIndex() == streamIndex; },
            "of stream " + std::to_string(streamIndex));
    }

    ImagePtr ImageList::GetByPayloadType(ImagePayloadType payloadType) const
    {
        return First(
            m_pData->images, [&](const IImage &i) { return i.GetImagePayloadType() == payloadType; },
            "of payload type " + std::to_string(static_cast<int>(payloadType)));
    }

    void ImageList::Clear() { m_pData->images.clear(); }

    void ImageList::RemoveByIndex(unsigned int index)
    {
        if (index >= m_pData->images.size())
            PROC_THROW(CORVANTIS_ERR_INVALID_INDEX, "Index " + std::to_string(index) + " is out of range for a list of " +
                                                   std::to_string(m_pData->images.size()) + " images.");
        m_pData->images.erase(m_pData->images.begin() + index);
    }

    void ImageList::RemoveByPixelFormat(PixelFormatEnums pixelFormat)
    {
        RemoveAll(m_pData->images, [&](const IImage &i) { return i.GetPixelFormat() == pixelFormat; });
    }

    void ImageList::RemoveByStreamIndex(uint64_t streamIndex)
    {
        RemoveAll(m_pData->images, [&](const IImage &i) { return i.GetStreamIndex() == streamIndex; });
    }

    void ImageList::RemoveByPayloadType(ImagePayloadType payloadType)
    {
        RemoveAll(m_pData->images, [&](const IImage &i) { return i.GetImagePayloadType() == payloadType; });
    }

    void ImageList::Append(const ImageList &list)
    {
        // copy first: list may be this list
        std::vector<ImagePtr> more = list.m_pData->images;
        m_pData->images.insert(m_pData->images.end(), more.begin(), more.end());
    }

    void ImageList::Add(const ImagePtr image)
    {
        // Invalid handles are rejected, so the lookups and Save can dereference every stored
        // handle.
        if (!image.IsValid())
            PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "An empty image handle cannot be added to a list.");
        m_pData->images.push_back(image);
    }

    void ImageList::Release()
    {
        // Each image is released, but its handle stays in the list.
        for (auto &img : m_pData->images)
            img->Release();
    }

    void ImageList::Save(const char *filename) const
    {
        const char *path = CheckedName(filename);
        // every image must be one of ours before anything is written
        std::vector<const Image::ImageData *> data;
        for (const auto &img : m_pData->images)
            data.push_back(&DataOf(img));
        // File layout: magic, version, image count, one record per image, end marker, then the
        // file CRC.
        emu::File file(path, "wb");
        Writer w(file.get());
        w.Bytes(kMagic, sizeof kMagic);
        w.Int<uint32_t>(kVersion);
        w.Int<uint32_t>(static_cast<uint32_t>(data.size()));
        for (const Image::ImageData *d : data)
        {
            w.StartRecord();
            w.Int<uint32_t>(kRecordMagic);
            w.Int<uint32_t>(kHeaderLength);
            // Both the format number and its name are stored. Load requires them to agree with its
            // own format table.
            w.Int<int32_t>(static_cast<int32_t>(d->format->format));
            char name[kNameBytes] = {};
            std::strncpy(name, d->format->name, kNameBytes - 1);
            w.Bytes(name, kNameBytes);
            for (uint64_t v : {d->width, d->height, d->offsetX, d->offsetY, d->xPadding, d->yPadding})
                w.Int<uint64_t>(v);
            w.Int<int32_t>(d->tlPayloadType);
            w.Int<int32_t>(d->imagePayloadType);
            w.Int<int32_t>(d->status);
            w.Int<int32_t>(d->colorProcessing);
            for (uint64_t v : {d->id, d->streamIndex, d->frameID, d->timestamp, d->chunkLayoutId})
                w.Int<uint64_t>(v);
            w.Int<uint32_t>(d->hasCRC ? 1u : 0u);
            w.Int<uint32_t>(d->crc);
            // An image without a buffer is stored with a zero-length payload.
            size_t size = d->buffer ? d->imageSize : 0;
            w.Int<uint64_t>(size);
            w.Bytes(d->buffer.get(), size);
            // Taken before the CRC itself is written, so it covers the magic through the payload
            // but not itself.
            uint32_t crc = w.RecordCrc();
            w.Int<uint32_t>(crc);
        }
        w.Int<uint32_t>(kEndMagic);
        // Covers every byte before it, including all record CRCs and the end marker.
        uint32_t fileCrc = w.FileCrc();
        w.Int<uint32_t>(fileCrc);
        // A failed write is reported only after the whole content has been attempted.
        if (w.Failed())
            PROC_THROW(CORVANTIS_ERR_IO, std::string("Unable to write file '") + path + "'.");
        // Reached only when every write succeeded.
        file.Commit();
    }

    ImageList ImageList::Load(const char *filename)
    {
        const char *path = CheckedName(filename);
        // The whole file is read into memory, and all parsing below works on that buffer.
        std::vector<uint8_t> bytes = emu::ReadAll(path);
        Reader r(bytes, path);
        const uint8_t *magic = r.Take(sizeof kMagic);
        if (std::memcmp(magic, kMagic, sizeof kMagic) != 0)
            PROC_THROW(CORVANTIS_ERR_IO, std::string("The file '") + path + "' is not an image list file.");
        uint32_t version = r.Int<uint32_t>();
        if (version != kVersion)
            PROC_THROW(CORVANTIS_ERR_IO, std::string("The image list file '") + path + "' has version " +
                                        std::to_string(version) + ", which this library cannot read.");
        uint32_t count = r.Int<uint32_t>();
        // each record takes at least its fixed fields: a count the file cannot hold is damage
        if (count > r.Left() / (8 + kHeaderLength + 4))
            r.Damaged("it announces more images than it holds");
        ImageList list;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Start of the record, used to recompute its CRC from the magic through the payload.
            size_t start = r.At();
            if (r.Int<uint32_t>() != kRecordMagic)
                r.Damaged("image record " + std::to_string(i) + " does not start where expected");
            uint32_t headerLength = r.Int<uint32_t>();
            if (headerLength < kHeaderLength)
                r.Damaged("image record " + std::to_string(i) + " has a short header");
            int32_t format = r.Int<int32_t>();
            const uint8_t *nameBytes = r.Take(kNameBytes);
            // The name ends at its first NUL, or after all 32 bytes if there is none.
            std::string name(reinterpret_cast<const char *>(nameBytes),
                             strnlen(reinterpret_cast<const char *>(nameBytes), kNameBytes));
            const emu::PixelFormatInfo *info = emu::FindPixelFormat(format);
            // A record whose format number and stored name do not both match a known format is
            // treated as damage.
            if (!info || name != info->name)
                r.Damaged("image record " + std::to_string(i) + " names an unknown pixel format");
            // Width, height, offsetX, offsetY, xPadding and yPadding, in the order Save wrote
            // them.
            uint64_t geo[6];
            for (auto &v : geo)
                v = r.Int<uint64_t>();
            int32_t tl = r.Int<int32_t>(), ipt = r.Int<int32_t>(), status = r.Int<int32_t>(),
                    cp = r.Int<int32_t>();
            uint64_t meta[5];
            for (auto &v : meta)
                v = r.Int<uint64_t>();
            uint32_t flags = r.Int<uint32_t>();
            uint32_t payloadCrc = r.Int<uint32_t>();
            uint64_t size = r.Int<uint64_t>();
            // Skips header bytes beyond the known fields; they still count toward the record CRC.
            r.Take(headerLength - kHeaderLength);
            if (size > r.Left())
                r.Damaged("image record " + std::to_string(i) + " ends early");
            const uint8_t *pixels = r.Take(static_cast<size_t>(size));
            // Covers the record from its magic through the payload, the same span Save used.
            uint32_t crc = Crc(Crc(0, nullptr, 0), r.Base() + start, r.At() - start);
            if (r.Int<uint32_t>() != crc)
                r.Damaged("the CRC of image record " + std::to_string(i) + " does not match");

            ImagePtr img = ImageAccess::New();
            Image::ImageData &d = ImageAccess::Of(*static_cast<Image *>(img.get()));
            // the geometry must account for the data exactly, checked before allocating
            size_t row = 0;
            // RowBytes must succeed, and adding xPadding must not overflow size_t.
            bool fits = emu::RowBytes(*info, geo[0], row) && geo[4] <= SIZE_MAX - row;
            uint64_t stride = fits ? row + geo[4] : 0;
            // The payload must hold height strides plus exactly yPadding bytes. For example, with
            // 10-byte rows, xPadding 2 and height 3, the stride is 12, so size must be 36 plus
            // yPadding. The division test rules out overflow in stride * height.
            fits = fits && (geo[1] == 0 || stride <= size / geo[1]) && stride * geo[1] <= size &&
                   size - stride * geo[1] == geo[5];
            if (!fits)
                r.Damaged("the data length of image record " + std::to_string(i) + " does not fit its geometry");
            // Runs only once the geometry has matched the payload size.
            emu::Allocate(d, geo[0], geo[1], geo[2], geo[3], *info, geo[4], geo[5]);
            if (size)
                std::memcpy(d.buffer.get(), pixels, static_cast<size_t>(size));
            d.tlPayloadType = static_cast<TLPayloadType>(tl);
            d.imagePayloadType = static_cast<ImagePayloadType>(ipt);
            d.status = static_cast<ImageStatus>(status);
            d.colorProcessing = static_cast<ColorProcessingAlgorithm>(cp);
            d.id = meta[0];
            d.streamIndex = meta[1];
            d.frameID = meta[2];
            d.timestamp = meta[3];
            d.chunkLayoutId = meta[4];
            // Only bit 0 of the flags is used.
            d.hasCRC = (flags & 1u) != 0;
            d.crc = payloadCrc;
            list.m_pData->images.push_back(img);
        }
        // After the last record comes the end marker, then a file CRC over everything before it,
        // and nothing may follow.
        if (r.Int<uint32_t>() != kEndMagic)
            r.Damaged("its end marker is missing");
        uint32_t fileCrc = Crc(Crc(0, nullptr, 0), r.Base(), r.At());
        if (r.Int<uint32_t>() != fileCrc)
            r.Damaged("the file CRC does not match");
        if (r.Left() != 0)
            r.Damaged("data follows its end marker");
        return list;
    }
} // namespace Corvantis
