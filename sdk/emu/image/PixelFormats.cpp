/*
 * Builds one static table of PixelFormatInfo rows from the entries in PixelFormatTable.inc, and
 * answers lookups and size questions from it. FindPixelFormat indexes the table directly when a
 * startup check finds each row at the position of its own enum value, and scans the table
 * otherwise. RowBytes and ImageBytes turn bits per pixel into byte counts and report overflow
 * instead of wrapping.
 */
#include "PixelFormats.h"

namespace Corvantis
{
    namespace emu
    {
        namespace
        {
            // Each CORV_PIXEL_FORMAT entry expands to one row, and its array flag becomes a bool.
            const PixelFormatInfo kFormats[] = {
#define CORV_PIXEL_FORMAT(e, name, bpp, ch, cbits, it, pfnc, kind, layout, packing, array)                   \
    {e, name, bpp, ch, cbits, it, pfnc, PixelKind::kind, layout, Packing::packing, array != 0},
#include "PixelFormatTable.inc"
#undef CORV_PIXEL_FORMAT
            };
            constexpr int kCount = static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]));

            // The table is in enum order: the enum value is the row.
            bool InEnumOrder()
            {
                for (int i = 0; i < kCount; ++i)
                    if (static_cast<int>(kFormats[i].format) != i)
                        return false;
                return true;
            }
            // Evaluated once during static initialisation, so the order check is not repeated on
            // every lookup.
            const bool kOrdered = InEnumOrder();
        } // namespace

        const PixelFormatInfo *FindPixelFormat(int format)
        {
            // Negative values, and values at or past the row count, get null in both modes.
            if (format < 0 || format >= kCount)
                return nullptr;
            if (kOrdered)
                return &kFormats[format];
            for (const auto &f : kFormats)
                if (static_cast<int>(f.format) == format)
                    return &f;
            return nullptr;
        }

        bool RowBytes(const PixelFormatInfo &info, size_t width, size_t &bytes)
        {
            // Checks width × bpp before multiplying. On a 64-bit size_t, 24 bpp fails once width
            // exceeds SIZE_MAX / 24.
            if (width != 0 && info.bpp > SIZE_MAX / width)
                return false;
            size_t bits = width * info.bpp;
            // Partial bytes round up: 5 pixels at 10 bpp are 50 bits, which is 6 bytes plus 2
            // bits, so 7 bytes.
            bytes = bits / 8 + (bits % 8 != 0);
            return true;
        }

        bool ImageBytes(const PixelFormatInfo &info, size_t width, size_t height, size_t &bytes)
        {
            size_t row = 0;
            if (!RowBytes(info, width, row))
                return false;
            // The same guard applies to the total. A zero width or height gives 0 bytes, not
            // failure.
            if (height != 0 && row > SIZE_MAX / height)
                return false;
            bytes = row * height;
            return true;
        }
    } // namespace emu
} // namespace Corvantis
