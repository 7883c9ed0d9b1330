/*
 * Works out a picture's size by walking the nested boxes of a HEIF file. Boxes cuts a byte range
 * into boxes and Find picks one by type; HeifPrimarySize applies them to the file, then to its
 * "meta" box. ReadPrimary, ReadTypes, ReadLocations and ReadSizes each fill their part of one
 * Meta, keyed by item id. Only then is the primary item looked up, and for a grid ItemData and
 * GridSize follow its location to the description. Fields are read through Reader, whose failure
 * sticks and is tested after a group of reads.
 */
#include "HeifHeader.h"

#include <QHash>
#include <QtEndian>

#include <vector>

namespace zanto {

namespace {

// A run of bytes read from its start, every read checked against its end.
class Reader {
public:
    Reader(const QByteArray &bytes, qint64 begin, qint64 end) : bytes_(bytes), at_(begin), end_(end) {}
    bool Ok() const { return ok_; }
    qint64 At() const { return at_; }
    // After a failure nothing is left, so later reads of one byte or more fail too and return 0.
    // Callers can therefore read several fields and test Ok() once.
    qint64 Left() const { return ok_ ? end_ - at_ : 0; }
    quint64 Unsigned(int size) {
        if (size < 0 || size > 8 || Left() < size) {
            ok_ = false;
            return 0;
        }
        // Big-endian: the bytes 01 02 give 258. A size of 0 succeeds and gives 0, which is how
        // fields that "iloc" declares absent are read.
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint8(bytes_[at_ + i]);
        at_ += size;
        return value;
    }
    QByteArray Type() {
        if (Left() < 4) {
            ok_ = false;
            return {};
        }
        at_ += 4;
        return bytes_.mid(at_ - 4, 4);
    }
    void Skip(qint64 count) {
        if (count < 0 || Left() < count)
            ok_ = false;
        else
            at_ += count;
    }

private:
    // Held by reference, so the array must outlive the reader; at_ and end_ are positions in this
    // whole array, not offsets from begin.
    const QByteArray &bytes_;
    qint64 at_;
    qint64 end_;
    bool ok_ = true;
};

struct Box {
    QByteArray type;
    qint64 body = 0; // where its content starts
    qint64 end = 0;
};

// The boxes that follow each other from `begin` to `end`; nothing when one reaches beyond it.
std::optional<std::vector<Box>> Boxes(const QByteArray &bytes, qint64 begin, qint64 end) {
    std::vector<Box> boxes;
    Reader reader(bytes, begin, end);
    constexpr size_t MaxBoxes = 4096;
    while (reader.Left() > 0 && boxes.size() < MaxBoxes) {
        const qint64 start = reader.At();
        quint64 size = reader.Unsigned(4);
        Box box{reader.Type(), 0, 0};
        // The size counts the header too: 1 means a 64-bit size follows the type, 0 means the box
        // runs to the end of the range. A box at 100 with size 24 has its body at 108 and its end
        // at 124.
        if (size == 1)
            size = reader.Unsigned(8);
        else if (size == 0)
            size = quint64(end - start);
        // A size smaller than the header just read would put the end of the box before its body.
        // Refusing it means each turn advances by at least 8 bytes.
        if (!reader.Ok() || size < quint64(reader.At() - start) || size > quint64(end - start))
            return std::nullopt;
        box.body = reader.At();
        box.end = start + qint64(size);
        boxes.push_back(box);
        reader.Skip(box.end - reader.At());
    }
    return boxes;
}

const Box *Find(const std::vector<Box> &boxes, const char *type) {
    for (const Box &box : boxes) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

struct Extent {
    quint64 offset = 0;
    quint64 length = 0;
};

struct Location {
    int method = 0;
    quint64 baseOffset = 0;
    std::vector<Extent> extents;
};

struct Meta {
    quint32 primary = 0;
    QHash<quint32, QByteArray> types;
    QHash<quint32, Location> locations;
    QHash<quint32, QSize> sizes; // from each item's "ispe"
    // -1 while no "idat" box has been found; ItemData then refuses items stored there.
    qint64 idatBegin = -1;
    qint64 idatEnd = -1;
};

bool ReadPrimary(const QByteArray &bytes, const Box &pitm, Meta &meta) {
    Reader reader(bytes, pitm.body, pitm.end);
    const quint64 version = reader.Unsigned(1);
    reader.Skip(3);
    meta.primary = quint32(reader.Unsigned(version == 0 ? 2 : 4));
    return reader.Ok();
}

bool ReadTypes(const QByteArray &bytes, const Box &iinf, Meta &meta) {
    Reader reader(bytes, iinf.body, iinf.end);
    const quint64 version = reader.Unsigned(1);
    reader.Skip(3);
    // The entry count is skipped: the entries are boxes themselves and are walked up to the end of
    // "iinf".
    reader.Skip(version == 0 ? 2 : 4);
    const std::optional<std::vector<Box>> entries = Boxes(bytes, reader.At(), iinf.end);
    if (!reader.Ok() || !entries)
        return false;
    for (const Box &entry : *entries) {
        if (entry.type != "infe")
            continue;
        Reader infe(bytes, entry.body, entry.end);
        const quint64 entryVersion = infe.Unsigned(1);
        infe.Skip(3);
        if (entryVersion < 2)
            continue; // no item type in the oldest entries
        const auto id = quint32(infe.Unsigned(entryVersion == 2 ? 2 : 4));
        infe.Skip(2);
        const QByteArray type = infe.Type();
        if (!infe.Ok())
            return false;
        meta.types.insert(id, type);
    }
    return true;
}

bool ReadLocations(const QByteArray &bytes, const Box &iloc, Meta &meta) {
    Reader reader(bytes, iloc.body, iloc.end);
    const quint64 version = reader.Unsigned(1);
    reader.Skip(3);
    // Four widths in bytes, four bits each: 0x4480 gives 4 for offsets, 4 for lengths, 8 for the
    // base and 0 for the index. An offset, length or base width above 8 makes Unsigned fail.
    const quint64 sizes = reader.Unsigned(2);
    const int offsetSize = int(sizes >> 12);
    const int lengthSize = int((sizes >> 8) & 15);
    const int baseSize = int((sizes >> 4) & 15);
    const int indexSize = version >= 1 ? int(sizes & 15) : 0;
    const quint64 count = reader.Unsigned(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count && reader.Ok(); ++i) {
        const auto id = quint32(reader.Unsigned(version < 2 ? 2 : 4));
        Location location;
        if (version >= 1)
            location.method = int(reader.Unsigned(2) & 15);
        reader.Skip(2); // data reference
        location.baseOffset = reader.Unsigned(baseSize);
        const quint64 extents = reader.Unsigned(2);
        for (quint64 e = 0; e < extents && reader.Ok(); ++e) {
            reader.Skip(indexSize);
            const quint64 offset = reader.Unsigned(offsetSize);
            location.extents.push_back({offset, reader.Unsigned(lengthSize)});
        }
        meta.locations.insert(id, location);
    }
    return reader.Ok();
}

// The "ispe" of every item, through the item properties and their associations.
bool ReadSizes(const QByteArray &bytes, const Box &iprp, Meta &meta) {
    const std::optional<std::vector<Box>> parts = Boxes(bytes, iprp.body, iprp.end);
    const Box *ipco = parts ? Find(*parts, "ipco") : nullptr;
    const Box *ipma = parts ? Find(*parts, "ipma") : nullptr;
    if (ipco == nullptr || ipma == nullptr)
        return false;
    const std::optional<std::vector<Box>> properties = Boxes(bytes, ipco->body, ipco->end);
    if (!properties)
        return false;
    Reader reader(bytes, ipma->body, ipma->end);
    const quint64 version = reader.Unsigned(1);
    const quint64 flags = reader.Unsigned(3);
    const quint64 count = reader.Unsigned(4);
    for (quint64 i = 0; i < count && reader.Ok(); ++i) {
        const auto id = quint32(reader.Unsigned(version < 1 ? 2 : 4));
        const quint64 associations = reader.Unsigned(1);
        for (quint64 a = 0; a < associations && reader.Ok(); ++a) {
            // The top bit is a flag, not part of the index, and is masked off: the byte 0x83 gives
            // 3. Indexes start at 1, so that is (*properties)[2], and 0 stands for no property.
            const quint64 index = (flags & 1) ? reader.Unsigned(2) & 0x7FFF : reader.Unsigned(1) & 0x7F;
            if (index == 0 || index > properties->size())
                continue;
            const Box &property = (*properties)[size_t(index - 1)];
            if (property.type != "ispe")
                continue;
            Reader ispe(bytes, property.body, property.end);
            ispe.Skip(4);
            const quint64 width = ispe.Unsigned(4);
            const quint64 height = ispe.Unsigned(4);
            // The limit is the largest int, so the casts for QSize below cannot turn negative.
            if (!ispe.Ok() || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
                return false;
            meta.sizes.insert(id, QSize(int(width), int(height)));
        }
    }
    return reader.Ok();
}

// The bytes of an item as its location names them, in the file or in the "idat" box.
std::optional<QByteArray> ItemData(const QByteArray &bytes, const Meta &meta, quint32 id) {
    const auto location = meta.locations.constFind(id);
    if (location == meta.locations.cend() || location->extents.empty())
        return std::nullopt;
    qint64 begin = 0;
    qint64 end = bytes.size();
    if (location->method == 1) {
        if (meta.idatBegin < 0)
            return std::nullopt;
        begin = meta.idatBegin;
        end = meta.idatEnd;
    } else if (location->method != 0) {
        return std::nullopt;
    }
    QByteArray data;
    constexpr quint64 MaxItemDescription = 64;
    for (const Extent &extent : location->extents) {
        const quint64 offset = location->baseOffset + extent.offset;
        // A length of 0 means the rest of the range. std::min keeps the subtraction from wrapping
        // when the offset lies beyond the end; the test below then refuses it.
        const quint64 length = extent.length == 0
                                   ? quint64(end - begin) - std::min(offset, quint64(end - begin))
                                   : extent.length;
        // Compared by subtraction, so a huge length cannot overflow a sum: in a range of 100
        // bytes, offset 90 with length 20 fails because 20 exceeds the 10 left.
        if (offset > quint64(end - begin) || length > quint64(end - begin) - offset)
            return std::nullopt;
        // The length is checked in full, but at most 64 bytes of each extent are copied; GridSize
        // reads no more than 12.
        data += bytes.mid(begin + qint64(offset), qint64(std::min(length, MaxItemDescription)));
        if (quint64(data.size()) >= MaxItemDescription)
            break;
    }
    return data;
}

// The output size a grid's description gives.
std::optional<QSize> GridSize(const QByteArray &description) {
    const QByteArray all = description;
    Reader reader(all, 0, all.size());
    reader.Skip(1);
    const quint64 flags = reader.Unsigned(1);
    reader.Skip(2);
    // Bit 0 of the flags selects 32-bit sides. Without it, the bytes 00 00 01 01 04 00 03 00 give
    // 0x0400 by 0x0300, which is 1024 by 768.
    const int size = (flags & 1) ? 4 : 2;
    const quint64 width = reader.Unsigned(size);
    const quint64 height = reader.Unsigned(size);
    if (!reader.Ok() || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return QSize(int(width), int(height));
}

} // namespace

std::optional<QSize> HeifPrimarySize(const QByteArray &bytes) {
    const std::optional<std::vector<Box>> top = Boxes(bytes, 0, bytes.size());
    const Box *metaBox = top ? Find(*top, "meta") : nullptr;
    if (metaBox == nullptr)
        return std::nullopt;
    // Four bytes of version and flags precede the boxes inside "meta".
    const std::optional<std::vector<Box>> parts = Boxes(bytes, metaBox->body + 4, metaBox->end);
    if (!parts)
        return std::nullopt;
    const Box *pitm = Find(*parts, "pitm");
    const Box *iinf = Find(*parts, "iinf");
    const Box *iloc = Find(*parts, "iloc");
    const Box *iprp = Find(*parts, "iprp");
    Meta meta;
    // Optional, unlike the four boxes tested below: only a location with method 1 needs it.
    if (const Box *idat = Find(*parts, "idat")) {
        meta.idatBegin = idat->body;
        meta.idatEnd = idat->end;
    }
    if (pitm == nullptr || iinf == nullptr || iloc == nullptr || iprp == nullptr ||
        !ReadPrimary(bytes, *pitm, meta) || !ReadTypes(bytes, *iinf, meta) ||
        !ReadLocations(bytes, *iloc, meta) || !ReadSizes(bytes, *iprp, meta))
        return std::nullopt;
    const QByteArray type = meta.types.value(meta.primary);
    const auto declared = meta.sizes.constFind(meta.primary);
    if (declared == meta.sizes.cend() || declared->isEmpty())
        return std::nullopt;
    if (type == "hvc1")
        return *declared;
    if (type != "grid")
        return std::nullopt;
    // The grid is decoded at the size its description gives, whatever its "ispe" says; where the two
    // disagree, the larger counts.
    const std::optional<QByteArray> description = ItemData(bytes, meta, meta.primary);
    const std::optional<QSize> grid = description ? GridSize(*description) : std::nullopt;
    if (!grid)
        return std::nullopt;
    // Counted in 64 bits, since the product of two sides can exceed an int. One size is returned
    // whole, never the width of one with the height of the other: a grid of 40000 by 30000 beats
    // an "ispe" of 64 by 64.
    const auto pixels = [](QSize size) { return qint64(size.width()) * size.height(); };
    return pixels(*grid) >= pixels(*declared) ? *grid : *declared;
}

} // namespace zanto
