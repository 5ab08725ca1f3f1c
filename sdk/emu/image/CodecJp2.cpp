// JPEG 2000 through OpenJPEG: JP2 files, or bare codestreams for .j2k/.j2c/.jpc names.
// Samples keep their true depth (8 to 16 bits). The quality option is the compression
// ratio: 1 or less is lossless (reversible wavelet), more is lossy.
#include "ImageFile.h"

#include <openjpeg.h>

#include <algorithm>
#include <string>

namespace Corvantis
{
    namespace emu
    {
        namespace
        {
            // Encodes a Raster as JPEG 2000 and decodes one back, with Holder owning the OpenJPEG
            // codec, stream and image so that every exit, thrown or not, releases them. Writing
            // copies each channel out of the interleaved samples into its own component plane,
            // chooses the reversible or irreversible wavelet from quality, trims resolution levels
            // for small images, then compresses to a file stream and deletes the file if encoding
            // fails. Reading parses the header, rejects oversized images before decoding, and
            // interleaves the planes back, shifting signed components up and clamping them to the
            // precision's range. OnError keeps only the first error message, minus trailing line
            // breaks, so it can be appended to the thrown text.
            void OnError(const char *msg, void *data)
            {
                // The data pointer is the std::string that WriteJP2 or ReadJP2 registered with
                // opj_set_error_handler.
                auto *s = static_cast<std::string *>(data);
                // Only the first message is stored, so later ones never overwrite it, and a null
                // msg is ignored.
                if (s->empty() && msg)
                {
                    *s = msg;
                    // Trailing line breaks are stripped so the text reads cleanly after the ": "
                    // in the thrown message, e.g. "bad marker\n" becomes "bad marker".
                    while (!s->empty() && (s->back() == '\n' || s->back() == '\r'))
                        s->pop_back();
                }
            }

            // Registered for warnings and info so that OpenJPEG prints nothing.
            void OnQuiet(const char *, void *) {}

            // Holds whichever OpenJPEG objects have been created so far, so a throw at any step
            // frees them.
            struct Holder
            {
                opj_codec_t *codec = nullptr;
                opj_stream_t *stream = nullptr;
                opj_image_t *image = nullptr;
                // The stream is destroyed before the codec and the image, and a null member is
                // skipped; WriteJPEG relies on this after closing the stream itself and setting it
                // to null.
                ~Holder()
                {
                    if (stream)
                        opj_stream_destroy(stream);
                    if (codec)
                        opj_destroy_codec(codec);
                    if (image)
                        opj_image_destroy(image);
                }
            };
        } // namespace

