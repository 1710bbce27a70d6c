// floppex-cli render drawn: one label of a design filled in for a disk, at real size on white,
// as a PNG, to look at a design quickly.
#include "cli/drawing.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "cli/printoutput.h"
#include "labels/render.h"
#include "listings/textforms.h"
#include "platform/atomicfile.h"
#include "platform/charset.h"
#include "platform/codepage.h"
#include "printing/starterlabels.h"
#include "render/qtsurface.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <memory>

namespace floppex::cli {

// A single label is painted into an image in memory and reaches the disk only as finished PNG
// data. Box, design and disk are looked up first, then the picture size is checked, and only then
// is the image made, painted, encoded and written. Each failure on the way returns at once,
// leaving the output file untouched until writeOutput.
void drawRender(const RenderOptions& o, Context& ctx) {
    if (!outputSparesInputs(ctx, o.png,
                            {boxInputFile(o.box), labelDesignPath(ctx.home), ctx.profile.path()}))
        return;
    StorageBox box;
    if (openBox(o.box, box, ctx).grade() == ReadGrade::Unreadable) return;
    LabelDesignList designs;
    installStarterLabels(ctx.home);
    LabelFileRead read = loadLabelDesigns(ctx.home, designs);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", cp1252ToUtf8(read.status.reason).c_str());
        ctx.exitCode = kExitBadInput;
        return;
    }
    // Names are stored in code page 1252, so the argument is converted for the lookup; the message
    // prints it as typed, already UTF-8.
    LabelDesign* design = designs.find(utf8ToCp1252(o.design));
    if (!design) {
        std::fprintf(stderr, "There is no label design \"%s\" in %s\n", o.design.c_str(),
                     cp1252ToUtf8(labelDesignPath(ctx.home)).c_str());
        ctx.exitCode = kExitRefused;
        return;
    }
    const DiskRecord* disk = box.findDisk(utf8ToCp1252(o.disk));
    if (!disk) {
        std::fprintf(stderr, "There is no disk \"%s\" in %s\n", o.disk.c_str(), box.path.c_str());
        ctx.exitCode = kExitRefused;
        return;
    }
    // Just one disk is drawn, so only its icons count as inputs here.
    const DiskRecord* const drawn[] = {disk};
    if (!outputSparesInputs(ctx, o.png, iconInputFiles(drawn, ctx.home))) return;

    double scale = pixelsPerMillimetre(o.dpi);
    // Refused before anything is allocated at the picture's size.
    if (std::string problem = pictureSizeProblem(*design, scale, o.dpi); !problem.empty()) {
        ctx.port.message(problem, "Error");
        ctx.exitCode = kExitBadInput;
        return;
    }
    // Qt needs its application object before text can be painted.
    ensureGuiApplication();
    const Size size = labelPictureSize(*design, scale);
    const int w = size.width, h = size.height;
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so whatever the design leaves bare would be noise
    // without this.
    image.fill(Qt::white);
    // PNG stores its resolution per metre: 300 dpi is about 11.811 pixels per millimetre, which
    // gives 11811. Programs that honour it show the label at real size.
    const int dotsPerMetre = static_cast<int>(std::lround(1000.0 * pixelsPerMillimetre(o.dpi)));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    {
        // The braces end the painter before the image is encoded; the surface, declared later,
        // goes first.
        QPainter painter(&image);
        QtSurface surface(painter, image.size());
        RenderContext rc{ctx.port, ctx.system.dateOrder, ctx.home};
        rc.codePageOf = boxCodePages(box, defaultCodePage(ctx.profile));
        renderDesign(*design, surface, {scale, scale, 0, 0}, *disk, rc);
    }
    // Encoded in memory, then written atomically, so a failed run leaves no half file.
    QByteArray png;
    // Writes straight into png, which must outlive the buffer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        ctx.port.message("The PNG file " + o.png +
                             " could not be written: the image cannot be encoded",
                         "Error");
        ctx.exitCode = kExitWriteFailed;
        return;
    }
    if (!writeOutput(ctx, o.png,
                     {reinterpret_cast<const std::uint8_t*>(png.constData()),
                      static_cast<std::size_t>(png.size())},
                     "The PNG file"))
        return;
    if (isStdout(o.png)) return;
    std::printf("%d x %d pixels: %s\n", w, h, o.png.c_str());
}

} // namespace floppex::cli
