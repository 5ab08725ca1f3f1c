// The video recorder: images are converted by the scaler to the codec's input, encoded
// (raw rows, motion JPEG or H.264) and muxed into AVI or MP4 files. Each file is written
// under "<name>.partial" and renamed when complete.
#include "Source.h"

// The codec libraries are C libraries; declaring their headers extern "C" gives their functions C
// linkage.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace Corvantis
{
    namespace Video
    {
        namespace
        {
            using emu::SourceView;

            // Raw puts converted rows straight into packets without an encoder; Mjpeg and H264 go
            // through an encoder context.
            enum class Codec
            {
                Raw,
                Mjpeg,
                H264
            };

            // A width or height of 0 means the video takes the size of its first image. quality is
            // used only by Mjpeg, and bitrate and crf only by H264. Only the H.264 Open sets mp4;
            // the others always write AVI.
            struct Settings
            {
                Codec codec = Codec::Raw;
                AVRational rate{15, 1};
                unsigned width = 0;
                unsigned height = 0;
                unsigned quality = 75;
                unsigned bitrate = 0;
                unsigned crf = 23;
                bool mp4 = false;
            };

            // SetMaximumFileSize takes mebibytes: 100 gives 104,857,600 bytes.
            constexpr uint64_t kMiB = 1024ull * 1024ull;
            // MP4 files stay below 2 GB: 32-bit chunk offsets are read as signed by some players.
            constexpr uint64_t kMp4Limit = (1ull << 31) - 1;
            // CheckSize applies this limit to each side; 0 passes it.
            constexpr unsigned kMaxSide = 16384;

            std::string AvError(int err)
            {
                char buf[AV_ERROR_MAX_STRING_SIZE] = {};
                av_strerror(err, buf, sizeof buf);
                return buf;
            }

            // Every failure of the recorder is thrown as a Corvantis::Exception that carries the
            // Corvantis error code.
            [[noreturn]] void Fail(int code, const std::string &message)
            {
                throw Corvantis::Exception(__LINE__, __FILE__, "CorvVideo", message.c_str(), code);
            }

            void QuietLibraries()
            {
                // The codec libraries print progress and notes at the default level; the
                // recorder reports failures through exceptions instead.
                static std::once_flag once;
                // Runs once per process. The level is lowered only while it is still at the
                // default, so a level the application chose stays.
                std::call_once(once, [] {
                    if (av_log_get_level() == AV_LOG_INFO)
                        av_log_set_level(AV_LOG_QUIET);
                });
            }

            // Turns frames per second into an exact fraction, used as the stream rate and,
            // inverted, as its time base. Example: 15 becomes 15/1. Values that are not finite,
            // not above 0 or above 10000 fail.
            AVRational FrameRate(float frameRate)
            {
                if (!std::isfinite(frameRate) || frameRate <= 0.0f || frameRate > 10000.0f)
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER,
                         "The frame rate must be above 0 and at most 10000 frames per second.");
                // six significant digits: 29.97f is 2997/100, not a float's neighbour
                char text[32];
                std::snprintf(text, sizeof text, "%.6g", double(frameRate));
                AVRational r = av_d2q(std::strtod(text, nullptr), 100000);
                if (r.num <= 0 || r.den <= 0)
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER, "The frame rate cannot be represented.");
                return r;
            }

            // Zero passes, since a zero side is later taken from the first image. Append repeats
            // the even check for H.264 once the real size is known.
            void CheckSize(unsigned width, unsigned height, bool even)
            {
                if (width > kMaxSide || height > kMaxSide)
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER, "Videos are at most 16384x16384 pixels.");
                if (even && (width % 2 || height % 2))
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER, "H.264 videos need an even width and height.");
            }

            // Index 0 keeps the name; later files get -NNNN before the extension. For index 2,
            // clip.avi gives clip-0002.avi, dir.v/clip gives dir.v/clip-0002 (its dot is before
            // the last slash), and .hidden gives .hidden-0002.
            std::string NumberedName(const std::string &name, unsigned index)
            {
                if (index == 0)
                    return name;
                char suffix[16];
                std::snprintf(suffix, sizeof suffix, "-%04u", index);
                size_t slash = name.rfind('/');
                size_t dot = name.rfind('.');
                size_t start = slash == std::string::npos ? 0 : slash + 1;
                // a leading dot names a hidden file, not an extension
                if (dot == std::string::npos || dot <= start)
                    return name + suffix;
                return name.substr(0, dot) + suffix + name.substr(dot);
            }

            // One output file.
            struct File
            {
                // finalName is what the file is renamed to when finished; tempName, finalName plus
                // .partial, is what is written until then.
                std::string finalName;
                std::string tempName;
                // pb is the open output and fmt the muxer, which owns stream. enc stays null for
                // Raw.
                AVIOContext *pb = nullptr;
                AVFormatContext *fmt = nullptr;
                AVStream *stream = nullptr;
                AVCodecContext *enc = nullptr;
                int64_t framesIn = 0;   // images given to this file's encoder
                int64_t packetsOut = 0; // packets written
                // Set once the container header is written; until then the file is only an empty
                // temporary.
                bool headerWritten = false;

                // Drops everything and removes the temporary file.
                void Discard()
                {
                    // fmt is detached from pb before it is freed, because pb is closed separately
                    // below. The temporary is removed only while pb is open, so after FinishFile
                    // has closed and renamed the file, Discard frees the rest and leaves the
                    // finished file alone.
                    avcodec_free_context(&enc);
                    if (fmt)
                    {
                        fmt->pb = nullptr;
                        avformat_free_context(fmt);
                        fmt = nullptr;
                    }
                    if (pb)
                    {
                        avio_closep(&pb);
                        std::remove(tempName.c_str());
                    }
                    stream = nullptr;
                }
            };
        } // namespace

        // Holds the state behind one CorvVideo. Each public CorvVideo method takes lock before
        // calling in, so these methods run one at a time.
        struct CorvVideo::Recorder
        {
            std::mutex lock;
            // True from a successful Open until Close or Abandon.
            bool open = false;
            Settings settings;
            std::string baseName;
            uint64_t maxBytes = 0; // 0: no limit
            // Index of the current file, which NumberedName turns into the file name.
            unsigned fileIndex = 0;
            unsigned width = 0; // of the video once known
            unsigned height = 0;
            bool monoFile = false; // raw files: 8-bit grey
            File file;
            AVFrame *frame = nullptr;
            AVPacket *packet = nullptr;
            SwsContext *sws = nullptr;
            // Largest packet seen in this recording, across all its files. NeedsNewFile uses it to
            // estimate coming frames; only Open resets it.
            int64_t largestPacket = 0;

            // Abandon removes an unfinished file. CorvVideo's destructor calls Close first, so a
            // recording still open by then is finished rather than removed.
            ~Recorder()
            {
                Abandon();
                av_frame_free(&frame);
                av_packet_free(&packet);
            }

            // ---------------------------------------------------------------- open
            void Open(const char *name, const Settings &s)
            {
                // Every check comes before any state changes, and open is set only after OpenFile
                // succeeds, so a failed Open leaves the recorder closed.
                if (open)
                    Fail(CORVANTIS_ERR_RESOURCE_IN_USE,
                         "A video file is already open (" + baseName + "); Close it before opening another.");
                if (!name || !*name)
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER, "The video file name is empty.");
                CheckSize(s.width, s.height, s.codec == Codec::H264);
                if (s.codec == Codec::Mjpeg && (s.quality < 1 || s.quality > 100))
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER, "The MJPEG quality must be 1 to 100.");
                if (s.codec == Codec::H264 && s.crf > 51)
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER, "The H.264 crf must be 0 to 51.");
                // Checked here so that a build without the encoder fails at Open, not at the first
                // image.
                if (!Encoder(s.codec))
                    Fail(CORVANTIS_ERR_NOT_AVAILABLE, "No encoder for this video format is available.");
                QuietLibraries();
                settings = s;
                baseName = name;
                fileIndex = 0;
                width = s.width;
                height = s.height;
                largestPacket = 0;
                // Only the temporary file is created now; the encoder and the header wait for the
                // first image.
                OpenFile();
                open = true;
            }

            static const AVCodec *Encoder(Codec c)
            {
                switch (c)
                {
                case Codec::Raw:
                    return avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
                case Codec::Mjpeg:
                    return avcodec_find_encoder(AV_CODEC_ID_MJPEG);
                case Codec::H264:
                    // The libx264 encoder is looked up by name first, then any registered H.264
                    // encoder. The result is null if there is none.
                    if (const AVCodec *x = avcodec_find_encoder_by_name("libx264"))
                        return x;
                    return avcodec_find_encoder(AV_CODEC_ID_H264);
                }
                return nullptr;
            }

            // Opens the next file's temporary name for writing (its header waits for the
            // first image, whose size it may need).
            void OpenFile()
            {
                // A directory under the final name would make the closing rename fail, so it is
                // refused before writing starts.
                File f;
                f.finalName = NumberedName(baseName, fileIndex);
                f.tempName = f.finalName + ".partial";
                struct stat st;
                if (stat(f.finalName.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    Fail(CORVANTIS_ERR_IO, "Unable to write video file '" + f.finalName + "': it is a directory.");
                // "file:" so that names such as "pipe:1" or "tcp://..." stay file names
                int err = avio_open(&f.pb, ("file:" + f.tempName).c_str(), AVIO_FLAG_WRITE);
                if (err < 0)
                    Fail(CORVANTIS_ERR_IO, "Unable to write video file '" + f.finalName + "': " + AvError(err) + ".");
                // Replaces the previous File, whose resources FinishFile or Discard has already
                // freed.
                file = f;
            }

            // Encoder and muxer of the current file, for the video's size.
            void StartFile()
            {
                // Needs width and height to be set, which Append does before calling it.
                File &f = file;
                const char *container = settings.mp4 ? "mp4" : "avi";
                int err = avformat_alloc_output_context2(&f.fmt, nullptr, container, f.finalName.c_str());
                if (err < 0 || !f.fmt)
                    Fail(CORVANTIS_ERR_ERROR, std::string("Unable to set up the ") + container +
                                                  " container: " + AvError(err) + ".");
                f.fmt->pb = f.pb;
                f.stream = avformat_new_stream(f.fmt, nullptr);
                if (!f.stream)
                    Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate the video stream.");
                // The time base is the inverse of the rate, so a timestamp counts frames: at 15/1
                // the time base is 1/15, and frame 30 lies at 2 s.
                const AVRational tb{settings.rate.den, settings.rate.num};
                f.stream->time_base = tb;
                f.stream->avg_frame_rate = settings.rate;
                f.stream->r_frame_rate = settings.rate;

                if (settings.codec == Codec::Raw)
                {
                    // rows go out as they are; BGR rows are padded to 4 bytes like any DIB
                    AVCodecParameters *par = f.stream->codecpar;
                    par->codec_type = AVMEDIA_TYPE_VIDEO;
                    par->codec_id = AV_CODEC_ID_RAWVIDEO;
                    par->width = int(width);
                    par->height = int(height);
                    // Mono files are 8-bit grey with the Y800 tag. Colour files are 24-bit BGR
                    // with tag 0, which leaves the choice of tag to the muxer.
                    par->format = monoFile ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
                    par->bits_per_coded_sample = monoFile ? 8 : 24;
                    par->codec_tag = monoFile ? MKTAG('Y', '8', '0', '0') : 0;
                }
                else
                {
                    const AVCodec *codec = Encoder(settings.codec);
                    f.enc = avcodec_alloc_context3(codec);
                    if (!f.enc)
                        Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate the video encoder.");
                    AVCodecContext *c = f.enc;
                    c->width = int(width);
                    c->height = int(height);
                    c->time_base = tb;
                    c->framerate = settings.rate;
                    c->sample_aspect_ratio = AVRational{1, 1};
                    // 0 leaves the number of encoder threads to the library.
                    c->thread_count = 0;
                    if (settings.codec == Codec::Mjpeg)
                    {
                        // Full-range JPEG YUV. QSCALE with global_quality fixes one quantiser for
                        // all frames instead of rate control, and EncodeImage copies that value
                        // into each frame.
                        c->pix_fmt = AV_PIX_FMT_YUVJ420P;
                        c->color_range = AVCOL_RANGE_JPEG;
                        c->flags |= AV_CODEC_FLAG_QSCALE;
                        c->global_quality = MjpegScale() * FF_QP2LAMBDA;
                        c->qmin = 1;
                        c->qmax = 31;
                    }
                    else
                    {
                        c->pix_fmt = AV_PIX_FMT_YUV420P;
                        // AVI has no presentation times: no reordered frames there
                        if (!settings.mp4)
                            c->max_b_frames = 0;
                        // The veryfast preset and crf set the quality. A bitrate adds a ceiling
                        // with a buffer of twice that value: 4,000,000 gives a buffer of
                        // 8,000,000, capped at INT32_MAX.
                        av_opt_set(c->priv_data, "preset", "veryfast", 0);
                        av_opt_set_double(c->priv_data, "crf", double(settings.crf), 0);
                        if (settings.bitrate)
                        {
                            c->rc_max_rate = int64_t(settings.bitrate);
                            c->rc_buffer_size = int(std::min<int64_t>(int64_t(settings.bitrate) * 2, INT32_MAX));
                        }
                    }
                    // Containers with this flag, such as MP4, take the codec headers once in the
                    // container header rather than in the stream.
                    if (f.fmt->oformat->flags & AVFMT_GLOBALHEADER)
                        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
                    err = avcodec_open2(c, codec, nullptr);
                    if (err < 0)
                        Fail(CORVANTIS_ERR_ERROR, std::string("Unable to start the ") + codec->name +
                                                      " encoder: " + AvError(err) + ".");
                    // Copies the opened encoder's settings, any global header included, into the
                    // stream before the header is written.
                    err = avcodec_parameters_from_context(f.stream->codecpar, c);
                    if (err < 0)
                        Fail(CORVANTIS_ERR_ERROR, "Unable to describe the video stream: " + AvError(err) + ".");
                }
                err = avformat_write_header(f.fmt, nullptr);
                if (err < 0)
                    Fail(CORVANTIS_ERR_IO, "Unable to write the header of '" + f.finalName + "': " + AvError(err) + ".");
                f.headerWritten = true;
            }

            // Example: quality 75 gives 1 + lround(25 × 30 / 99) = 1 + lround(7.58) = 9.
            int MjpegScale() const
            {
                // quality 100 is the finest quantiser (1), quality 1 the coarsest (31)
                return 1 + int(std::lround((100.0 - settings.quality) * 30.0 / 99.0));
            }

            // ---------------------------------------------------------------- append
            void Append(const ImagePtr &image)
            {
                // A failure before the try below leaves the recording open, so the caller may go
                // on with another image.
                if (!open)
                    Fail(CORVANTIS_ERR_NOT_INITIALIZED, "No video file is open; call Open first.");
                SourceView src;
                emu::ViewImage(image, src);
                // A size of zero, from Open or after Reset, takes the image's size; otherwise the
                // image must match it exactly.
                const unsigned w = width ? width : unsigned(src.width);
                const unsigned h = height ? height : unsigned(src.height);
                if (unsigned(src.width) != w || unsigned(src.height) != h)
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER,
                         "The image is " + std::to_string(src.width) + "x" + std::to_string(src.height) +
                             " but the video is " + std::to_string(w) + "x" + std::to_string(h) + ".");
                if (settings.codec == Codec::H264 && (w % 2 || h % 2))
                    Fail(CORVANTIS_ERR_INVALID_PARAMETER,
                         "H.264 videos need an even width and height; the image is " + std::to_string(w) + "x" +
                             std::to_string(h) + ".");
                // Source and destination have the same size, so the scaler only converts the pixel
                // format.
                const AVPixelFormat dst = InputFormat(src);
                // (a context it cannot reuse is freed, so the result replaces it at once)
                sws = sws_getCachedContext(sws, src.width, src.height, src.format, src.width, src.height, dst,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (!sws)
                    Fail(CORVANTIS_ERR_IM_NOT_SUPPORTED, "This image cannot be converted for the video.");

                // From here on a failure breaks the recording.
                try
                {
                    // The file's first image fixes the size and, for Raw, whether the file is
                    // grey, and then the header is written.
                    if (!file.headerWritten)
                    {
                        width = w;
                        height = h;
                        // Only the first image of the first file decides between grey and colour.
                        // Later files of the same recording keep that choice, so all of them share
                        // one layout.
                        if (settings.codec == Codec::Raw && file.framesIn == 0 && fileIndex == 0)
                            monoFile = src.mono;
                        StartFile();
                    }
                    else if (NeedsNewFile())
                    {
                        FinishFile();
                        ++fileIndex;
                        OpenFile();
                        StartFile();
                    }
                    if (settings.codec == Codec::Raw)
                        WriteRaw(src);
                    else
                        EncodeImage(src, dst);
                }
                catch (...)
                {
                    // Abandon removes the unfinished file and closes the recording; files finished
                    // earlier stay.
                    Abandon();
                    throw;
                }
            }

            // Must match the layout that StartFile declares, since the scaler writes into it. For
            // Raw it repeats the grey decision that Append makes for the first image.
            AVPixelFormat InputFormat(const SourceView &src) const
            {
                switch (settings.codec)
                {
                case Codec::Raw:
                    // the first image decides a new file's layout
                    if (!file.headerWritten && fileIndex == 0)
                        return src.mono ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
                    return monoFile ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
                case Codec::Mjpeg:
                    return AV_PIX_FMT_YUVJ420P;
                case Codec::H264:
                    return AV_PIX_FMT_YUV420P;
                }
                return AV_PIX_FMT_NONE;
            }

            // Estimates whether the next image could push the file past the limit; MP4 files are
            // held to kMp4Limit even without a limit. Example: written 1,000,000, packetsOut 99
            // and framesIn 100 (pending 1), largestPacket 50,000. Then trailer = 8192 + 32 × 101 =
            // 11,424 and coming = 2 × 50,000 × 5 / 4 = 125,000, so a new file starts if the limit
            // is below 1,136,424.
            bool NeedsNewFile() const
            {
                uint64_t limit = maxBytes;
                if (settings.mp4 && (limit == 0 || limit > kMp4Limit))
                    limit = kMp4Limit;
                if (limit == 0 || file.framesIn == 0)
                    return false;
                // Bytes written to this file so far.
                const uint64_t written = uint64_t(avio_tell(file.pb));
                // Images the encoder has taken but not yet returned as packets.
                const uint64_t pending = uint64_t(file.framesIn - file.packetsOut);
                // index or movie header written at the end, then what the encoder still holds
                // and the next image, with a margin for a larger frame
                const uint64_t trailer = 8192 + 32 * uint64_t(file.packetsOut + pending + 1);
                const uint64_t coming = (pending + 1) * uint64_t(largestPacket) * 5 / 4;
                return written + trailer + coming > limit;
            }

            // Converts the image straight into a packet. Example, colour at width 5: rowBytes is
            // 15 and stride is FFALIGN(15, 4) = 16.
            void WriteRaw(const SourceView &src)
            {
                const int bytesPerPixel = monoFile ? 1 : 3;
                const int rowBytes = int(width) * bytesPerPixel;
                const int stride = monoFile ? rowBytes : FFALIGN(rowBytes, 4);
                if (!packet && !(packet = av_packet_alloc()))
                    Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate a video packet.");
                int err = av_new_packet(packet, stride * int(height));
                if (err < 0)
                    Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate a video packet.");
                // Zeroing leaves the padding bytes at the end of each row at zero.
                std::memset(packet->data, 0, size_t(packet->size));
                const uint8_t *srcData[4] = {src.data, nullptr, nullptr, nullptr};
                const int srcLines[4] = {src.linesize, 0, 0, 0};
                uint8_t *dstData[4] = {packet->data, nullptr, nullptr, nullptr};
                const int dstLines[4] = {stride, 0, 0, 0};
                sws_scale(sws, srcData, srcLines, 0, src.height, dstData, dstLines);
                // One frame per tick, and every frame a key frame. The time base passed below
                // equals the stream's, so the rescale changes nothing.
                packet->pts = packet->dts = file.framesIn;
                packet->duration = 1;
                packet->flags |= AV_PKT_FLAG_KEY;
                ++file.framesIn;
                WritePacket(AVRational{settings.rate.den, settings.rate.num});
            }

            // frame is kept between images and allocated anew only when the size or format
            // changes.
            void EncodeImage(const SourceView &src, AVPixelFormat dst)
            {
                if (!frame)
                {
                    frame = av_frame_alloc();
                    if (!frame)
                        Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate a video frame.");
                }
                if (!frame->data[0] || frame->width != int(width) || frame->height != int(height) ||
                    frame->format != dst)
                {
                    av_frame_unref(frame);
                    frame->width = int(width);
                    frame->height = int(height);
                    frame->format = dst;
                    if (av_frame_get_buffer(frame, 0) < 0)
                        Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate a video frame.");
                }
                // the encoder may still hold the previous picture
                if (av_frame_make_writable(frame) < 0)
                    Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate a video frame.");
                const uint8_t *srcData[4] = {src.data, nullptr, nullptr, nullptr};
                const int srcLines[4] = {src.linesize, 0, 0, 0};
                sws_scale(sws, srcData, srcLines, 0, src.height, frame->data, frame->linesize);
                frame->pts = file.framesIn;
                frame->quality = file.enc->global_quality;
                frame->pict_type = AV_PICTURE_TYPE_NONE;
                // pts counts the frames given to this file's encoder, starting from 0 in each
                // file.
                Send(frame);
                ++file.framesIn;
            }

            // Encodes a frame (null: drains the encoder) and writes what comes out.
            void Send(AVFrame *f)
            {
                // Null tells the encoder to flush. After that it returns every packet it still
                // holds, then AVERROR_EOF.
                int err = avcodec_send_frame(file.enc, f);
                if (err < 0)
                    Fail(CORVANTIS_ERR_ERROR, "The video encoder refused the image: " + AvError(err) + ".");
                if (!packet && !(packet = av_packet_alloc()))
                    Fail(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate a video packet.");
                // Takes packets until the encoder needs more input (EAGAIN) or is drained (EOF).
                for (;;)
                {
                    err = avcodec_receive_packet(file.enc, packet);
                    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
                        return;
                    if (err < 0)
                        Fail(CORVANTIS_ERR_ERROR, "The video encoder failed: " + AvError(err) + ".");
                    WritePacket(file.enc->time_base);
                }
            }

            void WritePacket(AVRational from)
            {
                // Recorded before the packet is written and released; NeedsNewFile uses it.
                largestPacket = std::max<int64_t>(largestPacket, packet->size);
                packet->stream_index = 0;
                av_packet_rescale_ts(packet, from, file.stream->time_base);
                int err = av_write_frame(file.fmt, packet);
                av_packet_unref(packet);
                // A write buffered in pb may fail only later, so pb's error is checked as well.
                if (err >= 0)
                    err = file.pb->error;
                if (err < 0)
                    Fail(CORVANTIS_ERR_IO, "Unable to write video file '" + file.finalName + "': " + AvError(err) + ".");
                ++file.packetsOut;
            }

            // ---------------------------------------------------------------- close
            // Drains the encoder, writes the index and gives the file its name.
            void FinishFile()
            {
                File &f = file;
                if (f.enc)
                    Send(nullptr);
                int err = av_write_trailer(f.fmt);
                if (err < 0)
                    Fail(CORVANTIS_ERR_IO, "Unable to finish video file '" + f.finalName + "': " + AvError(err) + ".");
                // Flush and close errors are both checked. On either one, the temporary is removed
                // and the final name is never created.
                avio_flush(f.pb);
                err = f.pb->error;
                f.fmt->pb = nullptr;
                int closeErr = avio_closep(&f.pb);
                if (err < 0 || closeErr < 0)
                {
                    std::remove(f.tempName.c_str());
                    Fail(CORVANTIS_ERR_IO, "Unable to finish video file '" + f.finalName + "': " +
                                               AvError(err < 0 ? err : closeErr) + ".");
                }
                // Only a complete file gets the final name. If the rename fails, the temporary is
                // removed too.
                if (std::rename(f.tempName.c_str(), f.finalName.c_str()) != 0)
                {
                    const std::string why = std::strerror(errno);
                    std::remove(f.tempName.c_str());
                    Fail(CORVANTIS_ERR_IO, "Unable to name video file '" + f.finalName + "': " + why + ".");
                }
                // pb is closed now, so Discard only frees the encoder and muxer. File() clears
                // headerWritten and the counters for the next file.
                f.Discard();
                file = File();
            }

            // Does nothing when no recording is open. A file that never received an image is
            // discarded, so no empty file is left. On failure the recording is abandoned and the
            // exception passes on.
            void Close()
            {
                if (!open)
                    return;
                try
                {
                    if (file.headerWritten)
                        FinishFile();
                    else
                        file.Discard(); // no image: no file
                }
                catch (...)
                {
                    Abandon();
                    throw;
                }
                Reset();
            }

            // Ends a broken recording: the unfinished file is removed, finished ones stay.
            void Abandon()
            {
                file.Discard();
                file = File();
                Reset();
            }

            // Clears the state of one recording but keeps the frame's allocation and the packet
            // for the next. settings and maxBytes stay, so a size limit also holds for the next
            // recording.
            void Reset()
            {
                open = false;
                sws_freeContext(sws);
                sws = nullptr;
                if (frame)
                    av_frame_unref(frame);
                width = height = 0;
                monoFile = false;
            }
        };

        // One Recorder per CorvVideo, owned through m_pRecorder and deleted in the destructor.
        CorvVideo::CorvVideo() : m_pRecorder(new Recorder) {}

        // Finishes an open recording under the lock, as Close would, before the Recorder is
        // deleted.
        CorvVideo::~CorvVideo()
        {
            {
                std::lock_guard<std::mutex> g(m_pRecorder->lock);
                try
                {
                    m_pRecorder->Close();
                }
                catch (...)
                {
                    // a destructor cannot report; the unfinished file is already removed
                }
            }
            delete m_pRecorder;
        }

        // FrameRate runs before the lock, so an invalid rate fails without touching the recorder.
        // The AVI option records raw rows.
        void CorvVideo::Open(const char *pFileName, AVIOption &pOption)
        {
            Settings s;
            s.codec = Codec::Raw;
            s.rate = FrameRate(pOption.frameRate);
            s.width = pOption.width;
            s.height = pOption.height;
            std::lock_guard<std::mutex> g(m_pRecorder->lock);
            m_pRecorder->Open(pFileName, s);
        }

        // MJPEG always goes into AVI. Recorder::Open checks the quality.
        void CorvVideo::Open(const char *pFileName, MJPGOption &pOption)
        {
            Settings s;
            s.codec = Codec::Mjpeg;
            s.rate = FrameRate(pOption.frameRate);
            s.width = pOption.width;
            s.height = pOption.height;
            s.quality = pOption.quality;
            std::lock_guard<std::mutex> g(m_pRecorder->lock);
            m_pRecorder->Open(pFileName, s);
        }

        // Only this option can choose MP4.
        void CorvVideo::Open(const char *pFileName, H264Option &pOption)
        {
            Settings s;
            s.codec = Codec::H264;
            s.rate = FrameRate(pOption.frameRate);
            s.width = pOption.width;
            s.height = pOption.height;
            s.bitrate = pOption.bitrate;
            s.crf = pOption.crf;
            s.mp4 = pOption.useMP4;
            std::lock_guard<std::mutex> g(m_pRecorder->lock);
            m_pRecorder->Open(pFileName, s);
        }

        // Failures over the image's size or format leave the recording open; later failures end
        // it.
        void CorvVideo::Append(ImagePtr pImage)
        {
            std::lock_guard<std::mutex> g(m_pRecorder->lock);
            m_pRecorder->Append(pImage);
        }

        void CorvVideo::Close()
        {
            std::lock_guard<std::mutex> g(m_pRecorder->lock);
            m_pRecorder->Close();
        }

        // Takes effect at the next image, even during a recording, and holds for later recordings.
        // 0 removes the limit, except that MP4 files still stop at kMp4Limit.
        void CorvVideo::SetMaximumFileSize(unsigned int size)
        {
            std::lock_guard<std::mutex> g(m_pRecorder->lock);
            m_pRecorder->maxBytes = uint64_t(size) * kMiB;
        }
    } // namespace Video
} // namespace Corvantis