        void WriteJP2(const char *path, const Raster &in, unsigned quality, bool codestream)
        {
            if (in.isFloat)
                ThrowNotSupported("Floating-point images can only be saved as TIFF, RAW or SI files.");
            // Depths below 8 are raised to 8; depths from 8 up keep their precision.
            Raster r = in.bits < 8 ? ToDepth(in, 8) : in;
            // OpenJPEG sizes are OPJ_UINT32, and wider sizes would be cut by the casts below.
            if (r.width > 0x7fffffff || r.height > 0x7fffffff)
                ThrowNotSupported("The image is too large for a JPEG 2000 file.");
            // One parameter block per channel: full resolution (dx = dy = 1), unsigned, at the
            // raster's depth.
            std::vector<opj_image_cmptparm_t> parms(r.channels);
            for (auto &p : parms)
            {
                p = opj_image_cmptparm_t{};
                p.dx = p.dy = 1;
                p.w = static_cast<OPJ_UINT32>(r.width);
                p.h = static_cast<OPJ_UINT32>(r.height);
                p.prec = r.bits;
                p.sgnd = 0;
            }
            Holder h;
            // One channel is tagged grey; any other count is tagged sRGB.
            h.image = opj_image_create(r.channels, parms.data(), r.channels == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
            if (!h.image)
                CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to set up the JPEG 2000 writer.");
            h.image->x1 = static_cast<OPJ_UINT32>(r.width);
            h.image->y1 = static_cast<OPJ_UINT32>(r.height);
            // Interleaved to planar: sample i of channel c sits at i * channels + c, so with 3
            // channels the green of pixel 2 is index 7.
            size_t n = r.width * r.height;
            for (unsigned c = 0; c < r.channels; ++c)
            {
                OPJ_INT32 *dst = h.image->comps[c].data;
                for (size_t i = 0; i < n; ++i)
                    dst[i] = r.data[i * r.channels + c];
                // Only the fourth channel of a four-channel raster is flagged as alpha.
                if (r.channels == 4 && c == 3)
                    h.image->comps[c].alpha = 1;
            }

            opj_cparameters_t p;
            opj_set_default_encoder_parameters(&p);
            // A single quality layer whose size is set by the rate in tcp_rates[0].
            p.tcp_numlayers = 1;
            p.cp_disto_alloc = 1;
            // Quality 1 or less encodes losslessly; otherwise quality 10, for example, asks for
            // about 10:1 compression with the irreversible wavelet.
            if (quality <= 1)
            {
                p.tcp_rates[0] = 0; // lossless
                p.irreversible = 0;
            }
            else
            {
                p.tcp_rates[0] = static_cast<float>(quality);
                p.irreversible = 1;
            }
            // The multi-component colour transform is used only when there are at least three
            // channels.
            p.tcp_mct = r.channels >= 3 ? 1 : 0;
            // every resolution level needs at least one pixel
            size_t side = std::min(r.width, r.height);
            // If numresolution starts at 6 and the short side is 20, then 1 << 5 = 32 > 20 drops
            // it to 5, and 1 << 4 = 16 <= 20 stops the loop.
            while (p.numresolution > 1 && (size_t(1) << (p.numresolution - 1)) > side)
                --p.numresolution;

            // Receives the first OpenJPEG error through OnError, to be appended to thrown
            // messages.
            std::string error;
            // A bare J2K codestream when codestream is set, otherwise the JP2 file format.
            h.codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
            if (!h.codec)
                CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to set up the JPEG 2000 writer.");
            opj_set_error_handler(h.codec, OnError, &error);
            opj_set_warning_handler(h.codec, OnQuiet, nullptr);
            opj_set_info_handler(h.codec, OnQuiet, nullptr);
            // Setup checks the parameters against the image; any failure text caught by OnError is
            // included.
            if (!opj_setup_encoder(h.codec, &p, h.image))
                ThrowIO("Unable to set up the JPEG 2000 writer: " + error);
            {
                // opens the file itself; make sure we can write there first for a clear error
                File probe(path, "wb");
            }
            // OPJ_FALSE makes this an output stream.
            h.stream = opj_stream_create_default_file_stream(path, OPJ_FALSE);
            if (!h.stream)
                ThrowIO("Unable to open file '" + std::string(path) + "' for writing.");
            // The && chain stops at the first step that fails, and ok records whether all three
            // succeeded.
            bool ok = opj_start_compress(h.codec, h.image, h.stream) && opj_encode(h.codec, h.stream) &&
                      opj_end_compress(h.codec, h.stream);
            opj_stream_destroy(h.stream); // flushes and closes the file
            // Nulled so that Holder does not destroy the stream a second time.
            h.stream = nullptr;
            if (!ok)
            {
                // A failed encode leaves no partial file behind.
                std::remove(path);
                ThrowIO("Unable to write JPEG 2000 file '" + std::string(path) + "': " + error);
            }
        }

        Raster ReadJP2(const char *path, bool codestream)
        {
            Holder h;
            std::string error;
            {
                // Opened for reading here so that File reports an unreadable path before OpenJPEG
                // tries it.
                File probe(path, "rb");
            }
            // OPJ_TRUE makes this an input stream.
            h.stream = opj_stream_create_default_file_stream(path, OPJ_TRUE);
            if (!h.stream)
                ThrowIO("Unable to open file '" + std::string(path) + "' for reading.");
            h.codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
            if (!h.codec)
                CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to set up the JPEG 2000 reader.");
            opj_set_error_handler(h.codec, OnError, &error);
            opj_set_warning_handler(h.codec, OnQuiet, nullptr);
            opj_set_info_handler(h.codec, OnQuiet, nullptr);
            opj_dparameters_t p;
            opj_set_default_decoder_parameters(&p);
            // opj_read_header allocates h.image, which Holder then owns.
            if (!opj_setup_decoder(h.codec, &p) || !opj_read_header(h.stream, h.codec, &h.image))
                ThrowIO("Unable to read JPEG 2000 file '" + std::string(path) + "': " + error);
            // The size comes from the header and is checked before opj_decode allocates sample
            // buffers.
            if (TooLarge(h.image->x1 - h.image->x0, h.image->y1 - h.image->y0))
                ThrowNotSupported("The JPEG 2000 file is too large.");
            if (!opj_decode(h.codec, h.stream, h.image) || !opj_end_decompress(h.codec, h.stream))
                ThrowIO("Unable to read JPEG 2000 file '" + std::string(path) + "': " + error);
            opj_image_t *img = h.image;
            unsigned nc = img->numcomps;
            // Only grey, RGB and RGBA layouts are accepted.
            if (nc != 1 && nc != 3 && nc != 4)
                ThrowNotSupported("JPEG 2000 files of " + std::to_string(nc) + " components are not supported.");
            Raster r;
            r.width = img->comps[0].w;
            r.height = img->comps[0].h;
            r.channels = nc;
            unsigned prec = img->comps[0].prec;
            for (unsigned c = 0; c < nc; ++c)
            {
                const opj_image_comp_t &cp = img->comps[c];
                // Every component must match the first in size and precision, be at full
                // resolution and hold decoded data.
                if (cp.w != r.width || cp.h != r.height || cp.dx != 1 || cp.dy != 1 || cp.prec != prec || !cp.data)
                    ThrowNotSupported("JPEG 2000 files with subsampled components are not supported.");
            }
            if (prec < 1 || prec > 16)
                ThrowNotSupported("JPEG 2000 files of more than 16 bits per sample are not supported.");
            r.bits = prec;
            r.data.resize(r.Samples());
            size_t n = r.width * r.height;
            // The largest value at this precision, e.g. 4095 for 12 bits.
            int32_t max = (1 << prec) - 1;
            for (unsigned c = 0; c < nc; ++c)
            {
                const opj_image_comp_t &cp = img->comps[c];
                // Signed components are shifted up by half the range and then clamped, so at 8
                // bits -128 becomes 0 and 127 becomes 255.
                int32_t offset = cp.sgnd ? (1 << (prec - 1)) : 0;
                for (size_t i = 0; i < n; ++i)
                {
                    int32_t v = cp.data[i] + offset;
                    r.data[i * nc + c] = static_cast<uint16_t>(v < 0 ? 0 : v > max ? max : v);
                }
            }
            return r;
        }
    } // namespace emu
} // namespace Corvantis
