/*
 * Turns an SDK image handle into a SourceView that the scaler can read: the matching
 * AVPixelFormat, a pointer to the first row, the row stride, the size and whether the image is
 * grey. Formats missing from kLayouts are first run through ImageProcessor, to Mono8 for
 * single-channel non-mosaic images and to BGR8 otherwise. The result is then checked for pixels, a
 * known format, a size of at most 16384 on each side and a buffer large enough for its stride. The
 * view's keep member holds the image that data points into, so the pixels stay valid while the
 * view is alive.
 */
#include "Source.h"

#include <climits>
#include <string>

namespace Corvantis
{
    namespace Video
    {
        namespace emu
        {
            namespace
            {
                struct Layout
                {
                    PixelFormatEnums pixelFormat;
                    AVPixelFormat format; // what the scaler reads
                    // True for the grey formats; copied into SourceView::mono.
                    bool mono;
                };

                // Formats the scaler reads as they are; the image processor brings every
                // other format to Mono8 or BGR8 first (Bayer demosaicing included).
                const Layout kLayouts[] = {
                    {PixelFormat_Mono8, AV_PIX_FMT_GRAY8, true},
                    {PixelFormat_Mono10, AV_PIX_FMT_GRAY10LE, true},
                    {PixelFormat_Mono12, AV_PIX_FMT_GRAY12LE, true},
                    {PixelFormat_Mono14, AV_PIX_FMT_GRAY14LE, true},
                    {PixelFormat_Mono16, AV_PIX_FMT_GRAY16LE, true},
                    {PixelFormat_RGB8, AV_PIX_FMT_RGB24, false},
                    {PixelFormat_RGB8Packed, AV_PIX_FMT_RGB24, false},
                    {PixelFormat_BGR8, AV_PIX_FMT_BGR24, false},
                    {PixelFormat_RGBa8, AV_PIX_FMT_RGBA, false},
                    {PixelFormat_BGRa8, AV_PIX_FMT_BGRA, false},
                    {PixelFormat_RGB16, AV_PIX_FMT_RGB48LE, false},
                    {PixelFormat_BGR16, AV_PIX_FMT_BGR48LE, false},
                    {PixelFormat_RGBa16, AV_PIX_FMT_RGBA64LE, false},
                    {PixelFormat_BGRa16, AV_PIX_FMT_BGRA64LE, false},
                };

                // Searches kLayouts in order and returns null for a format not in the table, which
                // makes ViewImage convert the image; RGB8 and RGB8Packed both map to RGB24.
                const Layout *FindLayout(PixelFormatEnums f)
                {
                    for (const Layout &l : kLayouts)
                        if (l.pixelFormat == f)
                            return &l;
                    return nullptr;
                }

                // Judged by name only: a name starting with "Bayer" or containing "Polari" counts
                // as a mosaic, even though such images report one channel.
                bool IsMosaic(const IImage &img)
                {
                    const std::string name = img.GetPixelFormatName().c_str();
                    return name.compare(0, 5, "Bayer") == 0 || name.find("Polari") != std::string::npos;
                }
            } // namespace

            void ViewImage(const ImagePtr &image, SourceView &view)
            {
                if (!image.IsValid())
                    CORV_THROW(CORVANTIS_ERR_INVALID_HANDLE, "The image handle is empty.");
                // Starts as the caller's image and is replaced by the converted image when
                // conversion happens, so keep owns whichever image supplies the pixels.
                ImagePtr src = image;
                const Layout *layout = FindLayout(src->GetPixelFormat());
                // Conversion is tried only when the image has pixels, so an empty image reaches
                // the no-pixels error below rather than failing inside the converter.
                if (!layout && src->GetWidth() && src->GetHeight() && src->GetData())
                {
                    // Example: a Bayer image has one channel, but IsMosaic is true, so mono is
                    // false and it is demosaiced to BGR8.
                    const bool mono = src->GetNumChannels() == 1 && !IsMosaic(*src.operator->());
                    src = ImageProcessor().Convert(image, mono ? PixelFormat_Mono8 : PixelFormat_BGR8);
                    // If the converted format is somehow not in the table, layout stays null and
                    // the unsupported-format error is thrown.
                    layout = FindLayout(src->GetPixelFormat());
                }
                IImage *img = src.operator->();
                const size_t width = img->GetWidth();
                const size_t height = img->GetHeight();
                const uint8_t *data = static_cast<const uint8_t *>(img->GetData());
                if (width == 0 || height == 0 || !data)
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image has no pixels (released or empty).");
                if (!layout)
                    CORV_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                               ("Pixel format " + std::string(img->GetPixelFormatName().c_str()) +
                                " cannot be recorded.")
                                   .c_str());
                if (width > 16384 || height > 16384)
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                               ("The image is " + std::to_string(width) + "x" + std::to_string(height) +
                                "; videos are at most 16384x16384.")
                                   .c_str());
                // Bytes a row really uses, rounded up to whole bytes; example: width 3 at 10 bits
                // per pixel gives (30 + 7) / 8 = 4.
                const size_t rowBytes = (width * img->GetBitsPerPixel() + 7) / 8;
                // A stride of zero is taken to mean rows are packed back to back.
                const size_t stride = img->GetStride() ? img->GetStride() : rowBytes;
                // The last row only needs rowBytes, not a full stride; example: height 2, stride
                // 1504, rowBytes 1500 needs at least 3004 bytes. Height is at least 1 here, so
                // height - 1 cannot wrap, and the INT_MAX limit keeps the int linesize exact.
                if (stride < rowBytes || stride > size_t(INT_MAX) ||
                    img->GetBufferSize() < stride * (height - 1) + rowBytes)
                    CORV_THROW(CORVANTIS_ERR_INVALID_BUFFER, "The image's buffer is smaller than its geometry.");
                // Stored together with data so that the buffer data points into stays alive as
                // long as the view does.
                view.keep = src;
                view.format = layout->format;
                view.data = data;
                view.linesize = int(stride);
                view.width = int(width);
                view.height = int(height);
                view.mono = layout->mono;
            }
        } // namespace emu
    } // namespace Video
} // namespace Corvantis
