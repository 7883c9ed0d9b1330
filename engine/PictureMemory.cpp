/*
 * Pictures of 2 MiB and more get their pixels from an anonymous mmap, smaller ones from QImage
 * itself. The mapping is trimmed to huge-page boundaries and handed to QImage together with Unmap,
 * which gives it back when the last copy sharing the pixels goes.
 */
#include "PictureMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace zanto {

namespace {

constexpr size_t HugePage = size_t(2) << 20;

struct Mapping {
    void *at;
    size_t length;
};

void Unmap(void *info) {
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->at, mapping->length);
    delete mapping;
}

} // namespace

QImage NewPicture(QSize size) {
    if (size.isEmpty())
        return {};
    const size_t lineBytes = size_t(size.width()) * 4;
    // Half the range of size_t leaves room for the rounding up and the spare huge page added
    // below.
    if (size_t(size.height()) > std::numeric_limits<size_t>::max() / 2 / lineBytes)
        return {};
    const size_t bytes = lineBytes * size_t(size.height());
    if (bytes < HugePage || lineBytes > size_t(std::numeric_limits<qsizetype>::max()))
        return QImage(size, QImage::Format_RGB32);
    // Mapped one huge page longer than needed, so that it can start on a huge page's boundary.
    const size_t length = (bytes + HugePage - 1) / HugePage * HugePage;
    // A 3840 x 2160 picture takes 33,177,600 bytes, rounded up to 16 huge pages, so 17 are mapped.
    void *mapped =
        mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {};
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const size_t after = start + length + HugePage - (aligned + length); after > 0)
        munmap(reinterpret_cast<void *>(aligned + length), after);
    auto *at = reinterpret_cast<uchar *>(aligned);
    madvise(at, length, MADV_HUGEPAGE);
    auto *mapping = new Mapping{at, length};
    QImage image(at, size.width(), size.height(), qsizetype(lineBytes), QImage::Format_RGB32, Unmap, mapping);
    // A null image has not taken over the mapping, so nothing else would release it.
    if (image.isNull())
        Unmap(mapping);
    return image;
}

} // namespace zanto
