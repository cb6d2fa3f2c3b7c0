#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

// The row store of a dataset (internal to the data layer).
//
// A cell is a 16-byte tagged value: its Variant kind, and inline the number, the boolean, the
// date (Julian day), the time (milliseconds of the day) or the date-time (both in one
// integer), or the length of a text or of bytes and a pointer to them in the store's arena
// (UTF-8 text, as the server sent it). An array value, which no field holds normally, is kept
// boxed. Variant stays the type of the API: a cell becomes one when a field is read.
//
// The arena hands out memory from chunks that start at 2 KiB and double up to 64 KiB (below the
// C library's threshold for mapping memory apart): the one-row reads the program makes by the
// dozen take a small chunk, not 64 KiB each. It never frees single allocations and is kept
// across Close/Open of its dataset: reopening reuses the same chunks and never goes back to the
// system. It is released when the dataset is destroyed, or trimmed when an open used far less
// than the chunks held.
struct TCell
{
    quint8 kind = quint8(VarType::Null);
    quint32 size = 0; // bytes of a text or blob
    union {
        qint64 i = 0; // boolean, integer, Julian day, milliseconds, date-time
        double d;
        const char *p;        // text or bytes; null for a null QString
        const Variant *boxed; // an array
    };

    Variant ToVariant() const;
    bool IsNull() const { return kind == quint8(VarType::Null) || kind == quint8(VarType::Empty); }
};
static_assert(sizeof(TCell) == 16, "a cell is 16 bytes");

// One row of the client-side store. Lives in the store's arena (trivially destructible).
struct TRecordData
{
    quint64 id = 0;  // bookmark
    quint64 seq = 0; // order of the rows as read (puts cancelled deletions back in place)
    TUpdateStatus status = usUnmodified;
    bool calcValid = false;
    TCell *values = nullptr;   // one per field, calculated fields included
    TCell *original = nullptr; // values as read, kept once the row is changed

    Variant Value(int index) const { return values[index].ToVariant(); }
    // The value the row had when read: Null for a row inserted since.
    Variant OldValue(int index) const;
};

class TRowStore
{
public:
    TRowStore();
    ~TRowStore();
    TRowStore(const TRowStore &) = delete;
    TRowStore &operator=(const TRowStore &) = delete;

    // Cells per row (the field count), fixed while the dataset is open.
    void SetWidth(int cells) { width_ = cells; }
    int Width() const { return width_; }

    // A new row with every cell Null.
    TRecordData *NewRecord();
    // A copy of a row (its values copied into new cells; `original` shared).
    TRecordData *CopyRecord(const TRecordData &record);
    TCell *CopyCells(const TCell *cells);

    void Set(TCell &cell, const Variant &value);
    // A value in PostgreSQL's text output (ISO dates) read as the given kind, straight into
    // the cell (no Variant in between): see ParsePgText.
    void SetPgText(TCell &cell, const char *text, int length, TFieldType type);

    // Forgets every row; the chunks stay for the next open (trimmed when far too many).
    void Reset();
    // Bytes taken from the system (chunks and long values).
    size_t BytesHeld() const;

private:
    char *Allocate(size_t bytes);
    const char *CopyText(const char *text, size_t length);

    static constexpr size_t kFirstChunk = 2 * 1024;
    static constexpr size_t kChunk = 64 * 1024;
    struct Chunk
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };
    int width_ = 0;
    std::vector<Chunk> chunks_;
    size_t chunkBytes_ = 0; // the chunks' sizes added up
    size_t chunk_ = 0;      // chunk being filled
    size_t offset_ = 0;     // within it
    size_t usedChunks_ = 0;
    std::vector<std::unique_ptr<char[]>> large_; // values larger than a quarter chunk
    size_t largeBytes_ = 0;
    std::vector<std::unique_ptr<Variant>> boxed_;
};
