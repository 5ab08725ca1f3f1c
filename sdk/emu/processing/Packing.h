// Packed component streams: unpacking (with a per-value store operation, so that
// unpacking and a depth change run in one pass) and packing.
#pragma once

#include "Common.h"

#include <cstring>

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            // Store operations applied to each unpacked value of cbits bits.
            struct Keep
            {
                // Stores the raw value unchanged, cast to the output type.
                template <class T> void operator()(T *out, size_t i, uint32_t v, unsigned) const
                {
                    out[i] = static_cast<T>(v);
                }
            };
            struct To16Bits
            {
                // Converts each value from cbits to 16 bits through Rescale.
                template <class T> void operator()(T *out, size_t i, uint32_t v, unsigned cbits) const
                {
                    out[i] = static_cast<T>(Rescale(v, cbits, 16));
                }
            };
            struct To8Bits
            {
                // Drops the low cbits - 8 bits, so cbits must be at least 8. For example, a 12-bit
                // 0xABC becomes 0xAB.
                template <class T> void operator()(T *out, size_t i, uint32_t v, unsigned cbits) const
                {
                    out[i] = static_cast<T>(v >> (cbits - 8));
                }
            };

            // n values of a row of rowBytes bytes; bytes past the row read as zero.
            template <class T, class Op>
            void UnpackRow(Packing packing, unsigned cbits, const uint8_t *row, size_t rowBytes, size_t n, T *out,
                           Op op)
            {
                // Reads past rowBytes as zero, for the last values of a row that ends partway
                // through a group.
                auto byte = [&](size_t i) -> uint32_t { return i < rowBytes ? row[i] : 0u; };
                size_t i = 0;
                if (packing == Packing::pgev)
                {
                    // two values in three bytes: high bits in bytes 0 and 2, low bits in the
                    // nibbles of byte 1
                    unsigned low = cbits - 8;
                    // For 12 bits, low is 4 and mask is 15. Bytes b0, b1, b2 then give b0 << 4 |
                    // (b1 & 15) and b2 << 4 | b1 >> 4.
                    uint32_t mask = (1u << low) - 1;
                    size_t pairs = n / 2;
                    // Only whole triples inside the row take this fast path. The rest, including
                    // an odd last value, go through byte().
                    size_t safe = rowBytes / 3 < pairs ? rowBytes / 3 : pairs;
                    for (; i < safe; ++i)
                    {
                        const uint8_t *b = row + 3 * i;
                        op(out, 2 * i, (static_cast<uint32_t>(b[0]) << low) | (b[1] & mask), cbits);
                        op(out, 2 * i + 1, (static_cast<uint32_t>(b[2]) << low) | ((b[1] >> 4) & mask), cbits);
                    }
                    for (size_t k = 2 * i; k < n; ++k)
                    {
                        // Example: with n of 5, value 4 uses bytes 6 and 7. Any of these beyond
                        // the row read as zero.
                        size_t pair = k / 2 * 3;
                        uint32_t mid = byte(pair + 1);
                        uint32_t v = k % 2 == 0 ? (byte(pair) << low) | (mid & mask)
                                                : (byte(pair + 2) << low) | ((mid >> 4) & mask);
                        op(out, k, v, cbits);
                    }
                    return;
                }
                // least significant bit first
                if (cbits == 12)
                {
                    size_t pairs = n / 2;
                    size_t safe = rowBytes / 3 < pairs ? rowBytes / 3 : pairs;
                    for (; i < safe; ++i)
                    {
                        const uint8_t *b = row + 3 * i;
                        // The first value is byte 0 plus the low nibble of byte 1. The second is
                        // the high nibble of byte 1 plus byte 2.
                        op(out, 2 * i, b[0] | (static_cast<uint32_t>(b[1] & 15) << 8), cbits);
                        op(out, 2 * i + 1, (b[1] >> 4) | (static_cast<uint32_t>(b[2]) << 4), cbits);
                    }
                    // i now counts values, so the generic loop resumes after the last whole pair.
                    i *= 2;
                }
                else if (cbits == 10)
                {
                    size_t quads = n / 4;
                    size_t safe = rowBytes / 5 < quads ? rowBytes / 5 : quads;
                    for (; i < safe; ++i)
                    {
                        const uint8_t *b = row + 5 * i;
                        // Four 10-bit values in five bytes, each starting at the bit where the
                        // previous one ended.
                        op(out, 4 * i, b[0] | (static_cast<uint32_t>(b[1] & 3) << 8), cbits);
                        op(out, 4 * i + 1, (b[1] >> 2) | (static_cast<uint32_t>(b[2] & 15) << 6), cbits);
                        op(out, 4 * i + 2, (b[2] >> 4) | (static_cast<uint32_t>(b[3] & 63) << 4), cbits);
                        op(out, 4 * i + 3, (b[3] >> 6) | (static_cast<uint32_t>(b[4]) << 2), cbits);
                    }
                    i *= 4;
                }
                // The 32-bit case is handled separately because shifting 1u by 32 is undefined.
                uint32_t mask = cbits >= 32 ? 0xffffffffu : (1u << cbits) - 1;
                for (; i < n; ++i)
                {
                    // Reads three bytes from the value's first byte and shifts by its bit offset.
                    // For example, with cbits 10 and i 5, the value starts at bit 50, so it reads
                    // from byte 6 with a shift of 2.
                    size_t bit = i * cbits, at = bit / 8;
                    uint32_t w = byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16);
                    op(out, i, (w >> (bit % 8)) & mask, cbits);
                }
            }

            // n components of cbits bits into a row of rowBytes bytes (the rest of the row
            // zeroed); components that do not fit are dropped.
            inline void PackRow(Packing packing, unsigned cbits, const uint32_t *comps, size_t n, uint8_t *row,
                                size_t rowBytes)
            {
                // The row is cleared first, so padding and any unfilled tail are zero and the
                // nibble merges below start from zero.
                std::memset(row, 0, rowBytes);
                if (packing == Packing::pnone)
                {
                    // Unpacked components take 1, 2 or 4 little-endian bytes. Components that do
                    // not fit in the row are dropped.
                    unsigned c = cbits <= 8 ? 1 : cbits <= 16 ? 2 : 4;
                    size_t fit = rowBytes / c < n ? rowBytes / c : n;
                    for (size_t i = 0; i < fit; ++i)
                        for (unsigned b = 0; b < c; ++b)
                            row[i * c + b] = static_cast<uint8_t>(comps[i] >> (8 * b));
                    return;
                }
                if (packing == Packing::pgev)
                {
                    unsigned low = cbits - 8;
                    uint32_t mask = (1u << low) - 1;
                    for (size_t i = 0; i < n; ++i)
                    {
                        size_t pair = i / 2 * 3;
                        uint32_t v = comps[i];
                        // Even values fill byte 0 and the low nibble of byte 1; odd values fill
                        // byte 2 and the high nibble. This is the layout UnpackRow reads, and each
                        // nibble write keeps the other half of the byte.
                        if (i % 2 == 0)
                        {
                            if (pair < rowBytes)
                                row[pair] = static_cast<uint8_t>(v >> low);
                            if (pair + 1 < rowBytes)
                                row[pair + 1] = static_cast<uint8_t>((row[pair + 1] & 0xf0) | (v & mask));
                        }
                        else
                        {
                            if (pair + 2 < rowBytes)
                                row[pair + 2] = static_cast<uint8_t>(v >> low);
                            if (pair + 1 < rowBytes)
                                row[pair + 1] = static_cast<uint8_t>((row[pair + 1] & 0x0f) | ((v & mask) << 4));
                        }
                    }
                    return;
                }
                // Least-significant-first bit stream: components gather in acc, and full bytes
                // leave from its low end until the row is full.
                uint64_t acc = 0;
                unsigned have = 0;
                size_t at = 0;
                uint32_t mask = (1u << cbits) - 1;
                for (size_t i = 0; i < n && at < rowBytes; ++i)
                {
                    acc |= static_cast<uint64_t>(comps[i] & mask) << have;
                    have += cbits;
                    while (have >= 8 && at < rowBytes)
                    {
                        row[at++] = static_cast<uint8_t>(acc);
                        acc >>= 8;
                        have -= 8;
                    }
                }
                // A final partial byte holds the leftover low bits, with its upper bits zero.
                if (have > 0 && at < rowBytes)
                    row[at] = static_cast<uint8_t>(acc);
            }
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
