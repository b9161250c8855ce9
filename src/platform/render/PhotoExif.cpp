/*
 * Builds an EXIF block from a few facts about a photo and splices such a block into finished JPEG
 * bytes. The building half fills a libexif tree through small tag setters, then serialises it into
 * a vector. The splicing half works on plain bytes and needs no libexif, so the two meet only in
 * the byte block passed between them. Failure is quiet in both: an empty block from the first, the
 * unchanged JPEG from the second.
 */
#include "platform/render/PhotoExif.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct ExifDataFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// A new entry of the tag in the IFD, made with libexif's default format and size for it.
ExifEntry* Entry(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_entry_new();
    if (entry == nullptr) {
        return nullptr;
    }
    entry->tag = tag;
    // Added before initialising, because libexif takes the byte order for the default value from
    // the tree the entry belongs to.
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    exif_entry_unref(entry);  // the IFD holds it now
    return entry;
}

void SetShort(ExifData* data, ExifIfd ifd, ExifTag tag, ExifShort value) {
    // Written only if libexif's default for the tag is a SHORT with room for one value; otherwise
    // the default stays.
    if (ExifEntry* entry = Entry(data, ifd, tag);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1) {
        exif_set_short(entry->data, exif_data_get_byte_order(data), value);
    }
}

void SetLong(ExifData* data, ExifIfd ifd, ExifTag tag, ExifLong value) {
    // The pixel sizes default to SHORT; a photo may be wider than 65535 only as a LONG.
    ExifEntry* entry = exif_entry_new();
    if (entry == nullptr) {
        return;
    }
    entry->tag = tag;
    entry->format = EXIF_FORMAT_LONG;
    entry->components = 1;
    entry->size = 4;
    entry->data = static_cast<unsigned char*>(std::calloc(1, 4));
    // If the allocation fails the entry is never added, and the unref below frees it, so the tag
    // is simply absent.
    if (entry->data != nullptr) {
        exif_set_long(entry->data, exif_data_get_byte_order(data), value);
        exif_content_add_entry(data->ifd[ifd], entry);
    }
    exif_entry_unref(entry);
}

// ASCII tags carry their text with its terminating zero.
void SetText(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text) {
    if (text.empty()) {
        return;
    }
    ExifEntry* entry = exif_entry_new();
    if (entry == nullptr) {
        return;
    }
    entry->tag = tag;
    entry->format = EXIF_FORMAT_ASCII;
    // The extra byte comes zeroed from calloc and is the terminator: a 19-character time makes 20
    // components.
    entry->components = text.size() + 1;
    entry->size = static_cast<unsigned int>(text.size() + 1);
    entry->data = static_cast<unsigned char*>(std::calloc(1, entry->size));
    if (entry->data != nullptr) {
        std::memcpy(entry->data, text.data(), text.size());
        exif_content_add_entry(data->ifd[ifd], entry);
    }
    exif_entry_unref(entry);
}

}  // namespace

std::vector<std::uint8_t> BuildPhotoExif(const PhotoExif& facts) {
    std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
    if (!data) {
        return {};
    }
    // Set before the tags, since SetShort and SetLong encode their numbers in the order the tree
    // reports.
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    exif_data_set_data_type(data.get(), EXIF_DATA_TYPE_COMPRESSED);
    ExifData* d = data.get();
    SetShort(d, EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
    SetText(d, EXIF_IFD_0, EXIF_TAG_SOFTWARE, facts.software);
    SetText(d, EXIF_IFD_0, EXIF_TAG_DATE_TIME, facts.taken);
    SetText(d, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, facts.taken);
    SetText(d, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED, facts.taken);
    // An offset means nothing without the time it belongs to, so it is dropped when there is none.
    if (!facts.taken.empty()) {
        SetText(d, EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL, facts.zoneOffset);
    }
    // Both sizes or neither; the check also keeps a negative int from wrapping to a huge unsigned
    // value.
    if (facts.width > 0 && facts.height > 0) {
        SetLong(d, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, static_cast<ExifLong>(facts.width));
        SetLong(d, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, static_cast<ExifLong>(facts.height));
    }
    SetShort(d, EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE, 1);  // sRGB
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(d, &bytes, &size);
    std::vector<std::uint8_t> out;
    // The pointer stays null if nothing was saved, giving an empty result. Otherwise the buffer is
    // ours to free once copied.
    if (bytes != nullptr) {
        out.assign(bytes, bytes + size);
        std::free(bytes);
    }
    return out;
}

std::vector<std::uint8_t> WithExif(std::vector<std::uint8_t> jpeg,
                                   std::span<const std::uint8_t> exif) {
    // A segment's length counts itself (2 bytes) and must fit in 16 bits.
    const std::size_t length = exif.size() + 2;
    // At most 65533 bytes of EXIF fit. The JPEG must open with its start marker, ff d8.
    if (exif.empty() || length > 0xffff || jpeg.size() < 2 || jpeg[0] != 0xff || jpeg[1] != 0xd8) {
        return jpeg;
    }
    // The APP1 marker, then the length high byte first: 300 bytes of EXIF give 302, stored as 01
    // 2e.
    std::vector<std::uint8_t> segment{0xff, 0xe1, static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length & 0xff)};
    segment.insert(segment.end(), exif.begin(), exif.end());
    // After the JFIF segment the encoder writes first, where readers look for either.
    std::size_t at = 2;
    if (jpeg.size() >= 6 && jpeg[2] == 0xff && jpeg[3] == 0xe0) {
        const std::size_t jfif = (static_cast<std::size_t>(jpeg[4]) << 8) | jpeg[5];
        // Skips the start marker, the APP0 marker and the segment's own length: a length of 16
        // puts the insertion at 20. A length running past the end is ignored, leaving the
        // insertion right after the start marker.
        if (2 + 2 + jfif <= jpeg.size()) {
            at = 2 + 2 + jfif;
        }
    }
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
    return jpeg;
}
