// PGM and PPM, binary (P5, P6) and plain text (P2, P3). Samples keep their bit depth:
// maxval is 2^bits - 1, two big-endian bytes per sample above 255.
#include "ImageFile.h"

#include <cctype>
#include <string>

namespace Corvantis
{
    namespace emu
    {
        // Writes and reads Netpbm grey and colour images. WritePNM converts the raster to grey or
        // RGB, writes the P header with a maxval taken from the depth, then either packs the
        // samples into binary rows or prints them as wrapped decimal text. ReadPNM checks the
        // magic, reads width, height and maxval with a Scanner starting just after the magic, and
        // bounds the sizes by the buffer length before allocating. It derives the bit depth from
        // maxval, reads samples as raw bytes from the Scanner's position or as further text
        // numbers, and finally clamps every sample to maxval.
        void WritePNM(const char *path, const Raster &in, bool colour, bool binary)
        {
            if (in.isFloat)
                ThrowNotSupported("Floating-point images can only be saved as TIFF, RAW or SI files.");
            Raster r = colour ? ToRGB(in) : ToGrey(in);
            // The largest sample at this depth, e.g. 4095 for 12 bits.
            unsigned maxval = (1u << r.bits) - 1;
            File f(path, "wb");
            FILE *fp = f.get();
            // Grey is P5 binary or P2 text; colour is P6 binary or P3 text.
            char magic = colour ? (binary ? '6' : '3') : (binary ? '5' : '2');
            std::fprintf(fp, "P%c\n%zu %zu\n%u\n", magic, r.width, r.height, maxval);
            size_t n = r.Samples();
            if (binary)
            {
                std::vector<uint8_t> row;
                size_t perRow = r.width * r.channels;
                for (size_t y = 0; y < r.height; ++y)
                {
                    row.clear();
                    for (size_t i = 0; i < perRow; ++i)
                    {
                        uint16_t v = r.data[y * perRow + i];
                        // A maxval above 255 takes two bytes per sample, high byte first.
                        if (maxval > 255)
                            row.push_back(static_cast<uint8_t>(v >> 8));
                        row.push_back(static_cast<uint8_t>(v & 0xff));
                    }
                    std::fwrite(row.data(), 1, row.size(), fp);
                }
            }
            else
            {
                // lines of at most 70 characters
                size_t column = 0;
                // Eight bytes hold the widest value, 65535, and its terminator.
                char word[8];
                for (size_t i = 0; i < n; ++i)
                {
                    int len = std::snprintf(word, sizeof word, "%u", static_cast<unsigned>(r.data[i]));
                    // A word that would pass 70 columns, counting its separator, starts a new
                    // line: at column 67, "1234" gives 67 + 4 + 1 = 72 and wraps.
                    if (column + len + 1 > 70)
                    {
                        std::fputc('\n', fp);
                        column = 0;
                    }
                    else if (column)
                    {
                        std::fputc(' ', fp);
                        ++column;
                    }
                    std::fwrite(word, 1, static_cast<size_t>(len), fp);
                    column += static_cast<size_t>(len);
                }
                // The text ends with a newline.
                std::fputc('\n', fp);
            }
            f.Commit();
        }

        namespace
        {
            class Scanner
            {
              public:
                explicit Scanner(const std::vector<uint8_t> &b) : m_b(b) {}

                // A header number: whitespace and # comments are skipped.
                unsigned long Number()
                {
                    // Skips whitespace and comments until a character that is neither, and throws
                    // if the buffer ends first.
                    for (;;)
                    {
                        if (m_i >= m_b.size())
                            ThrowIO("The PGM/PPM file ends early.");
                        uint8_t c = m_b[m_i];
                        if (c == '#')
                        {
                            // A comment runs to the line break, which the next pass then skips as
                            // whitespace.
                            while (m_i < m_b.size() && m_b[m_i] != '\n' && m_b[m_i] != '\r')
                                ++m_i;
                        }
                        else if (std::isspace(c))
                        {
                            ++m_i;
                        }
                        else
                        {
                            break;
                        }
                    }
                    unsigned long v = 0;
                    size_t start = m_i;
                    while (m_i < m_b.size() && std::isdigit(m_b[m_i]))
                    {
                        v = v * 10 + (m_b[m_i++] - '0');
                        // Values above 0xffffffff are rejected as soon as a digit takes them past
                        // it.
                        if (v > 0xffffffffUL)
                            ThrowIO("The PGM/PPM file holds an out-of-range number.");
                    }
                    // No digit at the current position, such as a letter, means a malformed
                    // header.
                    if (m_i == start)
                        ThrowIO("The PGM/PPM file is malformed.");
                    return v;
                }

                // Returns a reference, so ReadPNM reads binary samples from, and moves, the same
                // position.
                size_t &Pos() { return m_i; }

              private:
                const std::vector<uint8_t> &m_b;
                // Starts just past the two-byte magic.
                size_t m_i = 2;
            };
        } // namespace

        Raster ReadPNM(const std::vector<uint8_t> &b)
        {
            if (b.size() < 2 || b[0] != 'P' || (b[1] != '2' && b[1] != '3' && b[1] != '5' && b[1] != '6'))
                ThrowIO("Not a PGM or PPM file.");
            bool colour = b[1] == '3' || b[1] == '6';
            bool binary = b[1] == '5' || b[1] == '6';
            Scanner s(b);
            Raster r;
            r.width = s.Number();
            r.height = s.Number();
            unsigned long maxval = s.Number();
            // maxval must be between 1 and 65535.
            if (maxval == 0 || maxval > 65535)
                ThrowIO("The PGM/PPM file has an invalid maximum value.");
            r.channels = colour ? 3 : 1;
            // every sample takes at least one byte of the file: this bounds the allocation
            if (r.width == 0 || r.height == 0 || r.width > b.size() || r.height > b.size() / r.width ||
                r.width * r.height > b.size() / r.channels)
                ThrowIO("The PGM/PPM file has an invalid size or ends early.");
            // The smallest depth whose 2^bits - 1 reaches maxval, e.g. maxval 1000 gives 10 bits
            // (1023).
            r.bits = 1;
            while ((1ul << r.bits) - 1 < maxval)
                ++r.bits;
            // a maximum that is not 2^n - 1 is kept as is in the next depth
            size_t n = r.Samples();
            r.data.resize(n);
            if (binary)
            {
                size_t &i = s.Pos();
                // The data starts one byte after the last header digit.
                ++i; // the single whitespace after maxval
                size_t bytes = maxval > 255 ? 2 : 1;
                // The bytes left must hold n samples: a 2x2 P6 file with maxval above 255 has n =
                // 12 and needs 24 bytes.
                if (b.size() < i || (b.size() - i) / bytes < n)
                    ThrowIO("The PGM/PPM file ends early.");
                for (size_t k = 0; k < n; ++k, i += bytes)
                    r.data[k] = bytes == 2 ? static_cast<uint16_t>((b[i] << 8) | b[i + 1]) : b[i];
            }
            else
            {
                for (size_t k = 0; k < n; ++k)
                    r.data[k] = static_cast<uint16_t>(s.Number());
            }
            // Samples above maxval are clamped to it: with maxval 1000, a stored 1023 becomes
            // 1000.
            for (auto &v : r.data)
                if (v > maxval)
                    v = static_cast<uint16_t>(maxval);
            return r;
        }
    } // namespace emu
} // namespace Corvantis
