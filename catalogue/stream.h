// The object stream that every record file of the program uses: objects tagged by a
// 16-bit type number, lists with count, capacity and growth step, and a sticky status.
#pragma once

#include "platform/atomicfile.h"
#include "platform/bytes.h"
#include "platform/filebytes.h"
#include "platform/fixedtext.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// Type numbers of the type table.
namespace stype {
inline constexpr std::uint16_t None = 0;
inline constexpr std::uint16_t List = 50;
inline constexpr std::uint16_t LegacyDisk = 101;
inline constexpr std::uint16_t Disk = 1001;
inline constexpr std::uint16_t File = 1002;
inline constexpr std::uint16_t Comment = 1003;
inline constexpr std::uint16_t Directory = 1004;
inline constexpr std::uint16_t Desktop = 1005;
inline constexpr std::uint16_t LabelType = 1006;
inline constexpr std::uint16_t LabelDesign = 1007;
inline constexpr std::uint16_t DesignObjectFirst = 1010;
inline constexpr std::uint16_t DesignObjectLast = 1015;
inline constexpr std::uint16_t LabelTypeList = 1016;
inline constexpr std::uint16_t LabelDesignList = 1017;
} // namespace stype

/// True for every type number the program knows (50, 101, 1001-1007, 1010-1017).
bool isRegisteredType(std::uint16_t type);

/// Header of a list object as stored after its type number.
struct ListHeader {
    std::int16_t count = 0;
    std::int16_t capacity = 0;
    std::int16_t growth = 0;
};

/// Reading side of an object stream, over the bytes of a file read whole.
class InStream {
public:
    InStream() = default;
    explicit InStream(std::span<const std::uint8_t> bytes) : m_cur(bytes) {}

    /// Opens a file for reading (reading needs no write access); status -2 and the system's
    /// reason (openReason) when it cannot be read.
    static InStream openFile(const std::string& path, Paging paging = Paging::AtOnce);
    const std::string& openReason() const { return m_reason; }

    /// A mapped file cut short while it was read is an access error from then on.
    int status() const {
        return m_status == status::Ok && m_file.faulted() ? status::AccessError : m_status;
    }
    bool ok() const { return status() == status::Ok; }
    /// Sets the status unless a failure is already recorded.
    void fail(int code) {
        if (m_status == status::Ok) m_status = m_file.faulted() ? status::AccessError : code;
        m_cur.fail();
    }
    std::size_t position() const { return m_cur.position(); }
    std::size_t remaining() const { return ok() ? m_cur.remaining() : 0; }
    std::size_t size() const { return m_cur.size(); }
    /// Every byte of the stream, wherever its position stands.
    std::span<const std::uint8_t> bytes() const { return m_cur.bytes(); }
    bool seek(std::size_t pos);
    /// What lies before the position is not read again: the memory of a mapped file's
    /// part already read can go (a later seek back reads it from the file again).
    void releaseRead() { m_file.release(m_cur.position()); }
    /// The stamp of the file opened by openFile, when it is a regular file.
    const std::optional<FileStamp>& fileStamp() const { return m_file.stamp(); }
    /// The file opened by openFile as it is now: its stamp, and bytes read from it again.
    const FileBytes& file() const { return m_file; }

    void read(void* dst, std::size_t n);
    std::uint8_t u8();
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    template <std::size_t N> void text(FixedText<N>& field) {
        if (const std::uint8_t* p = take(N))
            field.setRaw(p);
        else
            field.set({});
    }
    /// Pointer to the next n bytes, or nullptr (status -3) when they are not there.
    const std::uint8_t* take(std::size_t n);

    /// Reads a type number; an unregistered one sets status -5 and gives 0.
    std::uint16_t typeNumber();
    /// Reads the count, capacity and growth step after a list's type number. A count that
    /// is negative, above 16,380 or larger than the following bytes can hold (at least
    /// minItemBytes each) is a damaged file: status -3, and false.
    bool listHeader(ListHeader& header, std::size_t minItemBytes);

private:
    template <class T> T checked(T value);

    FileBytes m_file;
    ByteCursor m_cur;
    int m_status = status::Ok;
    std::string m_reason;
};

/// Writing side of an object stream: collects the bytes, then commits them to a file
/// atomically.
class OutStream {
public:
    int status() const { return m_status; }
    bool ok() const { return m_status == status::Ok; }
    void fail(int code) {
        if (m_status == status::Ok) m_status = code;
    }
    void reserve(std::size_t n) { m_out.reserve(n); }

    void write(const void* src, std::size_t n) {
        if (ok()) {
            m_out.bytes(src, n);
            if (m_file && m_out.size() >= kChunk) flushChunk();
        }
    }
    void u8(std::uint8_t v) {
        if (ok()) m_out.u8(v);
    }
    void u16(std::uint16_t v) {
        if (ok()) m_out.u16(v);
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        if (ok()) m_out.u32(v);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    template <std::size_t N> void text(const FixedText<N>& field) { write(field.raw(), N); }

    /// Writes a type number; an unregistered one writes nothing and sets status -6.
    bool typeNumber(std::uint16_t type);
    /// Writes a list object's type number and header.
    void listHeader(std::uint16_t type, int count, int capacity, int growth);

    /// The bytes collected in memory (all of them unless the stream writes to a file).
    const std::vector<std::uint8_t>& bytes() const { return m_out.buffer(); }
    /// How many bytes have been written, to the file and to memory.
    std::size_t size() const { return m_flushed + m_out.size(); }

    /// Starts writing to path through a temporary file; the bytes then go out in pieces
    /// as they are written. Sets status -2 when the file cannot be made.
    void beginFile(const std::string& path);
    /// Finishes: writes what is left, flushes and renames over the target (the file
    /// written by beginFile, or path for a stream collected in memory). The stream's
    /// status with the system's reason; a failed stream writes nothing.
    Status commit(const std::string& path = {});

private:
    static constexpr std::size_t kChunk = 1 << 20;
    void flushChunk();

    ByteWriter m_out;
    std::size_t m_flushed = 0;
    std::unique_ptr<AtomicFileWriter> m_file;
    std::string m_reason;
    int m_status = status::Ok;
};

} // namespace floppex
