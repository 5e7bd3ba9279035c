#include "picturecheck.h"

#include <csetjmp>
#include <cstdlib>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace tarnelo::service {

QString pictureKind(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return {};
}

namespace {

constexpr long kMaxDecoderMemory = 128L * 1024 * 1024;

bool sideFits(unsigned long width, unsigned long height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// The bytes still to read of an upload.
struct Source {
    const unsigned char *at;
    size_t left;

    size_t take(unsigned char *out, size_t wanted)
    {
        const size_t n = std::min(wanted, left);
        std::memcpy(out, at, n);
        at += n;
        left -= n;
        return n;
    }
};

// libjpeg reports errors by calling back and never returning: jump out of the decoder.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool cutShort = false;
};

void jpegFail(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(c->err)->jump, 1);
}

void jpegMessage(j_common_ptr c, int level)
{
    // The decoder pads a picture that ends early with grey and says so only as a warning.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors *>(c->err)->cutShort = true;
}

void jpegQuiet(j_common_ptr) {}

bool jpegDecodes(const QByteArray &data)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFail;
    errors.mgr.emit_message = jpegMessage;
    errors.mgr.output_message = jpegQuiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // A progressive picture is held whole while its scans come in; a few bytes can claim
    // one of the largest sizes. Beyond this the decoder stops with an error.
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (!sideFits(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    // The row lives in the decoder's own pool, which jpeg_destroy_decompress frees on
    // every way out.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    while (info.output_scanline < info.output_height && !errors.cutShort)
        jpeg_read_scanlines(&info, row, 1);
    if (!errors.cutShort)
        jpeg_finish_decompress(&info);
    const bool whole = !errors.cutShort;
    jpeg_destroy_decompress(&info);
    return whole;
}

void pngRead(png_structp png, png_bytep out, png_size_t wanted)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (source->take(out, wanted) != wanted)
        png_error(png, "cut short");
}

void pngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// The decoder sets memory aside for a chunk (a text, a colour profile) as long as the
// chunk says it is, before reading it: a few bytes can claim 2 GB. Nothing it needs for an
// upload is larger than the upload itself or one row of the widest picture.
png_voidp pngAlloc(png_structp png, png_alloc_size_t size)
{
    const auto limit = *static_cast<const size_t *>(png_get_mem_ptr(png));
    return size <= limit ? std::malloc(size) : nullptr;
}

void pngRelease(png_structp, png_voidp block)
{
    std::free(block);
}

bool pngDecodes(const QByteArray &data)
{
    Source source{reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size())};
    size_t largestBlock = source.left + size_t(kMaxPictureSide) * 8 + 64 * 1024;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn, &largestBlock,
                                               pngAlloc, pngRelease);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Set after setjmp and read after a jump back: volatile keeps it from living in a register.
    png_bytep volatile row = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_free(png, row);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);
    if (!sideFits(png_get_image_width(png, info), png_get_image_height(png, info)))
        png_error(png, "too large");
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);
    png_read_end(png, nullptr);
    png_free(png, row);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

int gifRead(GifFileType *gif, GifByteType *out, int wanted)
{
    return static_cast<int>(static_cast<Source *>(gif->UserData)->take(out, static_cast<size_t>(wanted)));
}

// Animated pictures in chat are short; a file of countless empty frames is a way to make
// the decoder keep a record of each.
constexpr int kMaxGifFrames = 4096;

bool gifFramesDecode(GifFileType *gif)
{
    if (!sideFits(static_cast<unsigned long>(gif->SWidth), static_cast<unsigned long>(gif->SHeight)))
        return false;
    std::vector<GifPixelType> line;
    int frames = 0;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return false;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) == GIF_ERROR || ++frames > kMaxGifFrames)
                return false;
            const GifImageDesc &frame = gif->Image;
            if (!sideFits(static_cast<unsigned long>(frame.Width), static_cast<unsigned long>(frame.Height)))
                return false;
            line.resize(static_cast<size_t>(frame.Width));
            for (int y = 0; y < frame.Height; ++y)
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                    return false;
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
            break;
        }
        case TERMINATE_RECORD_TYPE:
            return frames > 0;
        default:
            return false;
        }
    }
}

bool gifDecodes(const QByteArray &data)
{
    Source source{reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size())};
    int error = 0;
    GifFileType *gif = DGifOpen(&source, gifRead, &error);
    if (!gif)
        return false;
    const bool whole = gifFramesDecode(gif);
    DGifCloseFile(gif, &error);
    return whole;
}

} // namespace

bool decodesAs(const QByteArray &data, const QString &kind)
{
    if (kind == QLatin1String("jpg"))
        return jpegDecodes(data);
    if (kind == QLatin1String("png"))
        return pngDecodes(data);
    if (kind == QLatin1String("gif"))
        return gifDecodes(data);
    return false;
}

} // namespace tarnelo::service
