// ImageUtilityCCM: colour correction matrices and their application.
#include "Common.h"
#include "Convert.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            namespace
            {
                using Matrix = std::array<double, 9>;

                // One row of the name table built from CCMText.inc; Find looks rows up by kind and
                // enumerator value.
                struct Text
                {
                    int type; // 0 temperature, 1 type, 2 sensor, 3 colour space, 4 application
                    int value;
                    const char *text;
                    // Read only for colour temperature rows, where LibraryMatrix takes the
                    // illuminant for white balance from it.
                    int kelvin;
                };

                // The enumerators give the kinds 0 to 4 in the order of the type field's comment;
                // the public ToString methods pass these same numbers.
                enum
                {
                    kTemp,
                    kType,
                    kSensor,
                    kSpace,
                    kApp
                };
                // These aliases let the table macro paste a type name onto kTypeIndex_, so an
                // entry for CCMSensor lands in the sensor kind.
                constexpr int kTypeIndex_CCMColorTemperature = kTemp, kTypeIndex_CCMType = kType,
                              kTypeIndex_CCMSensor = kSensor, kTypeIndex_CCMColorSpace = kSpace,
                              kTypeIndex_CCMApplication = kApp;

                const Text kTexts[] = {
#define CORV_CCM_TEXT(type, enumerator, text, kelvin) {kTypeIndex_##type, static_cast<int>(enumerator), text, kelvin},
#include "CCMText.inc"
#undef CORV_CCM_TEXT
                };

                // A linear search over the table; an unknown pair throws, for example "Unknown
                // sensor 99.".
                const Text &Find(int type, int value, const char *what)
                {
                    for (const Text &t : kTexts)
                        if (t.type == type && t.value == value)
                            return t;
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                          std::string("Unknown ") + what + " " + std::to_string(value) + ".");
                }

                // Row-major 3x3 product with m[3i+j] as row i, column j. Applied to a column
                // vector, Mul(a, b) runs b first and then a.
                Matrix Mul(const Matrix &a, const Matrix &b)
                {
                    Matrix m{};
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            for (int k = 0; k < 3; ++k)
                                m[3 * i + j] += a[3 * i + k] * b[3 * k + j];
                    return m;
                }

                // Adjugate over determinant by cofactors: for instance diag(2, 1, 4) gives
                // diag(0.5, 1, 0.25).
                Matrix Inverse(const Matrix &m)
                {
                    double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
                    double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
                    double det = a * A + b * B + c * C;
                    Matrix r = {A,
                                -(b * i - c * h),
                                b * f - c * e,
                                B,
                                a * i - c * g,
                                -(a * f - c * d),
                                C,
                                -(a * h - b * g),
                                a * e - b * d};
                    for (double &v : r)
                        v /= det;
                    return r;
                }

                // Response of a typical RGB sensor (Gaussian channels) to a blackbody.
                std::array<double, 3> Blackbody(double kelvin)
                {
                    // Centres and widths in metres give red, green and blue Gaussians peaking at
                    // 600, 540 and 460 nm.
                    const double centre[3] = {600e-9, 540e-9, 460e-9}, sigma[3] = {40e-9, 40e-9, 35e-9};
                    std::array<double, 3> rgb{};
                    for (double l = 380e-9; l <= 720e-9; l += 5e-9)
                    {
                        // Planck's law up to a constant factor; WhiteBalance uses only channel
                        // ratios, so the factor cancels.
                        double planck = std::pow(l, -5.0) / (std::exp(1.4388e-2 / (l * kelvin)) - 1.0);
                        for (int k = 0; k < 3; ++k)
                        {
                            double z = (l - centre[k]) / sigma[k];
                            rgb[k] += planck * std::exp(-0.5 * z * z);
                        }
                    }
                    return rgb;
                }

                // White balance for the illuminant; microscopes' condenser glass absorbs
                // some red and the lamp is run cooler, which the stronger balance undoes.
                Matrix WhiteBalance(int kelvin, bool microscopy)
                {
                    auto rgb = Blackbody(kelvin);
                    // Green keeps gain 1 and red and blue are scaled to match it, so a grey lit by
                    // this illuminant comes out with equal channels.
                    double r = rgb[1] / rgb[0], b = rgb[1] / rgb[2];
                    if (microscopy)
                    {
                        r *= 0.97;
                        b *= 1.06;
                    }
                    return {r, 0, 0, 0, 1, 0, 0, 0, b};
                }

                // Saturation around the Rec. 601 luma: rows sum to 1.
                Matrix Saturation(double s)
                {
                    const double w[3] = {0.299, 0.587, 0.114};
                    Matrix m{};
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            m[3 * i + j] = (i == j ? 1.0 + s : 0.0) - s * w[j];
                    return m;
                }

                // Inverse of the sensor's channel crosstalk (each channel leaks k into its
                // spectral neighbours).
                Matrix Crosstalk(double k)
                {
                    // Each row of the leak matrix sums to 1, so its inverse also keeps greys
                    // unchanged.
                    Matrix leak = {1 - k, k, 0, k / 2, 1 - k, k / 2, 0, k, 1 - k};
                    return Inverse(leak);
                }

                Matrix LibraryMatrix(const CCMSettings &s)
                {
                    // The type, sensor and application lookups only validate their values; a value
                    // missing from the table throws before any matrix is built.
                    const Text &temp = Find(kTemp, s.ColorTemperature, "colour temperature");
                    Find(kType, s.Type, "CCM type");
                    Find(kSensor, s.Sensor, "sensor");
                    Find(kApp, s.Application, "application");
                    int sensor = static_cast<int>(s.Sensor);
                    Matrix m = WhiteBalance(temp.kelvin, s.Application == CORVANTIS_CCM_APPLICATION_MICROSCOPY);
                    if (s.Type == CORVANTIS_CCM_TYPE_ADVANCED)
                        m = Mul(Crosstalk(0.03 + 0.005 * (sensor % 5)), m);
                    return Mul(Saturation(0.15 + 0.02 * (sensor % 8)), m);
                }

                // ---------------------------------------------------------- custom codes
                constexpr const char *kCodePrefix = "CCM1:";

                // A 32-bit xorshift step: a nonzero state never becomes zero.
                uint32_t Next(uint32_t &x)
                {
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    return x;
                }

                std::string Crypt(const std::string &in)
                {
                    // The seed depends only on the length, and XOR with the same keystream undoes
                    // itself, so DecodeCustom decodes with this same function.
                    uint32_t state = 0xC0C0A5A5u ^ static_cast<uint32_t>(in.size() * 2654435761u);
                    // A zero state would yield only zero key bytes, hence the substitution.
                    if (!state)
                        state = 1;
                    std::string out = in;
                    for (char &c : out)
                        c = static_cast<char>(static_cast<uint8_t>(c) ^ static_cast<uint8_t>(Next(state) >> 24));
                    return out;
                }

                // The standard zlib CRC-32 of the bytes, starting from zlib's initial value.
                uint32_t Crc(const std::string &s)
                {
                    return static_cast<uint32_t>(
                        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(s.data()), static_cast<uInt>(s.size())));
                }

                bool ParseMatrix(const std::string &text, Matrix &m)
                {
                    std::string t = text;
                    // Commas and semicolons become spaces, so "1,0,0;0,1,0;0,0,1" parses like nine
                    // space-separated numbers.
                    for (char &c : t)
                        if (c == ',' || c == ';')
                            c = ' ';
                    const char *p = t.c_str();
                    for (int i = 0; i < 9; ++i)
                    {
                        char *end = nullptr;
                        double v = std::strtod(p, &end);
                        // This rejects a missing number as well as infinities and NaN, which
                        // strtod would otherwise accept as text.
                        if (end == p || !std::isfinite(v))
                            return false;
                        m[i] = v;
                        p = end;
                    }
                    // Only trailing whitespace may follow the ninth number, so a tenth value makes
                    // the parse fail.
                    while (*p && std::isspace(static_cast<unsigned char>(*p)))
                        ++p;
                    return *p == '\0';
                }

                // Prints the nine values with up to nine significant digits, for example
                // "1,0,0,0,1,0,0,0,1" for the identity, so the code does not depend on the
                // caller's spacing or separators.
                std::string Canonical(const Matrix &m)
                {
                    std::string s;
                    char buf[40];
                    for (int i = 0; i < 9; ++i)
                    {
                        std::snprintf(buf, sizeof buf, "%.9g", m[i]);
                        s += (i ? "," : "") + std::string(buf);
                    }
                    return s;
                }

                Matrix DecodeCustom(const std::string &code)
                {
                    auto bad = [] {
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                              "The custom colour correction code is not valid; make it with "
                              "EncryptColorCorrectionMatrix.");
                    };
                    size_t prefix = std::string(kCodePrefix).size();
                    // The expected form is the prefix, an even number of hex digits, a colon and
                    // eight hex digits of checksum, so anything shorter than the prefix plus nine
                    // characters is rejected at once.
                    if (code.compare(0, prefix, kCodePrefix) != 0 || code.size() < prefix + 9)
                        bad();
                    size_t colon = code.rfind(':');
                    // The last colon must lie after the prefix, whose own colon sits before that
                    // position, and be followed by exactly eight characters.
                    if (colon < prefix || code.size() - colon != 9)
                        bad();
                    std::string hex = code.substr(prefix, colon - prefix);
                    if (hex.size() % 2)
                        bad();
                    std::string bytes;
                    for (size_t i = 0; i < hex.size(); i += 2)
                    {
                        char pair[3] = {hex[i], hex[i + 1], 0};
                        char *end = nullptr;
                        long v = std::strtol(pair, &end, 16);
                        // Each byte must be two characters that strtol consumes completely as hex.
                        if (end != pair + 2)
                            bad();
                        bytes.push_back(static_cast<char>(v));
                    }
                    std::string plain = Crypt(bytes);
                    char *end = nullptr;
                    std::string crcText = code.substr(colon + 1);
                    unsigned long crc = std::strtoul(crcText.c_str(), &end, 16);
                    Matrix m{};
                    // Trailing junk after the checksum digits, a checksum that does not match the
                    // decoded text, or text that is not nine numbers are all rejected with the
                    // same message.
                    if (*end || crc != Crc(plain) || !ParseMatrix(plain, m))
                        bad();
                    return m;
                }

                // The sRGB transfer curve from linear light to encoded values: linear near black,
                // a 1/2.4 power above 0.0031308.
                double ToSRGB(double v)
                {
                    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
                }

                template <class T>
                void Apply(const Plane &p, Plane &out, const Matrix &m, bool srgb, const std::vector<double> &lut,
                           size_t y0, size_t y1)
                {
                    double max = p.MaxValue();
                    unsigned c = p.channels;
                    // The table covers [0,1] in n steps, so index v*n+0.5 rounds to the nearest
                    // entry; v = 0.5 with 4097 entries reads entry 2048.
                    size_t n = lut.size() - 1;
                    for (size_t y = y0; y < y1; ++y)
                    {
                        const T *s = p.Row<T>(y);
                        T *o = out.MutableRow<T>(y);
                        for (size_t x = 0; x < p.width; ++x, s += c, o += c)
                        {
                            // Samples above the format's maximum are clamped before normalising,
                            // so every input lies in [0,1].
                            double in[3] = {std::min<double>(s[0], max) / max, std::min<double>(s[1], max) / max,
                                            std::min<double>(s[2], max) / max};
                            for (int k = 0; k < 3; ++k)
                            {
                                double v = m[3 * k] * in[0] + m[3 * k + 1] * in[1] + m[3 * k + 2] * in[2];
                                v = std::min(std::max(v, 0.0), 1.0);
                                if (srgb)
                                    v = lut[static_cast<size_t>(v * n + 0.5)];
                                // Rounds back to the integer range; with a maximum of 255, a
                                // result of 0.5 stores 128.
                                o[k] = static_cast<T>(v * max + 0.5);
                            }
                            // Only the first three channels go through the matrix; a fourth one is
                            // copied unchanged.
                            if (c == 4)
                                o[3] = s[3];
                        }
                    }
                }
            } // namespace

            ImagePtr ColorCorrect(const Image::ImageData &s, const CCMSettings &settings)
            {
                // The colour space is validated before anything else, including custom codes.
                if (settings.ColorSpace != CORVANTIS_CCM_COLOR_SPACE_OFF &&
                    settings.ColorSpace != CORVANTIS_CCM_COLOR_SPACE_SRGB)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                          "Unknown colour space " + std::to_string(static_cast<int>(settings.ColorSpace)) + ".");
                // A non-empty custom code replaces the library matrix, and the library fields are
                // then not checked at all.
                Matrix m = settings.CustomCCMCode.empty() ? LibraryMatrix(settings) : DecodeCustom(settings.CustomCCMCode);
                const PixelFormatInfo &f = *s.format;
                ImagePtr rgbImage;
                const Image::ImageData *src = &s;
                // Unpacked RGB of up to 16 bits is corrected in place of format; any other colour
                // format is first converted to RGB8, or to RGB16 when it has more than 8 bits per
                // channel.
                bool direct = f.kind == PixelKind::rgb && f.packing == Packing::pnone && f.cbits <= 16 &&
                              f.intType != CORVANTIS_INT_TYPE_FLOAT32;
                if (!direct)
                {
                    bool colour = f.kind == PixelKind::bayer || f.kind == PixelKind::rgb || f.kind == PixelKind::yuv ||
                                  f.kind == PixelKind::ycbcr || f.kind == PixelKind::ycbcr601 ||
                                  f.kind == PixelKind::ycbcr709 || f.kind == PixelKind::bicolor;
                    if (!colour || f.intType == CORVANTIS_INT_TYPE_FLOAT32)
                        PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, std::string("Colour correction needs a colour image; ") +
                                                                  f.name + " is not one.");
                    rgbImage = ConvertData(s, f.cbits > 8 ? PixelFormat_RGB16 : PixelFormat_RGB8,
                                           CORVANTIS_COLOR_PROCESSING_ALGORITHM_HQ_LINEAR, 1);
                    src = &DataOf(rgbImage);
                }
                const PixelFormatInfo &of = *src->format;
                // The result takes the working format, so a converted source yields an RGB8 or
                // RGB16 image rather than the source's own format.
                ImagePtr out = NewImage(of.format, src->width, src->height, src);
                Image::ImageData &d = DataOf(out);
                d.colorProcessing = src->colorProcessing;
                // An image without buffer or with a zero dimension returns the empty result
                // without decoding.
                if (!src->buffer || src->width == 0 || src->height == 0)
                    return out;
                Plane p = Decode(*src, 1);
                Plane q = NewPlane(p.width, p.height, p.channels, p.bits, p.type);
                std::vector<double> lut(4097);
                for (size_t i = 0; i < lut.size(); ++i)
                    lut[i] = ToSRGB(static_cast<double>(i) / (lut.size() - 1));
                bool srgb = settings.ColorSpace == CORVANTIS_CCM_COLOR_SPACE_SRGB;
                // Row bands may run in parallel; each writes only its own rows of q and shares m
                // and the table read-only.
                ParallelRows(p.height, p.width, 1, [&](size_t y0, size_t y1) {
                    if (p.type == Sample::u8)
                        Apply<uint8_t>(p, q, m, srgb, lut, y0, y1);
                    else
                        Apply<uint16_t>(p, q, m, srgb, lut, y0, y1);
                });
                Encode(q, d, of, 1);
                return out;
            }

            std::string EncryptMatrix(const std::string &text)
            {
                Matrix m{};
                if (!ParseMatrix(text, m))
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                          "A colour correction matrix is nine numbers, row by row, separated by commas.");
                std::string plain = Canonical(m);
                // The encoded output is the prefix, the scrambled canonical text as lower-case hex
                // and then a colon with the CRC of the plain text; DecodeCustom checks exactly
                // this layout.
                std::string bytes = Crypt(plain), out = kCodePrefix;
                char buf[16];
                for (unsigned char c : bytes)
                {
                    std::snprintf(buf, sizeof buf, "%02x", c);
                    out += buf;
                }
                std::snprintf(buf, sizeof buf, ":%08x", Crc(plain));
                return out + buf;
            }

            // Returns the table text for a kind and value, or throws with the given noun when the
            // pair is unknown.
            std::string CCMText(int type, int value, const char *what) { return Find(type, value, what).text; }
        } // namespace proc
    } // namespace emu

    using namespace emu::proc;

    ImagePtr ImageUtilityCCM::CreateColorCorrected(const ImagePtr &srcImage, const CCMSettings &settings)
    {
        return ColorCorrect(DataOf(srcImage, "source image"), settings);
    }

    // Builds a new image and lets StoreResult put it into the destination handle.
    void ImageUtilityCCM::CreateColorCorrected(const ImagePtr &srcImage, ImagePtr &destImage,
                                               const CCMSettings &settings)
    {
        StoreResult(destImage, CreateColorCorrected(srcImage, settings));
    }

    std::string ImageUtilityCCM::EncryptColorCorrectionMatrix(const std::string &ccmMatrixEntries)
    {
        return EncryptMatrix(ccmMatrixEntries);
    }

    std::string ImageUtilityCCM::ColorTemperatureToString(CCMColorTemperature colorTemperature)
    {
        return CCMText(0, colorTemperature, "colour temperature");
    }

    std::string ImageUtilityCCM::TypeToString(CCMType type) { return CCMText(1, type, "CCM type"); }

    std::string ImageUtilityCCM::SensorToString(CCMSensor sensor) { return CCMText(2, sensor, "sensor"); }

    std::string ImageUtilityCCM::ColorSpaceToString(CCMColorSpace colorSpace)
    {
        return CCMText(3, colorSpace, "colour space");
    }

    std::string ImageUtilityCCM::ApplicationToString(CCMApplication application)
    {
        return CCMText(4, application, "application");
    }
} // namespace Corvantis
