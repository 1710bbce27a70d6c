// Scan facts into the box's facts.
#include "diskread/scanfacts.h"

#include "catalogue/sidecar.h"
#include "platform/foreignimage.h"

#include <filesystem>

namespace floppex {

namespace fs = std::filesystem;

bool fluxBeside(const std::string& imagePath) {
    std::error_code ec;
    const fs::path image = fs::absolute(imagePath, ec);
    if (ec) return false;
    // A look at the few names a flux dump of this stem can have, not a listing of the folder:
    // a shelf holds thousands of images in one.
    const fs::path stem = image.parent_path() / image.stem();
    if (fs::exists(stem / "track00.0.raw", ec)) return true; // KryoFlux: a folder of streams
    for (const char* ext : {".scp", ".SCP", ".hfe", ".HFE", ".dmk", ".DMK", ".raw", ".RAW"}) {
        fs::path candidate = stem;
        candidate += ext;
        if (candidate == image) continue;
        if (auto kind = recogniseForeignImage(candidate.string()); kind && kind->flux) return true;
    }
    return false;
}

void keepScanFacts(StorageBox& box, const DiskRecord& disk, const ScanReport& report,
                   int codePage) {
    const bool hadFacts = box.facts.count(disk.serial) > 0;
    if (report.imagePath.empty() && codePage == 0 && !hadFacts) return;
    DiskFacts& f = changeFacts(box, disk);
    std::error_code ec;
    f.imagePath = report.imagePath.empty()
                      ? ""
                      : fs::absolute(report.imagePath, ec).lexically_normal().string();
    f.imageKind = report.imageKind;
    f.damageKnown = !report.imagePath.empty();
    f.damage = report.damage;
    f.fluxKept = !report.imagePath.empty() && fluxBeside(report.imagePath);
    // A new reading has new checksums and has not been verified.
    f.imageSize = 0;
    f.crc32.clear();
    f.md5.clear();
    f.sha1.clear();
    f.fileCrcs.clear();
    f.verdict = Verdict::None;
    f.datEntry.clear();
    f.datFile.clear();
    f.verifyNote.clear();
    if (codePage != 0) f.codePage = codePage;
}

} // namespace floppex
