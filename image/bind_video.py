"""Video recording: the recorder CorvVideo of the video library. Its option records
(AVIOption, MJPGOption, H264Option) are described with the other records."""
from model import Class, Function, Param

NAME = Param("pFileName", "char const *", doc="Name of the (first) video file.")
SPLIT_DOC = (
    "Splits the recording into files of at most size MB (1 MB = 1,048,576 bytes; 0, the "
    "default, means no limit; a file always holds at least one image). The first file has the "
    "name given to Open, the next ones that name with -0001, -0002, ... inserted before the "
    "extension (rec.avi, rec-0001.avi, rec-0002.avi, ...). MP4 files are always split before "
    "they reach 2 GB. Applies from the next image on.")


def open_(option, doc, none="refuse"):
    return Function("Open", [NAME, Param("pOption", f"Corvantis::Video::{option} &", none=none,
                                         doc="Frame rate, size (0: the first image's) and codec "
                                             "settings.")],
                    doc=doc)


CLASSES = [
    Class("Corvantis::Video::CorvVideo", "CorvVideo", ctors=[[]], methods=[
        open_("AVIOption", "Opens an uncompressed AVI file: 8-bit grey for monochrome images, 24-bit "
                           "BGR otherwise. The file is written as pFileName + '.partial' and gets its "
                           "name on Close; a second Open without Close raises."),
        open_("MJPGOption", "Opens a motion-JPEG AVI file; quality 1 (smallest) to 100 (best)."),
        # None as the option reads as a null reference of the H.264 record
        open_("H264Option", "Opens an H.264 file, AVI or (useMP4) MP4: constant rate factor crf "
                            "(0 lossless to 51), rate capped at bitrate bits per second (0: no cap); "
                            "width and height must be even.", none="accept"),
        Function("Append", [Param("pImage", "Corvantis::ImagePtr", doc_type="ImagePtr",
                                  doc="A mono, Bayer, RGB or BGR image of 8 to 16 bits per component.")],
                 doc="Converts the image to the codec's input and encodes it. An image of another size "
                     "than the video's is refused and the recording goes on."),
        Function("Close", doc="Finalises the file and gives it its name. A recording without images "
                              "leaves no file; closing a recorder that is not open does nothing."),
        Function("SetMaximumFileSize", [Param("size", "unsigned int", doc="Largest file size in MB, 0 for "
                                                                           "no limit.")],
                 doc=SPLIT_DOC),
    ]),
]
