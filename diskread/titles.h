// Disk titles and volume labels: counting a title on, and turning labels into titles and
// titles into labels.
#pragma once

#include "catalogue/records.h"
#include "platform/message.h"
#include "platform/volume.h"

#include <optional>
#include <string>
#include <string_view>

namespace floppex {

/// The title after previous: its first run of digits (at most 12 of them) counted up by
/// one (Disk 9 -> Disk 10, Disk 007 -> Disk 8, Box12a -> Box13a). std::nullopt when the
/// title holds no digit, or when the count would pass 32767, the largest a title counts to.
std::optional<std::string> nextTitle(std::string_view previous);

/// The title proposed from a volume label: the label's first 11 characters without the
/// blanks that pad it, every "@" turned into ".", capitalised; "No Label" when the disk
/// has none (or only blanks).
std::string titleFromLabel(const std::optional<std::string>& label);

enum class LabelCase { Upper, AsTyped };

/// The label to write for a title: upper case when adding (LabelCase::Upper), as typed
/// when changing a title; every "." turned into "@"; at most 12 characters, of which a
/// volume keeps the first 11.
std::string labelFromTitle(std::string_view title, LabelCase labelCase);

/// Where Add's title comes from: counted on from the last title (auto increment), or always
/// from the volume's label.
enum class Numbering { AutoIncrement, FromLabel };
inline Numbering numberingOf(bool autoIncrement) {
    return autoIncrement ? Numbering::AutoIncrement : Numbering::FromLabel;
}

/// The title Add proposes: with auto increment and a last title that counts on, the next
/// title, which at once becomes the last title (so a cancelled Add still counts); otherwise
/// the title from the volume's label, read only then. The desktop program counts on from the
/// last title added in the run, floppex-cli from the box's last disk.
std::string proposeTitle(Numbering numbering, std::string& lastTitle, Volume& volume);

enum class [[nodiscard]] TitleCheck{Ok, Empty, Duplicate, ControlCharacter};
/// The typed text cut to a disk title (20 characters) in title; Empty when nothing is left,
/// ControlCharacter when it holds one (a tab, a new line, an escape would break the report
/// file, the search lines and a terminal), Duplicate when a disk of box has that title
/// already, letter case and trailing blanks aside.
TitleCheck checkNewTitle(const StorageBox& box, std::string_view typed, std::string& title);
/// Whether two titles are the same title: letter case and blanks at their ends aside
/// ("Demo disk3 " is "DEMO DISK3").
bool sameTitle(std::string_view a, std::string_view b);
/// "This disk title already exists", caption "Error", the information icon.
MessageRequest duplicateTitleMessage();
/// What a title input shows for a refused title: the duplicate or the control-character
/// message; none for Ok and for an empty title, which is refused silently.
std::optional<MessageRequest> titleCheckMessage(TitleCheck check);

inline constexpr const char* kNoLabel = "No Label";
inline constexpr const char* kControlCharacterTitleText =
    "A disk title cannot hold control characters such as a tab or a new line";

} // namespace floppex
