// The boxes of a command that reads several together (search, duplicates), opened in the
// order given.
#pragma once

#include "cli/openbox.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace floppex::cli {

/// The boxes read from args as openBox reads each; the order, as the commands want it.
struct OpenedBoxes {
    std::vector<std::unique_ptr<StorageBox>> boxes;
    std::vector<const StorageBox*> order;
};

/// Opens every box of args; std::nullopt when one of them is unreadable (its message shown
/// and ctx.exitCode set). A damaged box takes part with the disks read before the fault.
inline std::optional<OpenedBoxes> openBoxes(const std::vector<std::string>& args, Context& ctx) {
    OpenedBoxes opened;
    for (const auto& arg : args) {
        auto box = std::make_unique<StorageBox>();
        if (openBox(arg, *box, ctx).grade() == ReadGrade::Unreadable) return std::nullopt;
        opened.order.push_back(box.get());
        opened.boxes.push_back(std::move(box));
    }
    return opened;
}

} // namespace floppex::cli
