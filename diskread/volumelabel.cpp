// Volume label commands over the Volume interface and the user-interface port.
#include "diskread/volumelabel.h"

namespace floppex {

namespace {
constexpr std::size_t kLabelLength = 11;
}

VolumeLabelText readVolumeLabel(Volume& volume) {
    if (!volume.ready()) return {};
    auto label = volume.readLabel();
    if (!label) return {};
    std::string text = label->substr(0, kLabelLength);
    text.resize(kLabelLength, ' ');
    return {true, std::move(text)};
}

bool deleteVolumeLabel(Volume& volume) {
    return volume.deleteLabel() == LabelResult::Ok;
}

bool writeVolumeLabel(Volume& volume, std::string_view label) {
    return volume.writeLabel(label.substr(0, kLabelLength)) == LabelResult::Ok;
}

MessagePair messagePair(TitlePair pair) {
    if (pair == TitlePair::Adding)
        return {"Remove punctuation or remove write protection", "Unable to write Disk Title"};
    return {"Please remove write protection", "Error Writing Disk Title"};
}

bool writeTitleToDisk(Volume& volume, std::string_view label, TitlePair pair,
                      UserInterfacePort& port) {
    const MessagePair message = messagePair(pair);
    // Asking again cannot help a volume that can never take a label.
    if (std::string refusal = volume.labelWriteRefusal(); !refusal.empty()) {
        port.message(refusal, message.caption, Buttons::Ok, Icon::Stop, Owner::Frame);
        return false;
    }
    for (;;) {
        // Creating a label fails while another one exists, so the old one goes first.
        VolumeLabelText old = readVolumeLabel(volume);
        bool written = false;
        if (!old.found) {
            written = writeVolumeLabel(volume, label);
        } else if (deleteVolumeLabel(volume)) {
            written = writeVolumeLabel(volume, label);
            // A label the disk refuses must not cost the disk the label it had.
            if (!written) writeVolumeLabel(volume, old.text);
        }
        if (written) return true;
        if (port.message(message.text, message.caption, Buttons::OkCancel, Icon::None,
                         Owner::Frame) != Answer::Ok)
            return false;
    }
}

std::unique_ptr<Volume> enterDriveRoot(char letter, const DriveOpener& openDrive) {
    auto volume = openDrive(letter);
    if (volume && volume->ready()) return volume;
    return nullptr;
}

std::unique_ptr<Volume> driveReady(char letter, const DriveOpener& openDrive,
                                   UserInterfacePort& port) {
    for (;;) {
        if (auto volume = enterDriveRoot(letter, openDrive)) return volume;
        if (port.message("Insert Disk or Select Another Drive", "Drive Not Ready",
                         Buttons::OkCancel, Icon::Stop, Owner::Frame) != Answer::Ok)
            return nullptr;
    }
}

} // namespace floppex
