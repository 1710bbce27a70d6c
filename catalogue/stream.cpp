// Object stream status handling, type table and list headers.
#include "catalogue/stream.h"

#include "catalogue/records.h"
#include "platform/atomicfile.h"

namespace floppex {

// Reads and writes streams of numbered objects under a sticky status: the first failure stays,
// after which reads give zeros or nullptr and writes add nothing. InStream moves a cursor over the
// bytes of a file, while OutStream gathers bytes in memory and, after beginFile, passes them on in
// pieces. Type numbers are checked here in both directions. Written bytes take their place only
// through commit, which must come last.
bool isRegisteredType(std::uint16_t t) {
    return t == stype::List || t == stype::LegacyDisk ||
           (t >= stype::Disk && t <= stype::LabelDesign) ||
           (t >= stype::DesignObjectFirst && t <= stype::LabelDesignList);
}

InStream InStream::openFile(const std::string& path, Paging paging) {
    InStream s;
    auto file = FileBytes::open(path, paging);
    if (!file) {
        s.fail(status::InitError);
        s.m_reason = file.status.reason;
        return s;
    }
    s.m_file = std::move(*file);
    // The cursor is set only after the move, so that it views the bytes held by the stream's own
    // m_file.
    s.m_cur = ByteCursor(s.m_file.bytes());
    return s;
}

bool InStream::seek(std::size_t pos) {
    if (!ok()) return false;
    if (!m_cur.seek(pos)) {
        fail(status::ReadError);
        return false;
    }
    return true;
}

const std::uint8_t* InStream::take(std::size_t n) {
    if (!ok()) return nullptr;
    const std::uint8_t* p = m_cur.take(n);
    if (!p) fail(status::ReadError);
    return p;
}

void InStream::read(void* dst, std::size_t n) {
    if (const std::uint8_t* p = take(n))
        std::memcpy(dst, p, n);
    else
        std::memset(dst, 0, n);
}

// The cursor decodes; the stream keeps its status rule: the first failure sticks as -3.
template <class T> T InStream::checked(T value) {
    // The argument was decoded before this call, so the cursor's failure flag already tells
    // whether the bytes were there.
    if (m_cur.failed()) {
        fail(status::ReadError);
        return 0;
    }
    return value;
}

std::uint8_t InStream::u8() {
    return ok() ? checked(m_cur.u8()) : 0;
}
std::uint16_t InStream::u16() {
    return ok() ? checked(m_cur.u16()) : 0;
}
std::uint32_t InStream::u32() {
    return ok() ? checked(m_cur.u32()) : 0;
}

std::uint16_t InStream::typeNumber() {
    std::uint16_t t = u16();
    if (!ok()) return 0;
    // Zero passes as "no object", though the writing side refuses it. 1008 falls in the gap
    // between 1007 and 1010 and fails.
    if (t != stype::None && !isRegisteredType(t)) {
        fail(status::GetError);
        return 0;
    }
    return t;
}

bool InStream::listHeader(ListHeader& h, std::size_t minItemBytes) {
    h.count = i16();
    h.capacity = i16();
    h.growth = i16();
    if (!ok()) return false;
    // With minItemBytes 20, a count of 100 needs 2000 bytes still unread; with 1999 left the
    // header is zeroed, so a damaged count cannot drive a caller's loop.
    if (h.count < 0 || h.count > kMaxListItems ||
        static_cast<std::size_t>(h.count) * minItemBytes > remaining()) {
        fail(status::ReadError);
        h = {};
        return false;
    }
    return true;
}

bool OutStream::typeNumber(std::uint16_t type) {
    if (!ok()) return false;
    if (type == stype::None || !isRegisteredType(type)) {
        fail(status::PutError);
        return false;
    }
    u16(type);
    return true;
}

void OutStream::listHeader(std::uint16_t type, int count, int capacity, int growth) {
    if (!typeNumber(type)) return;
    i16(static_cast<std::int16_t>(count));
    i16(static_cast<std::int16_t>(capacity));
    i16(static_cast<std::int16_t>(growth));
}

void OutStream::beginFile(const std::string& path) {
    m_file = std::make_unique<AtomicFileWriter>();
    // write() flushes only after adding its bytes, so a piece can run past kChunk; the extra 4096
    // leaves room for that.
    m_out.reserve(kChunk + 4096);
    if (Status r = m_file->open(path); !r.ok()) {
        m_file.reset();
        fail(r.code);
        m_reason = r.reason;
    }
}

void OutStream::flushChunk() {
    // Counted before the buffer is cleared, so size() keeps the full total.
    m_flushed += m_out.size();
    Status r = m_file->write(m_out.buffer());
    m_out.buffer().clear();
    if (!r.ok()) {
        fail(r.code);
        m_reason = r.reason;
    }
}

Status OutStream::commit(const std::string& path, DirectorySyncs* later) {
    // The last piece goes out before the status is checked, because this write can fail too and
    // must then abort the temporary.
    if (m_file && ok() && !m_out.buffer().empty()) flushChunk();
    if (!ok()) {
        if (m_file) m_file->abort();
        m_file.reset();
        return {m_status, m_reason};
    }
    Status r = m_file ? m_file->commit(later) : writeFileAtomically(path, m_out.buffer(), later);
    m_file.reset();
    if (!r.ok()) {
        fail(r.code);
        m_reason = r.reason;
    }
    return r;
}

} // namespace floppex
