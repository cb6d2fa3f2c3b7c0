/*
 * Stores a dataset's rows as compact cells in an arena and converts them from server text or
 * Variants and back. Rows, cell arrays and the bytes of texts come from the same allocator, so
 * pointers to them hold until Reset or destruction. The width must be set before a row is made or
 * copied, because it sizes the cell array. Set and SetPgText choose a union member by the cell's
 * kind, and ToVariant must read that same member. A new kind therefore has to be handled on both
 * sides.
 */
#include "platform/db/RowStore.h"

#include "platform/db/PgValues.h"

#include "platform/rtl/DateUtils.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Text of length 0 that is not a null string.
const char kEmpty[] = "";

// Any character that is not a hex digit counts as 0.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Plain division rounds toward zero, which would give a negative time of day before Julian day 0.
// For -1 ms the quotient 0 is corrected to day -1, leaving 86399999 ms.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

// Texts and bytes are copied out of the arena, so the Variant stays valid after the store is
// reset.
Variant TCell::ToVariant() const
{
    switch (VarType(kind)) {
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::Null();
    case VarType::Boolean:
        return Variant(i != 0);
    case VarType::Integer:
        return Variant(qint64(i));
    case VarType::Double:
        return Variant(d);
    case VarType::String:
        // A null pointer stands for a null string and a non-null one with size 0 for an empty
        // string; the two must stay distinct.
        return p ? Variant(QString::fromUtf8(p, qsizetype(size))) : Variant(QString());
    case VarType::Date:
        return Variant(QDate::fromJulianDay(i));
    case VarType::Time:
        return Variant(QTime::fromMSecsSinceStartOfDay(int(i)));
    case VarType::DateTime: {
        const qint64 day = floorDiv(i, kMsPerDay);
        return Variant(MakeDateTime(QDate::fromJulianDay(day),
                                    QTime::fromMSecsSinceStartOfDay(int(i - day * kMsPerDay))));
    }
    case VarType::Bytes:
        return p ? Variant(QByteArray(p, qsizetype(size))) : Variant(QByteArray());
    case VarType::Array:
        return *boxed;
    }
    return Variant::Null();
}

// The order of the tests matters: a kept copy wins, then an inserted row has no old value, and
// otherwise the row is unchanged and its current cells are the old ones.
Variant TRecordData::OldValue(int index) const
{
    if (original)
        return original[index].ToVariant();
    if (status == usInserted)
        return Variant::Null();
    return values[index].ToVariant();
}

TRowStore::TRowStore() = default;

TRowStore::~TRowStore() = default;

char *TRowStore::Allocate(size_t bytes)
{
    // Rounding up to a multiple of 8 (13 becomes 16) keeps offset_ aligned, which the records and
    // cells placed in the chunks need.
    bytes = (bytes + 7) & ~size_t(7);
    // A value above 16 KiB gets a block of its own, freed at the next Reset, so it neither wastes
    // the rest of a chunk nor forces a bigger one.
    if (bytes > kChunk / 4) {
        large_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        largeBytes_ += bytes;
        return large_.back().get();
    }
    // The rest of a chunk too small for this value is left unused.
    while (chunk_ < chunks_.size() && offset_ + bytes > chunks_[chunk_].size) {
        // Chunks kept from an earlier open differ in size, so several may be passed over before
        // one has room. Those passed are not tried again until Reset.
        ++chunk_;
        offset_ = 0;
    }
    if (chunk_ == chunks_.size()) {
        size_t size = chunks_.empty() ? kFirstChunk : std::min(kChunk, chunks_.back().size * 2);
        // Doubling the last size may not be enough: a first request of 10 KiB raises 2 KiB to 16
        // KiB.
        while (size < bytes)
            size *= 2;
        chunks_.push_back({std::make_unique_for_overwrite<char[]>(size), size});
        chunkBytes_ += size;
        offset_ = 0;
    }
    // Reset compares this high-water mark with the chunks held to decide whether to trim.
    usedChunks_ = std::max(usedChunks_, chunk_ + 1);
    char *result = chunks_[chunk_].data.get() + offset_;
    offset_ += bytes;
    return result;
}

// The copy has no terminating NUL, so the cell's size must always go with it. Empty text takes no
// arena space but still gets a non-null pointer.
const char *TRowStore::CopyText(const char *text, size_t length)
{
    if (length == 0)
        return kEmpty;
    char *copy = Allocate(length);
    std::memcpy(copy, text, length);
    return copy;
}

