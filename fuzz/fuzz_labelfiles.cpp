// Arbitrary bytes as label.typ and as label.des; what is read is judged for drawing, mapped,
// hit-tested and written back.
#include "fuzz/targets.h"
#include "labels/designs.h"
#include "platform/units.h"
#include "printing/labeltypes.h"

// Decodes the same bytes as both file kinds and encodes whatever each decoder left in its list,
// also after a failed read.
int floppex::fuzz::labelFiles(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    floppex::LabelTypeList types;
    floppex::decodeLabelTypes(bytes, types);
    (void)floppex::encodeLabelTypes(types);
    floppex::LabelDesignList designs;
    floppex::decodeLabelDesigns(bytes, designs);
    for (const auto& d : designs) {
        (void)floppex::pictureSizeProblem(*d, floppex::pixelsPerMillimetre(1200), 1200);
        for (const auto& o : d->objects) {
            // Mapping comes first because the hit test and the new bounds below start from the
            // device rectangle it computes.
            o->mapToDevice({floppex::pixelsPerMillimetre(600), floppex::pixelsPerMillimetre(600),
                            100.5, -20.25});
            (void)o->hitTest({o->device.x2, 0});
            // The corners are passed swapped, so kinds that order their bounds must sort them
            // again.
            o->setBounds({o->device.x2, o->device.y2}, {o->device.x1, o->device.y1});
        }
    }
    (void)floppex::encodeLabelDesigns(designs);
    return 0;
}
