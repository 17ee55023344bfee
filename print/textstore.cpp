/*
 * Keeps texts as length-prefixed records in 64 KiB blocks. One block is open for appending; when
 * it fills it is sealed, which means copying it to an exact-size buffer and zstd-compressing it if
 * that saves at least an eighth. A handle holds the block id plus one in its high 32 bits and the
 * record's offset in its low 32, so 0 stays the empty text. Each block counts its live texts, and
 * a sealed block is freed when that count reaches zero, with its id kept for reuse. Compressed
 * blocks are unpacked into one of two buffers, so a view into one stays valid only until that
 * buffer is reused.
 */
#include "print/textstore.h"

#include <QtGlobal>
#include <cstring>
#include <new>
#include <zstd.h>

namespace lum::print {

namespace {
// A block's size: large enough for the compressor to find the repetitions
// of a list's lines, small enough to unpack for one page.
constexpr quint32 kBlockBytes = 64 * 1024;
// A text longer than this gets a block of its own.
constexpr quint32 kOwnBlockBytes = kBlockBytes / 4;
constexpr int kLevel = 1;

quint32 blockOf(TextStore::Handle h)
{
    // Takes away the one that add puts in, so handle 0 never names block 0.
    return quint32(h >> 32) - 1;
}
quint32 offsetOf(TextStore::Handle h)
{
    return quint32(h);
}

std::unique_ptr<char[]> allocate(size_t bytes)
{
    return std::make_unique_for_overwrite<char[]>(bytes);
}
} // namespace

TextStore &TextStore::instance()
{
    static TextStore *store = new TextStore; // outlives static items
    return *store;
}

TextStore::TextStore() = default;

TextStore::~TextStore()
{
    ZSTD_freeCCtx(static_cast<ZSTD_CCtx *>(m_compressor));
}

// A freed id is reused first, so ids stay below the vector's size. The 0xFFFFFFFE cap keeps id
// plus one within the handle's 32 high bits.
quint32 TextStore::newBlock(quint32 capacity)
{
    quint32 id;
    if (!m_freeIds.empty()) {
        id = m_freeIds.back();
        m_freeIds.pop_back();
    } else {
        if (m_blocks.size() >= 0xFFFFFFFEu)
            throw std::bad_alloc();
        id = quint32(m_blocks.size());
        m_blocks.emplace_back();
    }
    Block &b = m_blocks[id];
    b = Block{};
    b.data = allocate(capacity);
    b.inUse = true;
    return id;
}

TextStore::Handle TextStore::add(const char *bytes, quint32 size)
{
    if (size > 0xFFFFFFFFu - sizeof(quint32) - 1)
        throw std::bad_alloc();
    const quint32 record = quint32(sizeof(quint32)) + size;
    quint32 id;
    // A record over kOwnBlockBytes (16 KiB) gets a block of exactly its size, sealed at once by
    // the check below. For example, a 20000-byte text makes a 20004-byte record, which gets its
    // own block.
    if (record > kOwnBlockBytes) {
        id = newBlock(record);
    } else {
        // A record that does not fit seals the open block first, and a fresh 64 KiB block is then
        // opened.
        if (m_openId >= 0 && m_blocks[size_t(m_openId)].stored + record > m_openCapacity)
            seal(quint32(m_openId));
        if (m_openId < 0) {
            m_openId = newBlock(kBlockBytes);
            m_openCapacity = kBlockBytes;
        }
        id = quint32(m_openId);
    }
    Block &b = m_blocks[id];
    const quint32 offset = b.stored;
    std::memcpy(b.data.get() + offset, &size, sizeof(quint32));
    std::memcpy(b.data.get() + offset + sizeof(quint32), bytes, size);
    b.stored += record;
    b.rawSize = b.stored;
    ++b.live;
    // For example, block id 3 and offset 100 give the handle (4 << 32) | 100.
    const Handle h = (Handle(id) + 1) << 32 | offset;
    if (qint64(id) != m_openId)
        seal(id);
    return h;
}

void TextStore::seal(quint32 id)
{
    // Packed or not, a sealed block takes no more appends.
    if (qint64(id) == m_openId)
        m_openId = -1;
    Block &b = m_blocks[id];
    // An open block whose texts were all released has nothing to keep, so it is freed instead of
    // packed.
    if (b.live == 0) {
        free(id);
        return;
    }
    if (!m_compressor)
        m_compressor = ZSTD_createCCtx();
    const size_t bound = ZSTD_compressBound(b.stored);
    // The scratch buffer is per thread and grows to the largest bound seen. The result is copied
    // out to an exact-size buffer, so the scratch buffer can be reused.
    thread_local std::unique_ptr<char[]> scratch;
    thread_local size_t scratchSize = 0;
    if (scratchSize < bound) {
        scratch = allocate(bound);
        scratchSize = bound;
    }
    const size_t packed = m_compressor ? ZSTD_compressCCtx(static_cast<ZSTD_CCtx *>(m_compressor), scratch.get(), bound,
                                                           b.data.get(), b.stored, kLevel)
                                       : 0;
    // Kept as they are unless packing saves an eighth.
    const bool pack = m_compressor && !ZSTD_isError(packed) && packed < b.stored - b.stored / 8;
    // For example, a 64000-byte block is kept packed only if it compresses below 56000 bytes.
    const char *from = pack ? scratch.get() : b.data.get();
    const quint32 keep = pack ? quint32(packed) : b.stored;
    std::unique_ptr<char[]> exact = allocate(keep);
    std::memcpy(exact.get(), from, keep);
    b.data = std::move(exact);
    b.stored = keep;
    b.compressed = pack;
}

void TextStore::free(quint32 id)
{
    Block &b = m_blocks[id];
    b = Block{};
    m_freeIds.push_back(id);
    // Any unpacked buffer still tagged with this id is marked empty, so a reused id is never
    // served the old block's bytes.
    for (Unpacked &u : m_unpacked)
        if (u.id == qint64(id))
            u.id = -1;
}

void TextStore::release(Handle handle)
{
    if (!handle)
        return;
    const quint32 id = blockOf(handle);
    Q_ASSERT(id < m_blocks.size() && m_blocks[id].live > 0);
    Block &b = m_blocks[id];
    if (--b.live > 0)
        return;
    // Resetting the offsets lets the open block be refilled from its start rather than freed.
    if (qint64(id) == m_openId)
        b.stored = b.rawSize = 0; // every text of the open block is gone: it starts again
    else
        free(id);
}

const char *TextStore::rawBytes(quint32 id)
{
    Block &b = m_blocks[id];
    if (!b.compressed)
        return b.data.get();
    for (int i = 0; i < 2; ++i)
        if (m_unpacked[i].id == qint64(id)) {
            m_lastUnpacked = i;
            return m_unpacked[i].bytes.get();
        }
    // On a hit, the matching buffer becomes the most recent. On a miss, the other, less recently
    // used buffer is overwritten.
    const int victim = 1 - m_lastUnpacked;
    Unpacked &u = m_unpacked[victim];
    if (u.capacity < b.rawSize) {
        u.bytes = allocate(std::max(b.rawSize, kBlockBytes));
        u.capacity = std::max(b.rawSize, kBlockBytes);
    }
    const size_t n = ZSTD_decompress(u.bytes.get(), u.capacity, b.data.get(), b.stored);
    // A block that does not unpack to its recorded raw size ends the program.
    if (ZSTD_isError(n) || n != b.rawSize)
        qFatal("print text store: a block does not unpack (%s)", ZSTD_getErrorName(n));
    u.id = id;
    m_lastUnpacked = victim;
    return u.bytes.get();
}

std::string_view TextStore::read(Handle handle)
{
    if (!handle)
        return {};
    const quint32 id = blockOf(handle);
    Q_ASSERT(id < m_blocks.size() && m_blocks[id].inUse);
    const char *at = rawBytes(id) + offsetOf(handle);
    quint32 size;
    std::memcpy(&size, at, sizeof(quint32));
    return std::string_view(at + sizeof(quint32), size);
}

qint64 TextStore::heldBytes() const
{
    qint64 sum = 0;
    for (size_t id = 0; id < m_blocks.size(); ++id)
        if (m_blocks[id].inUse)
            sum += qint64(qint64(id) == m_openId ? m_openCapacity : m_blocks[id].stored);
    for (const Unpacked &u : m_unpacked)
        sum += u.capacity;
    return sum;
}

} // namespace lum::print