TRecordData *TRowStore::NewRecord()
{
    // Arena memory is released as plain characters and no destructor runs, so a member that owned
    // memory would leak it.
    static_assert(std::is_trivially_destructible_v<TRecordData>);
    static_assert(std::is_trivially_destructible_v<TCell>);
    char *memory = Allocate(sizeof(TRecordData) + sizeof(TCell) * size_t(width_));
    auto *record = new (memory) TRecordData;
    // The cells follow the record in the same block, so a row costs one allocation.
    record->values = new (memory + sizeof(TRecordData)) TCell[size_t(width_)];
    return record;
}

TRecordData *TRowStore::CopyRecord(const TRecordData &source)
{
    char *memory = Allocate(sizeof(TRecordData) + sizeof(TCell) * size_t(width_));
    auto *record = new (memory) TRecordData(source);
    // The copied record still points at the source's cells; without this line a change to one row
    // would show in both.
    record->values = reinterpret_cast<TCell *>(memory + sizeof(TRecordData));
    // Only the cells are duplicated, and their texts are shared. That works because Set never
    // writes over old bytes but points the cell at new ones.
    std::memcpy(static_cast<void *>(record->values), source.values, sizeof(TCell) * size_t(width_));
    return record;
}

TCell *TRowStore::CopyCells(const TCell *cells)
{
    auto *copy = reinterpret_cast<TCell *>(Allocate(sizeof(TCell) * size_t(width_)));
    std::memcpy(static_cast<void *>(copy), cells, sizeof(TCell) * size_t(width_));
    return copy;
}

// Replaced text stays in the arena until Reset, so repeated changes to one field make the store
// grow.
void TRowStore::Set(TCell &cell, const Variant &value)
{
    cell = TCell();
    cell.kind = quint8(value.Type());
    switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
        break;
    case VarType::Boolean:
        cell.i = value.AsBoolean() ? 1 : 0;
        break;
    case VarType::Integer:
        cell.i = value.AsLargeInt();
        break;
    case VarType::Double:
        cell.d = value.AsFloat();
        break;
    case VarType::String: {
        const QString s = value.AsString();
        if (s.isNull()) {
            // The kind remains String, so IsNull() is false for a null QString.
            cell.p = nullptr;
        } else if (const qsizetype n = s.size();
                   n <= qsizetype(kChunk / 4) && QtPrivate::isAscii(QStringView(s))) {
            // ASCII (most codes and many texts) goes straight into the arena.
            char *copy = n ? Allocate(size_t(n)) : const_cast<char *>(kEmpty);
            // An ASCII character is one byte in UTF-8 too, so n characters fill exactly n bytes
            // and no temporary array is needed.
            const QChar *from = s.constData();
            for (qsizetype k = 0; k < n; ++k)
                copy[k] = char(from[k].unicode());
            cell.p = copy;
            cell.size = quint32(n);
        } else {
            const QByteArray utf8 = s.toUtf8();
            cell.p = CopyText(utf8.constData(), size_t(utf8.size()));
            cell.size = quint32(utf8.size());
        }
        break;
    }
    case VarType::Date:
        cell.i = value.AsDate().toJulianDay();
        break;
    case VarType::Time:
        cell.i = value.AsTime().msecsSinceStartOfDay();
        break;
    case VarType::DateTime: {
        const QDateTime dt = value.AsDateTime();
        // Day and time share one integer: day 2 at 5 ms is 172800005, which floorDiv splits into 2
        // and 5 again. Only the date and time as shown are kept, not the time zone.
        cell.i = dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
        break;
    }
    case VarType::Bytes: {
        const QByteArray bytes = value.AsBytes();
        if (bytes.isNull()) {
            cell.p = nullptr;
        } else {
            cell.p = CopyText(bytes.constData(), size_t(bytes.size()));
            cell.size = quint32(bytes.size());
        }
        break;
    }
    case VarType::Array:
        // Each Variant is allocated apart, so its address survives when the vector grows.
        boxed_.push_back(std::make_unique<Variant>(value));
        cell.boxed = boxed_.back().get();
        break;
    }
}

