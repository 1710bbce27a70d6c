// Arbitrary bytes as an older box and as both kinds of .dta catalogue: no crash, no read
// past the end, and whatever was read can be searched, reported and saved.
#include "catalogue/boxfile.h"
#include "catalogue/import.h"
#include "fuzz/targets.h"
#include "printing/reports.h"

namespace {

class NullPort : public floppex::UserInterfacePort {
public:
    floppex::Answer messageBox(const floppex::MessageRequest&) override {
        return floppex::Answer::Ok;
    }
};

void exercise(const floppex::StorageBox& box) {
    NullPort port;
    auto rows = floppex::ReportRowList::forDestination(floppex::ReportDestination::File,
                                                       floppex::ReportSort::Extension);
    floppex::collectReportRows(box, rows, port);
    (void)floppex::reportFileText(rows, floppex::DateOrder::MonthFirst);
    (void)floppex::encodeDiskList(box.disks);
}

} // namespace

int floppex::fuzz::imports(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    floppex::StorageBox legacy;
    floppex::convertLegacyBox(bytes, legacy, "/h", 0);
    exercise(legacy);
    for (auto kind : {floppex::OrbilogKind::Short88, floppex::OrbilogKind::Long101}) {
        floppex::StorageBox box;
        floppex::importOrbilog(bytes, kind, box, "/h", 0);
        exercise(box);
    }
    return 0;
}
