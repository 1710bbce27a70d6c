// Title and label rules shared by adding, updating and retitling disks.
#include "diskread/titles.h"

#include "catalogue/records.h"
#include "diskread/volumelabel.h"

#include <cstdint>

namespace floppex {

namespace {
// Counts titles on, converts between titles and volume labels, and judges typed titles. A proposal
// tries nextTitle first and falls back to the volume's label through titleFromLabel; a typed title
// goes through checkNewTitle, whose result titleCheckMessage turns into a message or into silence.
// sameTitle is the comparison behind the duplicate check. Nothing here keeps state between calls:
// the running last title belongs to the caller, and proposeTitle updates it in place.
constexpr std::size_t kMaxCountedDigits = 12;
constexpr long long kLargestCount = 32767;
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

std::optional<std::string> nextTitle(std::string_view previous) {
    std::size_t start = 0;
    while (start < previous.size() && !isDigit(previous[start]))
        ++start;
    if (start == previous.size()) return std::nullopt;
    std::size_t end = start;
    long long n = 0;
    // The cap of 12 digits keeps n far inside a long long however long the run is; digits past the
    // cap stay in the text that follows the count.
    while (end < previous.size() && end - start < kMaxCountedDigits && isDigit(previous[end]))
        n = n * 10 + (previous[end++] - '0');
    // The count is a 16-bit value; beyond it the title would count to a negative number.
    if (n + 1 > kLargestCount) return std::nullopt;
    return std::string(previous.substr(0, start)) + std::to_string(n + 1) +
           std::string(previous.substr(end));
}

std::string titleFromLabel(const std::optional<std::string>& label) {
    if (!label) return kNoLabel;
    std::string text = label->substr(0, 11);
    // A label is blank-padded to 11 characters; a title keeps none of the padding.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty()) return kNoLabel;
    for (char& c : text)
        if (c == '@') c = '.';
    return capitalise(text);
}

std::string proposeTitle(Numbering numbering, std::string& lastTitle, Volume& volume) {
    if (numbering == Numbering::AutoIncrement && !lastTitle.empty()) {
        // A last title without a digit, or one already at 32767, is left as it is, and the label
        // supplies the proposal instead.
        if (auto next = nextTitle(lastTitle)) {
            lastTitle = *next;
            return *next;
        }
    }
    VolumeLabelText label = readVolumeLabel(volume);
    return titleFromLabel(label.found ? std::optional<std::string>(label.text) : std::nullopt);
}

bool sameTitle(std::string_view a, std::string_view b) {
    auto trimmed = [](std::string_view t) {
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        return t;
    };
    return equalsIgnoreCase(trimmed(a), trimmed(b));
}

TitleCheck checkNewTitle(const StorageBox& box, std::string_view typed, std::string& title) {
    // Set before the checks, so the caller has the cut text even when it is refused. The duplicate
    // check needs the cut text too: two long inputs may differ only past the cut.
    title = DiskTitle(typed).str();
    if (title.empty()) return TitleCheck::Empty;
    for (char ch : title)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            return TitleCheck::ControlCharacter;
    for (const auto& d : box.disks)
        if (sameTitle(d->title.view(), title)) return TitleCheck::Duplicate;
    return TitleCheck::Ok;
}

MessageRequest duplicateTitleMessage() {
    return {"This disk title already exists", "Error", Buttons::Ok, Icon::Information,
            Owner::Window};
}

std::optional<MessageRequest> titleCheckMessage(TitleCheck check) {
    switch (check) {
    case TitleCheck::Duplicate:
        return duplicateTitleMessage();
    case TitleCheck::ControlCharacter:
        return MessageRequest{kControlCharacterTitleText, "Error", Buttons::Ok, Icon::Information,
                              Owner::Window};
    default:
        return std::nullopt;
    }
}

std::string labelFromTitle(std::string_view title, LabelCase labelCase) {
    std::string label(title.substr(0, 12));
    for (char& c : label) {
        // Mirrors the swap in titleFromLabel: "Ver 1.2" gives "VER 1@2" in upper case and "Ver
        // 1@2" as typed.
        if (c == '.')
            c = '@';
        else if (labelCase == LabelCase::Upper)
            c = asciiUpper(c);
    }
    return label;
}

} // namespace floppex