// Mirrors ParsePgText case by case; a change to how a kind is read belongs in both, or a field
// would differ by the path its value took.
void TRowStore::SetPgText(TCell &cell, const char *text, int length, TFieldType type)
{
    const char *p = text;
    const char *end = text + length;
    cell = TCell();
    switch (type) {
    case ftFixedChar:
        while (end > p && end[-1] == ' ')
            --end;
        cell.kind = quint8(VarType::String);
        cell.size = quint32(end - p);
        cell.p = CopyText(p, size_t(end - p));
        return;
    case ftString:
    case ftMemo:
    case ftUnknown:
        cell.kind = quint8(VarType::String);
        cell.size = quint32(length);
        cell.p = CopyText(p, size_t(length));
        return;
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        qint64 v = 0;
        std::from_chars(p, end, v);
        cell.kind = quint8(VarType::Integer);
        cell.i = v;
        return;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        double v = 0;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) {
            if (length >= 3 && (p[0] == 'N' || p[0] == 'n'))
                v = std::numeric_limits<double>::quiet_NaN();
            else if (length > 0 && p[0] == '-')
                v = -std::numeric_limits<double>::infinity();
            else
                v = std::numeric_limits<double>::infinity();
        }
        cell.kind = quint8(VarType::Double);
        cell.d = v;
        return;
    }
    case ftBoolean:
        cell.kind = quint8(VarType::Boolean);
        cell.i = length > 0 && (p[0] == 't' || p[0] == 'T');
        return;
    case ftDate: {
        qint64 day = 0;
        // The cell was reset to Null above and gets a kind only on success, so an unreadable date
        // such as "infinity" leaves it Null.
        if (ParsePgDate(p, end, day)) {
            cell.kind = quint8(VarType::Date);
            cell.i = day;
        }
        return;
    }
    case ftTime: {
        qint64 ms = 0;
        if (ParsePgTime(p, end, ms)) {
            cell.kind = quint8(VarType::Time);
            cell.i = ms;
        }
        return;
    }
    case ftDateTime: {
        qint64 day = 0;
        if (!ParsePgDate(p, end, day))
            return;
        qint64 ms = 0;
        if (p < end && (*p == ' ' || *p == 'T')) {
            ++p;
            if (!ParsePgTime(p, end, ms))
                return;
        }
        // Set only once both parts have been read; a bad time after a good date leaves Null.
        cell.kind = quint8(VarType::DateTime);
        cell.i = day * kMsPerDay + ms;
        return;
    }
    case ftBlob: {
        cell.kind = quint8(VarType::Bytes);
        if (length >= 2 && p[0] == '\\' && p[1] == 'x') {
            // Two hex digits make a byte: "\x4a6f" has length 6, so n is 2 and the bytes are 74
            // and 111, decoded straight into the arena.
            const size_t n = size_t(length - 2) / 2;
            char *out = n ? Allocate(n) : const_cast<char *>(kEmpty);
            for (size_t k = 0; k < n; ++k)
                out[k] = char(hexValue(p[2 + 2 * k]) * 16 + hexValue(p[3 + 2 * k]));
            cell.p = out;
            cell.size = quint32(n);
        } else {
            cell.p = CopyText(p, size_t(length));
            cell.size = quint32(length);
        }
        return;
    }
    }
    // Kinds without a case of their own are stored as plain text.
    cell.kind = quint8(VarType::String);
    cell.size = quint32(length);
    cell.p = CopyText(p, size_t(length));
}

void TRowStore::Reset()
{
    // An open that used far fewer chunks than are held gives the surplus back, keeping twice
    // what it used: a dataset reopened with fewer rows does not hold its peak forever.
    const size_t keep = std::max<size_t>(usedChunks_ * 2, 16);
    // With 200 chunks held and 10 used, keep is 20 and 80 < 200, so 180 are freed. With 30 used,
    // 240 is not below 200 and all stay. Up to 16 are never trimmed.
    if (chunks_.size() > keep && usedChunks_ * 8 < chunks_.size()) {
        chunks_.resize(keep);
        chunkBytes_ = 0;
        for (const Chunk &c : chunks_)
            chunkBytes_ += c.size;
    }
    // From here new rows overwrite the old ones, so no record, cell or text pointer obtained
    // earlier may be used again.
    chunk_ = 0;
    offset_ = 0;
    usedChunks_ = 0;
    large_.clear();
    largeBytes_ = 0;
    boxed_.clear();
}

size_t TRowStore::BytesHeld() const
{
    // Whole chunks count even when idle or partly filled; boxed arrays are not included.
    return chunkBytes_ + largeBytes_;
}
