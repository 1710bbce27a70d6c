// Archive members: the directory information of ZIP, ARC/PAK, ZOO, LZH and ARJ files read
// without decompressing anything, and how the members become entries of a disk.
#pragma once

#include "catalogue/records.h"
#include "platform/fixedtext.h"
#include "platform/message.h"
#include "platform/result.h"
#include "platform/volume.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

enum class ArchiveKind { None = 0, Zip = 1, Arc = 2, Pak = 3, Zoo = 4, Lzh = 5, Arj = 6 };

/// One stored file as an archive's directory gives it.
struct ArchiveMember {
    std::uint8_t attribute = 0;
    PackedDateTime dateTime = 0;
    std::int32_t size = 0;
    EntryName name;
    CommentText text;
};

using MemberList = std::vector<ArchiveMember>;

/// The kind of a file by its extension (".zip", ".arc", ".pak", ".zoo", ".lzh", ".arj",
/// letter case ignored); None for any other name.
ArchiveKind archiveKindOf(std::string_view fileName);

/// What a member reader made of an archive: Damaged when its directory broke off, with
/// the members read before the fault kept; fault says where.
struct [[nodiscard]] MembersRead {
    ReadGrade grade = ReadGrade::Ok;
    std::string fault;
};

/// Each reader appends what it meets to members, at most kMaxListItems of them, and never
/// reads past what the file holds. Only the ZIP reader, whose directory says how many
/// entries it holds, tells a damaged directory from its end.
MembersRead readZipMembers(VolumeFile& file, MemberList& members);
void readArcMembers(VolumeFile& file, MemberList& members);
void readZooMembers(VolumeFile& file, MemberList& members);
void readLzhMembers(VolumeFile& file, MemberList& members);
void readArjMembers(VolumeFile& file, MemberList& members);

/// Runs the reader of kind.
MembersRead readArchiveMembers(VolumeFile& file, ArchiveKind kind, MemberList& members);
/// What the scan shows for a damaged archive: "<archive> is corrupted, not all file info
/// available", caption "File Error", owned by the main window.
MessageRequest damagedArchiveMessage(std::string_view archiveName);

/// Appends one comment ("<text> Archived within <archive>", cut to 40 characters) and one
/// entry (bit 0x40 set, depth 0, directory index 0) per member. Returns false when a list
/// of the disk was full and something was left out.
bool addMembersToDisk(const MemberList& members, std::string_view archiveName, DiskRecord& disk);

inline constexpr const char* kZipCorruptedSuffix = " is corrupted, not all file info available";
inline constexpr const char* kZipCorruptedCaption = "File Error";

} // namespace floppex
