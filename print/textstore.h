#pragma once

#include <QtGlobal>
#include <memory>
#include <string_view>
#include <vector>

namespace lum::print {

// Where the texts of print items live. A year's list holds millions of lines
// that repeat the same tags, labels and dates; kept one allocation each they
// cost more than the rest of the document. Texts are appended to blocks of
// about 64 KiB, and a block is compressed (zstd, its fastest level) once it is
// full; reading a text of a compressed block unpacks the block into one of
// two buffers, so the pages of a document, read in order, unpack each block
// once. A block is freed when the last of its texts is released.
//
// Items are built and drawn on the program's one thread, like the printer
// they measure on; so is this store.
class TextStore {
public:
    using Handle = quint64; // 0 is no text

    static TextStore &instance();

    // Stores size bytes; the handle reads them back until released.
    Handle add(const char *bytes, quint32 size);
    void release(Handle handle);
    // The bytes stored under a handle; valid until the store is next used.
    std::string_view read(Handle handle);

    // Bytes the store holds (blocks and buffers), for the benchmarks.
    qint64 heldBytes() const;

    ~TextStore();

private:
    TextStore();
    struct Block {
        std::unique_ptr<char[]> data; // the texts as stored: raw while open, else perhaps compressed
        quint32 stored = 0;           // bytes of data in use
        quint32 rawSize = 0;          // bytes of the texts themselves
        quint32 live = 0;             // texts not yet released
        bool compressed = false;
        bool inUse = false;
    };
    void seal(quint32 id);
    void free(quint32 id);
    quint32 newBlock(quint32 capacity);
    const char *rawBytes(quint32 id);

    std::vector<Block> m_blocks;
    std::vector<quint32> m_freeIds;
    qint64 m_openId = -1;
    quint32 m_openCapacity = 0;
    struct Unpacked {
        qint64 id = -1;
        std::unique_ptr<char[]> bytes;
        quint32 capacity = 0;
    };
    Unpacked m_unpacked[2];
    int m_lastUnpacked = 0;
    void *m_compressor = nullptr; // ZSTD_CCtx, kept between blocks
};

} // namespace lum::print
